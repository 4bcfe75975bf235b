// The demo server tells the time by one clock: the process's (ns::now()), or the clock
// a caller hands it (a clock file, a test's own). A test that runs the server beside the
// app on the manual clock then sees the server's "now", its seeded times and its recent
// windows agree with what the app shows; a server source that reads the wall clock
// itself would put one answer on another time. The walk reads every source of the
// server as code (comments and texts blanked: a comment that names the wall clock reads
// none) and fails, naming the file and line, on a read of the wall clock.
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::regex& wallClockRead()
{
    static const std::regex read(R"(system_clock::now|std::time\s*\(|\btime\s*\(\s*(nullptr|NULL|0)\s*\)|gettimeofday|CLOCK_REALTIME)");
    return read;
}

// The lines of the source that read the wall clock, each with its number.
std::vector<std::pair<int, std::string>> wallClockReadsIn(const test::SourceText& source)
{
    const auto code = source.bareLines();
    std::istringstream lines(source.text());
    std::vector<std::pair<int, std::string>> found;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(code[static_cast<std::size_t>(number)], wallClockRead())) found.emplace_back(number + 1, line);
        ++number;
    }
    return found;
}

TEST(ServerClockWalk, EveryServerSourceTellsTheTimeByTheProcesssClock)
{
    const auto root = test::sourceDir();
    ASSERT_FALSE(root.empty());
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "server")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        ++files;
        for (const auto& [number, line] : wallClockReadsIn(test::SourceText::ofFile(entry.path())))
            ADD_FAILURE() << std::filesystem::relative(entry.path(), root).string() << ":" << number
                          << " reads the wall clock: " << line;
    }
    EXPECT_GT(files, 10) << "the server's sources were not found under " << root;
}

// The walk's own rule, from both sides.
TEST(ServerClockWalk, TheRuleTellsAWallClockReadFromTheProcesssClock)
{
    const std::regex& wallClock = wallClockRead();
    for (const char* read : {"return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();",
                             "const auto t = std::time(nullptr);", "long t = time(NULL);", "gettimeofday(&tv, nullptr);"})
        EXPECT_TRUE(std::regex_search(std::string(read), wallClock)) << read;
    for (const char* sound : {"return static_cast<int64_t>(ns::now());", "const int64_t now = service.now();",
                              "std::filesystem::file_time_type::clock::now() - changed", "ctime"})
        EXPECT_FALSE(std::regex_search(std::string(sound), wallClock)) << sound;
    // Read as code: a comment or a text that names the wall clock reads none.
    const std::string source = "// never system_clock::now here\nlog(\"std::time(nullptr)\");\n/* gettimeofday */ t = ns::now();\n"
                               "x = \"//\"; auto t = std::time(nullptr);\n";
    std::vector<int> lines;
    for (const auto& [number, line] : wallClockReadsIn(test::SourceText(source))) lines.push_back(number);
    EXPECT_EQ(lines, std::vector<int>{4});
}

} // namespace
