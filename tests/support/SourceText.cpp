/*
 * Scans C++ source text once, in the constructor, into two copies of the same length, one without
 * comments and one also without the insides of literals, and into sorted tables of line starts and
 * string literals. Blanking in place keeps an offset valid in all of them. Lookups by offset
 * binary-search the tables. Call parsing walks the bare copy, where a comma or parenthesis inside
 * a text is already a blank, and takes argument texts from the literal table; its result is kept
 * after the first request. The path functions at the end use none of this state and work on a
 * literal's text alone.
 */
#include "tests/support/SourceText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace test {

namespace {

bool isWordChar(char c)
{
    // The cast matters because a byte of a UTF-8 character is negative where char is signed, and
    // std::isalnum is undefined for negative values other than EOF.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The characters a URL's path takes unescaped.
bool isPathChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '~' || c == '-';
}

// The word that ends right before `at` (a literal's prefix, a call's name).
std::string_view wordBefore(std::string_view text, std::size_t at)
{
    std::size_t start = at;
    while (start > 0 && isWordChar(text[start - 1])) --start;
    return text.substr(start, at - start);
}

// Blanks text[from, to) in `out`, its line ends kept.
void blank(std::string& out, std::size_t from, std::size_t to)
{
    char* const text = out.data();
    for (std::size_t i = from; i < std::min(to, out.size()); ++i)
        if (text[i] != '\n') text[i] = ' ';
}

// Whether an argument's text declares a parameter: a type, then a name apart from it
// by blanks, '&' or '*', a default value after it aside.
bool declaresAParameter(std::string_view argument)
{
    // Cuts the argument at its first lone '='. Both neighbours are checked so that ==, !=, <= and
    // >= do not count as the start of a default value.
    for (std::size_t i = 0; i < argument.size(); ++i)
        if (argument[i] == '=' && (i + 1 >= argument.size() || argument[i + 1] != '=') &&
            (i == 0 || std::string_view("=!<>").find(argument[i - 1]) == std::string_view::npos)) {
            argument = argument.substr(0, i);
            break;
        }
    const std::size_t last = argument.find_last_not_of(" \t\r\n");
    if (last == std::string_view::npos || !isWordChar(argument[last])) return false;
    const std::string_view name = wordBefore(argument, last + 1);
    std::size_t typeEnd = last + 1 - name.size();
    const std::size_t nameStart = typeEnd;
    while (typeEnd > 0 && std::string_view(" \t\r\n&*").find(argument[typeEnd - 1]) != std::string_view::npos) --typeEnd;
    // For "const json& data" the name is "data"; stepping back over the blank and the '&' stops
    // after "json", a word character, so it declares. "a.b" has nothing to step over, and a lone
    // "x" has no type before it, so both fail.
    return typeEnd > 0 && typeEnd < nameStart && (isWordChar(argument[typeEnd - 1]) || argument[typeEnd - 1] == '>');
}

std::vector<std::string> linesOf(const std::string& text)
{
    // A line end closes a line rather than opening one, so "a\n" gives one line although
    // m_lineStarts holds two entries for it. A '\r' before the line end stays in the line.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

SourceText::SourceText(std::string text)
    : m_text(std::move(text))
{
    read();
}

SourceText SourceText::ofFile(const std::filesystem::path& path)
{
    // Binary mode keeps every byte, so offsets match the file's own. A file that cannot be opened
    // gives an empty text, not an error.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return SourceText(text.str());
}

void SourceText::read()
{
    // Pointers and a table of the characters that may start something, not a call per
    // character: the walks read every source of the app in the sanitizer build.
    static const std::array<bool, 256> kMayStart = [] {
        // Every character that has a branch in the loop below must be in this table, or the scan
        // skips over it. The loop's last part also relies on it: what is left after the other four
        // can only be a single quote.
        std::array<bool, 256> table{};
        for (const char c : std::string_view("\n/\"'#")) table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    const char* const t = m_text.data();
    const std::size_t n = m_text.size();
    m_code = m_text;
    m_bare = m_text;
    m_lineStarts.push_back(0);
    // Each entry is the offset right after a line end: "a\nb" gives 0 and 2. After a final line
    // end the remaining length is 0, so memchr finds nothing and the loop stops.
    for (const char* at = t; (at = static_cast<const char*>(std::memchr(at, '\n', n - (at - t))));)
        m_lineStarts.push_back(static_cast<std::size_t>(++at - t));

    // A line ends where its line end is not escaped (a backslash right before it splices
    // the next line on, in a comment or a directive too).
    const auto endsLine = [&](std::size_t at) {
        // Steps over the '\r' of a Windows line end first, so that a backslash before "\r\n"
        // splices the lines as well.
        std::size_t before = at;
        if (before > 0 && t[before - 1] == '\r') --before;
        return !(before > 0 && t[before - 1] == '\\');
    };
    // Only blanks before `at` on its line.
    const auto startsLine = [&](std::size_t at) {
        while (at > 0 && (t[at - 1] == ' ' || t[at - 1] == '\t')) --at;
        return at == 0 || t[at - 1] == '\n';
    };
    bool directive = false;
    for (std::size_t i = 0; i < n;) {
        while (i < n && !kMayStart[static_cast<unsigned char>(t[i])]) ++i;
        if (i >= n) break;
        const char c = t[i];
        if (c == '\n') {
            if (endsLine(i)) directive = false;
            ++i;
            continue;
        }
        if (c == '#') {
            // Once set, the flag holds until an unescaped line end, so a '#' further along (a
            // macro's # or ##) leaves it alone, and literals on the spliced lines of a macro are
            // marked too.
            directive = directive || startsLine(i);
            ++i;
            continue;
        }
        if (c == '/') {
            std::size_t end = i + 1;
            if (i + 1 < n && t[i + 1] == '/') {
                while (end < n && !(t[end] == '\n' && endsLine(end))) ++end;
            } else if (i + 1 < n && t[i + 1] == '*') {
                const std::size_t close = m_text.find("*/", i + 2);
                end = close == std::string::npos ? n : close + 2;
            } else {
                ++i;
                continue;
            }
            blank(m_code, i, end);
            blank(m_bare, i, end);
            i = end;
            continue;
        }
        if (c == '"') {
            const std::string_view prefix = wordBefore(m_text, i);
            Literal literal;
            literal.at = i;
            literal.directive = directive;
            // The whole word before the quote must match, so a macro name that merely ends in R
            // does not start a raw literal.
            if (prefix == "R" || prefix == "LR" || prefix == "uR" || prefix == "UR" || prefix == "u8R") {
                // R"delimiter( ... )delimiter"
                const std::size_t open = m_text.find('(', i + 1);
                // A raw literal ends only at its own delimiter, and escapes mean nothing in it:
                // R"x(a)b)x" searches for )x" and yields a)b, the inner parenthesis kept.
                const std::string close =
                    ")" + m_text.substr(i + 1, open == std::string::npos ? 0 : open - i - 1) + "\"";
                const std::size_t stop = open == std::string::npos ? std::string::npos : m_text.find(close, open + 1);
                const std::size_t contentFrom = open == std::string::npos ? n : open + 1;
                const std::size_t contentTo = stop == std::string::npos ? n : stop;
                literal.value = m_text.substr(contentFrom, contentTo - contentFrom);
                literal.end = stop == std::string::npos ? n : stop + close.size();
            } else {
                // A backslash takes the next character with it, so \" does not end the literal.
                // That step can pass the end of the text, hence the clamp to n after the loop.
                std::size_t j = i + 1;
                while (j < n && t[j] != '"' && t[j] != '\n') j += t[j] == '\\' ? 2 : 1;
                j = std::min(j, n);
                literal.value = m_text.substr(i + 1, j - i - 1);
                literal.end = std::min(j + 1, n);
            }
            // The quotes stay as marks while the inside goes. For a raw literal that includes its
            // delimiter and parentheses, so parseCalls does not take its '(' for a call.
            blank(m_bare, i + 1, literal.end - 1);
            i = literal.end;
            m_literals.push_back(std::move(literal));
            continue;
        }
        // A quote: a digit separator (1'000'000, 0xFF'FF) is none, the word it ends began
        // with a digit.
        std::size_t start = i;
        while (start > 0 && (isWordChar(t[start - 1]) || t[start - 1] == '\'' || t[start - 1] == '.')) --start;
        // At the second quote of 1'000'000 the walk back passes 000, the first quote and 1, and
        // the digit there makes it a separator. Before u8'a' it stops at the u, so that quote
        // opens a character.
        if (start < i && std::isdigit(static_cast<unsigned char>(t[start]))) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && t[j] != '\'' && t[j] != '\n') j += t[j] == '\\' ? 2 : 1;
        j = std::min(j, n);
        // Characters are blanked but not recorded as literals. Jumping past the closing quote also
        // keeps a '"' held in one from opening a string.
        blank(m_bare, i + 1, j);
        i = std::min(j + 1, n);
    }
}

int SourceText::lineAt(std::size_t offset) const
{
    return static_cast<int>(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - m_lineStarts.begin());
}

std::vector<std::string> SourceText::codeLines() const
{
    return linesOf(m_code);
}

std::vector<std::string> SourceText::bareLines() const
{
    return linesOf(m_bare);
}

const Literal* SourceText::literalAt(std::size_t offset) const
{
    // Needs m_literals in order of position, which read() ensures by appending as it moves
    // forward. The candidate is the last literal that starts at or before the offset.
    auto after = std::upper_bound(m_literals.begin(), m_literals.end(), offset,
                                  [](std::size_t at, const Literal& literal) { return at < literal.at; });
    if (after == m_literals.begin()) return nullptr;
    const Literal& literal = *std::prev(after);
    return offset < literal.end ? &literal : nullptr;
}

const std::vector<Call>& SourceText::calls() const
{
    if (!m_calls) m_calls = parseCalls();
    return *m_calls;
}

std::vector<Call> SourceText::callsOf(std::string_view named) const
{
    std::vector<Call> found;
    for (const auto& call : calls())
        if (call.name == named) found.push_back(call);
    return found;
}

std::vector<Call> SourceText::parseCalls() const
{
    const std::string_view b = m_bare;
    const char* const bare = m_bare.data();
    std::vector<Call> found;
    // The search resumes right after this parenthesis, not after the call's close, which is how
    // calls inside the arguments get entries of their own. Keywords are not filtered: "if (" gives
    // a call named if.
    for (std::size_t open = b.find('('); open != std::string_view::npos; open = b.find('(', open + 1)) {
        std::size_t nameEnd = open;
        while (nameEnd > 0 && (b[nameEnd - 1] == ' ' || b[nameEnd - 1] == '\t' || b[nameEnd - 1] == '\n')) --nameEnd;
        const std::string_view name = wordBefore(b, nameEnd);
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) continue;
        Call call;
        call.name = std::string(name);
        call.at = nameEnd - name.size();
        std::size_t before = call.at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(b[before - 1]))) --before;
        // Blanks and line ends before the name were skipped, so a chained call whose dot stands at
        // the end of the previous line is still a member call.
        call.member = (before >= 1 && b[before - 1] == '.') || (before >= 2 && b.substr(before - 2, 2) == "->");
        // The arguments: split at the commas outside any nesting.
        int depth = 0;
        std::size_t argumentStart = open + 1, i = open + 1;
        const auto addArgument = [&](std::size_t end) {
            CallArgument argument{argumentStart, end, std::nullopt};
            // Nothing but literals (and blanks) between its ends: a literal argument.
            auto literal = std::lower_bound(m_literals.begin(), m_literals.end(), argumentStart,
                                            [](const Literal& l, std::size_t at) { return l.at < at; });
            std::string joined;
            bool onlyLiterals = true, any = false;
            for (std::size_t k = argumentStart; k < end && onlyLiterals;) {
                if (literal != m_literals.end() && literal->at == k) {
                    joined += literal->value;
                    any = true;
                    k = literal->end;
                    ++literal;
                } else {
                    // A prefix letter is no blank, so L"x" is not a literal argument, while "a"
                    // "b" joins to ab.
                    onlyLiterals = std::isspace(static_cast<unsigned char>(b[k]));
                    ++k;
                }
            }
            if (onlyLiterals && any) argument.literal = std::move(joined);
            const bool empty = b.substr(argumentStart, end - argumentStart).find_first_not_of(" \t\r\n") == std::string_view::npos;
            // f() gets no arguments, but an empty place next to a comma is kept, so f(a,) has two
            // and positions stay true.
            if (!empty || !call.arguments.empty() || b[end] == ',') call.arguments.push_back(std::move(argument));
        };
        for (; i < b.size(); ++i) {
            const char c = bare[i];
            if (c == '(' || c == '[' || c == '{') ++depth;
            else if (c == ')' || c == ']' || c == '}') {
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) {
                addArgument(i);
                argumentStart = i + 1;
            }
        }
        call.close = i;
        // addArgument reads b[end], so the end must lie inside the text. An unmatched call keeps
        // just the arguments before its last top-level comma.
        if (i < b.size()) addArgument(i);
        call.declaration = !call.arguments.empty() && std::all_of(call.arguments.begin(), call.arguments.end(), [&](const CallArgument& a) {
            return declaresAParameter(b.substr(a.begin, a.end - a.begin));
        });
        found.push_back(std::move(call));
    }
    return found;
}

bool isNoPath(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t slash = text.find('/', from);
        parts.push_back(text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    // A media type: its top-level type, then its subtype.
    constexpr std::array<std::string_view, 9> kMediaTypes = {"application", "audio", "font",  "image", "message",
                                                              "model",       "multipart", "text", "video"};
    // Only two-part texts are tested: "image/png" is a media type, "image/png/list" is not.
    if (parts.size() == 2 && std::find(kMediaTypes.begin(), kMediaTypes.end(), parts[0]) != kMediaTypes.end())
        return true;
    // A date pattern: each part a field of a date, one pattern letter repeated.
    return std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
        return !part.empty() && std::string_view("yMdHhms").find(part[0]) != std::string_view::npos &&
               part.find_first_not_of(part[0]) == std::string_view::npos;
    });
}

std::vector<std::string> serverPathsIn(std::string_view literal)
{
    // The parts between a format's specifiers: printf's (%@, %d, %lld, %.2f) and
    // std::format's ({}, {0}).
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '%' && i + 1 < literal.size() && literal[i + 1] != '%') {
            std::size_t j = i + 1;
            // Passes flags, width, precision and length, so for "%.2f" j stops at the f. Without a
            // letter or '@' there, the '%' stays in the piece, which then fails the path test.
            while (j < literal.size() && std::string_view("-+ #0123456789.*hlLqjzt").find(literal[j]) != std::string_view::npos)
                ++j;
            if (j < literal.size() && (std::isalpha(static_cast<unsigned char>(literal[j])) || literal[j] == '@')) {
                pieces.emplace_back();
                i = j;
                continue;
            }
        } else if (c == '{') {
            // Only digits and colons may stand between the braces. "{id}" stays in its piece, and
            // its brace later rules that piece out.
            const std::size_t close = literal.find('}', i);
            if (close != std::string_view::npos &&
                literal.substr(i + 1, close - i - 1).find_first_not_of("0123456789:") == std::string_view::npos) {
                pieces.emplace_back();
                i = close;
                continue;
            }
        }
        pieces.back() += c;
    }
    std::vector<std::string> paths;
    for (std::string piece : pieces) {
        piece = piece.substr(0, piece.find_first_of("?#"));
        const std::size_t first = piece.find_first_not_of('/');
        if (first == std::string::npos) continue;
        piece = piece.substr(first, piece.find_last_not_of('/') - first + 1);
        bool shaped = piece.find('/') != std::string::npos;
        for (std::size_t i = 0; i < piece.size() && shaped; ++i)
            shaped = piece[i] == '/' ? (i > 0 && piece[i - 1] != '/') : isPathChar(piece[i]);
        if (shaped && !isNoPath(piece)) paths.push_back(piece);
    }
    return paths;
}

} // namespace test
