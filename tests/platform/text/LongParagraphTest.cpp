// A long paragraph is set in pieces: the lines must be those of the paragraph set
// whole, whatever the piece size, for every kind of text a piece may be cut in (CJK
// with its punctuation, Latin words, a run of letters with no break, an emoji, a
// paragraph's first-line indent). Pieces with the same text take the lines of one set
// before: those must draw as the whole paragraph's do, in every attribute run.
#include "platform/text/TextLayout.h"
#include "platform/text/Utf16.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace text;

namespace {

// Puts the piece size back when the test ends.
struct PieceBytes {
    explicit PieceBytes(std::size_t bytes) { TextLayout::setLongParagraphPieceBytes(bytes); }
    ~PieceBytes() { TextLayout::setLongParagraphPieceBytes(kDefault); }
    static inline const std::size_t kDefault = TextLayout::longParagraphPieceBytesNow();
};

// The reader's text: justified, a point of letter spacing, spacing after lines and paragraphs.
TextAttributes longParagraphAttributes(double indent)
{
    TextAttributes a;
    a.font = ui::Font::fontWithName("FZLanTingHei-EL-GBK", 16);
    a.kern = 1;
    ParagraphStyle style;
    style.alignment = TextAlignment::Justified;
    style.lineSpacing = 10;
    style.paragraphSpacing = 5;
    style.firstLineHeadIndent = indent;
    a.paragraphStyle = style;
    return a;
}

AttributedString longParagraphText(const std::string& text, double indent)
{
    return AttributedString(text, longParagraphAttributes(indent));
}

// A paragraph of about `bytes` bytes without a line break, mixing what a cut may fall in.
std::string longParagraph(std::size_t bytes)
{
    static const char* const kParts[] = {
        "兰叶春葳蕤，桂华秋皎洁。", "The author thanks every reader, ", "", // a run of 230 letters, below
        "「欣欣此生意」——自尔为佳节！", "\xF0\x9F\x98\x80", "谁知林栖者，闻风坐相悦。", " 12345.67 ",
    };
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += i % 7 == 2 ? std::string(230, 'x') : kParts[i % 7];
    return text;
}

std::string repeatedToBytes(const std::string& part, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes) text += part;
    return text;
}

struct LineSummary {
    ns::Range range;
    double x, width, indent, ascent, descent;
    bool endsParagraph;
    std::size_t pixels; // a hash of the line drawn alone
    bool operator==(const LineSummary&) const = default;
};

// The line drawn by itself (glyphs, an inserted hyphen, colour), as a hash of its pixels.
std::size_t linePixels(const TextLayout& layout, std::size_t index)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 360, 32);
    cairo_t* cr = cairo_create(surface);
    layout.drawLine(cr, index, layout.lines()[index].x, 24);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const std::string_view data(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                                static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * 32);
    const std::size_t hash = std::hash<std::string_view>{}(data);
    cairo_surface_destroy(surface);
    return hash;
}

std::vector<LineSummary> linesOf(const AttributedString& text, double width, bool drawn = false)
{
    std::vector<LineSummary> lines;
    const auto layout = TextLayout::make(text, width);
    for (std::size_t i = 0; i < layout->lines().size(); ++i) {
        const auto& line = layout->lines()[i];
        lines.push_back({line.range, line.x, line.width, line.indent, line.ascent, line.descent, line.endsParagraph,
                         drawn ? linePixels(*layout, i) : 0});
    }
    return lines;
}

// The lines of `text` set whole, then in pieces of each size in `pieceSizes` (0: sized
// from the lines, the default), must be the same lines.
void expectPiecesSetTheWholeLines(const AttributedString& text, const std::vector<std::size_t>& pieceSizes,
                                  bool drawn, const std::string& what)
{
    std::vector<LineSummary> whole;
    {
        PieceBytes unlimited(std::size_t(1) << 40);
        whole = linesOf(text, 325, drawn);
    }
    ASSERT_GT(whole.size(), 100u) << what;
    EXPECT_EQ(whole.back().range.max(), text.length()) << what << ": the lines tile the text";
    for (std::size_t bytes : pieceSizes) {
        PieceBytes pieces(bytes);
        const std::vector<LineSummary> cut = linesOf(text, 325, drawn);
        ASSERT_EQ(cut.size(), whole.size()) << what << ", pieces of " << bytes << " bytes";
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const std::string where = what + ", line " + std::to_string(i) + ", pieces of " + std::to_string(bytes);
            EXPECT_EQ(cut[i].range, whole[i].range) << where;
            EXPECT_NEAR(cut[i].x, whole[i].x, 1e-6) << where;
            EXPECT_NEAR(cut[i].width, whole[i].width, 1e-6) << where;
            EXPECT_EQ(cut[i].indent, whole[i].indent) << where;
            EXPECT_EQ(cut[i].ascent, whole[i].ascent) << where;
            EXPECT_EQ(cut[i].descent, whole[i].descent) << where;
            EXPECT_EQ(cut[i].endsParagraph, whole[i].endsParagraph) << where;
            EXPECT_EQ(cut[i].pixels, whole[i].pixels) << where << ": drawn differently";
        }
    }
}

TEST(LongParagraphTest, PiecesSetTheLinesOfTheWholeParagraph)
{
    const std::string text = "短的一段。\n" + longParagraph(12000) + "\n\n" + longParagraph(3000) + "\n最后一段";
    for (double indent : {0.0, 32.0}) {
        // Pieces far smaller than a line, a few lines long, and the default.
        expectPiecesSetTheWholeLines(longParagraphText(text, indent), {64, 300, 1000, PieceBytes::kDefault}, false,
                                     "indent " + std::to_string(indent));
    }
}

// Text that repeats (as a note of one letter does) makes pieces of the same bytes, which
// reuse the lines of the first one set: they must be the lines, and draw the pixels, of
// the paragraph set whole, also where the same bytes lie in other attribute runs.
TEST(LongParagraphTest, RepeatedPiecesSetTheLinesOfTheWholeParagraph)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a run of one letter", std::string(12000, 'x')},
        {"one ideograph repeated", repeatedToBytes("哈", 12000)},
        {"words repeating within a line", repeatedToBytes("lorem ipsum dolor ", 12000)},
        {"a line and a half repeated", repeatedToBytes(std::string(50, 'y') + "。", 12000)},
    };
    for (const Case& c : cases)
        expectPiecesSetTheWholeLines(longParagraphText(c.text, 32), {PieceBytes::kDefault, 64, 300}, true, c.what);

    // The same letters in three runs: red in the second third, larger in the last.
    AttributedString runs = longParagraphText(std::string(12000, 'x'), 0);
    TextAttributes red;
    red.foregroundColor = ui::Color::rgba(1, 0, 0);
    runs.addAttributes(red, {4000, 4000});
    TextAttributes larger;
    larger.font = ui::Font::fontWithName("FZLanTingHei-EL-GBK", 20);
    runs.addAttributes(larger, {8000, 4000});
    ASSERT_EQ(runs.runs().size(), 3u);
    expectPiecesSetTheWholeLines(runs, {PieceBytes::kDefault, 64, 300}, true, "one letter in three runs");
}

} // namespace
