/*
 * Spoils a sound server answer in a chosen way and tells whether the app's stored data changed
 * because of it. A kind pairs a name with a function that takes the data of a sound answer and
 * makes the bad one; spoiled() digs that data out of the envelope and calls the function. Around
 * such a call, storedState() is taken before and after, and describeDifference() puts the two
 * snapshots into words. The snapshots cover database rows, files under the data root and the user
 * defaults' values.
 */
#include "tests/support/BadAnswers.h"

#include "server/AnswerJitter.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/db/QMResultSet.h"
#include "core/net/QMChangeJournal.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace test {

using nlohmann::json;

namespace {

// For the kinds that send raw bytes: one sends this text as it is, the other enciphers it and cuts
// the result.
std::string envelopeText(const json& data)
{
    return json{{"code", "100000"}, {"tip", ""}, {"data", data}}.dump();
}

} // namespace

// Keeps the keys and swaps each value's type at the top level only, so {"a": "b", "n": 3} becomes
// {"a": 7, "n": "x"}. A nested object is replaced whole, a null becomes an empty array, and data
// that is no object is wrapped in an array.
json withWrongTypes(const json& data)
{
    if (!data.is_object()) return json::array({data});
    json wrong = json::object();
    for (const auto& [key, value] : data.items()) {
        if (value.is_string())
            wrong[key] = 7;
        else if (value.is_number())
            wrong[key] = "x";
        else if (value.is_array())
            wrong[key] = json{{"a", 1}};
        else if (value.is_object())
            wrong[key] = json::array({1, "b"});
        else if (value.is_boolean())
            wrong[key] = "yes";
        else
            wrong[key] = json::array();
    }
    return wrong;
}

const std::vector<BadAnswer>& badAnswers()
{
    // Built once and handed out by reference, so a caller may hold on to an element.
    static const std::vector<BadAnswer> kinds = {
        {"status500", [](const json& data) { return FakeAnswer::success(data).withStatus(500); }},
        {"notEnciphered", [](const json& data) { return FakeAnswer::raw(envelopeText(data)); }},
        {"notJSON", [](const json&) { return FakeAnswer::enciphered("<html><body>502 Bad Gateway</body></html>"); }},
        {"jsonArray", [](const json& data) { return FakeAnswer::encipheredJSON(json::array({data})); }},
        {"noCode", [](const json& data) { return FakeAnswer::encipheredJSON({{"tip", ""}, {"data", data}}); }},
        {"noData", [](const json&) { return FakeAnswer::encipheredJSON({{"code", "100000"}, {"tip", ""}}); }},
        {"wrongTypes", [](const json& data) { return FakeAnswer::success(withWrongTypes(data)); }},
        {"hugeBody",
         [](const json& data) {
             // A sound answer in every way but its size. The padding goes into the text
             // in place of a marker: dumping a text of the answer limit's size as JSON
             // takes seconds in a sanitizer build.
             static const std::string kMarker = "padding-goes-here";
             // The padding needs a key to sit under, so data that is no object gives way to an
             // empty one.
             json padded = data.is_object() ? data : json::object();
             padded["padding"] = kMarker;
             FakeAnswer answer = FakeAnswer::success(padded);
             // The padding alone has the limit's length, so the envelope around it takes the body
             // past the limit.
             answer.body.replace(answer.body.find(kMarker), kMarker.size(), kMaxAnswerBytes(), 'x');
             return answer;
         }},
        {"truncatedBody",
         [](const json& data) {
             // Cut after enciphering, so what breaks off is the cipher text: 101 bytes leave the
             // first 50.
             const std::string whole = QMEncipherText(envelopeText(data), kAESPassPhrase());
             return FakeAnswer::raw(whole.substr(0, whole.size() / 2));
         }},
        {"wrongContentType", [](const json& data) { return FakeAnswer::success(data).withContentType("image/png"); }},
    };
    return kinds;
}

// Well-formed successes whose data does not belong to the request: none at all, or that of another
// path.
const std::vector<BadAnswer>& notOwnAnswers()
{
    static const std::vector<BadAnswer> kinds = {
        {"emptyData", [](const json&) { return FakeAnswer::success(json::object()); }},
        {"anotherPathsAnswer",
         [](const json& data) {
             // Data holding prop_info gets a shelf instead, because the other swapped answer
             // carries prop_info itself and would partly fit.
             if (data.is_object() && data.contains("prop_info"))
                 return FakeAnswer::success({{"shelf_info", {{"shelf_id", "9"}, {"shelf_name", "新书架"}}}});
             return FakeAnswer::success({{"reader_info", {{"reader_id", "1"}, {"reader_name", "读者"}}},
                                         {"prop_info", {{"rest_qmb", "1000"}, {"rest_yp", "5"}, {"rest_recommend", "4"}}},
                                         {"login_token", "token1"}});
         }},
    };
    return kinds;
}

std::string shortTimeOutSettings()
{
    // Four times the longest jitter, rounded up to whole seconds, plus one: a count of 300 gives 1
    // + (1200 + 999) / 1000 = 3, and no jitter gives 1.
    const long long seconds = 1 + (server::answerJitterMost().count() * 4 + 999) / 1000;
    const std::string line = " = " + std::to_string(seconds) + "\n";
    return "request_timeout_seconds" + line + "signal_request_timeout_seconds" + line;
}

const BadAnswer& timeOutAnswer()
{
    static const BadAnswer kind = {"timeOut", [](const json& data) {
                                       // The limits are read when an answer is made, not when the
                                       // static kind is built, so settings changed in between
                                       // count. The longer limit plus a second outlasts both: 2
                                       // and 5 give 6000 ms of silence.
                                       const double seconds = std::max(kRequestTimeoutSeconds(), kSignalRequestTimeoutSeconds());
                                       return FakeAnswer::success(data).withSilence(
                                           std::chrono::milliseconds(static_cast<long long>(seconds * 1000) + 1000));
                                   }};
    return kind;
}

std::vector<BadAnswer> badAnswersAndTimeOut()
{
    // A copy, so that the shared static list does not grow.
    std::vector<BadAnswer> kinds = badAnswers();
    kinds.push_back(timeOutAnswer());
    return kinds;
}

FakeAnswer spoiled(const FakeAnswer& sound, const BadAnswer& kind)
{
    // Parsing without exceptions turns a body that is no JSON into a discarded value, which is no
    // object; the kind then gets null, as it does when "data" is absent.
    const json envelope = json::parse(sound.body, nullptr, false);
    return kind.make(envelope.is_object() ? envelope.value("data", json()) : json());
}

StoredState storedState()
{
    (void)ns::UserDefaults::standard().synchronize();
    StoredState state;
    auto db = QMDataBase::shareInstance();
    std::vector<std::string> tables;
    // The names are gathered first, so that no table is queried from inside this query's callback.
    db->queryWithSQL("select name from sqlite_master where type = 'table' order by name", [&](QMResultSet& rs) {
        while (rs.next()) tables.push_back(rs.stringForColumn("name").value_or(""));
    });
    for (const auto& table : tables) {
        // Makes the entry even when the table has no rows, so an empty table that appears or goes
        // is noticed.
        auto& rows = state.tables[table];
        // A fixed row order lets equal tables compare equal; it needs tables that have a rowid.
        db->queryWithSQL("select * from " + QMQuoteIdentifier(table) + " order by rowid", [&](QMResultSet& rs) {
            while (rs.next()) {
                json row = json::object();
                for (int i = 0; i < rs.columnCount(); ++i) {
                    const std::string name = rs.columnName(i);
                    // NULL stays apart from an empty text: null against "".
                    row[name] = rs.columnIsNull(name) ? json() : json(rs.stringForColumn(name).value_or(""));
                }
                // Bytes that are not UTF-8 are replaced, where a strict dump would throw.
                rows.push_back(row.dump(-1, ' ', false, json::error_handler_t::replace));
            }
        });
    }
    namespace fs = std::filesystem;
    const fs::path root = ns::Sandbox::dataRoot();
    const std::string database = QMDataBase::dataBasePath().filename().string();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Directories are not recorded themselves, but the walk still goes down into them.
        if (!it->is_regular_file()) continue;
        // The database is compared by its rows; its files change with every read.
        if (it->path().filename().string().starts_with(database)) continue;
        // The user defaults are compared by their values, and the change journal not at all:
        // the app's own record of what its reader sent, kept until he has heard its end.
        if (fs::equivalent(it->path(), ns::UserDefaults::standard().filePath(), ec)) continue;
        // Compares directories, so whatever lies beside the journal is left out too.
        if (it->path().parent_path() == QMChangeJournal::filePath().parent_path()) continue;
        state.files[fs::relative(it->path(), root).string()] = ns::readFile(it->path()).value_or("<unreadable>");
    }
    // Filed under the defaults' own path, so a changed value is reported like a changed file.
    // Empty defaults make no entry, so clearing them all reads as that file gone.
    json defaults = ns::UserDefaults::standard().dictionaryRepresentation();
    if (defaults.is_object() && !defaults.empty())
        state.files[fs::relative(ns::UserDefaults::standard().filePath(), root).string()] = defaults.dump();
    return state;
}

std::string describeDifference(const StoredState& before, const StoredState& after)
{
    std::string text;
    auto note = [&](const std::string& what) { text += (text.empty() ? "" : ", ") + what; };
    for (const auto& [name, rows] : after.tables) {
        auto it = before.tables.find(name);
        if (it == before.tables.end() || it->second != rows) {
            std::string rowsText;
            // A table that is new has no earlier rows, so only "+" lines follow. Otherwise all
            // rows of both sides are listed, the unchanged ones too.
            for (const auto& row : it == before.tables.end() ? std::vector<std::string>() : it->second)
                rowsText += "\n  - " + row;
            for (const auto& row : rows) rowsText += "\n  + " + row;
            note("table " + name + rowsText);
        }
    }
    for (const auto& [name, rows] : before.tables)
        if (!after.tables.count(name)) note("table " + name + " gone");
    // Files are named without their contents, unlike the rows of a table.
    for (const auto& [name, bytes] : after.files) {
        auto it = before.files.find(name);
        if (it == before.files.end() || it->second != bytes) note("file " + name);
    }
    for (const auto& [name, bytes] : before.files)
        if (!after.files.count(name)) note("file " + name + " gone");
    return text.empty() ? "nothing" : text;
}

} // namespace test
