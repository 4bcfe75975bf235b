// The shelf review list: the reader's shelf books in shelf order (newest read first
// within a shelf), each row's texts, the original-work badge on a row and gone when the
// row is reused, what a row and its write button open, and a review posted from a row
// raising that row's count, stored, while an index past the list changes nothing.
#include "community/CommentTableViewCell.h"
#include "community/QMCommentDetailViewController.h"
#include "community/QMNovelCommentViewController.h"
#include "community/QMPostCommentViewController.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/store/ArchiveManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "tests/community/CommunityServerFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Tests the review list screen on shelves and books written straight into storage, with the server
// needed only for the review area a row opens. shelve stores one shelf with its books, open pushes
// a new screen and keeps it in the shared member, and row and shownIds read from that member, so
// open has to run before either. Each open replaces the screen, which lets a test tell what was
// stored from what a screen merely remembered. The badge test needs no screen and refreshes a
// single cell directly.
class NovelCommentTest : public test::CommunityServerFixture {
protected:
    // Takes the whole book list of the shelf, not additions to it: the later call for s2 names
    // 1003 again beside the new 1004. The reader id is written on the shelf, which is how a test
    // can store a shelf of another reader.
    void shelve(const std::string& readerId, const std::string& shelfId, const std::vector<json>& books)
    {
        BookShelf shelf("书架" + shelfId, shelfId);
        shelf.reader_id = readerId;
        QMBookShelfDAL::updateTableWith(shelf);
        QMBookDAL::ModelList list;
        for (const auto& dict : books) {
            auto book = std::make_shared<QMBook>(dict);
            // The shelf id and read time are set here by hand, so the listing order rests on them
            // and not on what the constructor takes from the dictionary. A dictionary without a
            // read time gives an empty one.
            book->is_inshelf_id = shelfId;
            book->read_time = dict.value("read_time", "");
            list.push_back(book);
        }
        QMBookDAL::rewriteBooksInShelf(shelfId, list, true);
    }

    // Counts and flags are strings, as QMBook is given them here. The fixed word count and
    // up_status "1" are what make a row read "123.4567万字 / 已完结": 1234567 divided by 10000, then
    // the serial state.
    static json book(const std::string& id, const std::string& readTime, const std::string& reviews = "3",
                     const std::string& originate = "0")
    {
        return {{"book_id", id},           {"book_name", "书" + id}, {"author_name", "作者"},      {"review_amount", reviews},
                {"total_word_count", "1234567"}, {"up_status", "1"}, {"is_original", originate}, {"read_time", readTime}};
    }

    void open()
    {
        screen = QMNovelCommentViewController::create();
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        advance(0.5);
    }

    // The cast gives null when the table has no such cell at the index. Callers use the result
    // unchecked, so ask only for a row that is on show.
    std::shared_ptr<CommentTableViewCell> row(int index)
    {
        return std::dynamic_pointer_cast<CommentTableViewCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    // A book without an id appears as an empty string, so a comparison fails with a readable list
    // instead of throwing.
    std::vector<std::string> shownIds() const
    {
        std::vector<std::string> ids;
        for (const auto& b : screen->dataArray()) ids.push_back(b->book_id.value_or(""));
        return ids;
    }

    std::shared_ptr<QMNovelCommentViewController> screen;
};

TEST_F(NovelCommentTest, ListsTheReadersShelfBooksShelfByShelf)
{
    open();
    EXPECT_TRUE(driver->findByText("书评区"));
    EXPECT_TRUE(screen->dataArray().empty());
    EXPECT_FALSE(screen->noneRecordLabel()->superview()) << "an empty list shows no text";
    navigation->popToRootViewController(ui::Animated::No);

    // The dates are chosen to separate the two orderings. 1002 is stored after 1001 but read
    // later, so it must come first in s1; 1003 was read after 1001 yet stays behind it, because
    // shelf order outranks read time. The empty s3 adds no row, and 1009, the newest of all,
    // belongs to another reader and must not appear.
    shelve("90000", "s1", {book("1001", "2016-01-01 10:00:00"), book("1002", "2016-03-01 10:00:00")});
    shelve("90000", "s2", {book("1003", "2016-02-01 10:00:00")});
    shelve("90000", "s3", {});
    shelve("90099", "s9", {book("1009", "2016-05-01 10:00:00")});
    // Only 1002 gets an archived chapter, so row 0 has an update line to check and row 1 has none.
    auto chapter = std::make_shared<QMEveryChapter>(json{{"chapter_title", "第九章"}, {"uptime", "2016-01-01 10:00:00"}});
    ASSERT_TRUE(ArchiveManager::archiveSaveLastestChapterWith(chapter, "1002"));
    open();
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1002", "1001", "1003"}));
    EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), ui::IndexPath{0, 0}), 130);
    const auto first = row(0);
    EXPECT_EQ(first->novelNameLabel->text(), "书1002");
    EXPECT_EQ(first->totleSizeLabel->text(), "123.4567万字 / 已完结");
    // rfind limited to position 0 is a prefix test. The text between the prefix and the chapter
    // title is left unchecked.
    EXPECT_EQ(first->updateLabel->text().rfind("更新: ", 0), 0u);
    EXPECT_NE(first->updateLabel->text().find(" / 第九章"), std::string::npos);
    EXPECT_EQ(first->readChapterLabel->text(), "评论: 3条");
    // A book whose newest chapter was never archived leaves the update line empty.
    EXPECT_EQ(row(1)->updateLabel->text(), "");

    // Shelved elsewhere meanwhile: the list is read again on coming back.
    shelve("90000", "s2", {book("1003", "2016-02-01 10:00:00"), book("1004", "2016-04-01 10:00:00")});
    // Calls the appearance step directly instead of leaving and returning. 1004, read in April,
    // goes ahead of 1003 but still behind both books of s1, although it was read later than
    // either.
    screen->viewWillAppear(false);
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1002", "1001", "1004", "1003"}));
}

TEST_F(NovelCommentTest, TheBadgeShowsForAnOriginalWorkAndGoesOnReuse)
{
    const auto cell = CommentTableViewCell::loadFromNib();
    ASSERT_TRUE(cell);
    cell->refreshCellWithBook(QMBook(book("1001", "", "1", "1")), nullptr);
    ASSERT_TRUE(cell->originateImageView);
    EXPECT_EQ(cell->originateImageView->superview(), cell->novelCoverImageView);
    ASSERT_TRUE(cell->originateImageView->image()) << "the badge picture exists";
    EXPECT_EQ(cell->originateImageView->frame().size, cell->originateImageView->image()->size());
    // Refreshing the same cell stands in for reuse. The values run 1, 0, 1, so the last step also
    // shows that a removed badge can be put back.
    cell->refreshCellWithBook(QMBook(book("1002", "", "1", "0")), nullptr);
    EXPECT_FALSE(cell->originateImageView->superview());
    cell->refreshCellWithBook(QMBook(book("1003", "", "1", "1")), nullptr);
    EXPECT_EQ(cell->originateImageView->superview(), cell->novelCoverImageView);
    // Word counts as a plain number of ten-thousands; another serial state shows none.
    EXPECT_EQ(CommentTableViewCell::wordCountText(QMBook(json{{"total_word_count", "50000"}}).totalWordCount()), "5万字");
    // An empty total is shown as zero, not left out.
    EXPECT_EQ(CommentTableViewCell::wordCountText(QMBook(json{{"total_word_count", ""}}).totalWordCount()), "0万字");
    json unknownState = book("1004", "");
    // For a state it does not know, the row drops the separator along with the state text.
    unknownState["up_status"] = "7";
    cell->refreshCellWithBook(QMBook(unknownState), nullptr);
    EXPECT_EQ(cell->totleSizeLabel->text(), "123.4567万字");
}

TEST_F(NovelCommentTest, ARowOpensTheReviewAreaAndItsButtonTheWriter)
{
    shelve("90000", "s1", {book("1001", "2016-01-01 10:00:00"), book("1002", "2016-03-01 10:00:00")});
    server.route("book/get_review_list", test::FakeAnswer::success({{"review_list", json::array()}}));
    open();
    // Cleared after opening, so the two events expected below can come only from the two taps.
    kits::Analytics::reset();
    ASSERT_TRUE(driver->tap("书1001"));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != screen; }));
    auto area = std::dynamic_pointer_cast<QMCommentDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->book_id(), "1001");
    // The list must be on top again before the second tap, or the next wait would end at once on
    // the review area still showing.
    navigation->popToViewController(screen, ui::Animated::No);
    settleRequests();
    advance(0.5);

    ASSERT_TRUE(driver->tapView(row(0)->downloadBtn));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != screen; }));
    auto writer = std::dynamic_pointer_cast<QMPostCommentViewController>(navigation->topViewController());
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->book_id(), "1002");
    EXPECT_TRUE(writer->isFromList());
    // The writer is given the row it was opened from; an index path of this kind is what the
    // posted notification carries in the next test.
    EXPECT_EQ(writer->indexPath(), (ui::IndexPath{0, 0}));
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (kits::Analytics::Event{"discover_comment", {{"book", "书1001"}}}));
    EXPECT_EQ(events[1], (kits::Analytics::Event{"discover_comment", {{"write", "书1002"}}}));
}

TEST_F(NovelCommentTest, APostedReviewRaisesItsRowsCountAndStoresIt)
{
    // "9" must become "10", which shows a numeric sum, and the empty count must be taken as zero
    // and become "1". 1002 was read later, so it is row 0 and 1001 is row 1.
    shelve("90000", "s1", {book("1001", "2016-01-01 10:00:00", "9"), book("1002", "2016-03-01 10:00:00", "")});
    open();
    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.post(QMPostCommentViewController::kHavePostCommentNotification, std::make_shared<ui::IndexPath>(ui::IndexPath{0, 1}));
    centre.post(QMPostCommentViewController::kHavePostCommentNotification, std::make_shared<ui::IndexPath>(ui::IndexPath{0, 0}));
    // Beyond the list, or no index at all: nothing changes.
    centre.post(QMPostCommentViewController::kHavePostCommentNotification, std::make_shared<ui::IndexPath>(ui::IndexPath{0, 2}));
    // With two books, row 2 is the first past the end and -1 lies before the start, so both bounds
    // are tried.
    centre.post(QMPostCommentViewController::kHavePostCommentNotification, std::make_shared<ui::IndexPath>(ui::IndexPath{0, -1}));
    centre.post(QMPostCommentViewController::kHavePostCommentNotification);
    // An object that is no index path is not read as one.
    centre.post(QMPostCommentViewController::kHavePostCommentNotification, std::shared_ptr<const char>(std::make_unique<char>('x')));
    EXPECT_EQ(row(1)->readChapterLabel->text(), "评论: 10条");
    EXPECT_EQ(row(0)->readChapterLabel->text(), "评论: 1条");
    // Read back from storage, not from the screen's own books, so a count raised only in memory
    // would fail here.
    EXPECT_EQ(std::dynamic_pointer_cast<QMBook>(QMBookDAL::getBookInfo("1001"))->review_amount, std::optional<std::string>("10"));
    EXPECT_EQ(std::dynamic_pointer_cast<QMBook>(QMBookDAL::getBookInfo("1002"))->review_amount, std::optional<std::string>("1"));

    // The count stays after leaving and coming back.
    navigation->popToRootViewController(ui::Animated::No);
    advance(0.5);
    // This is a new screen, so the raised count can reach it only through storage.
    open();
    EXPECT_EQ(row(1)->readChapterLabel->text(), "评论: 10条");
}

} // namespace
