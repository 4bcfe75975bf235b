// Text boxes a reader can see whole and edit anywhere: a text view longer than it
// shows scrolls under a finger, a tap puts the caret at the character under it in a
// field or a text view, and typing, deleting and pasting act at the caret.
#include "platform/foundation/Pasteboard.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UITest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

bool holds(Rect outer, Rect inner)
{
    return inner.minY() >= outer.minY() - 0.5 && inner.maxY() <= outer.maxY() + 0.5;
}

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

TEST_F(TextCaret, ArrowKeysMoveTheCaretByWholeCharactersAndLines)
{
    auto view = TextView::create({0, 100, 300, 150});
    view->font = Font::systemFontOfSize(15);
    window->addSubview(view);
    // An emoji (two UTF-16 units) and a letter with its accent are one step each.
    view->setText("ab\n书\U0001F600e\u0301z\ncd");
    ASSERT_TRUE(view->becomeFirstResponder());
    struct Step {
        CaretMove move;
        std::size_t index;
    };
    const Step steps[] = {{CaretMove::Left, 11}, {CaretMove::Left, 10}, {CaretMove::Up, 3},    {CaretMove::Right, 4},
                          {CaretMove::Right, 6}, {CaretMove::Right, 8}, {CaretMove::Right, 9}, {CaretMove::Right, 10},
                          {CaretMove::Left, 9},  {CaretMove::Up, 2},    {CaretMove::Up, 0},    {CaretMove::Left, 0},
                          {CaretMove::Down, 3},  {CaretMove::Down, 10}, {CaretMove::Down, 12}, {CaretMove::Right, 12}};
    EXPECT_EQ(view->caretIndex(), 12u) << "set from code, the caret is at the end";
    for (const auto& step : steps) {
        window->sendCaretMove(step.move);
        EXPECT_EQ(view->caretIndex(), step.index) << static_cast<int>(step.move);
    }
    view->setCaretIndex(7); // inside the accented letter: before it
    EXPECT_EQ(view->caretIndex(), 6u);
    window->sendCaretMove(CaretMove::Right);
    window->sendText("X");
    EXPECT_EQ(view->text(), "ab\n书\U0001F600e\u0301Xz\ncd");

    // A field: left and right a character, up to its start, down to its end.
    auto field = TextField::create({0, 300, 300, 40});
    window->addSubview(field);
    field->setText("书\U0001F600x");
    ASSERT_TRUE(field->becomeFirstResponder());
    window->sendCaretMove(CaretMove::Left);
    window->sendCaretMove(CaretMove::Left);
    EXPECT_EQ(field->caretIndex(), 1u);
    window->sendText("Y");
    window->sendCaretMove(CaretMove::Up);
    window->sendText("<");
    window->sendCaretMove(CaretMove::Down);
    window->sendText(">");
    EXPECT_EQ(field->text(), "<书Y\U0001F600x>");
}

// A Backspace takes what one step of the caret passes over, and the arrows step over a
// flag whole as over an accented letter or an emoji sequence: typing never splits one.
TEST_F(TextCaret, ABackspaceAndTheArrowsTakeWholeCharacters)
{
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string flag = "\U0001F1E8\U0001F1F3";
    auto field = TextField::create({0, 100, 300, 40});
    auto view = TextView::create({0, 200, 300, 150});
    window->addSubview(field);
    window->addSubview(view);
    std::vector<ns::Range> asked;
    field->shouldChangeCharacters = [&](TextField&, ns::Range range, const std::string&) {
        return asked.push_back(range), true;
    };
    view->shouldChangeText = [&](TextView&, ns::Range range, const std::string&) { return asked.push_back(range), true; };
    struct Box {
        const char* name;
        std::shared_ptr<Responder> box;
        std::function<void(const std::string&)> set;
        std::function<std::string()> text;
        std::function<std::size_t()> caret;
    };
    const Box boxes[] = {
        {"field", field, [&](const std::string& t) { field->setText(t); }, [&] { return field->text(); },
         [&] { return field->caretIndex(); }},
        {"text view", view, [&](const std::string& t) { view->setText(t); }, [&] { return view->text(); },
         [&] { return view->caretIndex(); }},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        ASSERT_TRUE(box.box->becomeFirstResponder());
        struct Erase {
            std::string before, after;
            ns::Range range;
        };
        const Erase erases[] = {{"甲" + family, "甲", {1, 8}},
                                {"甲" + flag, "甲", {1, 4}},
                                {"甲e\u0301", "甲", {1, 2}},
                                {"甲\U0001F44D\U0001F3FD", "甲", {1, 4}},
                                {"甲\r\n", "甲", {1, 2}}};
        for (const auto& erase : erases) {
            box.set(erase.before);
            asked.clear();
            window->sendDeleteBackward();
            EXPECT_EQ(box.text(), erase.after) << "one Backspace after " << erase.before;
            EXPECT_EQ(asked, std::vector<ns::Range>{erase.range});
        }

        // Left over 乙, then over the flag whole; a letter typed there stays outside it.
        box.set("甲" + flag + "乙");
        window->sendCaretMove(CaretMove::Left);
        window->sendCaretMove(CaretMove::Left);
        EXPECT_EQ(box.caret(), 1u);
        window->sendCaretMove(CaretMove::Right);
        EXPECT_EQ(box.caret(), 5u) << "right over the flag whole";
        window->sendCaretMove(CaretMove::Left);
        window->sendText("X");
        EXPECT_EQ(box.text(), "甲X" + flag + "乙");
    }
}

// A paste acts at the caret as typing does: asked of the box's veto whole, held to the
// box's limit; a field takes a pasted line break as a space, never as its Return key.
TEST_F(TextCaret, APasteGoesInAtTheCaretWithinTheBoxsLimits)
{
    auto field = TextField::create({0, 100, 300, 40});
    window->addSubview(field);
    int returns = 0;
    field->shouldReturn = [&](TextField&) { return ++returns, true; };
    field->shouldChangeCharacters = [](TextField& f, ns::Range range, const std::string& replacement) {
        return f.text().size() - range.length + replacement.size() <= 12; // twelve letters
    };
    field->setText("abcd");
    ASSERT_TRUE(field->becomeFirstResponder());
    window->sendCaretMove(CaretMove::Left);
    ns::Pasteboard::general().setString("one\ntwo");
    window->sendPaste();
    EXPECT_EQ(field->text(), "abcone twod");
    EXPECT_EQ(returns, 0);
    window->sendPaste(); // would make 18: refused whole
    EXPECT_EQ(field->text(), "abcone twod");

    // A text view whose limit cuts the text after each change keeps its start.
    auto view = TextView::create({0, 200, 300, 150});
    window->addSubview(view);
    view->didChange = [](TextView& v) { v.cutToLength(10); };
    view->setText("第一第二");
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setCaretIndex(2);
    ns::Pasteboard::general().setString("一二三四五六七八");
    window->sendPaste();
    EXPECT_EQ(view->text(), "第一一二三四五六七八");
    EXPECT_EQ(view->caretIndex(), 10u) << "the caret stays in what is kept";
    ns::Pasteboard::general().setString("");
    window->sendPaste();
    EXPECT_EQ(view->text(), "第一一二三四五六七八");
}

// While editing, the caret's line stays in view: typing at the end shows the end, the
// caret put at the start shows the start, a line typed there stays in sight; a finger
// moving the text shows the indicator.
TEST_F(TextCaret, TheCaretsLineStaysInViewAndAMovingTextShowsTheIndicator)
{
    auto view = TextView::create({0, 100, 300, 120});
    view->font = Font::systemFontOfSize(15);
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    window->sendText(numberedLines(30));
    window->layoutIfNeeded();
    const Rect seen = view->bounds();
    EXPECT_GT(seen.minY(), 0);
    EXPECT_TRUE(holds(seen, view->caretRect())) << "typing at the end shows the end";
    EXPECT_NEAR(view->contentOffset().y, view->maximumContentOffset().y, 1);

    view->setCaretIndex(0);
    window->layoutIfNeeded();
    EXPECT_EQ(view->contentOffset().y, 0);
    window->sendText("新的一行\n");
    window->layoutIfNeeded();
    EXPECT_EQ(view->text().rfind("新的一行\n第1行\n", 0), 0u);
    EXPECT_TRUE(holds(view->bounds(), view->caretRect()));

    advance(3);
    EXPECT_FALSE(view->verticalIndicatorRect()) << "at rest, no indicator";
    window->sendTouchBegan({150, 200});
    window->sendTouchMoved({150, 170});
    window->sendTouchMoved({150, 130});
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_TRUE(view->verticalIndicatorRect()) << "the indicator shows while the text moves";
    window->sendTouchEnded({150, 130});
    EXPECT_TRUE(view->isFirstResponder());
}

// Lines set again after edits anywhere (a word moving up a line, lines joined and
// broken, text at either end) are those of the whole text set afresh: the same height,
// the caret in the same place.
TEST_F(TextCaret, EditsAnywhereLeaveTheLinesOfTheWholeText)
{
    const std::string pieces[] = {"书架", "reader ", "a", "\n", "长长的一句话，", "word", " ", "\U0001F600", "e\u0301"};
    std::mt19937 random(106);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string start;
    for (int i = 0; i < 400; ++i) start += pieces[pick(std::size(pieces))];

    auto view = TextView::create({0, 100, 160, 300});
    view->font = Font::systemFontOfSize(15);
    window->addSubview(view);
    view->setText(start);
    ASSERT_TRUE(view->becomeFirstResponder());
    window->layoutIfNeeded();
    auto fresh = TextView::create({0, 0, 160, 300});
    fresh->font = view->font;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        view->setCaretIndex(pick(view->textLength() + 1));
        const int keys = 1 + static_cast<int>(pick(3));
        for (int k = 0; k < keys; ++k) {
            if (pick(3) == 0) window->sendDeleteBackward();
            else window->sendText(pieces[pick(std::size(pieces))]);
        }
        window->layoutIfNeeded();
        fresh->setText(view->text());
        fresh->setCaretIndex(view->caretIndex());
        fresh->layoutIfNeeded();
        ASSERT_EQ(view->contentSize(), fresh->contentSize());
        ASSERT_EQ(view->caretRect(), fresh->caretRect());
    }
}
