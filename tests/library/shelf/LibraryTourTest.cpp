// The demo tour's steps through the library screens, run by the script runner against
// the demo server itself: from the shelf by a row's "书籍详情" button to the book's
// detail page and its catalogue, then back to the shelf and to the download screen,
// where a book downloads.
#include "core/store/QMCommonManager.h"
#include "app/QMTabBarController.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "library/download/TJDownloadController.h"
#include "platform/render/ScriptRunner.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

constexpr const char* kLibraryTourSteps = R"(# A book's details: swipe a shelf row open and choose its details.
swipe left
wait 1
tap 书籍详情
wait 2
expect 目录
shot 05-book-detail
# Its catalogue: the chapter count, then the volumes with their chapters.
tap-name book_detail_catalogue
wait 3
expect 共1章
expect 第1卷
shot 06-catalogue
tap 倒序
expect 正序
tap-name back
wait 1
tap-name back
wait 1
# The download screen: the shelf's books not yet downloaded, one row each.
tap-name shelf_download_manager
wait 1
expect 下载管理
shot 07-download
tap-name download_button
wait 3
shot 08-download-done
)";

using LibraryTourTest = test::DemoServerScreenFixture;

TEST_F(LibraryTourTest, FromTheShelfToACatalogueAndToTheDownloadScreen)
{
    registerDevice();
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    const auto& book = library->books().at(1); // the row under the window's middle
    ASSERT_TRUE(driver->expectText(book.bookName, 5));

    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kLibraryTourSteps, "library-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 4u);

    ASSERT_TRUE(driver->waitUntil([] { return TJDownloadManager::shareInstance()->loadingDict().size() == 1; }, 5));
    const std::string started = TJDownloadManager::shareInstance()->loadingDict().begin()->first;
    EXPECT_TRUE(driver->waitUntil([&] { return QMCommonManager::bookIsCached(started); }, 10))
        << "the first listed book downloads wholly";
}

} // namespace
