#pragma once
// One paragraph's comment count, as "chapter/get_tsukkomi_num" lists it: the paragraph
// number and its count, both decimal texts. A plain value; main queue.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class TJDanmuNumber {
public:
    TJDanmuNumber() = default;
    TJDanmuNumber(std::string paragraphIndex, std::string tsukkomiNum)
        : paragraph_index(std::move(paragraphIndex)), tsukkomi_num(std::move(tsukkomiNum)) {}

    // Both fields by name through the null-safe text rules (a number gives its decimal
    // text; missing or null gives ""). Not an object: both empty.
    static std::shared_ptr<TJDanmuNumber> modelWithJSON(const nlohmann::json& dict);

    std::string paragraph_index;
    std::string tsukkomi_num;
};
