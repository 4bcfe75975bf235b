#pragma once
// One chapter of a book's catalogue, a row of "book_chapter" (unique chapter_id).
// chapter_index is the chapter's place in the whole book as the server numbers it
// (unique within a book); read_index is the reading order the device computes:
// 1..n over the valid chapters of the volumes in order, 0 for an invalid chapter
// or one not numbered yet. Flags are texts ("1" set). A plain value, copied with
// its copy constructor (initWithChapter / copyWithZone); one thread at a time.
#include "core/db/CoreModel.h"
#include "core/util/QMValueKinds.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QMEveryChapter : public CoreModel {
    QM_MODEL_CLASS
    using List = std::vector<std::shared_ptr<QMEveryChapter>>;

    QMEveryChapter() = default;
    // initWithDict: the server's texts through the null-safe rules, chapter_index as
    // the number of its entry (0 when missing); then isCached "0", isLastest "0",
    // chapter_content "" and is_valid NO; read_index 0.
    explicit QMEveryChapter(const nlohmann::json& dict);

    // A chapter from an item of "chapter_list" or from "chapter_info": every field
    // from the key of its name ("txt_content" for chapter_content); a missing text is
    // the empty text, a missing number or flag 0 and NO.
    static std::shared_ptr<QMEveryChapter> modelWithJSON(const nlohmann::json& dict);
    // One chapter per object of `array`, in order; anything else is skipped.
    static List modelArrayWithJSON(const nlohmann::json& array);

    // Keyed archiving: every field under its own name; decoding sets the fields the
    // archive holds and leaves the others at their defaults.
    nlohmann::json encodeWithCoder() const { return archiveObject(); }
    static std::shared_ptr<QMEveryChapter> initWithCoder(const nlohmann::json& archive);

    std::optional<std::string> chapter_id;
    std::optional<std::string> book_id;
    std::optional<std::string> division_id;
    std::int64_t chapter_index = 0;
    std::optional<std::string> chapter_title;
    // The author's note, kept after the chapter text.
    std::optional<std::string> author_say;
    // Decimal text; summed by the word-count queries.
    std::optional<std::string> word_count;
    std::optional<std::string> unit_qmb;
    std::optional<std::string> discount;
    // "1" for a paid chapter.
    std::optional<std::string> is_paid;
    // "1" when the reader may read the chapter.
    std::optional<std::string> auth_access;
    std::optional<std::string> buy_amount;
    std::optional<std::string> total_qmb;
    std::optional<std::string> txt_url;
    std::optional<std::string> uptime;
    // "1" when the chapter's text file is on the device.
    std::optional<std::string> isCached;
    std::optional<std::string> isLastest;
    // Paragraph comments on the chapter, decimal text.
    std::optional<std::string> tsukkomi_amount;
    std::int64_t read_index = 0;
    // The chapter text when loaded (JSON "txt_content").
    std::optional<std::string> chapter_content;
    // NO for a chapter the server withdrew: kept, but out of the reading order, the
    // catalogue and downloads.
    bool is_valid = false;

    // The counts and flags above as numbers, read here once for every screen: a count
    // that holds none is 0, a flag that holds none is not set (a chapter whose access
    // holds nothing is locked).
    bool readable() const { return QMTextInteger(auth_access) == 1; }
    bool paid() const { return QMTextInteger(is_paid) == 1; }
    bool cached() const { return QMTextInteger(isCached) == 1; }
    std::int64_t wordCount() const { return QMTextInteger(word_count); }
    std::int64_t unitQmb() const { return QMTextInteger(unit_qmb); }
    std::int64_t tsukkomiAmount() const { return QMTextInteger(tsukkomi_amount); }
};
