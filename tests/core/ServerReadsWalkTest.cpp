// Server values reach screens and managers only through records: a value read by its
// key beside a record skips the record's kinds, so a damaged id, count, flag or name
// reaches the screen, a cache or the next request. The walk reads every source of the
// app's folders, the core's included, and fails on a value read by key outside a
// record's field list (QMModelClass::define's body): there every value is read by its
// field's kind. Everything else in a record's file is walked as any other code is, so a
// raw read beside a field list is caught. A dictionary the app made itself (a
// notification's user information, a platform kit's answer) is no server value, and a
// record whose kind decides which record reads the rest reads that kind by hand; each
// such read is listed with why.
//
// What counts as reading a value: the null-safe text of a member by key, the flag
// reader, a member looked up, found, counted or taken by a quoted key, a member's value
// with a default, and a number, flag or kind reader applied to a member reached by key.
// A request's parameter written by key is no read.
//
// Two walks more read the core too, records included: an answer's value read by key
// through the null-safe text, which gives it no kind, is read only by the envelope
// reader; and a number is read out of a text only by the one reader of numbers
// (core/util/QMValueKinds: the kinds, and the stored texts' integer, flag and double)
// and the records' machinery that asks it. Reads of the app's own values are listed
// with why.
#include "tests/support/PatternMatches.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// The app's sources: the core and the feature folders.
constexpr const char* kAppFolders[] = {"core",    "community", "legacy_reader", "library", "reader", "store",
                                       "purchase", "account",   "app",           "frame"};

// A file and a key read there (empty when the key is not a quoted text; for a number read,
// the reader called), with the reason the entry is listed.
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


// Reads in a record's own reader beside its field list, each by a kind or of no value at
// all (an object handed on to a field list, whether a member is there): the file, the key
// and why.
constexpr ListedRead kRecordReaderReads[] = {
    {"core/QMEnvelope.cpp", "code", "the envelope reader: the code every answer carries"},
    {"core/QMEnvelope.cpp", "tip", "the envelope reader: the message every answer carries"},
    {"core/QMEnvelope.cpp", "data", "the envelope reader: the data every answer carries, handed to its record"},
    {"account/QMAccountAnswers.cpp", "gift_info", "whether the answer carries a gift at all: no value read"},
    {"app/QMAppAnswers.cpp", "url_list", "whether the answer names the share address at all: no value read"},
    {"community/QMTrendModel.cpp", "dynamic_type", "an activity item's kind, which decides the record that reads it"},
    {"community/QMTrendModel.cpp", "review_info", "the review handed to its record's field list"},
    {"community/QMTrendModel.cpp", "bbs_info", "the post handed to its record's field list"},
    {"community/QMTrendModel.cpp", "tsukkomi_info", "the paragraph comment handed to its record's field list"},
    {"community/QMTrendModel.cpp", "book_info", "the book handed to its record's field list"},
    {"community/QMTrendModel.cpp", "last_chapter_info", "the latest chapter handed to its record's field list"},
    {"core/model/BookShelf.cpp", "shelf_id", "the shelf's key, read as a plain id, to find the shelf held"},
    {"core/model/QMBook.cpp", "book_info", "a shelf item's book, handed to the book's field list"},
    {"core/model/QMMessageListModel.cpp", "from_reader_info", "the sender, handed to the reader's field list"},
    {"core/model/QMTsukkomi.cpp", "reader_info", "whether the comment names an author at all: no value read"},
    {"core/model/QMUserBase.cpp", "reader_id", "the reader named, read as a plain id"},
    {"core/model/QMUserBase.cpp", "", "the account named, read as an account; the token and user code, handed to their fields"},
    {"core/model/QMUserBase.cpp", "account", "the account named, read as an account"},
    {"core/model/QMUserBase.cpp", "reader_info", "the reader's group, handed to the reader's field list"},
    {"core/model/QMUserBase.cpp", "category_prefer", "the answer's own preference list, handed to its field"},
    {"core/net/QMReadBack.cpp", "is_inshelf_id", "the read-back's judge: a plain id, anything else unknown"},
    {"core/net/QMReadBack.cpp", "chapter_info", "the read-back's judge: the chapter whose access flag it reads"},
    {"core/net/QMReadBack.cpp", "task_type", "the read-back's judge: a plain id, anything else unknown"},
    {"core/net/QMReadBack.cpp", "shelf_list", "the read-back's judge: each entry read into its shelf record"},
    {"core/net/QMReadBack.cpp", "reader_info", "the read-back's judge: the reader whose follow flag it reads"},
    {"core/net/QMReadBack.cpp", "phone_num", "the read-back's judge: the phone bound, a text or none, else unknown"},
    {"library/shelf/QMShelfAnswers.cpp", "shelf_name", "the shelf's name, read by its field's kind"},
    {"store/QMBookListAnswer.cpp", "book_list", "the kept answer the app stored itself, read into its records"},
    {"store/detail/TJFansPage.cpp", "reader_list", "the list handed to its records' mapper"},
    {"store/recommend/QMRecommendModel.cpp", "book_name", "the book's name, read by its field's kind"},
};

// Helpers that read a JSON value by a key handed in, each with why: their calls with a
// quoted key are walked where they are made.
constexpr ListedRead kKeyReadingHelpers[] = {
    {"core/util/QMSafeString.cpp", "QMSafeString", "the null-safe text; its keyed reads are walked as a form"},
    {"core/util/QMValueKinds.cpp", "QMNoneOrOfKind", "one value read by a kind; each call is walked where made"},
    {"core/model/QMCommunityRecord.cpp", "member", "the null-safe member lookup; each call is walked where made"},
    {"core/model/QMCommunityRecord.cpp", "listMember", "the list lookup that tells a damaged list; each call is walked where made"},
    {"core/net/QMReadBack.cpp", "memberOf", "the read-back's judge's member lookup; each call is walked where made"},
    {"core/net/QMReadBack.cpp", "boundAddress", "the read-back's judge of a bound address, by its kind"},
};

// The change journal's teller and the list checks: the walk reads them in a test of its
// own, so that what it finds there stands apart.
constexpr const char* kWalkedApart[] = {"core/net/QMChangeEnds.cpp", "core/net/QMListCheck.cpp"};

// Where an answer's value is read by key through the null-safe text: the envelope reader
// alone; beside it only dictionaries of the app's own.
constexpr ListedRead kNullSafeKeyReads[] = {
    {"core/QMEnvelope.cpp", "code", "the envelope reader: the code every answer carries"},
    {"core/QMEnvelope.cpp", "tip", "the envelope reader: the message every answer carries"},
    {"legacy_reader/QMScrollViewController.cpp", "book_id",
     "a notification's user information, posted by the app's own download manager"},
    {"purchase/recharge/TJPaymentController.cpp", "resultStatus", "the payment kit's own result dictionary"},
    {"purchase/recharge/TJPaymentController.cpp", "memo", "the payment kit's own result dictionary"},
};

// The one reader of numbers and the records' machinery that asks it.
struct ListedFile {
    const char* file;
    const char* why;
};
constexpr ListedFile kNumberReaders[] = {
    {"core/util/QMValueKinds.cpp", "the one reader: each kind's number out of a text or a JSON value"},
    {"core/util/QMSafeString.cpp", "the null-safe text: it prints a double's exponent, and its flag reader asks the platform"},
    {"core/db/CoreModel.cpp", "the records' machinery: each field read by its kind through the one reader"},
};

// Number reads of the app's own values, never of a server value: the file, the reader
// it calls, and why.
constexpr ListedRead kLocalNumberReads[] = {
    {"core/QMConfig.cpp", "from_chars", "the command line's and the settings file's numbers"},
    {"core/TJUserDefaults.cpp", "integerValue", "the user defaults the app wrote itself"},
    {"core/TJUserDefaults.cpp", "doubleValue", "the user defaults the app wrote itself"},
    {"core/TJUserDefaults.cpp", "boolValue", "the user defaults the app wrote itself"},
    {"core/dal/QMChapterDAL.cpp", "from_chars", "a comment count the app summed itself, bound as an SQL number"},
    {"frame/root/TJGuidePictures.cpp", "sscanf", "the names of the app's own guide pictures"},
};

// A number read out of a text or a JSON value: the C and C++ library's readers and the
// platform's; the reader's name is the first group.
const std::regex& numberReadPattern()
{
    static const std::regex pattern(
        "\\b(strto(?:d|f|ld|l|ll|ul|ull|imax|umax)|ato(?:i|l|ll|f)|sto(?:i|l|ll|ul|ull|f|d|ld)|from_chars|s?scanf|"
        "integerValue|boolValue|doubleValue|integerValueOfText)\\s*\\(");
    return pattern;
}

// Each number read begins with one of these (the pattern's names, up to their first
// choice): a name added to the pattern is added here too.
constexpr std::string_view kNumberReadStarts[] = {
    "strto", "ato", "sto", "from_chars", "scanf", "sscanf", "integerValue", "boolValue", "doubleValue"};

// The matches of `pattern` in the source's code that begin outside its literals (a
// literal's opening quote is its own), each with its offset: a match begins only at one
// of `starts`.
std::vector<std::pair<std::size_t, std::smatch>> codeMatches(const test::SourceText& source, const std::regex& pattern,
                                                             const std::vector<std::size_t>& starts)
{
    auto found = test::matchesFrom(source.code(), pattern, starts);
    std::erase_if(found, [&](const auto& match) {
        const test::Literal* literal = source.literalAt(match.first);
        return literal && literal->at != match.first;
    });
    return found;
}

// A quoted key read through the null-safe text: QMSafeString(dict, "key"), the dictionary
// reached however deep.
std::vector<std::pair<int, std::string>> nullSafeKeyReadsIn(const test::SourceText& source)
{
    std::vector<std::pair<int, std::string>> found;
    for (const auto& call : source.callsOf("QMSafeString"))
        if (call.arguments.size() == 2 && call.arguments[1].literal)
            found.emplace_back(source.lineAt(call.at), *call.arguments[1].literal);
    return found;
}

std::vector<std::pair<int, std::string>> numberReadsIn(const test::SourceText& source)
{
    std::vector<std::pair<int, std::string>> found;
    for (const auto& [at, match] : codeMatches(source, numberReadPattern(), test::offsetsOf(source.code(), kNumberReadStarts)))
        found.emplace_back(source.lineAt(at), match[1].str());
    return found;
}

// The number, flag and kind readers the last form of a keyed read names.
constexpr std::string_view kKindReaders[] = {
    "QMFlagValue", "integerValue", "boolValue",   "doubleValue", "QMWholeAmount", "QMMoney",    "QMFlag",
    "QMPlainId",   "QMToken",      "QMAccount",   "QMShortName", "QMFreeText",    "QMValueText"};

// The forms of a keyed read the code's text shows, each where it may begin (the calls of
// the null-safe text and of the member lookups are read by their arguments instead, at
// every depth); the key, when quoted, is the pattern's first group.
struct KeyReadForm {
    std::regex pattern;
    std::vector<std::string_view> starts;
};

const std::vector<KeyReadForm>& keyReadForms()
{
    static const std::string key = "\"([A-Za-z_][A-Za-z0-9_]*)\"";
    static const std::string kindReaders = [] {
        std::string names;
        for (const auto name : kKindReaders) names += (names.empty() ? "" : "|") + std::string(name);
        return names;
    }();
    static const std::vector<KeyReadForm> forms = {
        // dict.value/contains/find/at/count("key", ...).
        {std::regex("\\.(?:value|contains|find|at|count)\\(\\s*" + key), {"."}},
        // dict["key"] not assigned to (a request's parameter being written).
        {std::regex("\\[\\s*" + key + "\\s*\\](?!\\s*=[^=])"), {"["}},
        // A number, flag or kind reader of a member reached by key.
        {std::regex("(?:" + kindReaders + ")\\([^;\\n]*(?:member|Member)\\(()"),
         std::vector<std::string_view>(std::begin(kKindReaders), std::end(kKindReaders))},
    };
    return forms;
}

// A member lookup: member(dict, "key"), arrayMember(dict, "key") and the like.
bool looksUpAMember(const std::string& name)
{
    return name.ends_with("member") || name.ends_with("Member");
}

struct WalkedKeyRead {
    std::string file;
    int line = 0;
    std::string key;
    std::string text;
    bool operator<(const WalkedKeyRead& o) const { return std::tie(file, line, key) < std::tie(o.file, o.line, o.key); }
};

// A call's text as a finding quotes it: its first line.
std::string callText(const test::SourceText& source, const test::Call& call)
{
    const std::string_view code = source.code();
    const std::size_t end = std::min({call.close + 1, code.size(), code.find('\n', call.at)});
    return std::string(code.substr(call.at, end - call.at));
}

// The keyed reads of one source (its comments and field lists gone), one per line and
// key: the null-safe text of a member by key (the key "" when handed in), a member
// looked up by a quoted key, each at whatever depth, and the forms of keyReadForms.
std::vector<WalkedKeyRead> keyReadsIn(const std::string& file, const test::SourceText& source)
{
    std::set<WalkedKeyRead> reads;
    for (const auto& call : source.calls()) {
        const bool nullSafe = call.name == "QMSafeString";
        if ((!nullSafe && !looksUpAMember(call.name)) || call.arguments.size() < 2 || call.declaration) continue;
        const auto& key = call.arguments[1].literal;
        if (key || (nullSafe && call.arguments.size() == 2))
            reads.insert({file, source.lineAt(call.at), key.value_or(""), callText(source, call)});
    }
    for (const auto& form : keyReadForms())
        for (const auto& [at, match] : codeMatches(source, form.pattern, test::offsetsOf(source.code(), form.starts)))
            reads.insert({file, source.lineAt(at), match[1].str(), match[0].str()});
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
        // Written there (dict[key] = text) is no read.
        std::regex("\\b" + value + "\\s*\\[\\s*" + keyed + "\\s*\\)?\\s*\\](?!\\s*=[^=])"),
        std::regex("\\b(?:[A-Za-z_]*[mM]ember|QMSafeString)\\(\\s*" + value + "\\s*,\\s*" + key + "\\s*\\)"),
    };
    return std::any_of(std::begin(reads), std::end(reads), [&](const std::regex& read) { return std::regex_search(body, read); });
}

std::vector<KeyReadingHelper> keyReadingHelpersIn(const test::SourceText& source)
{
    // Read bare: a brace or a parenthesis in a text counts for nothing.
    const std::string& body = source.bare();
    static const std::regex head(
        "\\b([A-Za-z_]\\w*)\\s*(?:=\\s*\\[[^\\]]*\\]\\s*)?\\(([^(){};]*)\\)\\s*(?:const\\s*|mutable\\s*)?(?:->[^{};]*)?\\{");
    static const std::regex jsonParameter("^(?:const\\s+)?(?:nlohmann::)?(?:ordered_)?json\\s*&?\\s*(\\w+)$");
    static const std::regex keyParameter(
        "^(?:const\\s+)?(?:char\\s*(?:const\\s*)?\\*|std::string(?:_view)?\\s*&?)\\s*(\\w+)$");
    // A head begins where a name does that a parenthesis or a lambda's "=" follows.
    std::vector<std::size_t> names;
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (!(std::isalpha(static_cast<unsigned char>(body[i])) || body[i] == '_') || (i > 0 && isWord(body[i - 1]))) continue;
        std::size_t next = i;
        while (next < body.size() && isWord(body[next])) ++next;
        while (next < body.size() && std::isspace(static_cast<unsigned char>(body[next]))) ++next;
        if (next < body.size() && (body[next] == '(' || body[next] == '=')) names.push_back(i);
        i = next - 1;
    }
    std::vector<KeyReadingHelper> helpers;
    for (const auto& [at, match] : test::matchesFrom(body, head, names)) {
        std::string value, key;
        std::stringstream parameters(match[2].str());
        for (std::string parameter; std::getline(parameters, parameter, ',');) {
            std::smatch named;
            const std::string p = trimmed(parameter);
            if (value.empty() && std::regex_match(p, named, jsonParameter)) value = named[1];
            else if (key.empty() && std::regex_match(p, named, keyParameter)) key = named[1];
        }
        if (value.empty() || key.empty()) continue;
        if (!bodyReadsByKey(bracedBody(body, at + static_cast<std::size_t>(match.length(0)) - 1), value, key)) continue;
        helpers.push_back({match[1].str(), source.lineAt(at)});
    }
    return helpers;
}

// The calls of the named helpers with a quoted key, at every depth: each literal
// argument, one per line and key.
std::vector<WalkedKeyRead> helperCallsIn(const std::string& file, const test::SourceText& source,
                                         const std::set<std::string>& helpers)
{
    std::vector<WalkedKeyRead> calls;
    for (const auto& call : source.calls()) {
        if (!helpers.count(call.name) || call.declaration) continue;
        for (const auto& argument : call.arguments)
            if (argument.literal) calls.push_back({file, source.lineAt(call.at), *argument.literal, callText(source, call)});
    }
    return calls;
}

struct WalkedSource {
    std::string file;
    test::SourceText source;
};

// Every source of `folders`, read once per test program.
template <std::size_t N>
const std::vector<WalkedSource>& walkedSources(const char* const (&folders)[N])
{
    static std::map<std::string, std::vector<WalkedSource>> read;
    std::string named;
    for (const char* folder : folders) named += std::string(folder) + " ";
    auto [kept, fresh] = read.try_emplace(named);
    if (!fresh) return kept->second;
    for (const char* folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            kept->second.push_back(
                {entry.path().lexically_relative(test::sourceDir()).string(), test::SourceText::ofFile(entry.path())});
        }
    return kept->second;
}

// The source with each field list's body (QMModelClass::define's call, its parentheses
// matched) blanked out, its line ends kept: there every value is read by its field's
// kind.
test::SourceText withoutFieldLists(const test::SourceText& source)
{
    static const std::string head = "QMModelClass::define<";
    const std::string& bare = source.bare();
    if (bare.find(head) == std::string::npos) return source;
    std::string out = source.code();
    for (std::size_t at = bare.find(head); at != std::string::npos; at = bare.find(head, at + 1)) {
        const std::size_t open = bare.find('(', at);
        if (open == std::string::npos) break;
        int depth = 0;
        std::size_t i = open;
        for (; i < bare.size(); ++i) {
            if (bare[i] == '(') ++depth;
            if (bare[i] == ')' && --depth == 0) break;
        }
        for (std::size_t j = open; j < std::min(i + 1, out.size()); ++j)
            if (out[j] != '\n') out[j] = ' ';
    }
    return test::SourceText(std::move(out));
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
        // The outer read's key is handed in: a read by a key that is no quoted text ("").
        {R"re(const std::string text = QMSafeString(member(data, "gift_info"), key);)re", {"gift_info", ""}},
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
        // A read within a read: each key at its own depth.
        {R"re(return flag(member(member(data, "chapter_info"), "auth_access"), true);)re",
         {"chapter_info", "auth_access"}},
        // A function's own head declares its parameters: no read.
        {R"re(std::string QMSafeString(const nlohmann::json& object, std::string_view key);)re", {}},
        // A record's field, a comment, a parameter written, a flag of the app's own key.
        {R"re(const bool like = QMFlagValue(QMSafeString(p.is_like));)re", {}},
        {R"re(const bool on = QMFlagValue(notification.userInfo[QMFollowRule::kFlagKey]);)re", {}},
        {R"re(const std::string name = QMSafeString(book->book_name); // QMSafeString(x, "y"))re", {}},
        {R"re(params["page"] = page;)re", {}},
        {R"re(/* member(data, "in_a_block") */ params["chapter_id"] = chapterId;)re", {}},
        {R"re(log("member(data, \"in_a_text\") and x[\"y\"]");)re", {}},
    };
    for (const auto& c : cases) {
        std::multiset<std::string> keys;
        for (const auto& read : keyReadsIn("x.cpp", test::SourceText(c.code))) keys.insert(read.key);
        EXPECT_EQ(keys, c.keys) << c.code;
    }
}

// Only a field list's body is exempt: a read beside it in the same file, before or after,
// is walked as any other code.
TEST(ServerReadsWalk, ExemptsFieldListBodiesOnly)
{
    const std::string file = R"re(const QMModelClass& QMGift::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMGift>("QMGift", CoreModel::modelClass(),
        [](QMFieldListBuilder<QMGift>& f) { f.text("rest_qmb", &QMGift::rest_qmb, "prop_info.rest_qmb(\")").kind({QMValueKind::Count}); });
    return cls;
}
QMGift::QMGift(const json& data) : has(member(data, "gift_info").is_object()) { fill(*this, data); }
)re";
    std::vector<std::pair<int, std::string>> reads;
    for (const auto& read : keyReadsIn("x.cpp", withoutFieldLists(test::SourceText(file))))
        reads.emplace_back(read.line, read.key);
    EXPECT_EQ(reads, (std::vector<std::pair<int, std::string>>{{7, "gift_info"}}));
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
        {R"re(void put(json& dict, const char* key, const std::string& t) { if (!t.empty()) dict[key] = t; })re", {}},
        {R"re(bool same(const json& dict, const char* key, const json& v) { return dict[key] == v; })re", {"same"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& helper : keyReadingHelpersIn(test::SourceText(c.code))) names.push_back(helper.name);
        EXPECT_EQ(names, c.helpers) << c.code;
    }
    const std::string calls = R"re(const json info = objectAt(data, "book_info");
for (const auto& e : listAt(objectAt(data, "x"), "review_list")) {}
const json kept = objectAt(data, key);)re";
    std::multiset<std::string> keys;
    for (const auto& call : helperCallsIn("x.cpp", test::SourceText(calls), {"objectAt", "listAt"})) keys.insert(call.key);
    EXPECT_EQ(keys, (std::multiset<std::string>{"book_info", "x", "review_list"})) << "each call's own quoted keys";
    std::multiset<std::string> nested;
    for (const auto& call : helperCallsIn(
             "x.cpp", test::SourceText(R"re(return flag(memberOf(memberOf(data, "chapter_info"), "auth_access"), true);)re"),
             {"memberOf"}))
        nested.insert(call.key);
    EXPECT_EQ(nested, (std::multiset<std::string>{"chapter_info", "auth_access"}));
}

// A helper whose keyed calls the reads above already see, each argument in place:
// walking its calls again would name each read twice.
bool seenByTheForms(const std::string& helper)
{
    return helper == "QMSafeString" || helper.ends_with("member") || helper.ends_with("Member");
}

bool walkedApart(const std::string& file)
{
    return std::find(std::begin(kWalkedApart), std::end(kWalkedApart), file) != std::end(kWalkedApart);
}

// The reads walk over the app's sources, those walked apart or the rest: each unlisted
// read and helper fails; each listed one that nobody needs any longer fails too.
struct FoundHelper {
    std::string file;
    KeyReadingHelper helper;
};

// The app's sources without their field lists, and the key-reading helpers they define:
// read once for both walks.
struct WalkedApp {
    std::vector<WalkedSource> files;
    std::vector<FoundHelper> helpers;
};

const WalkedApp& walkedApp()
{
    static const WalkedApp app = [] {
        WalkedApp walked;
        for (const auto& [file, source] : walkedSources(kAppFolders)) {
            walked.files.push_back({file, withoutFieldLists(source)});
            for (auto& helper : keyReadingHelpersIn(walked.files.back().source)) walked.helpers.push_back({file, helper});
        }
        return walked;
    }();
    return app;
}

void walkReads(bool apart)
{
    const auto& [files, found] = walkedApp();
    EXPECT_GT(files.size(), 300u) << "the walk found the sources";
    // A listed helper's calls are walked where they are made; any other helper reads
    // beside the records.
    std::set<std::string> helpers;
    std::set<std::pair<std::string, std::string>> helpersSeen;
    for (const auto& [file, helper] : found) {
        if (!seenByTheForms(helper.name)) helpers.insert(helper.name);
        if (walkedApart(file) != apart) continue;
        if (listed(kKeyReadingHelpers, {file, helper.line, helper.name, {}})) {
            helpersSeen.insert({file, helper.name});
            continue;
        }
        ADD_FAILURE() << file << ":" << helper.line << " defines " << helper.name
                      << ", which reads a JSON value by a key handed in: read the answer into its record";
    }
    std::set<std::pair<std::string, std::string>> listedSeen;
    for (const auto& walked : files) {
        if (walkedApart(walked.file) != apart) continue;
        auto reads = keyReadsIn(walked.file, walked.source);
        const auto calls = helperCallsIn(walked.file, walked.source, helpers);
        reads.insert(reads.end(), calls.begin(), calls.end());
        for (const auto& read : reads) {
            if (listed(kLocalReads, read) || listed(kRecordReaderReads, read)) {
                listedSeen.insert({read.file, read.key});
                continue;
            }
            ADD_FAILURE() << read.file << ":" << read.line << " reads \"" << read.key
                          << "\" by hand outside a record (" << read.text << "): read the answer into its record";
        }
    }
    if (apart) return;
    // Each listed entry is still needed: an entry nobody needs hides the next read.
    for (const auto& entry : kKeyReadingHelpers)
        EXPECT_TRUE(helpersSeen.count({entry.file, entry.key})) << entry.file << " no longer defines " << entry.key
                                                                << ": drop it from the list";
    for (const auto& list : {std::span<const ListedRead>(kLocalReads), std::span<const ListedRead>(kRecordReaderReads)})
        for (const auto& entry : list)
            EXPECT_TRUE(listedSeen.count({entry.file, entry.key}))
                << entry.file << " no longer reads \"" << entry.key << "\": drop it from the list";
}

TEST(ServerReadsWalk, ScreensAndManagersReadServerValuesOnlyThroughRecords)
{
    walkReads(false);
}

// The same walk over the pending changes and their list checks: their notes are a file
// and their read-backs answers, each read through its record (core/net/QMChangeRecords).
TEST(ServerReadsWalk, TheChangesEndsReadServerValuesOnlyThroughRecords)
{
    walkReads(true);
}

TEST(ServerReadsWalk, FindsNullSafeKeyReadsAndNumberReads)
{
    struct Case {
        const char* code;
        std::vector<std::string> keys;
        std::vector<std::string> readers;
    };
    const Case cases[] = {
        {R"re(carousel_id(QMSafeString(dict, "carousel_id")))re", {"carousel_id"}, {}},
        {R"re(a = QMSafeString(member(data, "x"), "tip");)re", {"tip"}, {}},
        {R"re(a = QMSafeString(member(member(data, "x"), "y"), "tip");)re", {"tip"}, {}},
        {R"re(a = QMSafeString(QMSafeString(data, "x"), "tip");)re", {"tip", "x"}, {}},
        {R"re(sendtime = QMSafeString(dict, "sendtime");)re", {"sendtime"}, {}},
        {R"re(const double t = std::strtod(QMSafeString(total).c_str(), nullptr);)re", {}, {"strtod"}},
        {R"re(shown = std::atoll(current.c_str()); n = atoi(s);)re", {}, {"atoll", "atoi"}},
        {R"re(const auto [end, e] = std::from_chars(b, b + n, code);)re", {}, {"from_chars"}},
        {R"re(id = ns::integerValue(*it); on = ns::boolValue(json(text));)re", {}, {"integerValue", "boolValue"}},
        {R"re(if (std::sscanf(name.c_str(), "%d", &n) != 1) return;)re", {}, {"sscanf"}},
        // A record's field, a key handed in, a number printed, the one reader.
        {R"re(const std::string name = QMSafeString(book->book_name);)re", {}, {}},
        {R"re(const std::string v = QMSafeString(dict, key);)re", {}, {}},
        {R"re(const std::string n = std::to_string(count); auto c = QMTextInteger(t);)re", {}, {}},
        {R"re(const auto w = QMWholeAmount(json(text)); std::string store(x); restore(y);)re", {}, {}},
        {R"re(log("atoi(x) and QMSafeString(d, \"k\")");)re", {}, {}},
    };
    for (const auto& c : cases) {
        const test::SourceText source(c.code);
        std::vector<std::string> keys, readers;
        for (const auto& [line, key] : nullSafeKeyReadsIn(source)) keys.push_back(key);
        for (const auto& [line, reader] : numberReadsIn(source)) readers.push_back(reader);
        EXPECT_EQ(keys, c.keys) << c.code;
        EXPECT_EQ(readers, c.readers) << c.code;
    }
}

// No answer's value is read by key through the null-safe text outside the envelope
// reader, records included: a record reads each value by its field's kind.
TEST(ServerReadsWalk, AnswersAreReadByKeyThroughTheNullSafeTextOnlyByTheEnvelopeReader)
{
    const auto files = walkedSources(kAppFolders);
    EXPECT_GT(files.size(), 300u) << "the walk found the sources";
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& walked : files)
        for (const auto& [line, key] : nullSafeKeyReadsIn(walked.source)) {
            const WalkedKeyRead read{walked.file, line, key, {}};
            if (listed(kNullSafeKeyReads, read)) {
                seen.insert({walked.file, key});
                continue;
            }
            ADD_FAILURE() << walked.file << ":" << line << " reads \"" << key
                          << "\" through the null-safe text: give the record a field of its kind";
        }
    for (const auto& entry : kNullSafeKeyReads)
        EXPECT_TRUE(seen.count({entry.file, entry.key})) << entry.file << " no longer reads \"" << entry.key
                                                         << "\": drop it from the list";
}

// No number is read out of a server value but by the one reader: a number read by hand
// takes "1e308", "-1" or "0x5" for a count.
TEST(ServerReadsWalk, NumbersAreReadOnlyByTheOneReader)
{
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& walked : walkedSources(kAppFolders)) {
        if (std::any_of(std::begin(kNumberReaders), std::end(kNumberReaders),
                        [&](const ListedFile& reader) { return walked.file == reader.file; }))
            continue;
        for (const auto& [line, reader] : numberReadsIn(walked.source)) {
            if (listed(kLocalNumberReads, {walked.file, line, reader, {}})) {
                seen.insert({walked.file, reader});
                continue;
            }
            ADD_FAILURE() << walked.file << ":" << line << " reads a number by hand (" << reader
                          << "): read it by its kind (core/util/QMValueKinds.h)";
        }
    }
    for (const auto& entry : kLocalNumberReads)
        EXPECT_TRUE(seen.count({entry.file, entry.key}))
            << entry.file << " no longer calls " << entry.key << ": drop it from the list";
    for (const auto& reader : kNumberReaders)
        EXPECT_TRUE(std::filesystem::exists(test::sourceDir() / reader.file)) << reader.file << " is gone: drop it from the list";
}

// Ids and counts are the server's 64-bit numbers: no source of the app or the demo
// server narrows one to 32 bits by reading a number through a 32-bit reader or bounding
// it by the 32-bit range (a real number such as an animation's repeat count is none).
TEST(ServerReadsWalk, NoNumberIsNarrowedToThirtyTwoBits)
{
    static const std::regex narrowing(
        R"(\b(?:std::)?(?:stoi|atoi|atol|strtol)\s*\(|\b(?:std::)?int32_t\b|\bINT32_MAX\b|)"
        R"(\b214748364[78]\b(?!\.)|numeric_limits<\s*(?:std::)?(?:int|int32_t)\s*>)");
    constexpr const char* kFolders[] = {"core",    "community", "legacy_reader", "library", "reader", "store",
                                        "purchase", "account",   "app",           "frame",   "server"};
    // A line holds one of these where the pattern can match: the others are not searched.
    constexpr std::string_view kNarrowingWords[] = {"stoi",      "atoi",      "atol",          "strtol",
                                                    "int32_t",   "INT32_MAX", "214748364",     "numeric_limits"};
    std::size_t walked = 0;
    for (const auto& source : walkedSources(kFolders)) {
        ++walked;
        // Bare: a reader named in a text is none.
        const auto lines = source.source.bareLines();
        for (std::size_t number = 1; number <= lines.size(); ++number) {
            const std::string& line = lines[number - 1];
            std::smatch found;
            if (std::any_of(std::begin(kNarrowingWords), std::end(kNarrowingWords),
                            [&](std::string_view word) { return line.find(word) != std::string::npos; }) &&
                std::regex_search(line, found, narrowing))
                ADD_FAILURE() << source.file << ":" << number << " narrows a number to 32 bits (" << found.str()
                              << "): ids and counts are 64-bit";
        }
    }
    EXPECT_GT(walked, 500u);
}

// A record's numbers and flags are read out of its texts by the record alone: a screen
// or manager that parses a record's text again is one more place to read "05", "" or a
// held value differently from the next one. The walk finds every call of the stored
// texts' readers (QMTextInteger, QMTextFlag, QMTextDouble) and of the JSON flag reader a
// text converts to (QMFlagValue(QMSafeString(record.is_like))), and fails on one outside a
// record class's own members (a class with a field list, or the reader fields every
// reader record shares): each call is named with its file and line. A text that is no
// record's (a dictionary's key, a cached value the app wrote itself) is listed with why.
const std::regex& storedTextReadPattern()
{
    static const std::regex pattern("\\b(QMTextInteger|QMTextFlag|QMTextDouble|QMFlagValue(?=\\s*\\(\\s*QMSafeString\\s*\\())\\s*\\(");
    return pattern;
}

// Where a match of storedTextReadPattern may begin: each of its forms' first word.
constexpr std::string_view kStoredTextReadStarts[] = {"QMText", "QMFlagValue"};

// The record classes: those with a field list, and the fields every reader record shares.
std::set<std::string> recordClassesIn(const std::vector<WalkedSource>& files)
{
    static const std::regex defined("QMModelClass::define<\\s*(\\w+)\\s*>");
    std::set<std::string> names = {"QMReaderFields"};
    for (const auto& source : files)
        for (const auto& [at, match] :
             test::matchesFrom(source.source.bare(), defined, test::offsetsOf(source.source.bare(), {"QMModelClass::define<"})))
            names.insert(match[1].str());
    return names;
}

// For each offset of the source, whether a record class's member holds it: a class's
// body, or a member defined outside it (`QMBook::inShelf() {`), with what nests in them.
// A namespace's braces own nothing; a brace in a text or a comment opens nothing.
std::vector<bool> recordMembersIn(const test::SourceText& source, const std::set<std::string>& records)
{
    const std::string& body = source.bare();
    static const std::regex classHead("\\b(?:class|struct)\\s+(\\w+)[^;]*$");
    static const std::regex memberHead("\\b(\\w+)\\s*::\\s*~?\\w+\\s*\\(");
    std::vector<bool> inRecord(body.size());
    std::vector<std::string> owners;
    const auto owned = [&owners] { return !owners.empty() && !owners.back().empty(); };
    std::size_t headStart = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '{') {
            // A head's last few hundred characters name what the brace opens.
            const std::size_t from = std::max(headStart, i > 300 ? i - 300 : 0);
            const std::string head = body.substr(from, i - from);
            std::string owner = owners.empty() ? std::string() : owners.back();
            std::smatch named;
            const bool mayNameAClass = head.find("class") != std::string::npos || head.find("struct") != std::string::npos;
            if (mayNameAClass && std::regex_search(head, named, classHead)) owner = records.count(named[1]) ? named[1].str() : "";
            else if (owner.empty() && head.find("::") != std::string::npos && head.find("namespace") == std::string::npos &&
                     std::regex_search(head, named, memberHead))
                owner = records.count(named[1]) ? named[1].str() : "";
            owners.push_back(owner);
            headStart = i + 1;
        } else if (c == '}') {
            if (!owners.empty()) owners.pop_back();
            headStart = i + 1;
        } else if (c == ';') {
            headStart = i + 1;
        }
        inRecord[i] = owned();
    }
    return inRecord;
}

// The stored-text reads of one source outside every record's members: line and reader.
std::vector<std::pair<int, std::string>> storedTextReadsOutsideRecords(const test::SourceText& source,
                                                                         const std::set<std::string>& records)
{
    const auto inRecord = recordMembersIn(source, records);
    const std::string& body = source.bare();
    std::vector<std::pair<int, std::string>> found;
    for (const auto& [at, match] : test::matchesFrom(body, storedTextReadPattern(), test::offsetsOf(body, kStoredTextReadStarts))) {
        if (inRecord[at]) continue;
        found.emplace_back(source.lineAt(at), match[1].str());
    }
    return found;
}

// Stored-text reads of texts no record holds: the file, the reader called, and why.
constexpr ListedRead kLocalTextReads[] = {
    {"core/util/QMValueKinds.h", "QMTextInteger", "the one reader of stored texts, declared"},
    {"core/util/QMValueKinds.h", "QMTextFlag", "the one reader of stored texts, declared"},
    {"core/util/QMValueKinds.h", "QMTextDouble", "the one reader of stored texts, declared"},
    {"core/util/QMValueKinds.cpp", "QMTextInteger", "the one reader of stored texts, defining its overloads"},
    {"core/util/QMValueKinds.cpp", "QMTextFlag", "the one reader of stored texts, defining its overloads"},
    {"core/util/QMValueKinds.cpp", "QMTextDouble", "the one reader of stored texts, defined"},
    {"core/db/CoreModel.cpp", "QMTextInteger", "the records' machinery: an integer field read from the text of its kind"},
    {"core/db/CoreModel.cpp", "QMTextFlag", "the records' machinery: a bool field read from the text of its kind"},
    {"core/dal/QMChapterDAL.cpp", "QMTextInteger",
     "the step a caller hands the comment count's update as text, the interface's own form: no record's field"},
    {"core/net/QMChangeRecords.cpp", "QMTextInteger",
     "the change records' count reader (QMCountOf): texts their field lists already read as counts"},
    {"account/QMTaskModel.cpp", "QMTextInteger", "the task's typed fields, read once from its record (QMTaskItem)"},
    {"legacy_reader/QMReaderView.cpp", "QMTextInteger", "a comment badge's own text, a number the view wrote itself"},
    {"legacy_reader/QMScrollViewController.cpp", "QMTextInteger",
     "the chapter and paragraph numbers the screen wrote itself as the keys of its comment table"},
};

TEST(RecordNumbersWalk, FindsStoredTextReadsOutsideRecordMembers)
{
    struct Case {
        const char* code;
        std::vector<int> lines;
    };
    const std::set<std::string> records = {"QMBook", "QMReaderFields"};
    const Case cases[] = {
        {"bool QMBook::inShelf() const\n{\n    return QMTextInteger(is_inshelf) == 1;\n}\n", {}},
        {"class QMBook : public QMBaseBook {\n    bool paid() const { return QMTextFlag(is_paid); }\n};\n", {}},
        {"struct QMReaderFields {\n    bool boy() const { return QMTextInteger(gender) == 1; }\n};\n", {}},
        {"namespace {\nbool QMBook::x() const { auto f = [&] { return QMTextInteger(a); }; return f(); }\n}\n", {}},
        {"void TJCell::setBook(const QMBook& book)\n{\n    if (QMTextInteger(book.is_paid) != 0) {}\n}\n", {3}},
        {"namespace {\nbool flagOf(const std::string& t) { return QMTextFlag(t); }\n}\n", {2}},
        {"class TJCell {\n    bool paid(const QMBook& b) const { return QMTextFlag(b.is_paid); }\n};\n", {2}},
        {"void f() { const char* s = \"QMBook::x() {\"; g(QMTextDouble(s)); }\n", {1}},
        {"void TJCell::fill(const QMReView& r)\n{\n    g(QMFlagValue(QMSafeString(r.is_like)));\n}\n", {3}},
        // A JSON value handed to the JSON flag reader is no text parsed again.
        {"void TJCell::seen(const Note& n) { g(QMFlagValue(n.userInfo[\"flag\"])); }\n", {}},
        {"const QMModelClass& QMBook::modelClass() { return cls; }\nint n = QMTextInteger(x);\n", {2}},
    };
    for (const auto& c : cases) {
        std::vector<int> lines;
        for (const auto& [line, reader] : storedTextReadsOutsideRecords(test::SourceText(c.code), records))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.code;
    }
}

// No screen or manager parses a record's text again: each number and flag is read by the
// record that holds it.
TEST(RecordNumbersWalk, RecordsAloneReadTheirNumbersAndFlagsOutOfTheirTexts)
{
    const auto files = walkedSources(kAppFolders);
    EXPECT_GT(files.size(), 300u) << "the walk found the sources";
    const auto records = recordClassesIn(files);
    EXPECT_TRUE(records.count("QMBook") && records.count("QMEveryChapter") && records.count("QMUserBase"));
    std::set<std::pair<std::string, std::string>> seen;
    std::size_t outside = 0;
    for (const auto& walked : files)
        for (const auto& [line, reader] : storedTextReadsOutsideRecords(walked.source, records)) {
            if (listed(kLocalTextReads, {walked.file, line, reader, {}})) {
                seen.insert({walked.file, reader});
                continue;
            }
            ++outside;
            ADD_FAILURE() << walked.file << ":" << line << " parses a text with " << reader
                          << " outside a record: ask the record for its typed value";
        }
    EXPECT_EQ(outside, 0u) << "stored texts parsed outside their records";
    for (const auto& entry : kLocalTextReads)
        EXPECT_TRUE(seen.count({entry.file, entry.key}))
            << entry.file << " no longer calls " << entry.key << ": drop it from the list";
}

// A record's flag or kind compared with a digit text ("1", "0", "2") outside the record
// is the same class as a number parsed again: " 1", "01" or a flag given as true reads
// one way in this screen and another in the next, and each named value of a kind is
// spelt once per screen. The walk finds every comparison (== or !=) with a digit text
// and fails on one outside a record class's own members, naming the file, the line and
// the value compared (the field or local named last before the operator, or first
// after it); the record answers with a bool or a kind of its own instead. A digit text
// that is no record's (a platform kit's status, a position the app wrote itself) is
// listed with why.
struct DigitComparison {
    int line = 0;
    std::string operand;
};

std::vector<DigitComparison> digitComparisonsOutsideRecords(const test::SourceText& source, const std::set<std::string>& records)
{
    const std::string& body = source.code();
    static const std::regex comparison(R"((==|!=)\s*"\d+"|"\d+"\s*(==|!=))");
    static const std::regex valueOrTail(R"(\.value_or\([^()]*\)\s*$)");
    static const std::regex lastName(R"re((\w+)"?\s*$)re");
    static const std::regex firstChain(R"(^[\s*(]*(?:QMSafeString\s*\(\s*)?\(?\s*\*?([\w.]+(?:->[\w.]+)*))");
    static const std::regex chainTail(R"((\w+)$)");
    std::vector<DigitComparison> found;
    const auto comparisons = test::matchesFrom(body, comparison, test::offsetsOf(body, {"==", "!=", "\""}));
    if (comparisons.empty()) return found;
    const auto inRecord = recordMembersIn(source, records);
    for (const auto& [at, match] : comparisons) {
        // Within a text (past its own opening quote) nothing is compared.
        const test::Literal* within = source.literalAt(at);
        if (inRecord[at] || (within && within->at != at)) continue;
        const std::size_t lineStart = body.rfind('\n', at) == std::string::npos ? 0 : body.rfind('\n', at) + 1;
        std::string operand;
        std::smatch named;
        if (match[1].matched) {
            // The value before the operator: its last name, past closing parentheses and a
            // default (`QMSafeString(reader.gender)`, `type.value_or("")`).
            std::string before = std::regex_replace(body.substr(lineStart, at - lineStart), valueOrTail, "");
            while (!before.empty() && (before.back() == ')' || before.back() == ' ')) before.pop_back();
            if (std::regex_search(before, named, lastName)) operand = named[1];
        } else {
            const std::size_t after = at + static_cast<std::size_t>(match.length(0));
            const std::string rest = body.substr(after, body.find('\n', after) - after);
            if (std::smatch chain; std::regex_search(rest, chain, firstChain)) {
                const std::string text = chain[1];
                if (std::regex_search(text, named, chainTail)) operand = named[1];
            }
        }
        found.push_back({source.lineAt(at), operand});
    }
    return found;
}

// Digit texts compared outside a record that hold no record's flag or kind: the file,
// the value compared and why.
constexpr ListedRead kLocalDigitComparisons[] = {
    {"core/model/QMAnswerFields.h", "flag",
     "the records' machinery: a yes-or-no bool field set from the flag text its kind reader gave"},
    {"core/net/QMReadBack.cpp", "text",
     "the read-back's judge: the \"1\" or \"0\" a record's field took from an answer's flag by its reading"},
    {"library/shelf/TJShelfModelManager.cpp", "modTime",
     "the request's own last_mod_time, which the caller passes: empty or \"0\" asks for the whole shelf"},
    {"library/download/QMDownloadViewController.cpp", "position",
     "the chapter position the screen wrote itself as the request's parameter: \"0\" for a book with no chapters"},
    {"purchase/recharge/TJPaymentController.cpp", "status", "the payment kit's own result status"},
};

TEST(RecordNumbersWalk, FindsDigitTextComparisonsOutsideRecordMembers)
{
    struct Case {
        const char* code;
        std::vector<std::pair<int, std::string>> found;
    };
    const std::set<std::string> records = {"QMBook", "QMReaderFields"};
    const Case cases[] = {
        // A record's own member may compare its own text.
        {"bool QMBook::inShelf() const\n{\n    return is_inshelf == \"1\";\n}\n", {}},
        {"class QMBook : public QMBaseBook {\n    bool paid() const { return \"1\" != is_paid; }\n};\n", {}},
        // A screen may not, in any of the forms a field reaches it.
        {"void TJCell::fill(const QMBaseModel& m)\n{\n    if (QMSafeString(m.gender) == \"1\") {}\n}\n", {{3, "gender"}}},
        {"void f(const QMBaseModel& m) { g(m.is_following.value_or(\"0\") != \"1\"); }\n", {{1, "is_following"}}},
        {"void f(const QMBaseModel* m) { g(m && *m->gender == \"1\"); }\n", {{1, "gender"}}},
        {"void f(const Rec& r) { if (\"2\" == r.operate_type) {} }\n", {{1, "operate_type"}}},
        {"void f(const Rec& r) { g(\"0\" != QMSafeString(r.up_status)); }\n", {{1, "up_status"}}},
        {"void f(const Msg& m)\n{\n    const auto type = QMSafeString(m.type);\n    g(type == \"1\" || type != \"23\");\n}\n",
         {{4, "type"}, {4, "type"}}},
        {"void f(const nlohmann::json& d) { g(QMSafeString(d, \"is_paid\") == \"1\"); }\n", {{1, "is_paid"}}},
        // A class that holds no field list is no record.
        {"class TJCell {\n    bool boy(const QMBook& b) const { return b.gender == \"1\"; }\n};\n", {{2, "gender"}}},
        // Numbers compared as numbers, texts that are not digits and texts within a text are
        // no such comparison.
        {"void f(const QMBook& b) { g(b.isPaidBook() == true, b.chapterAmount() == 1, b.name == \"1a\"); }\n", {}},
        {"void f() { log(\"state == \\\"1\\\"\"); g(s == \"\"); }\n", {}},
        {"void f() { log(R\"(flag == \"1\")\"); }\n", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> found;
        for (const auto& comparison : digitComparisonsOutsideRecords(test::SourceText(c.code), records))
            found.emplace_back(comparison.line, comparison.operand);
        EXPECT_EQ(found, c.found) << c.code;
    }
}

// No screen or manager compares a record's flag or kind as a digit text: it asks the
// record, which read it once.
TEST(RecordNumbersWalk, FlagsAndKindsAreAskedOfTheirRecordsNotComparedAsText)
{
    const auto files = walkedSources(kAppFolders);
    EXPECT_GT(files.size(), 300u) << "the walk found the sources";
    const auto records = recordClassesIn(files);
    std::set<std::pair<std::string, std::string>> seen;
    std::size_t outside = 0;
    for (const auto& walked : files)
        for (const auto& [line, operand] : digitComparisonsOutsideRecords(walked.source, records)) {
            if (listed(kLocalDigitComparisons, {walked.file, line, operand, {}})) {
                seen.insert({walked.file, operand});
                continue;
            }
            ++outside;
            ADD_FAILURE() << walked.file << ":" << line << " compares " << (operand.empty() ? "a value" : operand)
                          << " with a digit text outside a record: ask the record for its flag or kind";
        }
    EXPECT_EQ(outside, 0u) << "flags and kinds compared as digit texts outside their records";
    for (const auto& entry : kLocalDigitComparisons)
        EXPECT_TRUE(seen.count({entry.file, entry.key}))
            << entry.file << " no longer compares " << entry.key << " with a digit text: drop it from the list";
}

} // namespace
