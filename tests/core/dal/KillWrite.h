#pragma once
// The writes the kill tests stop: their old and new values, shared by the helper
// program and the test.
#include <cstdint>
#include <string_view>

namespace killwrite {

constexpr int kStoppedStatus = 42;
constexpr std::string_view kBookId = "100";

struct Values {
    std::int64_t fontSize;
    std::int64_t theme;
    std::int64_t gradeNumber;
    std::int64_t readIndex;
    std::string_view pageRange;
};
constexpr Values kOld{16, 1, 1, 2, "{0, 10}"};
constexpr Values kNew{20, 3, 2, 3, "{100, 50}"};

} // namespace killwrite
