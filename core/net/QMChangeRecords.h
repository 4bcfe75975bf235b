#pragma once
// The records the list of changes reads: a change as noted in its store (or as
// the notification of a change found made names it), the members of its form, what the
// app held when it was sent, and what the read-backs and the stores of a change found
// made read of the server's state. Notes are files and read-backs answers: each value is
// read once by its kind, and one not of its kind reads as none, as a damaged answer's
// does. Never stored. Plain values; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The whole amount a field of the count kind holds, or nothing.
std::optional<std::int64_t> QMCountOf(const std::optional<std::string>& count);

// A change as noted ({"path", "form" as its JSON text, "sent", "held", "account",
// "login_token"}), or as the user
// info of kStateChangeKnownNotification names it ({"path", "form" as an object}).
class QMNotedChange : public CoreModel {
    QM_MODEL_CLASS
    QMNotedChange() = default;
    // Anything but an object reads as none.
    explicit QMNotedChange(const nlohmann::json& entry);

    std::optional<std::string> path;
    // The note's form, as the JSON text it was stored as.
    std::optional<std::string> form_text;
    // The notification's form, as the object it was posted with; null for anything else.
    nlohmann::json form;
    // The send's time (seconds since 1970): a finite number, else 0 (long past).
    double sent = 0;
    // What the change's read-back needs of the app's state at its send; null for
    // anything but an object (a note of an earlier version holds none).
    nlohmann::json held;
    // The login of the reader who made it (none in a note of an earlier version).
    std::optional<std::string> account;
    std::optional<std::string> login_token;
    // The notification's: "made" when the change was found made, "ended" otherwise.
    std::optional<std::string> outcome;
};

// The members of a change's form its read-back asks with and its stores key by.
class QMNotedForm : public CoreModel {
    QM_MODEL_CLASS
    QMNotedForm() = default;
    explicit QMNotedForm(const nlohmann::json& form);

    std::optional<std::string> book_id;
    std::optional<std::string> chapter_id;
    std::optional<std::string> shelf_id;
    std::optional<std::string> shelf_name;
    std::optional<std::string> task_type;
    std::optional<std::string> reader_id;
    std::optional<std::string> phone_num;
    std::optional<std::string> count;
    std::optional<std::string> qmb;
};

// What the app held when a change was sent (QMStateChange::listHeld): whose change it
// was and what the book's support records listed just before it, the phone bound, the
// shelves held, the book's shelf.
class QMHeldValues : public CoreModel {
    QM_MODEL_CLASS
    QMHeldValues() = default;
    explicit QMHeldValues(const nlohmann::json& held);

    // The shelves' ids, or nothing when there is no list or an id is no text.
    std::optional<std::vector<std::string>> shelfIds() const;

    std::optional<std::string> reader_id;
    // The mark an earlier version gave a cast of its own among the casts it kept.
    std::optional<std::string> cast;
    // What the book's support records listed just before the send (QMReadBack::
    // SupportBefore): the newest time, "" when none, and how many of the reader's records
    // of the change's kind and amount stood at it. Absent from a note of an earlier
    // version, which judged by a time of another clock and can tell nothing now.
    std::optional<std::string> listed_newest;
    std::optional<std::string> listed_at_newest;
    std::optional<std::string> phone_num;
    std::optional<std::string> is_inshelf_id;
    nlohmann::json shelf_ids;
    // The reader's holdings at the send (QMReadBack::kHoldingKeys, in that order); null for
    // anything but a list.
    nlohmann::json holdings;
};

// A cast of this device that the book's support records list, as an earlier version kept
// it apart from its notes (read once, as the change journal moves it in): its path, book and amount, its mark, its send (seconds since 1970) and what the
// records listed just before it.
class QMNotedCast : public CoreModel {
    QM_MODEL_CLASS
    QMNotedCast() = default;
    // Anything but an object reads as none.
    explicit QMNotedCast(const nlohmann::json& entry);

    std::optional<std::string> path;
    std::optional<std::string> book_id;
    std::optional<std::string> amount;
    std::optional<std::string> mark;
    // A finite number, else 0 (long past).
    double sent = 0;
    std::optional<std::string> listed_newest;
    std::optional<std::string> listed_at_newest;
};

// What the read-backs and the stores of a change found made read of the server's state:
// the chapters left to buy of a whole book, the book of a chapter, the book's support
// records.
class QMChangeStateAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMChangeStateAnswer() = default;
    explicit QMChangeStateAnswer(const nlohmann::json& data);

    std::optional<std::string> chapter_num;
    std::optional<std::string> chapter_book_id;
    // The support records, each read into a QMSupportRecord; null for anything but a list.
    nlohmann::json consume_list;
    // A book's answer's book, read into a QMBook; null for anything but an object.
    nlohmann::json book_info;
};

// One of a book's support records: whose, of which kind ("1" monthly tickets, "2" a
// reward), how much and when (the server's "yyyy-MM-dd HH:mm:ss").
class QMSupportRecord : public CoreModel {
    QM_MODEL_CLASS
    QMSupportRecord() = default;
    explicit QMSupportRecord(const nlohmann::json& item);

    std::optional<std::string> reader_id;
    std::optional<std::string> operate_type;
    std::optional<std::string> num;
    std::optional<std::string> operate_time;
};
