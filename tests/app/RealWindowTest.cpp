// The app in a real window on a virtual X display, keys and taps sent through the
// display as a keyboard and a mouse send them: a flood of keys into the search field and
// one of combining accents into the paragraph composer, each typed as fast as the
// display takes it and followed at once by a tap. Every key reaches the box, in order,
// and the tap is answered once the keys before it are handled. Then text boxes the demo
// tour types into, on the phone and on the tablet (found in the tour's script, with the
// road to each and the step that acts on it), each in a session of its own on the tour's
// road: a few thousand keys of what the tour types there, and the step that acts on it
// (确认, 发送, 提交, ...) answered. (The full floods and the
// time the tap takes are the bench's: bench_real_window.) Texts are also pasted, through
// the display's clipboard and Ctrl+V: line ends into a one-line box, a right-to-left line
// then tapped, characters that straddle a box's limit.
#include "bench/RealWindow.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <sys/wait.h>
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

std::string repeated(const std::string& text, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

bool caretBlue(std::uint32_t p)
{
    return channel(p, 16) < 40 && channel(p, 0) > 215 && channel(p, 8) > 90 && channel(p, 8) < 150;
}

// Where a shown line's text is, whatever its colours (light on a dark field or dark on a
// light one): the pixels at least half as far from the line's background (its commonest
// colour) as the farthest pixel, the caret's blue bar left out. 0/1 row by row.
std::vector<char> textInkOf(const std::vector<std::uint32_t>& pixels)
{
    std::map<std::uint32_t, int> counts;
    for (auto p : pixels) ++counts[p];
    std::uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) background = colour, most = count;
    const auto apart = [background](std::uint32_t p) {
        int sum = 0;
        for (int shift : {0, 8, 16}) sum += std::abs(channel(p, shift) - channel(background, shift));
        return sum;
    };
    int farthest = 0;
    for (auto p : pixels)
        if (!caretBlue(p)) farthest = std::max(farthest, apart(p));
    std::vector<char> ink(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ink[i] = farthest > 0 && !caretBlue(pixels[i]) && 2 * apart(pixels[i]) >= farthest;
    return ink;
}

// Where the box typed into last says its caret stands, in the window's pixels.
struct CaretSaid {
    std::size_t index = 0;
    realwindow::Rect bar, area; // the caret's bar; the area the box sets its text in
};

std::optional<CaretSaid> caretSaid(realwindow::Session& session)
{
    const auto answer = session.ask("caret", 30);
    if (!answer || *answer == "none") return std::nullopt;
    std::istringstream in(*answer);
    CaretSaid said;
    double v[10] = {};
    in >> said.index;
    for (double& value : v) in >> value;
    if (!in || v[8] <= 0) return std::nullopt;
    const double scale = session.windowRect().width / v[8];
    const auto scaled = [scale](const double* r) {
        return realwindow::Rect{static_cast<int>(std::lround(r[0] * scale)), static_cast<int>(std::lround(r[1] * scale)),
                                static_cast<int>(std::lround(r[2] * scale)), static_cast<int>(std::lround(r[3] * scale))};
    };
    said.bar = scaled(v), said.area = scaled(v + 4);
    return said;
}

// Empties the box typed into: to its end, then a Backspace a code point (and one more).
void emptyTheBox(realwindow::Session& session)
{
    const auto held = session.ask("text", 30).value_or("");
    const std::size_t count = realwindow::codePointsOf(held).size() + 1;
    for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(session.pressKey("Right"));
    for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(session.pressKey("BackSpace"));
    ASSERT_EQ(session.askUntil("text", "", 30).value_or("(no answer)"), "") << "the box could not be emptied";
}

// น้ำ is one character (its last mark, U+0E33, spaces and joins the letter before): a
// Backspace takes it whole and the arrows step over it whole, in the box with the focus.
// Each row starts from an empty box and leaves it empty.
void thaiKeptWhole(realwindow::Session& session)
{
    struct Act {
        std::string typed;
        const char* key = nullptr;
    };
    struct Row {
        const char* what;
        std::vector<Act> acts;
        std::string holds;
    };
    const std::string nam = "\u0E19\u0E49\u0E33"; // น้ำ
    const std::vector<Row> rows = {
        // The letter after the Backspace shows the keys before it were taken.
        {"one Backspace after น้ำ", {{nam}, {"", "BackSpace"}, {"丁"}}, "丁"},
        {"a letter typed one Left from the end of น้ำ", {{nam}, {"", "Left"}, {"丁"}}, "丁" + nam},
        {"a letter typed one Right from the start of น้ำ", {{nam}, {"", "Left"}, {"", "Left"}, {"", "Right"}, {"丁"}},
         nam + "丁"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& act : row.acts) {
            if (act.key) ASSERT_TRUE(session.pressKey(act.key)) << act.key;
            else ASSERT_TRUE(session.type(realwindow::codePointsOf(act.typed))) << session.appErrors();
        }
        EXPECT_EQ(session.askUntil("text", row.holds, 30).value_or("(no answer)"), row.holds);
        emptyTheBox(session);
    }
}

// Ten Hebrew letters pasted into the box with the focus (an empty one), drawn right to
// left: a tap over the second letter from either end puts the caret beside that letter,
// by the box's word (its index: either side of that letter) and by the pixels of the
// caret's bar against the letters' ink. Leaves the box empty.
void hebrewTappedAtBothEnds(realwindow::Session& session)
{
    const std::string hebrew = "\u05D1\u05D3\u05DB\u05DE\u05E1\u05D1\u05D3\u05DB\u05DE\u05E1"; // בדכמס twice
    ASSERT_TRUE(session.paste(hebrew)) << "the display's clipboard was not taken";
    ASSERT_EQ(session.askUntil("text", hebrew, 30).value_or("(no answer)"), hebrew);
    const auto said = caretSaid(session);
    ASSERT_TRUE(said) << "the box tells nothing of its caret";
    // The letters, as runs of columns with ink in the line the caret stands in.
    const realwindow::Rect band{said->area.x, said->bar.y, said->area.width, said->bar.height};
    ASSERT_GT(band.width, 0);
    ASSERT_GT(band.height, 0);
    const auto ink = textInkOf(session.pixels(band));
    std::vector<std::pair<int, int>> letters; // columns [left, right]
    for (int x = 0; x < band.width; ++x) {
        bool any = false;
        for (int y = 0; y < band.height && !any; ++y) any = ink[static_cast<std::size_t>(y * band.width + x)] != 0;
        if (!any) continue;
        if (!letters.empty() && letters.back().second == x - 1) letters.back().second = x;
        else letters.emplace_back(x, x);
    }
    // A letter drawn in two strokes side by side: its nearest runs are one letter.
    while (letters.size() > 10) {
        std::size_t closest = 0;
        for (std::size_t i = 1; i + 1 < letters.size(); ++i)
            if (letters[i + 1].first - letters[i].second < letters[closest + 1].first - letters[closest].second)
                closest = i;
        letters[closest].second = letters[closest + 1].second;
        letters.erase(letters.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
    }
    ASSERT_EQ(letters.size(), 10u) << "the line shows " << letters.size() << " letters' ink, not ten";

    struct End {
        const char* what;
        std::size_t letter;         // the letter tapped, counted from the left as drawn
        std::set<std::size_t> side; // the caret's indexes beside it: the letter's own edges
    };
    // Right to left: the text's first letter is drawn rightmost.
    for (const End& end : {End{"the second letter from the right", 8, {1, 2}}, End{"the second letter from the left", 1, {8, 9}}}) {
        SCOPED_TRACE(end.what);
        const auto [left, right] = letters[end.letter];
        session.tap({band.x + (left + right) / 2, band.y + band.height / 2, 1, 1});
        // The tap is taken at one of the app's turns: asked until the caret stands beside
        // the letter, a while at most.
        std::optional<CaretSaid> now;
        for (int asks = 0; asks < 200; ++asks) {
            now = caretSaid(session);
            if (!now || end.side.count(now->index)) break;
        }
        ASSERT_TRUE(now) << "the box tells nothing of its caret";
        EXPECT_TRUE(end.side.count(now->index)) << "the caret stands at " << now->index << " of 10, not beside the letter tapped";
        // The bar as drawn: its blue columns in the line, beside the letter's ink once the
        // window has drawn the caret's move (looked at again a while at most).
        const realwindow::Rect around{band.x, band.y - 4, band.width, band.height + 8};
        const auto beside = [left = left, right = right](int x) { return x >= left - 4 && x <= right + 4; };
        int bar = -1;
        for (int looks = 0; looks < 100 && !beside(bar); ++looks) {
            // Looked at again after the app's next turn, which draws what moved.
            if (looks) (void)session.ask("box", 30);
            const auto shown = session.pixels(around);
            int barLeft = -1, barRight = -1;
            for (int x = 0; x < around.width; ++x)
                for (int y = 0; y < around.height; ++y)
                    if (caretBlue(shown[static_cast<std::size_t>(y * around.width + x)])) {
                        if (barLeft < 0) barLeft = x;
                        barRight = x;
                    }
            bar = barLeft < 0 ? -1 : (barLeft + barRight) / 2;
        }
        ASSERT_GE(bar, 0) << "no caret's bar shows in the line";
        EXPECT_TRUE(beside(bar)) << "the caret's bar is drawn at " << bar << ", the letter tapped at [" << left << ", "
                                 << right << "]";
        EXPECT_LE(std::abs(now->bar.x + now->bar.width / 2 - band.x - bar), 4)
            << "the box says its caret stands at " << now->bar.x - band.x << ", drawn at " << bar;
        // The next tap a tap of its own, not the second of a double tap: a key the box
        // takes between two taps ends their series (the caret moved is placed anew by it).
        ASSERT_TRUE(session.pressKey("Left"));
        ASSERT_TRUE(caretSaid(session)) << "the box tells nothing of its caret";
    }
    emptyTheBox(session);
}

// A one-line box with the focus, empty: a pasted line end, whatever its form, is one
// space; a pair in three-byte halves is its character; น้ำ is kept whole; a Hebrew line
// takes its taps where they land.
void oneLineBoxTakesLineEndsAndWholeCharacters(realwindow::Session& session)
{
    for (const auto& [what, end] : std::vector<std::pair<const char*, std::string>>{
             {"CR LF", "\r\n"}, {"CR", "\r"}, {"LF", "\n"}, {"U+2028", "\u2028"}, {"U+2029", "\u2029"}}) {
        SCOPED_TRACE(std::string("a pasted ") + what);
        ASSERT_TRUE(session.paste("a" + end + "b")) << "the display's clipboard was not taken";
        EXPECT_EQ(session.askUntil("text", "a b", 30).value_or("(no answer)"), "a b");
        emptyTheBox(session);
    }
    // A character beyond the basic plane as other programs write it, two three-byte
    // halves, comes in as itself.
    ASSERT_TRUE(session.paste("a\xED\xA0\xBD\xED\xB8\x80" "b")) << "the display's clipboard was not taken";
    EXPECT_EQ(session.askUntil("text", "a\U0001F600b", 30).value_or("(no answer)"), "a\U0001F600b");
    emptyTheBox(session);
    thaiKeptWhole(session);
    hebrewTappedAtBothEnds(session);
}

// The search field of the shelf tab, opened and closed again.
void searchFieldTakesWholeCharactersAndLineEnds(realwindow::Session& session)
{
    const auto search = session.findName("search", 30);
    ASSERT_TRUE(search) << session.missed();
    session.tap(*search);
    const auto cancel = session.find("取消", 30);
    ASSERT_TRUE(cancel) << session.missed();
    ASSERT_EQ(session.ask("box"), "yes") << "the search field did not take the focus";
    oneLineBoxTakesLineEndsAndWholeCharacters(session);
    session.tap(*cancel);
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
    thaiKeptWhole(session);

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

    searchFieldTakesWholeCharactersAndLineEnds(*session);

    const auto composer = realwindow::floodComposer(*session, 500);
    EXPECT_EQ(composer.error, "") << session->appErrors();
    EXPECT_TRUE(composer.boxHoldsTyped) << "the composer holds " << composer.boxBytes << " of 1001 bytes";
    EXPECT_GE(composer.tapAnsweredMs, 0) << "the tap on the composer's ✕ after the keys was never answered";

    composerKeysOverWholeCharacters(*session);
}

// Wholly covered by another program's window, the app's window hears it from the display
// (what nothing in it then draws or asks is the headless tests' to see), and shown again
// once uncovered. Closed by its window's close button, the app ends as a program should:
// status 0, so that a check can close it the way a person does and trust the status
// (under the sanitizers too: a leak of the app's own fails here, one of a system library
// is suppressed by name in tests/lsan.supp).
TEST(RealWindowTest, CoveredItIsOutOfSightAndClosedTheAppEndsWithStatusZero)
{
    std::string error;
    auto session = realwindow::Session::start(
        {test::builtProgram("app/folvane"), test::builtProgram("server/folvane-server")}, "phone", error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->ask("display").value_or(""), "shown") << session->appErrors();
    session->cover(true);
    EXPECT_EQ(session->askUntil("display", "covered", 60).value_or(""), "covered") << session->appErrors();
    session->cover(false);
    EXPECT_EQ(session->askUntil("display", "shown", 60).value_or(""), "shown") << session->appErrors();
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

// The feedback box (many lines, at most 1000 UTF-16 units), on the tour's road to it: a
// Hebrew line takes its taps where they land; a character pasted across the limit goes
// whole, none of its start kept (a rainbow flag leaves no white flag, a keycap no bare
// digit), and one that ends at the limit stays whole, one pasted in three-byte halves too.
TEST(RealWindowTest, TheFeedbackBoxKeepsWholeCharactersAtItsLimitAndTapsOnHebrewLandWhereTheyAre)
{
    std::optional<realwindow::TourBox> feedback;
    for (const auto& box : boxesTheTourTypesInto())
        if (box.device == "phone" && box.typed == "很好用") feedback = box;
    ASSERT_TRUE(feedback) << "the tour types into the feedback box no more";
    std::string error;
    auto session = realwindow::Session::start(realWindowPrograms(), "phone", error, feedback->road);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(session->ask("box"), "yes") << "the road put the focus in no box: " << session->appErrors();
    ASSERT_EQ(session->ask("text"), "");

    hebrewTappedAtBothEnds(*session);

    const std::string full = repeated("好", 998);
    struct Row {
        const char* what;
        std::string pasted;
        std::string holds;
    };
    const std::vector<Row> rows = {
        {"998 好 and a rainbow flag", "\U0001F3F3\uFE0F\u200D\U0001F308", full},
        {"998 好 and a keycap one", "1\uFE0F\u20E3", full},
        {"998 好 and é as e and its accent, ending at the limit", "e\u0301", full + "e\u0301"},
        // As other programs write a character beyond the basic plane: two three-byte halves.
        {"998 好 and a grin in three-byte halves, ending at the limit", "\xED\xA0\xBD\xED\xB8\x80",
         full + "\U0001F600"},
    };
    // Each row pasted whole into the empty box (its keeps differ from the empty box, so
    // asking until the box holds them waits for the paste), and the box emptied again.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(session->paste(full + row.pasted)) << "the display's clipboard was not taken";
        const auto held = session->askUntil("text", row.holds, 30).value_or("(no answer)");
        const auto tail = [&](const std::string& text) {
            return text.compare(0, full.size(), full) == 0 ? "998 好 and \"" + text.substr(full.size()) + "\""
                                                            : std::to_string(text.size()) + " bytes";
        };
        EXPECT_TRUE(held == row.holds) << "the box holds " << tail(held) << ", not " << tail(row.holds);
        emptyTheBox(*session);
    }
}

// The tablet's search field, on the tour's road to it: as the phone's.
TEST(RealWindowTest, TheTabletsSearchFieldTakesLineEndsAndWholeCharactersAndTapsOnHebrewLandWhereTheyAre)
{
    std::optional<realwindow::TourBox> search;
    for (const auto& box : boxesTheTourTypesInto())
        if (box.device == "tablet" && box.typed == "诗" && box.focus == "tap-name search") search = box;
    ASSERT_TRUE(search) << "the tour types into the tablet's search field no more";
    std::string error;
    auto session = realwindow::Session::start(realWindowPrograms(), "tablet", error, search->road);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(session->ask("box"), "yes") << "the road put the focus in no box: " << session->appErrors();
    ASSERT_EQ(session->ask("text"), "");
    oneLineBoxTakesLineEndsAndWholeCharacters(*session);
}
