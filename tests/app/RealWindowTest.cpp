// The app in a real window on a virtual X display, keys and taps sent through the
// display as a keyboard and a mouse send them: a flood of keys into the search field and
// one of combining accents into the paragraph composer, each typed as fast as the
// display takes it and followed at once by a tap. Every key reaches the box, in order,
// and the tap is answered once the keys before it are handled. Then text boxes the demo
// tour types into, on the phone and on the tablet (found in the tour's script, with the
// road to each and the step that acts on it), each in a session of its own on the tour's
// road: a few thousand keys of what the tour types there, and the step that acts on it
// (确认, 发送, 提交, ...) answered. Between the two floods, a Hebrew line in the search
// field is tapped at both ends and a CR LF pasted there. (The full floods and the
// time the tap takes are the bench's: bench_real_window.)
#include "bench/RealWindow.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <iterator>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace realwindow {
// A failing row names its box, not its bytes.
void PrintTo(const TourBox& box, std::ostream* out)
{
    *out << box.device << " line " << box.line << " (" << box.focus << ", typing \"" << box.typed << "\", then " << box.act
         << ")";
}
} // namespace realwindow

namespace {

// 0xRRGGBB as the display gives it.
int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
bool neutral(std::uint32_t pixel)
{
    const int r = channel(pixel, 16), g = channel(pixel, 8), b = channel(pixel, 0);
    return std::max({r, g, b}) - std::min({r, g, b}) < 26;
}
int lightness(std::uint32_t pixel) { return (299 * channel(pixel, 16) + 587 * channel(pixel, 8) + 114 * channel(pixel, 0)) / 1000; }

// The pixels of `rect` that are grey or black ink covering at least half of the pixel
// (the caret's coloured bar and a coloured emoji are not), as 0/1 row by row.
std::vector<char> inkOf(const std::vector<std::uint32_t>& pixels)
{
    int darkest = 255;
    for (auto p : pixels)
        if (neutral(p)) darkest = std::min(darkest, lightness(p));
    std::vector<char> ink(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) ink[i] = neutral(pixels[i]) && lightness(pixels[i]) < (255 + darkest) / 2;
    return ink;
}

// The paragraph composer opened again after the flood: the caret of its empty box stands
// before the hint's first glyph; a Backspace takes an emoji sequence, a flag and a Thai
// letter with its signs (น้ำ) whole; the arrows step over a flag and that letter whole; a
// long word wrapped over two lines shows no hyphen.
void composerKeysOverWholeCharacters(realwindow::Session& session)
{
    const auto post = session.findName("postbar-comment", 30);
    ASSERT_TRUE(post) << session.missed();
    session.tap(*post);
    const auto hint = session.find("吐槽这一段(50字以内)", 30);
    ASSERT_TRUE(hint) << session.missed();

    // The caret's blue bar, and no ink of the hint left of it.
    const realwindow::Rect beside{hint->x - 12, hint->y, hint->width + 12, hint->height};
    const auto shown = session.pixels(beside);
    const auto hintInk = inkOf(shown);
    int caretLeft = -1, inkLeft = -1;
    for (int x = 0; x < beside.width; ++x)
        for (int y = 0; y < beside.height; ++y) {
            const auto p = shown[static_cast<std::size_t>(y * beside.width + x)];
            if (caretLeft < 0 && channel(p, 16) < 40 && channel(p, 0) > 215 && channel(p, 8) > 90 && channel(p, 8) < 150)
                caretLeft = x;
            if (inkLeft < 0 && hintInk[static_cast<std::size_t>(y * beside.width + x)]) inkLeft = x;
        }
    EXPECT_GE(caretLeft, 0) << "the empty box shows no caret beside its hint";
    EXPECT_GE(inkLeft, caretLeft) << "the caret stands across the hint's first glyph";

    struct Step {
        const char* what;
        std::vector<char32_t> typed;
        std::vector<const char*> keys;
        std::string holds;
    };
    const std::vector<Step> steps = {
        {"a Backspace after a family", {U'甲', 0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}, {"BackSpace"}, "甲"},
        {"a Backspace after a flag", {0x1F1E8, 0x1F1F3}, {"BackSpace"}, "甲"},
        {"a Backspace after a Thai letter with its tone mark and spacing vowel", {0x0E19, 0x0E49, 0x0E33}, {"BackSpace"}, "甲"},
        {"the arrows over a flag", {0x1F1E8, 0x1F1F3, U'乙'}, {"Left", "Left"}, "甲🇨🇳乙"},
        {"a letter typed where the arrows stopped", {U'丙'}, {}, "甲丙🇨🇳乙"},
        {"the arrows over a Thai letter with its tone mark and spacing vowel", {0x0E19, 0x0E49, 0x0E33}, {"Left"},
         "甲丙น้ำ🇨🇳乙"},
        {"a letter typed before it", {U'丁'}, {}, "甲丙丁น้ำ🇨🇳乙"},
        {"six Backspaces from the end", {}, {"Right", "Right", "Right", "BackSpace", "BackSpace", "BackSpace",
                                             "BackSpace", "BackSpace", "BackSpace"}, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.typed.empty()) {
            ASSERT_TRUE(session.type(step.typed)) << session.appErrors();
        }
        for (const char* key : step.keys) ASSERT_TRUE(session.pressKey(key)) << key;
        // The app takes the keys over its turns: asked until it holds what they make.
        EXPECT_EQ(session.askUntil("text", step.holds, 30).value_or("(no answer)"), step.holds);
    }

    // A word longer than the line: each line the width broke ends in a letter of it.
    ASSERT_TRUE(session.type(std::vector<char32_t>(40, U'w')));
    const auto box = session.find(std::string(40, 'w'), 30);
    ASSERT_TRUE(box) << session.missed();
    const realwindow::Rect inner{box->x + 2, box->y + 2, box->width - 4, box->height - 4};
    const auto ink = inkOf(session.pixels(inner));
    const auto at = [&](int x, int y) { return ink[static_cast<std::size_t>(y * inner.width + x)] != 0; };
    std::vector<std::pair<int, int>> lines; // rows [first, last] holding ink
    for (int y = 0; y < inner.height; ++y) {
        bool any = false;
        for (int x = 0; x < inner.width && !any; ++x) any = at(x, y);
        if (any && (lines.empty() || lines.back().second < y - 1)) lines.emplace_back(y, y);
        else if (any) lines.back().second = y;
    }
    ASSERT_GE(lines.size(), 2u) << "the word did not wrap";
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // The last glyph's right edge: a letter's stem stands a few pixels tall, a hyphen's
        // stroke one or two.
        int right = -1;
        for (int x = inner.width - 1; x >= 0 && right < 0; --x)
            for (int y = lines[i].first; y <= lines[i].second && right < 0; ++y)
                if (at(x, y)) right = x;
        int top = inner.height, bottom = -1;
        for (int x = std::max(0, right - 1); x <= right; ++x)
            for (int y = lines[i].first; y <= lines[i].second; ++y)
                if (at(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
        EXPECT_GE(bottom - top + 1, 4) << "wrapped line " << i + 1 << " ends in a mark as flat as a hyphen";
    }

    const auto cancel = session.findName("general_cancel", 30);
    ASSERT_TRUE(cancel) << session.missed();
    session.tap(*cancel);
}


// `text`'s bytes, two hex digits each, as the probe's clip question takes them.
std::string hexOf(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The caret's blue bar in `rect`, in its coordinates; width 0 when none shows.
realwindow::Rect caretBarIn(realwindow::Session& session, const realwindow::Rect& rect)
{
    const auto shown = session.pixels(rect);
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < rect.width; ++x)
        for (int y = 0; y < rect.height; ++y) {
            const auto p = shown[static_cast<std::size_t>(y * rect.width + x)];
            if (channel(p, 16) < 40 && channel(p, 0) > 215 && channel(p, 8) > 90 && channel(p, 8) < 150) {
                if (left < 0) left = x;
                right = x;
                top = top < 0 ? y : std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    if (left < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The search field (one line) with ten Hebrew letters, drawn from its right end: the
// caret before the first letter stands at the ink's right end and after the last at its
// left end; a tap over the second letter from either end puts the caret at that letter's
// nearer edge; and a CR LF pasted into the field is one space.
void searchFieldRightToLeftAndAPastedLineEnd(realwindow::Session& session)
{
    // Pasted, as the tester did (the keys the display can bind to letters of their own
    // are few, and the later checks need theirs).
    const std::string line = "\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9";
    ASSERT_EQ(session.ask("clip " + hexOf(line), 30).value_or("(no answer)"), "ok");
    ASSERT_TRUE(session.pressKey("v", "Control_L"));
    ASSERT_EQ(session.askUntil("text", line, 30).value_or("(no answer)"), line);
    const auto box = session.find(line, 30);
    ASSERT_TRUE(box) << session.missed();

    // The caret's bar once a key has moved it: the key is handled by the answer to a
    // question asked after it, and the window drawn again soon after.
    realwindow::Rect caret = caretBarIn(session, *box);
    const auto caretAfter = [&](const char* key) {
        EXPECT_TRUE(session.pressKey(key)) << key;
        (void)session.ask("box", 30);
        const int before = caret.x;
        for (int tries = 0; tries < 40 && caret.x == before; ++tries) {
            if (tries > 0) usleep(50 * 1000);
            caret = caretBarIn(session, *box);
        }
        return caret.width > 0 ? caret.x + caret.width / 2 : -1;
    };
    const int atStart = caretAfter("Up");
    const int atEnd = caretAfter("Down");
    ASSERT_GT(caret.height, 0) << "the field shows no caret";
    // The columns of ink between the two carets and within the caret's height (the
    // letters; the blue caret is none, and the box's icons and edges stand outside), as
    // runs [first, last]. The field may be dark with light letters: ink is what stands
    // from the field's own colour (its first pixel) by more than half of the most any
    // grey does.
    const auto shown = session.pixels(*box);
    ASSERT_FALSE(shown.empty());
    const int ground = lightness(shown.front());
    int most = 0;
    for (auto p : shown)
        if (neutral(p)) most = std::max(most, std::abs(lightness(p) - ground));
    std::vector<char> ink(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        ink[i] = neutral(shown[i]) && std::abs(lightness(shown[i]) - ground) * 2 > most;
    std::vector<std::pair<int, int>> runs;
    for (int x = std::max(0, atEnd - 6); x < std::min(box->width, atStart + 7); ++x) {
        bool any = false;
        for (int y = caret.y; y < caret.y + caret.height && !any; ++y)
            any = ink[static_cast<std::size_t>(y * box->width + x)] != 0;
        if (!any) continue;
        if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
        else runs.emplace_back(x, x);
    }
    EXPECT_EQ(runs.size(), 10u) << "between the caret before the first letter (x " << atStart << ") and the one after the last (x "
                                << atEnd << ") the ten letters are not ten runs of ink apart";
    // The taps need the letters' places; the paste below is checked all the same.
    if (runs.size() == 10) {
        EXPECT_NEAR(atStart, runs.back().second, 4) << "the caret before the first letter stands away from its right side";
        EXPECT_NEAR(atEnd, runs.front().first, 4) << "the caret after the last letter stands away from its left side";

        struct Tap {
            const char* what;
            int x;
            std::string holds; // after an "x" typed there
        };
        const auto [secondRightFrom, secondRightTo] = runs[runs.size() - 2];
        const auto [secondLeftFrom, secondLeftTo] = runs[1];
        const Tap taps[] = {
            {"the second letter from the right, near its right edge", secondRightTo - (secondRightTo - secondRightFrom) / 4,
             "\u05D0x\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9"},
            {"the second letter from the left, near its left edge", secondLeftFrom + (secondLeftTo - secondLeftFrom) / 4,
             "\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8x\u05D9"},
        };
        for (const Tap& tap : taps) {
            SCOPED_TRACE(tap.what);
            session.tap({box->x + tap.x, box->y + box->height / 2, 1, 1});
            ASSERT_TRUE(session.type({U'x'})) << session.appErrors();
            EXPECT_EQ(session.askUntil("text", tap.holds, 30).value_or("(no answer)"), tap.holds);
            ASSERT_TRUE(session.pressKey("BackSpace"));
            ASSERT_EQ(session.askUntil("text", line, 30).value_or("(no answer)"), line);
        }
    }

    // CR LF pasted into the emptied field: one space.
    ASSERT_TRUE(session.pressKey("Down"));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(session.pressKey("BackSpace"));
    ASSERT_EQ(session.askUntil("text", "", 30).value_or("(no answer)"), "");
    ASSERT_EQ(session.ask("clip " + hexOf("a\r\nb"), 30).value_or("(no answer)"), "ok");
    ASSERT_TRUE(session.pressKey("v", "Control_L"));
    EXPECT_EQ(session.askUntil("text", "a b", 30).value_or("(no answer)"), "a b");
}

// The search field opened from the shelf for the checks above, and closed after them.
void searchFieldChecks(realwindow::Session& session)
{
    const auto search = session.findName("search", 30);
    ASSERT_TRUE(search) << session.missed();
    session.tap(*search);
    const auto cancel = session.find("取消", 30);
    ASSERT_TRUE(cancel) << session.missed();
    searchFieldRightToLeftAndAPastedLineEnd(session);
    session.tap(*cancel);
}

} // namespace

TEST(RealWindowTest, KeysSentThroughTheDisplayAllReachTheBoxAndATapAfterThemIsAnswered)
{
    std::string error;
    auto session = realwindow::Session::start(
        {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server")}, "phone", error);
    ASSERT_TRUE(session) << error;

    const auto search = realwindow::floodSearch(*session, 3000);
    EXPECT_EQ(search.error, "") << session->appErrors();
    EXPECT_TRUE(search.boxHoldsTyped) << "the search field holds " << search.boxBytes << " of 3000 bytes";
    EXPECT_GE(search.tapAnsweredMs, 0) << "the tap on 取消 after the keys was never answered";

    searchFieldChecks(*session);

    const auto composer = realwindow::floodComposer(*session, 500);
    EXPECT_EQ(composer.error, "") << session->appErrors();
    EXPECT_TRUE(composer.boxHoldsTyped) << "the composer holds " << composer.boxBytes << " of 1001 bytes";
    EXPECT_GE(composer.tapAnsweredMs, 0) << "the tap on the composer's ✕ after the keys was never answered";

    composerKeysOverWholeCharacters(*session);
}

// Closed by its window's close button, the app ends as a program should: status 0, so
// that a check can close it the way a person does and trust the status (under the
// sanitizers too: a leak of the app's own fails here, one of a system library is
// suppressed by name in tests/lsan.supp).
TEST(RealWindowTest, ClosingTheWindowEndsTheAppWithStatusZero)
{
    std::string error;
    auto session = realwindow::Session::start(
        {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server")}, "phone", error);
    ASSERT_TRUE(session) << error;
    const auto status = session->closeWindow();
    ASSERT_TRUE(status) << "the app did not end once its window was closed: " << session->appErrors();
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << session->appErrors();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << session->appErrors();
}

namespace {

// The share of the `before` picture's sample points (every 12th pixel each way, its edges
// left out) whose colour shows, within a little of each channel, where the picture scaled
// by `scale` and moved by (`dx`, `dy`) puts them in `after` (`width` pixels a row).
double shareShownScaled(const std::vector<std::uint32_t>& before, int beforeWidth, int beforeHeight,
                        const std::vector<std::uint32_t>& after, int width, int height, double scale, double dx,
                        double dy)
{
    const auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48) return false;
        return true;
    };
    int samples = 0, shown = 0;
    for (int y = 3; y < beforeHeight - 3; y += 12)
        for (int x = 3; x < beforeWidth - 3; x += 12) {
            const auto expected = before[static_cast<size_t>(y * beforeWidth + x)];
            const int ax = static_cast<int>(std::lround(dx + (x + 0.5) * scale - 0.5));
            const int ay = static_cast<int>(std::lround(dy + (y + 0.5) * scale - 0.5));
            ++samples;
            // A thin line may fall between two pixels: its neighbours count.
            bool found = false;
            for (int oy = -1; oy <= 1 && !found; ++oy)
                for (int ox = -1; ox <= 1 && !found; ++ox) {
                    const int px = ax + ox, py = ay + oy;
                    if (px >= 0 && py >= 0 && px < width && py < height)
                        found = near(after[static_cast<size_t>(py * width + px)], expected);
                }
            shown += found;
        }
    return samples ? static_cast<double>(shown) / samples : 0;
}

// How the text drawn in `rect` ends, by its pixels: ink is what stands at least half as
// far from its column's background (the rect's top and bottom rows, clear of a centred
// line) as the farthest pixel does, whatever the colours of the text and of what lies
// under it.
struct LineEnd {
    int inkHeight = 0;  // rows from the highest ink to the lowest
    int lastHeight = 0; // the same for the last glyph alone (the last run of columns with ink)
};

LineEnd lineEndOf(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    const auto apart = [](std::uint32_t a, std::uint32_t b) {
        int sum = 0;
        for (int shift : {0, 8, 16}) sum += std::abs(channel(a, shift) - channel(b, shift));
        return sum;
    };
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
    std::vector<int> distance(pixels.size());
    int farthest = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const int d = std::min(apart(at(x, y), at(x, 0)), apart(at(x, y), at(x, height - 1)));
            distance[static_cast<std::size_t>(y * width + x)] = d;
            farthest = std::max(farthest, d);
        }
    const auto ink = [&](int x, int y) {
        return farthest > 0 && 2 * distance[static_cast<std::size_t>(y * width + x)] >= farthest;
    };
    const auto rowsOf = [&](int from, int to) {
        int top = height, bottom = -1;
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < height; ++y)
                if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom < top ? 0 : bottom - top + 1;
    };
    const auto columnInked = [&](int x) { return rowsOf(x, x) > 0; };
    int right = width - 1;
    while (right >= 0 && !columnInked(right)) --right;
    if (right < 0) return {};
    int left = right;
    while (left > 0 && columnInked(left - 1)) --left;
    return {rowsOf(0, width - 1), rowsOf(left, right)};
}

// The widest counts a sound server sends (2^63 - 1, from a server started with
// --widest-numbers), each drawn whole with its unit on its line in a phone's width: the
// personal centre's holdings, the book page's 推荐 and 月票 and the balance over a book's
// ticket sheet. A line the label cuts ends in "…", whose last dot is as flat as no digit
// or unit is.
void widestNumbersShowWhole(realwindow::Session& session, const realwindow::Rect& launch)
{
    ASSERT_TRUE(session.resize(launch.width, launch.height));
    const std::string widest = "9223372036854775807";
    const auto drawnWhole = [&](const std::optional<realwindow::Rect>& found, const std::string& what) {
        ASSERT_TRUE(found) << what << ": " << session.missed();
        // The label's picture once it has stood still (a sheet slides in).
        auto shown = session.pixels(*found);
        for (int tries = 0; tries < 20 && session.msUntilChanged(*found, shown, 0.3); ++tries)
            shown = session.pixels(*found);
        const LineEnd end = lineEndOf(shown, found->width, found->height);
        EXPECT_GT(end.inkHeight, 0) << what << " shows no text";
        EXPECT_GE(2 * end.lastHeight, end.inkHeight)
            << what << ": the line drawn ends in a mark " << end.lastHeight << " pixels high among glyphs "
            << end.inkHeight << " high, a cut's \"…\"";
    };

    // The personal centre; its first visit's guide goes with a tap.
    const auto mine = session.find("我的");
    ASSERT_TRUE(mine) << session.missed();
    session.tap(*mine);
    ASSERT_TRUE(session.findName("task_guide")) << session.missed();
    session.tap(session.phonePoint(187, 500));
    ASSERT_TRUE(session.find("兑换码")) << session.missed();
    for (const char* caption : {"推荐票 ", "月票 ", "青芒币 "})
        drawnWhole(session.find(caption + widest), caption + widest);

    // A book's page from the shelf, its counts under the buttons.
    const auto shelf = session.find("书架");
    ASSERT_TRUE(shelf) << session.missed();
    session.tap(*shelf);
    ASSERT_TRUE(session.find("书架"));
    session.swipeLeft();
    const auto details = session.find("书籍详情");
    ASSERT_TRUE(details) << session.missed();
    session.tap(*details);
    for (const char* unit : {"推荐", "月票"}) drawnWhole(session.find(widest + unit), widest + unit);

    // The recommendation ticket sheet, the balance in its top strip.
    const auto recommend = session.findName("detail_bar_recommend");
    ASSERT_TRUE(recommend) << session.missed();
    session.tap(*recommend);
    drawnWhole(session.findName("rest_qmb"), "the balance " + widest);
}

} // namespace

// A window made larger, or smaller and of another shape, shows the whole screen scaled
// to fit it, its shape kept, with a plain margin around; and a tap lands on what shows
// under the finger: the rankings tab where its button shows.
TEST(RealWindowTest, AResizedWindowShowsTheWholeScreenScaledAndATapLandsOnWhatShowsThere)
{
    // Past the guide and the gender choice, to the tab frame.
    const std::string road = "swipe left\nwait 1\nswipe left\nwait 1\nswipe left\nwait 1\ntap 男生\nwait 2\nexpect 书架\n";
    std::string error;
    auto session = realwindow::Session::start(
        {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server"), {"--widest-numbers"}}, "phone",
        error, road);
    ASSERT_TRUE(session) << error;
    const auto tab = session->find("排行");
    ASSERT_TRUE(tab) << session->missed();
    const realwindow::Rect launch = session->windowRect();
    // The screen at the launch size, once at rest: covers arriving and an indicator's
    // flash on a busy machine would otherwise be taken for a wrong scaling.
    const auto atRest = [&] {
        auto picture = session->pixels(launch);
        for (int tries = 0; tries < 45 && session->msUntilChanged(launch, picture, 1); ++tries)
            picture = session->pixels(launch);
        return picture;
    };

    struct Size {
        int width, height;
    };
    for (const auto size : {Size{500, 889}, Size{600, 700}, Size{300, 500}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const double scale = std::min(double(size.width) / launch.width, double(size.height) / launch.height);
        const double dx = (size.width - launch.width * scale) / 2, dy = (size.height - launch.height * scale) / 2;
        std::vector<std::uint32_t> after;
        double share = 0;
        // The picture to scale is taken at the launch size just before each resize. A pair
        // that falls short is taken again: a cover that came between the two pictures
        // spoils one pair, while a wrong scaling falls short in every pair.
        for (int pairs = 0; pairs < 3 && share < 0.95; ++pairs) {
            ASSERT_TRUE(session->resize(launch.width, launch.height));
            const auto before = atRest();
            ASSERT_FALSE(before.empty());
            ASSERT_TRUE(session->resize(size.width, size.height));
            // Waits (bounded) for the app to draw at the new size.
            after.clear();
            share = 0;
            for (int tries = 0; tries < 150 && share < 0.95; ++tries) {
                // After the first look, the next once the window has drawn again.
                if (tries && !session->msUntilChanged(session->windowRect(), after, 2)) break;
                after = session->pixels(session->windowRect());
                share = shareShownScaled(before, launch.width, launch.height, after, size.width, size.height, scale,
                                         dx, dy);
            }
        }
        EXPECT_GE(share, 0.95) << "the screen does not show scaled to fit the window: " << session->appErrors();
        // The margin beside the picture is plain: one colour.
        const int marginWidth = static_cast<int>(dx) - 1, marginHeight = static_cast<int>(dy) - 1;
        std::set<std::uint32_t> margin;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (x < marginWidth || x >= size.width - marginWidth || y < marginHeight || y >= size.height - marginHeight)
                    margin.insert(after[static_cast<size_t>(y * size.width + x)]);
        EXPECT_LE(margin.size(), 1u) << "the margin is not plain";
    }

    // A tap where the rankings tab's button shows now opens the rankings.
    const realwindow::Rect now = session->windowRect();
    const double scale = std::min(double(now.width) / launch.width, double(now.height) / launch.height);
    const double dx = (now.width - launch.width * scale) / 2, dy = (now.height - launch.height * scale) / 2;
    session->tap({static_cast<int>(dx + (tab->x + tab->width / 2.0) * scale), static_cast<int>(dy + (tab->y + tab->height / 2.0) * scale), 1, 1});
    EXPECT_TRUE(session->find("点击榜")) << session->missed();

    // The server answers the widest counts: the screens that show them, at the launch size.
    widestNumbersShowWhole(*session, launch);
}

namespace {

realwindow::Programs realWindowPrograms()
{
    return {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server")};
}

std::vector<realwindow::TourBox> boxesTheTourTypesInto()
{
    const std::string tour = ns::readFile(test::sourceDir() / "resources" / "demo" / "tour.script").value_or("");
    auto boxes = realwindow::tourBoxes(tour, "phone");
    for (auto& box : realwindow::tourBoxes(tour, "tablet")) boxes.push_back(std::move(box));
    return boxes;
}

// The boxes walked here, by the device and what the tour types: those a tester flooded
// (the login account, the gift code, the nickname; the tablet's shelf name, search and
// private letter) and those whose keys once walked their text (the bind form, the search
// results' bar). The bench walks every box of the tour, with the full flood.
constexpr std::pair<const char*, const char*> kBoxesWalkedHere[] = {
    {"phone", "12345"},       {"phone", "13900139000"}, {"phone", "QINGMANG100"},
    {"phone", "读诗人"},      {"tablet", "收藏夹"},     {"tablet", "诗"},
    {"tablet", "唐诗"},       {"tablet", "谢谢推荐，我正在读第一本诗集。"},
};

bool walkedHere(const realwindow::TourBox& box)
{
    return std::any_of(std::begin(kBoxesWalkedHere), std::end(kBoxesWalkedHere),
                       [&](const auto& named) { return box.device == named.first && box.typed == named.second; });
}

std::vector<realwindow::TourBox> boxesWalkedHere()
{
    auto boxes = boxesTheTourTypesInto();
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const auto& box) { return !walkedHere(box); }),
                boxes.end());
    return boxes;
}

class RealWindowTourBoxTest : public ::testing::TestWithParam<realwindow::TourBox> {};

} // namespace

TEST(RealWindowTest, EveryBoxWalkedHereIsOneTheTourTypesInto)
{
    const auto boxes = boxesWalkedHere();
    EXPECT_EQ(boxes.size(), std::size(kBoxesWalkedHere)) << "a box named here is no longer one the tour types into";
    EXPECT_GT(boxesTheTourTypesInto().size(), boxes.size());
}

TEST_P(RealWindowTourBoxTest, AFloodOfKeysAllReachTheBoxAndTheStepThatActsIsAnswered)
{
    const auto& box = GetParam();
    const auto flood = realwindow::floodTourBox(realWindowPrograms(), box, 3000);
    EXPECT_EQ(flood.error, "") << box.focus << " then " << flood.act;
    EXPECT_TRUE(flood.boxHoldsTyped) << "the box holds " << flood.boxBytes << " bytes after 3000 keys of \""
                                     << box.typed << "\"";
    EXPECT_GE(flood.tapAnsweredMs, 0) << flood.act << " after the keys was never answered";
}

INSTANTIATE_TEST_SUITE_P(EveryBoxTheTourTypesInto, RealWindowTourBoxTest, ::testing::ValuesIn(boxesWalkedHere()),
                         [](const ::testing::TestParamInfo<realwindow::TourBox>& info) {
                             return info.param.device + "_line" + std::to_string(info.param.line);
                         });
