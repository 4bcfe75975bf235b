#pragma once
// One source file as the walks over the app's sources read it: its code with the
// comments blanked and its string literals found, by one set of rules, so that no walk
// counts a name a comment mentions nor misses one because a text held "//" or a quote.
// Offsets are the file's own (a comment is blanked character for character, its line
// ends kept), so a finding names its file and line. The calls of the code are parsed
// with their arguments, nested calls included: each call is found at every depth, and
// an argument that is one string literal says so.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// A string literal of the code (an ordinary, wide, UTF or raw one, adjacent pieces each
// on their own): where its opening quote is and what it says, written as the source
// writes it (escapes unread, a raw literal's text without its delimiters).
struct Literal {
    std::size_t at = 0;  // the opening quote
    std::size_t end = 0; // one past the closing quote
    std::string value;
    bool directive = false; // on a preprocessor line: an include's header name, say
};

// One argument of a call: its range in the code, and its text when it is nothing but
// string literals (adjacent pieces joined).
struct CallArgument {
    std::size_t begin = 0, end = 0;
    std::optional<std::string> literal;
};

// A call (or a function's head, a declaration with parentheses: any name followed by an
// opening parenthesis) and its arguments, split at the commas outside parentheses,
// brackets and braces.
struct Call {
    std::string name;
    std::size_t at = 0;    // the name's first character
    std::size_t close = 0; // the closing parenthesis (the code's end when unmatched)
    bool member = false;   // called on an object: `.name(` or `->name(`
    // A function's head, which declares its parameters: each argument a type and a
    // name (`const json& data`, `std::string_view key = "k"`). NOTE: a product spaced
    // as `a * b` reads as one too.
    bool declaration = false;
    std::vector<CallArgument> arguments;
};

class SourceText {
public:
    explicit SourceText(std::string text);
    static SourceText ofFile(const std::filesystem::path& path);

    const std::string& text() const { return m_text; }
    // The text with every comment blanked (its line ends kept); literals whole.
    const std::string& code() const { return m_code; }
    // The code with each literal's inside blanked too, its quotes kept: a brace, a
    // parenthesis, a comment's mark or a name in a text counts for nothing there.
    const std::string& bare() const { return m_bare; }
    const std::vector<Literal>& literals() const { return m_literals; }

    // The line (from 1) that holds `offset`.
    int lineAt(std::size_t offset) const;
    // The code's lines, comments blanked, and the bare code's.
    std::vector<std::string> codeLines() const;
    std::vector<std::string> bareLines() const;
    // The literal whose quotes hold `offset`, if any.
    const Literal* literalAt(std::size_t offset) const;

    // Every call of the code, nested ones included, in the order their names come;
    // `named`: only those of that name.
    const std::vector<Call>& calls() const;
    std::vector<Call> callsOf(std::string_view named) const;

private:
    void read();
    std::vector<Call> parseCalls() const;

    std::string m_text, m_code, m_bare;
    std::vector<Literal> m_literals;
    std::vector<std::size_t> m_lineStarts;
    mutable std::optional<std::vector<Call>> m_calls;
};

// The server paths a literal's text writes: the whole text when it has the shape of a
// path, or, for a format, each part between its specifiers ("%@/setting/view_about?v=%@"
// writes "setting/view_about"), without a query and the slashes around it. A path is
// two or more parts of the characters a URL's path takes unescaped, digits and dashes
// included, so that any path a server may have is seen; texts of the same look that are
// no path (isNoPath) are left out.
std::vector<std::string> serverPathsIn(std::string_view literal);

// A text of a path's look that names no path: a media type ("image/png") or a date
// pattern ("yyyy/MM/dd"), each part one pattern letter repeated.
bool isNoPath(std::string_view text);

} // namespace test
