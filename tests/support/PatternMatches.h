#pragma once
// Where the source walks search for a regular expression: only at the offsets where a
// match can begin. The library's search tries every offset of a text, each try costly
// in the sanitizer build; a walk over every source took tens of seconds so.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test {

// Each offset of `body` where one of `words` starts, in order: where a match of a
// pattern that begins with one of them may begin.
inline std::vector<std::size_t> offsetsOf(const std::string& body, std::span<const std::string_view> words)
{
    std::vector<std::size_t> offsets;
    for (const auto word : words)
        for (auto at = body.find(word); at != std::string::npos; at = body.find(word, at + 1)) offsets.push_back(at);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

inline std::vector<std::size_t> offsetsOf(const std::string& body, std::initializer_list<std::string_view> words)
{
    return offsetsOf(body, std::span<const std::string_view>(words.begin(), words.size()));
}

// The matches std::sregex_iterator finds of `pattern` in `body`, each the leftmost from
// where the last one ended, tried only at `starts` (ascending), where every match must
// begin. Each with its offset in `body`.
inline std::vector<std::pair<std::size_t, std::smatch>> matchesFrom(const std::string& body, const std::regex& pattern,
                                                                    const std::vector<std::size_t>& starts)
{
    std::vector<std::pair<std::size_t, std::smatch>> found;
    std::size_t from = 0;
    for (const std::size_t start : starts) {
        if (start < from) continue;
        const auto flags = std::regex_constants::match_continuous |
                           (start > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default);
        std::smatch match;
        if (!std::regex_search(body.begin() + static_cast<std::ptrdiff_t>(start), body.end(), match, pattern, flags))
            continue;
        from = start + static_cast<std::size_t>(match.length(0));
        found.emplace_back(start, std::move(match));
    }
    return found;
}

} // namespace test
