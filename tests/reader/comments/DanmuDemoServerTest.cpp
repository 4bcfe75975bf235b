// Bullet comments end to end against the demo server, as the reading screen wires
// them: the seeded short list of a first chapter is fetched, turned into sources and
// flown over the overlay in a window; the reader's own comment, posted to the server,
// flies next in green; the close button takes the overlay away. The same steps as the
// demo tour, through the UI driver.
#include "core/model/QMTsukkomi.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"
#include "reader/comments/TJDanmuData.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/comments/TJSimplifyTsukkomi.h"

#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "server/DemoServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Builds a small library of two books sharing one text. The text is one poem three times over,
// each copy ended by a line holding only a percent sign. A poem is four lines of five characters,
// so 20 without its line breaks, the figure given as chapterCharacters.
std::shared_ptr<const server::DemoLibrary> poems()
{
    std::string text;
    for (int i = 0; i < 3; ++i) text += "床前明月光\n疑是地上霜\n举头望明月\n低头思故乡\n%\n";
    std::vector<server::FortuneSource> sources{{"s1", "书一", "佚名", "1", "诗", "简介", 5001, text},
                                               {"s2", "书二", "佚名", "1", "诗", "简介", 5002, text}};
    server::DemoLibrary::Options options;
    options.chapterCharacters = 20;
    return std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, options));
}

// What the reading screen does with the engine and the data (reduced to the steps
// this test needs): the chapter's short list becomes the play list.
class Screen : public TJDanmuDataDelegate, public DanmuManagerDelegate {
public:
    void netWorkIsDisabled() override {}
    void didReceiveDanmuNumberOfChapter(const std::string&, const TJDanmuData::NumberDictPtr&) override {}
    void didReceiveDanmuTotalDataOfChapter(const std::string& chapterId,
                                           const std::vector<std::shared_ptr<TJSimplifyTsukkomi>>& list) override
    {
        // The engine is null until the test assigns it and again once the fixture has let it go. A
        // list for a chapter the engine is not on is dropped, so it cannot replace the current
        // play list.
        if (!engine || chapterId != engine->currentChapterId) return;
        std::vector<std::shared_ptr<DanmuDataSource>> sources;
        for (const auto& record : list) sources.push_back(DanmuManager::converTsukkomiIntoDanmuSource(*record));
        // The list goes in before the overlay is shown, because showing restarts the engine and a
        // restart on an empty list flies nothing.
        engine->changeDataArray(sources);
        // Only a stopped engine is shown and started here; a running or paused one just takes the
        // new list and keeps its state.
        if (engine->state() == DanmuManager::Stopped) engine->showDanmuView(true);
    }
    void sendDanmu() override {}
    void closeDanmu() override { ++closed; }

    std::shared_ptr<DanmuManager> engine;
    int closed = 0;
};

class DanmuDemoServerTest : public test::FolvaneTest {
protected:
    DanmuDemoServerTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
        std::string error;
        auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "demo-server", error);
        EXPECT_TRUE(readers) << error;
        demo = std::make_unique<server::DemoServer>(library, std::move(readers), kAESPassPhrase());
        EXPECT_TRUE(demo->start(0, error)) << error;
        // The configuration is loaded after the start because the server is asked for port 0,
        // which leaves the choice of port to the system, so the address is known only then.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(demo->baseURL())));
        QMDataBase::shareInstance()->creatTable();
        // The reader is one shared object, so it is blanked here and again in the destructor to
        // keep an account from leaking between tests.
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
    }

    ~DanmuDemoServerTest() override
    {
        // The engine stops first, so no tick adds comments while the window and driver go. The
        // check covers a test that ended before it assigned an engine.
        if (screen->engine) screen->engine->stopDanmu();
        screen->engine.reset();
        driver.reset();
        window.reset();
        ui::Window::resetKeyWindow();
        demo->stop();
        // Runs what is still queued on the main loop while the fixture's members exist.
        runUntilIdle();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        (void)QMConfig::load();
    }

    // Posts a form as the current reader and waits for the answer. The account and token are
    // written over the copied parameters, so they win over equal keys. A failed request or a wait
    // that runs out gives JSON null.
    json call(const json& params, std::string_view path)
    {
        std::optional<json> answer;
        auto reader = QMUserBase::shareInstance();
        json form = params;
        form["account"] = QMSafeString(reader->account);
        form["login_token"] = QMSafeString(reader->login_token);
        QMWebInstance::shareInstance()->asynPostWithDict(
            form, path, [&](const json& data) { answer = data; },
            [&](const QMRequestFailure&) { answer = json(nullptr); });
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
        return answer.value_or(json(nullptr));
    }

    // The first call goes out with the blank reader's credentials; storing the account and token
    // from its answer is what makes later calls go out as this reader.
    void registerDevice()
    {
        const json data = call({{"uuid", "danmu-test-device"}, {"gender", "1"}, {"channel", "App Store"}}, "signup/auto_reg");
        auto reader = QMUserBase::shareInstance();
        reader->account = QMSafeString(data["reader_info"], "account");
        reader->login_token = QMSafeString(data, "login_token");
        reader->reader_id = QMSafeString(data["reader_info"], "reader_id");
    }

    std::shared_ptr<const server::DemoLibrary> library = poems();
    std::unique_ptr<server::DemoServer> demo;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<render::UIDriver> driver;
    test::RecordingAppServicesScope app;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

TEST_F(DanmuDemoServerTest, SeededCommentsFlyAndTheReadersOwnFliesNextInGreen)
{
    registerDevice();
    const auto& chapter = library->books().front().divisions.front().chapters.front();

    auto engine = DanmuManager::create();
    // The overlay is the bottom 125 points of a 375 by 667 screen, so its top is at 542.
    engine->setDanmuFrame({0, 667 - 125, 375, 125});
    engine->delegate = screen;
    // Must be set before the fetch, since the screen compares each arriving list with it.
    engine->currentChapterId = chapter.chapterId;
    screen->engine = engine;
    window->addSubview(engine->danmuView());

    auto data = std::make_shared<TJDanmuData>();
    data->delegate = screen;
    data->openState = true;
    TJDanmuData::NumberDictPtr counts;
    data->checkReceiveDanmuDataFromServerWithChapterId(chapter.chapterId,
                                                       [&](const TJDanmuData::NumberDictPtr& numbers) { counts = numbers; });
    // Two results are awaited: the counts come through the callback, the 15 sources through the
    // delegate and the engine's play list.
    ASSERT_TRUE(runUntil([&] { return counts && engine->dataArray().size() == 15; }));
    EXPECT_EQ(counts->at("1")->tsukkomi_num, "6");

    // The newest seeded comment flies first.
    ASSERT_TRUE(driver->expectText("开篇就很有味道", 3)) << driver->expectText("开篇就很有味道").message;
    EXPECT_TRUE(driver->findByText("发送弹幕"));

    // The reader's own comment goes to the server, then flies next, in green.
    const json posted = call({{"book_id", chapter.bookId}, {"chapter_id", chapter.chapterId}, {"paragraph_index", "1"},
                              {"tsukkomi_content", "我的弹幕"}},
                             "chapter/add_tsukkomi");
    auto own = QMTsukkomi::modelWithJSON(posted["tsukkomi_info"]);
    ASSERT_TRUE(own);
    auto source = DanmuManager::converTsukkomiIntoDanmuSource(*TJSimplifyTsukkomi::tsukkomiWithLongModel(*own));
    // Conversion gives white text, so the green is set afterwards.
    source->textColor = DefaultColor::defaultGreenColor();
    // With false the source goes right after the items already played, not to the front, so the
    // next tick that finds room flies it.
    engine->insertNewDanmuSource(source, false);
    data->storeNewDanmuDataWithModel(*own);
    // The counts were not fetched again: storing the comment raised paragraph 1 from 6 to 7 in the
    // dictionary the test already holds.
    EXPECT_EQ(counts->at("1")->tsukkomi_num, "7");
    ASSERT_TRUE(driver->expectText("我的弹幕", 3));
    auto label = std::dynamic_pointer_cast<ui::Label>(driver->findByText("我的弹幕"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textColor(), DefaultColor::defaultGreenColor());

    ASSERT_TRUE(driver->tapName("Read_Close"));
    // The send button is a child of the overlay, so its title vanishes when the overlay leaves the
    // window.
    EXPECT_TRUE(driver->expectNoText("发送弹幕"));
    EXPECT_EQ(screen->closed, 1);
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
}

} // namespace
