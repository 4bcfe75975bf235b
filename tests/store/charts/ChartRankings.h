#pragma once
// Made-up rankings for the rankings tab's tests: books whose ids and names tell the
// ranking and the answer (the tag) they came from.
#include "store/charts/QMChartsViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace chartstest {

// The id of the `i`th (0 .. 9) book of ranking `key` under `tag`: its digits carry the
// tag (1 none, 2 "旧", 3 "新", 4 "下"), the ranking's place and `i`, so every list's
// ids differ.
inline std::string chartBookId(const std::string& key, const std::string& tag, int i)
{
    const auto& keys = QMChartsViewController::keyArray();
    const auto place = std::find(keys.begin(), keys.end(), key) - keys.begin();
    const int tagDigit = tag.empty() ? 1 : tag == "旧" ? 2 : tag == "新" ? 3 : 4;
    return std::to_string(tagDigit * 100 + place * 10 + i);
}

// A ranking's list of `count` books whose ids and names carry the order key and `tag`.
inline nlohmann::json chartRanking(const std::string& key, const std::string& tag, int count)
{
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"book_id", chartBookId(key, tag, i)}, {"book_name", tag + key + "书" + std::to_string(i)}});
    return {{"book_list", list}};
}

} // namespace chartstest
