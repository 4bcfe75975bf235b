/*
 * Checks the small helpers that screens are built from: palette colours, relative-time texts,
 * phone and mail patterns, text measuring, fonts, edge lines and ready-made labels. Most tests run
 * a table of cases through one loop and stream something of the failing row into the message. The
 * relative-time tests use the fixture, whose clock they set to a fixed moment before converting;
 * the others are plain tests on static functions. The hairline test changes the shared Device and
 * puts the phone idiom back at its end.
 */
#include "tests/support/FolvaneTest.h"

#include "core/util/QMDateManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFactory.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewLines.h"
#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace test {

TEST(DefaultColorTest, PaletteValues)
{
    struct Case {
        ui::Color color;
        int r, g, b;
    };
    const Case cases[] = {
        {DefaultColor::defaultBackgroundColor(), 247, 247, 247},
        {DefaultColor::defaultLineColor(), 230, 230, 230},
        {DefaultColor::defaultTextColor(), 130, 130, 130},
        {DefaultColor::defaultBoarderColor(), 200, 200, 200},
        {DefaultColor::defaultRedColor(), 255, 59, 48},
        {DefaultColor::defaultButtonHighLightedColor(), 52, 116, 21},
        {DefaultColor::defaultNavigationBarColor(), 62, 69, 77},
        {DefaultColor::defaultNavigationBarDarkColor(), 50, 55, 62},
        {DefaultColor::defaultGreenColor(), 103, 178, 66},
        {DefaultColor::defaultDrawLineColor(), 210, 210, 210},
        {DefaultColor::defaultRewardLineColor(), 43, 48, 54},
    };
    for (const auto& c : cases) {
        // The comparison allows only a few units in the last place, so a channel such as 247 /
        // 255.0 that had been rounded through a float would fail here.
        EXPECT_DOUBLE_EQ(c.color.red, c.r / 255.0);
        EXPECT_DOUBLE_EQ(c.color.green, c.g / 255.0);
        EXPECT_DOUBLE_EQ(c.color.blue, c.b / 255.0);
        EXPECT_DOUBLE_EQ(c.color.alpha, 1.0);
    }
    // Counts the callback's runs. The checks inside the lambda would pass unnoticed if it were
    // never called, so the count must end at exactly one.
    int calls = 0;
    DefaultColor::convertColorToRGB(DefaultColor::defaultGreenColor(), [&](double r, double g, double b, double a) {
        ++calls;
        EXPECT_DOUBLE_EQ(r, 103 / 255.0);
        EXPECT_DOUBLE_EQ(g, 178 / 255.0);
        EXPECT_DOUBLE_EQ(b, 66 / 255.0);
        EXPECT_DOUBLE_EQ(a, 1.0);
    });
    EXPECT_EQ(calls, 1);
}

using RelativeTimeTest = FolvaneTest;

TEST_F(RelativeTimeTest, TextsByTheClock)
{
    struct Case {
        const char* time;
        const char* now;
        const char* expected;
    };
    // Under a day the elapsed time decides, rounded down: 59 s is still "just now", 60 s is one
    // minute, and 23 h 59 min is 23 hours. Later rows go by the date: 25 hours on is yesterday, 49
    // hours the day before, 73 hours the month and day. Crossing into another month gives the date
    // even after 25 hours (02-29 read on 03-01), and crossing into another year adds the year.
    const Case cases[] = {
        {"2016-03-01 10:00:00", "2016-03-01 10:00:59", "刚刚"},
        {"2016-03-01 10:00:00", "2016-03-01 10:01:00", "1分钟前"},
        {"2016-03-01 10:00:00", "2016-03-01 10:59:59", "59分钟前"},
        {"2016-03-01 10:00:00", "2016-03-01 11:00:00", "1小时前"},
        {"2016-03-01 10:00:00", "2016-03-02 09:59:00", "23小时前"},
        {"2016-03-14 08:00:00", "2016-03-15 09:00:00", "昨天"},
        {"2016-03-14 08:00:00", "2016-03-16 09:00:00", "前天"},
        {"2016-03-14 08:00:00", "2016-03-17 09:00:00", "03-14"},
        {"2016-02-29 20:00:00", "2016-03-01 21:00:00", "02-29"},
        {"2015-12-31 20:00:00", "2016-01-01 21:00:00", "2015-12-31"},
        {"2016-03-01 12:00:00", "2016-03-01 10:00:00", "刚刚"}, // in the future
    };
    for (const auto& c : cases) {
        // The clock is set anew for each row, because the text depends on the distance between the
        // row's two times and not on either alone.
        clock->set(QMDateManager::convertStringToTimeInterval(c.now, true));
        EXPECT_EQ(QMHandle::convertTimeString(std::string(c.time)), c.expected) << c.time << " at " << c.now;
    }
}

TEST_F(RelativeTimeTest, MissingOrMalformedTexts)
{
    clock->set(QMDateManager::convertStringToTimeInterval("2016-03-01 10:00:00", true));
    EXPECT_EQ(QMHandle::convertTimeString(std::nullopt), "");
    EXPECT_EQ(QMHandle::convertTimeString(std::string("")), "");
    // A null that became text on its way, with or without brackets, counts as missing just as
    // nullopt and the empty string do.
    EXPECT_EQ(QMHandle::convertTimeString(std::string("(null)")), "");
    EXPECT_EQ(QMHandle::convertTimeString(std::string("null")), "");
    // Not in the server's form: shown as it came, never read out of range.
    EXPECT_EQ(QMHandle::convertTimeString(std::string("2016")), "2016");
    // At 17 characters this is longer than a ten-character date, so a length check for the date
    // part alone would not turn it away.
    EXPECT_EQ(QMHandle::convertTimeString(std::string("yesterday evening")), "yesterday evening");
}

TEST(QMHandleTest, MobileAndMailPatterns)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // One valid number and its near misses. "1380013800 " and "1380013800a" also have eleven
    // characters, so counting characters is not enough: all eleven must be digits and the first a
    // 1.
    const Case mobiles[] = {
        {"13800138000", true}, {"1380013800", false}, {"138001380001", false}, {"23800138000", false},
        {"1380013800 ", false}, {" 13800138000", false}, {"+13800138000", false}, {"1380013800a", false},
    };
    for (const auto& c : mobiles) EXPECT_EQ(QMHandle::isValidateMobile(std::string(c.text)), c.valid) << c.text;
    EXPECT_FALSE(QMHandle::isValidateMobile(std::nullopt));

    // The part after the last dot passes with two to four letters: "com" and "info" are accepted,
    // while "c" with one letter and "museum" with six are refused.
    const Case mails[] = {
        {"reader@example.com", true}, {"a.b_c%d+e-f@mail.example.info", true}, {"reader@example.c", false},
        {"reader@example.museum", false}, {"reader@example", false}, {"read er@example.com", false},
        {"@example.com", false},
    };
    for (const auto& c : mails) EXPECT_EQ(QMHandle::isValidateEmail(std::string(c.text)), c.valid) << c.text;
    EXPECT_FALSE(QMHandle::isValidateEmail(std::nullopt));

    // Typed or pasted texts of any length and content get an answer, never a crash.
    struct Typed {
        const char* name;
        // Held as std::string and not const char*, so that a row can contain a NUL and still keep
        // the characters after it.
        std::string text;
        bool mobile, mail;
    };
    // Long enough that a matcher recursing once per character could run out of stack.
    const std::string many(100000, 'a');
    // The rows with a NUL give their length, since the constructor would otherwise stop at it. The
    // literal "1380013\0" "000" is split on purpose: written in one piece, \000 would be read as a
    // single octal escape, leaving one zero instead of three and fewer characters than the 11
    // asked for.
    const Typed typed[] = {
        {"100k letters", many, false, false},
        {"100k digits after a 1", "1" + std::string(100000, '8'), false, false},
        {"100k dots", std::string(100000, '.'), false, false},
        {"100k-letter name", many + "@example.com", false, true},
        {"100k-letter domain", "reader@" + many + ".com", false, true},
        {"100k at signs", std::string(100000, '@'), false, false},
        {"line break after", "reader@example.com\n", false, false},
        {"NUL inside", std::string("reader\0@example.com", 19), false, false},
        {"NUL in a number", std::string("1380013\0" "000", 11), false, false},
        {"tab inside", "13800\t138000", false, false},
        {"format strings", "%s%n%x@%d.%p", false, false},
        {"format name", "%s%n@example.com", false, true},
        {"two at signs", "a@b@example.com", false, false},
        {"dot right after @", "reader@.com", false, false},
        {"double dots", "reader@a..cn", false, true},
        {"full-width digits", "１３８００１３８０００", false, false},
        {"letters after the last dot only", "reader@example.c0m", false, false},
    };
    for (const auto& c : typed) {
        // Every row goes through both patterns, so a text meant for one box is also tried in the
        // other.
        EXPECT_EQ(QMHandle::isValidateMobile(c.text), c.mobile) << c.name;
        EXPECT_EQ(QMHandle::isValidateEmail(c.text), c.mail) << c.name;
    }
    EXPECT_FALSE(QMHandle::getDevicePlatform().has_value());
}

TEST(QMHandleTest, MeasuresInTheDefaultFont)
{
    const std::string longText(200, 'x');
    const auto font = UIFontCategory::defaultFontWithSize(15);
    // Flag zero: one line, as wide as the text needs.
    const ui::Size free = QMHandle::getSizeWithTitle(longText, {100, 20}, 0, 15);
    // The limit of 10000 stands for "no limit": 200 letters at 15 points need far less. The line
    // count below confirms that nothing wrapped, which makes this a fair reference for the
    // flag-zero size.
    const auto oneLine = text::TextMeasurer::measure(longText, font, 10000);
    EXPECT_EQ(oneLine.lineCount, 1);
    EXPECT_DOUBLE_EQ(free.width, oneLine.size.width);
    EXPECT_DOUBLE_EQ(free.height, oneLine.size.height);
    // Wider than the 100 passed in, which shows that the given width does not bind when the flag
    // is zero.
    EXPECT_GT(free.width, 100);
    // Width fixed: the text wraps within 100 points and grows in height.
    const ui::Size fixed = QMHandle::getSizeWithTitle(longText, {100, 20}, 1, 15);
    EXPECT_LE(fixed.width, 100);
    EXPECT_GT(fixed.height, free.height);
    EXPECT_EQ(QMHandle::getSizeWithTitle("", {100, 20}, 1, 15).width, 0);
}

TEST(QMHandleTest, OneLineWidthUpToALimitIsTheFullMeasureCut)
{
    // The width up to a limit is what measuring the whole title and cutting gives, for
    // short and endless titles of wide and narrow characters alike (only the start that
    // fills the limit is laid out).
    std::string endlessWide, endlessNarrow;
    for (int i = 0; i < 5000; ++i) endlessWide += "书";
    endlessNarrow.assign(20000, 'i');
    for (const std::string& title : {std::string("书名"), std::string("il"), std::string(), endlessWide, endlessNarrow,
                                     std::string(60, 'i')}) {
        // Twelve bytes are four whole three-byte characters of the wide title, so the trace stays
        // short and does not split a character.
        SCOPED_TRACE(title.substr(0, 12));
        const double whole = QMHandle::getSizeWithTitle(title, {0, 16}, 0, 16).width;
        for (double most : {20.0, 120.0, 300.0}) {
            // If the whole title were 32 points wide, a limit of 20 would give 20 and a limit of
            // 120 would give 32.
            EXPECT_DOUBLE_EQ(QMHandle::oneLineWidthUpTo(title, most, 16), std::min(most, whole)) << most;
        }
    }
}

TEST(UIFontCategoryTest, DefaultAndReaderFonts)
{
    EXPECT_EQ(UIFontCategory::defaultFontWithSize(13), ui::Font::fontWithName("FZLanTingHei-EL-GBK", 13));
    struct Case {
        int type;
        bool traditional;
        const char* name;
    };
    // Types 0, 1 and 2 each have a simplified and a traditional face. An unknown type, 5 or -1,
    // falls back to the default font whatever the traditional flag says, so it does not get the
    // traditional face of type 0.
    const Case cases[] = {
        {0, false, "FZLanTingHei-EL-GBK"}, {0, true, "FZLanTingHeiT-EL-GB"}, {1, false, "Heiti SC"},
        {1, true, "Heiti TC"},             {2, false, "FZShuSong-Z01S"},     {2, true, "FZShuSong-Z01T"},
        {5, false, "FZLanTingHei-EL-GBK"}, {5, true, "FZLanTingHei-EL-GBK"}, {-1, true, "FZLanTingHei-EL-GBK"},
    };
    for (const auto& c : cases) {
        auto font = UIFontCategory::readerTextFontSize(18, c.type, c.traditional);
        EXPECT_EQ(font.name, c.name) << c.type << c.traditional;
        EXPECT_EQ(font.pointSize, 18);
    }
}

TEST(UIViewLinesTest, OneLinePerEdgeFollowingTheSize)
{
    auto row = ui::View::create({{0, 0}, {320, 44}});
    UIViewLines::setLineWithDirection(row, UIViewLines::Bottom);
    row->setFrame({{0, 0}, {320, 60}});
    // The second call for the same edge, after the row has grown, must leave one line at the new
    // bottom: 60 - 0.5 = 59.5. A line left from the first call would make the count two.
    UIViewLines::setLineWithDirection(row, UIViewLines::Bottom);
    int bottoms = 0;
    for (const auto& v : row->subviews()) bottoms += v->tag() == UIViewLines::kBottomLine;
    EXPECT_EQ(bottoms, 1);
    auto line = row->viewWithTag(UIViewLines::kBottomLine);
    EXPECT_EQ(line->frame(), (ui::Rect{{0, 59.5}, {320, 0.5}}));
    EXPECT_EQ(line->backgroundColor(), DefaultColor::defaultLineColor());

    // 7 is no edge, so the call must add nothing and the bottom line stays the only subview.
    UIViewLines::setLineWithDirection(row, 7);
    EXPECT_EQ(row->subviews().size(), 1u);

    UIViewLines::setLineWithDirection(row, UIViewLines::Top, DefaultColor::defaultRedColor());
    ASSERT_TRUE(row->viewWithTag(UIViewLines::kTopLine));
    // The band takes the place of the top line, and asking for it twice still leaves a single
    // band.
    UIViewLines::addSeparateAreaAtTop(row);
    UIViewLines::addSeparateAreaAtTop(row);
    EXPECT_FALSE(row->viewWithTag(UIViewLines::kTopLine));
    int bands = 0;
    for (const auto& v : row->subviews()) bands += v->tag() == UIViewLines::kTopArea;
    EXPECT_EQ(bands, 1);
    EXPECT_EQ(row->viewWithTag(UIViewLines::kTopArea)->frame(), (ui::Rect{{0, 0}, {320, 10}}));
}

TEST(UIViewLinesTest, HairlinesAndScreenScaledSizes)
{
    struct Case {
        double w, h, scale;
        bool pad;
        double hairline, scaled100;
    };
    // Sizes grow with the screen height, measured against 568 on a phone and 1024 on a tablet: 667
    // turns 100 into about 117.4. They do not shrink, so the 480-high phone keeps 100. That phone
    // also has a full-point hairline despite its scale of 2; the taller screens here get one
    // divided by the scale.
    const Case cases[] = {
        {320, 480, 2, false, 1, 100},
        {320, 568, 1, false, 1, 100},
        {375, 667, 2, false, 0.5, 100 * 667 / 568.0},
        {414, 736, 3, false, 1 / 3.0, 100 * 736 / 568.0},
        {768, 1024, 2, true, 0.5, 100},
        {1024, 1366, 2, true, 0.5, 100 * 1366 / 1024.0},
    };
    for (const auto& c : cases) {
        ns::Device::current().setIdiom(c.pad ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(c.w, c.h, c.scale);
        EXPECT_DOUBLE_EQ(UIViewLines::hairlineWidth(), c.hairline) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(UIViewLines::screenScaledSize(100), c.scaled100) << c.w << "x" << c.h;
    }
    // The last row leaves the shared Device as a tablet, which tests run later in this process
    // would otherwise see.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
}

TEST(UIFactoryTest, LabelsSizedToTheirText)
{
    // With 2 as the last argument the label keeps its origin but has no size; the width of 200
    // passed in is not kept.
    auto zero = UIFactory::laeblWithFrame({{10, 20}, {200, 0}}, "网络原因，本次加载失败", 11, ui::Color::white(), 2);
    EXPECT_EQ(zero->frame(), (ui::Rect{{10, 20}, {0, 0}}));

    // With 1 the text wraps within the given width. Eleven full-width characters at 11 points need
    // about 121 points, so they cannot fit one line of 60 and the height has to grow.
    auto fitted = UIFactory::laeblWithFrame({{10, 20}, {60, 0}}, "网络原因，本次加载失败", 11, ui::Color::white(), 1);
    EXPECT_EQ(fitted->frame().origin, (ui::Point{10, 20}));
    EXPECT_LE(fitted->frame().size.width, 60);
    EXPECT_GT(fitted->frame().size.height, 11);

    auto button = UIFactory::buttonWithTitle("完成");
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), std::optional<std::string>("完成"));
    EXPECT_EQ(button->titleLabel()->font(), UIFontCategory::defaultFontWithSize(17));
}

} // namespace test
