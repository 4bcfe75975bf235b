// The catalogue screen against the fake book server: the stand-alone refresh volume by
// volume, the in-reader reload on the reader's notification, the two orders, the
// bookmark tab, the picks, and the failed, empty and shrinking catalogues.
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/TJTableHeaderView.h"
#include "library/TJCatalogueManager.h"
#include "library/catalogue/BookmarkTableViewCell.h"
#include "library/catalogue/CatalogueTableViewCell.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "tests/support/LibraryScreenFixture.h"

#include <gtest/gtest.h>

using test::FakeCatalogue;
using test::FakeAnswer;

namespace {

// Opens the catalogue screen above a root controller that doubles as its delegate and records the
// picks. The tests read the screen through its table callbacks, and compare that with what the
// fake server holds or what storeCatalogue left in the store beforehand.
class CatalogueScreenTest : public test::LibraryScreenFixture {
protected:
    // Book, mode and delegate are set before the push, so the screen has them when it appears. The
    // root is shown once only; a second call in the same test pushes another screen onto the same
    // navigation.
    std::shared_ptr<QMCatalogueViewController> open(const std::shared_ptr<QMBook>& book, bool inReader)
    {
        if (!root) showRoot();
        auto screen = std::make_shared<QMCatalogueViewController>();
        screen->setBook(book);
        screen->setIsInReader(inReader);
        screen->setDelegate(root);
        qmPushViewController(*navigation, screen);
        driver->wait(0.5);
        return screen;
    }

    // Runs the stand-alone refresh to its end: every volume of the server was asked
    // for and is shown.
    void waitForVolumes(QMCatalogueViewController& screen, size_t volumes)
    {
        // The lists arrive volume by volume, so both arrays have to reach the expected size. With
        // a stored catalogue they may have that size from the outset, which is why the refresh
        // must also have ended.
        ASSERT_TRUE(driver->waitUntil(
            [&] {
                return screen.catalogueArray().size() == volumes && screen.divisionArray().size() == volumes &&
                       !screen.isRefreshing();
            },
            10))
            << screen.catalogueArray().size() << " lists, " << screen.divisionArray().size() << " volumes";
        driver->wait(0.5);
        // The table is waited for separately from the arrays. It has one section more than there
        // are volumes, as section 0 is the count header.
        ASSERT_TRUE(driver->waitUntil(
            [&] { return screen.catalogueTableView()->numberOfSections() == static_cast<int>(volumes) + 1; }, 5));
    }

    // The chapter titles of the catalogue table's section, as drawn.
    static std::vector<std::string> titles(QMCatalogueViewController& screen, int section)
    {
        // Cells are asked for through the screen's own callback, so rows outside the visible part
        // are covered too. A cell of another type gives "?", which keeps the row's place in the
        // list.
        std::vector<std::string> out;
        auto& table = *screen.catalogueTableView();
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            auto cell = std::dynamic_pointer_cast<CatalogueTableViewCell>(screen.cellForRowAtIndexPath(table, {section, row}));
            out.push_back(cell ? cell->chapterLabel()->text() : "?");
        }
        return out;
    }
    // Section 0 gives the chapter count, the later ones the volume titles in the order currently
    // shown.
    static std::string header(QMCatalogueViewController& screen, int section)
    {
        auto view = std::dynamic_pointer_cast<TJTableHeaderView>(screen.viewForHeaderInSection(*screen.catalogueTableView(), section));
        return view ? view->titleLabel->text() : "?";
    }

    // The catalogue of `catalogue` merged into the store, as a finished refresh leaves it.
    void storeCatalogue(const std::string& bookId)
    {
        // Set on error as well as on completion, so the wait ends either way; it does not tell
        // whether anything was stored. The catalogue must be installed on the server before this
        // is called.
        bool done = false;
        auto subscription = TJCatalogueManager::refreshCatalogueWithBookId(bookId).subscribeNext(
            [](const TJCatalogueManager::RefreshEvent&) {}, [&](const sig::Error&) { done = true; }, [&] { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }
};

TEST_F(CatalogueScreenTest, StandAloneRefreshShowsEveryVolumeAndAPickOpensThatChapter)
{
    FakeCatalogue catalogue("1", 2, 3);
    catalogue.install(server);
    auto book = makeBook("1", "测试之书", false);
    auto screen = open(book, false);

    waitForVolumes(*screen, 2);
    EXPECT_EQ(server.requestCount("book/get_division_list"), 1u);
    // One chapter list for each of the two volumes, after a single volume list.
    EXPECT_EQ(server.requestCount("chapter/get_updated_chapter_by_division_id"), 2u);
    EXPECT_EQ(screen->catalogueTableView()->numberOfSections(), 3) << "the count header, then one section per volume";
    EXPECT_EQ(header(*screen, 0), "共6章");
    EXPECT_EQ(header(*screen, 1), "卷1");
    EXPECT_EQ(header(*screen, 2), "卷2");
    EXPECT_EQ(titles(*screen, 1), (std::vector<std::string>{"第1章", "第2章", "第3章"}));
    EXPECT_EQ(titles(*screen, 2), (std::vector<std::string>{"第4章", "第5章", "第6章"}));
    EXPECT_FALSE(screen->bookmarkTableView()) << "a book on no shelf has no bookmark tab";
    EXPECT_FALSE(driver->findByText("书签"));
    EXPECT_FALSE(loadingShown());
    ASSERT_TRUE(driver->expectText("第2章"));
    expectScreenshot("catalogue-standalone", {"共6章", "第2章"});

    ASSERT_TRUE(driver->tap("第2章"));
    driver->wait(1);
    EXPECT_EQ(navigation->topViewController(), root) << "a pick closes the screen";
    // The delegate receives the chapter's read index, which runs through the whole book and is not
    // a row number.
    EXPECT_EQ(root->chapters, (std::vector<std::int64_t>{2}));
    const auto recent = ArchiveManager::archiveGetLastestReadBook();
    ASSERT_EQ(recent.size(), 1u) << "a catalogue pick keeps the book as recently read";
    EXPECT_EQ(recent[0]->book_id, "1");
}

// A chapter title is a name: one holding a control character (a NUL, an escape, a C1
// control) is no title the server means, so no row draws it; tab and line ends are
// part of names, and a title with a tab is drawn as sent.
TEST_F(CatalogueScreenTest, AChapterTitleWithAControlCharacterIsNotDrawn)
{
    const std::string sound = "第1章\t序";
    FakeCatalogue catalogue("1", 1, 4);
    // Changed before the screen opens, so the very first refresh already brings these titles.
    catalogue.change([&](std::vector<test::FakeVolume>& volumes) {
        auto& chapters = volumes.at(0).chapters;
        chapters.at(0).title = sound;
        // Built by appending to a std::string, because a plain literal converted to a string would
        // end at the NUL and the rest of the title would be lost.
        chapters.at(1).title = std::string("第2章") + '\0' + "x";
        chapters.at(2).title = "第3章\x1b[31m";
        // The two bytes are the UTF-8 form of U+009B, a C1 control. A check of single bytes below
        // 0x20 would not notice it.
        chapters.at(3).title = "第4章\xc2\x9b";
    });
    catalogue.install(server);
    auto screen = open(makeBook("1", "测试之书", false), false);
    waitForVolumes(*screen, 1);
    // The rows remain and only their text is empty, so the row count and the positions of the
    // other chapters do not shift.
    EXPECT_EQ(titles(*screen, 1), (std::vector<std::string>{sound, "", "", ""}));
}

TEST_F(CatalogueScreenTest, DescendingOrderRunsFromTheLastChapterAndTapsStillGiveTheReadIndex)
{
    FakeCatalogue catalogue("1", 2, 3);
    catalogue.install(server);
    // Saved before the screen opens, so that chapter 5 is the one being read when the rows are
    // made.
    QMCommonManager::saveCurrentChapter(5, "1");
    auto screen = open(makeBook("1", "测试之书", false), false);
    waitForVolumes(*screen, 2);

    // The button names the order it switches to: after this tap for descending it offers
    // ascending.
    ASSERT_TRUE(driver->tap("倒序"));
    EXPECT_FALSE(screen->orderByASC());
    ASSERT_TRUE(driver->expectText("正序"));
    EXPECT_EQ(header(*screen, 0), "共6章") << "the count stays first";
    EXPECT_EQ(header(*screen, 1), "卷2");
    EXPECT_EQ(titles(*screen, 1), (std::vector<std::string>{"第6章", "第5章", "第4章"}));
    EXPECT_EQ(titles(*screen, 2), (std::vector<std::string>{"第3章", "第2章", "第1章"}));

    // The chapter being read is green in either order.
    auto& table = *screen->catalogueTableView();
    // In descending order section 1 is the second volume with chapters 6, 5, 4, so row 1 is
    // chapter 5.
    auto reading = std::dynamic_pointer_cast<CatalogueTableViewCell>(screen->cellForRowAtIndexPath(table, {1, 1}));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->chapterLabel()->text(), "第5章");
    EXPECT_EQ(reading->chapterLabel()->textColor(), DefaultColor::defaultGreenColor());

    // Section 2 is now the first volume, listed 3, 2, 1. Row 0 must therefore hand over read index
    // 3, where a pick by ascending position would give 1.
    screen->didSelectRowAtIndexPath(table, {2, 0});
    driver->wait(1);
    EXPECT_EQ(root->chapters, (std::vector<std::int64_t>{3}));

    // Twice restores the ascending list.
    server.clearRequests();
    // The pick above closed the first screen, so the double switch is tried on a new one, which
    // starts in ascending order again.
    auto again = open(makeBook("1", "测试之书", false), false);
    waitForVolumes(*again, 2);
    again->rightBtnClicked();
    again->rightBtnClicked();
    EXPECT_TRUE(again->orderByASC());
    EXPECT_EQ(titles(*again, 1), (std::vector<std::string>{"第1章", "第2章", "第3章"}));
}

TEST_F(CatalogueScreenTest, AFailedVolumeListWithNothingStoredOffersARetry)
{
    // An HTTP error with an empty body, with nothing in the store to fall back on: this is the
    // case in which the failed panel has to show.
    server.route("book/get_division_list", FakeAnswer::raw("").withStatus(500));
    auto screen = open(makeBook("1", "测试之书", false), false);
    ASSERT_TRUE(driver->waitUntil([&] { return failedPanelShown(); }, 10));
    EXPECT_FALSE(loadingShown());
    // Only the count header is left when there are no volumes.
    EXPECT_EQ(screen->catalogueTableView()->numberOfSections(), 1);

    FakeCatalogue catalogue("1", 1, 2);
    // Replaces the failing route, so the retry on the same screen meets a working server.
    catalogue.install(server);
    ASSERT_TRUE(driver->tap("点击重新加载"));
    waitForVolumes(*screen, 1);
    EXPECT_FALSE(failedPanelShown());
    EXPECT_EQ(titles(*screen, 1), (std::vector<std::string>{"第1章", "第2章"}));
    // The failed request and the one from the tap. A higher count would mean that the screen had
    // also retried by itself.
    EXPECT_EQ(server.requestCount("book/get_division_list"), 2u);
}

TEST_F(CatalogueScreenTest, AFailedVolumeKeepsWhatIsShownAndAFailureWithAStoredCatalogueShowsNoPanel)
{
    FakeCatalogue catalogue("1", 2, 2);
    catalogue.install(server);
    // Puts both volumes into the store while the server still answers well; the failures are
    // routed only afterwards.
    storeCatalogue("1");
    server.route("chapter/get_updated_chapter_by_division_id", FakeAnswer::failure("340001", "分卷不存在"));
    server.clearRequests();
    auto screen = open(makeBook("1", "测试之书", false), false);
    ASSERT_TRUE(driver->waitUntil([&] { return !screen->isRefreshing(); }, 10));
    driver->wait(1);
    EXPECT_FALSE(failedPanelShown());
    // With two chapters to a volume, the second volume holds chapters 3 and 4. They can come only
    // from the store, as the chapter lists fail here.
    EXPECT_EQ(titles(*screen, 2), (std::vector<std::string>{"第3章", "第4章"})) << "the stored chapters stay";

    // Second case: now the volume list itself fails, while the store still holds the catalogue.
    server.route("book/get_division_list", FakeAnswer::raw("").withStatus(500));
    server.clearRequests();
    auto second = open(makeBook("1", "测试之书", false), false);
    // The request count guards the wait, since isRefreshing is also false before a refresh has
    // begun.
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("book/get_division_list") == 1 && !second->isRefreshing(); }, 10));
    driver->wait(1);
    EXPECT_FALSE(failedPanelShown());
    // Two stored volumes and the count header.
    EXPECT_EQ(second->catalogueTableView()->numberOfSections(), 3);
}

TEST_F(CatalogueScreenTest, AShorterVolumeListTrimsTheSectionsToTheVolumes)
{
    FakeCatalogue catalogue("1", 3, 2);
    catalogue.install(server);
    storeCatalogue("1");
    // The store already has three volumes when the server drops the last, so the refresh has to
    // take a section away and not just add or update.
    catalogue.change([](std::vector<test::FakeVolume>& volumes) { volumes.pop_back(); });
    server.clearRequests();

    auto screen = open(makeBook("1", "测试之书", false), false);
    waitForVolumes(*screen, 2);
    EXPECT_EQ(screen->catalogueTableView()->numberOfSections(), 3)
        << screen->catalogueArray().size() << " lists, " << screen->divisionArray().size() << " volumes";
    EXPECT_EQ(header(*screen, 2), "卷2");
    // Reversing shows whether the dropped volume is really gone: the first volume section must be
    // volume 2, with chapters 4 and 3, and not volume 3.
    screen->rightBtnClicked();
    EXPECT_EQ(header(*screen, 1), "卷2");
    EXPECT_EQ(titles(*screen, 1), (std::vector<std::string>{"第4章", "第3章"}));
}

// A book has at least one volume: an empty volume list is a failed load, which ends
// the loading panel with the failed one.
TEST_F(CatalogueScreenTest, AnEmptyVolumeListEndsTheLoadingPanelWithTheFailedOne)
{
    // A well-formed success answer with no volumes in it, so the failure has to be recognised from
    // the content and not from a status or error code.
    server.route("book/get_division_list", FakeAnswer::success({{"division_list", nlohmann::json::array()}}));
    auto screen = open(makeBook("1", "测试之书", false), false);
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("book/get_division_list") == 1 && !screen->isRefreshing(); }, 10));
    // Waited for on its own, as the panel may go a little later than the refresh ends.
    ASSERT_TRUE(driver->waitUntil([&] { return !loadingShown(); }, 5));
    EXPECT_TRUE(failedPanelShown());
}

TEST_F(CatalogueScreenTest, InReaderModeShowsTheStoreAndReloadsOnTheReadersNotice)
{
    FakeCatalogue catalogue("1", 2, 3);
    // The server could answer from the start. That the panel keeps running shows that this mode
    // does not fetch the catalogue itself.
    catalogue.install(server);
    QMCommonManager::saveCurrentChapter(6, "1");
    auto screen = open(makeBook("1", "测试之书", false), true);
    ASSERT_TRUE(driver->waitUntil([&] { return loadingShown(); }, 5)) << "nothing stored: the panel runs";
    // A full second more, to tell a panel that goes on running from one that is just about to
    // close.
    driver->wait(1);
    EXPECT_TRUE(loadingShown());

    storeCatalogue("1"); // what the reader's own refresh leaves in the store
    // Taken after storeCatalogue, whose own requests would otherwise be counted as the screen's.
    const size_t requests = server.requestCount();
    // The store is filled before the notification goes out, because the screen reads the store
    // when it hears it.
    ns::NotificationCenter::defaultCenter().post(QMCatalogueViewController::kCatalogueLoadingNotification);
    ASSERT_TRUE(driver->waitUntil([&] { return screen->catalogueArray().size() == 2; }, 5));
    driver->wait(0.5);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(server.requestCount(), requests) << "the screen in the reader asks the server nothing";
    EXPECT_TRUE(driver->findByText("第6章")) << "scrolled to the chapter being read";
}

TEST_F(CatalogueScreenTest, ABookOnAShelfHasABookmarkTabWhosePickHandsOverChapterAndRange)
{
    FakeCatalogue catalogue("1", 1, 3);
    catalogue.install(server);
    // The flag selects which bookmarks are listed: with it on, those whose barrage_open is "1".
    QMCommonManager::saveBarrageFlag(true);
    QMBookMark mark;
    mark.book_id = "1";
    mark.chapter_index = "2";
    mark.chapter_title = "第2章";
    mark.mark_content = "书签里的一段话";
    mark.mark_time = "1750000000";
    mark.offset_range = "{120, 340}";
    mark.barrage_open = "1";
    QMBookMarkDAL::updateTableWith(mark);
    // Same book, chapter and range as the first; only the text and the mode differ, so nothing but
    // the mode can keep it off the list.
    QMBookMark other = mark;
    other.mark_content = "另一个模式的书签";
    other.barrage_open = "0";
    QMBookMarkDAL::updateTableWith(other);

    // Drops earlier events, so those read below come from this screen and its tab.
    kits::Analytics::reset();
    auto screen = open(makeBook("1", "测试之书", true), false);
    waitForVolumes(*screen, 1);
    ASSERT_TRUE(screen->bookmarkTableView());
    EXPECT_EQ(screen->catalogueTableView()->frame().origin.y, 38);
    ASSERT_EQ(screen->bookmarkArray().size(), 1u) << "only the bookmarks of the current bullet-comment mode";

    ASSERT_TRUE(driver->tap("书签"));
    ASSERT_TRUE(driver->expectText("书签里的一段话"));
    EXPECT_FALSE(driver->findByText("另一个模式的书签"));
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "page_menu_chapter_tab");
    EXPECT_EQ(events.back().attributes.at("title"), "书签");
    expectScreenshot("catalogue-bookmarks", {"书签里的一段话", "书签"});

    ASSERT_TRUE(driver->tap("书签里的一段话"));
    driver->wait(1);
    EXPECT_EQ(navigation->topViewController(), root);
    ASSERT_EQ(root->bookmarks.size(), 1u);
    // The stored chapter index "2" arrives as a number, while the range is handed over as the text
    // it was saved as.
    EXPECT_EQ(root->bookmarks[0], std::make_pair(std::int64_t{2}, std::string("{120, 340}")));
    EXPECT_TRUE(ArchiveManager::archiveGetLastestReadBook().empty()) << "a bookmark pick leaves the recent list";
}

TEST_F(CatalogueScreenTest, ACatalogueRowShowsTitleColourTimeMarkAndCommentBadge)
{
    struct Case {
        std::string amount;
        bool badge;
        std::string text;
    };
    // Zero and an empty amount hide the badge. Up to 9999 the number is shown as it is; from 10000
    // on it is given in units of ten thousand with one decimal, so 12345 becomes 1.2万.
    for (const auto& c : std::vector<Case>{{"0", false, ""}, {"", false, ""}, {"9999", true, "9999"},
                                           {"10000", true, "1.0万"}, {"12345", true, "1.2万"}, {"15000", true, "1.5万"}}) {
        auto owner = std::make_shared<CatalogueTableViewCell>();
        auto& cell = *owner;
        QMEveryChapter chapter;
        chapter.chapter_title = "第一章";
        chapter.tsukkomi_amount = c.amount;
        cell.refreshCellWith(chapter, false);
        EXPECT_EQ(!cell.rightLabel()->isHidden(), c.badge) << c.amount;
        // The text is compared only where the badge shows, so what a hidden label holds is left
        // open.
        if (c.badge) {
            EXPECT_EQ(cell.rightLabel()->text(), c.text);
        }
    }

    auto owner = std::make_shared<CatalogueTableViewCell>();
    auto& cell = *owner;
    // A fixed size, since the positions checked below are worked out from it: the height of 62
    // sets the centred title.
    cell.setFrame({0, 0, 375, 62});
    QMEveryChapter chapter;
    chapter.chapter_title = "第一章";
    chapter.uptime = "2026-01-02 10:00";
    chapter.is_paid = "1";
    chapter.isCached = "1";
    cell.refreshCellWith(chapter, false);
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.chapterLabel()->textColor(), ui::Color::black()) << "a stored chapter";
    EXPECT_EQ(cell.timeLabel()->text(), "发布于 2026-01-02 10:00");
    EXPECT_TRUE(cell.timeLabel()->superview());
    EXPECT_TRUE(cell.vipImageView()->superview());
    // With the paid mark shown the title starts at 15 + 22 + 10 = 47; without it, as checked
    // further down, at 15.
    EXPECT_EQ(cell.chapterLabel()->frame().origin.x, 15 + 22 + 10);

    // The same cell is filled again, as a table does when it reuses one. The time label and the
    // paid mark from the first filling must be taken out, not just left unset.
    chapter.uptime = "";
    chapter.is_paid = "0";
    chapter.isCached = "0";
    cell.refreshCellWith(chapter, false);
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.chapterLabel()->textColor(), DefaultColor::defaultTextColor()) << "a chapter not stored";
    EXPECT_FALSE(cell.timeLabel()->superview());
    EXPECT_FALSE(cell.vipImageView()->superview());
    EXPECT_EQ(cell.chapterLabel()->frame().origin.x, 15);
    // Without a time line the title is centred in the cell: a label 15 high in 62 starts at 23.5.
    EXPECT_DOUBLE_EQ(cell.chapterLabel()->frame().origin.y, (62 - 15) / 2.0);

    // The second argument marks the chapter being read. Its green replaces the colour that this
    // chapter, not being stored, had a moment ago.
    cell.refreshCellWith(chapter, true);
    EXPECT_EQ(cell.chapterLabel()->textColor(), DefaultColor::defaultGreenColor()) << "the chapter being read";
}

} // namespace
