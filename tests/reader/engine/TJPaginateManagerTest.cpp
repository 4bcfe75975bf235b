/*
 * Cuts chapter texts into pages and checks the ranges, page texts and paragraph indexes the
 * paginator then answers. Each test sets font, spacing and box as plain fields first, paginates,
 * and only then asks; a changed setting is followed by a new pagination. Ranges count UTF-16 units
 * while the texts are UTF-8 strings, so lengths go through text::utf16Length. Most tests use a
 * phone-sized box, and one uses a tiny box with a single line on each page, so that its results
 * can be counted by hand. The last tests lay out a few pages from an anchor and hold them against
 * the pagination of the whole chapter.
 */
#include "reader/engine/TJPaginateManager.h"

#include "platform/text/Framesetter.h"
#include "platform/text/Utf16.h"
#include "tests/reader/engine/PageTestSupport.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

namespace {

using pagetest::chapter;

class TJPaginateManagerTest : public test::FolvaneTest {
protected:
    // A paginator with the reader's defaults in the phone's text box.
    static TJPaginateManager phonePaginator()
    {
        // fontType and isFanTi keep the values the class gives them; a test that needs another
        // face sets them afterwards, before it paginates.
        TJPaginateManager p;
        p.contentFont = 16;
        p.rowHeight = 10;
        p.textReaderSize = {325, 587};
        return p;
    }

    // The pages tile the text: contiguous from 0, each non-empty, up to the length;
    // and the pages' texts put together give the text back.
    static void expectPagesCoverText(const TJPaginateManager& p, const std::string& text)
    {
        // A failed ASSERT returns from this helper only: the calling test records the failure and
        // goes on with its next line.
        ASSERT_GT(p.pageCount(), 0u);
        // Where the next page must start: pages {0, 5} and {5, 3} move it from 0 to 5 to 8, and 8
        // must then be the text's length.
        std::size_t next = 0;
        std::string joined;
        for (std::size_t i = 0; i < p.pageCount(); ++i) {
            const ns::Range r = p.rangOfPage(i);
            EXPECT_EQ(r.location, next) << "page " << i;
            // An empty page would pass both the check of its start and the comparison of the
            // joined text, so its length needs a check of its own.
            EXPECT_GT(r.length, 0u) << "page " << i;
            next = r.max();
            joined += p.stringOfPage(i);
        }
        // The end is compared in UTF-16 units and the joined text byte by byte, so a slip between
        // the two encodings shows even when the ranges themselves are contiguous.
        EXPECT_EQ(next, text::utf16Length(text));
        EXPECT_EQ(joined, text);
    }
};

// Box: one CJK character per line (17 points with the kern) and, with line spacing 100,
// one line per page, the first page's 90 points shorter box included.
TJPaginateManager oneLinePerPage()
{
    // One character of 17 points fits the width of 20 and two (34 points) do not. The first page
    // keeps 140 - 90 = 50 points, still enough for its single line.
    TJPaginateManager p;
    p.contentFont = 16;
    p.rowHeight = 100;
    p.textReaderSize = {20, 140};
    return p;
}

TEST_F(TJPaginateManagerTest, PagesCoverTheTextExactlyOnceForEverySetting)
{
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t font;
        std::uint64_t fontType;
        bool fanTi;
        std::int64_t rowHeight;
    };
    std::string emoji;
    // Eight pairs of an emoji and a character, then a line break: a paragraph has 8 x 3 = 24
    // UTF-16 units, because each emoji is a surrogate pair. Pages that cut between the halves of a
    // pair would not join to the same text.
    for (int i = 0; i < 400; ++i) emoji += i % 9 == 8 ? "\n" : "😀甲";
    // Font type 7 has no face of its own and must still paginate. The 3000 letters without a space
    // are far wider than a line, so lines and pages have to break inside the word.
    const Case cases[] = {
        {"defaults", pagetest::chapterText(40), 16, 0, false, 10},
        {"large font, wide spacing", pagetest::chapterText(40), 26, 0, false, 20},
        {"Heiti traditional", pagetest::chapterText(40), 18, 1, true, 10},
        {"ShuSong", pagetest::chapterText(40), 16, 2, false, 5},
        {"unknown face", pagetest::chapterText(40), 16, 7, true, 10},
        {"CRLF and blank lines", pagetest::chapterText(40, "\r\n\r\n"), 16, 0, false, 10},
        {"surrogate pairs", emoji, 16, 0, false, 10},
        {"latin words", std::string(3000, 'w') + " " + std::string(40, 'x'), 16, 0, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJPaginateManager p = phonePaginator();
        p.contentFont = c.font;
        p.fontType = c.fontType;
        p.isFanTi = c.fanTi;
        p.rowHeight = c.rowHeight;
        p.paginateChapter(chapter(c.text));
        // At least three pages, so that a first page with its shorter box, a full page in the
        // middle and a last page all go through the check below.
        EXPECT_GT(p.pageCount(), 2u);
        expectPagesCoverText(p, c.text);
    }
}

TEST_F(TJPaginateManagerTest, FirstPageLeavesRoomForTheTitleAndLaterPagesFillTheBox)
{
    const std::string text = pagetest::chapterText(60);
    TJPaginateManager p = phonePaginator();
    p.paginateChapter(chapter(text));
    ASSERT_GT(p.pageCount(), 3u);

    text::AttributedString attributed(text);
    // The frames below are laid out apart from the paginator, so this text needs the very
    // attributes the paginator uses; another font or spacing would move the line breaks.
    p.setAttributesWithMutableAttributeString(attributed);
    const text::Framesetter setter(attributed);
    // Each page is exactly what its box takes from where the page starts.
    for (std::size_t i = 0; i + 1 < p.pageCount(); ++i) {
        // The first box is 587 - 90 = 497 points tall, with the title's room taken off, and later
        // boxes have the full 587. The loop stops before the last page.
        const double height = i == 0 ? 587 - 90 : 587;
        const auto frame = setter.frameForRange(p.rangOfPage(i).location, {0, 0, 325, height});
        EXPECT_EQ(frame.visibleRange(), p.rangOfPage(i)) << "page " << i;
    }
    EXPECT_LT(p.rangOfPage(0).length, p.rangOfPage(1).length);
}

TEST_F(TJPaginateManagerTest, ShortTextIsOnePageAndSlightlyLongerTextTwo)
{
    TJPaginateManager p = phonePaginator();
    const std::string shortText = pagetest::chapterText(3);
    p.paginateChapter(chapter(shortText));
    ASSERT_EQ(p.pageCount(), 1u);
    EXPECT_EQ(p.rangOfPage(0), (ns::Range{0, text::utf16Length(shortText)}));
    // rangeArr holds the page ranges as strings in the form ns::stringFromRange writes.
    EXPECT_EQ(p.rangeArr(), std::vector<std::string>{ns::stringFromRange(p.rangOfPage(0))});

    // Fill the first box, then add one more paragraph: it goes to a second page.
    std::string longer = shortText;
    // The text grows by one paragraph a round until it no longer fits. Thirty characters of 17
    // points need two lines of 325 points, so the paragraph that overflows the first box fits
    // easily in the second, and the count goes from 1 to exactly 2.
    while (true) {
        p.paginateChapter(chapter(longer));
        if (p.pageCount() > 1) break;
        longer += "\n" + pagetest::ideographs(30);
    }
    EXPECT_EQ(p.pageCount(), 2u);
    expectPagesCoverText(p, longer);
}

TEST_F(TJPaginateManagerTest, EmptyTextGivesOneEmptyPageAndNoChapterNone)
{
    // An absent text and the words "null" and "(null)" are treated as the empty text: the chapter
    // still has one page, of length 0, and page queries on it work as usual.
    for (const std::optional<std::string>& text :
         {std::optional<std::string>(""), std::optional<std::string>(), std::optional<std::string>("null"),
          std::optional<std::string>("(null)")}) {
        TJPaginateManager p = phonePaginator();
        auto c = chapter("");
        c->chapter_content = text;
        p.paginateChapter(c);
        EXPECT_EQ(p.chapter(), c);
        ASSERT_EQ(p.pageCount(), 1u) << text.value_or("(absent)");
        EXPECT_EQ(p.rangOfPage(0), (ns::Range{0, 0}));
        EXPECT_EQ(p.stringOfPage(0), "");
        EXPECT_EQ(p.firstParagraphIndex(0), 0);
        EXPECT_EQ(p.pageOfRange({0, 0}), 0u);
    }
    TJPaginateManager p = phonePaginator();
    // The first chapter gives the paginator pages and a record to drop; paginating a null chapter
    // must clear both rather than keep the old ones.
    p.paginateChapter(chapter("甲乙"));
    p.paginateChapter(nullptr);
    EXPECT_EQ(p.pageCount(), 0u);
    EXPECT_EQ(p.chapter(), nullptr);
}

// A box that takes no line would never move the start of the next page on. The paginator then puts
// all the remaining text on one last page, so that the work ends and no text is lost.
TEST_F(TJPaginateManagerTest, BoxTooSmallForOneLineEndsWithTheRestAsLastPage)
{
    const std::string text = pagetest::chapterText(10);
    struct Box {
        double width, height;
    };
    // Too low for any line; low only on the first page (the title's 90 points); no width.
    for (const Box box : {Box{325, 10}, Box{325, 0}, Box{325, 100}, Box{0, 587}, Box{-5, -5}}) {
        SCOPED_TRACE(testing::Message() << box.width << " x " << box.height);
        TJPaginateManager p = phonePaginator();
        p.textReaderSize = {box.width, box.height};
        p.paginateChapter(chapter(text));
        expectPagesCoverText(p, text);
    }
    // A box that takes lines on later pages but not on the shorter first one.
    TJPaginateManager p = phonePaginator();
    // The first page has 100 - 90 = 10 points, too low for a line, so the whole text goes on page
    // 0. Later pages would have the full 100 points but are never reached.
    p.textReaderSize = {325, 100};
    p.paginateChapter(chapter(text));
    EXPECT_EQ(p.pageCount(), 1u);
}

TEST_F(TJPaginateManagerTest, ParagraphIndexCountsOnlyNonEmptyLines)
{
    // Pages (one line each): 甲 | 乙⏎ | ⏎ | 丙 | 丁⏎ | 戊 at 0, 1, 3, 4, 5, 7.
    for (const std::string& lineBreak : {std::string("\n"), std::string("\r\n")}) {
        SCOPED_TRACE(lineBreak == "\n" ? "LF" : "CRLF");
        TJPaginateManager p = oneLinePerPage();
        // With "\r\n" each break takes two units, which moves the locations but must not change
        // the six pages or count a break as two lines.
        p.paginateChapter(chapter("甲乙" + lineBreak + lineBreak + "丙丁" + lineBreak + "戊"));
        ASSERT_EQ(p.pageCount(), 6u);
        // The index is the number of non-empty lines ended before the page starts. Page 1 (乙) is
        // still in paragraph 0; the blank page 2 comes after that line's end and has 1; the blank
        // line adds nothing, so 丙 and 丁 have 1 too, and 戊 has 2.
        const std::int64_t expected[] = {0, 0, 1, 1, 1, 2};
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(p.firstParagraphIndex(i), expected[i]) << "page " << i;
        // Page 6 is one past the end and answers 0, which is also a valid index, so callers must
        // check the page number themselves.
        EXPECT_EQ(p.firstParagraphIndex(6), 0);
    }
    TJPaginateManager p = oneLinePerPage();
    p.paginateChapter(chapter("甲乙\n\n丙丁\n戊"));
    // The line break belongs to the page of the line it ends: 丁 at 5 and its break at 6 give a
    // length of 2.
    EXPECT_EQ(p.rangOfPage(4), (ns::Range{5, 2}));
    EXPECT_EQ(p.rangOfPage(5), (ns::Range{7, 1}));
    // A text that starts with blank lines has paragraph 0 after them.
    p.paginateChapter(chapter("\n\n甲乙"));
    // Each blank line fills a page of its own, then 甲 and 乙 take one each: 2 + 2 = 4.
    ASSERT_EQ(p.pageCount(), 4u);
    EXPECT_EQ(p.firstParagraphIndex(2), 0);
    EXPECT_EQ(p.firstParagraphIndex(3), 0);
}

TEST_F(TJPaginateManagerTest, OutOfRangeQueriesAnswerEmpty)
{
    TJPaginateManager p = phonePaginator();
    // Queries are allowed before the first pagination and answer as for no pages.
    EXPECT_EQ(p.pageCount(), 0u);
    EXPECT_EQ(p.pageOfStirng("甲"), 0u);
    p.paginateChapter(chapter(pagetest::chapterText(30)));
    const std::size_t beyond = p.pageCount();
    EXPECT_EQ(p.rangOfPage(beyond), (ns::Range{0, 0}));
    EXPECT_EQ(p.stringOfPage(beyond), "");
    EXPECT_EQ(p.firstParagraphIndex(beyond), 0);
    const std::size_t length = text::utf16Length(pagetest::chapterText(30));
    // This range starts on the last unit and ends one past the text; it is refused as a whole, not
    // cut to the part that exists.
    EXPECT_EQ(p.subStringWithRange({length - 1, 2}), "");
    // SIZE_MAX + 2 wraps round to 1, so a bounds check on the plain sum would take this range and
    // the next one for ranges inside the text.
    EXPECT_EQ(p.subStringWithRange({SIZE_MAX, 2}), "");
    EXPECT_EQ(p.subStringWithRange({2, SIZE_MAX}), "");
    EXPECT_EQ(p.pageOfRange({length, 5}), 0u);
    // Both numbers are the largest 64-bit value, so location plus length wraps here as well; the
    // answer must still be page 0.
    EXPECT_EQ(p.pageOfRange(ns::rangeFromString("{18446744073709551615, 18446744073709551615}")), 0u);
}

TEST_F(TJPaginateManagerTest, RangeOfStringCountsUtf16AndFindsTheFirstOccurrence)
{
    TJPaginateManager p = phonePaginator();
    p.paginateChapter(chapter("😀甲乙丙乙"));
    // The emoji takes units 0 and 1, 甲 is at 2 and 乙 at 3. The second 乙 at 5 must not be the one
    // reported.
    EXPECT_EQ(p.rangeOfString("乙"), (ns::Range{3, 1}));
    EXPECT_EQ(p.rangeOfString("乙丙"), (ns::Range{3, 2}));
    EXPECT_EQ(p.rangeOfString("😀"), (ns::Range{0, 2}));
    // A text that is not found and an empty one both give {0, 0}. Only the length tells this from
    // a match at the chapter's start, such as the {0, 2} above.
    EXPECT_EQ(p.rangeOfString("丁"), (ns::Range{0, 0}));
    EXPECT_EQ(p.rangeOfString(""), (ns::Range{0, 0}));
    EXPECT_EQ(p.subStringWithRange({2, 3}), "甲乙丙");
}

TEST_F(TJPaginateManagerTest, PageOfStoredRange)
{
    const std::string text = pagetest::chapterText(80);
    TJPaginateManager p = phonePaginator();
    p.paginateChapter(chapter(text));
    ASSERT_GT(p.pageCount(), 6u);
    // An unchanged pagination finds every page exactly.
    for (std::size_t i = 0; i < p.pageCount(); ++i) EXPECT_EQ(p.pageOfRange(p.rangOfPage(i)), i);

    // Ranges from an older pagination, over pages 4 and 5 (and 3 to 5): the page that
    // holds the first character, where the reader's eye was, however much of the old
    // page's text lies further on.
    const std::size_t end4 = p.rangOfPage(4).max();
    // The first case reaches 70 units past end4, and this keeps them all within page 5.
    ASSERT_GT(p.rangOfPage(5).length, 70u);
    struct Case {
        ns::Range range;
        std::size_t page;
    };
    // The first case has 30 units on page 4 and 70 on page 5, yet the answer is 4: the start
    // decides, not the larger share. The 3 to 5 case takes the last 10 units of page 3, the whole
    // of page 4 and 10 units of page 5.
    const Case cases[] = {
        {{end4 - 30, 100}, 4}, // 30 on page 4, 70 on page 5
        {{end4 - 50, 100}, 4},
        {{end4, 100}, 5},      // starts exactly at page 5
        {{end4 - 1, 1}, 4},    // the last character of page 4
        {{p.rangOfPage(3).max() - 10, p.rangOfPage(4).length + 20}, 3}, // 3 to 5
        {{p.rangOfPage(2).location + 3, 10}, 2},                       // inside one page
    };
    for (const Case& c : cases) EXPECT_EQ(p.pageOfRange(c.range), c.page) << ns::stringFromRange(c.range);
}

TEST_F(TJPaginateManagerTest, PageOfTextTakesTheFirstOccurrence)
{
    const std::string repeated = "夜来风雨声花落知多少";
    const std::string text = pagetest::chapterText(10) + "\n" + repeated + "\n" + pagetest::chapterText(40) + "\n" + repeated;
    TJPaginateManager p = phonePaginator();
    p.paginateChapter(chapter(text));
    ASSERT_GT(p.pageCount(), 3u);
    const std::size_t first = p.rangeOfString(repeated).location;
    const std::size_t page = p.pageOfStirng(repeated);
    EXPECT_TRUE(p.rangOfPage(page).contains(first));
    // The second copy closes the text and so ends on the last page; an answer before that page
    // belongs to the first copy.
    EXPECT_LT(page, p.pageCount() - 1);
    // Page 0 is also the answer for a text that does not occur, so it cannot be told from a match
    // on page 0.
    EXPECT_EQ(p.pageOfStirng("不在文中"), 0u);
}

TEST_F(TJPaginateManagerTest, StoredPageFoundAgainAfterAFontChange)
{
    const std::string text = pagetest::chapterText(80);
    TJPaginateManager p = phonePaginator();
    p.paginateChapter(chapter(text));
    ASSERT_GT(p.pageCount(), 5u);
    // Kept as a value, because the second pagination below replaces the pages it came from.
    const ns::Range stored = p.rangOfPage(5);

    p.contentFont = 22;
    p.paginateChapter(chapter(text));
    const std::size_t page = p.pageOfRange(stored);
    // The page found holds part of what the reader saw.
    const ns::Range found = p.rangOfPage(page);
    // Two half-open ranges overlap exactly when each starts before the other ends; this line and
    // the next check the two halves. The larger font puts less text on a page, so the same text
    // must now lie on a page after 5.
    EXPECT_LT(found.location, stored.max());
    EXPECT_GT(found.max(), stored.location);
    EXPECT_GT(page, 5u);
}

TEST_F(TJPaginateManagerTest, LaterEditsOfTheRecordDoNotMoveThePages)
{
    auto c = chapter(pagetest::chapterText(30));
    const std::string original = *c->chapter_content;
    TJPaginateManager p = phonePaginator();
    p.paginateChapter(c);
    // The paginator keeps the shared record but reads its pages from the text it took when it
    // paginated. Applied to the new text of one character, the old ranges would lie outside it.
    c->chapter_content = "甲";
    std::string joined;
    for (std::size_t i = 0; i < p.pageCount(); ++i) joined += p.stringOfPage(i);
    EXPECT_EQ(joined, original);
}

TEST_F(TJPaginateManagerTest, AttributesFollowTheSettings)
{
    struct Case {
        std::uint64_t fontType;
        bool fanTi;
        const char* font;
    };
    // Types 0 to 2 each have a simplified and a traditional face. An unknown type falls back to
    // the simplified face of type 0, even with isFanTi set. 4294967297 is 2^32 + 1: cut to 32 bits
    // it would become 1 and wrongly choose Heiti.
    const Case cases[] = {
        {0, false, "FZLanTingHei-EL-GBK"}, {0, true, "FZLanTingHeiT-EL-GB"}, {1, false, "Heiti SC"},
        {1, true, "Heiti TC"},             {2, false, "FZShuSong-Z01S"},     {2, true, "FZShuSong-Z01T"},
        {3, true, "FZLanTingHei-EL-GBK"},  {UINT64_C(4294967297), false, "FZLanTingHei-EL-GBK"},
    };
    for (const Case& c : cases) {
        // Neither a box nor a chapter is set: the attributes depend on the settings alone.
        TJPaginateManager p;
        p.contentFont = 18;
        p.fontType = c.fontType;
        p.isFanTi = c.fanTi;
        p.rowHeight = 12;
        text::AttributedString s("甲乙\n丙");
        p.setAttributesWithMutableAttributeString(s);
        // A single run means that the line break and both paragraphs share the same attributes.
        ASSERT_EQ(s.runs().size(), 1u);
        const text::TextAttributes& a = s.runs()[0].attributes;
        EXPECT_EQ(a.font, ui::Font::fontWithName(c.font, 18)) << c.fontType << " " << c.fanTi;
        EXPECT_EQ(a.kern, 1.0);
        ASSERT_TRUE(a.paragraphStyle);
        EXPECT_EQ(a.paragraphStyle->alignment, text::TextAlignment::Justified);
        EXPECT_EQ(a.paragraphStyle->lineSpacing, 12.0);
        EXPECT_EQ(a.paragraphStyle->paragraphSpacing, 5.0);
    }
}

} // namespace

namespace {

// Pages laid out from an anchor, as the engine shows them before the whole chapter is
// paginated: from a page start they are the whole pagination's pages, with the same
// texts, paragraph indexes and first/last flags.
TEST_F(TJPaginateManagerTest, PagesFromAPageStartAreThoseOfTheWholePagination)
{
    // Mixed paragraphs, "\r\n" and a blank line, a character outside the BMP.
    const std::string text = pagetest::chapterText(60) + "\r\n\r\n\xF0\x9F\x98\x80" + pagetest::chapterText(20, "\r\n");
    TJPaginateManager whole = phonePaginator();
    whole.paginateChapter(chapter(text));
    ASSERT_GE(whole.pageCount(), 8u);
    const std::size_t last = whole.pageCount() - 1;
    // With at least 8 pages, last - 1 is 6 or more, so the five starting pages are all different.
    for (std::size_t first : {std::size_t(0), std::size_t(1), std::size_t(5), last - 1, last}) {
        TJPaginateManager shown = phonePaginator();
        shown.paginateFrom(chapter(text), whole.rangOfPage(first).location, 2);
        // The 2 is an upper limit: from the last page only one page is left to lay out.
        const std::size_t expected = std::min<std::size_t>(2, whole.pageCount() - first);
        ASSERT_EQ(shown.pageCount(), expected) << "from page " << first;
        for (std::size_t i = 0; i < expected; ++i) {
            SCOPED_TRACE("page " + std::to_string(first + i));
            EXPECT_EQ(shown.rangOfPage(i), whole.rangOfPage(first + i));
            EXPECT_EQ(shown.stringOfPage(i), whole.stringOfPage(first + i));
            // Page numbers restart at 0 for the pages shown, but paragraph indexes and the first
            // and last flags still refer to the whole chapter.
            EXPECT_EQ(shown.firstParagraphIndex(i), whole.firstParagraphIndex(first + i));
            EXPECT_EQ(shown.isFirstPage(i), first + i == 0);
            EXPECT_EQ(shown.isLastPage(i), first + i == last);
        }
        // Ranges before the first page shown still read the chapter's text.
        EXPECT_EQ(shown.subStringWithRange({0, 10}), whole.subStringWithRange({0, 10}));
        EXPECT_EQ(shown.pageOfRange(whole.rangOfPage(first)), 0u);
    }
}

TEST_F(TJPaginateManagerTest, PagesFromAnAnchorInsideAPageOrOutsideTheText)
{
    const std::string text = pagetest::chapterText(40);
    TJPaginateManager whole = phonePaginator();
    whole.paginateChapter(chapter(text));
    ASSERT_GE(whole.pageCount(), 4u);
    struct Case {
        const char* name;
        std::size_t anchor;
        std::size_t firstLocation;
    };
    // Seven units into page 2, so the anchor is not a page start of the whole pagination.
    const std::size_t inside = whole.rangOfPage(2).location + 7;
    const Case cases[] = {
        {"inside a page: the page starts at the anchor", inside, inside},
        {"past the text: the chapter's start", 1'000'000, 0},
        {"at the very end: the chapter's start", text::utf16Length(text), 0},
    };
    for (const auto& c : cases) {
        TJPaginateManager shown = phonePaginator();
        shown.paginateFrom(chapter(text), c.anchor, 2);
        ASSERT_EQ(shown.pageCount(), 2u) << c.name;
        EXPECT_EQ(shown.rangOfPage(0).location, c.firstLocation) << c.name;
        EXPECT_EQ(shown.rangOfPage(1).location, shown.rangOfPage(0).max()) << c.name;
        EXPECT_EQ(shown.stringOfPage(0), shown.subStringWithRange(shown.rangOfPage(0))) << c.name;
        EXPECT_EQ(shown.isFirstPage(0), c.firstLocation == 0) << c.name;
    }
    // A page shown from inside a page holds no more text than a full box takes.
    TJPaginateManager shown = phonePaginator();
    shown.paginateFrom(chapter(text), inside, 1);
    // The page starts 7 units into page 2 and may end on page 3, so the two lengths together bound
    // it.
    EXPECT_LE(shown.rangOfPage(0).length, whole.rangOfPage(2).length + whole.rangOfPage(3).length);
    // No text, no chapter.
    shown.paginateFrom(chapter(""), 5, 2);
    EXPECT_EQ(shown.pageCount(), 1u);
    EXPECT_EQ(shown.rangOfPage(0), (ns::Range{0, 0}));
    shown.paginateFrom(nullptr, 5, 2);
    EXPECT_EQ(shown.pageCount(), 0u);
}

} // namespace
