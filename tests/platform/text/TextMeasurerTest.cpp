/*
 * Measures short strings with TextMeasurer::measure and checks the line count and size that come
 * back. A plain string is passed with a font, an attributed one carries its own, and the width
 * limit follows, where 0 means unbounded. An optional last argument caps the number of lines.
 * Sizes of real text are checked within bounds or against another measurement, so the tests do not
 * depend on exact font metrics.
 */
#include "platform/text/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace text;

namespace {
const ui::Font kFont = ui::Font::fontWithName("FZLanTingHei-EL-GBK", 17);
} // namespace

TEST(TextMeasurer, EmptyTextHasNoSize)
{
    auto m = TextMeasurer::measure("", kFont, 100);
    EXPECT_EQ(m.lineCount, 0);
    EXPECT_EQ(m.size, (ui::Size{0, 0}));
}

TEST(TextMeasurer, OnePointIsOneUnit)
{
    // Seventeen ideographs at 17 points are about 17 x 17 points wide.
    auto m = TextMeasurer::measure("一二三四五六七八九十一二三四五六七", kFont, 0);
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_NEAR(m.size.width, 17 * 17, 2);
    EXPECT_GT(m.size.height, 17);
    EXPECT_LT(m.size.height, 17 * 1.6);
}

TEST(TextMeasurer, GrowsWithTextAndWrapsInNarrowerWidths)
{
    std::string text;
    int previousLines = 0;
    double previousHeight = 0;
    // Each pass adds 24 full-width characters, about 24 x 17 = 408 units or two lines of 200, so
    // both the line count and the height must rise every time.
    for (int i = 0; i < 4; ++i) {
        text += "江湖多风波，舟楫恐失坠。出门搔白首，若负平生志。";
        auto m = TextMeasurer::measure(text, kFont, 200);
        EXPECT_GT(m.lineCount, previousLines);
        EXPECT_GT(m.size.height, previousHeight);
        EXPECT_LE(m.size.width, 200);
        previousLines = m.lineCount;
        previousHeight = m.size.height;
    }
    auto wide = TextMeasurer::measure(text, kFont, 400);
    auto narrow = TextMeasurer::measure(text, kFont, 100);
    // previousLines still holds the count of the full text at width 200, the reference for both
    // the wider and the narrower limit.
    EXPECT_LT(wide.lineCount, previousLines);
    EXPECT_GT(narrow.lineCount, previousLines);
    EXPECT_EQ(TextMeasurer::measure(text, kFont, 0).lineCount, 1); // unbounded: no wrapping
    // The two breaks in a row enclose an empty line, which counts: 甲, 乙, nothing, 丙.
    EXPECT_EQ(TextMeasurer::measure("甲\n乙\n\n丙", kFont, 0).lineCount, 4);
    EXPECT_EQ(TextMeasurer::measure("甲\n", kFont, 0).lineCount, 1); // a final break opens no line
}

TEST(TextMeasurer, LineLimitAndTailTruncation)
{
    std::string text = "江湖多风波，舟楫恐失坠。出门搔白首，若负平生志。冠盖满京华，斯人独憔悴。";
    TextAttributes a;
    a.font = kFont;
    ParagraphStyle style;
    style.lineBreakMode = LineBreakMode::TruncatingTail;
    a.paragraphStyle = style;
    auto all = TextMeasurer::measure(AttributedString(text, a), 120);
    auto two = TextMeasurer::measure(AttributedString(text, a), 120, 2);
    // Without a limit the text must need more than two lines, or the cap of 2 would cut nothing
    // and the height comparison would be meaningless.
    ASSERT_GT(all.lineCount, 2);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_LT(two.size.height, all.size.height);
    auto one = TextMeasurer::measure(AttributedString(text, a), 120, 1);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_LE(one.size.width, 120);
}

TEST(TextMeasurer, InlineAttachmentTakesItsWidth)
{
    TextAttributes a;
    a.font = kFont;
    AttributedString plain("会员", a);
    AttributedString badged = plain;
    badged.append(AttributedString::withAttachment({ui::Image::solidColor(ui::Color::hex(0xFF0000), {30, 14}), {30, 14}}, a));
    double w0 = TextMeasurer::measure(plain, 0).size.width;
    double w1 = TextMeasurer::measure(badged, 0).size.width;
    // Both strings share the same text and font, so subtracting cancels the width of the
    // characters and leaves the attachment's 30.
    EXPECT_NEAR(w1 - w0, 30, 0.5);
}
