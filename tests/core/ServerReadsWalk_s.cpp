// Screens and managers of the shelf, the catalogue, the readers and the community read
// server answers through records only: a value read by its key beside a record skips
// the record's kinds, so a damaged id, count or flag reaches the screen or the next
// request. The walk reads every source of those folders and fails on a read by a key
// (a quoted key looked up in a JSON value) outside a record file; the few reads of a
// dictionary of the app's own are named below with the reason each is no server value.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string walkedText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text without its comments (a key named in a comment is read by nobody); string
// literals stay whole.
std::string withoutComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            out.append(text, start, i - start + 1);
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A record file: one that declares the keys of the items it reads in a field list, or
// one of the records below that read their few keys by hand, each by its kind.
bool isRecordFile(const std::string& file, const std::string& body)
{
    static const std::set<std::string> handRead = {
        // Items of the activity feed: the kind decides which record reads the rest.
        "community/QMTrendModel.cpp",
        // The one-letter keys of the short comment list.
        "reader/comments/TJSimplifyTsukkomi.cpp",
        // A paragraph's number and count as texts; the count is read by its kind where
        // it is summed.
        "reader/comments/TJDanmuNumber.cpp",
    };
    return body.find("::modelClass()") != std::string::npos || handRead.count(file) > 0;
}

// Reads of dictionaries of the app's own, never of a server answer: (file, key, why).
const std::vector<std::tuple<std::string, std::string, std::string>>& localReads()
{
    static const std::vector<std::tuple<std::string, std::string, std::string>> reads = {
        {"legacy_reader/QMScrollViewController.cpp", "book_id",
         "a notification's user information, posted by the app's own download manager"},
        // FIXME: server reads still to move into records. The shelf list, the shelf add
        // answer and a shelf's book list are read with their kinds checked by hand
        // (ids by QMPlainId, items through BookShelf and QMBook); they are named here so
        // that the walk fails on any new read, not on these.
        {"library/shelf/ManageBookShelfNameViewController.cpp", "shelf_list", "to move into a record"},
        {"library/shelf/ManageBookShelfNameViewController.cpp", "shelf_name", "to move into a record"},
        {"library/shelf/ManageBookShelfNameViewController.cpp", "shelf_info", "to move into a record"},
        {"library/shelf/ManageBookShelfNameViewController.cpp", "shelf_id", "to move into a record"},
        {"library/shelf/TJShelfModelManager.cpp", "shelf_id", "to move into a record"},
        {"library/shelf/TJShelfModelManager.cpp", "book_info", "to move into a record"},
        {"library/shelf/TJShelfModelManager.cpp", "last_chapter_info", "to move into a record"},
        {"library/shelf/TJShelfModelManager.cpp", "is_inshelf", "to move into a record"},
        {"library/shelf/TJShelfModelManager.cpp", "is_inshelf_id", "to move into a record"},
        {"library/TJDownloadOperation.cpp", "chapter_info", "to move into a record"},
    };
    return reads;
}

// The reads by a quoted key (its text is the first group): QMSafeString(json, "key"),
// member(json, "key"), json.value("key", ...), json.contains/find/at/count("key"), and
// json["key"] that is not assigned to (a request's parameter being written).
const std::vector<std::regex>& keyReadPatterns()
{
    static const std::string key = "\"([A-Za-z_][A-Za-z0-9_]*)\"";
    static const std::vector<std::regex> patterns = {
        std::regex("QMSafeString\\([^(),;]+,\\s*" + key + "\\s*\\)"),
        std::regex("\\b[A-Za-z_]*[mM]ember\\([^();]+,\\s*" + key + "\\s*\\)"),
        std::regex("\\.(?:value|contains|find|at|count)\\(\\s*" + key),
        std::regex("\\[\\s*" + key + "\\s*\\](?!\\s*=[^=])"),
    };
    return patterns;
}

struct KeyRead {
    std::string file;
    std::string key;
    std::string text;
};

std::vector<KeyRead> keyReadsOutsideRecords()
{
    const auto& patterns = keyReadPatterns();
    std::vector<KeyRead> reads;
    for (const char* folder : {"community", "legacy_reader", "library", "reader"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            const std::string body = withoutComments(walkedText(entry.path()));
            if (isRecordFile(file, body)) continue;
            for (const auto& pattern : patterns)
                for (std::sregex_iterator it(body.begin(), body.end(), pattern), end; it != end; ++it)
                    reads.push_back({file, (*it)[1], (*it)[0]});
        }
    }
    return reads;
}

bool isLocalRead(const KeyRead& read)
{
    for (const auto& [file, key, why] : localReads())
        if (read.file == file && read.key == key) return true;
    return false;
}

TEST(ServerReadsWalkS, NoServerValueIsReadByItsKeyOutsideARecord)
{
    const auto reads = keyReadsOutsideRecords();
    for (const auto& read : reads)
        EXPECT_TRUE(isLocalRead(read)) << read.file << " reads \"" << read.key << "\" by hand (" << read.text
                                       << "): read the answer into its record";
    // Each allowed read is still there: an allowance nobody needs hides the next read.
    for (const auto& [file, key, why] : localReads()) {
        bool found = false;
        for (const auto& read : reads) found = found || (read.file == file && read.key == key);
        EXPECT_TRUE(found) << file << " no longer reads \"" << key << "\": drop it from the allowed reads";
    }
}

// The walk's patterns catch the reads it is for and leave writes and records alone.
TEST(ServerReadsWalkS, ThePatternsTellReadsFromWrites)
{
    const std::string sample = withoutComments(R"(
        const auto a = QMSafeString(data, "total_num");
        const json& b = member(data, "chapter_list");
        const json& e = arrayMember(data, "tsukkomi_list");
        const bool c = data.contains("need_restore") && ns::boolValue(data["need_restore"]);
        const auto d = dict.value("shelf_id", json());
        params["chapter_id"] = chapterId;   // a request written, not read
        // QMSafeString(data, "in_a_comment")
        if (x["flag"] == y) {}
    )");
    const auto& patterns = keyReadPatterns();
    std::multiset<std::string> found;
    for (const auto& pattern : patterns)
        for (std::sregex_iterator it(sample.begin(), sample.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
    EXPECT_EQ(found, (std::multiset<std::string>{"total_num", "chapter_list", "tsukkomi_list", "need_restore", "need_restore",
                                                 "shelf_id", "flag"}));
}

} // namespace
