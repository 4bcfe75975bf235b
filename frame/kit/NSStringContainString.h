#pragma once
// Whether a text contains another; an empty part is never contained. Any thread.
#include <string_view>

struct NSStringContainString {
    static bool containsString(std::string_view text, std::string_view part)
    {
        return !part.empty() && text.find(part) != std::string_view::npos;
    }
};
