/*
 * Checks the page view against the paginator's pages, then checks the lower first page, the
 * paragraph-end reports and the text found from a height downwards. The pageView helper gives a
 * view the current page geometry and one set of reader settings. The tests set the first-page and
 * last-page flags before the content, force a layout, and only then read the frame, the delegate's
 * reports or the visible text.
 */
#include "reader/engine/TJReaderView.h"

#include "platform/text/Utf16.h"
#include "tests/reader/engine/PageTestSupport.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

namespace {

// Keeps one entry per call, so a report without points (one empty vector) can be told from no
// report at all.
class RecordingViewDelegate : public TJReaderViewDelegate {
public:
    void didGetLinePoints(const std::vector<ui::Point>& points) override { reports.push_back(points); }
    std::vector<std::vector<ui::Point>> reports;
};

class TJReaderViewTest : public test::FolvaneTest {
protected:
    // The view gets its settings one by one, not the holder, so a font size changed in s
    // afterwards does not reach it. A setting that affects layout has to be copied here too, or
    // the view breaks lines differently from a paginator built from the same s.
    static TJReaderView::Ptr pageView(const TJReaderSetter& s)
    {
        const TJPageGeometry g = TJPageGeometry::current();
        auto view = TJReaderView::create({g.textBoxX, 0, g.textBoxWidth, g.textBoxHeight});
        view->contentFont = static_cast<std::int64_t>(s.font);
        view->fontType = s.fontType;
        view->isFanTi = s.isFanTi;
        view->rowHeight = static_cast<double>(s.rowHeight);
        view->wordColor = s.wordColor;
        return view;
    }
};

// What the paginator puts on a page is what the page view shows: every line of every
// page fits the page view, the first page's shorter box included.
TEST_F(TJReaderViewTest, EveryPageShowsAllTheTextThePaginatorPutOnIt)
{
    struct Case {
        const char* name;
        std::uint64_t font, fontType;
        bool fanTi;
        std::int64_t rowHeight;
        std::string lineBreak;
    };
    const Case cases[] = {
        {"defaults", 16, 0, false, 10, "\n"},
        {"large Song traditional", 24, 2, true, 18, "\n"},
        {"Heiti, blank lines", 18, 1, false, 6, "\n\n"},
        {"CRLF", 16, 0, false, 10, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = pagetest::defaultSetter();
        s->font = c.font;
        s->fontType = c.fontType;
        s->isFanTi = c.fanTi;
        s->rowHeight = c.rowHeight;
        auto p = pagetest::paginator(*s);
        p->paginateChapter(pagetest::chapter(pagetest::chapterText(50, c.lineBreak)));
        // At least four pages, so a first page, a last page and pages between them are all
        // covered.
        ASSERT_GT(p->pageCount(), 3u);
        auto view = pageView(*s);
        for (std::size_t i = 0; i < p->pageCount(); ++i) {
            // One view serves all the pages, so both flags are set anew on each pass, ahead of the
            // layout that depends on them.
            view->isFirstPage = i == 0;
            view->isLastPage = i + 1 == p->pageCount();
            view->setContent(p->stringOfPage(i));
            view->layoutIfNeeded();
            // Both sides count UTF-16 units, in which a CRLF is two. A smaller visible length
            // means that lines at the bottom of the page did not fit.
            EXPECT_EQ(view->ctFrame().visibleRange().length, text::utf16Length(p->stringOfPage(i))) << "page " << i;
        }
    }
}

TEST_F(TJReaderViewTest, FirstPageStartsNinetyPointsLower)
{
    auto s = pagetest::defaultSetter();
    auto view = pageView(*s);
    view->setContent(pagetest::chapterText(3));
    view->layoutIfNeeded();
    ASSERT_FALSE(view->ctFrame().lines().empty());
    const auto& top = view->ctFrame().lines().front();
    // The origin is on the baseline and y grows downwards, so origin minus ascent is the top of
    // the line: a baseline at 18 with an ascent of 14 gives 4.
    EXPECT_LT(top.origin.y - top.ascent, 10);

    view->isFirstPage = true;
    view->setContent(pagetest::chapterText(3));
    view->layoutIfNeeded();
    const auto& lowered = view->ctFrame().lines().front();
    EXPECT_GE(lowered.origin.y - lowered.ascent, 90);
    EXPECT_LT(lowered.origin.y - lowered.ascent, 100);
}

TEST_F(TJReaderViewTest, ParagraphEndsAreReportedAtEveryLayout)
{
    auto s = pagetest::defaultSetter();
    auto view = pageView(*s);
    auto delegate = std::make_shared<RecordingViewDelegate>();
    view->delegate = delegate;

    struct Case {
        const char* name;
        std::string text;
        bool lastPage;
        std::size_t ends;
    };
    // Two lines each, so a point on a paragraph's first line instead of its last does not pass for
    // a line that ends it.
    const std::string para = pagetest::ideographs(40); // two lines
    // A break ends a paragraph only if text stands before it on its line. Text without a break at
    // the end of the page counts only on the last page, which is why the same two paragraphs give
    // 1 and then 2.
    const Case cases[] = {
        {"two paragraphs, page goes on", para + "\n" + para, false, 1},
        {"chapter's last line ends a paragraph", para + "\n" + para, true, 2},
        {"trailing line break adds no paragraph", para + "\n" + para + "\n", true, 2},
        {"blank lines are no paragraphs", "\n" + para + "\n\n\r\n" + para + "\n", false, 2},
        {"nothing ends on the page", para + para, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->reports.clear();
        view->isLastPage = c.lastPage;
        view->setContent(c.text);
        view->layoutIfNeeded();
        // Stops here if there is no report, since the lines below index the first one.
        ASSERT_EQ(delegate->reports.size(), 1u);
        EXPECT_EQ(delegate->reports[0].size(), c.ends);
        // Each point is the top-left corner of a line that ends with a line break
        // (or the chapter's last line).
        for (const ui::Point& point : delegate->reports[0]) {
            // Compared exactly, so the view has to derive its points from the same origin and
            // ascent as the frame's lines.
            bool atLineTop = false;
            for (const auto& line : view->ctFrame().lines())
                atLineTop = atLineTop || (line.origin.x == point.x && line.origin.y - line.ascent == point.y);
            EXPECT_TRUE(atLineTop);
        }
    }
    // A new size is a new layout; an empty text reports nothing.
    delegate->reports.clear();
    view->setFrame({10, 0, 200, 400});
    view->layoutIfNeeded();
    EXPECT_EQ(delegate->reports.size(), 1u);
    delegate->reports.clear();
    view->setContent("");
    view->layoutIfNeeded();
    EXPECT_TRUE(delegate->reports.empty());
    EXPECT_TRUE(view->ctFrame().lines().empty());
}

TEST_F(TJReaderViewTest, VisibleTextFromTheFirstLineInTheLowerPart)
{
    auto s = pagetest::defaultSetter();
    auto view = pageView(*s);
    EXPECT_EQ(view->visiableTextInHeight(100), "");
    const std::string text = pagetest::chapterText(12);
    view->setContent(text);
    view->layoutIfNeeded();
    const double height = view->bounds().size.height;
    // The height is measured up from the bottom of the view: the full height takes in the whole
    // text, half of it only the lower lines.
    EXPECT_EQ(view->visiableTextInHeight(height), text);
    const std::string lower = view->visiableTextInHeight(height / 2);
    ASSERT_FALSE(lower.empty());
    EXPECT_LT(lower.size(), text.size());
    EXPECT_EQ(text.substr(text.size() - lower.size()), lower);
    // It starts at a line start whose bottom lies in the lower half.
    bool found = false;
    for (const auto& line : view->ctFrame().lines()) {
        if (text::utf16Substring(text, {line.range.location, text::utf16Length(text)}) == lower) {
            found = true;
            EXPECT_GE(line.origin.y + line.descent, height / 2);
        }
    }
    // Without this, a result that starts in the middle of a line would match nothing and skip the
    // check in the loop.
    EXPECT_TRUE(found);
}

} // namespace
