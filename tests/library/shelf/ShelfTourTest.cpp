// The shelf steps of the demo tour, with the UI driver against the demo server itself:
// a new device reader adds a shelf, renames the first one, moves a book over by its
// swipe button and switches shelves through the title list.
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "frame/app/QMTabBarController.h"
#include "frame/util/QMSafeString.h"
#include "library/TJDownloadManager.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/TJBookstoreViewController.h"
#include "platform/foundation/Sandbox.h"
#include "server/DemoServer.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

class ShelfTourTest : public test::KitScreenFixture {
protected:
    ShelfTourTest()
    {
        std::vector<server::FortuneSource> sources;
        for (int i = 1; i <= 3; ++i)
            sources.push_back({"s" + std::to_string(i), "诗集" + std::to_string(i), "佚名", "1", "诗", "简介", 5000 + i,
                               "第一句话\n%\n第二句话\n"});
        library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources));
        std::string error;
        auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "demo-server", error);
        EXPECT_TRUE(readers) << error;
        demo = std::make_unique<server::DemoServer>(library, std::move(readers), kAESPassPhrase());
        EXPECT_TRUE(demo->start(0, error)) << error;
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(demo->baseURL())));
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        TJDownloadManager::resetShareInstance();
    }

    ~ShelfTourTest() override
    {
        loop->runUntil([] { return false; }, 0.3);
        window->setRootViewController(nullptr);
        demo->stop();
        TJDownloadManager::resetShareInstance();
        runUntilIdle();
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        (void)QMConfig::load();
    }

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

    // As the headless script runs it: steps on the app's clock, replies arriving meanwhile.
    void step(const render::DriverResult& result) { ASSERT_TRUE(result) << result.message; }
    void expectText(const std::string& text) { step(driver->expectText(text, 5)); }
    void expectNoText(const std::string& text) { step(driver->expectNoText(text, 5)); }

    test::RecordingAppServicesScope app;
    std::shared_ptr<const server::DemoLibrary> library;
    std::unique_ptr<server::DemoServer> demo;
};

TEST_F(ShelfTourTest, AddRenameMoveAndSwitch)
{
    registerDevice();
    ASSERT_EQ(QMUserBase::shareInstance()->vip_lv, "3") << "the demo reader may add shelves";
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    const std::string first = library->books().at(0).bookName;
    const std::string second = library->books().at(1).bookName;
    expectText(first);
    expectText(second);
    expectText("我的书架");

    step(driver->tapName("shelf_title"));
    driver->wait(1);
    step(driver->tap("书架管理"));
    driver->wait(1);
    step(driver->tap("添加新的书架（限高级VIP）"));
    driver->wait(1);
    step(driver->type("收藏夹"));
    step(driver->tap("确认"));
    driver->wait(2);
    expectText("收藏夹");
    step(driver->tapName("shelf_edit_0"));
    driver->wait(1);
    step(driver->type("诗词"));
    step(driver->tap("确认"));
    driver->wait(2);
    expectText("诗词");
    step(driver->tapName("back"));
    driver->wait(1);
    expectText("诗词");

    // The window's middle lies on the second book's row.
    step(driver->swipe(render::SwipeDirection::Left));
    driver->wait(1);
    step(driver->tap("移动至"));
    driver->wait(1);
    step(driver->tap("收藏夹"));
    driver->wait(2);
    expectNoText(second);
    expectText(first);

    step(driver->tapName("shelf_title"));
    driver->wait(1);
    step(driver->tap("收藏夹"));
    driver->wait(2);
    expectText(second);
    expectNoText(first);
    expectText("收藏夹");
}

} // namespace
