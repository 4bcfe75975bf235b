// Where a label cuts its text: a text cut at its last line says so with "…" however the
// cut came (a line limit, bounds lower than the text, a paragraph style given for its
// spacing), and a one-line text never cuts a number so that it reads as another.
#include "platform/render/UIDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/platform/ui/UITest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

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

// A count too wide for its one line is drawn smaller and whole ("1000000…" reads as a
// million); one too long to show readably is cut before its digits; a long text whose
// cut falls outside a number is cut as any text.
TEST_F(LabelCut, AOneLineTextNeverCutsANumber)
{
    struct Case {
        const char* name;
        std::string text;
        double width;
        bool shrinks;            // drawn smaller than its font
        std::string endsWith;    // what the drawn text ends with
    };
    const std::string longName(1000, 'a');
    const std::vector<Case> cases = {
        {"a count of 10^9", "推荐票 1000000000", 90, true, "1000000000"},
        {"the largest count", "月票 9223372036854775807", 125, true, "9223372036854775807"},
        {"a decimal count", "1234567.8万人读过", 70, true, "万人读过"},
        {"fits as it is", "推荐票 12", 125, false, "推荐票 12"},
        {"a count far wider than the label", "推荐票 9223372036854775807", 70, false, "推荐票\u2026"},
        {"a cut within the words before the number", "推荐票 9223372036854775807", 40, false, "9223372036854775807"},
        {"a long name cut away from its digits", longName + "123", 125, false, "\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label::create({0, 0, c.width, 20});
        label->setFont(Font::systemFontOfSize(13));
        label->setText(c.text);
        const text::AttributedString shown = label->drawnText();
        EXPECT_TRUE(shown.string().ends_with(c.endsWith)) << shown.string().substr(0, 80);
        const double size = shown.attributesAtIndex(0).font->pointSize;
        if (c.shrinks) {
            EXPECT_LT(size, 13);
            EXPECT_GE(size, 13 * Label::kSmallestNumberScale);
        } else {
            EXPECT_EQ(size, 13);
        }
        EXPECT_FALSE(numberCutOnOneLine(shown, c.width)) << "the drawn line cuts a number";
    }

    // What the whole-screen check asks of every one-line label: a text cut inside its
    // number is found; one that fits, or a label that keeps its number whole, is not.
    text::TextAttributes thirteen;
    thirteen.font = Font::systemFontOfSize(13);
    const text::AttributedString cutCount("推荐票 1000000000", thirteen);
    EXPECT_TRUE(numberCutOnOneLine(cutCount, 100));
    EXPECT_FALSE(numberCutOnOneLine(cutCount, 400)) << "a text that fits cuts nothing";
    auto label = Label::create({10, 100, 100, 20});
    label->setFont(Font::systemFontOfSize(13));
    label->setText("推荐票 1000000000");
    window->addSubview(label);
    render::UIDriver driver(window);
    EXPECT_TRUE(driver.wholeScreenProblems().empty());
}

} // namespace
