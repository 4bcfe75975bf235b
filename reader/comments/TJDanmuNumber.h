#pragma once
// One paragraph's comment count, as "chapter/get_tsukkomi_num" lists it: the paragraph
// number and its count, both counts as decimal texts. An answer record, never stored;
// a plain value; main queue.
#include "core/db/CoreModel.h"
#include "core/util/QMValueKinds.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class TJDanmuNumber : public CoreModel {
    QM_MODEL_CLASS
    TJDanmuNumber() = default;
    TJDanmuNumber(std::string paragraphIndex, std::string tsukkomiNum)
        : paragraph_index(std::move(paragraphIndex)), tsukkomi_num(std::move(tsukkomiNum)) {}

    // Both fields by their kind (a number gives its decimal text); missing, null or a
    // value that is no count gives "". Not an object: both empty.
    static std::shared_ptr<TJDanmuNumber> modelWithJSON(const nlohmann::json& dict);

    std::optional<std::string> paragraph_index;
    std::optional<std::string> tsukkomi_num;

    // The count as a number: 0 when it holds none.
    std::int64_t tsukkomiNum() const { return QMTextInteger(tsukkomi_num); }
};
