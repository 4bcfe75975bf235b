// Every field of every record's field list has a kind: the walk reads each field list
// (QMModelClass::define) in the app's sources and fails on a text, number, flag or
// answer member declared without one (.kind, .keyKind, or a JSON reader of its own), as
// the server-reads walk fails on a value read outside a record. A field without a kind
// takes whatever a server sends: an escape sequence as a volume's name, a list as a
// message's text. Real numbers, dates, bytes and nested records read by their type.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fieldkindswalk {

constexpr const char* kRecordFolders[] = {"core",     "community", "legacy_reader", "library", "reader",
                                          "store",    "purchase",  "account",       "app",     "frame"};

// The text of a source with its line comments left out.
std::string sourceWithoutComments(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream kept;
    for (std::string line; std::getline(file, line);) {
        const auto comment = line.find("//");
        kept << (comment == std::string::npos ? line : line.substr(0, comment)) << '\n';
    }
    return kept.str();
}

struct FieldWithoutKind {
    std::string file, record, field;
};

std::vector<FieldWithoutKind> fieldsWithoutKind(std::size_t& walked)
{
    static const std::regex record("QMModelClass::define<(\\w+)>");
    static const std::regex field("\\.(text|integer|boolean|real|date|blob|notStored|nested(?:<\\w+>)?)\\(\\s*\"(\\w+)\"");
    static const std::regex kind("\\.(kind|keyKind|readJSON)\\(");
    std::vector<FieldWithoutKind> found;
    for (const char* folder : kRecordFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            const std::string text = sourceWithoutComments(entry.path());
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            for (auto r = std::sregex_iterator(text.begin(), text.end(), record); r != std::sregex_iterator(); ++r) {
                const std::string name = (*r)[1];
                const std::size_t start = r->position() + r->length();
                const std::size_t end = text.find("return cls;", start);
                const std::string body = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                std::vector<std::smatch> fields;
                for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f)
                    fields.push_back(*f);
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    ++walked;
                    const std::string type = fields[i][1];
                    if (type == "real" || type == "date" || type == "blob" || type.rfind("nested", 0) == 0) continue;
                    const std::size_t from = fields[i].position() + fields[i].length();
                    const std::size_t to = i + 1 < fields.size() ? fields[i + 1].position() : body.size();
                    const std::string declaration = body.substr(from, to - from);
                    if (std::regex_search(declaration, kind)) continue;
                    // The record's own number, never a server's value.
                    if (name == "CoreModel" && fields[i][2] == "modelId") continue;
                    found.push_back({file, name, fields[i][2]});
                }
            }
        }
    }
    return found;
}

} // namespace fieldkindswalk

namespace {

TEST(RecordFieldKindsWalk, EveryFieldOfEveryRecordHasAKind)
{
    std::size_t walked = 0;
    for (const fieldkindswalk::FieldWithoutKind& f : fieldkindswalk::fieldsWithoutKind(walked))
        ADD_FAILURE() << f.file << ": " << f.record << "." << f.field << " has no kind";
    // The walk reads the field lists it is meant to: the app's records declare hundreds.
    EXPECT_GT(walked, 250u);
}

} // namespace fieldkindswalk
