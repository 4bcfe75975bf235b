// Text boxes a reader can see whole and edit anywhere: a text view longer than it
// shows scrolls under a finger, a tap puts the caret at the character under it in a
// field or a text view, and typing, deleting and pasting act at the caret.
#include "platform/text/TextMeasurer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UITest.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui;

namespace {

class TextCaret : public test::UITest {
protected:
    static double widthOf(const std::string& text, const Font& font)
    {
        return text::TextMeasurer::measure(text, font, 0).size.width;
    }
    static double lineHeight(const Font& font) { return text::TextMeasurer::measure(" ", font, 0).size.height; }
};

std::string numberedLines(int count)
{
    std::string lines;
    for (int i = 1; i <= count; ++i) lines += "第" + std::to_string(i) + "行\n";
    return lines;
}

} // namespace

TEST_F(TextCaret, ALongTextViewShowsItsStartAgainAfterADragDown)
{
    auto view = TextView::create({20, 100, 335, 120});
    view->font = Font::systemFontOfSize(15);
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    const std::string typed = numberedLines(40);
    window->sendText(typed);
    window->layoutIfNeeded();
    EXPECT_EQ(view->text(), typed) << "every line is kept";
    EXPECT_NE(view->drawnText().string().find("第40行"), std::string::npos) << "typing shows the end";
    EXPECT_EQ(view->drawnText().string().find("第1行"), std::string::npos);

    // A finger drawn down the box, again and again, brings the start back.
    for (int i = 0; i < 8; ++i) {
        window->drag({180, 110}, {180, 215}, 10);
        advance(3);
    }
    window->layoutIfNeeded();
    EXPECT_EQ(view->drawnText().string().rfind("第1行\n", 0), 0u) << view->drawnText().string().substr(0, 40);
}

TEST_F(TextCaret, ATapPutsTheCaretAtTheCharacterUnderTheFinger)
{
    // A field: between "c" and "d".
    auto field = TextField::create({20, 100, 300, 40});
    field->font = Font::systemFontOfSize(17);
    field->setText("abcdef");
    window->addSubview(field);
    window->tap({20 + field->horizontalInset + widthOf("abc", field->font) + 1, 120});
    ASSERT_TRUE(field->isFirstResponder());
    window->sendText("X");
    EXPECT_EQ(field->text(), "abcXdef");
    window->sendDeleteBackward();
    window->sendDeleteBackward();
    EXPECT_EQ(field->text(), "abdef") << "deleting acts at the caret";

    // A text view: on its second line, between "第二" and "行".
    auto view = TextView::create({20, 200, 300, 150});
    view->font = Font::systemFontOfSize(15);
    view->setText("第一行\n第二行\n第三行");
    window->addSubview(view);
    window->layoutIfNeeded();
    const double line = lineHeight(view->font);
    window->tap({20 + view->textContainerInset.left + view->lineFragmentPadding + widthOf("第二", view->font) + 1,
                 200 + view->textContainerInset.top + line * 1.5});
    ASSERT_TRUE(view->isFirstResponder());
    window->sendText("X");
    EXPECT_EQ(view->text(), "第一行\n第二X行\n第三行");
    window->sendDeleteBackward();
    window->sendDeleteBackward();
    EXPECT_EQ(view->text(), "第一行\n第行\n第三行");
}
