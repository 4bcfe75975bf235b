#pragma once
// A book on a shelf and in the reader: the store's summary plus word count, serial
// state, times, shelf membership, purchase flag, the local read time and the
// server's last-read record. The row type of the book table "book_list" (unique
// book_id). Every server value stays text, counts and flags alike. A plain value;
// one thread at a time.
#include "core/model/QMBaseBook.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMBook : public QMBaseBook {
    QM_MODEL_CLASS
    QMBook() = default;
    // initWithDict: a book from a flat book dictionary (the server's "book_info").
    explicit QMBook(const nlohmann::json& dict);

    // Sets the summary fields and book_src, category_index, tag, total_word_count,
    // up_status, is_paid, discount, uptime, newtime, review_amount, chapter_amount,
    // is_inshelf, is_buy and mod_time from the same-named keys (a missing key gives
    // the empty text), and read_time to the empty text. is_inshelf_id,
    // last_read_chapter_id, last_read_chapter_update_time and is_notify are left
    // as they are: the callers set the shelf fields themselves.
    void setValueWithDict(const nlohmann::json& dict);

    // A book from one item of a shelf's book list: the book's own fields from the
    // item's nested "book_info" object, the shelf fields (mod_time, is_inshelf,
    // is_inshelf_id, is_buy, read_time, is_notify, last_read_chapter_id,
    // last_read_chapter_update_time, modelId) from the item itself. A text the item
    // lacks is the empty text; numbers and the flag stay 0.
    static std::shared_ptr<QMBook> modelWithShelfItem(const nlohmann::json& item);
    // Where such an item gives a value not of its kind, takes `held`'s (the book as
    // stored before): a damaged name in a later list keeps the name held.
    void keepHeldWhereTheShelfItemIsNotOfItsKinds(const nlohmann::json& item, const QMBook& held);
    // Whether such an item's values that key a row or unlock are of their kinds (see
    // CoreModel::valuesOfTheirKinds); an item that fails is refused.
    static bool shelfItemOfItsKinds(const nlohmann::json& item);

    // Keyed archiving: every field under its own name; decoding sets the fields the
    // archive holds and leaves the others unset (an older archive has fewer).
    nlohmann::json encodeWithCoder() const { return archiveObject(); }
    static std::shared_ptr<QMBook> initWithCoder(const nlohmann::json& archive);

    std::optional<std::string> book_src;
    std::optional<std::string> total_word_count;
    // "0" ongoing, "1" finished.
    std::optional<std::string> up_status;
    std::optional<std::string> is_paid;
    std::optional<std::string> discount;
    std::optional<std::string> tag;
    std::optional<std::string> uptime;
    std::optional<std::string> newtime;
    // When the book's shelf entry last changed on the server.
    std::optional<std::string> mod_time;
    std::optional<std::string> review_amount;
    std::optional<std::string> chapter_amount;
    // "1" when the book is on one of the reader's shelves.
    std::optional<std::string> is_inshelf;
    // The shelf that holds the book.
    std::optional<std::string> is_inshelf_id;
    // The whole book was bought.
    std::optional<std::string> is_buy;
    // Local "yyyy-MM-dd HH:mm:ss" of the last opening; empty before any.
    std::optional<std::string> read_time;
    bool is_notify = false;
    // The server's reading record: chapter id and its server time (0 when none).
    std::optional<std::string> last_read_chapter_id;
    double last_read_chapter_update_time = 0;

    // The counts and flags above as numbers (see QMBaseBook::isOriginal).
    bool inShelf() const { return QMTextInteger(is_inshelf) == 1; }
    // A book whose chapters may cost money.
    bool isPaidBook() const { return QMTextInteger(is_paid) == 1; }
    // A book none of which can be bought.
    bool isFreeBook() const { return QMTextInteger(is_paid) == 0; }
    bool boughtWhole() const { return QMTextInteger(is_buy) == 1; }
    std::int64_t chapterAmount() const { return QMTextInteger(chapter_amount); }
    std::int64_t totalWordCount() const { return QMTextInteger(total_word_count); }
    std::int64_t reviewAmount() const { return QMTextInteger(review_amount); }
    // The serial state: "0" ongoing, "1" finished; anything else (none among it) unknown.
    enum class SerialState { Unknown, Ongoing, Finished };
    SerialState serialState() const
    {
        if (up_status == "0") return SerialState::Ongoing;
        if (up_status == "1") return SerialState::Finished;
        return SerialState::Unknown;
    }

private:
    // A shelf item's values under the fields' JSON keys.
    static nlohmann::json shelfItemValues(const nlohmann::json& item);
};
