// Server values reach screens and managers only through records: a value read by its
// key beside a record skips the record's kinds, so a damaged id, count, flag or name
// reaches the screen, a cache or the next request. The walk reads every source of the
// app's feature folders and fails on a value read by key outside a record file. A
// record file declares a field list (QMModelClass::define, or asks a record for its
// class): there every value is read by its field's kind; the few records that read
// their keys by hand are named below. A dictionary the app made itself (a notification's
// user information, a platform kit's answer) is no server value; each such read is
// listed with why.
//
// What counts as reading a value: the null-safe text of a member by key, the flag
// reader, a member looked up, found, counted or taken by a quoted key, a member's value
// with a default, and a number, flag or kind reader applied to a member reached by key.
// A request's parameter written by key is no read.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kWalkedFolders[] = {"community", "legacy_reader", "library", "reader", "store",
                                          "purchase",  "account",       "app",     "frame"};

// A file and a key read there (empty when the key is not a quoted text), with the reason
// the entry is listed.
struct ListedRead {
    const char* file;
    const char* key;
    const char* why;
};

// Reads of dictionaries of the app's own, never of a server answer.
constexpr ListedRead kLocalReads[] = {
    {"legacy_reader/QMScrollViewController.cpp", "book_id",
     "a notification's user information, posted by the app's own download manager"},
    {"purchase/recharge/TJPaymentController.cpp", "resultStatus", "the payment kit's own result dictionary"},
    {"purchase/recharge/TJPaymentController.cpp", "memo", "the payment kit's own result dictionary"},
    {"account/QMBindViewController.cpp", "phone_num", "the app's own request parameters, which name the bound account"},
    {"frame/share/TJWeChatShareLogin.cpp", "openid", "the login kit's answer, not the book server's"},
};

// Records that read their few keys by hand, each value by its kind.
constexpr const char* kHandWrittenRecords[] = {
    // Items of the activity feed: the kind decides which record reads the rest.
    "community/QMTrendModel.cpp",
    // The one-letter keys of the short comment list.
    "reader/comments/TJSimplifyTsukkomi.cpp",
    // A paragraph's number and count as texts; the count is read by its kind where it
    // is summed.
    "reader/comments/TJDanmuNumber.cpp",
    // The recommendation page's blocks: ids by their kind, items keyed by a damaged id
    // left out; the page's cache is written from these records.
    "store/recommend/QMRecommendModel.cpp",
};

// FIXME: server reads not yet moved into records, each with the record it is to go
// through; the walk holds every other read to the rule until these move.
constexpr ListedRead kNotYetInRecords[] = {
    {"library/shelf/ManageBookShelfNameViewController.cpp", "shelf_info", "the shelf add answer; to a shelf record"},
    {"library/shelf/ManageBookShelfNameViewController.cpp", "shelf_id", "the shelf list; to a shelf record"},
    {"library/shelf/TJShelfModelManager.cpp", "shelf_id", "a shelf's book list; to a shelf record"},
    {"library/shelf/TJShelfModelManager.cpp", "book_info", "a shelf's book list; to a shelf record"},
    {"library/shelf/TJShelfModelManager.cpp", "last_chapter_info", "a shelf's book list; to a shelf record"},
    {"library/TJDownloadOperation.cpp", "chapter_info", "the downloaded chapter; to the chapter record"},
    {"purchase/recharge/TJPaymentController.cpp", "code", "the verify answer's envelope code, as the clients read it"},
    {"purchase/recharge/TJPaymentController.cpp", "tip", "the verify answer's envelope tip, as the clients read it"},
    {"purchase/spend/TJConsumeManager.cpp", "prop_info", "the tickets in the reader record's prop_info (QMUserBase)"},
    {"purchase/spend/TJConsumeManager.cpp", "", "the balances and whole-book price by kind; to a price record"},
    {"purchase/recharge/QMRechargeModel.cpp", "", "the recharge packages; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "recharge_id", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "reader_id", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "recharge_type", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "rmb", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "qmb", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "bonus_qmb", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "bonus_recommend", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "bonus_yp", "the recharge records; to a field list"},
    {"purchase/records/QMRechargeHistoryModel.cpp", "ctime", "the recharge records; to a field list"},
    // Answers, lists and objects reached by key in the screen itself rather than through
    // an answer record; the items are handed to their records, the envelope is not.
    {"account/QMNicknameViewController.cpp", "reader_info", "the reader answer; to the reader's answer record"},
    {"account/QMReaderGenderViewController.cpp", "gender", "the reader answer; to the reader's answer record"},
    {"account/TJPersonalInformationViewController.cpp", "reader_info", "the reader answer; to the reader's answer record"},
    {"account/TJPreferencesController.cpp", "category_prefer", "the preference answer; to an answer record"},
    {"account/centre/QMPersonalViewController.cpp", "gift_info", "the centre answer; to an answer record"},
    {"app/AppDelegate.cpp", "category_detail", "the category groups; to a group record"},
    {"app/AppDelegate.cpp", "url_list", "the server address list; to an answer record"},
    {"app/QMTabBarController.cpp", "key_list", "the search keys; to an answer record"},
    {"purchase/recharge/QMRechargeViewController.cpp", "recharge_coupon_list", "the coupons; to an answer record"},
    {"purchase/recharge/TJPaymentController.cpp", "data", "the verify answer's envelope, as the clients read it"},
    {"purchase/records/QMRecordViewController.cpp", "recharge_record_list", "the recharge records; to an answer record"},
    {"purchase/spend/TJConsumeManager.cpp", "book_info", "the buy answers; to a price record"},
    {"purchase/spend/TJConsumeManager.cpp", "buy_info", "the buy answers; to a price record"},
    {"purchase/spend/TJConsumeManager.cpp", "chapter_id_list", "the buy answers; to a price record"},
    {"purchase/spend/TJConsumeManager.cpp", "first_chapter_info", "the buy answers; to a price record"},
    {"purchase/spend/TJConsumeManager.cpp", "last_chapter_info", "the buy answers; to a price record"},
    {"purchase/spend/TJConsumeManager.cpp", "shelf_id", "the buy answers; to a price record"},
    {"store/charts/QMChartsViewController.cpp", "book_list", "a chart's books; to a list answer record"},
    {"store/charts/TJSubMoreChartVIewController.cpp", "book_list", "a chart's books; to a list answer record"},
    {"store/charts/TJSubMoreChartVIewController.cpp", "last_chapter_info", "a chart's books; to a list answer record"},
    {"store/lists/QMCategoryBookViewController.cpp", "book_list", "a category's books; to a list answer record"},
    {"store/lists/QMCategoryBookViewController.cpp", "last_chapter_info", "a category's books; to a list answer record"},
    {"store/lists/TJCategoryFilterViewController.cpp", "book_list", "a filter's books; to a list answer record"},
    {"store/lists/TJCategoryFilterViewController.cpp", "last_chapter_info", "a filter's books; to a list answer record"},
    {"store/lists/TJCategoryFilterViewController.cpp", "tag_list", "a filter's books; to a list answer record"},
    {"store/lists/TJSubCategoryViewController.cpp", "book_list", "a category's books; to a list answer record"},
    {"store/lists/TJSubCategoryViewController.cpp", "last_chapter_info", "a category's books; to a list answer record"},
    {"store/search/SelectReaderLovedViewController.cpp", "category_prefer", "the preference answer; to an answer record"},
    {"store/search/TJMoreResultViewController.cpp", "last_chapter_info", "the search results; to a list answer record"},
    {"store/search/TJMoreResultViewController.cpp", "search_book_list", "the search results; to a list answer record"},
};

// The forms of a keyed read; the key, when quoted, is the pattern's first group.
const std::vector<std::regex>& keyReadPatterns()
{
    static const std::string key = "\"([A-Za-z_][A-Za-z0-9_]*)\"";
    static const std::string anyKey = "(?:\"([^\"]*)\"|\\w+)";
    static const std::vector<std::regex> patterns = {
        // QMSafeString(dict, "key") and QMSafeString(dict, key).
        std::regex("QMSafeString\\(\\s*[\\w.\\->\\[\\]\"(]*?\\s*,\\s*" + anyKey + "\\s*\\)"),
        std::regex("QMSafeString\\([^(),;]+,\\s*" + key + "\\s*\\)"),
        // member(dict, "key"), arrayMember(dict, "key") and the like.
        std::regex("\\b[A-Za-z_]*[mM]ember\\([^();]+,\\s*" + key + "\\s*\\)"),
        // dict.value/contains/find/at/count("key", ...).
        std::regex("\\.(?:value|contains|find|at|count)\\(\\s*" + key),
        // dict["key"] not assigned to (a request's parameter being written).
        std::regex("\\[\\s*" + key + "\\s*\\](?!\\s*=[^=])"),
        // A number, flag or kind reader of a member reached by key.
        std::regex("(?:QMFlagValue|integerValue|boolValue|doubleValue|QMWholeAmount|QMMoney|QMFlag|QMPlainId|QMChapterId|"
                   "QMToken|QMAccount|QMShortName|QMFreeText|QMValueText)\\([^;\\n]*(?:member|Member)\\(()"),
    };
    return patterns;
}

std::string walkedSourceText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text without its comments (a key named in a comment is read by nobody); quoted
// texts stay whole, and a comment's line ends stay so that line numbers hold.
std::string codeWithoutComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            out.append(text, start, std::min(i, text.size() - 1) - start + 1);
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            out.append(static_cast<std::size_t>(std::count(text.begin() + i, text.begin() + stop, '\n')), '\n');
            i = stop - 1;
        } else {
            out += c;
        }
    }
    return out;
}

struct WalkedKeyRead {
    std::string file;
    int line = 0;
    std::string key;
    std::string text;
    bool operator<(const WalkedKeyRead& o) const { return std::tie(file, line, key) < std::tie(o.file, o.line, o.key); }
};

// The keyed reads of one source's text (comments already gone), one per line and key.
std::vector<WalkedKeyRead> keyReadsIn(const std::string& file, const std::string& body)
{
    std::set<WalkedKeyRead> reads;
    for (const auto& pattern : keyReadPatterns())
        for (std::sregex_iterator it(body.begin(), body.end(), pattern), end; it != end; ++it) {
            const auto at = static_cast<std::size_t>(it->position(0));
            const int line = 1 + static_cast<int>(std::count(body.begin(), body.begin() + at, '\n'));
            reads.insert({file, line, (*it)[1].str(), (*it)[0].str()});
        }
    return {reads.begin(), reads.end()};
}

bool isWalkedRecordFile(const std::string& file, const std::string& body)
{
    if (body.find("QMModelClass::define") != std::string::npos || body.find("::modelClass()") != std::string::npos)
        return true;
    return std::find(std::begin(kHandWrittenRecords), std::end(kHandWrittenRecords), file) !=
           std::end(kHandWrittenRecords);
}

template <std::size_t N>
bool listed(const ListedRead (&list)[N], const WalkedKeyRead& read)
{
    return std::any_of(std::begin(list), std::end(list),
                       [&](const ListedRead& entry) { return read.file == entry.file && read.key == entry.key; });
}

TEST(ServerReadsWalk, FindsEachFormOfAKeyedValueRead)
{
    struct Case {
        const char* code;
        std::multiset<std::string> keys;
    };
    const Case cases[] = {
        {R"re(const std::string name = QMSafeString(tag, "tag_name");)re", {"tag_name"}},
        {R"re(const std::string text = QMSafeString(member(data, "gift_info"), key);)re", {"gift_info"}},
        {R"re(const auto a = QMSafeString(data, "total_num");)re", {"total_num"}},
        {R"re(if (QMFlagValue(data["is_inshelf"])) return;)re", {"is_inshelf"}},
        {R"re(if (QMFlagValue(member(data, "is_inshelf"))) return;)re", {"", "is_inshelf"}},
        {R"re(const bool yes = ns::boolValue(data["is_success"]);)re", {"is_success"}},
        {R"re(const auto count = QMWholeAmount(member(data, "prop_info"));)re", {"", "prop_info"}},
        {R"re(const std::string v = dict.value("ios_version", "");)re", {"ios_version"}},
        {R"re(const auto n = info.at("total_num").get<int>();)re", {"total_num"}},
        {R"re(const json& b = member(data, "chapter_list");)re", {"chapter_list"}},
        {R"re(const json& e = arrayMember(data, "tsukkomi_list");)re", {"tsukkomi_list"}},
        {R"re(const bool c = data.contains("need_restore") && ns::boolValue(data["need_restore"]);)re",
         {"need_restore"}},
        {R"re(if (x["flag"] == y) {})re", {"flag"}},
        // A record's field, a comment, a parameter written, a flag of the app's own key.
        {R"re(const bool like = QMFlagValue(QMSafeString(p.is_like));)re", {}},
        {R"re(const bool on = QMFlagValue(notification.userInfo[QMFollowRule::kFlagKey]);)re", {}},
        {R"re(const std::string name = QMSafeString(book->book_name); // QMSafeString(x, "y"))re", {}},
        {R"re(params["page"] = page;)re", {}},
        {R"re(/* member(data, "in_a_block") */ params["chapter_id"] = chapterId;)re", {}},
    };
    for (const auto& c : cases) {
        std::multiset<std::string> keys;
        for (const auto& read : keyReadsIn("x.cpp", codeWithoutComments(c.code))) keys.insert(read.key);
        EXPECT_EQ(keys, c.keys) << c.code;
    }
}

TEST(ServerReadsWalk, ScreensAndManagersReadServerValuesOnlyThroughRecords)
{
    std::size_t walked = 0;
    std::vector<WalkedKeyRead> listedSeen;
    for (const char* folder : kWalkedFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            ++walked;
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            const std::string body = codeWithoutComments(walkedSourceText(entry.path()));
            if (isWalkedRecordFile(file, body)) continue;
            for (const auto& read : keyReadsIn(file, body)) {
                if (listed(kLocalReads, read) || listed(kNotYetInRecords, read)) {
                    listedSeen.push_back(read);
                    continue;
                }
                ADD_FAILURE() << read.file << ":" << read.line << " reads \"" << read.key
                              << "\" by hand outside a record (" << read.text << "): read the answer into its record";
            }
        }
    }
    EXPECT_GT(walked, 200u) << "the walk found the sources";
    // Each listed entry is still needed: an entry nobody needs hides the next read.
    const auto stillRead = [&](const ListedRead& entry) {
        return std::any_of(listedSeen.begin(), listedSeen.end(),
                           [&](const WalkedKeyRead& read) { return read.file == entry.file && read.key == entry.key; });
    };
    for (const auto& entry : kLocalReads)
        EXPECT_TRUE(stillRead(entry)) << entry.file << " no longer reads \"" << entry.key << "\": drop it from the list";
    for (const auto& entry : kNotYetInRecords)
        EXPECT_TRUE(stillRead(entry)) << entry.file << " no longer reads \"" << entry.key << "\": drop it from the list";
    for (const char* record : kHandWrittenRecords)
        EXPECT_TRUE(std::filesystem::exists(test::sourceDir() / record)) << record << " is gone: drop it from the list";
}

} // namespace
