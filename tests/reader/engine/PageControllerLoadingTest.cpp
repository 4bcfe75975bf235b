// The chapter loading rules: waiting for the volume of a stored chapter, chapters
// whose stored text is unusable, locked chapters and purchases, and a catalogue that
// changed under the reader.
#include "tests/reader/engine/EngineFixture.h"

#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/model/QMBook.h"
#include "core/store/TJChapterFile.h"
#include "frame/kit/LoadingView.h"

#include <atomic>
#include <fstream>

using enginetest::EngineFixture;

namespace {

// Drives the engine from a stored reading place to the page it ends on, against the fake book
// server. A test shapes the server's catalogue or the rows and files on the device, stores a
// chapter number and a page range, opens a new engine and waits for the walk, the pagination and
// an idle loop before it checks. Chapter numbers run on across the volumes from 1, so chapter 5 is
// key "5" in the page dictionary but section 4 of the table. The count of ended walks and the
// stored data outlive an engine, so a later opening in the same test has to allow for the earlier
// ones.
class PageControllerLoadingTest : public EngineFixture {
protected:
    // Opens the book once so that every volume is merged and chapters 1 and 2 are stored.
    void openAndSettle(std::uint64_t direction = TJPageController::kDirectionHorizontal)
    {
        open(direction);
        // Meant for a test's first opening: the default of one walk is already met once an earlier
        // engine has finished its own.
        ASSERT_TRUE(walkEnds());
        // The end of the walk does not say that the neighbour has its pages, so chapter 2 is
        // waited for on its own.
        ASSERT_TRUE(settle([&] { return engine().paginateDict().count("2") == 1; }));
        runUntilIdle();
    }

    // Repeated ids are kept, in the order the server lists its requests, so that a count of one id
    // shows whether a chapter was asked for once, twice or not at all.
    std::vector<std::string> fetchedChapters() const
    {
        std::vector<std::string> ids;
        for (const auto& request : server.requestsTo("chapter/get_chapter_info")) ids.push_back(request.field("chapter_id"));
        return ids;
    }

    // Both arguments are positions from 0, unlike the numbers given to chapterId and volumeId: (0,
    // 1) is the text of chapter 2.
    std::string chapterText(std::size_t volume, std::size_t chapter) const
    {
        return catalogue.volumes()[volume].chapters[chapter].text;
    }
};

TEST_F(PageControllerLoadingTest, FirstOpeningWaitsForTheVolumeOfTheStoredChapter)
{
    // A place stored before the book's catalogue was on the device (a cloud record, a
    // pick in the detail page's catalogue): chapter 5 is in the second volume.
    QMCommonManager::saveCurrentChapter(5, kBook);
    open();
    ASSERT_TRUE(walkEnds());
    // Chapter 5 can only be cut once its own volume is merged, so its pages are the sign that the
    // engine waited and did not settle on a chapter of the first volume.
    ASSERT_TRUE(settle([&] { return engine().paginateDict().count("5") == 1; }));
    runUntilIdle();
    advance(1);

    EXPECT_FALSE(driver->findByText(TJPageController::kChapterDataErrorTitle));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 5u);
    ASSERT_TRUE(visible());
    EXPECT_EQ(*visible(), (ui::IndexPath{4, 0}));
    EXPECT_TRUE(driver->findByText(engine().paginateDict().at("5")->stringOfPage(0)));
    EXPECT_FALSE(driver->findByText(LoadingView::kDefaultMessage));
    // The wait for the volume must neither skip the comparison with the cloud record nor run it a
    // second time.
    EXPECT_EQ(host->recordComparisons, 1);
}

TEST_F(PageControllerLoadingTest, AFailedVolumeThatTheReaderWaitsForOffersARetry)
{
    // The second volume's chapter list fails until the test lets it through.
    auto failing = std::make_shared<std::atomic<bool>>(true);
    // This handler answers for both volumes, so the successful answer is built here as well, with
    // the newest time and highest index taken from the volume's last chapter. It runs on the
    // server's threads, hence the atomic flag, shared with the test.
    server.route("chapter/get_updated_chapter_by_division_id", [this, failing](const test::FakeRequest& request) {
        // Only the second volume is refused; the first one loads as usual, so the failure is met
        // exactly where the stored chapter is awaited.
        if (*failing && request.field("division_id") == catalogue.volumeId(2)) return test::FakeAnswer::failure("340001", "稍后再试");
        for (const auto& volume : catalogue.volumes()) {
            if (volume.id != request.field("division_id")) continue;
            nlohmann::json list = nlohmann::json::array();
            for (const auto& chapter : volume.chapters) list.push_back(test::FakeCatalogue::info(chapter, false));
            return test::FakeAnswer::success({{"max_update_time", volume.chapters.back().uptime},
                                              {"max_chapter_index", volume.chapters.back().index},
                                              {"chapter_list", list}});
        }
        return test::FakeAnswer::failure("340001");
    });
    QMCommonManager::saveCurrentChapter(5, kBook);
    open();
    ASSERT_TRUE(settle([&] { return host->count("showTryAgain") == 1; }));
    runUntilIdle();
    EXPECT_FALSE(driver->findByText(TJPageController::kChapterDataErrorTitle));
    EXPECT_FALSE(engine().tableView()->superview());
    // A failed request must leave the stored chapter alone, or the retry would open the book
    // somewhere else.
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 5u);

    *failing = false;
    // Calls the newest retry block as the try-again view would. The same engine carries on from
    // here; nothing is opened anew.
    host->retries.back()();
    ASSERT_TRUE(walkEnds());
    ASSERT_TRUE(settle([&] { return engine().paginateDict().count("5") == 1 && host->pending == 0; }));
    runUntilIdle();
    // The table had no superview while the chapter was missing, so the retry also has to put it on
    // the host's view.
    EXPECT_TRUE(engine().tableView()->superview() == host->view());
    EXPECT_EQ(*visible(), (ui::IndexPath{4, 0}));
}

TEST_F(PageControllerLoadingTest, OpeningAtACataloguePickFetchesTheMissingVolumeFirst)
{
    openAndSettle();
    // The second volume's chapters are not on the device (its refresh was cut short).
    QMChapterDAL::deleteChapterInDivision(catalogue.volumeId(2), kBook);
    // Deleting the chapter rows is half of the state; the volume's update time is emptied too, so
    // that the device holds no trace of an earlier refresh of that volume.
    auto volumes = QMDivisionDAL::getAllDivisionWithBookId(kBook);
    ASSERT_EQ(volumes.size(), 2u);
    volumes[1]->max_update_time = std::string();
    QMDivisionDAL::updateCoreModel(*volumes[1]);
    // Forgets the first opening's requests, so the division list counted below belongs to the
    // second one.
    server.clearRequests();

    QMCommonManager::saveCurrentChapter(6, kBook);
    // The stored page is a character range written as {location, length}, not a page number; {0,
    // 0} is the start of the chapter.
    QMCommonManager::saveCurrentPage(std::string("{0, 0}"), kBook);
    // Opened without asking for an update: the one division list request expected below is caused
    // by the missing chapter alone.
    open(TJPageController::kDirectionHorizontal, false);
    // The count still holds the walk of openAndSettle, so the walk of this opening is the second.
    ASSERT_TRUE(walkEnds(2));
    ASSERT_TRUE(settle([&] { return engine().paginateDict().count("6") == 1; }));
    runUntilIdle();

    EXPECT_FALSE(driver->findByText(TJPageController::kChapterDataErrorTitle));
    EXPECT_EQ(server.requestCount("book/get_division_list"), 1u);
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 6u);
    EXPECT_EQ(*visible(), (ui::IndexPath{5, 0}));
}

TEST_F(PageControllerLoadingTest, AStoredChapterBeyondTheBookEndsInTheNoticeThatLeaves)
{
    // A screen below the host gives the notice's button somewhere to go back to; the stack shrinks
    // from two controllers to one at the end.
    auto root = std::make_shared<SubBaseViewController>();
    navigation->setViewControllers({root, host}, ui::Animated::No);
    window->layoutIfNeeded();
    // The book has two volumes of three chapters, so 9 lies past the last number, 6, however much
    // of the catalogue is merged.
    QMCommonManager::saveCurrentChapter(9, kBook);
    QMCommonManager::saveCurrentPage(std::string("{10, 20}"), kBook);
    open();
    ASSERT_TRUE(walkEnds());
    runUntilIdle();

    // The notice word is the title, the explanation the message.
    ASSERT_TRUE(driver->findByText(TJPageController::kChapterDataErrorTitle));
    EXPECT_TRUE(driver->findByText(TJPageController::kNoticeTitle));
    // The page range is removed and the chapter falls back to 1, so the next opening does not run
    // into the same notice.
    EXPECT_FALSE(QMCommonManager::getReadedPageBeforeWithBookID(kBook));
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 1u);
    EXPECT_EQ(host->recordComparisons, 0);

    ASSERT_TRUE(driver->tap(TJPageController::kChapterDataErrorButton).ok);
    driver->wait(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(PageControllerLoadingTest, ACachedChapterWhoseTextIsUnusableIsFetchedAgain)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"empty", [](const std::filesystem::path& file) { std::ofstream(file, std::ios::trunc); }},
        {"not enciphered", [](const std::filesystem::path& file) { std::ofstream(file, std::ios::trunc) << "春眠不觉晓"; }},
    };
    // Once is enough for all cases: each round ends with a readable file again, which the next
    // round damages in its own way.
    openAndSettle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row says cached and holds no text of its own; the file is damaged.
        auto row = QMChapterDAL::getChapterWithBookId(kBook, catalogue.chapterId(2));
        ASSERT_TRUE(row);
        ASSERT_EQ(row->isCached.value_or(""), "1");
        row->chapter_content = std::string();
        QMChapterDAL::updateCoreModel(*row);
        c.damage(*TJChapterFile::chapterPath(kBook, catalogue.chapterId(2)));
        server.clearRequests();

        QMCommonManager::saveCurrentChapter(2, kBook);
        QMCommonManager::saveCurrentPage(std::string("{0, 0}"), kBook);
        open(TJPageController::kDirectionHorizontal, false);
        ASSERT_TRUE(settle([&] { return engine().paginateDict().count("2") == 1 && host->pending == 0; }));
        runUntilIdle();
        const auto fetched = fetchedChapters();
        // None would mean the damaged text was accepted, more than one that the engine kept
        // asking. The count is by id because neighbours may be fetched too.
        EXPECT_EQ(std::count(fetched.begin(), fetched.end(), catalogue.chapterId(2)), 1);
        EXPECT_EQ(*visible(), (ui::IndexPath{1, 0}));
        EXPECT_TRUE(driver->findByText(chapterText(0, 1)));
        EXPECT_TRUE(TJChapterFile::read(kBook, catalogue.chapterId(2)));
    }
}

TEST_F(PageControllerLoadingTest, AServerThatSendsNoTextIsAskedOnceAndTheEmptyPageShows)
{
    catalogue.change([](std::vector<test::FakeVolume>& volumes) { volumes[0].chapters[0].text.clear(); });
    open();
    ASSERT_TRUE(walkEnds());
    // An empty chapter still gets an entry in the dictionary, so the usual wait works here as
    // well.
    ASSERT_TRUE(settle([&] { return engine().paginateDict().count("1") == 1 && host->pending == 0; }));
    runUntilIdle();
    const auto fetched = fetchedChapters();
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), catalogue.chapterId(1)), 1);
    EXPECT_TRUE(driver->findByText(TJPageController::kEmptyChapterMessage));
    // A row is written, but no file.
    EXPECT_TRUE(QMChapterDAL::getChapterWithBookId(kBook, catalogue.chapterId(1)));
    EXPECT_FALSE(TJChapterFile::exists(kBook, catalogue.chapterId(1)));
}

TEST_F(PageControllerLoadingTest, ALockedNeighbourBecomesOneLockedPageAndStopsThePrefetch)
{
    catalogue.change([](std::vector<test::FakeVolume>& volumes) { volumes[0].chapters[1].access = "0"; });
    openAndSettle();
    // No "*" after the id: the chapter was checked as a neighbour, not as the one being read.
    EXPECT_EQ(host->buyChecks, (std::vector<std::string>{catalogue.chapterId(2)}));
    EXPECT_EQ(engine().tableView()->numberOfRowsInSection(1), 1);
    // The locked page is ready in the table, but the purchase panel must wait until the reader
    // turns to it.
    EXPECT_TRUE(host->operationViews.empty());
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 0}));

    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left).ok);
    driver->wait(1);
    ASSERT_EQ(*visible(), (ui::IndexPath{1, 0}));
    EXPECT_TRUE(driver->findByText(TJPageController::kLockedChapterMessage));
    EXPECT_EQ(host->operationViews, (std::vector<std::uint64_t>{TJPageControllerDelegate::kOperationViewChapterPurchase}));
    runUntilIdle();
    // No request around a locked chapter.
    const auto fetched = fetchedChapters();
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), catalogue.chapterId(3)), 0);
    // Turning to the locked page shows the panel from what is already known, without a second
    // purchase check.
    EXPECT_EQ(host->buyChecks.size(), 1u);

    // Back on a readable page the purchase panel is hidden.
    const int hides = host->count("hideOperateionView");
    // The count is compared with the one taken before the swipe, since earlier steps may have
    // hidden the panel too.
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Right).ok);
    driver->wait(1);
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 0}));
    EXPECT_GT(host->count("hideOperateionView"), hides);
}

TEST_F(PageControllerLoadingTest, BuyingTheCurrentChapterFetchesItAndReadsOn)
{
    catalogue.change([](std::vector<test::FakeVolume>& volumes) { volumes[0].chapters[1].access = "0"; });
    // The wait for chapter 2 is met by its locked page, so at this point the chapter is in the
    // dictionary without its text.
    openAndSettle();
    // The current chapter is the locked one; the reader buys it.
    host->buyResult = TJBuyResult::Bought;
    // The host's answer and the server's catalogue are set apart from each other, so both have to
    // say that the chapter is bought before the engine opens on it.
    catalogue.change([](std::vector<test::FakeVolume>& volumes) { volumes[0].chapters[1].access = "1"; });
    host->buyChecks.clear();
    QMCommonManager::saveCurrentChapter(2, kBook);
    QMCommonManager::saveCurrentPage(std::string("{0, 0}"), kBook);
    open(TJPageController::kDirectionHorizontal, false);
    ASSERT_TRUE(settle([&] { return engine().paginateDict().count("2") == 1 && host->pending == 0; }));
    runUntilIdle();
    EXPECT_EQ(host->buyChecks, (std::vector<std::string>{catalogue.chapterId(2) + "*"}));
    // The access is also kept in the chapter's row, so it lasts beyond this engine.
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId(kBook, catalogue.chapterId(2))->auth_access.value_or(""), "1");
    EXPECT_EQ(*visible(), (ui::IndexPath{1, 0}));
    EXPECT_TRUE(driver->findByText(chapterText(0, 1)));
}

TEST_F(PageControllerLoadingTest, PurchaseOutcomesThatShowNoPage)
{
    catalogue.change([](std::vector<test::FakeVolume>& volumes) { volumes[0].chapters[0].access = "0"; });
    host->buyResult = TJBuyResult::NoMoney;
    open();
    // The walk through the catalogue ends even though the current chapter cannot be shown.
    ASSERT_TRUE(walkEnds());
    runUntilIdle();
    EXPECT_TRUE(driver->findByText(TJPageController::kNoMoneyToast));
    // Unlike a missing permission, which yields a locked page, these outcomes leave no entry for
    // the chapter.
    EXPECT_EQ(engine().paginateDict().count("1"), 0u);

    host->buyResult = TJBuyResult::Failed;
    open(TJPageController::kDirectionHorizontal, false);
    runUntilIdle();
    EXPECT_TRUE(driver->findByText(TJPageController::kBuyFailedMessage));
    EXPECT_EQ(engine().paginateDict().count("1"), 0u);
}

class CatalogueChangeTest : public PageControllerLoadingTest {
protected:
    // The reader on page 1 of chapter 3, everything merged and stored.
    void readChapter3Page1()
    {
        // Must come before the first opening, which stores the texts: with a short text chapter 3
        // would have no second page to stand on.
        useLongTexts();
        openAndSettle();
        QMCommonManager::saveCurrentChapter(3, kBook);
        QMCommonManager::saveCurrentPage(std::string("{0, 0}"), kBook);
        open(TJPageController::kDirectionHorizontal, false);
        ASSERT_TRUE(settle([&] { return engine().paginateDict().count("3") == 1 && host->pending == 0; }));
        runUntilIdle();
        engine().tableView()->scrollToRowAtIndexPath({2, 1}, ui::TableViewScrollPosition::None, false);
        runUntilIdle();
        ASSERT_EQ(*visible(), (ui::IndexPath{2, 1}));
        // The text is kept because the chapter's number, and with it section and key, may differ
        // after the change.
        pageBefore = engine().paginateDict().at("3")->stringOfPage(1);
        engine().saveReadProgress();
    }
    std::string pageBefore;
};

TEST_F(CatalogueChangeTest, AChapterWhoseNumberChangedKeepsTheReadersPlace)
{
    readChapter3Page1();
    // The server withdraws chapter 2: chapter 3 becomes the book's second chapter.
    const std::string uptime = catalogue.newUptime();
    catalogue.change([&](std::vector<test::FakeVolume>& volumes) {
        // The chapter stays in the server's data but is marked invalid, with a new time so that it
        // counts as a change.
        volumes[0].chapters[1].valid = false;
        volumes[0].chapters[1].uptime = uptime;
    });
    // Taken just before the opening, because the helper has already opened the book twice.
    const int walks = walksEnded;
    open(TJPageController::kDirectionHorizontal, true);
    ASSERT_TRUE(walkEnds(walks + 1));
    ASSERT_TRUE(settle([&] { return host->pending == 0; }));
    runUntilIdle();

    EXPECT_FALSE(driver->findByText(TJPageController::kCatalogueRearrangedToast));
    EXPECT_EQ(QMChapterDAL::getChapterWithBookId(kBook, catalogue.chapterId(3))->read_index, 2);
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 2u);
    ASSERT_TRUE(visible());
    // Section 2 becomes section 1 while the row stays 1: the chapter moved, the page in it did
    // not.
    EXPECT_EQ(*visible(), (ui::IndexPath{1, 1}));
    EXPECT_TRUE(driver->findByText(pageBefore));
}

TEST_F(CatalogueChangeTest, AChapterThatIsGoneSendsTheReaderToTheFirstChapter)
{
    readChapter3Page1();
    // The server drops chapter 3, the last of the first volume.
    catalogue.change([](std::vector<test::FakeVolume>& volumes) { volumes[0].chapters.pop_back(); });
    const int walks = walksEnded;
    open(TJPageController::kDirectionHorizontal, true);
    // The toast is what to wait for; a wait for the walk would not be met, as the last check
    // shows.
    ASSERT_TRUE(settle([&] { return driver->findByText(TJPageController::kCatalogueRearrangedToast) != nullptr; }));
    ASSERT_TRUE(settle([&] { return host->pending == 0; }));
    runUntilIdle();

    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID(kBook), 1u);
    EXPECT_EQ(*visible(), (ui::IndexPath{0, 0}));
    // The stored place lies on the first page of chapter 1.
    EXPECT_TRUE(engine().paginateDict().at("1")->rangOfPage(0).contains(ns::rangeFromString(storedPage()).location))
        << storedPage();
    // The walk ends there.
    EXPECT_EQ(walksEnded, walks);
}

TEST(ReadProgressTest, ProgressThroughTheBook)
{
    struct Case {
        std::uint64_t words;
        ns::Range range;
        std::optional<std::string> total;
        double expected;
    };
    // The words before the chapter plus the end of the range, divided by the total: (100 + 50 +
    // 50) / 1000 = 0.2. In the second case 900 + 150 = 1050 exceeds the total and is held at 1.0.
    const std::vector<Case> cases = {
        {100, {50, 50}, "1000", 0.2},
        {900, {50, 100}, "1000", 1.0},     // never past the end
        {100, {0, 10}, "0", 0.0},          // no word count: 0 %
        {100, {0, 10}, std::nullopt, 0.0}, // missing
        {100, {0, 10}, "", 0.0},
        {100, {0, 10}, "abc", 0.0},
        {0, {0, 0}, "500", 0.0},
    };
    for (const auto& c : cases) {
        QMBook book;
        book.total_word_count = c.total;
        // The total goes through the book's own conversion from text, so the empty and non-numeric
        // cases cover that step together with the division by zero.
        EXPECT_DOUBLE_EQ(TJPageController::readProgress(c.words, c.range, book.totalWordCount()), c.expected)
            << c.words << " " << c.total.value_or("<none>");
    }
}

} // namespace
