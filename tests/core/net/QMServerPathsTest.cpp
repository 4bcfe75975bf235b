// The one list of the server's paths: each is written there once, as a read or as a
// change with how its lost answer is told, and the app's sources name them by the list's
// names, so a new path cannot be sent without saying which it is.
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"

#include "tests/support/PatternMatches.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// A path as a server may name one: two or more parts of letters, digits and the marks
// a URL's path takes unescaped ("book/get_similar_books2", "v2/book/get-info").
const std::string kPathText = "[A-Za-z0-9_.~-]+(?:/[A-Za-z0-9_.~-]+)+";

// The list's own names of its paths ("kDeleteShelfBook" for "bookshelf/delete_shelf_book").
std::map<std::string, std::string> listedNames()
{
    static const std::regex named("constexpr const char\\* (k[A-Za-z0-9_]+) = \"(" + kPathText + ")\"");
    std::map<std::string, std::string> names;
    const std::string body = test::SourceText::ofFile(test::sourceDir() / "core/net/QMServerPaths.h").code();
    for (std::sregex_iterator it(body.begin(), body.end(), named), end; it != end; ++it) names[(*it)[1]] = (*it)[2];
    return names;
}

bool isRead(std::string_view path)
{
    const auto reads = QMServerPaths::reads();
    return std::any_of(reads.begin(), reads.end(), [&](const QMServerPaths::Read& read) { return path == read.path; });
}

// What the product sources say of the server's paths: the paths written out in their
// code (quoted, outside comments) with a file that writes each, and the paths they name
// by the list's names (QMServerPaths::kName).
struct SourcePaths {
    std::map<std::string, std::string> written;
    std::map<std::string, std::string> named;
};

// The paths the source's literals write out (a header's name aside), in order, each with
// the line it is written on.
std::vector<std::pair<int, std::string>> writtenPathsAt(const test::SourceText& source)
{
    std::vector<std::pair<int, std::string>> paths;
    for (const auto& literal : source.literals())
        if (!literal.directive)
            for (auto& path : test::serverPathsIn(literal.value))
                paths.emplace_back(source.lineAt(literal.at), std::move(path));
    return paths;
}

std::vector<std::string> writtenPathsIn(const test::SourceText& source)
{
    std::vector<std::string> paths;
    for (auto& [line, path] : writtenPathsAt(source)) paths.push_back(std::move(path));
    return paths;
}

// "FILE:LINE" of the first line of `file` (under the checkout) that holds `text`.
std::string whereWritten(const std::string& file, const std::string& text)
{
    const auto source = test::SourceText::ofFile(test::sourceDir() / file);
    const size_t at = source.text().find(text);
    return at == std::string::npos ? file : file + ":" + std::to_string(source.lineAt(at));
}

SourcePaths pathsInSources()
{
    static const std::regex byName("QMServerPaths::(k[A-Za-z0-9_]+)");
    const auto names = listedNames();
    SourcePaths paths;
    for (const char* folder : {"account", "app", "community", "core", "frame", "legacy_reader", "library", "purchase",
                               "reader", "store"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            // The list itself writes every path once.
            if (entry.path().filename() == "QMServerPaths.h") continue;
            const auto source = test::SourceText::ofFile(entry.path());
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            for (const auto& [line, path] : writtenPathsAt(source))
                paths.written.emplace(path, file + ":" + std::to_string(line));
            const std::string& bare = source.bare();
            for (const auto& [at, match] : test::matchesFrom(bare, byName, test::offsetsOf(bare, {"QMServerPaths::"})))
                if (const auto found = names.find(match[1]); found != names.end())
                    paths.named.emplace(found->second, file);
        }
    return paths;
}

// Any path a server may have is seen where it is written, digits and dashes included,
// whole or in a format; a content type, a date pattern, a header's name, a text in a
// comment and a text with no second part are no paths.
TEST(QMServerPathsTest, TheWalkSeesEveryFormOfAPath)
{
    struct Case {
        const char* code;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {R"(post("book/get_similar_books2", p);)", {"book/get_similar_books2"}},
        {R"(post("/bookshelf/get_shelf_list", p);)", {"bookshelf/get_shelf_list"}},
        {R"(post("v2/book/get-info", p); post("Book/GetInfo", q);)", {"v2/book/get-info", "Book/GetInfo"}},
        {R"(post("reader/get_my_info/", p);)", {"reader/get_my_info"}},
        {R"(t = "text/plain"; i = "image/png"; a = "application/json";)", {}},
        {"#include \"core/net/QMWebInstance.h\"\n  #  include \"a/b2.h\"\nint x;", {}},
        {"int x; // post(\"book/in_a_comment\")\n/* \"book/in_a_block\" */", {}},
        {R"x(post(R"(book/get_raw)", p);)x", {"book/get_raw"}},
        {R"(k = "book_id"; m = "a b/c"; e = "";)", {}},
        // A path a format builds with the server's address; a date pattern is no path.
        {R"(f = "%@/setting/view_about?app_version=%@";)", {"setting/view_about"}},
        {R"(d = "yyyy/MM/dd";)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writtenPathsIn(test::SourceText(c.code)), c.paths) << c.code;
}

TEST(QMServerPathsTest, EveryPathIsWrittenOnceInTheListAndIsAReadOrAListedChange)
{
    const std::string constants = "core/net/QMServerPaths.h";
    const std::string lists = "core/net/QMServerPathLists.cpp";
    const auto names = listedNames();
    ASSERT_GT(names.size(), 80u) << "the walk read the constants of " << constants;
    std::map<std::string, std::string> nameOf;
    for (const auto& [name, path] : names) {
        nameOf[path] = name;
        const bool listed = QMServerPaths::stateChange(path) != nullptr;
        EXPECT_NE(listed, isRead(path)) << name << " (\"" << path << "\", " << whereWritten(constants, " " + name + " =")
                                        << ") must be a read or a change of " << lists << ", not both or neither";
    }
    // Each path is listed once (an entry written otherwise than by its constant is a
    // path written anywhere else, below).
    std::map<std::string, int> entries;
    for (const auto& change : QMServerPaths::stateChanges()) ++entries[change.path];
    for (const auto& read : QMServerPaths::reads()) ++entries[read.path];
    for (const auto& [path, count] : entries)
        EXPECT_EQ(count, 1) << "\"" << path << "\" is listed " << count << " times in " << lists;
    const auto entryOf = [&](const std::string& path) {
        return nameOf.count(path) ? whereWritten(lists, "{" + nameOf[path] + ",") : lists;
    };

    const SourcePaths paths = pathsInSources();
    ASSERT_GT(paths.named.size(), 80u) << "the walk found the senders";
    // A path written out anywhere else is a second spelling of it, or one the list lacks.
    for (const auto& [path, where] : paths.written)
        ADD_FAILURE() << "\"" << path << "\" is written at " << where << ": name it from " << constants;

    // Each change of the list is one the app sends, and its read-back is a read it sends.
    for (const auto& change : QMServerPaths::stateChanges()) {
        EXPECT_TRUE(paths.named.count(change.path))
            << change.path << " (" << entryOf(change.path) << ") is listed but no product source sends it by its name";
        if (change.readBack) {
            EXPECT_TRUE(isRead(change.readBack))
                << change.path << " (" << entryOf(change.path) << ") is read back by a change, " << change.readBack;
            EXPECT_TRUE(paths.named.count(change.readBack)) << change.readBack << ", the read-back of " << change.path
                                                            << " (" << entryOf(change.path) << "), is never asked";
        }
    }
    // Each read says whom the server gives it: a success of one any visitor gets shows
    // nothing of the token its request carried.
    for (const auto& read : QMServerPaths::reads())
        EXPECT_NE(read.to, QMServerPaths::Answered::Unsaid)
            << read.path << " (" << entryOf(read.path) << ") does not say whom the server answers";
    // Among them, the two shelf book changes, told by the book's place.
    EXPECT_STREQ(QMServerPaths::stateChange("bookshelf/delete_shelf_book")->readBack, "book/get_info_by_id");
    EXPECT_STREQ(QMServerPaths::stateChange("bookshelf/move_to_shelf")->readBack, "book/get_info_by_id");
    EXPECT_EQ(QMServerPaths::stateChange("reader/get_my_info"), nullptr);
}

// Whose answer proves a token: the reader's own reads and the changes made for him; a
// read any visitor gets, a change any visitor makes and a path of neither list do not.
TEST(QMServerPathsTest, OnlyTheReadersOwnAnswersAreGivenOnlyToTheReader)
{
    const std::pair<const char*, bool> cases[] = {
        {"reader/get_my_info", true},           {"bookshelf/get_shelf_list", true},
        {"bookshelf/get_shelf_book_list", true}, {"reader/get_task_list", true},
        {"chapter/buy", true},                   {"bookshelf/favor", true},
        {"bookcity/get_rank_book_list", false},  {"bookshelf/get_bookself_reommend_list", false},
        {"bookcity/get_search_book_list", false}, {"setting/get_version", false},
        {"signup/login", false},                 {"signup/auto_reg", false},
        {"setting/app_feedback", false},         {"book/x", false},
    };
    for (const auto& [path, only] : cases) EXPECT_EQ(QMServerPaths::answeredOnlyToTheReader(path), only) << path;
}

} // namespace
