/*
 * Drives the table cell that shows one page of a chapter and checks its frames, paragraph markers,
 * guide line, taps and drawn pixels. A page goes in by a fixed order: settings and direction, then
 * the index of the page's first paragraph, then the text, and then a layout pass, after which the
 * tests read the markers. Page texts and indexes come from a real paginator built from the same
 * settings, so cell and paginator have to agree on where paragraphs end. Comment counts may come
 * later and show after a reload and another layout pass.
 */
#include "reader/engine/TJReaderCell.h"

#include "core/store/QMCommonManager.h"
#include "frame/kit/TJRoundButton.h"
#include "platform/foundation/Device.h"
#include "platform/render/Renderer.h"
#include "platform/render/UIDriver.h"
#include "platform/text/Utf16.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "reader/comments/TJDanmuNumber.h"
#include "tests/reader/engine/PageTestSupport.h"
#include "tests/support/FolvaneTest.h"

#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr const char* kLocked = "此章节是VIP章节，订阅之后才能阅读";
constexpr const char* kTitle = "第一章 夜来";

// Writes each call down as a word, in order. Tests compare the whole list, so a second or an
// unexpected call fails as well as a missing one.
class RecordingCellDelegate : public TJReaderCellDelegate {
public:
    void turnOverPreviousPage() override { calls.push_back("previous"); }
    void turnOverNextPage() override { calls.push_back("next"); }
    void showTopAndBottomTools() override { calls.push_back("tools"); }
    void presentPostTsukkomiViewControllerWithParagraphIndex(const std::string& index) override
    {
        calls.push_back("paragraph " + index);
    }
    std::vector<std::string> calls;
};

class TJReaderCellTest : public test::FolvaneTest {
protected:
    // One test switches the shared device to a tablet. Resetting it here rather than at that
    // test's end also covers an ASSERT that leaves the test early.
    ~TJReaderCellTest() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }

    // Direction 1 is the scrolling mode, 2 turns pages by taps and 0 is the sideways mode. The
    // geometry is read at the time of the call, so a test that changes the device or the side of
    // the counts must do so before.
    TJReaderCell::Ptr makeCell(std::uint64_t direction = 1)
    {
        auto cell = TJReaderCell::create("TJReaderCell");
        cell->readerSetter = setter;
        cell->delegate = delegate;
        cell->setDirection(direction);
        const TJPageGeometry g = TJPageGeometry::current();
        cell->setFrame({0, 0, g.screenWidth, g.textBoxHeight});
        return cell;
    }

    // Shows page `page` of `p` as the page engine does.
    static void showPage(const TJReaderCell::Ptr& cell, const TJPaginateManager& p, std::size_t page)
    {
        // The markers are numbered on from this index, so it is set before the text and the layout
        // pass; otherwise a reused cell would count from the page it showed before.
        cell->firstParagraphIndex = p.firstParagraphIndex(page);
        cell->refreshCellWithContentText(p.stringOfPage(page), kTitle, page == 0, page + 1 == p.pageCount());
        cell->layoutIfNeeded();
    }

    // The paragraph numbers the page's markers open.
    static std::vector<int> markerNumbers(const TJReaderCell& cell)
    {
        // An identifier such as "paragraph-12" gives 12. These numbers start at 1, whereas
        // firstParagraphIndex starts at 0.
        std::vector<int> numbers;
        for (const auto& marker : cell.buttonArray())
            numbers.push_back(std::stoi(marker->accessibilityIdentifier().substr(std::string("paragraph-").size())));
        return numbers;
    }

    static TJReaderCell::TsukkomiDict counts(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        // The keys are paragraph numbers written as text and counted from 1, the same numbers the
        // markers carry.
        TJReaderCell::TsukkomiDict dict;
        for (const auto& [paragraph, count] : entries) dict[paragraph] = std::make_shared<TJDanmuNumber>(paragraph, count);
        return dict;
    }

    std::shared_ptr<TJReaderSetter> setter = pagetest::defaultSetter();
    // The fixture keeps its own pointer, so the recorded calls can still be read after a test has
    // reset the cell's delegate.
    std::shared_ptr<RecordingCellDelegate> delegate = std::make_shared<RecordingCellDelegate>();
};

// For each page, the numbers (from 1, non-empty paragraphs only) of the paragraphs
// whose last character lies on it: a simple model of what the markers must open.
std::vector<std::vector<int>> paragraphsEndingOnPages(const std::string& text, const TJPaginateManager& p)
{
    // Walks the text once with a byte index and a UTF-16 index side by side. For "甲乙\n\n丙" the
    // first break, at unit 2, places paragraph 1; the second ends a blank line and places nothing;
    // the end of the text places paragraph 2 at unit 4.
    std::vector<std::vector<int>> pages(p.pageCount());
    auto place = [&](std::size_t last, int number) {
        for (std::size_t page = 0; page < p.pageCount(); ++page)
            if (p.rangOfPage(page).contains(last)) pages[page].push_back(number);
    };
    int number = 0;
    // Whether the current line has any character besides a carriage return; a line without one
    // gets no number, as in the paginator.
    bool pieceHasText = false;
    std::size_t unit = 0; // UTF-16 index of the current character
    for (std::size_t i = 0; i < text.size();) {
        // At least one byte, so that the loop moves on whatever length is reported for the
        // character.
        const std::size_t bytes = std::max<std::size_t>(1, text::utf8CharacterLength(text, i));
        if (text[i] == '\n') {
            // The line break counts as the paragraph's last character, so a paragraph is placed on
            // the page that holds its break.
            if (pieceHasText) place(unit, ++number);
            pieceHasText = false;
        } else if (text[i] != '\r') {
            pieceHasText = true;
        }
        // Four UTF-8 bytes encode a character outside the BMP, which takes a surrogate pair, two
        // units, in UTF-16; shorter sequences take one.
        unit += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    // A last paragraph without a line break: `unit` now equals the text's length, so its last
    // character is one before. A text that ends with a break has nothing left to place here.
    if (pieceHasText) place(unit - 1, ++number);
    return pages;
}

TEST_F(TJReaderCellTest, MarkersNumberParagraphsAsThePaginatorAcrossPages)
{
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t font;
    };
    const Case cases[] = {
        {"plain", pagetest::chapterText(50), 16},
        {"blank lines between paragraphs", pagetest::chapterText(50, "\n\n"), 16},
        {"blank lines and CRLF, larger font", "\r\n\r\n" + pagetest::chapterText(50, "\r\n\r\n\r\n"), 22},
        {"ends with a line break", pagetest::chapterText(30) + "\n", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paginator and cell both read this setter, so the font must be set before either is made;
        // with two different fonts their line breaks would not match.
        setter->font = c.font;
        auto p = pagetest::paginator(*setter);
        p->paginateChapter(pagetest::chapter(c.text));
        ASSERT_GT(p->pageCount(), 3u);
        const auto expected = paragraphsEndingOnPages(c.text, *p);
        // One cell shows all the pages in turn, so markers left over from the page before would
        // fail the comparison.
        auto cell = makeCell();
        // Collects the numbers over all pages. A paragraph that runs across a page break has its
        // marker only where it ends; one on both pages would read as 1, 2, 2, 3.
        std::vector<int> all;
        for (std::size_t page = 0; page < p->pageCount(); ++page) {
            showPage(cell, *p, page);
            EXPECT_EQ(markerNumbers(*cell), expected[page]) << "page " << page;
            for (int n : markerNumbers(*cell)) all.push_back(n);
        }
        // Every paragraph has exactly one marker, in order.
        ASSERT_FALSE(all.empty());
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int>(i) + 1);
    }
}

TEST_F(TJReaderCellTest, MarkerShowsTheCountOrASmallDot)
{
    auto p = pagetest::paginator(*setter);
    p->paginateChapter(pagetest::chapter("甲乙丙\n丁戊\n己庚\n辛\n壬癸"));
    auto cell = makeCell();
    cell->setTsukkomiDict(counts({{"1", "5"}, {"2", "120"}, {"3", "99"}}));
    // Works on a copy and sets the whole dictionary again. Paragraph 4 then has an entry without a
    // record and paragraph 5 no entry at all; both must look the same.
    auto dict = *cell->tsukkomiDict();
    dict["4"] = nullptr; // an entry without a record counts as none
    cell->setTsukkomiDict(dict);
    showPage(cell, *p, 0);
    ASSERT_EQ(cell->buttonArray().size(), 5u);

    struct Expect {
        const char* title;
        double radius;
        ui::Color colour;
    };
    // 99 is still written out and 120 becomes "99+", so the cut lies above 99. A marker with a
    // count has radius 9 and the large colour, one without has radius 5, the small colour and no
    // title.
    const Expect expected[] = {
        {"5", 9, *setter->largeButtonColor},
        {"99+", 9, *setter->largeButtonColor},
        {"99", 9, *setter->largeButtonColor},
        {"", 5, *setter->buttonColor},
        {"", 5, *setter->buttonColor},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& marker = cell->buttonArray()[i];
        EXPECT_EQ(marker->currentTitle(), expected[i].title) << i;
        EXPECT_EQ(marker->radius, expected[i].radius) << i;
        EXPECT_EQ(marker->roundColor, expected[i].colour) << i;
        // The frame is 40 by 20 for both kinds of marker; only the disc drawn inside it changes
        // its size.
        EXPECT_EQ(marker->frame().size, (ui::Size{40, 20}));
        EXPECT_EQ(marker->titleLabel()->font(), ui::Font::fontWithName("FZLanTingHei-EL-GBK", 10));
        EXPECT_EQ(marker->titleColorForState(ui::ControlStateNormal),
                  i < 3 ? *setter->largeButtonTitileColor : ui::Color::white());
    }

    // Counts that arrive later show after a reload; before, the page shows none.
    auto later = makeCell();
    showPage(later, *p, 0);
    EXPECT_EQ(later->buttonArray()[0]->currentTitle(), "");
    later->setTsukkomiDict(counts({{"1", "7"}}));
    later->reloadData();
    later->layoutIfNeeded();
    // The list is asked for again after the reload instead of holding on to a marker from before.
    ASSERT_EQ(later->buttonArray().size(), 5u);
    EXPECT_EQ(later->buttonArray()[0]->currentTitle(), "7");
}

TEST_F(TJReaderCellTest, GuideLinePausesAroundEveryMarker)
{
    auto p = pagetest::paginator(*setter);
    p->paginateChapter(pagetest::chapter("甲乙丙\n丁戊\n己庚"));
    auto cell = makeCell();
    cell->setTsukkomiDict(counts({{"2", "3"}}));
    showPage(cell, *p, 0);
    ASSERT_EQ(cell->buttonArray().size(), 3u);
    const auto& lines = cell->lineArray();
    // Three markers cut the line into four pieces: one above each marker and one below the last.
    ASSERT_EQ(lines.size(), 4u);
    // 355, the middle of the markers: they are 40 points wide and start at 375 - 40 = 335.
    const double x = 375 - 20;
    // Each gap is the marker's radius and 2 points more: 5 + 2 = 7 for a dot and 9 + 2 = 11 for
    // paragraph 2, the only one with a count.
    const double gaps[] = {7, 11, 7};
    // The top of the next piece. It starts at the page's top edge and then moves to just below
    // each marker, so the pieces are checked in order without overlap.
    double from = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double centre = cell->buttonArray()[i]->frame().midY();
        EXPECT_EQ(lines[i].from, (ui::Point{x, from})) << i;
        EXPECT_EQ(lines[i].to, (ui::Point{x, centre - gaps[i]})) << i;
        from = centre + gaps[i];
    }
    EXPECT_EQ(lines[3].from, (ui::Point{x, from}));
    EXPECT_EQ(lines[3].to, (ui::Point{x, cell->readerView()->bounds().size.height}));
}

TEST_F(TJReaderCellTest, LayoutFollowsTheCountSideAndTheDevice)
{
    struct Case {
        bool pad;
        bool countsLeft;
        double textX, markerX, lineX;
    };
    // The line runs through the middle of the 40 point markers, 20 points right of markerX: 335
    // and 355 on the phone, 713 and 733 on the tablet. With the counts on the left the text box
    // moves right to make room, from 10 to 40 and from 50 to 100.
    const Case cases[] = {
        {false, false, 10, 375 - 40, 375 - 20},
        {false, true, 40, 0, 20},
        {true, false, 50, 768 - 55, 768 - 35},
        {true, true, 100, 15, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pad ? "tablet" : "phone") << (c.countsLeft ? ", left" : ", right"));
        ns::Device::current().setIdiom(c.pad ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
        // Device and side must both be set before the geometry is read and the cell is made, since
        // the expected frames are taken from that geometry.
        QMCommonManager::setBarrageLeftOrRight(c.countsLeft);
        const TJPageGeometry g = TJPageGeometry::current();
        auto p = pagetest::paginator(*setter);
        p->paginateChapter(pagetest::chapter(pagetest::chapterText(4)));
        auto cell = makeCell();
        showPage(cell, *p, 0);
        EXPECT_EQ(cell->readerView()->frame(), (ui::Rect{c.textX, 0, g.textBoxWidth, g.textBoxHeight}));
        EXPECT_EQ(cell->titleLabel()->frame(), (ui::Rect{c.textX, 0, g.textBoxWidth, 90}));
        // The message gets the upper two thirds of the text box, not its full height.
        EXPECT_EQ(cell->messageLabel()->frame(), (ui::Rect{c.textX, 0, g.textBoxWidth, g.textBoxHeight * 2 / 3}));
        // Without a marker the loop below would check nothing and still pass.
        ASSERT_FALSE(cell->buttonArray().empty());
        for (const auto& marker : cell->buttonArray()) EXPECT_EQ(marker->frame().origin.x, c.markerX);
        for (const auto& line : cell->lineArray()) {
            EXPECT_EQ(line.from.x, c.lineX);
            EXPECT_EQ(line.to.x, c.lineX);
        }
    }
}

TEST_F(TJReaderCellTest, TitleOnlyOnTheFirstPage)
{
    auto p = pagetest::paginator(*setter);
    p->paginateChapter(pagetest::chapter(pagetest::chapterText(40)));
    ASSERT_GT(p->pageCount(), 1u);
    auto cell = makeCell();
    showPage(cell, *p, 0);
    EXPECT_FALSE(cell->titleLabel()->isHidden());
    EXPECT_EQ(cell->titleLabel()->text(), kTitle);
    EXPECT_EQ(cell->titleLabel()->font(), ui::Font::fontWithName("FZLanTingHei-EL-GBK", 24));
    EXPECT_EQ(cell->titleLabel()->textColor(), *setter->wordColor);
    const auto& first = cell->readerView()->ctFrame().lines().front();
    // y grows downwards, so a line's top is its baseline less its ascent. On the first page it
    // must stay clear of the 90 points kept for the title; on the next page the text starts within
    // the first 10 points.
    EXPECT_GE(first.origin.y - first.ascent, 90);

    showPage(cell, *p, 1);
    EXPECT_TRUE(cell->titleLabel()->isHidden());
    const auto& second = cell->readerView()->ctFrame().lines().front();
    EXPECT_LT(second.origin.y - second.ascent, 10);
}

TEST_F(TJReaderCellTest, MessageReplacesThePageAndStaysOnReload)
{
    auto p = pagetest::paginator(*setter);
    p->paginateChapter(pagetest::chapter(pagetest::chapterText(20)));
    auto cell = makeCell();
    showPage(cell, *p, 0);
    ASSERT_FALSE(cell->buttonArray().empty());

    cell->showErrorMessage(kLocked);
    cell->layoutIfNeeded();
    // The page's views leave the view tree here and are not just hidden, unlike the title on later
    // pages, which is hidden.
    EXPECT_EQ(cell->readerView()->superview(), nullptr);
    EXPECT_EQ(cell->titleLabel()->superview(), nullptr);
    EXPECT_EQ(cell->messageLabel()->superview(), cell->contentView());
    EXPECT_EQ(cell->messageLabel()->text(), kLocked);
    EXPECT_EQ(cell->messageLabel()->textAlignment(), text::TextAlignment::Center);
    EXPECT_TRUE(cell->buttonArray().empty());
    EXPECT_TRUE(cell->lineArray().empty());

    // New counts reload every visible cell: a message cell keeps its message and does
    // not bring back the page it showed before.
    cell->setTsukkomiDict(counts({{"1", "4"}}));
    cell->reloadData();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->messageLabel()->superview(), cell->contentView());
    EXPECT_EQ(cell->readerView()->superview(), nullptr);
    EXPECT_TRUE(cell->buttonArray().empty());

    // Reused for a page again.
    showPage(cell, *p, 1);
    // Showing a page has to undo all that the message did: the message label goes, and the reader
    // view and the markers come back.
    EXPECT_EQ(cell->messageLabel()->superview(), nullptr);
    EXPECT_EQ(cell->readerView()->superview(), cell->contentView());
    EXPECT_FALSE(cell->buttonArray().empty());
}

TEST_F(TJReaderCellTest, TappingAMarkerOpensItsParagraph)
{
    auto p = pagetest::paginator(*setter);
    p->paginateChapter(pagetest::chapter(pagetest::chapterText(40)));
    // A page that starts inside a paragraph: its first marker is that paragraph's.
    std::size_t page = 1;
    while (page < p->pageCount() && p->stringOfPage(page - 1).back() == '\n') ++page;
    // The search above skips pages that follow a line break and so start a new paragraph. If no
    // page starts inside a paragraph, the test stops here instead of reading past the last page.
    ASSERT_LT(page, p->pageCount());

    auto window = ui::Window::create();
    // Tap mode, where a touch on the page would also turn it or open the tools; the touch on a
    // marker must give the paragraph call alone.
    auto cell = makeCell(2);
    cell->setFrame({0, 40, 375, TJPageGeometry::current().textBoxHeight});
    window->addSubview(cell);
    showPage(cell, *p, page);
    window->layoutIfNeeded();
    ASSERT_GE(cell->buttonArray().size(), 2u);
    const auto& first = cell->buttonArray()[0];
    // A null target view converts to window coordinates, which is what tap takes.
    const ui::Rect onScreen = first->convertRectToView(first->bounds(), nullptr);
    window->tap({onScreen.midX(), onScreen.midY()});
    // From the index, counted from 0, to the marker's number, counted from 1. The paragraph
    // running over from the page before thus has the page's first marker.
    const std::string expected = "paragraph " + std::to_string(p->firstParagraphIndex(page) + 1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{expected});

    // The script driver finds a marker by its paragraph.
    render::UIDriver driver(window);
    const std::string second = std::to_string(p->firstParagraphIndex(page) + 2);
    EXPECT_TRUE(driver.tapName("paragraph-" + second));
    EXPECT_EQ(delegate->calls.back(), "paragraph " + second);

    // The marker's handler holds the cell weakly: no delegate, no call, no crash.
    cell->delegate.reset();
    window->tap({onScreen.midX(), onScreen.midY()});
    // Still the two calls from before: the third tap reached a marker whose cell had no delegate.
    EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(TJReaderCellTest, TapZonesTurnPagesOnlyInTapMode)
{
    auto p = pagetest::paginator(*setter);
    p->paginateChapter(pagetest::chapter(pagetest::chapterText(40)));
    const TJPageGeometry g = TJPageGeometry::current();
    // The cell is placed 40 points down the window, so every y in the cases has `top` added to a
    // position within the cell.
    const double h = g.textBoxHeight, top = 40, x = g.textBoxX;

    struct Case {
        const char* name;
        std::uint64_t direction;
        ui::Point from, to; // window coordinates
        std::vector<std::string> calls;
    };
    // A third's upper edge belongs to it, so h / 3 already opens the tools. The limit for a
    // movement lies between 4 and 6 points. The downward case goes from h - 20 to h - 14, both in
    // the bottom third, so only the distance can be what drops the tap.
    const Case cases[] = {
        {"top third", 2, {x + 100, top + 10}, {x + 100, top + 10}, {"previous"}},
        {"middle third", 2, {x + 100, top + h / 2}, {x + 100, top + h / 2}, {"tools"}},
        {"top edge of the middle third", 2, {x + 100, top + h / 3}, {x + 100, top + h / 3}, {"tools"}},
        {"bottom third", 2, {x + 100, top + h - 5}, {x + 100, top + h - 5}, {"next"}},
        {"moved 4 points is still a tap", 2, {x + 100, top + 10}, {x + 104, top + 10}, {"previous"}},
        {"moved 6 points is no tap", 2, {x + 100, top + 10}, {x + 106, top + 10}, {}},
        {"moved 6 points down is no tap", 2, {x + 100, top + h - 20}, {x + 100, top + h - 14}, {}},
        {"the side margin", 2, {x + g.textBoxWidth + 3, top + h / 2}, {x + g.textBoxWidth + 3, top + h / 2}, {}},
        {"scroll mode ignores taps", 1, {x + 100, top + 10}, {x + 100, top + 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate is shared by all cases, while window and cell are new for each, so only its
        // list has to be emptied.
        delegate->calls.clear();
        auto window = ui::Window::create();
        auto cell = makeCell(c.direction);
        cell->setFrame({0, top, g.screenWidth, h});
        window->addSubview(cell);
        showPage(cell, *p, 1);
        window->layoutIfNeeded();
        // Began and ended are sent separately, because tap takes a single point and could not
        // express a finger that moved.
        window->sendTouchBegan(c.from);
        window->sendTouchEnded(c.to);
        EXPECT_EQ(delegate->calls, c.calls);
    }
}

TEST_F(TJReaderCellTest, ZonesOfThePageView)
{
    auto cell = makeCell(2);
    // The reader view has its size before any page is shown, so the zones can be asked for on an
    // empty cell.
    const ui::Size size = cell->readerView()->bounds().size;
    const double w = size.width, h = size.height;
    struct Case {
        ui::Point point;
        unsigned zone;
    };
    // Zones 0, 1 and 2 are the top, middle and bottom thirds, and 3 is anywhere outside. Each zone
    // includes its upper edge and leaves its lower edge to the next; likewise x = w and y = h
    // already lie outside.
    const Case cases[] = {
        {{0, 0}, 0},           {{w - 1, h / 3 - 0.5}, 0}, {{0, h / 3}, 1},  {{w / 2, 2 * h / 3 - 0.5}, 1},
        {{w / 2, 2 * h / 3}, 2}, {{w / 2, h - 0.5}, 2},     {{w, h / 2}, 3},   {{w / 2, h}, 3},
        {{-1, h / 2}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(cell->convertPoint(c.point), c.zone) << c.point.x << ", " << c.point.y;

    // A message page still turns by taps: the zones are the page's.
    delegate->calls.clear();
    auto window = ui::Window::create();
    cell->setFrame({0, 40, 375, TJPageGeometry::current().textBoxHeight});
    window->addSubview(cell);
    cell->showErrorMessage(kLocked);
    window->layoutIfNeeded();
    // 5 points above the cell's lower edge in window coordinates, so in the bottom third. The
    // reader view is out of the view tree by now, yet the tap still finds its zone.
    window->tap({100, 40 + h - 5});
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"next"});
}

TEST_F(TJReaderCellTest, SidewaysModeTurnsTheCellUpright)
{
    const TJPageGeometry g = TJPageGeometry::current();
    auto cell = makeCell(0);
    const auto& t = cell->transform();
    // The matrix takes (x, y) to (-y, x), a quarter turn. The tolerance is needed because the
    // cosine of a quarter turn does not come out as exactly 0 in doubles.
    EXPECT_NEAR(t.a, 0, 1e-12);
    EXPECT_NEAR(t.b, 1, 1e-12);
    EXPECT_NEAR(t.c, -1, 1e-12);
    EXPECT_NEAR(t.d, 0, 1e-12);
    // In the table turned a quarter, the row is a text box wide and a screen tall.
    cell->setCenter({g.textBoxHeight / 2, g.screenWidth / 2});
    // The height of 200 is wrong on purpose: the layout pass must replace it by the text box's
    // height.
    cell->setBounds({0, 0, g.screenWidth, 200});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->bounds().size, (ui::Size{g.screenWidth, g.textBoxHeight}));
    // The frame is the box around the turned cell, so width and height change places against the
    // bounds.
    const ui::Rect frame = cell->frame();
    EXPECT_NEAR(frame.size.width, g.textBoxHeight, 1e-9);
    EXPECT_NEAR(frame.size.height, g.screenWidth, 1e-9);

    // The same cell goes back to an upright mode, as a reused one may; the turn must be undone and
    // not kept or added to.
    cell->setDirection(1);
    EXPECT_TRUE(cell->transform().isIdentity());
}

// The pages of one chapter in a table, as the page engine serves them.
class PageSource : public ui::TableViewDataSource {
public:
    PageSource(std::shared_ptr<TJPaginateManager> p, std::shared_ptr<TJReaderSetter> s) : paginator(std::move(p)), setter(std::move(s)) {}
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(paginator->pageCount()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        // The table may hand back a cell that has shown another page, so settings, direction,
        // paragraph index and text are all set again for each row.
        auto cell = std::dynamic_pointer_cast<TJReaderCell>(table.dequeueReusableCell("TJReaderCell", path));
        const auto page = static_cast<std::size_t>(path.row);
        cell->readerSetter = setter;
        cell->setDirection(1);
        cell->firstParagraphIndex = paginator->firstParagraphIndex(page);
        cell->refreshCellWithContentText(paginator->stringOfPage(page), kTitle, page == 0, page + 1 == paginator->pageCount());
        // No layout is forced here, unlike in showPage: the markers have to come from the table's
        // own layout pass.
        return cell;
    }
    std::shared_ptr<TJPaginateManager> paginator;
    std::shared_ptr<TJReaderSetter> setter;
};

TEST_F(TJReaderCellTest, CellsPlacedByTheTableShowTheirMarkers)
{
    auto p = pagetest::paginator(*setter);
    const std::string text = pagetest::chapterText(40);
    p->paginateChapter(pagetest::chapter(text));
    ASSERT_GT(p->pageCount(), 3u);
    const auto expected = paragraphsEndingOnPages(text, *p);
    const TJPageGeometry g = TJPageGeometry::current();

    auto window = ui::Window::create();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, g.top, g.screenWidth, g.textBoxHeight});
    // Registered under the identifier the data source dequeues by, so that the table can make a
    // cell when it has none to reuse.
    table->registerClass("TJReaderCell", [] { return std::make_shared<TJReaderCell>(ui::TableViewCellStyle::Default, "TJReaderCell"); });
    auto source = std::make_shared<PageSource>(p, setter);
    table->setDataSource(source);
    table->setRowHeight(g.textBoxHeight);
    window->addSubview(table);
    window->layoutIfNeeded();

    // Each page in turn, reused cells included: the markers are those of that page.
    for (std::size_t page = 0; page < p->pageCount(); ++page) {
        // Rows are as tall as the table, so this offset puts exactly one page into view: page 2
        // starts at two text box heights.
        table->setContentOffset({0, g.textBoxHeight * static_cast<double>(page)});
        window->layoutIfNeeded();
        // The table answers null for a row that is not on screen, hence the check before the cell
        // is used.
        auto cell = std::dynamic_pointer_cast<TJReaderCell>(table->cellForRowAtIndexPath({0, static_cast<int>(page)}));
        ASSERT_TRUE(cell) << "page " << page;
        EXPECT_EQ(markerNumbers(*cell), expected[page]) << "page " << page;
    }
}

// ---- the cell as it is drawn -------------------------------------------------------------

bool near(ui::Color a, ui::Color b, double tolerance = 3.0 / 255)
{
    // Compares the three colour channels and leaves out alpha. The default tolerance is three
    // steps of an 8-bit channel, enough for rounding in the drawing.
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

TEST_F(TJReaderCellTest, DrawsPageMarkersAndGuideLineInTheThemeColours)
{
    for (bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "white");
        if (night) pagetest::fillNightTheme(*setter);
        else pagetest::fillWhiteTheme(*setter);
        auto p = pagetest::paginator(*setter);
        p->paginateChapter(pagetest::chapter("甲乙丙丁戊己庚辛壬癸\n" + pagetest::chapterText(2)));
        auto cell = makeCell();
        cell->setTsukkomiDict(counts({{"1", "8"}}));
        showPage(cell, *p, 0);
        ASSERT_EQ(cell->buttonArray().size(), 3u);

        // At scale 1 a point is a pixel, so frames taken from the cell can be used as image
        // coordinates directly.
        const auto image = render::Renderer::capture(*cell, 1);
        ASSERT_TRUE(image);
        auto pixel = [&](double x, double y) { return image->pixelAt(static_cast<int>(x), static_cast<int>(y)); };
        const ui::Color background = *setter->themeColor;

        // Background in the margin; the text in the text colour inside the text box,
        // below the title's 90 points.
        EXPECT_TRUE(near(pixel(4, 300), background));
        // Where the strokes lie depends on the font, so the area is searched until one pixel comes
        // close to the text colour. Glyph edges are blended with the background, hence the wider
        // tolerance of 20 steps.
        bool text = false;
        for (int y = 90; y < 130 && !text; ++y)
            for (int x = 10; x < 200 && !text; ++x) text = near(pixel(x, y), *setter->wordColor, 20.0 / 255);
        EXPECT_TRUE(text);
        // The title in the text colour above it.
        bool title = false;
        for (int y = 0; y < 90 && !title; ++y)
            for (int x = 10; x < 200 && !title; ++x) title = near(pixel(x, y), *setter->wordColor, 20.0 / 255);
        EXPECT_TRUE(title);

        // The marker with a count in the large colour, the others in the small one.
        const ui::Rect large = cell->buttonArray()[0]->frame();
        // 6 points left of the centre is within the disc of radius 9 but beside the digit, which
        // is drawn in another colour.
        EXPECT_TRUE(near(pixel(large.midX() - 6, large.midY()), *setter->largeButtonColor));
        const ui::Rect small = cell->buttonArray()[1]->frame();
        EXPECT_TRUE(near(pixel(small.midX(), small.midY()), *setter->buttonColor));
        // 7 points from the centre is outside a dot of radius 5, so this fails if the dot is drawn
        // at the large size.
        EXPECT_TRUE(near(pixel(small.midX() + 7, small.midY()), background));

        // The guide line between the markers, not beside it.
        const double lineY = (large.midY() + small.midY()) / 2;
        // Halfway between two markers, clear of the gaps around them. The tolerance is a single
        // step, so that even a faint line counts as different from the background; 4 points to the
        // left there must be no line any more.
        EXPECT_FALSE(near(pixel(375 - 20, lineY), background, 1.0 / 255));
        EXPECT_TRUE(near(pixel(375 - 24, lineY), background));
    }
}

TEST_F(TJReaderCellTest, MarkersShowTheirNumbersInTheFirstDrawingAfterACountRedraw)
{
    pagetest::fillWhiteTheme(*setter);
    auto p = pagetest::paginator(*setter);
    p->paginateChapter(pagetest::chapter("甲乙丙丁戊己庚辛壬癸\n" + pagetest::chapterText(2)));
    auto cell = makeCell();
    showPage(cell, *p, 0);
    ASSERT_GE(cell->buttonArray().size(), 2u);

    // The counts arrive and the engine redraws the cell; one layout pass, then it is drawn.
    cell->setTsukkomiDict(counts({{"1", "8"}, {"2", "42"}}));
    cell->reloadData();
    cell->layoutIfNeeded();
    // Drawn after just one layout pass: a marker that placed its title only in a second pass would
    // appear here as an empty disc.
    const auto probe = test::PixelProbe::ofView(*cell);
    ASSERT_TRUE(probe.valid());
    const ui::Color number = *setter->largeButtonTitileColor;
    // Checks the setup: if number and disc had nearly the same colour, the count of number pixels
    // below would count the disc and prove nothing.
    ASSERT_FALSE(test::PixelProbe::near(number, *setter->largeButtonColor, 0.15));
    for (size_t i : {size_t(0), size_t(1)}) {
        const ui::Rect frame = cell->buttonArray()[i]->frame();
        // A square of 16 points round the marker's centre, narrower than the disc's 18, keeps the
        // guide line and the page text out of the count.
        const ui::Rect disc{frame.midX() - 8, frame.midY() - 8, 16, 16};
        EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({frame.midX() - 7, frame.midY()}), *setter->largeButtonColor, 0.1))
            << "marker " << i << " is a large disc";
        // More than 4 matching pixels are asked for, so that one or two blended pixels cannot pass
        // for a number.
        EXPECT_GT(probe.countWhere([&](ui::Color c) { return test::PixelProbe::near(c, number, 0.25); }, disc), 4u)
            << "marker " << i << " shows its number";
    }
}

} // namespace
