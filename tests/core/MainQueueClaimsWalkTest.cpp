// A class that says "main queue only" checks it: the walk reads every header of the
// app's folders and the platform's, finds each claim and the class it is made for (the
// class the file is named after for a claim in the file's own comment, otherwise the
// next class declared), and fails on a class without its checker (an
// ns::MainQueueChecker member) and on a public method defined in the class's source
// that does not call the checker first (or say first "// Any thread:" and why). A
// claim that is not checked is a comment a call from another thread can break in
// silence: a view changed while it is drawn, a list read while a callback grows it. A
// claim in a file's own comment whose file declares no class of its name (free
// functions) needs a checker in the file or its source.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace mainqueuewalk {

constexpr const char* kClaimFolders[] = {"platform", "core",    "frame",     "library",       "purchase", "store",
                                         "reader",   "account", "community", "legacy_reader", "app"};

// Files that claim the main queue for interfaces alone (empty defaults): each class
// that implements them checks in its own methods.
const std::set<std::string> kInterfacesOnly = {"purchase/spend/QMSpendPageDelegates.h"};

std::vector<std::string> linesOf(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::string withoutComment(const std::string& line)
{
    const auto comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

bool isClaim(const std::string& line)
{
    static const std::regex claim("^\\s*//.*main[- ]queue only", std::regex::icase);
    return std::regex_search(line, claim);
}

// A class's definition: its name, whether it is a struct, and the lines of its head and
// of its closing "};".
struct ClassBody {
    std::string name;
    bool isStruct = false;
    std::size_t head = 0, end = 0;
};

std::optional<ClassBody> classAt(const std::vector<std::string>& lines, std::size_t at)
{
    static const std::regex head("^(\\s*)(class|struct)\\s+(?:\\[\\[\\w+\\]\\]\\s+)?(\\w+)\\b");
    std::smatch m;
    const std::string line = withoutComment(lines[at]);
    if (!std::regex_search(line, m, head) || line.find(';') != std::string::npos) return std::nullopt;
    const std::string closing = m[1].str() + "};";
    for (std::size_t k = at + 1; k < lines.size(); ++k)
        if (lines[k] == closing) return ClassBody{m[3], m[2] == "struct", at, k};
    return std::nullopt;
}

// The names of the methods the class declares public (constructors, destructors and
// operators aside).
std::set<std::string> publicMethods(const std::vector<std::string>& lines, const ClassBody& body)
{
    static const std::regex access("^\\s*(public|private|protected)\\s*:");
    static const std::regex call("(~?\\w+)\\s*\\(");
    static const std::set<std::string> notNames = {"if",   "for",  "while",    "switch", "return", "sizeof", "void",
                                                   "decltype", "static_assert", "noexcept", "alignas", "operator",
                                                   "requires", "bool", "int", "double", "float", "char", "auto",
                                                   "const", "unsigned", "long", "short", "function", "std"};
    std::set<std::string> names;
    bool isPublic = body.isStruct;
    int depth = 0;
    for (std::size_t k = body.head; k < body.end; ++k) {
        std::string line = withoutComment(lines[k]);
        if (depth == 0) {
            const auto open = line.find('{');
            if (open == std::string::npos) continue;
            line = line.substr(open + 1);
            depth = 1;
        }
        std::smatch m;
        if (depth == 1 && std::regex_search(line, m, access)) {
            isPublic = m[1] == "public";
            continue;
        }
        // A record's class macro ends public.
        if (depth == 1 && line.find("QM_MODEL_CLASS") != std::string::npos) {
            isPublic = true;
            continue;
        }
        if (depth == 1 && isPublic && std::regex_search(line, m, call)) {
            const std::string name = m[1];
            const std::string before = m.prefix();
            const bool upper = name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
            if (!notNames.count(name) && name[0] != '~' && name != body.name && !upper &&
                before.find_first_of("(=") == std::string::npos)
                names.insert(name);
        }
        for (char c : line) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    }
    return names;
}

struct Unchecked {
    std::string where, what;
};

// Each public method of `cls` defined in `source` whose body does not begin with the
// checker's call.
void uncheckedDefinitions(const std::filesystem::path& source, const ClassBody& cls, const std::set<std::string>& methods,
                          std::vector<Unchecked>& found)
{
    const auto lines = linesOf(source);
    const std::regex head("^(?:[^\\s#/}].*?\\b)?" + cls.name + "::(\\w+)\\s*\\(");
    const std::regex opens("\\{\\s*$");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_search(lines[i], m, head) || !methods.count(m[1])) continue;
        std::size_t j = i;
        while (j < lines.size() && j - i <= 8 && !std::regex_search(withoutComment(lines[j]), opens) &&
               lines[j].find(';') == std::string::npos)
            ++j;
        if (j >= lines.size() || j - i > 8 || !std::regex_search(withoutComment(lines[j]), opens)) continue;
        // The checker first, or a method any thread may call saying so (a table of
        // constants, say).
        if (j + 1 < lines.size() && (lines[j + 1].find("kMainQueue.check();") != std::string::npos ||
                                     lines[j + 1].find("// Any thread:") != std::string::npos))
            continue;
        found.push_back({source.lexically_relative(test::sourceDir()).string() + ":" + std::to_string(i + 1),
                         cls.name + "::" + m[1].str() + " does not check the main queue first"});
    }
}

std::vector<Unchecked> uncheckedClaims(std::size_t& claims)
{
    std::vector<Unchecked> found;
    for (const char* folder : kClaimFolders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() / folder)) {
            if (entry.path().extension() != ".h") continue;
            const auto lines = linesOf(entry.path());
            const std::string file = entry.path().lexically_relative(test::sourceDir()).string();
            const std::string stem = entry.path().stem().string();
            std::size_t lead = 0;
            while (lead < lines.size() && (lines[lead].starts_with("#pragma") || lines[lead].starts_with("//"))) ++lead;
            std::optional<ClassBody> ownClass;
            for (std::size_t k = lead; k < lines.size() && !ownClass; ++k)
                if (auto body = classAt(lines, k); body && body->name == stem) ownClass = body;
            std::set<std::string> walked;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (!isClaim(lines[i])) continue;
                ++claims;
                std::optional<ClassBody> cls;
                if (i < lead) {
                    cls = ownClass;
                    if (!cls) {
                        bool checker = false;
                        auto source = linesOf(std::filesystem::path(entry.path()).replace_extension(".cpp"));
                        source.insert(source.end(), lines.begin(), lines.end());
                        for (const auto& line : source) checker = checker || line.find("MainQueueChecker") != std::string::npos;
                        if (!checker && !kInterfacesOnly.count(file))
                            found.push_back({file + ":" + std::to_string(i + 1),
                                             "claims the main queue for its functions but holds no ns::MainQueueChecker"});
                        continue;
                    }
                } else {
                    for (std::size_t k = i + 1; k < lines.size() && !cls; ++k) cls = classAt(lines, k);
                    if (!cls) continue;
                }
                if (!walked.insert(cls->name).second) continue;
                bool checker = false;
                for (std::size_t k = cls->head; k < cls->end; ++k)
                    checker = checker || lines[k].find("MainQueueChecker") != std::string::npos;
                if (!checker) {
                    found.push_back({file + ":" + std::to_string(cls->head + 1),
                                     cls->name + " claims the main queue (line " + std::to_string(i + 1) +
                                         ") but holds no ns::MainQueueChecker"});
                    continue;
                }
                const auto source = std::filesystem::path(entry.path()).replace_extension(".cpp");
                if (std::filesystem::exists(source)) uncheckedDefinitions(source, *cls, publicMethods(lines, *cls), found);
            }
        }
    return found;
}

} // namespace mainqueuewalk

namespace {

TEST(MainQueueClaimsWalk, EveryClassThatClaimsTheMainQueueChecksItInItsPublicMethods)
{
    std::size_t claims = 0;
    const auto found = mainqueuewalk::uncheckedClaims(claims);
    for (const auto& unchecked : found) ADD_FAILURE() << unchecked.where << ": " << unchecked.what;
    // The walk reads the claims it is meant to: the app's classes make hundreds.
    EXPECT_GT(claims, 250u);
    EXPECT_TRUE(found.empty()) << found.size() << " claims unchecked";
}

} // namespace
