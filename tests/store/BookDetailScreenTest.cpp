// The book detail page as far as the library uses it: it loads the book by its id, its
// catalogue row opens the stand-alone catalogue with the page as delegate, and a pick
// there stores the reading position and opens the reader; a failed load offers a retry.
#include "core/store/QMCommonManager.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "reader/screen/TJReaderController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "tests/library/catalogue/LibraryScreenFixture.h"

#include <gtest/gtest.h>

using librarytest::FakeCatalogue;
using test::FakeAnswer;

namespace {

// Each test here sets the server's routes first, then openDetail pushes the real page over the
// root and the test acts on it by taps or by direct calls. bookInfo makes the book object that the
// routes wrap in "book_info". The first test goes through the catalogue screen, the second calls
// the page's bookmark method with no catalogue on screen, and the third goes twice from a failure
// to a loaded page. Tests that end in the reader call settleReader last.
nlohmann::json bookInfo(const std::string& id, const std::string& name, const std::string& chapters)
{
    return {{"book_id", id},          {"book_name", name}, {"author_name", "佚名"}, {"chapter_amount", chapters},
            {"total_word_count", "9000"}, {"up_status", "0"}, {"description", "一本书的简介"}};
}

class BookDetailScreenTest : public librarytest::LibraryScreenFixture {
protected:
    // The reader opened at the end of a road loads on its own; let that end before the
    // test does, then close it.
    void settleReader()
    {
        passTime(3);
        // Popping to the root takes off every screen the test pushed, the detail page as well as
        // the reader.
        navigation->popToRootViewController(ui::Animated::No);
        passTime(1);
    }

    std::shared_ptr<QMBookDetailViewController> openDetail(const std::string& id)
    {
        showRoot();
        auto detail = std::make_shared<QMBookDetailViewController>();
        detail->setBookID(id);
        navigation->pushViewController(detail, ui::Animated::Yes);
        // Gives the animated push time to end and the page's first request time to go out, so the
        // route must be set before openDetail is called.
        driver->wait(1);
        return detail;
    }
};

TEST_F(BookDetailScreenTest, TheCatalogueRowLeadsToTheReaderAtThePickedChapter)
{
    // Two volumes of three chapters make the six that bookInfo gets below; 第4章 is then the first
    // chapter of 卷2, so the pick lies outside the first volume.
    serveCatalogue("b1", 2, 3);
    server.route("book/get_info_by_id",
                 FakeAnswer::success({{"book_info", bookInfo("b1", "测试之书", "6")}, {"is_inshelf", "0"}}));
    auto detail = openDetail("b1");
    ASSERT_TRUE(driver->expectText("测试之书", 5));
    const auto request = server.lastRequestTo("book/get_info_by_id");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "b1");
    EXPECT_EQ(request->field("account"), "reader1");
    ASSERT_TRUE(detail->book());
    expectScreenshot("book-detail");

    ASSERT_TRUE(driver->tapName(QMBookDetailViewController::kCatalogueRowName));
    driver->wait(1);
    auto catalogueScreen = std::dynamic_pointer_cast<QMCatalogueViewController>(navigation->topViewController());
    ASSERT_TRUE(catalogueScreen);
    EXPECT_FALSE(catalogueScreen->isInReader());
    // The cast turns the page's pointer into one to its CatalogueDelegate base, so that both sides
    // compare as the same type.
    EXPECT_EQ(catalogueScreen->delegate().get(), static_cast<CatalogueDelegate*>(detail.get()));
    // The chapter rows can be tapped only once the catalogue's own loading has ended.
    ASSERT_TRUE(driver->waitUntil([&] { return !catalogueScreen->isRefreshing(); }, 10));
    ASSERT_TRUE(driver->expectText("卷2", 2));

    ASSERT_TRUE(driver->tap("第4章"));
    driver->wait(1.5);
    auto reader = std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController());
    ASSERT_TRUE(reader) << "the reader follows the catalogue's pick";
    EXPECT_TRUE(reader->isFromCatalogue());
    ASSERT_TRUE(reader->book());
    EXPECT_EQ(reader->book()->book_id, "b1");
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("b1"), 4u);
    // Three and not four: the catalogue has left the stack by the time the reader is on top, so
    // going back leads to the detail page.
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "root, detail page, reader";
    settleReader();
}

TEST_F(BookDetailScreenTest, ABookmarkPickStoresItsChapterAndRange)
{
    serveCatalogue("b1", 1, 4);
    server.route("book/get_info_by_id",
                 FakeAnswer::success({{"book_info", bookInfo("b1", "测试之书", "6")}, {"is_inshelf", "1"}}));
    auto detail = openDetail("b1");
    ASSERT_TRUE(driver->waitUntil([&] { return detail->book() != nullptr; }, 5));
    EXPECT_EQ(detail->book()->is_inshelf, "1");
    // Stands for a pick in the catalogue's bookmark list. The index is stored unchanged as the
    // chapter (3 stays 3), and the range text is stored as the page.
    detail->selectBookmarkAtIndex(3, "{200, 480}");
    // Read before the reader has run: it keeps its own position from then on.
    EXPECT_EQ(QMCommonManager::getReadedChapterBeforeWithBookID("b1"), 3u);
    EXPECT_EQ(QMCommonManager::getReadedPageBeforeWithBookID("b1"), std::optional<std::string>("{200, 480}"));
    driver->wait(1);
    auto reader = std::dynamic_pointer_cast<TJReaderController>(navigation->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->isFromCatalogue());
    settleReader();
}

TEST_F(BookDetailScreenTest, AFailedOrEmptyAnswerOffersARetry)
{
    // Two failures of different kinds: a 500 with an empty body, and an answer that succeeds but
    // whose book is null, which shows only when the book is read. Both must end in the same panel.
    for (const auto& answer : {FakeAnswer::raw("").withStatus(500), FakeAnswer::success({{"book_info", nullptr}})}) {
        server.route("book/get_info_by_id", answer);
        auto detail = openDetail("b1");
        ASSERT_TRUE(driver->waitUntil([&] { return failedPanelShown(); }, 5));
        EXPECT_FALSE(detail->book());
        detail->openCatalogue();
        EXPECT_EQ(navigation->topViewController(), detail) << "no catalogue before the book is known";

        // The route is replaced before the tap, as the retry would otherwise meet the same failure
        // again.
        server.route("book/get_info_by_id", FakeAnswer::success({{"book_info", bookInfo("b1", "测试之书", "6")}}));
        ASSERT_TRUE(driver->tap("点击重新加载"));
        ASSERT_TRUE(driver->expectText("测试之书", 5));
        EXPECT_FALSE(failedPanelShown());
        navigation->popViewController(ui::Animated::No);
    }
}

} // namespace
