// The caret where its text is drawn: a right-to-left line (drawn from the box's right
// edge) shows the caret beside the letter it stands after, a tap over a letter puts the
// caret at its nearer edge, in a one-line field and in a text view alike; and a line
// end pasted into a one-line field is one space, whatever its form.
#include "platform/foundation/Pasteboard.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UITest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Ten Hebrew letters: a right-to-left line of its own.
const std::string kHebrew = "\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9";
const char* const kHebrewLetters[] = {"\u05D0", "\u05D1", "\u05D2", "\u05D3", "\u05D4",
                                      "\u05D5", "\u05D6", "\u05D7", "\u05D8", "\u05D9"};

// One box of each kind, as the tests drive it: its text set, its caret put at an index
// and read back in the window's coordinates.
struct Box {
    std::string name;
    std::shared_ptr<View> view;
    Font font;
    std::function<void(const std::string&)> setText;
    std::function<void(std::size_t)> putCaret;
    std::function<std::size_t()> caretIndex;
    std::function<Rect()> caretRect; // in the box's own coordinates
};

class TextCaretDirection : public test::UITest {
protected:
    std::vector<Box> boxes(text::TextAlignment alignment = text::TextAlignment::Left)
    {
        auto field = TextField::create({20, 100, 300, 40});
        field->font = Font::systemFontOfSize(17);
        field->textAlignment = alignment;
        field->setBackgroundColor(Color::white(1));
        window->addSubview(field);
        auto view = TextView::create({20, 200, 300, 120});
        view->font = Font::systemFontOfSize(17);
        view->textAlignment = alignment;
        view->setBackgroundColor(Color::white(1));
        window->addSubview(view);
        std::weak_ptr<TextField> f = field;
        std::weak_ptr<TextView> v = view;
        return {
            {"field", field, field->font, [f](const std::string& s) { f.lock()->setText(s); },
             [f](std::size_t index) {
                 auto box = f.lock();
                 box->moveCaret(CaretMove::Up);
                 while (box->caretIndex() < index) box->moveCaret(CaretMove::Right);
             },
             [f] { return f.lock()->caretIndex(); }, [f] { return f.lock()->caretRect(); }},
            {"view", view, view->font, [v](const std::string& s) { v.lock()->setText(s); },
             [v](std::size_t index) { v.lock()->setCaretIndex(index); }, [v] { return v.lock()->caretIndex(); },
             [v] { return v.lock()->caretRect(); }},
        };
    }

    // Where the box's text puts dark ink, in the window's coordinates (the blue caret
    // is no ink).
    std::optional<Rect> inkOf(const Box& box)
    {
        const Rect area = box.view->convertRectToView(box.view->bounds(), nullptr).insetBy(1, 1);
        return test::PixelProbe::ofWindow(*window).boxWhere(
            [](Color c) {
                return c.alpha > 0.5 && std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) < 0.1 &&
                       c.red < 0.5;
            },
            area);
    }

    double caretX(const Box& box) { return box.view->convertRectToView(box.caretRect(), nullptr).midX(); }

    static double widthOf(const std::string& s, const Font& font) { return text::TextMeasurer::measure(s, font, 0).size.width; }
};

} // namespace

// Ten Hebrew letters are drawn from the right; the caret before the first stands at the
// ink's right end, after the last at its left end, and each step on moves it left.
TEST_F(TextCaretDirection, ACaretInARightToLeftLineStandsBesideTheLetterItFollows)
{
    for (const auto alignment : {text::TextAlignment::Left, text::TextAlignment::Center}) {
        for (const Box& box : boxes(alignment)) {
            SCOPED_TRACE(box.name + (alignment == text::TextAlignment::Left ? " left" : " centred"));
            box.setText(kHebrew);
            ASSERT_TRUE(box.view->becomeFirstResponder());
            window->layoutIfNeeded();
            // The ink without the caret: a box not editing draws none.
            box.view->resignFirstResponder();
            const auto ink = inkOf(box);
            ASSERT_TRUE(ink);
            ASSERT_TRUE(box.view->becomeFirstResponder());
            double before = 1e9;
            for (std::size_t index = 0; index <= 10; ++index) {
                box.putCaret(index);
                ASSERT_EQ(box.caretIndex(), index);
                const double x = caretX(box);
                EXPECT_GE(x, ink->minX() - 2) << "caret at " << index;
                EXPECT_LE(x, ink->maxX() + 2) << "caret at " << index;
                EXPECT_LT(x, before) << "caret at " << index << ": a step on in the text is a step left";
                before = x;
            }
            box.putCaret(0);
            EXPECT_NEAR(caretX(box), ink->maxX(), 2) << "before the first letter: at its right side";
            box.putCaret(10);
            EXPECT_NEAR(caretX(box), ink->minX(), 2) << "after the last letter: at its left side";
            box.view->removeFromSuperview();
        }
    }
}

// A line of both directions: "ab " then three Hebrew letters, drawn "ab " and the
// letters right to left after it. The caret after the last letter stands at its left
// side, just right of "ab ", not at the line's right end.
TEST_F(TextCaretDirection, ACaretAfterAMixedLinesRightToLeftEndStandsBesideItsLastLetter)
{
    for (const Box& box : boxes()) {
        SCOPED_TRACE(box.name);
        box.setText("ab \u05D0\u05D1\u05D2");
        ASSERT_TRUE(box.view->becomeFirstResponder());
        window->layoutIfNeeded();
        const Rect text = box.view->convertRectToView(box.caretRect(), nullptr);
        box.putCaret(0);
        const double start = caretX(box);
        box.putCaret(6);
        EXPECT_NEAR(caretX(box) - start, widthOf("ab ", box.font), 1.5) << text.midX();
        box.putCaret(2);
        EXPECT_NEAR(caretX(box) - start, widthOf("ab", box.font), 1.5);
        box.view->removeFromSuperview();
    }
}

// A tap over the second letter from either end of a Hebrew line puts the caret at that
// letter's nearer edge: from the right end the letters are the text's first ones, from
// the left end its last ones.
TEST_F(TextCaretDirection, ATapOverARightToLeftLetterPutsTheCaretAtItsNearerEdge)
{
    for (const Box& box : boxes()) {
        SCOPED_TRACE(box.name);
        box.setText(kHebrew);
        window->layoutIfNeeded();
        const auto ink = inkOf(box);
        ASSERT_TRUE(ink);
        const double y = ink->midY();
        const double first = widthOf(kHebrewLetters[0], box.font), second = widthOf(kHebrewLetters[1], box.font);
        const double last = widthOf(kHebrewLetters[9], box.font), nextToLast = widthOf(kHebrewLetters[8], box.font);
        struct Tap {
            double x;
            std::size_t index;
        };
        // Ink begins and ends within a point of the letters' advances.
        const Tap taps[] = {
            {ink->maxX() - first - second * 0.25, 1}, // the second from the right, near its right edge
            {ink->maxX() - first - second * 0.75, 2}, // the same letter, near its left edge
            {ink->minX() + last + nextToLast * 0.25, 9}, // the second from the left, near its left edge
            {ink->minX() + last + nextToLast * 0.75, 8},
        };
        for (const Tap& tap : taps) {
            window->tap({tap.x, y});
            ASSERT_TRUE(box.view->isFirstResponder());
            EXPECT_EQ(box.caretIndex(), tap.index) << "tap at x " << tap.x << " of ink " << ink->minX() << ".." << ink->maxX();
            advance(1); // each tap a tap of its own
        }
        // What is typed there goes in at that place.
        window->tap({taps[0].x, y});
        window->sendText("x");
        EXPECT_EQ(box.caretIndex(), 2u);
        box.view->removeFromSuperview();
    }
}

// A line end pasted into a one-line field is one space whatever its form; two line ends
// are two. No Return is pressed.
TEST_F(TextCaretDirection, ALineEndPastedIntoAFieldIsOneSpace)
{
    auto field = TextField::create({20, 100, 300, 40});
    window->addSubview(field);
    int returns = 0;
    field->shouldReturn = [&](TextField&) { return ++returns, true; };
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Row {
        const char* pasted;
        const char* kept;
    };
    const Row rows[] = {
        {"a\r\nb", "a b"},           {"a\rb", "a b"},         {"a\nb", "a b"},
        {"a\u2028b", "a b"},         {"a\u2029b", "a b"},     {"a\r\n\r\nb", "a  b"},
        {"a\n\rb", "a  b"},          {"\r\na\r\n", " a "},    {"a\u0085b", "a b"},
        {"\u05D0\r\n\u05D1", "\u05D0 \u05D1"},
    };
    for (const Row& row : rows) {
        field->setText("");
        ns::Pasteboard::general().setString(row.pasted);
        window->sendPaste();
        EXPECT_EQ(field->text(), row.kept) << row.pasted;
    }
    EXPECT_EQ(returns, 0);

    // The many-line view keeps them: CR LF is one line end, its caret one step.
    auto view = TextView::create({20, 200, 300, 120});
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    ns::Pasteboard::general().setString("a\r\nb");
    window->sendPaste();
    EXPECT_EQ(view->text(), "a\r\nb");
    view->moveCaret(CaretMove::Left);
    view->moveCaret(CaretMove::Left);
    EXPECT_EQ(view->caretIndex(), 1u);
}

// A right-to-left line longer than the field: while editing, the field shows the part
// that holds the caret, and the caret stands at that part's ink, at either end of the text
// and in its middle.
TEST_F(TextCaretDirection, ALongRightToLeftLineShowsTheCaretAtItsInkWhereverItStands)
{
    Box field = boxes().front();
    std::string text;
    for (int i = 0; i < 6; ++i) text += kHebrew;
    field.setText(text);
    ASSERT_TRUE(field.view->becomeFirstResponder());
    for (const std::size_t index : {std::size_t{60}, std::size_t{30}, std::size_t{0}}) {
        SCOPED_TRACE(index);
        field.putCaret(index);
        window->layoutIfNeeded();
        const auto ink = inkOf(field);
        ASSERT_TRUE(ink);
        const double x = caretX(field);
        EXPECT_GE(x, ink->minX() - 2);
        EXPECT_LE(x, ink->maxX() + 2);
        const Rect box = field.view->convertRectToView(static_cast<TextField&>(*field.view).textRect(), nullptr);
        EXPECT_GE(x, box.minX() - 1);
        EXPECT_LE(x, box.maxX() + 1);
    }
}
