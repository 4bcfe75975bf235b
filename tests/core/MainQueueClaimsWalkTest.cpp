// A class that says "main queue only" checks it: the walk reads every header of the
// app's folders and the platform's, finds each claim and the class it is made for (the
// class the file is named after for a claim in the file's own comment, otherwise the
// next class declared), and fails on a class without its checker (an
// ns::MainQueueChecker member) and on a public method that does not call the checker
// first (or say "// Any thread:" and why, first in its body or, for a body in the class,
// in the comment right above it), wherever its body is: in the class's source, in the
// class body of its header or inline below it. A one-line accessor is an entry
// point like any other (a read from another thread races a write on the main queue),
// and the check costs nothing in a release build. Not entry points: constructors and
// destructors, what has no body here (a declaration, a pure virtual, a defaulted or
// deleted member, a constant), and a body that touches no state (empty, or returning a
// literal or a named constant). A claim that is not checked is a comment a call from
// another thread can break in silence: a view changed while it is drawn, a list read
// while a callback grows it. A claim in a file's own comment whose file declares no
// class of its name (free functions) needs a checker in the file or its source.
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace mainqueuewalk {

constexpr const char* kClaimFolders[] = {"platform", "core",    "frame",     "library",       "purchase", "store",
                                         "reader",   "account", "community", "legacy_reader", "app"};

// Files that claim the main queue for interfaces alone (empty defaults): each class
// that implements them checks in its own methods.
const std::set<std::string> kInterfacesOnly = {"purchase/spend/QMSpendPageDelegates.h"};

// A source's lines as written (its comments hold the claims and the "Any thread:"
// marks) and as code: comments and the insides of literals blanked by the one reader of
// sources, so that a brace, a ';' or a "//" in a text counts for nothing.
struct SourceLines {
    std::vector<std::string> raw, code;
};

// Read once per path: a source is walked again for each class its header claims for.
const SourceLines& linesOf(const std::filesystem::path& path)
{
    static std::map<std::string, SourceLines> read;
    auto [kept, fresh] = read.try_emplace(path.string());
    if (!fresh || !std::filesystem::exists(path)) return kept->second;
    const auto source = test::SourceText::ofFile(path);
    std::istringstream text(source.text());
    for (std::string line; std::getline(text, line);) kept->second.raw.push_back(line);
    kept->second.code = source.bareLines();
    return kept->second;
}

// A claim says it; a quoted "main queue only" (the checker's own comment) names it.
bool isClaim(const std::string& line)
{
    static const std::regex claim("^\\s*//.*[^\"]main[- ]queue only", std::regex::icase);
    // Searched only where the words stand: a search of every line of every header cost
    // a tenth of the walk in the sanitizer build.
    std::string lower(line);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("queue only") != std::string::npos && std::regex_search(line, claim);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// A body that reads and writes nothing of an object: empty, or returning a literal or a
// named constant (its text blanked or not).
bool touchesNoState(const std::string& body)
{
    static const std::regex constant(
        "^\\s*(return\\s+([-+]?[0-9][0-9.]*[fFuUlL]*|(\"[^\"]*\"\\s*)+|true|false|nullptr|\\{\\}|(\\w+::)*k[A-Z]\\w*)\\s*;)?\\s*$");
    return std::regex_match(body, constant);
}

// A class's definition: its name, whether it is a struct, and the lines of its head and
// of its closing "};".
struct ClassBody {
    std::string name;
    bool isStruct = false;
    std::size_t head = 0, end = 0;
};

std::optional<ClassBody> classAt(const SourceLines& lines, std::size_t at)
{
    static const std::regex head("^(\\s*)(class|struct)\\s+(?:\\[\\[\\w+\\]\\]\\s+)?(\\w+)\\b");
    std::smatch m;
    const std::string& line = lines.code[at];
    if ((line.find("class") == std::string::npos && line.find("struct") == std::string::npos) ||
        line.find(';') != std::string::npos || !std::regex_search(line, m, head))
        return std::nullopt;
    const std::string closing = m[1].str() + "};";
    for (std::size_t k = at + 1; k < lines.raw.size(); ++k)
        if (lines.raw[k] == closing) return ClassBody{m[3], m[2] == "struct", at, k};
    return std::nullopt;
}

// The names of the methods the class declares public (constructors, destructors and
// operators aside).
std::set<std::string> publicMethods(const SourceLines& lines, const ClassBody& body)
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
        std::string line = lines.code[k];
        if (depth == 0) {
            const auto open = line.find('{');
            if (open == std::string::npos) continue;
            line = line.substr(open + 1);
            depth = 1;
        }
        std::smatch m;
        if (depth == 1 && line.find(':') != std::string::npos && std::regex_search(line, m, access)) {
            isPublic = m[1] == "public";
            continue;
        }
        // A record's class macro ends public.
        if (depth == 1 && line.find("QM_MODEL_CLASS") != std::string::npos) {
            isPublic = true;
            continue;
        }
        if (depth == 1 && isPublic && line.find('(') != std::string::npos && std::regex_search(line, m, call)) {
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
void uncheckedDefinitions(const std::filesystem::path& root, const std::filesystem::path& source, const ClassBody& cls,
                          const std::set<std::string>& methods, std::vector<Unchecked>& found)
{
    const auto& lines = linesOf(source);
    const std::regex head("^(?:[^\\s#/}].*?\\b)?" + cls.name + "::(\\w+)\\s*\\(");
    for (std::size_t i = 0; i < lines.code.size(); ++i) {
        std::smatch m;
        if (lines.code[i].find(cls.name + "::") == std::string::npos || !std::regex_search(lines.code[i], m, head) ||
            !methods.count(m[1]))
            continue;
        // The line that opens the body (a body may follow on the same line).
        std::size_t j = i, open = std::string::npos;
        for (; j < lines.code.size() && j - i <= 8; ++j) {
            const std::string& code = lines.code[j];
            const auto semicolon = code.find(';');
            open = code.find('{', j == i ? std::size_t(m.position(0) + m.length(0)) : 0);
            if (open != std::string::npos && (semicolon == std::string::npos || semicolon > open)) break;
            open = std::string::npos;
            if (semicolon != std::string::npos) break;
        }
        if (open == std::string::npos) continue;
        const std::string rest = trimmed(lines.code[j].substr(open + 1));
        // The checker first, or a method any thread may call saying so (a table of
        // constants, say).
        const bool markedOnOpening = lines.raw[j].find("// Any thread:") != std::string::npos;
        if (markedOnOpening || rest.starts_with("kMainQueue.check();") || (rest.empty() && j + 1 < lines.code.size() &&
            (lines.code[j + 1].find("kMainQueue.check();") != std::string::npos ||
             lines.raw[j + 1].find("// Any thread:") != std::string::npos)))
            continue;
        if (!rest.empty() && touchesNoState(rest.substr(0, rest.rfind('}')))) continue;
        found.push_back({source.lexically_relative(root).string() + ":" + std::to_string(i + 1),
                         cls.name + "::" + m[1].str() + " does not check the main queue first"});
    }
}

constexpr const char* wordCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// A class's lines from its head to its closing line as one text, comments and the
// insides of literals blanked (a brace in a text or a comment counts for nothing), with
// the line of each character.
struct ClassCode {
    std::string text;
    std::vector<std::size_t> lineOf;
};

ClassCode codeOf(const SourceLines& lines, const ClassBody& body)
{
    ClassCode code;
    for (std::size_t k = body.head; k <= body.end; ++k) {
        code.text += lines.code[k] + "\n";
        code.lineOf.insert(code.lineOf.end(), lines.code[k].size() + 1, k);
    }
    return code;
}

std::size_t closingBrace(const std::string& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t c = open; c < text.size(); ++c) {
        depth += text[c] == '{' ? 1 : text[c] == '}' ? -1 : 0;
        if (depth == 0) return c;
    }
    return text.size();
}

// The name of the function whose head opens a body ("operator" for an operator), or
// nothing for a type, a data member's initialiser (a lambda, a braced value) or a macro.
std::optional<std::string> functionDefined(const std::string& head)
{
    static const std::regex type("^(template\\s*<.*>\\s*)?(class|struct|union|enum)\\b");
    static const std::regex operatorName("\\boperator\\b");
    if (std::regex_search(head, type)) return std::nullopt;
    if (head.find("operator") != std::string::npos && std::regex_search(head, operatorName)) return "operator";
    // The name before the first parenthesis outside a template's brackets; an '=' there
    // (not in a comparison) is a member's initialiser.
    std::optional<std::string> found;
    int paren = 0, angle = 0;
    for (std::size_t c = 0; c < head.size(); ++c) {
        const char ch = head[c];
        if (paren == 0 && (ch == '<' || ch == '>')) angle += ch == '<' ? 1 : -1;
        if (ch == '=' && paren == 0 && angle == 0 && (c + 1 >= head.size() || head[c + 1] != '=') &&
            (c == 0 || std::string("=<>!").find(head[c - 1]) == std::string::npos))
            return std::nullopt;
        if (ch == ')') --paren;
        if (ch != '(' || paren++ > 0 || angle > 0 || found) continue;
        if (c == 0) return std::nullopt;
        const auto end = head.find_last_not_of(" \t\n", c - 1);
        const auto start = end == std::string::npos ? end : head.find_last_not_of(wordCharacters, end);
        if (end == std::string::npos || start == end) return std::nullopt;
        std::string word = head.substr(start + 1, end - start);
        if (start != std::string::npos && head[start] == '~') word = "~" + word;
        if (word.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) return std::nullopt;
        found = word;
    }
    return found;
}

// Whether the comment lines right above `line` say "// Any thread:".
bool markedAbove(const std::vector<std::string>& lines, std::size_t line)
{
    for (std::size_t k = line; k-- > 0;) {
        const std::string text = trimmed(lines[k]);
        if (!text.starts_with("//")) return false;
        if (text.find("// Any thread:") != std::string::npos) return true;
    }
    return false;
}

// Each public method defined in the body of `cls` that does not begin with the
// checker's call (or say "// Any thread:" right above its head or on its first line).
void uncheckedInlineMethods(const SourceLines& lines, const std::string& file, const ClassBody& cls,
                            std::vector<Unchecked>& found)
{
    static const std::string modelMacro = "QM_MODEL_CLASS";
    const ClassCode code = codeOf(lines, cls);
    const std::string& text = code.text;
    const auto classOpen = text.find('{');
    if (classOpen == std::string::npos) return;
    bool isPublic = cls.isStruct;
    std::size_t segment = classOpen + 1;
    int paren = 0;
    for (std::size_t c = classOpen + 1; c < text.size(); ++c) {
        const char ch = text[c];
        paren += ch == '(' ? 1 : ch == ')' ? -1 : 0;
        if (paren != 0) continue;
        if (ch == '}') return;
        if (ch != ';' && ch != '{' && ch != ':') continue;
        // A record's class macro ends public.
        if (const auto macro = text.find(modelMacro, segment); macro < c) {
            isPublic = true;
            segment = macro + modelMacro.size();
        }
        if (ch == ':') {
            const std::string before = trimmed(text.substr(segment, c - segment));
            const auto word = before.substr(std::min(before.size(), before.find_last_not_of(wordCharacters) + 1));
            if (text[c + 1] != ':' && text[c - 1] != ':' &&
                (word == "public" || word == "private" || word == "protected")) {
                isPublic = word == "public";
                segment = c + 1;
            }
            continue;
        }
        const std::size_t close = ch == '{' ? closingBrace(text, c) : c;
        const std::string head = trimmed(text.substr(segment, c - segment));
        const std::size_t headStart = text.find_first_not_of(" \t\n", segment);
        segment = close + 1;
        const auto name = ch == '{' ? functionDefined(head) : std::nullopt;
        const std::size_t open = c;
        c = close;
        if (!isPublic || !name || *name == cls.name || name->starts_with("~")) continue;
        const std::string body = trimmed(text.substr(open + 1, close - open - 1));
        if (body.starts_with("kMainQueue.check();") || touchesNoState(body)) continue;
        const std::size_t headLine = code.lineOf[headStart];
        const std::size_t firstLine = code.lineOf[open + 1 + text.substr(open + 1).find_first_not_of(" \t\n")];
        bool marked = markedAbove(lines.raw, headLine);
        for (std::size_t k = code.lineOf[open]; k <= firstLine && !marked; ++k)
            marked = lines.raw[k].find("// Any thread:") != std::string::npos;
        if (!marked)
            found.push_back({file + ":" + std::to_string(headLine + 1),
                             cls.name + "::" + *name + " is defined in its class without checking the main queue first"});
    }
}

// Every claim in the headers of `folders` under `root`.
std::vector<Unchecked> uncheckedClaims(const std::filesystem::path& root, std::span<const char* const> folders,
                                       std::size_t& claims)
{
    std::vector<Unchecked> found;
    for (const char* folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".h") continue;
            const auto& lines = linesOf(entry.path());
            const std::string file = entry.path().lexically_relative(root).string();
            const std::string stem = entry.path().stem().string();
            std::size_t lead = 0;
            const std::vector<std::string>& raw = lines.raw;
            while (lead < raw.size() && (raw[lead].starts_with("#pragma") || raw[lead].starts_with("//"))) ++lead;
            std::optional<ClassBody> ownClass;
            for (std::size_t k = lead; k < raw.size() && !ownClass; ++k)
                if (auto body = classAt(lines, k); body && body->name == stem) ownClass = body;
            std::set<std::string> walked;
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (!isClaim(raw[i])) continue;
                ++claims;
                std::optional<ClassBody> cls;
                if (i < lead) {
                    cls = ownClass;
                    if (!cls) {
                        bool checker = false;
                        auto source = linesOf(std::filesystem::path(entry.path()).replace_extension(".cpp")).code;
                        source.insert(source.end(), lines.code.begin(), lines.code.end());
                        for (const auto& line : source) checker = checker || line.find("MainQueueChecker") != std::string::npos;
                        if (!checker && !kInterfacesOnly.count(file))
                            found.push_back({file + ":" + std::to_string(i + 1),
                                             "claims the main queue for its functions but holds no ns::MainQueueChecker"});
                        continue;
                    }
                } else {
                    for (std::size_t k = i + 1; k < raw.size() && !cls; ++k) cls = classAt(lines, k);
                    if (!cls) continue;
                }
                if (!walked.insert(cls->name).second) continue;
                bool checker = false;
                for (std::size_t k = cls->head; k < cls->end; ++k)
                    checker = checker || lines.code[k].find("MainQueueChecker") != std::string::npos;
                if (!checker) {
                    found.push_back({file + ":" + std::to_string(cls->head + 1),
                                     cls->name + " claims the main queue (line " + std::to_string(i + 1) +
                                         ") but holds no ns::MainQueueChecker"});
                    continue;
                }
                const auto methods = publicMethods(lines, *cls);
                uncheckedInlineMethods(lines, file, *cls, found);
                uncheckedDefinitions(root, entry.path(), *cls, methods, found);
                const auto source = std::filesystem::path(entry.path()).replace_extension(".cpp");
                if (std::filesystem::exists(source)) uncheckedDefinitions(root, source, *cls, methods, found);
            }
        }
    return found;
}

} // namespace mainqueuewalk

namespace {

TEST(MainQueueClaimsWalk, EveryClassThatClaimsTheMainQueueChecksItInItsPublicMethods)
{
    std::size_t claims = 0;
    const auto found = mainqueuewalk::uncheckedClaims(test::sourceDir(), mainqueuewalk::kClaimFolders, claims);
    for (const auto& unchecked : found) ADD_FAILURE() << unchecked.where << ": " << unchecked.what;
    // The walk reads the claims it is meant to: the app's classes make hundreds.
    EXPECT_GT(claims, 250u);
    EXPECT_TRUE(found.empty()) << found.size() << " claims unchecked";
}


// Plants a claiming class in a folder of its own, with `members` in its public part,
// `below` after it in the header and `source` as its .cpp, and walks it.
struct PlantedCase {
    const char* name;
    std::string members, below, source;
    std::size_t unchecked;
};

std::vector<mainqueuewalk::Unchecked> walkPlanted(const PlantedCase& planted)
{
    std::string root = (std::filesystem::temp_directory_path() / "mainqueuewalk-XXXXXX").string();
    if (!mkdtemp(root.data())) return {{"", "no folder for the planted class"}};
    std::filesystem::create_directories(std::filesystem::path(root) / "app");
    std::ofstream(std::filesystem::path(root) / "app" / "QMPlanted.h")
        << "#pragma once\n// A planted class. Main queue only.\n#include <string>\n\nclass QMPlanted {\npublic:\n"
        << planted.members << "\n\nprivate:\n    int m_x = 0;\n"
        << "    static constexpr ns::MainQueueChecker kMainQueue{\"QMPlanted\"};\n};\n"
        << planted.below << "\n";
    if (!planted.source.empty()) std::ofstream(std::filesystem::path(root) / "app" / "QMPlanted.cpp") << planted.source;
    constexpr const char* folders[] = {"app"};
    std::size_t claims = 0;
    auto found = mainqueuewalk::uncheckedClaims(root, folders, claims);
    std::filesystem::remove_all(root);
    return found;
}

TEST(MainQueueClaimsWalk, FindsEachPublicMethodThatDoesNotCheckWhereverItIsDefined)
{
    const PlantedCase cases[] = {
        {"a getter in the class", "    int x() const { return m_x; }", "", "", 1},
        {"a getter in the class, checked", "    int x() const { kMainQueue.check(); return m_x; }", "", "", 0},
        {"a setter over lines", "    void setX(int x)\n    {\n        m_x = x;\n    }", "", "", 1},
        {"a setter over lines, checked", "    void setX(int x)\n    {\n        kMainQueue.check();\n        m_x = x;\n    }",
         "", "", 0},
        {"no body here",
         "    static constexpr int kLimit = 3;\n    QMPlanted(const QMPlanted&) = delete;\n"
         "    QMPlanted& operator=(const QMPlanted&) = default;\n    virtual void paint() = 0;\n    void declared();",
         "", "", 0},
        {"a body that touches no state",
         "    virtual void willShow() {}\n    std::string className() const { return \"QMPlanted\"; }\n"
         "    double height() const { return Other::kHeight; }\n    bool shown() const { return true; }",
         "", "", 0},
        {"said to be for any thread", "    // Any thread: set once in the constructor.\n    int x() const { return m_x; }", "", "",
         0},
        {"a constructor and a destructor", "    QMPlanted() { m_x = 1; }\n    ~QMPlanted() { m_x = 0; }", "", "", 0},
        {"a member's initialiser and a nested type",
         "    std::function<void()> onTap = [] { tapped(); };\n    struct Item {\n        int value() const { return v; }\n"
         "        int v = 0;\n    };",
         "", "", 0},
        {"a private method", "private:\n    int y() const { return m_x; }", "", "", 0},
        {"a brace in a text", "    std::string open() const { return \"{\"; }\n    int x() const { return m_x; }", "", "", 1},
        {"inline below the class", "    int x() const;", "inline int QMPlanted::x() const { return m_x; }", "", 1},
        {"inline below the class, checked", "    int x() const;",
         "inline int QMPlanted::x() const { kMainQueue.check(); return m_x; }", "", 0},
        {"one line in the source", "    int x() const;", "", "int QMPlanted::x() const { return m_x; }\n", 1},
        {"over lines in the source, checked", "    int x() const;", "",
         "int QMPlanted::x() const\n{\n    kMainQueue.check();\n    return m_x;\n}\n", 0},
        // Code a block comment holds is no definition; a "//" in a text starts no comment.
        {"a definition commented out in the source", "    int x() const;", "",
         "/*\nint QMPlanted::x() const { return m_x; }\n*/\n", 0},
        {"a text with a comment's mark before the body", "    std::string x(const char* s = \"//\") const;", "",
         "std::string QMPlanted::x(const char* s) const { return s + std::string(\"//\") + std::to_string(m_x); }\n", 1},
    };
    for (const auto& planted : cases) {
        const auto found = walkPlanted(planted);
        std::string said;
        for (const auto& unchecked : found) said += "\n  " + unchecked.where + ": " + unchecked.what;
        EXPECT_EQ(found.size(), planted.unchecked) << planted.name << said;
    }
}
} // namespace
