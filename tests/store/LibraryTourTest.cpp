// The demo tour's steps through the library screens, run by the script runner against
// the demo server itself: from the shelf by a row's "书籍详情" button to the book's
// detail page and its catalogue, then back to the shelf and to the download screen,
// where a book downloads.
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/store/QMCommonManager.h"
#include "frame/app/QMTabBarController.h"
#include "library/TJDownloadManager.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "library/download/TJDownloadController.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/ScriptRunner.h"
#include "server/DemoServer.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Runs a script of steps over the whole tab bar interface while a demo server, started by the
// fixture, answers its requests. The constructor starts the server and points the configuration at
// it; the test then registers a device, shows the tab bar and hands these steps to the runner.
// Each step works on the screen the one before it left, so their order matters: the two taps on
// back lead from the catalogue over the detail page to the shelf, where the download button is.
// The four shot steps are the four shots the test counts.
constexpr const char* kTourSteps = R"(# A book's details: swipe a shelf row open and choose its details.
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

class LibraryTourTest : public test::KitScreenFixture {
protected:
    LibraryTourTest()
    {
        std::vector<server::FortuneSource> sources;
        // The script's 共1章 relies on each of these sources making a book of one chapter.
        for (int i = 1; i <= 3; ++i)
            sources.push_back({"s" + std::to_string(i), "诗集" + std::to_string(i), "佚名", "1", "诗", "简介", 5000 + i,
                               "第一句话\n%\n第二句话\n"});
        library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources));
        std::string error;
        auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "demo-server", error);
        EXPECT_TRUE(readers) << error;
        demo = std::make_unique<server::DemoServer>(library, std::move(readers), kAESPassPhrase());
        // Port 0 lets the system choose a free port, so the address is known only after the start,
        // and the configuration must be loaded after it.
        EXPECT_TRUE(demo->start(0, error)) << error;
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(demo->baseURL())));
        // The database, the reader and the download manager are shared instances that outlive a
        // test, so each starts afresh here; the tables are created on the new database before a
        // screen uses it.
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        TJDownloadManager::resetShareInstance();
    }

    // The order matters: the screens go while the server still runs, then the server stops, and
    // only then are the shared instances reset, so that no screen is left using them. Loading the
    // configuration again without an address drops the demo server's.
    ~LibraryTourTest() override
    {
        // The condition is never true, so the loop runs for the full 0.3 seconds and work still
        // under way can end.
        loop->runUntil([] { return false; }, 0.3);
        window->setRootViewController(nullptr);
        demo->stop();
        TJDownloadManager::resetShareInstance();
        runUntilIdle();
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        (void)QMConfig::load();
    }

    // Turns the asynchronous registration into a step that ends before the test goes on. Both
    // callbacks set done, so a refusal ends the wait at once and is reported as such; the reader
    // is stored only when the answer reads as a model.
    void registerDevice()
    {
        bool done = false;
        QMWebInstance::shareInstance()->asynPostWithDict(
            {{"uuid", "tour-device"}, {"gender", "1"}, {"channel", "App Store"}}, "signup/auto_reg",
            [&](const json& data) {
                if (auto reader = QMUserBase::modelWithJSON(data)) QMUserBase::shareInstance()->setuserBaseWith(*reader);
                done = true;
            },
            [&](const QMRequestFailure&) {
                ADD_FAILURE() << "registration failed";
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    test::RecordingAppServicesScope app;
    // Shared with the server, so the test can look up the names of the books it serves.
    std::shared_ptr<const server::DemoLibrary> library;
    std::unique_ptr<server::DemoServer> demo;
};

TEST_F(LibraryTourTest, FromTheShelfToACatalogueAndToTheDownloadScreen)
{
    registerDevice();
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    const auto& book = library->books().at(1); // the row under the window's middle
    ASSERT_TRUE(driver->expectText(book.bookName, 5));

    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kTourSteps, "library-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 4u);

    ASSERT_TRUE(driver->waitUntil([] { return TJDownloadManager::shareInstance()->loadingDict().size() == 1; }, 5));
    // The id comes from the manager and not from the library, so the check does not depend on
    // which book the download screen lists first.
    const std::string started = TJDownloadManager::shareInstance()->loadingDict().begin()->first;
    EXPECT_TRUE(driver->waitUntil([&] { return QMCommonManager::bookIsCached(started); }, 10))
        << "the first listed book downloads wholly";
}

} // namespace
