// The one list of the server's paths: each is written there once, as a read or as a
// change with how its lost answer is told, and the app's sources name them by the list's
// names, so a new path cannot be sent without saying which it is.
#include "core/net/QMServerPaths.h"

#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Texts of the same look that are no paths: content types.
bool isNoPath(const std::string& text)
{
    return text.starts_with("text/") || text.starts_with("image/") || text.starts_with("application/");
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// `source` with its comments blanked out (the lines stay where they were); quoted texts
// are kept whole, so a "//" inside one starts no comment.
std::string withoutComments(const std::string& source)
{
    std::string code = source;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            for (++i; i < code.size() && code[i] != quote; ++i)
                if (code[i] == '\\') ++i;
        } else if (code.compare(i, 2, "//") == 0) {
            for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(code.find("*/", i + 2), code.size() - 2) + 2;
            for (; i < end; ++i)
                if (code[i] != '\n') code[i] = ' ';
            --i;
        }
    }
    return code;
}

// The list's own names of its paths ("kDeleteShelfBook" for "bookshelf/delete_shelf_book").
std::map<std::string, std::string> listedNames()
{
    static const std::regex named("constexpr const char\\* (k[A-Za-z]+) = \"([a-z_]+/[a-z_]+)\"");
    std::map<std::string, std::string> names;
    const std::string body = fileText(test::sourceDir() / "core/net/QMServerPaths.h");
    for (std::sregex_iterator it(body.begin(), body.end(), named), end; it != end; ++it) names[(*it)[1]] = (*it)[2];
    return names;
}

bool isRead(std::string_view path)
{
    return std::find(std::begin(QMServerPaths::kReads), std::end(QMServerPaths::kReads), path) !=
           std::end(QMServerPaths::kReads);
}

// What the product sources say of the server's paths: the paths written out in their
// code (quoted, outside comments) with a file that writes each, and the paths they name
// by the list's names (QMServerPaths::kName).
struct SourcePaths {
    std::map<std::string, std::string> written;
    std::map<std::string, std::string> named;
};

SourcePaths pathsInSources()
{
    static const std::regex quoted("\"/?([a-z_]+/[a-z_]+)\"");
    static const std::regex byName("QMServerPaths::(k[A-Za-z]+)");
    const auto names = listedNames();
    SourcePaths paths;
    for (const char* folder : {"account", "app", "community", "core", "frame", "legacy_reader", "library", "purchase",
                               "reader", "store"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            // The list itself writes every path once.
            if (entry.path().filename() == "QMServerPaths.h") continue;
            const std::string body = withoutComments(fileText(entry.path()));
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            for (std::sregex_iterator it(body.begin(), body.end(), quoted), end; it != end; ++it) {
                const std::string path = (*it)[1];
                if (!isNoPath(path)) paths.written.emplace(path, file);
            }
            for (std::sregex_iterator it(body.begin(), body.end(), byName), end; it != end; ++it)
                if (const auto found = names.find((*it)[1]); found != names.end())
                    paths.named.emplace(found->second, file);
        }
    return paths;
}

TEST(QMServerPathsTest, TheWalkBlanksCommentsAndKeepsQuotedTexts)
{
    const auto blank = [](size_t n) { return std::string(n, ' '); };
    EXPECT_EQ(withoutComments("a // \"x/y\"\nb"), "a" + blank(9) + "\nb");
    EXPECT_EQ(withoutComments("a /* \"x/y\"\n */b"), "a" + blank(9) + "\n" + blank(3) + "b");
    EXPECT_EQ(withoutComments("f(\"http://h\", '\"') // c"), "f(\"http://h\", '\"')" + blank(5));
    EXPECT_EQ(withoutComments("\"a\\\"//b\" c"), "\"a\\\"//b\" c");
}

TEST(QMServerPathsTest, EveryPathIsWrittenOnceInTheListAndIsAReadOrAListedChange)
{
    const auto names = listedNames();
    ASSERT_EQ(names.size(), std::size(QMServerPaths::kStateChanges) + std::size(QMServerPaths::kReads))
        << "every path of the list is a change or a read, once";
    for (const auto& [name, path] : names) {
        const bool listed = QMServerPaths::stateChange(path) != nullptr;
        EXPECT_NE(listed, isRead(path)) << name << " (" << path << ") must be a read or a change, not both or neither";
    }

    const SourcePaths paths = pathsInSources();
    ASSERT_GT(paths.named.size(), 80u) << "the walk found the senders";
    // A path written out anywhere else is a second spelling of it, or one the list lacks.
    for (const auto& [path, file] : paths.written)
        ADD_FAILURE() << "\"" << path << "\" is written in " << file << ": name it from core/net/QMServerPaths.h";

    // Each change of the list is one the app sends, and its read-back is a read it sends.
    for (const auto& change : QMServerPaths::kStateChanges) {
        EXPECT_TRUE(paths.named.count(change.path)) << change.path << " is listed but never sent";
        if (change.readBack) {
            EXPECT_TRUE(isRead(change.readBack)) << change.path << " is read back by a change";
            EXPECT_TRUE(paths.named.count(change.readBack)) << change.readBack << " is never asked";
        }
    }
    // Among them, the two shelf book changes, told by the book's place.
    EXPECT_STREQ(QMServerPaths::stateChange("bookshelf/delete_shelf_book")->readBack, "book/get_info_by_id");
    EXPECT_STREQ(QMServerPaths::stateChange("bookshelf/move_to_shelf")->readBack, "book/get_info_by_id");
    EXPECT_EQ(QMServerPaths::stateChange("reader/get_my_info"), nullptr);
}

} // namespace
