// The one list of the server's paths: each is written there once, as a read or as a
// change with how its lost answer is told, and the app's sources name them by the list's
// names, so a new path cannot be sent without saying which it is.
#include "core/net/QMServerPaths.h"

#include "tests/support/PatternMatches.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// A path as a server may name one: two or more parts of letters, digits and the marks
// a URL's path takes unescaped ("book/get_similar_books2", "v2/book/get-info").
const std::string kPathText = "[A-Za-z0-9_.~-]+(?:/[A-Za-z0-9_.~-]+)+";

// The list's own names of its paths ("kDeleteShelfBook" for "bookshelf/delete_shelf_book").
std::map<std::string, std::string> listedNames()
{
    static const std::regex named("constexpr const char\\* (k[A-Za-z0-9_]+) = \"(" + kPathText + ")\"");
    std::map<std::string, std::string> names;
    const std::string body = fileText(test::sourceDir() / "core/net/QMServerPaths.h");
    for (std::sregex_iterator it(body.begin(), body.end(), named), end; it != end; ++it) names[(*it)[1]] = (*it)[2];
    return names;
}

bool isRead(std::string_view path)
{
    return std::any_of(std::begin(QMServerPaths::kReads), std::end(QMServerPaths::kReads),
                       [&](const QMServerPaths::Read& read) { return path == read.path; });
}

// What the product sources say of the server's paths: the paths written out in their
// code (quoted, outside comments) with a file that writes each, and the paths they name
// by the list's names (QMServerPaths::kName).
struct SourcePaths {
    std::map<std::string, std::string> written;
    std::map<std::string, std::string> named;
};

// `code` (comments gone) without its include lines: a header's name is no path.
std::string withoutIncludes(const std::string& code)
{
    static const std::regex include("^[ \t]*#[ \t]*include\\b.*");
    std::istringstream lines(code);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        kept += (line.find("include") != std::string::npos && std::regex_match(line, include) ? "" : line) + "\n";
    return kept;
}

// The paths written out, quoted, in `code` (comments and includes gone), in order.
std::vector<std::string> writtenPathsIn(const std::string& code)
{
    static const std::regex quoted("\"/?(" + kPathText + ")/?\"");
    std::vector<std::string> paths;
    for (const auto& [at, match] : test::matchesFrom(code, quoted, test::offsetsOf(code, {"\""})))
        if (!isNoPath(match[1])) paths.push_back(match[1]);
    return paths;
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
            const std::string body = withoutIncludes(withoutComments(fileText(entry.path())));
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            for (const auto& path : writtenPathsIn(body)) paths.written.emplace(path, file);
            for (const auto& [at, match] : test::matchesFrom(body, byName, test::offsetsOf(body, {"QMServerPaths::"})))
                if (const auto found = names.find(match[1]); found != names.end())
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

// Any path a server may have is seen where it is written, digits and dashes included;
// a content type, a header's name and a text with no second part are no paths.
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
        {R"(k = "book_id"; m = "a b/c"; e = "";)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writtenPathsIn(withoutIncludes(withoutComments(c.code))), c.paths) << c.code;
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
    // Each read says whom the server gives it: a success of one any visitor gets shows
    // nothing of the token its request carried.
    for (const auto& read : QMServerPaths::kReads)
        EXPECT_NE(read.to, QMServerPaths::Answered::Unsaid) << read.path << " does not say whom the server answers";
    for (const char* change : QMServerPaths::kChangesOfAnyVisitor)
        EXPECT_TRUE(QMServerPaths::stateChange(change)) << change << " is no change of the list";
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
