#pragma once
// One volume of a book's catalogue, a row of the division table (unique
// division_id). Volumes of a book are always ordered by division_index. A plain
// value; one thread at a time.
#include "core/db/CoreModel.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QMDivision : public CoreModel {
    QM_MODEL_CLASS
    using List = std::vector<std::shared_ptr<QMDivision>>;

    // A volume from one item of a server's "division_list": every field from the key
    // of its name ("description" for division_description); a missing text is the
    // empty text, a missing number 0.
    static std::shared_ptr<QMDivision> modelWithJSON(const nlohmann::json& dict);
    // One volume per object of `array`, in order; anything that is not an object is
    // skipped, and a value that is not a list gives none.
    static List modelArrayWithJSON(const nlohmann::json& array);

    std::optional<std::string> book_id;
    std::optional<std::string> division_id;
    std::int64_t division_index = 0;
    std::optional<std::string> division_name;
    std::optional<std::string> division_description;
    // The server's update time of the volume's chapter list as last seen; sent back
    // so that only chapters changed since come. Empty asks for the whole list.
    std::optional<std::string> max_update_time;
    // The highest chapter_index of the volume on the server.
    std::int64_t max_chapter_index = 0;

    // Not stored: set by the chapter request when its answer did not read (an id or
    // an index not of its type, a highest position out of bounds). A damaged chapter
    // answer changes nothing of the volume, its update time included.
    bool chapterAnswerDamaged = false;
};
