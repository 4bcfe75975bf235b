#include "platform/text/Framesetter.h"
#include "platform/text/Utf16.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/platform/text/ChineseChapter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace text;

namespace {

// The reader's page text: font, kern 1, justified, extra line spacing, paragraph spacing 5.
AttributedString readerText(const std::string& text, double lineSpacing = 6)
{
    TextAttributes a;
    a.font = ui::Font::fontWithName("FZLanTingHei-EL-GBK", 18);
    a.kern = 1;
    ParagraphStyle style;
    style.alignment = TextAlignment::Justified;
    style.lineSpacing = lineSpacing;
    style.paragraphSpacing = 5;
    a.paragraphStyle = style;
    return AttributedString(text, a);
}

std::vector<ns::Range> paginate(const Framesetter& setter, double width, double height, double firstShorter)
{
    std::vector<ns::Range> pages;
    std::size_t start = 0;
    while (start < setter.length()) {
        double h = start == 0 ? height - firstShorter : height;
        Frame frame = setter.frameForRange(start, {0, 0, width, h});
        if (frame.visibleRange().length == 0) break;
        pages.push_back(frame.visibleRange());
        start = frame.visibleRange().max();
    }
    return pages;
}

struct Surface {
    cairo_surface_t* surface;
    explicit Surface(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Surface() { cairo_surface_destroy(surface); }
    std::string bytes()
    {
        cairo_surface_flush(surface);
        auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface));
        return std::string(data, static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                                     static_cast<std::size_t>(cairo_image_surface_get_height(surface)));
    }
    void draw(const Frame& frame, double scale)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        ui::GraphicsContext context(cr, scale);
        frame.draw(context);
        cairo_destroy(cr);
    }
};

} // namespace

TEST(Framesetter, PagesTileAChineseChapterExactly)
{
    std::string chapter = test::chineseChapter();
    Framesetter setter(readerText(chapter));
    ASSERT_GT(setter.length(), 2000u);
    auto pages = paginate(setter, 345, 560, 90);
    ASSERT_GT(pages.size(), 3u);
    std::size_t next = 0;
    for (auto& page : pages) {
        EXPECT_EQ(page.location, next);
        EXPECT_GT(page.length, 0u);
        next = page.max();
    }
    EXPECT_EQ(next, setter.length());

    // Every frame's lines tile its range, stay inside the box and go down the page.
    std::size_t start = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        double h = p == 0 ? 470 : 560;
        Frame frame = setter.frameForRange(start, {0, 0, 345, h});
        std::size_t at = start;
        double lastBaseline = -1;
        for (auto& line : frame.lines()) {
            EXPECT_EQ(line.range.location, at);
            at = line.range.max();
            EXPECT_GT(line.origin.y, lastBaseline);
            lastBaseline = line.origin.y;
            EXPECT_LE(line.origin.y + line.descent, h + 1e-6);
            EXPECT_LE(line.origin.x + line.width, 345 + 0.5);
        }
        EXPECT_EQ(at, pages[p].max());
        EXPECT_LE(frame.usedHeight(), h + 1e-6);
        start = at;
    }
    // The text of the pages put together is the chapter.
    std::string joined;
    for (auto& page : pages) joined += utf16Substring(chapter, page);
    EXPECT_EQ(joined, chapter);
}

TEST(Framesetter, APageSetOnItsOwnShowsTheSameLines)
{
    // The page view lays out only its page's text in the same box: it must fit whole,
    // with the line breaks the paginator found.
    AttributedString chapter = readerText(test::chineseChapter());
    Framesetter setter(chapter);
    std::size_t start = 0;
    for (int page = 0; start < setter.length(); ++page) {
        ui::Rect box{0, 0, 345, page == 0 ? 470.0 : 560.0};
        Frame frame = setter.frameForRange(start, box);
        ASSERT_GT(frame.visibleRange().length, 0u);
        Frame alone = Framesetter(chapter.attributedSubstring(frame.visibleRange())).frame(box);
        EXPECT_EQ(alone.visibleRange().length, frame.visibleRange().length) << "page " << page;
        ASSERT_EQ(alone.lines().size(), frame.lines().size()) << "page " << page;
        for (std::size_t i = 0; i < alone.lines().size(); ++i) {
            EXPECT_EQ(alone.lines()[i].range.location + start, frame.lines()[i].range.location);
            EXPECT_DOUBLE_EQ(alone.lines()[i].origin.y, frame.lines()[i].origin.y);
        }
        start = frame.visibleRange().max();
    }
}

TEST(Framesetter, TheShorterFirstPageHoldsLess)
{
    Framesetter setter(readerText(test::chineseChapter()));
    Frame full = setter.frame({0, 0, 345, 560});
    Frame shorter = setter.frame({0, 0, 345, 470});
    EXPECT_LT(shorter.visibleRange().length, full.visibleRange().length);
    EXPECT_LT(shorter.lines().size(), full.lines().size());
    // The second page of a paginated chapter uses the full height again.
    Frame second = setter.frameForRange(shorter.visibleRange().max(), {0, 0, 345, 560});
    EXPECT_GE(second.lines().size(), full.lines().size() - 1);

    // A text that fits the first, shortened box is one page.
    Framesetter small(readerText("\xE3\x80\x80\xE3\x80\x80兰叶春葳蕤，桂华秋皎洁。\n"));
    auto pages = paginate(small, 345, 560, 90);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (ns::Range{0, small.length()}));
}

TEST(Framesetter, ABoxTooSmallForOneLineGivesAnEmptyRange)
{
    Framesetter setter(readerText(test::chineseChapter(3)));
    for (ui::Rect r : {ui::Rect{0, 0, 345, 5}, ui::Rect{0, 0, 0, 560}, ui::Rect{0, 0, 345, 0}, ui::Rect{0, 0, -1, -1}}) {
        Frame frame = setter.frameForRange(7, r);
        EXPECT_EQ(frame.visibleRange(), (ns::Range{7, 0}));
        EXPECT_TRUE(frame.lines().empty());
    }
    EXPECT_EQ(setter.frameForRange(setter.length() + 10, {0, 0, 345, 560}).visibleRange(), (ns::Range{setter.length(), 0}));
    EXPECT_TRUE(paginate(setter, 345, 560, 556).empty()); // pagination stops instead of looping
}

TEST(Framesetter, AStartInsideALineBeginsAFreshLineThere)
{
    std::string chapter = test::chineseChapter(6);
    Framesetter setter(readerText(chapter));
    Frame whole = setter.frame({0, 0, 345, 2000});
    ASSERT_GT(whole.lines().size(), 3u);
    std::size_t start = whole.lines()[1].range.location + 3;
    Frame frame = setter.frameForRange(start, {0, 0, 345, 560});
    ASSERT_FALSE(frame.lines().empty());
    EXPECT_EQ(frame.lines()[0].range.location, start);
    std::size_t at = start;
    for (auto& line : frame.lines()) {
        EXPECT_EQ(line.range.location, at);
        at = line.range.max();
    }
    EXPECT_EQ(at, frame.visibleRange().max());
    // Inside the surrogate pair: the frame starts at the pair.
    std::size_t emoji = utf16IndexForUtf8Offset(chapter, chapter.find("\xF0\x9F\x98\x80"));
    EXPECT_EQ(setter.frameForRange(emoji + 1, {0, 0, 345, 560}).visibleRange().location, emoji);
}

TEST(Framesetter, LinesReportOriginAscentDescentAndRange)
{
    Framesetter setter(readerText("甲乙丙\n丁戊\n", 0));
    Frame frame = setter.frame({10, 20, 300, 200});
    ASSERT_EQ(frame.lines().size(), 2u);
    const auto& a = frame.lines()[0];
    const auto& b = frame.lines()[1];
    EXPECT_EQ(a.range, (ns::Range{0, 4})); // the line break belongs to its line
    EXPECT_EQ(b.range, (ns::Range{4, 3}));
    EXPECT_DOUBLE_EQ(a.origin.x, 10);
    EXPECT_DOUBLE_EQ(a.origin.y, 20 + a.ascent);
    EXPECT_GT(a.ascent, 10);
    EXPECT_GT(a.descent, 2);
    // Paragraph spacing 5 between the two paragraphs.
    EXPECT_NEAR(b.origin.y - b.ascent, a.origin.y + a.descent + 5, 1e-9);
}

TEST(Framesetter, SpacingKernAndJustificationTakeEffect)
{
    std::string chapter = test::chineseChapter(4);
    auto height = [&](const AttributedString& s) { return Framesetter(s).suggestFrameSize({345, 0}).height; };
    auto lineCount = [&](const AttributedString& s) { return Framesetter(s).frame({0, 0, 345, 1e6}).lines().size(); };

    AttributedString base = readerText(chapter, 0);
    AttributedString spaced = readerText(chapter, 8);
    std::size_t lines = lineCount(base);
    ASSERT_EQ(lineCount(spaced), lines);
    EXPECT_NEAR(height(spaced) - height(base), 8.0 * double(lines - 1), 1e-6);

    AttributedString noParagraphSpacing = base;
    ParagraphStyle style = *base.runs()[0].attributes.paragraphStyle;
    style.paragraphSpacing = 0;
    TextAttributes change;
    change.paragraphStyle = style;
    noParagraphSpacing.addAttributes(change, {0, base.length()});
    EXPECT_NEAR(height(base) - height(noParagraphSpacing), 5.0 * 3, 1e-6); // four paragraphs, three gaps

    TextAttributes zero;
    zero.kern = 0;
    // A point between characters takes room: fewer characters on a line.
    std::string ideographs;
    for (int i = 0; i < 8; ++i) ideographs += "天地玄黄宇宙洪荒";
    AttributedString kerned = readerText(ideographs, 0), unkerned = kerned;
    unkerned.addAttributes(zero, {0, unkerned.length()});
    auto firstLine = [](const AttributedString& s) { return Framesetter(s).frame({0, 0, 345, 100}).lines().at(0).range.length; };
    EXPECT_EQ(firstLine(unkerned), 19u); // 18 points each in 345
    EXPECT_EQ(firstLine(kerned), 18u);   // 19 points each

    // Justified lines (all but a paragraph's last) reach the right edge; left-aligned ones need not.
    std::string words = "The quick brown fox jumps over the lazy dog and keeps running far away from home.";
    AttributedString justified = readerText(words, 0);
    AttributedString left = justified;
    style.alignment = TextAlignment::Left;
    change.paragraphStyle = style;
    left.addAttributes(change, {0, left.length()});
    Frame j = Framesetter(justified).frame({0, 0, 200, 500});
    Frame l = Framesetter(left).frame({0, 0, 200, 500});
    ASSERT_GT(j.lines().size(), 1u);
    ASSERT_EQ(j.lines().size(), l.lines().size());
    EXPECT_NEAR(j.lines()[0].width, 200, 1.0);
    EXPECT_LT(l.lines()[0].width, j.lines()[0].width - 1);

    // Centred text moves in from the left edge.
    style.alignment = TextAlignment::Center;
    change.paragraphStyle = style;
    AttributedString centred("甲乙", change);
    Frame c = Framesetter(centred).frame({0, 0, 300, 100});
    ASSERT_EQ(c.lines().size(), 1u);
    EXPECT_NEAR(c.lines()[0].origin.x, (300 - c.lines()[0].width) / 2, 1.0);
}

TEST(Framesetter, LineHeightLimitsAndIndent)
{
    TextAttributes a;
    a.font = ui::Font::systemFontOfSize(20);
    ParagraphStyle style;
    style.maximumLineHeight = 15;
    style.firstLineHeadIndent = 40;
    a.paragraphStyle = style;
    Frame frame = Framesetter(AttributedString("兰叶春葳蕤，桂华秋皎洁。欣欣此生意，自尔为佳节。", a)).frame({0, 0, 150, 500});
    ASSERT_GT(frame.lines().size(), 1u);
    for (auto& line : frame.lines()) EXPECT_NEAR(line.ascent + line.descent, 15, 1e-9);
    EXPECT_NEAR(frame.lines()[0].origin.x, 40, 1e-9);
    EXPECT_NEAR(frame.lines()[1].origin.x, 0, 1e-9);
}

TEST(Framesetter, RedrawIsIdenticalAndDrawsSomething)
{
    Framesetter setter(readerText(test::chineseChapter(8)));
    Frame frame = setter.frameForRange(0, {0, 0, 345, 470});
    Surface one(345 * 2, 560 * 2), two(345 * 2, 560 * 2), blank(345 * 2, 560 * 2);
    one.draw(frame, 2);
    two.draw(setter.frameForRange(0, {0, 0, 345, 470}), 2);
    EXPECT_EQ(one.bytes(), two.bytes());
    EXPECT_NE(one.bytes(), blank.bytes());
    Surface again(345 * 2, 560 * 2);
    again.draw(frame, 2);
    EXPECT_EQ(one.bytes(), again.bytes());
}

TEST(Framesetter, DrawsAttachmentsAndColours)
{
    TextAttributes a;
    a.font = ui::Font::systemFontOfSize(17);
    a.foregroundColor = ui::Color::rgba(0, 0, 1);
    AttributedString s("会员", a);
    s.append(AttributedString::withAttachment({ui::Image::solidColor(ui::Color::rgba(1, 0, 0), {20, 10}), {20, 10}}, a));
    Frame frame = Framesetter(s).frame({0, 0, 200, 40});
    Surface surface(200, 40);
    surface.draw(frame, 1);
    std::string px = surface.bytes();
    int stride = cairo_image_surface_get_stride(surface.surface);
    bool red = false, blue = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            auto* p = reinterpret_cast<const unsigned char*>(px.data() + y * stride + x * 4); // BGRA
            if (p[3] == 255 && p[2] == 255 && p[0] == 0) red = true;
            if (p[3] > 200 && p[0] > 200 && p[2] == 0) blue = true;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
}

TEST(Framesetter, OddTextStillTiles)
{
    // CR LF and CR breaks, malformed bytes, NUL and a lone surrogate's bytes.
    std::string odd = std::string("甲\r\n乙\r丙\xFF\xFE丁") + '\0' + "戊\xED\xA0\x80己\xE4\xB8";
    Framesetter setter(readerText(odd));
    std::size_t start = 0;
    int pages = 0;
    while (start < setter.length()) {
        Frame frame = setter.frameForRange(start, {0, 0, 40, 60});
        ASSERT_GT(frame.visibleRange().length, 0u);
        std::size_t at = start;
        for (auto& line : frame.lines()) {
            EXPECT_EQ(line.range.location, at);
            at = line.range.max();
        }
        start = frame.visibleRange().max();
        ++pages;
    }
    EXPECT_EQ(start, setter.length());
    EXPECT_GE(pages, 2);
    EXPECT_EQ(Framesetter(readerText("甲\r\n乙\r丙")).frame({0, 0, 300, 300}).lines().size(), 3u);
}

TEST(Framesetter, LabelLineLimit)
{
    TextAttributes a;
    ParagraphStyle style;
    style.lineBreakMode = LineBreakMode::TruncatingTail;
    a.paragraphStyle = style;
    AttributedString s("江湖多风波，舟楫恐失坠。出门搔白首，若负平生志。冠盖满京华，斯人独憔悴。", a);
    Framesetter setter(s, 2);
    Frame frame = setter.frame({0, 0, 120, 500});
    ASSERT_EQ(frame.lines().size(), 2u);
    EXPECT_LE(frame.lines()[1].width, 120); // the rest is folded into "…"

    style.lineBreakMode = LineBreakMode::WordWrap; // cut without the ellipsis
    a.paragraphStyle = style;
    Frame cut = Framesetter(AttributedString(s.string(), a), 2).frame({0, 0, 120, 500});
    ASSERT_EQ(cut.lines().size(), 2u);
    EXPECT_LT(cut.visibleRange().length, s.length());
}

namespace {

// The pieces of ink of a drawing (pixels touching side by side or corner to corner),
// top to bottom: for each, its columns {first, last} and its top row.
struct InkPiece {
    int first, last, top;
};
std::vector<InkPiece> inkPieces(Surface& s)
{
    cairo_surface_flush(s.surface);
    const unsigned char* data = cairo_image_surface_get_data(s.surface);
    const int stride = cairo_image_surface_get_stride(s.surface), width = cairo_image_surface_get_width(s.surface),
              height = cairo_image_surface_get_height(s.surface);
    auto inked = [&](int x, int y) { return data[y * stride + x * 4 + 3] > 64; };
    std::vector<char> seen(static_cast<std::size_t>(width * height), 0);
    std::vector<InkPiece> pieces;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!inked(x, y) || seen[y * width + x]) continue;
            InkPiece piece{x, x, y};
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[y * width + x] = 1;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                piece.first = std::min(piece.first, px);
                piece.last = std::max(piece.last, px);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[ny * width + nx] || !inked(nx, ny)) continue;
                        seen[ny * width + nx] = 1;
                        todo.push_back({nx, ny});
                    }
            }
            pieces.push_back(piece);
        }
    return pieces; // found row by row: sorted by top
}

} // namespace

// A combining mark is drawn on the letter it follows, as drawn on the screen: the ink
// above the letter (the mark's) is centred over the letter's own ink, whether the
// text's face seats the mark (a Latin e) or has no place for it (a bullet in a Chinese
// face, which drew the marks of the kaomoji "(๑•̀ㅂ•́)" over the next letter; a middle
// dot, whose grave the Latin face left over the letter before).
TEST(Framesetter, AMarkIsDrawnOnItsLetter)
{
    TextAttributes a;
    a.font = ui::Font::systemFontOfSize(15);
    constexpr double kScale = 2;
    for (const char* marked : {"•\xCC\x80", "•\xCC\x81", "e\xCC\x81", "o\xCC\x80", "a\xCC\x82", "\xC2\xB7\xCC\x80"}) {
        SCOPED_TRACE(marked);
        Surface s(300, 80);
        s.draw(Framesetter(AttributedString(marked, a)).frame({0, 0, 150, 40}), kScale);
        // The mark is the topmost piece of ink, its letter the one below.
        const auto pieces = inkPieces(s);
        ASSERT_EQ(pieces.size(), 2u) << "a mark apart from its letter";
        const InkPiece mark = pieces.front(), letter = pieces.back();
        const double markMiddle = (mark.first + mark.last) / 2.0, letterMiddle = (letter.first + letter.last) / 2.0;
        EXPECT_NEAR(markMiddle, letterMiddle, 2.5 * kScale) << "letter ink " << letter.first << ".." << letter.last
                                                            << ", mark ink " << mark.first << ".." << mark.last;
    }
}

// Only a marked cluster changes its face: the letters after it, and a line without
// marks, keep their widths.
TEST(Framesetter, MarksLeaveTheirNeighboursAlone)
{
    TextAttributes a;
    a.font = ui::Font::systemFontOfSize(15);
    auto width = [&](const std::string& text) {
        const Frame frame = Framesetter(AttributedString(text, a)).frame({0, 0, 300, 40});
        return frame.lines().empty() ? 0.0 : frame.lines().front().width;
    };
    // The marked cluster's own width aside, the letters after it are as wide as ever.
    EXPECT_NEAR(width("•\xCC\x80ㅂ你好 word") - width("•\xCC\x80"), width("ㅂ你好 word"), 0.01);
    EXPECT_NEAR(width("•ㅂ你好 word") - width("•"), width("ㅂ你好 word"), 0.01);
}

// The marks on a letter are found where they are drawn: a mark whose ink lies beside its
// letter (over the next letter, or the one before) is named with its letter, whatever
// face draws it; one drawn on its letter is not. With the faces' placing off (each
// cluster in the text's own face, left where that face puts it), a Chinese face leaves
// accents and enclosing marks beside letters it has no place for them on; with it on,
// every mark sits on its letter, in a Chinese, a serif and a Latin face alike.
TEST(Framesetter, MarksOffTheirLettersAreNamedAndNoneIsLeftSo)
{
    struct Case {
        const char* text;
        const char* offUnseated; // in the Chinese face, placing off
    };
    const std::vector<Case> cases = {
        {"(๑•\xCC\x80ㅂ•\xCC\x81)و✧", "•\xCC\x80•\xCC\x81"},
        {"你\xCC\x80好", "你\xCC\x80"},
        {"1\xCC\x80" "2", "1\xCC\x80"},
        {"x\xCC\xA7y", "x\xCC\xA7"},
        {"e\xCC\x81t\xC3\xA9", ""}, // an accent the face composes, and é itself
        {"a\xE2\x83\x9D" "b", ""},     // a circle around a, where the face leaves it
        {"\xD7\xA9\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D", ""}, // Hebrew points, right to left
    };
    auto off = [](const char* text, const std::string& face) {
        TextAttributes a;
        a.font = ui::Font::systemFontOfSize(15);
        a.font->name = face;
        return Framesetter(AttributedString(text, a)).frame({0, 0, 300, 40}).marksOffTheirLetters();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout::setSeatsMarks(false);
        const std::string unseated = off(c.text, "");
        TextLayout::setSeatsMarks(true);
        EXPECT_EQ(unseated, c.offUnseated);
        for (const char* face : {"", "FZShuSong-Z01S", "Noto Sans"}) EXPECT_EQ(off(c.text, face), "") << "in " << face;
    }
}
