#pragma once
// The journal of the reader's changes of the server's state: every listed change is one
// entry from its tap until its final word has been told to its maker. An entry holds its
// maker's account (never a token or a password), its path and form, what its read-back
// needs of the app's state at its send (`held`), the journal's mark as it was noted (for
// a cast, just before the book's support records were read for it), its send's time, its
// state (held, sent, not known, made, not made, refused), and whether its maker has been
// told its final word, with that word (the answer's data, or the refusal's envelope).
//
// It lives in a SQLite database of its own under the data root, which the change of
// account's wipe leaves: a change made before a login (to another account and back, or a
// reset) keeps its entry for its maker. Each step writes its own entry in one small
// transaction (a write-ahead log, synced at checkpoints: a kill never loses a commit),
// and every query goes by an index, so a step costs the same with ten thousand other
// entries as with none. A note that cannot be written is no change: its sender is told
// it could not be sent, and nothing goes out.
//
// The casts the book's support records list are told apart by the journal's own entries:
// a lost cast's records count another cast only when it is the same maker's and its
// record can stand after the lost cast's page of records (castsBearingOn). A told entry
// goes at once, but a cast that may still account for a record of an unknown cast of its
// maker stays until that one is known (at a start too).
//
// An earlier version's store (a JSON file, and before it the user defaults) is moved in
// once, its login tokens left behind. Main queue only; it follows the data root.
#include "core/net/QMChangeOutcome.h"
#include "core/net/QMReadBack.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMChangeJournal {
public:
    using Id = std::int64_t;
    enum class State {
        Held = 0,     // tapped, not sent yet (a read it needs first, a token on trial)
        Sent = 1,     // under way in this run
        NotKnown = 2, // given up on (or sent by an earlier run): nobody can tell yet
        Made = 3,
        NotMade = 4,
        Refused = 5,
        // Not known, and no read can ever tell (its request can no longer arrive): its
        // maker was told so, which is its final word; counted as a cast that may have made
        // a record.
        Unknowable = 6,
    };

    static constexpr std::string_view kDirectoryName = "ChangeJournal";
    static constexpr std::string_view kFileName = "journal.sqlite";
    // How long a request the client gave up on may still take to reach the server (held
    // by a proxy or a queue on the way): a "not made" read before then is not final.
    static constexpr double kLateArrivalSeconds = 30;
    // The domain of the failure a change is told when its note cannot be written.
    static constexpr const char* kErrorDomain = "QMChangeJournal";
    static constexpr long long kErrorUnwritten = 1;
    // What the reader is told then: nothing went out.
    static constexpr std::string_view kUnwrittenText = "操作未能记录，未发送";

    struct Entry {
        Id id = 0;
        // The maker's account; "" for a record an earlier version kept without one, which
        // belongs to whoever holds the app.
        std::string account;
        std::string path;
        nlohmann::json form;
        nlohmann::json held;
        // The journal's mark as it was noted: a cast known before it is in its page of
        // records, one known after it may stand after that page.
        std::int64_t pageMark = 0;
        // Its send's time by the wall clock, seconds since 1970 (its note's, while held).
        ns::TimeInterval sentAt = 0;
        State state = State::Held;
        // Given up on while its request may still reach the server; false once the
        // server is known to have answered it (only the answer was lost).
        bool mayStillReachServer = false;
        // The journal's mark when its outcome became known; 0 while it is not known.
        std::int64_t knownMark = 0;
        bool told = false;
        // Given up on while its maker was away: he never heard that its outcome is not
        // known, which is its final word should no read ever tell more.
        bool owesNotKnown = false;
        // What is told: the answer's data, or the state its read-back found, when made;
        // the envelope when refused; null otherwise.
        nlohmann::json word;
        // False when its stored form or held values do not read as JSON objects (a damaged
        // row): nothing it may bear on can be judged.
        bool readable = true;

        // Made, not made, refused, or unknowable: its outcome will not change.
        bool known() const;
        // Whether the reader with `account` made it (a record of no known maker is his).
        bool madeBy(std::string_view account) const;
    };

    // <data root>/Library/ChangeJournal/journal.sqlite
    static std::filesystem::path filePath();
    // Where an earlier version kept the notes of changes not known and the casts (a JSON
    // object under these two keys), and before it the user defaults, under the same keys.
    static std::filesystem::path earlierStorePath();
    static constexpr std::string_view kEarlierNotesKey = "state_changes_pending";
    static constexpr std::string_view kEarlierCastsKey = "support_casts";
    // Opens the data root's journal as a run starts: a change an earlier run left held
    // never went out (not made), one it left sent is not known, and told casts that bear
    // on nothing go; an earlier version's store is moved in first. False when it cannot be
    // opened (every note then fails).
    static bool open();
    // Closes the journal and forgets this run: the next use opens it as the next run does.
    static void forgetThisRun();

    // --- a change's steps ---
    // Notes the change `path` with `form` (QMRequestLogin-free: notedForm) tapped now by
    // `maker`, held, with `held` (QMStateChange::listHeld); nothing when the note could not
    // be written. Marks the journal first (its pageMark).
    static std::optional<Id> note(std::string_view maker, std::string_view path, const nlohmann::json& form,
                                  const nlohmann::json& held);
    // It goes out now; `held`, when not null, replaces what was held at its note (what the
    // records listed just before it). False when that cannot be written: it is not sent.
    [[nodiscard]] static bool sent(Id id, const nlohmann::json& held = nullptr);
    // Its client gave it up without knowing its outcome; `mayStillReachServer`: the request may
    // yet reach the server.
    static void givenUp(Id id, bool mayStillReachServer);
    // It was given up on while its maker was away (owesNotKnown).
    static void owesNotKnown(Id id);
    // Its outcome is known (Made, NotMade or Refused, or NotKnown for good: Unknowable) with
    // `word`; `told`: its maker heard it now (the entry then goes, but a cast that may bear
    // on an unknown one).
    static void ended(Id id, QMChangeOutcome outcome, const nlohmann::json& word, bool told);
    // Its maker heard its final word: the entry goes (a cast that may bear on an unknown
    // one stays, told, until it bears on none).
    static void told(Id id);

    // --- what it holds ---
    static std::optional<Entry> entry(Id id);
    // Every entry, oldest first (tests, the fuzz targets, the start's walk).
    static std::vector<Entry> all();
    // The latest entry of the change `path` with `form`, whoever made it.
    static std::optional<Entry> find(std::string_view path, const nlohmann::json& form);
    // The entries not told yet whose maker is `account`, oldest first: those whose outcome
    // is known (`known`), else those not known yet (NotKnown).
    static std::vector<Entry> waitingFor(std::string_view account, bool known);
    // True while a send of the change by `maker`, given up on, may still reach the server:
    // a spend the server would make twice is not sent again then.
    static bool heldBack(std::string_view maker, std::string_view path, const nlohmann::json& form);
    // True when an entry of `maker`'s not told yet is one of `paths`: what the app shows of
    // them may not be the server's yet. Another reader's changes bear on nothing of his.
    static bool anyOf(std::string_view maker, const std::vector<std::string_view>& paths);
    // True once a "not made" read of `entry` is final: its request can no longer arrive
    // (the server answered it, or the time a late request may take has passed since its
    // send, by the wall clock, across runs; a clock set back counts as passed).
    static bool lateArrivalPassed(const Entry& entry);
    // The other casts of the lost cast `lost` that may account for one of its maker's
    // records after its page: the same maker's, of the same book, kind and amount, not
    // refused or found not made, and not known when its page was read; each with what the
    // records listed before its own send. Nothing when one of them cannot be read.
    static std::optional<std::vector<std::optional<QMReadBack::SupportBefore>>> castsBearingOn(Id lost);

    // This run's read-backs: true when none of `id` was under way (it is now).
    static bool startRead(Id id);
    static void endRead(Id id);

    // The form as noted: without "account", "login_token", "app_version" and "device".
    static nlohmann::json notedForm(const nlohmann::json& form);

private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMChangeJournal"};
};
