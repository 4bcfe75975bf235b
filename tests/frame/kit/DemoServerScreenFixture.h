#pragma once
// Screens against the demo server itself, in-process on a loopback port: three small
// books, the app's configuration pointed at the server, a fresh database and reader,
// and the device registration a new reader goes through. The tour tests use it to walk
// the demo tour's steps with the UI driver.
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "library/TJDownloadManager.h"
#include "platform/foundation/Sandbox.h"
#include "server/DemoServer.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

namespace test {

class DemoServerScreenFixture : public KitScreenFixture {
protected:
    DemoServerScreenFixture()
    {
        std::vector<server::FortuneSource> sources;
        // The third book's introduction is long enough to fold on its detail page.
        std::string longIntroduction;
        for (int i = 0; i < 12; ++i) longIntroduction += "这一段简介写得很长，";
        for (int i = 1; i <= 3; ++i)
            sources.push_back({"s" + std::to_string(i), "诗集" + std::to_string(i), "佚名", "1", "诗",
                               i == 3 ? longIntroduction : "简介", 5000 + i, "第一句话\n%\n第二句话\n"});
        // A demo community reader wrote two of them: the homepage's works row lists both;
        // another wrote the third. Each is the writer's own, an original work, so that
        // its fans may reward it though it is free.
        sources[0].writerId = sources[2].writerId = "90001";
        sources[1].writerId = "90002";
        for (auto& source : sources) source.writersOwn = true;
        // The books' dates move with the test's clock, as the demo server's own do with its.
        server::DemoLibrary::Options options;
        options.lastUptime = server::DemoLibrary::lastUptimeBefore(static_cast<int64_t>(ns::now()));
        library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, options));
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

    ~DemoServerScreenFixture() override
    {
        // Requests the screens left under way finish before the server goes.
        settleRequests();
        window->setRootViewController(nullptr);
        demo->stop();
        TJDownloadManager::resetShareInstance();
        runUntilIdle();
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        (void)QMConfig::load();
    }

    // Registers the device as a boy reader and stores the reader record.
    void registerDevice()
    {
        bool done = false;
        QMWebInstance::shareInstance()->asynPostWithDict(
            {{"uuid", "tour-device"}, {"gender", "1"}, {"channel", "App Store"}}, "signup/auto_reg",
            [&](const nlohmann::json& data) {
                if (auto reader = QMUserBase::modelWithJSON(data)) QMUserBase::shareInstance()->setuserBaseWith(*reader);
                done = true;
            },
            [&](const QMRequestFailure&) {
                ADD_FAILURE() << "registration failed";
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    RecordingAppServicesScope app;
    std::shared_ptr<const server::DemoLibrary> library;
    std::unique_ptr<server::DemoServer> demo;
};

} // namespace test
