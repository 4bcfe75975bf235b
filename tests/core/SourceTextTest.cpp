// The one reader of sources every walk over the app's sources reads them by: planted
// sources, each with what a walk must see in it and what it must not.
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The literals a walk sees, each with its line; a text in a comment is none, a comment's
// mark in a text starts none.
TEST(SourceText, FindsTheLiteralsOutsideCommentsOnTheirLines)
{
    struct Case {
        const char* source;
        std::vector<std::pair<int, std::string>> literals;
    };
    const Case cases[] = {
        {"a // \"x/y\"\nb(\"k\")", {{2, "k"}}},
        {"a /* \"x/y\"\n */ b(\"k\")", {{2, "k"}}},
        {"/* \"in a comment */ \"real\"", {{1, "real"}}},
        {"f(\"http://h\", '\"') // \"c\"", {{1, "http://h"}}},
        {R"(f("a\"//b", c); // "d")", {{1, R"(a\"//b)"}}},
        {R"(x = "/*"; y = 1; z = "*/";)", {{1, "/*"}, {1, "*/"}}},
        // Raw texts, with and without a delimiter, over lines.
        {"f(R\"(a \"quoted\" // no comment)\", \"k\")", {{1, "a \"quoted\" // no comment"}, {1, "k"}}},
        {"f(R\"re(x)\" y)re\"); g(\"k\")", {{1, "x)\" y"}, {1, "k"}}},
        {"f(R\"(one\ntwo)\");\ng(\"k\")", {{1, "one\ntwo"}, {3, "k"}}},
        // Characters, digit separators and prefixes.
        {R"(c = '"'; d = '\''; e = "k";)", {{1, "k"}}},
        {R"(n = 1'000'000; m = 0xFF'FF; s = "k"; t = u8'x';)", {{1, "k"}}},
        {R"(a = L"w"; b = u8"u"; c = U"x";)", {{1, "w"}, {1, "u"}, {1, "x"}}},
        // A line comment spliced onto the next line by a backslash.
        {"// a \\\n\"x\"\nf(\"y\")", {{3, "y"}}},
        {"f(\"a\\\nb\");\ng(\"k\")", {{1, "a\\\nb"}, {3, "k"}}},
    };
    for (const auto& c : cases) {
        const test::SourceText source(c.source);
        std::vector<std::pair<int, std::string>> literals;
        for (const auto& literal : source.literals()) literals.emplace_back(source.lineAt(literal.at), literal.value);
        EXPECT_EQ(literals, c.literals) << c.source;
        // Every offset and line stays where it was.
        for (const std::string* kept : {&source.code(), &source.bare()}) {
            EXPECT_EQ(kept->size(), source.text().size()) << c.source;
            EXPECT_EQ(std::count(kept->begin(), kept->end(), '\n'), std::count(source.text().begin(), source.text().end(), '\n'))
                << c.source;
        }
    }
}

// The code keeps the literals whole and blanks the comments; the bare code blanks the
// literals' insides too.
TEST(SourceText, BlanksCommentsInTheCodeAndTextsInTheBareCode)
{
    const test::SourceText source("f(\"a(b\", '{'); // g(\"c\")\n/* h(\n */ i(\"//\");");
    EXPECT_EQ(source.code(), "f(\"a(b\", '{');" + std::string(10, ' ') + "\n" + std::string(5, ' ') + "\n" +
                                 std::string(3, ' ') + " i(\"//\");");
    EXPECT_EQ(source.bare(), "f(\"   \", ' ');" + std::string(10, ' ') + "\n" + std::string(5, ' ') + "\n" +
                                 std::string(3, ' ') + " i(\"  \");");
    EXPECT_EQ(source.codeLines().size(), 3u);
    ASSERT_NE(source.literalAt(3), nullptr);
    EXPECT_EQ(source.literalAt(3)->value, "a(b");
    EXPECT_EQ(source.literalAt(0), nullptr);
}

// A header's name is a literal of a directive; a spliced directive stays one.
TEST(SourceText, MarksTheLiteralsOfDirectives)
{
    const test::SourceText source("#include \"a/b.h\"\n  #  define X \\\n  \"c/d\"\nf(\"e/f\");");
    std::vector<std::pair<std::string, bool>> literals;
    for (const auto& literal : source.literals()) literals.emplace_back(literal.value, literal.directive);
    EXPECT_EQ(literals, (std::vector<std::pair<std::string, bool>>{{"a/b.h", true}, {"c/d", true}, {"e/f", false}}));
}

// Each call at every depth, its literal arguments quoted and any other as "_".
std::string shown(const test::Call& call)
{
    std::string text = std::string(call.declaration ? "declares " : "") + (call.member ? "." : "") + call.name + "(";
    for (std::size_t i = 0; i < call.arguments.size(); ++i)
        text += (i ? "," : "") + (call.arguments[i].literal ? "\"" + *call.arguments[i].literal + "\"" : std::string("_"));
    return text + ")";
}

TEST(SourceText, ParsesEveryCallWithItsArgumentsAtEveryDepth)
{
    struct Case {
        const char* source;
        const char* name;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {R"c(return flag(memberOf(memberOf(data, "chapter_info"), "auth_access"), true);)c", "memberOf",
         {R"c(memberOf(_,"auth_access"))c", R"c(memberOf(_,"chapter_info"))c"}},
        {R"c(return flag(memberOf(memberOf(data, "chapter_info"), "auth_access"), true);)c", "flag", {"flag(_,_)"}},
        // Adjacent pieces join; a parenthesis, a comma or a comment's mark in a text, a
        // lambda's body and a braced list split nothing.
        {R"c(f("a" "b", g(")"), [x] { return y(1, 2); }, {1, 2}, ',');)c", "f", {R"c(f("ab",_,_,_,_))c"}},
        {R"c(f("a" "b", g(")"), [x] { return y(1, 2); }, {1, 2}, ',');)c", "g", {R"c(g(")"))c"}},
        {"f(a, /* , \"x\" */ \"k\" // ,\n);", "f", {R"c(f(_,"k"))c"}},
        {R"c(a.value("k", 0); p->at("x"); at("y");)c", "value", {R"c(.value("k",_))c"}},
        {R"c(a.value("k", 0); p->at("x"); at("y");)c", "at", {R"c(.at("x"))c", R"c(at("y"))c"}},
        {"f(); f (\n  \"k\"\n);", "f", {"f()", R"c(f("k"))c"}},
        // A function's head declares; a call whose arguments are expressions does not.
        {R"c(std::string QMSafeString(const nlohmann::json& object, std::string_view key = "k");)c", "QMSafeString",
         {"declares QMSafeString(_,_)"}},
        {R"c(bool same(const json& dict, const char* key, std::function<void(int)> then) {})c", "same",
         {"declares same(_,_,_)"}},
        {R"c(g(QMSafeString(data, key), QMSafeString(a.b, k == "x"), QMSafeString(x + y, z));)c", "QMSafeString",
         {"QMSafeString(_,_)", "QMSafeString(_,_)", "QMSafeString(_,_)"}},
        // A name in a text or a comment is no call.
        {R"c(log("f(\"k\")"); // f("j"))c", "f", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        for (const auto& call : test::SourceText(c.source).callsOf(c.name)) calls.push_back(shown(call));
        EXPECT_EQ(calls, c.calls) << c.source;
    }
}

// The paths a literal writes: whole, or between a format's specifiers; a media type, a
// date pattern and a text of another shape are none.
TEST(SourceText, TellsTheServerPathsALiteralWrites)
{
    struct Case {
        const char* literal;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"book/get_similar_books2", {"book/get_similar_books2"}},
        {"/bookshelf/get_shelf_list", {"bookshelf/get_shelf_list"}},
        {"reader/get_my_info/", {"reader/get_my_info"}},
        {"v2/book/get-info", {"v2/book/get-info"}},
        {"Book/GetInfo", {"Book/GetInfo"}},
        {"%@/setting/view_about?app_version=%@", {"setting/view_about"}},
        {"%@/setting/view_guide", {"setting/view_guide"}},
        {"%s/book/%lld/get_info", {}},
        {"{}/chapter/buy#top", {"chapter/buy"}},
        {"%@/%@", {}},
        {"%d%%/%d", {}},
        {"yyyy/MM/dd", {}},
        {"dd/MM/yyyy", {}},
        {"HH/mm/ss", {}},
        {"text/plain", {}},
        {"image/png", {}},
        {"application/json", {}},
        {"book_id", {}},
        {"a b/c", {}},
        {"a//b", {}},
        {"", {}},
        {"https://h.example", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(test::serverPathsIn(c.literal), c.paths) << c.literal;
    EXPECT_FALSE(test::isNoPath("a/b"));
    EXPECT_FALSE(test::isNoPath("yyyy/get_info"));
    EXPECT_FALSE(test::isNoPath("text/plain/x"));
}

} // namespace
