// Labels, fields and text views with texts far longer than they can show (a pasted
// 100,000 characters, control characters, line breaks, attributed runs): a draw lays out
// only the start (a text view: the lines at its offset) that the view can show, and what
// it shows is what the same view shows, laid out whole, for a part of the text that is already too
// long for it. A character drawn carries a few of its marks at most (a letter with
// 100,000 combining accents), whatever the view.
#include "platform/text/CaretStops.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/platform/ui/UITest.h"
#include "tests/support/PixelProbe.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ui;

namespace {

constexpr std::size_t kLongTextUnits = 100000;
// Far more than any of these views shows, far less than the text.
constexpr std::size_t kMostLaidOut = 4096;

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// 100,000 UTF-16 units of control and invisible characters, with a few letters.
std::string controlCharacters()
{
    const std::string pieces[] = {"\x01", "\x07", "\t", "\x1b", "\x7f", "\xe2\x80\x8b" /* zero width space */,
                                  "\xe2\x80\xae" /* right-to-left override */, "\x08", "a", "\xef\xbf\xbf" /* U+FFFF */};
    std::string out;
    for (std::size_t i = 0; i < kLongTextUnits; ++i) out += pieces[i % std::size(pieces)];
    return out;
}

class LongTextDrawing : public test::UITest {
protected:
    static Image::Ptr drawnOnWhite(View& view)
    {
        view.layoutIfNeeded();
        Size s = view.bounds().size;
        return ImageRenderer::render(s, 1, [&](GraphicsContext& context) {
            context.fillRect({0, 0, s.width, s.height}, Color::white());
            view.draw(context, view.bounds());
        });
    }
    static bool inked(const Image& image)
    {
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                if (image.pixelAt(x, y).red < 0.9) return true;
        return false;
    }
};

} // namespace

TEST_F(LongTextDrawing, ALabelLaysOutOnlyWhatItCanShow)
{
    struct Case {
        const char* name;
        std::string text;
        int lines;
        Rect frame;
        double fontSize;
        bool attributed;
        std::size_t overflowing; // a start that no longer fits the label, still laid out whole
    };
    const std::vector<Case> cases = {
        {"one line of Chinese", repeated("书", kLongTextUnits), 1, {0, 0, 200, 20}, 17, false, 40},
        {"one line of narrow letters", repeated("il", kLongTextUnits / 2), 1, {0, 0, 300, 20}, 10, false, 140},
        {"one line of control characters", controlCharacters(), 1, {0, 0, 200, 20}, 17, false, 60},
        {"two lines", repeated("书架", kLongTextUnits / 2), 2, {0, 0, 150, 45}, 15, false, 80},
        {"three lines of line breaks", repeated("书\n", kLongTextUnits / 2), 3, {0, 0, 200, 70}, 15, false, 40},
        {"any number of lines in 90 points", repeated("简介", kLongTextUnits / 2), 0, {0, 0, 335, 90}, 13, false, 400},
        {"an attributed text", repeated("书名", kLongTextUnits / 2), 1, {0, 0, 120, 17}, 16, true, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&](std::size_t units) {
            auto label = Label::create(c.frame);
            label->setNumberOfLines(c.lines);
            label->setFont(Font::systemFontOfSize(c.fontSize));
            text::AttributedString whole(c.text);
            if (c.attributed) {
                text::TextAttributes red;
                red.foregroundColor = Color::rgba(1, 0, 0);
                red.font = Font::boldSystemFontOfSize(c.fontSize);
                whole.setAttributes(red, {0, 3});
                label->setAttributedText(whole.attributedSubstring({0, units}));
            } else {
                label->setText(whole.attributedSubstring({0, units}).string());
            }
            return label;
        };
        auto label = make(kLongTextUnits);
        EXPECT_LE(label->drawnText().length(), kMostLaidOut);
        auto shown = drawnOnWhite(*label);
        ASSERT_TRUE(shown);
        auto shorter = make(c.overflowing);
        ASSERT_EQ(shorter->drawnText().length(), c.overflowing) << "the shorter text is laid out whole";
        EXPECT_TRUE(test::PixelProbe::samePixels(*shown, *drawnOnWhite(*shorter))) << "the cut changed what the label shows";
        EXPECT_EQ(label->text().size(), c.text.size()) << "the label keeps its whole text";
    }
}

TEST_F(LongTextDrawing, AShortTextIsDrawnWholeAndACutOneEndsInAnEllipsis)
{
    auto label = Label::create({0, 0, 200, 20});
    label->setText("书架");
    EXPECT_EQ(label->drawnText().string(), "书架");

    // Characters that take no room: the start drawn is cut, and says so.
    label->setText(repeated("\xe2\x80\x8b", kLongTextUnits));
    const std::string drawn = label->drawnText().string();
    EXPECT_LE(label->drawnText().length(), kMostLaidOut);
    EXPECT_TRUE(drawn.ends_with("\xe2\x80\xa6")) << "a cut tail-truncated text ends in an ellipsis";
    label->setLineBreakMode(text::LineBreakMode::WordWrap);
    EXPECT_FALSE(label->drawnText().string().ends_with("\xe2\x80\xa6")) << "only a tail-truncating label adds one";
}

TEST_F(LongTextDrawing, AFieldLaysOutOnlyWhatItCanShow)
{
    struct Case {
        const char* name;
        std::string text;
        bool secure;
        bool placeholder;
        std::size_t overflowing; // a start that no longer fits the field, still laid out whole
    };
    const std::vector<Case> cases = {
        {"pasted text", repeated("昵", kLongTextUnits), false, false, 60},
        {"control characters", controlCharacters(), false, false, 60},
        {"secure entry", repeated("p", kLongTextUnits), true, false, 80},
        {"placeholder", repeated("搜", kLongTextUnits), false, true, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&](std::size_t units) {
            auto field = TextField::create({0, 0, 240, 31});
            field->secureTextEntry = c.secure;
            const std::string start = text::AttributedString(c.text).attributedSubstring({0, units}).string();
            if (c.placeholder) field->setPlaceholder(start);
            else field->setText(start);
            return field;
        };
        auto field = make(kLongTextUnits);
        EXPECT_LE(field->drawnText().length(), kMostLaidOut);
        auto shown = drawnOnWhite(*field);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(inked(*shown));
        auto shorter = make(c.overflowing);
        ASSERT_EQ(shorter->drawnText().length(), c.overflowing) << "the shorter text is laid out whole";
        EXPECT_TRUE(test::PixelProbe::samePixels(*shown, *drawnOnWhite(*shorter))) << "the cut changed what the field shows";
    }
}

namespace {

// The longest run of the marks these tests stack (combining acute, enclosing circle, a
// Thai tone mark, a skin tone, the zero width joiner) in `utf8`.
std::size_t longestMarkRun(const std::string& utf8)
{
    const std::string marks[] = {"\u0301", "\u20DD", "\u0E49", "\U0001F3FD", "\u200D"};
    std::size_t longest = 0, run = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto mark = std::find_if(std::begin(marks), std::end(marks),
                                       [&](const std::string& m) { return utf8.compare(at, m.size(), m) == 0; });
        if (mark == std::end(marks)) {
            run = 0;
            ++at;
            continue;
        }
        longest = std::max(longest, ++run);
        at += mark->size();
    }
    return longest;
}

} // namespace

TEST_F(LongTextDrawing, ADrawnCharacterCarriesAFewMarksAtMost)
{
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"a letter and 100,000 acute accents", "e" + repeated("\u0301", kLongTextUnits)},
        {"ideographs each in 40 enclosing circles", repeated("书" + repeated("\u20DD", 40), 500)},
        {"a Thai letter and 5,000 tone marks", "\u0E01" + repeated("\u0E49", 5000)},
        {"a thumb with 3,000 skin tones", "\U0001F44D" + repeated("\U0001F3FD", 3000)},
        {"a letter and 20,000 joiners", "a" + repeated("\u200D", 20000)},
    };
    struct View {
        const char* name;
        std::function<std::string(const std::string&)> drawn; // what the view lays out for the text
    };
    const std::vector<View> views = {
        {"one-line label",
         [](const std::string& text) {
             auto label = Label::create({0, 0, 200, 20});
             label->setText(text);
             return label->drawnText().string();
         }},
        {"label of any number of lines",
         [](const std::string& text) {
             auto label = Label::create({0, 0, 335, 90});
             label->setNumberOfLines(0);
             label->setText(text);
             return label->drawnText().string();
         }},
        {"attributed label",
         [](const std::string& text) {
             auto label = Label::create({0, 0, 335, 90});
             label->setNumberOfLines(0);
             text::AttributedString attributed(text);
             text::TextAttributes red;
             red.foregroundColor = Color::rgba(1, 0, 0);
             // A run ends inside the marks: the count goes on across it.
             attributed.setAttributes(red, {0, 4});
             label->setAttributedText(attributed);
             return label->drawnText().string();
         }},
        {"field",
         [](const std::string& text) {
             auto field = TextField::create({0, 0, 240, 31});
             field->setText(text);
             return field->drawnText().string();
         }},
        {"text view",
         [](const std::string& text) {
             auto view = TextView::create({0, 0, 335, 200});
             view->setText(text);
             EXPECT_EQ(view->text(), text) << "the view keeps every mark";
             return view->drawnText().string();
         }},
    };
    for (const auto& [what, text] : texts) {
        for (const auto& view : views) {
            SCOPED_TRACE(std::string(view.name) + ", " + what);
            const std::string drawn = view.drawn(text);
            EXPECT_FALSE(drawn.empty());
            EXPECT_LE(longestMarkRun(drawn), kMostMarksDrawn);
            EXPECT_LE(drawn.size(), kMostLaidOut * 4);
        }
    }
    // Writing that stacks a few marks is drawn as it is.
    const std::string vietnamese = "Ti\u00EA\u0301ng Vi\u00EA\u0323t, e\u0302\u0301\u0323";
    auto label = Label::create({0, 0, 300, 20});
    label->setText(vietnamese);
    EXPECT_EQ(label->drawnText().string(), vietnamese);
    EXPECT_EQ(withFewMarks("e" + repeated("\u0301", kMostMarksDrawn)), "e" + repeated("\u0301", kMostMarksDrawn));
}

namespace {

// The most code points in one whole character of `utf8`.
std::size_t longestCharacter(const std::string& utf8)
{
    std::size_t longest = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t next = text::nextCaretStopAfterStop(utf8, at);
        longest = std::max(longest, static_cast<std::size_t>(g_utf8_strlen(utf8.data() + at, static_cast<gssize>(next - at))));
        at = next;
    }
    return longest;
}

} // namespace

// What joins one character is not only marks: leading jamo of one Hangul syllable, emoji
// joined by joiners, signs that go before a number. However it is joined, a drawn
// character keeps a few code points, while the longest emoji sequences, whole letters
// of every script and stacked accents of real writing are drawn whole.
TEST_F(LongTextDrawing, ADrawnCharacterKeepsAFewCodePointsWhateverJoinsThem)
{
    const std::vector<std::pair<const char*, std::string>> joined = {
        {"2,000 leading jamo of one syllable", repeated("\u1100", 2000) + "\u1161"},
        {"1,000 people joined by joiners", "\U0001F468" + repeated("\u200D\U0001F468", 999)},
        {"500 signs before a number", repeated("\u0600", 500) + "1"},
    };
    for (const auto& [what, text] : joined) {
        SCOPED_TRACE(what);
        const std::string drawn = withFewMarks(text);
        EXPECT_FALSE(drawn.empty());
        EXPECT_LE(longestCharacter(drawn), kMostMarksDrawn + 1);
        auto label = Label::create({0, 0, 335, 90});
        label->setNumberOfLines(0);
        label->setText(text + "x");
        EXPECT_LE(longestCharacter(label->drawnText().string()), kMostMarksDrawn + 1);
    }
    const std::vector<std::pair<const char*, std::string>> whole = {
        {"a kiss between two people of given skin tones",
         "\U0001F468\U0001F3FB\u200D\u2764\uFE0F\u200D\U0001F48B\u200D\U0001F468\U0001F3FC"},
        {"a family of four", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"},
        {"a flag written in tags", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
        {"a rainbow flag and a keycap", "\U0001F3F3\uFE0F\u200D\U0001F308 1\uFE0F\u20E3"},
        {"Thai", "\u0E19\u0E49\u0E33\u0E01\u0E34"},
        {"Hebrew with points", "\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"},
        {"Vietnamese", "Ti\u00EA\u0301ng Vi\u00EA\u0323t, e\u0302\u0301\u0323"},
        {"Hangul jamo of one syllable", "\u1100\u1161\u11A8"},
    };
    for (const auto& [what, text] : whole) {
        SCOPED_TRACE(what);
        EXPECT_EQ(withFewMarks(text), text);
    }
}

TEST_F(LongTextDrawing, ATextViewLaysOutOnlyTheLinesItShows)
{
    auto make = [](const std::string& text) {
        auto view = TextView::create({0, 0, 335, 120});
        view->font = Font::systemFontOfSize(15);
        view->setText(text);
        view->layoutIfNeeded();
        return view;
    };
    // What a scrolled view shows, drawn at its content offset.
    auto shownAtOffset = [](TextView& view) {
        Size s = view.bounds().size;
        return ImageRenderer::render(s, 1, [&](GraphicsContext& context) {
            context.fillRect({0, 0, s.width, s.height}, Color::white());
            context.translateBy(-view.bounds().minX(), -view.bounds().minY());
            view.draw(context, view.bounds());
        });
    };
    // Short lines: the start shows, and looks as a short text's does.
    const std::string lines = repeated("书架\n", kLongTextUnits / 2);
    auto view = make(lines);
    EXPECT_LE(view->drawnText().length(), kMostLaidOut);
    EXPECT_EQ(view->text().size(), lines.size()) << "the view keeps its whole text";
    auto shown = drawnOnWhite(*view);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(inked(*shown));
    auto shorter = make(repeated("书架\n", 40));
    EXPECT_TRUE(test::PixelProbe::samePixels(*shown, *drawnOnWhite(*shorter))) << "the long text's start shows otherwise";
    // Scrolled to its end, the view lays out the end and shows it.
    view->setContentOffset({0, view->maximumContentOffset().y});
    EXPECT_GT(view->contentOffset().y, 10000);
    EXPECT_LE(view->drawnText().length(), kMostLaidOut);
    EXPECT_TRUE(lines.ends_with(view->drawnText().string()));
    EXPECT_TRUE(inked(*shownAtOffset(*view)));

    // One paragraph, and control characters: the lines shown are laid out, at either end.
    for (const std::string& text : {repeated("书", kLongTextUnits), controlCharacters()}) {
        auto one = make(text);
        EXPECT_LE(one->drawnText().length(), kMostLaidOut);
        EXPECT_TRUE(text.starts_with(one->drawnText().string()));
        EXPECT_TRUE(inked(*drawnOnWhite(*one)));
        one->setContentOffset({0, one->maximumContentOffset().y});
        EXPECT_LE(one->drawnText().length(), kMostLaidOut);
        EXPECT_TRUE(text.ends_with(one->drawnText().string()));
        EXPECT_TRUE(inked(*shownAtOffset(*one)));
    }
    // The placeholder of an empty view, a short text: drawn whole.
    auto empty = make("");
    empty->placeholder = "写点什么";
    EXPECT_EQ(empty->drawnText().string(), "写点什么");
    EXPECT_EQ(make("短\n文")->drawnText().string(), "短\n文");
}

// A word longer than its line (a link, 120 letters pasted) is broken between letters
// with no mark added: each line shows exactly the letters it holds, as the same letters
// written on lines of their own do. A label of many lines and a text view alike.
TEST_F(LongTextDrawing, AWordBrokenOverLinesShowsNoMarkItsTextDoesNotHold)
{
    const Font font = Font::systemFontOfSize(15);
    constexpr std::size_t kPerLine = 20;
    const std::string line = repeated("a", kPerLine);
    // Room for kPerLine letters and not one more.
    const double room = text::TextMeasurer::measure(line, font, 0).size.width + 1;
    std::string written;
    for (int i = 0; i < 6; ++i) written += (i ? "\n" : "") + line;
    struct Box {
        const char* name;
        std::function<View::Ptr(const std::string&)> make;
    };
    const Box boxes[] = {
        {"text view",
         [&](const std::string& text) -> View::Ptr {
             auto view = TextView::create({0, 0, 0, 200});
             view->setFrame({0, 0, room + 2 * view->lineFragmentPadding, 200});
             view->font = font;
             view->setText(text);
             return view;
         }},
        {"label",
         [&](const std::string& text) -> View::Ptr {
             auto label = Label::create({0, 0, room, 200});
             label->setFont(font);
             label->setNumberOfLines(0);
             label->setLineBreakMode(text::LineBreakMode::CharWrap);
             label->setText(text);
             return label;
         }},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        auto wrapped = drawnOnWhite(*box.make(repeated("a", 6 * kPerLine)));
        auto onTheirOwnLines = drawnOnWhite(*box.make(written));
        ASSERT_TRUE(wrapped && onTheirOwnLines);
        ASSERT_TRUE(inked(*wrapped));
        std::size_t differing = 0;
        for (int y = 0; y < wrapped->pixelHeight(); ++y)
            for (int x = 0; x < wrapped->pixelWidth(); ++x)
                differing += !test::PixelProbe::near(wrapped->pixelAt(x, y), onTheirOwnLines->pixelAt(x, y));
        EXPECT_EQ(differing, 0u) << "the broken word shows other ink than its letters on lines of their own";
    }
}
