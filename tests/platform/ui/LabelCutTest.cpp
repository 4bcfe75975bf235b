// Where a label cuts its text: a text cut at its last line says so with "…" however the
// cut came (a line limit, bounds lower than the text, a paragraph style given for its
// spacing), and a one-line text that shows a number never cuts it so that it reads as
// another or loses its unit, while any other text is cut as any text.
#include "platform/render/UIDriver.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/platform/ui/UITest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ui;

namespace {

class LabelCut : public test::UITest {
protected:
    static Image::Ptr drawn(Label& label)
    {
        const Size s = label.bounds().size;
        return ImageRenderer::render(s, 2, [&](GraphicsContext& context) {
            context.fillRect({0, 0, s.width, s.height}, Color::white());
            label.draw(context, label.bounds());
        });
    }
    static text::AttributedString styled(const std::string& text, text::ParagraphStyle paragraph)
    {
        text::TextAttributes attributes;
        attributes.font = Font::systemFontOfSize(13);
        attributes.paragraphStyle = paragraph;
        return text::AttributedString(text, attributes);
    }
};

const std::string kDescription =
    "汉语拾珠辑录历代格言警句，书分若干卷，每卷以类相从，便于检读；所录之句皆有出处，注明作者与篇目，"
    "并附浅近释义，使初学者一览可知其意。编者历时多年，反复校订，务求文字准确，义理明白。";

// Each way a text comes to be cut at its third line shows what a three-line limit shows:
// the third line ends in "…".
TEST_F(LabelCut, ATextCutAtItsLastLineEndsInAnEllipsisHoweverItWasCut)
{
    text::ParagraphStyle truncating;
    truncating.maximumLineHeight = 15;
    truncating.lineBreakMode = text::LineBreakMode::TruncatingTail;
    text::ParagraphStyle spacingOnly; // wraps by word, a paragraph style's default
    spacingOnly.maximumLineHeight = 15;

    auto reference = Label::create({0, 0, 200, 45});
    reference->setNumberOfLines(3);
    reference->setAttributedText(styled(kDescription, truncating));
    const auto expected = drawn(*reference);

    struct Case {
        const char* name;
        int lines;
        text::ParagraphStyle paragraph;
    };
    const std::vector<Case> cases = {
        {"no line limit, bounds of three lines", 0, truncating},
        {"a limit above what the bounds hold", 5, truncating},
        {"a paragraph style given for its spacing", 3, spacingOnly},
        {"spacing only, bounds of three lines", 0, spacingOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label::create({0, 0, 200, 45});
        label->setNumberOfLines(c.lines);
        label->setAttributedText(styled(kDescription, c.paragraph));
        EXPECT_TRUE(test::PixelProbe::samePixels(*drawn(*label), *expected)) << "the third line shows no ellipsis";
    }

    // A label told to wrap by word keeps its cut unmarked; a text that fits has no mark.
    auto wrapping = Label::create({0, 0, 200, 45});
    wrapping->setNumberOfLines(0);
    wrapping->setLineBreakMode(text::LineBreakMode::WordWrap);
    wrapping->setAttributedText(styled(kDescription, spacingOnly));
    EXPECT_FALSE(test::PixelProbe::samePixels(*drawn(*wrapping), *expected));
    auto fitting = Label::create({0, 0, 200, 45});
    fitting->setNumberOfLines(0);
    fitting->setAttributedText(styled("书分若干卷", truncating));
    auto fittingLimited = Label::create({0, 0, 200, 45});
    fittingLimited->setNumberOfLines(3);
    fittingLimited->setAttributedText(styled("书分若干卷", truncating));
    EXPECT_TRUE(test::PixelProbe::samePixels(*drawn(*fitting), *drawn(*fittingLimited)));
}

// A label that shows a number (a count, a price, a balance) and is too narrow for its one
// line draws its text smaller and whole, the unit kept ("1000000…" reads as a million, and
// a count without its unit reads as any other count); one too long to show readably is cut
// before its digits; a cut within the words before the number is any text's cut.
TEST_F(LabelCut, AOneLineNumberShowsWholeWithItsUnit)
{
    struct Case {
        const char* name;
        std::string text;
        double width;
        bool shrinks;            // drawn smaller than its font
        std::string endsWith;    // what the drawn text ends with
    };
    const std::vector<Case> cases = {
        {"a count of 10^9", "推荐票 1000000000", 90, true, "1000000000"},
        {"the largest count", "月票 9223372036854775807", 125, true, "9223372036854775807"},
        {"the largest count with its unit after it", "9223372036854775807推荐", 110, true, "9223372036854775807推荐"},
        {"a decimal count", "1234567.8万人读过", 70, true, "万人读过"},
        {"fits as it is", "推荐票 12", 125, false, "推荐票 12"},
        {"a count far wider than the label", "推荐票 9223372036854775807", 70, false, "推荐票\u2026"},
        {"a cut within the words before the number", "推荐票 9223372036854775807", 40, false, "9223372036854775807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label::create({0, 0, c.width, 20});
        label->setFont(Font::systemFontOfSize(13));
        label->setShowsNumber(true);
        label->setText(c.text);
        const text::AttributedString shown = label->drawnText();
        EXPECT_TRUE(shown.string().ends_with(c.endsWith)) << shown.string().substr(0, 80);
        const double size = shown.attributesAtIndex(0).font->pointSize;
        if (c.shrinks) {
            EXPECT_LT(size, 13);
            EXPECT_GE(size, 13 * Label::kSmallestNumberScale);
            EXPECT_EQ(shownOnOneLine(shown, c.width), shown.string().size()) << "the whole text fits";
        } else {
            EXPECT_EQ(size, 13);
        }
        EXPECT_FALSE(numberCutOnOneLine(shown, c.width)) << "the drawn line cuts a number";
    }
}

// The widest balance and counts, at every width a screen may give them: the line the
// label draws shows the whole number with its unit, smaller where it must; where even
// the smallest size cannot hold it, it is cut before the number's digits, never inside
// them. Judged by the lines the draw lays out, and a balance by its pixels.
TEST_F(LabelCut, TheWidestNumbersShowWholeOnTheLineDrawnAtEveryWidth)
{
    struct Case {
        const char* name;
        std::string text;
        const char* font;
        double size;
        text::TextAlignment alignment;
    };
    const Case cases[] = {
        {"a balance of 18 digits", "999999999999999999", "FZLanTingHei-EL-GBK", 13, text::TextAlignment::Left},
        {"a balance of 18 other digits", "123456789012345678", "FZLanTingHei-EL-GBK", 13, text::TextAlignment::Left},
        {"the largest recommendation count", "9223372036854775807推荐", "FZLanTingHei-EL-GBK", 10,
         text::TextAlignment::Center},
        {"the largest ticket count", "9223372036854775807月票", "FZLanTingHei-EL-GBK", 10, text::TextAlignment::Center},
        {"a count after its caption", "推荐票 9223372036854775807", "", 13, text::TextAlignment::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Font font = *c.font ? Font::fontWithName(c.font, c.size) : Font::systemFontOfSize(c.size);
        const double natural = text::TextMeasurer::measure(c.text, font, 0).size.width;
        for (double width = std::floor(natural * 0.45); width <= natural + 2; width += 1) {
            auto label = Label::create({0, 0, width, 30});
            label->setFont(font);
            label->setTextAlignment(c.alignment);
            label->setShowsNumber(true);
            label->setText(c.text);
            const text::AttributedString shown = label->drawnText();
            // Laid out with no line limit, the text drawn takes one line or runs onto a
            // second, which a one-line draw cuts.
            const text::Frame lines = text::Framesetter(shown, 0).frame({0, 0, width, 1e6});
            const bool whole = lines.lines().size() == 1;
            const text::Frame line = text::Framesetter(shown, 1).frame({0, 0, width, 30});
            if (width >= natural * Label::kSmallestNumberScale + 1) {
                EXPECT_EQ(shown.string(), c.text) << "at " << width << " points";
                EXPECT_TRUE(whole) << "at " << width << " points the text drawn takes " << lines.lines().size()
                                   << " lines";
                EXPECT_GE(shown.attributesAtIndex(0).font->pointSize, c.size * Label::kSmallestNumberScale);
            }
            EXPECT_FALSE(label->numberShownInPart()) << "at " << width << " points";
            // What is drawn never ends inside a run of digits.
            const std::string drawnLine = text::utf16Substring(shown.string(), line.visibleRange());
            const auto digits = std::count_if(drawnLine.begin(), drawnLine.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
            EXPECT_TRUE(digits == 0 || digits == 19 || digits == 18) << "at " << width << " points: " << drawnLine;
            if (!whole) {
                EXPECT_FALSE(numberCutOnOneLine(shown, width)) << "at " << width << " points";
            }
        }
    }

    // The balance's pixels: as the same digits drawn in the size it chose on a line with
    // room to spare, with no "…" in place of its last digits.
    const Font font = Font::fontWithName("FZLanTingHei-EL-GBK", 13);
    const std::string balance = "123456789012345678";
    const double natural = text::TextMeasurer::measure(balance, font, 0).size.width;
    for (double width : {std::round(natural * 0.8), std::round(natural * 0.8) + 0.5, std::floor(natural)}) {
        SCOPED_TRACE(width);
        auto label = Label::create({0, 0, width, 30});
        label->setFont(font);
        label->setShowsNumber(true);
        label->setText(balance);
        auto roomy = Label::create({0, 0, width + 60, 30});
        roomy->setAttributedText(label->drawnText());
        auto shownImage = drawn(*label);
        auto roomyImage = drawn(*roomy);
        const test::PixelProbe shownProbe(shownImage), roomyProbe(roomyImage);
        const Rect area{0, 0, width, 30};
        EXPECT_EQ(shownProbe.boxNotOf(Color::white(), area), roomyProbe.boxNotOf(Color::white(), area));
        std::size_t differing = 0;
        for (int y = 0; y < shownImage->pixelHeight(); ++y)
            for (int x = 0; x < shownImage->pixelWidth(); ++x)
                differing += !test::PixelProbe::near(shownImage->pixelAt(x, y), roomyImage->pixelAt(x, y));
        EXPECT_EQ(differing, 0u) << "the balance is drawn otherwise than its digits with room to spare";
    }
}

// A name, a title or any text that is no number is cut with "…" in its own font, digits
// in it or not: a reader "书友" with forty digits shows its caption as large as the line
// below it.
TEST_F(LabelCut, ATextThatIsNoNumberIsCutInItsOwnFontDigitsOrNot)
{
    const std::string digits = "1234567890123456789012345678901234567890";
    for (const std::string& text : {"书友" + digits, std::string(1000, 'a') + "123", "第" + digits + "章 归来"}) {
        SCOPED_TRACE(text.substr(0, 20));
        auto label = Label::create({0, 0, 200, 20});
        label->setFont(Font::systemFontOfSize(13));
        label->setText(text);
        const text::AttributedString shown = label->drawnText();
        for (const auto& run : shown.runs()) EXPECT_EQ(run.attributes.font->pointSize, 13) << "drawn smaller";
        EXPECT_LT(shownOnOneLine(shown, 200), text.size()) << "cut as any text";
        EXPECT_EQ(shown.string().substr(0, 10), text.substr(0, 10)) << "the cut leaves out what fits";
    }
}

// What the whole-screen check asks of every one-line label read as a number (one that
// says it shows a number, or whose text is a count with its unit alone): it shows whole.
// A count cut inside its digits or after them (its unit lost) is named; a name with
// digits cut as any name, a count that fits and a label that shrinks its count are not.
TEST_F(LabelCut, TheWholeScreenCheckNamesANumberCutInsideOrOffItsUnit)
{
    text::TextAttributes thirteen;
    thirteen.font = Font::systemFontOfSize(13);
    const text::AttributedString cutCount("推荐票 1000000000", thirteen);
    EXPECT_TRUE(numberCutOnOneLine(cutCount, 100));
    EXPECT_FALSE(numberCutOnOneLine(cutCount, 400)) << "a text that fits cuts nothing";
    EXPECT_TRUE(readsAsCountWithUnit("9223372036854775807推荐"));
    EXPECT_TRUE(readsAsCountWithUnit("0.1万点击"));
    EXPECT_FALSE(readsAsCountWithUnit("书友12345"));
    EXPECT_FALSE(readsAsCountWithUnit(std::string(40, '1'))) << "longer than any count";
    EXPECT_FALSE(readsAsCountWithUnit("12.3万字 / 连载中"));

    struct Case {
        const char* name;
        std::string text;
        double width;
        bool showsNumber;
        std::string named; // what the check says, empty when nothing
    };
    const std::vector<Case> cases = {
        {"a count and its unit, its unit cut", "9223372036854775807推荐", 0, false, "cuts the unit off the number"},
        {"a bare count cut in its digits", "9223372036854775807", 60, false, "cuts the number"},
        {"a captioned count cut in its digits", "推荐票 1000000000", 100, true, ""},
        {"a count that shrinks to fit", "9223372036854775807推荐", 100, true, ""},
        {"a count that fits", "12推荐", 125, false, ""},
        {"a name with digits", "书友1234567890123456789012345678901234567890", 125, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& view : std::vector<View::Ptr>(window->subviews())) view->removeFromSuperview();
        // No width given: room for the number and the "…" of its cut, not for its unit.
        text::TextAttributes ten;
        ten.font = Font::systemFontOfSize(10);
        const double numberAndEllipsis = text::TextMeasurer::measure(text::AttributedString("9223372036854775807", ten), 0, 1).size.width +
                                         text::TextMeasurer::measure(text::AttributedString("\u2026", ten), 0, 1).size.width + 1;
        auto label = Label::create({10, 100, c.width > 0 ? c.width : numberAndEllipsis, 20});
        label->setFont(Font::systemFontOfSize(10));
        label->setShowsNumber(c.showsNumber);
        label->setText(c.text);
        window->addSubview(label);
        render::UIDriver driver(window);
        const auto problems = driver.wholeScreenProblems();
        if (c.named.empty()) {
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        } else {
            ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
            EXPECT_NE(problems[0].find(c.named), std::string::npos) << problems[0];
        }
    }
}

// A text that runs past its place across a separator is named: a balance wrapped below
// its strip's line. A line under a text, or one between two texts, is not.
TEST_F(LabelCut, TheWholeScreenCheckNamesATextStruckThroughByALine)
{
    struct Case {
        const char* name;
        double lineY;
        bool named;
    };
    for (const auto& c : {Case{"through the second line", 128, true}, Case{"under the text", 150, false},
                          Case{"above the text", 95, false}}) {
        SCOPED_TRACE(c.name);
        for (const auto& view : std::vector<View::Ptr>(window->subviews())) view->removeFromSuperview();
        // A strip of one screen: the text and the line under it are the same screen's.
        auto strip = View::create(window->bounds());
        window->addSubview(strip);
        auto label = Label::create({15, 100, 100, 40});
        label->setFont(Font::systemFontOfSize(13));
        label->setNumberOfLines(0);
        label->setText("9223372036854775807");
        strip->addSubview(label);
        ASSERT_EQ(label->lineInks().size(), 2u);
        auto line = View::create({15, c.lineY, 200, 0.5});
        line->setBackgroundColor(Color::black());
        strip->addSubview(line);
        render::UIDriver driver(window);
        const auto problems = driver.wholeScreenProblems();
        const bool struck = std::any_of(problems.begin(), problems.end(),
                                        [](const std::string& p) { return p.find("struck through") != std::string::npos; });
        EXPECT_EQ(struck, c.named) << ::testing::PrintToString(problems);
    }
}

} // namespace
