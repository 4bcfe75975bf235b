/*
 * Checks two paginators against pages laid out directly with text::Framesetter. QMPaginateManager
 * lays out the whole chapter, while QMEveryPage works through it in windows of kWindowLength; both
 * give the first page a lower box for the title. Ranges count UTF-16 units while the strings are
 * UTF-8, so the tests cut text with the utf16 helpers. Font and box must be set before paginating,
 * and for QMEveryPage that means before setChapter(), which paginates at once. The tests cover
 * tiling, page lookup, paragraph counts and answers outside the pages.
 */
#include "legacy_reader/QMEveryPage.h"
#include "legacy_reader/QMPaginateManager.h"

#include "platform/text/Framesetter.h"
#include "platform/text/Utf16.h"
#include "tests/support/FolvaneTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::shared_ptr<QMEveryChapter> chapterWith(std::optional<std::string> content)
{
    auto chapter = std::make_shared<QMEveryChapter>();
    chapter->chapter_content = std::move(content);
    return chapter;
}

// Paragraphs of Chinese text, each ended by a line break; no character repeats, so
// every piece of the text occurs once.
std::string paragraphs(int count, int charactersEach)
{
    std::string text;
    // Starts at the first of the common Chinese characters. The counter is not reset between
    // paragraphs, so a later paragraph goes on with new characters.
    unsigned code = 0x4E00;
    for (int p = 0; p < count; ++p) {
        for (int c = 0; c < charactersEach; ++c, ++code) {
            // Writes the code as three UTF-8 bytes holding 4, 6 and 6 bits: 0x4E00 becomes E4 B8
            // 80. Each such character is three bytes but a single UTF-16 unit, which is why byte
            // offsets cannot serve as ranges here.
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        text += "\n";
    }
    return text;
}

class PaginatorTest : public test::FolvaneTest {
protected:
    QMPaginateManager manager(std::string text, ui::Size box = {300, 400})
    {
        QMPaginateManager m;
        m.chapter = chapterWith(std::move(text));
        m.contentFont = 16;
        m.rowHeight = 10;
        m.textReaderSize = box;
        m.paginateChapter();
        return m;
    }

    static void expectTiling(const std::vector<ns::Range>& ranges, std::size_t length)
    {
        ASSERT_FALSE(ranges.empty());
        // Holds the place where the next page has to start. Ranges {0, 100} and {100, 80} tile a
        // length of 180; a gap, an overlap, an empty page or a missing tail each fails one of the
        // checks.
        std::size_t at = 0;
        for (const auto& range : ranges) {
            EXPECT_EQ(range.location, at);
            EXPECT_GT(range.length, 0u);
            at = range.max();
        }
        EXPECT_EQ(at, length);
    }
};

TEST_F(PaginatorTest, PagesTileTheTextAndTheFirstIsShorterByTheTitleSpace)
{
    const std::string text = paragraphs(40, 60);
    QMPaginateManager m = manager(text);
    ASSERT_GE(m.pageCount(), 3u);
    expectTiling(m.rangeArr(), text::utf16Length(text));

    // The first page holds what a box 130 pt lower holds; the second a full box.
    text::AttributedString attributed(text);
    // The manager puts its own attributes on the text, so the layout made by hand below uses the
    // same font and line spacing and can be compared range by range.
    m.setAttributesWithMutableAttributeString(attributed);
    text::Framesetter setter(attributed);
    EXPECT_EQ(m.rangOfPage(0), setter.frameForRange(0, {0, 0, 300, 400 - 130}).visibleRange());
    const auto second = setter.frameForRange(m.rangOfPage(1).location, {0, 0, 300, 400});
    EXPECT_EQ(m.rangOfPage(1), second.visibleRange());
    EXPECT_LT(setter.frameForRange(0, {0, 0, 300, 270}).lines().size(), second.lines().size());

    // Joining the pages also checks the step from UTF-16 ranges to UTF-8 strings, which the tiling
    // check alone does not reach.
    std::string joined;
    for (std::size_t p = 0; p < m.pageCount(); ++p) joined += m.stringOfPage(p);
    EXPECT_EQ(joined, text);
}

TEST_F(PaginatorTest, MissingTextHasNoPagesAndOutOfRangeQuestionsAnswerEmpty)
{
    for (const std::optional<std::string>& content : {std::optional<std::string>(), std::optional<std::string>("")}) {
        QMPaginateManager m;
        m.chapter = chapterWith(content);
        m.contentFont = 16;
        m.textReaderSize = {300, 400};
        m.paginateChapter();
        EXPECT_EQ(m.pageCount(), 0u);
        EXPECT_EQ(m.stringOfPage(0), "");
        EXPECT_EQ(m.rangOfPage(0), (ns::Range{0, 0}));
        EXPECT_EQ(m.firstParagraphIndex(0), 0);
        // Page 0 is also the answer for text that is not found, so callers cannot tell "absent"
        // from "on the first page" by this value.
        EXPECT_EQ(m.pageOfStirng("书"), 0u);
    }
    QMPaginateManager none;
    none.paginateChapter();
    EXPECT_EQ(none.pageCount(), 0u);

    QMPaginateManager m = manager("一二三四五");
    EXPECT_EQ(m.subStringWithRange({1, 2}), "二三");
    // The range ends at 6 in a text of 5 units. It is refused as a whole, not shortened to the
    // last character.
    EXPECT_EQ(m.subStringWithRange({4, 2}), "");
    // SIZE_MAX + 2 wraps round to 1, so a check that merely adds location and length would take
    // this range for a valid one.
    EXPECT_EQ(m.subStringWithRange({SIZE_MAX, 2}), "");
    EXPECT_EQ(m.rangeOfString("三四"), (ns::Range{2, 2}));
    EXPECT_EQ(m.rangeOfString("七"), (ns::Range{0, 0}));
    EXPECT_EQ(m.rangeOfString(""), (ns::Range{0, 0}));
}

TEST_F(PaginatorTest, BoxesTooSmallForOneLineEndWithThePagesMadeSoFar)
{
    const std::string text = paragraphs(20, 60);
    // No page at all: the first page's box is under 130 pt, nothing fits.
    EXPECT_EQ(manager(text, {300, 120}).pageCount(), 0u);
    EXPECT_EQ(manager(text, {0, 400}).pageCount(), 0u);

    QMEveryPage every;
    every.contentFont = 16;
    every.textReaderSize = {300, 100};
    // The first page of this paginator loses 168 points to the title, more than the whole box
    // height of 100, so no line fits and the page list stays empty.
    every.setChapter(chapterWith(text));
    EXPECT_EQ(every.pageCount(), 0u);
    every.textReaderSize = {0, 600};
    // Changing the box does not cut the pages again by itself; paginate() has to be called after
    // it.
    every.paginate();
    EXPECT_EQ(every.pageCount(), 0u);
}

TEST_F(PaginatorTest, FirstParagraphIndexCountsParagraphsEndedBeforeThePage)
{
    struct Case {
        const char* before;
        std::int64_t expected;
    };
    // The rule itself, over the text ahead of a page.
    const std::vector<Case> cases = {
        {"", 0},
        {"\n\n", 0},               // empty lines are no paragraphs
        {"甲\n", 1},               // a page right after a break counts every paragraph
        {"甲\n乙", 1},             // inside the second paragraph: it is not counted yet
        {"甲\n\n乙\n\r\n丙\n", 3}, // blank and "\r" lines skipped
        {"甲\n\n乙\n丙", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMPaginateManager::paragraphsEndingIn(c.before), c.expected) << c.before;

    // And through real pages: one, two and three pages.
    for (int count : {1, 8, 16}) {
        const std::string text = paragraphs(count, 45);
        QMPaginateManager m = manager(text);
        EXPECT_EQ(m.firstParagraphIndex(0), 0);
        for (std::size_t p = 0; p < m.pageCount(); ++p) {
            // A page's location counts UTF-16 units, so the text ahead of it is cut with the same
            // unit before the static rule is applied to it.
            const std::string before = text::utf16Substring(text, {0, m.rangOfPage(p).location});
            EXPECT_EQ(m.firstParagraphIndex(p), QMPaginateManager::paragraphsEndingIn(before));
        }
        // The page count itself is one past the last page, and the answer there is 0 and not the
        // chapter's total.
        EXPECT_EQ(m.firstParagraphIndex(m.pageCount()), 0);
    }
}

TEST_F(PaginatorTest, PageOfStringFollowsWhereTheTextLies)
{
    const std::string text = paragraphs(30, 50);
    QMPaginateManager m = manager(text);
    ASSERT_GE(m.pageCount(), 4u);
    // Takes a half-open span, so sub(p2.max() - 3, p2.max() + 30) has 3 units on page 2 and 30 on
    // page 3.
    auto sub = [&](std::size_t from, std::size_t to) { return text::utf16Substring(text, {from, to - from}); };
    const ns::Range p1 = m.rangOfPage(1), p2 = m.rangOfPage(2), p3 = m.rangOfPage(3);

    struct Case {
        std::string what;
        std::string text;
        std::size_t expected;
    };
    std::vector<Case> cases = {
        {"absent", "不在这里的话", 0},
        {"empty", "", 0},
        {"whole page 2", sub(p2.location, p2.max()), 2},
        {"inside page 1", sub(p1.location + 3, p1.location + 20), 1},
        {"more on the later page", sub(p2.max() - 3, p2.max() + 30), 3},
        {"more on the earlier page", sub(p2.max() - 30, p2.max() + 3), 2},
        {"equal shares go to the earlier", sub(p2.max() - 10, p2.max() + 10), 2},
        {"over three pages", sub(p1.max() - 5, p3.location + 5), 2},
        {"ending right at a page end", sub(p2.max() - 5, p3.max()), 3},
    };
    // The page holding the largest share wins, and the earlier one on a tie: 3 against 30 units
    // gives page 3, 10 against 10 gives page 2. A text with 5 units on pages 1 and 3 and all of
    // page 2 between them gives page 2.
    for (const auto& c : cases) EXPECT_EQ(m.pageOfStirng(c.text), c.expected) << c.what;
    // A stored range finds its page the same way.
    EXPECT_EQ(m.pageOfRange(p3), 3u);
}

TEST_F(PaginatorTest, WindowedPagesRunAcrossWindowEndsAndTileTheChapter)
{
    // Past a window's end; no character repeats.
    const std::string text = paragraphs(520, 100);
    const std::size_t length = text::utf16Length(text);
    // Without a text longer than one window, the checks on crossing a window's end would have
    // nothing to look at.
    ASSERT_GT(length, QMEveryPage::kWindowLength);

    QMEveryPage every;
    every.contentFont = 16;
    every.textReaderSize = {300, 500};
    every.setChapter(chapterWith(text));
    ASSERT_GT(every.pageCount(), 2u);

    std::vector<ns::Range> ranges;
    for (std::size_t p = 0; p < every.pageCount(); ++p) ranges.push_back(every.rangOfPage(p));
    expectTiling(ranges, length);

    // The first page is 168 pt shorter than a full box.
    text::AttributedString head(text::utf16Substring(text, {0, QMEveryPage::kWindowLength}),
                                QMEveryPage::stringAttrWithFont(16));
    text::Framesetter setter(head);
    EXPECT_EQ(ranges[0].length, setter.frameForRange(0, {0, 0, 300, 500 - 168}).visibleRange().length);

    // No page is cut short at a window's end: the page that runs over the first window's
    // end is a whole page, laid out again in the window that starts with it.
    const std::size_t windowEnd = setter.length();
    // Looks for the page that starts inside the first window and ends beyond it. Both comparisons
    // are strict, so a page ending exactly at the window's end does not count, and the assertion
    // below stops the test if none is found.
    const auto over = std::find_if(ranges.begin(), ranges.end(),
                                   [&](const ns::Range& r) { return r.location < windowEnd && r.max() > windowEnd; });
    ASSERT_NE(over, ranges.end());
    text::AttributedString from(text::utf16Substring(text, {over->location, QMEveryPage::kWindowLength}),
                                QMEveryPage::stringAttrWithFont(16));
    // Only lengths are compared, because the layout made here starts at 0 while the page's
    // location counts from the start of the chapter.
    EXPECT_EQ(over->length, text::Framesetter(from).frameForRange(0, {0, 0, 300, 500}).visibleRange().length);

    std::string joined;
    for (std::size_t p = 0; p < every.pageCount(); ++p) joined += every.stringOfPage(p);
    EXPECT_EQ(joined, text);
}

TEST_F(PaginatorTest, WindowedPaginatorAnswersOutsideItsPages)
{
    const std::string text = paragraphs(3, 20) + "末";
    QMEveryPage every;
    every.contentFont = 16;
    every.textReaderSize = {300, 500};
    every.setChapter(chapterWith(text));
    ASSERT_EQ(every.pageCount(), 1u);
    // Three paragraphs of 20 characters with their breaks make 63 units, and the closing character
    // makes 64, all on one page.
    EXPECT_EQ(every.rangOfPage(0), (ns::Range{0, text::utf16Length(text)}));
    EXPECT_EQ(every.stringOfPage(0), text);
    // Outside its pages this class answers with kNotFound as location, where QMPaginateManager
    // answers {0, 0}. The two cannot be tested for "no page" in the same way.
    EXPECT_EQ(every.rangOfPage(1), (ns::Range{QMEveryPage::kNotFound, 0}));
    EXPECT_EQ(every.stringOfPage(1), "");
    EXPECT_EQ(every.firstParagraphIndex(0), 0);
    EXPECT_EQ(every.firstParagraphIndex(5), 0);
    EXPECT_EQ(every.subStringWithRange({QMEveryPage::kNotFound, 3}), "");
    EXPECT_EQ(every.subStringWithRange({text::utf16Length(text), 3}), "");
    // A range that starts inside the text but runs past its end is shortened here: {63, 30} gives
    // the last character. QMPaginateManager returns an empty string in that case.
    EXPECT_EQ(every.subStringWithRange({text::utf16Length(text) - 1, 30}), "末");

    // A chapter without text replaces the earlier one completely, so the page made before must be
    // gone.
    every.setChapter(chapterWith(std::nullopt));
    EXPECT_EQ(every.pageCount(), 0u);
}

} // namespace
