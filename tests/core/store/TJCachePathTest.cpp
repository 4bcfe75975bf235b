/*
 * Checks the path and text rules of TJCachePath: which ids may become file names, which paths
 * count as inside the caches folder, and which bytes are accepted as UTF-8. The rules build on
 * each other, since child() needs both a plain id and a folder inside the caches, and readUTF8()
 * gives text only for valid bytes.
 */
#include "core/store/TJCachePath.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/FolvaneTest.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

class TJCachePathTest : public test::FolvaneTest {};

TEST_F(TJCachePathTest, OnlyPlainIdsAreAccepted)
{
    struct Case {
        // A std::string rather than a C string, so that one case can carry a zero byte in its
        // middle.
        std::string id;
        bool plain;
    };
    const Case cases[] = {
        {"100", true},        {"book_12-a", true}, {"AZaz09", true},    {"", false},         {".", false},
        {"..", false},        {"../x", false},     {"a/b", false},      {"/etc", false},     {"a b", false},
        {"a\\b", false},      {"a.txt", false},    {std::string("a\0b", 3), false},         {"书", false},
        {"x\n", false},       {"~", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TJCachePath::isPlainId(c.id), c.plain) << "id \"" << c.id << "\"";
}

TEST_F(TJCachePathTest, ChildStaysInsideItsFolder)
{
    const fs::path folder = ns::Sandbox::cachesDirectory() / "bookCache";
    EXPECT_EQ(TJCachePath::child(folder, "12", ".txt"), folder / "12.txt");
    EXPECT_EQ(TJCachePath::child(folder, ".."), std::nullopt);
    EXPECT_EQ(TJCachePath::child(folder, "/tmp"), std::nullopt);
    // A plain id under a folder outside the caches folder is refused too.
    EXPECT_EQ(TJCachePath::child(ns::Sandbox::dataRoot(), "12"), std::nullopt);
    // This path begins with the caches folder yet leads to its parent, so comparing the leading
    // text alone would wrongly accept it.
    EXPECT_EQ(TJCachePath::child(ns::Sandbox::cachesDirectory() / "..", "12"), std::nullopt);
    EXPECT_FALSE(TJCachePath::isInsideCaches(ns::Sandbox::cachesDirectory()));
    EXPECT_TRUE(TJCachePath::isInsideCaches(ns::Sandbox::cachesDirectory() / "a" / "b"));
}

TEST_F(TJCachePathTest, ReadsOnlyWholeUTF8Files)
{
    const fs::path path = ns::Sandbox::cachesDirectory() / "t.txt";
    // A missing file gives nullopt, while the empty file in the first case below gives an empty
    // string.
    EXPECT_EQ(TJCachePath::readUTF8(path), std::nullopt);

    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"第一章 开始", true},
        {"\xF0\x9F\x93\x96", true},          // a four-byte character
        {"\xE4\xB8", false},                 // cut inside a character
        {"\xC0\xAF", false},                 // overlong "/"
        {"\xED\xA0\x80", false},             // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},         // above U+10FFFF
        {"\xFF", false},
        {"ok\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TJCachePath::isValidUTF8(c.bytes), c.valid) << c.bytes;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before they are read back.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(TJCachePath::readUTF8(path), c.valid ? std::optional(c.bytes) : std::nullopt) << c.bytes;
    }
}

} // namespace
