#pragma once
// The widest values a sound server sends, for the tables that feed a screen through its
// own answers and look the screen over whole: names and titles of 1,000 characters, and
// counts and amounts of 2^63 - 1, as decimal text or as JSON numbers (a sound server
// sends either). `widened` turns a screen's sound answer into its widest: each member
// that names or tells something becomes 1,000 characters of its own first character, and
// each count or amount the most there is; ids, times, flags, kinds and links stay as
// they are, and so do the counts that must agree with a list's own length.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace test {

inline constexpr const char* kWidestCount = "9223372036854775807";
inline constexpr std::int64_t kWidestCountNumber = std::numeric_limits<std::int64_t>::max();

// How a widened answer writes its counts.
enum class WidestCounts { Text, Number };

inline std::string widestText(std::string_view unit, int count = 1000)
{
    std::string text;
    text.reserve(unit.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

namespace widest_detail {

inline bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

inline bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A member a screen shows as a text of the server's own.
inline bool isTextKey(std::string_view key)
{
    for (auto w : {"name", "title", "content", "description", "introduce", "tag", "nickname", "sign", "keyword"})
        if (key == w) return true;
    for (auto end : {"_name", "_title", "_content", "_description", "_introduce", "_desc"})
        if (endsWith(key, end)) return true;
    return false;
}

// A member a screen shows as a count or an amount. A count that must agree with the
// list it comes with (a page's total, a book's chapters, a chapter's words) is left out:
// a sound server sends it as the list is.
inline bool isCountKey(std::string_view key)
{
    for (auto kept : {"total_num", "chapter_amount", "word_count", "max_chapter_index", "chapter_index"})
        if (key == kept) return false;
    for (auto w : {"num", "price", "money", "qmb", "yp", "amount", "count"})
        if (key == w) return true;
    for (auto end : {"_amount", "_count", "_num", "_click", "_recommend", "_favor", "_yp", "_qmb", "_money", "_price"})
        if (endsWith(key, end)) return true;
    for (auto start : {"total_", "rest_", "current_"})
        if (startsWith(key, start)) return true;
    return false;
}

// The first UTF-8 character of `text`, or a Chinese one for an empty text.
inline std::string firstCharacter(const std::string& text)
{
    if (text.empty()) return "字";
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(0, std::min(length, text.size()));
}

} // namespace widest_detail

inline nlohmann::json widened(nlohmann::json data, WidestCounts counts = WidestCounts::Text)
{
    using namespace widest_detail;
    if (data.is_array()) {
        for (auto& item : data) item = widened(std::move(item), counts);
        return data;
    }
    if (!data.is_object()) return data;
    for (auto& [key, value] : data.items()) {
        if (value.is_structured()) {
            value = widened(std::move(value), counts);
        } else if (isTextKey(key) && value.is_string()) {
            value = widestText(firstCharacter(value.get<std::string>()));
        } else if (isCountKey(key) && (value.is_string() || value.is_number())) {
            if (counts == WidestCounts::Text)
                value = kWidestCount;
            else
                value = kWidestCountNumber;
        }
    }
    return data;
}

} // namespace test
