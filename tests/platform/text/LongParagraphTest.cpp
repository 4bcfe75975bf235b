// A long paragraph is set in pieces: the lines must be those of the paragraph set
// whole, whatever the piece size, for every kind of text a piece may be cut in (CJK
// with its punctuation, Latin words, a run of letters with no break, an emoji, a
// paragraph's first-line indent).
#include "platform/text/TextLayout.h"
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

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

AttributedString longParagraphText(const std::string& text, double indent)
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
    return AttributedString(text, a);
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

struct LineSummary {
    ns::Range range;
    double x, width, indent;
    bool endsParagraph;
    bool operator==(const LineSummary&) const = default;
};

std::vector<LineSummary> linesOf(const AttributedString& text, double width)
{
    std::vector<LineSummary> lines;
    const auto layout = TextLayout::make(text, width);
    for (const auto& line : layout->lines())
        lines.push_back({line.range, line.x, line.width, line.indent, line.endsParagraph});
    return lines;
}

TEST(LongParagraphTest, PiecesSetTheLinesOfTheWholeParagraph)
{
    const std::string text = "短的一段。\n" + longParagraph(12000) + "\n\n" + longParagraph(3000) + "\n最后一段";
    for (double indent : {0.0, 32.0}) {
        const AttributedString attributed = longParagraphText(text, indent);
        std::vector<LineSummary> whole;
        {
            PieceBytes unlimited(std::size_t(1) << 40);
            whole = linesOf(attributed, 325);
        }
        ASSERT_GT(whole.size(), 100u);
        EXPECT_EQ(whole.back().range.max(), utf16Length(text)) << "the lines tile the text";
        // Pieces far smaller than a line, a few lines long, and the default.
        for (std::size_t bytes : {std::size_t(64), std::size_t(300), std::size_t(1000), PieceBytes::kDefault}) {
            PieceBytes pieces(bytes);
            const std::vector<LineSummary> cut = linesOf(attributed, 325);
            ASSERT_EQ(cut.size(), whole.size()) << "pieces of " << bytes << " bytes, indent " << indent;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(cut[i].range, whole[i].range) << "line " << i << ", pieces of " << bytes;
                EXPECT_NEAR(cut[i].x, whole[i].x, 1e-6) << "line " << i << ", pieces of " << bytes;
                EXPECT_NEAR(cut[i].width, whole[i].width, 1e-6) << "line " << i << ", pieces of " << bytes;
                EXPECT_EQ(cut[i].indent, whole[i].indent) << "line " << i;
                EXPECT_EQ(cut[i].endsParagraph, whole[i].endsParagraph) << "line " << i;
            }
        }
    }
}

} // namespace
