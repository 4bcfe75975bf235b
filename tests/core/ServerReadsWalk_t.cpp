// Server values reach screens and managers only through records: a walk over the
// store, purchase, account, app and frame sources that fails on a value read by key
// from a dictionary outside a record's own file. A record file is one that declares a
// field list (QMModelClass::define): there every value is read by its field's kind. A
// dictionary the app made itself (a notification's user info, a platform kit's answer,
// our own stored settings) is no server value; each such read is listed below with why.
//
// What counts as reading a value: the null-safe text of a member by key, the flag
// reader, a member's value with a default that is not a list or an object, and a
// number, flag or kind reader applied to a member reached by key. Reaching a list or
// an object by key to hand it whole to a record's reader is not reading a value.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The folders this walk covers.
constexpr const char* kWalkedFolders[] = {"store", "purchase", "account", "app", "frame"};

// Reads of dictionaries that hold no server value, by file and key, with the reason.
struct LocalRead {
    const char* file;
    const char* key;
    const char* why;
};
constexpr LocalRead kLocalReads[] = {
    {"purchase/recharge/TJPaymentController.cpp", "resultStatus", "the payment kit's own result dictionary"},
    {"purchase/recharge/TJPaymentController.cpp", "memo", "the payment kit's own result dictionary"},
};

// FIXME: server reads not yet moved into records, each with the record it is to go
// through; the walk holds the rest to the rule until these move.
constexpr LocalRead kNotYetInRecords[] = {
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
};

// Hand-written records: the file is the record's own reader, whose values are read by
// the kinds named there.
constexpr const char* kHandWrittenRecords[] = {
    // The recommendation page's blocks: ids by their kind, items keyed by a damaged id
    // left out; the page's cache is written from these records.
    "store/recommend/QMRecommendModel.cpp",
};

std::string readersFileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The line without a trailing // comment (a "//" inside a quoted text, as in a web
// address, stays).
std::string withoutComment(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
            continue;
        }
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == '/' && line[i + 1] == '/') return line.substr(0, i);
    }
    return line;
}

struct ValueRead {
    std::string file;
    int line = 0;
    std::string key; // empty when the key is not a literal
    std::string text;
};

// The keyed value reads of one source's text.
std::vector<ValueRead> valueReadsIn(const std::string& file, const std::string& body)
{
    // QMSafeString(dict, "key") and QMSafeString(dict, key).
    static const std::regex safeString(R"re(QMSafeString\(\s*[\w.\->\[\]"(]*?\s*,\s*("([^"]*)"|\w+)\s*\))re");
    static const std::regex flagValue(R"re(QMFlagValue\()re");
    // .value("key", default) with a default that is not a list or an object.
    static const std::regex valueWith(
        R"re(\.value\(\s*"([^"]*)"\s*,(?!\s*(nlohmann::)?json(::array|::object)?\(\)))re");
    // A number, flag or kind reader of a member reached by key.
    static const std::regex readerOfMember(
        R"re((integerValue|boolValue|doubleValue|QMWholeAmount|QMMoney|QMFlag|QMPlainId|QMChapterId|QMToken|QMAccount|QMShortName|QMFreeText|QMValueText)\(.*(\[\s*"([^"]*)"\s*\]|\.at\(\s*"([^"]*)"|member\(|Member\())re");
    std::vector<ValueRead> reads;
    std::istringstream lines(body);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Most lines hold none of the forms: the patterns run only where one may be.
        if (line.find("QMSafeString(") == std::string::npos && line.find("QMFlagValue(") == std::string::npos &&
            line.find(".value(\"") == std::string::npos && line.find("[\"") == std::string::npos &&
            line.find(".at(\"") == std::string::npos && line.find("ember(") == std::string::npos)
            continue;
        const std::string code = withoutComment(line);
        std::smatch match;
        std::string key;
        bool found = false;
        if (std::regex_search(code, match, safeString)) {
            found = true;
            key = match[2].matched ? match[2].str() : std::string();
        } else if (std::regex_search(code, match, flagValue)) {
            found = true;
        } else if (std::regex_search(code, match, valueWith)) {
            found = true;
            key = match[1];
        } else if (std::regex_search(code, match, readerOfMember)) {
            found = true;
            key = match[4].matched ? match[4].str() : match[5].matched ? match[5].str() : std::string();
        }
        if (found) reads.push_back({file, number, key, line});
    }
    return reads;
}

bool isRecordFile(const std::string& file, const std::string& body)
{
    if (body.find("QMModelClass::define") != std::string::npos) return true;
    for (const char* record : kHandWrittenRecords)
        if (file == record) return true;
    return false;
}

bool isLocalRead(const ValueRead& read)
{
    for (const auto& local : kLocalReads)
        if (read.file == local.file && read.key == local.key) return true;
    return false;
}

bool isNotYetInRecords(const ValueRead& read)
{
    for (const auto& left : kNotYetInRecords)
        if (read.file == left.file && read.key == left.key) return true;
    return false;
}

TEST(ServerReadsWalk, FindsEachFormOfAKeyedValueRead)
{
    struct Case {
        const char* code;
        size_t reads;
    };
    const Case cases[] = {
        {R"re(const std::string name = QMSafeString(tag, "tag_name");)re", 1},
        {R"re(const std::string text = QMSafeString(member(data, "gift_info"), key);)re", 1},
        {R"re(if (QMFlagValue(data["is_inshelf"])) return;)re", 1},
        {R"re(const bool yes = ns::boolValue(data["is_success"]);)re", 1},
        {R"re(const auto count = QMWholeAmount(member(data, "prop_info"));)re", 1},
        {R"re(const std::string v = dict.value("ios_version", "");)re", 1},
        {R"re(const auto n = info.at("total_num").get<int>(); auto m = QMWholeAmount(info.at("total_num"));)re", 1},
        // A list or an object reached to be handed to a record's reader.
        {R"re(const auto last = item.value("last_chapter_info", nlohmann::json());)re", 0},
        {R"re(for (const auto& item : data["book_list"]) books.push_back(QMBaseBook::listItem(item));)re", 0},
        {R"re(const auto tags = data.value("tag_list", json::array());)re", 0},
        // A record's field, a comment, a parameter written.
        {R"re(const std::string name = QMSafeString(book->book_name); // QMSafeString(x, "y"))re", 0},
        {R"re(params["page"] = page;)re", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(valueReadsIn("x.cpp", c.code).size(), c.reads) << c.code;
}

TEST(ServerReadsWalk, ScreensAndManagersReadServerValuesOnlyThroughRecords)
{
    size_t walked = 0;
    std::set<std::string> localReadsSeen;
    for (const char* folder : kWalkedFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            ++walked;
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            const std::string body = readersFileText(entry.path());
            if (isRecordFile(file, body)) continue;
            for (const auto& read : valueReadsIn(file, body)) {
                if (isLocalRead(read)) {
                    localReadsSeen.insert(read.file + " " + read.key);
                    continue;
                }
                if (isNotYetInRecords(read)) continue;
                ADD_FAILURE() << read.file << ":" << read.line << " reads a server value by key outside a record: "
                              << read.text;
            }
        }
    }
    EXPECT_GT(walked, 100u) << "the walk found the sources";
    // A listed local read that is gone leaves a stale entry behind.
    for (const auto& local : kLocalReads)
        EXPECT_TRUE(localReadsSeen.count(std::string(local.file) + " " + local.key))
            << local.file << " no longer reads " << local.key << ": drop it from the list";
}

} // namespace
