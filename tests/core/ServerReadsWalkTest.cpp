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

// A local helper that reads a JSON value by a key handed in (the key is a parameter, the
// read inside): a call with a quoted key reads that key as surely as the forms above,
// where they cannot see it. A helper is a function or a named lambda with a JSON
// parameter and a key parameter (a C string, std::string or std::string_view) whose body
// reads the JSON by that key.
struct KeyReadingHelper {
    std::string name;
    int line = 0;
};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The body from the brace at `open` to its match (the whole rest when unmatched).
std::string bracedBody(const std::string& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}' && --depth == 0) return text.substr(open, i - open + 1);
    }
    return text.substr(open);
}

bool bodyReadsByKey(const std::string& body, const std::string& value, const std::string& key)
{
    const std::string keyed = "(?:std::string(?:_view)?\\(\\s*)?" + key + "\\b";
    const std::regex reads[] = {
        std::regex("\\b" + value + "\\s*(?:\\.|->)\\s*(?:find|at|value|contains|count)\\(\\s*" + keyed),
        std::regex("\\b" + value + "\\s*\\[\\s*" + keyed),
        std::regex("\\b(?:[A-Za-z_]*[mM]ember|QMSafeString)\\(\\s*" + value + "\\s*,\\s*" + key + "\\s*\\)"),
    };
    return std::any_of(std::begin(reads), std::end(reads), [&](const std::regex& read) { return std::regex_search(body, read); });
}

std::vector<KeyReadingHelper> keyReadingHelpersIn(const std::string& body)
{
    static const std::regex head(
        "\\b([A-Za-z_]\\w*)\\s*(?:=\\s*\\[[^\\]]*\\]\\s*)?\\(([^(){};]*)\\)\\s*(?:const\\s*|mutable\\s*)?(?:->[^{};]*)?\\{");
    static const std::regex jsonParameter("^(?:const\\s+)?(?:nlohmann::)?(?:ordered_)?json\\s*&?\\s*(\\w+)$");
    static const std::regex keyParameter(
        "^(?:const\\s+)?(?:char\\s*(?:const\\s*)?\\*|std::string(?:_view)?\\s*&?)\\s*(\\w+)$");
    std::vector<KeyReadingHelper> helpers;
    for (std::sregex_iterator it(body.begin(), body.end(), head), end; it != end; ++it) {
        std::string value, key;
        std::stringstream parameters((*it)[2].str());
        for (std::string parameter; std::getline(parameters, parameter, ',');) {
            std::smatch named;
            const std::string p = trimmed(parameter);
            if (value.empty() && std::regex_match(p, named, jsonParameter)) value = named[1];
            else if (key.empty() && std::regex_match(p, named, keyParameter)) key = named[1];
        }
        if (value.empty() || key.empty()) continue;
        const auto at = static_cast<std::size_t>(it->position(0));
        if (!bodyReadsByKey(bracedBody(body, at + static_cast<std::size_t>(it->length(0)) - 1), value, key)) continue;
        helpers.push_back({(*it)[1].str(), 1 + static_cast<int>(std::count(body.begin(), body.begin() + at, '\n'))});
    }
    return helpers;
}

// The calls of the named helpers with a quoted key, one per line and key.
std::vector<WalkedKeyRead> helperCallsIn(const std::string& file, const std::string& body,
                                         const std::set<std::string>& helpers)
{
    std::vector<WalkedKeyRead> calls;
    for (const auto& name : helpers) {
        const std::regex call("\\b" + name + "\\s*\\([^;{}]*?\"([A-Za-z_][A-Za-z0-9_]*)\"");
        for (std::sregex_iterator it(body.begin(), body.end(), call), end; it != end; ++it) {
            const auto at = static_cast<std::size_t>(it->position(0));
            calls.push_back({file, 1 + static_cast<int>(std::count(body.begin(), body.begin() + at, '\n')),
                             (*it)[1].str(), (*it)[0].str()});
        }
    }
    return calls;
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

TEST(ServerReadsWalk, FindsHelpersThatReadByAKeyHandedIn)
{
    struct Case {
        const char* code;
        std::vector<std::string> helpers;
    };
    const Case cases[] = {
        {R"re(json objectAt(const json& data, const char* key)
{ const auto found = data.find(key); return found != data.end() ? *found : json(); })re",
         {"objectAt"}},
        {R"re(const json* listIn(const json& data, std::string_view key)
{ const auto found = data.find(std::string(key)); return found == data.end() ? nullptr : &*found; })re",
         {"listIn"}},
        {R"re(bool hasIndex(const nlohmann::json& item, const std::string& key, bool absent) { return item.contains(key); })re",
         {"hasIndex"}},
        {R"re(std::optional<std::string> leaf(const nlohmann::json& row, const char* key) { return QMPlainId(row.value(key, 0)); })re",
         {"leaf"}},
        {R"re(auto at = [](const json& d, std::string k) -> json { return d[k]; };)re", {"at"}},
        {R"re(auto Readers::at(const nlohmann::json& d, const char* k) const { return member(d, k); })re", {"at"}},
        // A key that names no member of the value, and a value read by a quoted key (the
        // keyed-read forms catch that one).
        {R"re(void send(nlohmann::json params, const std::string& path) { params["path"] = path; post(params); })re", {}},
        {R"re(Verdict claimVerdict(const nlohmann::json& data, const char* listKey) { return QMReadBack::claimed(data, listKey); })re",
         {}},
        {R"re(std::string title(const json& data, const std::string& fallback) { return data.value("title", fallback); })re", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& helper : keyReadingHelpersIn(codeWithoutComments(c.code))) names.push_back(helper.name);
        EXPECT_EQ(names, c.helpers) << c.code;
    }
    const std::string calls = R"re(const json info = objectAt(data, "book_info");
for (const auto& e : listAt(objectAt(data, "x"), "review_list")) {}
const json kept = objectAt(data, key);)re";
    std::multiset<std::string> keys;
    for (const auto& call : helperCallsIn("x.cpp", calls, {"objectAt", "listAt"})) keys.insert(call.key);
    EXPECT_EQ(keys, (std::multiset<std::string>{"book_info", "x", "x"}))
        << "each call's first quoted key: the inner call is the outer's first key too";
}

TEST(ServerReadsWalk, ScreensAndManagersReadServerValuesOnlyThroughRecords)
{
    struct WalkedFile {
        std::string file;
        std::string body;
        bool record = false;
    };
    std::vector<WalkedFile> files;
    for (const char* folder : kWalkedFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            WalkedFile walked{entry.path().lexically_relative(test::sourceDir()).string(),
                              codeWithoutComments(walkedSourceText(entry.path()))};
            walked.record = isWalkedRecordFile(walked.file, walked.body);
            files.push_back(std::move(walked));
        }
    }
    EXPECT_GT(files.size(), 200u) << "the walk found the sources";
    // A record may hand its own key-reading helper out (its calls are checked where they
    // are made); anywhere else the helper itself reads beside the records.
    std::set<std::string> helpers;
    for (const auto& walked : files)
        for (const auto& helper : keyReadingHelpersIn(walked.body)) {
            helpers.insert(helper.name);
            if (!walked.record)
                ADD_FAILURE() << walked.file << ":" << helper.line << " defines " << helper.name
                              << ", which reads a JSON value by a key handed in: read the answer into its record";
        }
    std::vector<WalkedKeyRead> listedSeen;
    for (const auto& walked : files) {
        if (walked.record) continue;
        auto reads = keyReadsIn(walked.file, walked.body);
        const auto calls = helperCallsIn(walked.file, walked.body, helpers);
        reads.insert(reads.end(), calls.begin(), calls.end());
        for (const auto& read : reads) {
            if (listed(kLocalReads, read)) {
                listedSeen.push_back(read);
                continue;
            }
            ADD_FAILURE() << read.file << ":" << read.line << " reads \"" << read.key
                          << "\" by hand outside a record (" << read.text << "): read the answer into its record";
        }
    }
    // Each listed entry is still needed: an entry nobody needs hides the next read.
    const auto stillRead = [&](const ListedRead& entry) {
        return std::any_of(listedSeen.begin(), listedSeen.end(),
                           [&](const WalkedKeyRead& read) { return read.file == entry.file && read.key == entry.key; });
    };
    for (const auto& entry : kLocalReads)
        EXPECT_TRUE(stillRead(entry)) << entry.file << " no longer reads \"" << entry.key << "\": drop it from the list";
    for (const char* record : kHandWrittenRecords)
        EXPECT_TRUE(std::filesystem::exists(test::sourceDir() / record)) << record << " is gone: drop it from the list";
}

} // namespace
