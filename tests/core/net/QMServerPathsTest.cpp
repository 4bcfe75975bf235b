// The one list of the server's paths that change state: every path the app's sources
// name is either in it or one of the reads below, so a new path that changes state
// cannot be sent without saying how its lost answer is told.
#include "core/net/QMServerPaths.h"

#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Every path the app sends that only reads.
const std::set<std::string>& readPaths()
{
    static const std::set<std::string> reads = {
        "bbs/get_bbs_comment_list", "bbs/get_bbs_comment_reply_list", "bbs/get_bbs_list",
        "book/get_book_fans_list", "book/get_book_list", "book/get_book_operate_list", "book/get_division_list",
        "book/get_info_by_id", "book/get_price", "book/get_review_comment_list", "book/get_review_comment_reply_list",
        "book/get_review_list", "book/get_share_info", "bookcity/get_carousel", "bookcity/get_category_book_list",
        "bookcity/get_filter_book_list", "bookcity/get_filter_search_book_list", "bookcity/get_index_list",
        "bookcity/get_module_more_list", "bookcity/get_rank_book_list", "bookcity/get_search_book_list",
        "bookcity/get_search_keys", "bookcity/get_tag_book_list", "bookshelf/get_bookself_reommend_list",
        "bookshelf/get_shelf_book_list", "bookshelf/get_shelf_list", "chapter/get_chapter_info",
        "chapter/get_chapter_list", "chapter/get_paragraph_tsukkomi_list", "chapter/get_short_tsukkomi_list",
        "chapter/get_tsukkomi_list", "chapter/get_tsukkomi_num", "chapter/get_updated_chapter_by_division_id",
        "meta/get_meta_data", "reader/get_consume_most", "reader/get_dynamic_list", "reader/get_followed_list",
        "reader/get_following_list", "reader/get_homepage_info", "reader/get_message_list", "reader/get_my_info",
        "reader/get_reader_bbs_list", "reader/get_reader_review_list", "reader/get_reader_tsukkomi_list",
        "reader/get_task_list", "reader/get_up_book_list", "recharge/get_recharge_coupon_list",
        "setting/get_version", "setting/view_yp", "signup/check_bind",
        // The logins and the code request: the app sends them again itself, and a second
        // one does no harm.
        "signup/auto_login", "signup/login", "signup/send_verify_code",
    };
    return reads;
}

// Texts of the same look that are no paths: content types and examples in comments.
bool isNoPath(const std::string& text)
{
    return text.starts_with("text/") || text.starts_with("image/") || text.starts_with("application/") ||
           text == "module/action" || text == "a/b";
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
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

// Each "module/action" path the product sources send, with a file that names it: a
// quoted text of that look, or a name of the list (QMServerPaths::kName) a sender uses.
std::map<std::string, std::string> pathsInSources()
{
    static const std::regex quoted("\"([a-z_]+/[a-z_]+)\"");
    static const std::regex byName("QMServerPaths::(k[A-Za-z]+)");
    const auto names = listedNames();
    std::map<std::string, std::string> paths;
    for (const char* folder : {"account", "app", "community", "core", "frame", "legacy_reader", "library", "purchase",
                               "reader", "store"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            // The list itself names every change once; the walk looks for the senders.
            if (entry.path().filename() == "QMServerPaths.h") continue;
            const std::string body = fileText(entry.path());
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            for (std::sregex_iterator it(body.begin(), body.end(), quoted), end; it != end; ++it) {
                const std::string path = (*it)[1];
                if (!isNoPath(path)) paths.emplace(path, file);
            }
            for (std::sregex_iterator it(body.begin(), body.end(), byName), end; it != end; ++it)
                if (const auto found = names.find((*it)[1]); found != names.end()) paths.emplace(found->second, file);
        }
    return paths;
}

TEST(QMServerPathsTest, EveryPathTheAppSendsIsAReadOrAListedChange)
{
    const auto paths = pathsInSources();
    ASSERT_GT(paths.size(), 50u) << "the walk found the sources";
    ASSERT_EQ(listedNames().size(), std::size(QMServerPaths::kStateChanges) + 7) << "the walk read the list's names";
    for (const auto& [path, file] : paths) {
        const bool listed = QMServerPaths::stateChange(path) != nullptr;
        EXPECT_TRUE(listed || readPaths().count(path))
            << path << " (" << file << ") is neither a read nor in the list of changes with its read-back";
        EXPECT_FALSE(listed && readPaths().count(path)) << path << " is both a read and a change";
    }
    // Each change of the list is one the app sends, and its read-back is a read it sends.
    for (const auto& change : QMServerPaths::kStateChanges) {
        EXPECT_TRUE(paths.count(change.path)) << change.path << " is listed but never sent";
        if (change.readBack) {
            EXPECT_TRUE(readPaths().count(change.readBack)) << change.path << " is read back by a change";
        }
    }
    // Among them, the two shelf book changes, told by the book's place.
    EXPECT_STREQ(QMServerPaths::stateChange("bookshelf/delete_shelf_book")->readBack, "book/get_info_by_id");
    EXPECT_STREQ(QMServerPaths::stateChange("bookshelf/move_to_shelf")->readBack, "book/get_info_by_id");
    EXPECT_EQ(QMServerPaths::stateChange("reader/get_my_info"), nullptr);
}

} // namespace
