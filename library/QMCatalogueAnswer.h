#pragma once
// The data of the catalogue's answers, read into one record before the catalogue
// manager uses it: a book's volume list, a volume's chapter list with its highest
// position and update time, one chapter's record with its text, and the answer to a
// reading record sent (its success flag and the time the server kept). The lists, the
// chapter and the highest position are kept as the answer gave them: the manager
// takes a list whole or refuses it, and tells a missing value from a damaged one. The
// flag and the time are read by their kinds. Never stored. A plain value; any one
// thread.
#include "core/db/CoreModel.h"
#include "core/util/QMValueKinds.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMCatalogueAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMCatalogueAnswer() = default;
    // Every field from the answer's `data`; anything but an object reads as none (each
    // field null or nothing).
    explicit QMCatalogueAnswer(const nlohmann::json& data);

    nlohmann::json division_list;
    nlohmann::json chapter_list;
    nlohmann::json max_chapter_index;
    std::optional<std::string> max_update_time;
    nlohmann::json chapter_info;
    // "1" or "0" ("1", 1 or true; "0", 0 or false), or nothing.
    std::optional<std::string> is_success;
    // Seconds since 1970, a whole number, or nothing.
    std::optional<std::string> last_read_chapter_update_time;

    bool succeeded() const { return QMTextInteger(is_success) == 1; }
    // The reading record's time, or nothing when the answer holds none.
    std::optional<std::int64_t> lastReadChapterUpdateTime() const
    {
        if (!last_read_chapter_update_time || last_read_chapter_update_time->empty()) return std::nullopt;
        return QMTextInteger(*last_read_chapter_update_time);
    }
};

// The values of one chapter or volume item the catalogue checks beside its record: a
// chapter's position and text, a volume's position, as the item gave them (null when
// absent or null).
class QMChapterItemValues : public CoreModel {
    QM_MODEL_CLASS
    QMChapterItemValues() = default;
    explicit QMChapterItemValues(const nlohmann::json& item);

    nlohmann::json chapter_index;
    nlohmann::json txt_content;
    nlohmann::json division_index;
};
