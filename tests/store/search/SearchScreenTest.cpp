// The search overlay over the tab frame: hot keys read once and history on every
// opening, newest first and at most 20, a key searched again moved to the top, keys
// holding quotes, clearing; suggestions while typing, spaces only, a row tapped before
// a new text's suggestions arrive; a hot key searched without being stored; the bar's
// look; the keyboard and the table; and the book-wish strip.
#include "account/centre/QMFeedbackViewController.h"
#include "app/QMTabBarController.h"
#include "core/dal/QMSearchDAL.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "platform/kits/Analytics.h"
#include "platform/render/WindowHost.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "store/search/TJSearchResultViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/LargeAllocations.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>

using test::FakeAnswer;

namespace {

constexpr std::int64_t kHot = 1;
constexpr std::int64_t kHistory = 2;

class SearchScreenTest : public test::LibraryScreenFixture {
protected:
    SearchScreenTest()
    {
        server.route("bookcity/get_search_keys", [](const test::FakeRequest& request) {
            const std::string key = request.field("key");
            auto answer = FakeAnswer::success({{"key_list", {key + "一", key + "二"}}});
            // The suggestions of "月" come late.
            return key == "月" ? answer.withDelay(std::chrono::seconds(5)) : answer;
        });
        server.route("bookcity/get_search_book_list", FakeAnswer::success({{"search_book_list", nlohmann::json::array()}}));
    }
    std::shared_ptr<TJSearchController> openOverlay()
    {
        if (!frame) {
            frame = QMTabBarController::create();
            show(frame);
            driver->wait(1);
        }
        EXPECT_TRUE(driver->tapName("search"));
        driver->wait(0.5);
        return frame->searchController();
    }
    int rows(int section) { return frame->searchController()->tableView()->numberOfRowsInSection(section); }
    int sections() { return frame->searchController()->tableView()->numberOfSections(); }
    std::shared_ptr<TJSearchResultViewController> resultOnTop()
    {
        return std::dynamic_pointer_cast<TJSearchResultViewController>(navigation->topViewController());
    }
    void backToFrame()
    {
        navigation->popToRootViewController(ui::Animated::No);
        driver->wait(1);
    }
    std::shared_ptr<QMTabBarController> frame;
};

TEST_F(SearchScreenTest, HotKeysOnceHistoryEveryOpeningNewestTwentyFirst)
{
    QMSearchDAL::updateSearchModels({"春江", "明月"}, kHot);
    for (int i = 1; i <= 25; ++i) QMSearchDAL::updateSearchModelWithString("键" + std::to_string(i), kHistory);
    const std::string quoted = "他说\"好\"'吧";
    QMSearchDAL::updateSearchModelWithString(quoted, kHistory);
    QMSearchDAL::updateSearchModelWithString("键3", kHistory);

    auto overlay = openOverlay();
    ASSERT_TRUE(overlay && overlay->isShowing());
    EXPECT_TRUE(driver->expectText("搜索热词"));
    EXPECT_TRUE(driver->expectText("搜索历史"));
    EXPECT_TRUE(driver->expectText("春江"));
    ASSERT_EQ(sections(), 2);
    EXPECT_EQ(rows(0), 1);
    ASSERT_EQ(rows(1), 20) << "25 and more keys show the newest 20";
    const auto& recent = overlay->recentArray();
    EXPECT_EQ(recent[0], "键3") << "a key searched again moves to the top";
    EXPECT_EQ(recent[1], quoted);
    EXPECT_EQ(recent[2], "键25");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "键3"), 1);
    EXPECT_EQ(overlay->hotKeyView()->frame().size.height, 43 + 20);
    // The bar strip covers the header in the bar colour, its field in the dark colour.
    const auto probe = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({3, 40}), DefaultColor::defaultNavigationBarColor()));
    const ui::Rect field = driver->visibleRect(overlay->searchBar());
    EXPECT_EQ(field, (ui::Rect{10, 27, 375 - 10 - 59, 30}));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({field.origin.x + field.size.width - 20, field.origin.y + 15}),
                                       DefaultColor::defaultNavigationBarDarkColor()));
    expectScreenshot("search-overlay", {"搜索热词", "春江"});

    // Hot keys stored later show only in a new overlay; history is read at every opening.
    QMSearchDAL::updateSearchModels({"新热词"}, kHot);
    QMSearchDAL::updateSearchModelWithString("最新", kHistory);
    ASSERT_TRUE(driver->tap("取消"));
    driver->wait(1);
    EXPECT_FALSE(overlay->isShowing());
    overlay = openOverlay();
    EXPECT_EQ(overlay->hotKeyArray(), (std::vector<std::string>{"春江", "明月"}));
    EXPECT_EQ(overlay->recentArray().front(), "最新");

    // A tapped history row searches it and moves it to the top.
    ASSERT_TRUE(driver->tap(quoted));
    driver->wait(1);
    ASSERT_TRUE(resultOnTop());
    EXPECT_EQ(resultOnTop()->search_key(), quoted);
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(kHistory).front(), quoted);
    backToFrame();

    // A hot key is searched but not stored.
    overlay = openOverlay();
    ASSERT_TRUE(driver->tap("明月"));
    driver->wait(1);
    ASSERT_TRUE(resultOnTop());
    EXPECT_EQ(resultOnTop()->search_key(), "明月");
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(kHistory).front(), quoted);
    backToFrame();

    // Clearing empties the list and the store; no rows and no footer are left.
    overlay = openOverlay();
    overlay->searchBar()->resignFirstResponder();
    driver->wait(0.5);
    const auto& table = overlay->tableView();
    table->setContentOffset({0, table->contentSize().height - table->frame().size.height});
    driver->wait(0.5);
    ASSERT_TRUE(driver->tap("清空搜索历史"));
    EXPECT_TRUE(QMSearchDAL::getAllKeyWithType(kHistory).empty());
    EXPECT_EQ(rows(1), 0);
    EXPECT_LT(overlay->heightForFooterInSection(*overlay->tableView(), 1), 1);
    EXPECT_TRUE(driver->expectNoText("清空搜索历史"));
}

TEST_F(SearchScreenTest, SuggestionsFollowTheTextAndARowIsNeverReadFromAnotherList)
{
    QMSearchDAL::updateSearchModelWithString("旧键", kHistory);
    auto overlay = openOverlay();
    // Spaces only: no suggestion mode, an empty keyword, and the search key does nothing.
    ASSERT_TRUE(driver->type("  "));
    driver->runUntilIdle();
    EXPECT_FALSE(overlay->tableShowsSuggestions());
    EXPECT_EQ(sections(), 2);
    EXPECT_EQ(server.requestCount("bookcity/get_search_keys"), 0u);
    ASSERT_TRUE(driver->pressReturn());
    driver->wait(0.5);
    EXPECT_FALSE(resultOnTop());
    ASSERT_TRUE(driver->deleteBackward());
    ASSERT_TRUE(driver->deleteBackward());

    ASSERT_TRUE(driver->type("春"));
    ASSERT_TRUE(driver->waitUntil([&] { return overlay->resultArray() && overlay->resultArray()->size() == 2; }, 5));
    EXPECT_EQ(sections(), 1);
    EXPECT_EQ(rows(0), 2);
    EXPECT_TRUE(driver->expectText("春一"));
    expectScreenshot("search-suggestions", {"春一", "春二"});
    ASSERT_TRUE(driver->deleteBackward());
    driver->runUntilIdle();
    EXPECT_EQ(sections(), 2) << "a cleared text shows hot keys and history again";

    // A new text whose suggestions are late: the table holds no row of an older list.
    ASSERT_TRUE(driver->type("月"));
    driver->runUntilIdle();
    EXPECT_TRUE(overlay->tableShowsSuggestions());
    EXPECT_EQ(sections(), 1);
    EXPECT_EQ(rows(0), 0);
    const ui::Rect table = driver->visibleRect(overlay->tableView());
    ASSERT_TRUE(driver->tapAt({table.origin.x + 100, table.origin.y + 60}));
    driver->wait(0.5);
    EXPECT_FALSE(resultOnTop());
    ASSERT_TRUE(driver->waitUntil([&] { return rows(0) == 2; }, 8));

    // A tapped suggestion opens the results and is stored.
    ASSERT_TRUE(driver->tap("月二"));
    driver->wait(1);
    ASSERT_TRUE(resultOnTop());
    EXPECT_EQ(resultOnTop()->search_key(), "月二");
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(kHistory), (std::vector<std::string>{"月二", "旧键"}));
    backToFrame();

    // The keyboard's search key opens the typed key without storing it; the overlay
    // opens again with an empty bar outside suggestion mode.
    overlay = openOverlay();
    EXPECT_EQ(overlay->searchBar()->text(), "");
    EXPECT_FALSE(overlay->tableShowsSuggestions());
    ASSERT_TRUE(driver->type(" 秋 "));
    ASSERT_TRUE(driver->pressReturn());
    driver->wait(1);
    ASSERT_TRUE(resultOnTop());
    EXPECT_EQ(resultOnTop()->search_key(), "秋");
    EXPECT_EQ(QMSearchDAL::getAllKeyWithType(kHistory).front(), "月二");
}

// A suggested key is a name: one with a control character in it (but a tab or a line
// end), one past the names' length, an empty one or one that is no text is left out of
// the list, and the others show in their order.
TEST_F(SearchScreenTest, ASuggestionNotOfItsKindIsLeftOut)
{
    std::string overLong = "雪";
    while (text::utf16Length(overLong) <= kQMLongestName) overLong += "长";
    const nlohmann::json keys = {"雪一", std::string("雪\0x", 5), "雪\x1b[2J", "雪\u0085", "雪\x7f", overLong, "", 7,
                                 nullptr, nlohmann::json::array({"雪三"}), "雪\t二"};
    server.route("bookcity/get_search_keys", FakeAnswer::success({{"key_list", keys}}));
    auto overlay = openOverlay();
    ASSERT_TRUE(driver->type("雪"));
    ASSERT_TRUE(driver->waitUntil([&] { return overlay->resultArray().has_value(); }, 5));
    EXPECT_EQ(*overlay->resultArray(), (std::vector<std::string>{"雪一", "雪\t二"}));
    EXPECT_EQ(rows(0), 2);
}

// The late suggestions of "月" never show under another text, nor under an empty bar.
TEST_F(SearchScreenTest, SuggestionsOfAnEarlierTextAreNeverShown)
{
    auto overlay = openOverlay();
    ASSERT_TRUE(driver->type("月"));
    driver->runUntilIdle();
    ASSERT_TRUE(driver->deleteBackward());
    ASSERT_TRUE(driver->type("唐"));
    // The given-up request for "月" is still held by the clock at the fake, and counts
    // as held: the answer for "唐" is waited for itself, the clock standing still.
    ASSERT_TRUE(driver->runUntil([&] { return rows(0) == 2; }));
    passTime(6);
    EXPECT_EQ(test::FakeBookServer::answersHeldByClock(), 0u);
    ASSERT_TRUE(overlay->resultArray());
    EXPECT_EQ(*overlay->resultArray(), (std::vector<std::string>{"唐一", "唐二"}));
    ASSERT_TRUE(driver->tap("唐二"));
    driver->wait(1);
    ASSERT_TRUE(resultOnTop());
    EXPECT_EQ(resultOnTop()->search_key(), "唐二");
    backToFrame();

    overlay = openOverlay();
    ASSERT_TRUE(driver->type("月"));
    driver->runUntilIdle();
    ASSERT_TRUE(driver->deleteBackward());
    driver->runUntilIdle();
    const auto shown = overlay->resultArray();
    passTime(6);
    EXPECT_EQ(overlay->resultArray(), shown) << "no list arrives for an empty bar";
    EXPECT_FALSE(overlay->tableShowsSuggestions());
    EXPECT_EQ(sections(), 2);
}

TEST_F(SearchScreenTest, TheTableEndsAtTheKeyboardAndTheStripOpensTheBookWish)
{
    auto overlay = openOverlay();
    const double screen = 667;
    ASSERT_TRUE(overlay->searchBar()->isFirstResponder());
    driver->wait(0.5);
    EXPECT_DOUBLE_EQ(overlay->tableView()->frame().size.height, screen - ui::Keyboard::shared().height() - 64);
    overlay->searchBar()->resignFirstResponder();
    driver->wait(0.5);
    EXPECT_DOUBLE_EQ(overlay->tableView()->frame().size.height, screen - 64 - 48);
    EXPECT_EQ(overlay->feedbackView()->frame(), (ui::Rect{0, screen - 64 - 48, 375, 48}));
    EXPECT_TRUE(driver->expectText("告诉小编想看什么书"));

    ASSERT_TRUE(driver->tap("告诉小编想看什么书"));
    driver->wait(1);
    auto feedback = std::dynamic_pointer_cast<QMFeedbackViewController>(navigation->topViewController());
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->feedType(), 1);
    EXPECT_FALSE(overlay->isShowing());
    backToFrame();
    // Opened again, the overlay reuses its one strip and one key cloud.
    const auto strip = overlay->feedbackView();
    const auto cloud = overlay->hotKeyView();
    EXPECT_EQ(openOverlay(), overlay);
    EXPECT_EQ(overlay->feedbackView(), strip);
    EXPECT_EQ(overlay->hotKeyView(), cloud);
}

// A long text typed key by key: each key costs what it changes, not the text before it
// (no walk over the text by the field, the overlay or the tab frame's suggestion
// check), and through the window a flood of keys is handed over a frame at a time, the
// window drawing in between, so that a tap on 取消 queued behind them is answered once
// they are worked off.
TEST_F(SearchScreenTest, ALongTextTypedKeyByKeyCostsEachKeyWhatItChangesAndATapBehindTheKeysAnswers)
{
    auto overlay = openOverlay();
    ASSERT_TRUE(overlay && overlay->isShowing());
    ASSERT_TRUE(driver->type(std::string(30000, 'k')));
    const std::size_t before = text::bytesWalked();
    constexpr int kKeys = 20;
    for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(driver->type(i % 2 ? "k" : "键"));
    EXPECT_LT(text::bytesWalked() - before, kKeys * 1000u) << "keys walked the text before them";
    EXPECT_EQ(text::utf16Length(overlay->searchBar()->text()), 30000u + kKeys);

    // Through SDL's queue and the window host, as the app runs it.
    const char* driverName = std::getenv("SDL_VIDEODRIVER");
    const std::optional<std::string> savedDriver = driverName ? std::optional<std::string>(driverName) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    {
        auto host = render::WindowHost::open(window, "folvane");
        ASSERT_TRUE(host) << SDL_GetError();
        const ui::Rect cancel = driver->visibleRect(driver->findByText("取消"));
        ASSERT_FALSE(cancel.isEmpty());
        // More than a turn hands over, so that the window draws between the turns' keys.
        constexpr int kFlood = 2 * render::WindowHost::kMostEventsPerFrame + 100;
        for (int i = 0; i < kFlood; ++i) {
            SDL_Event key{};
            key.type = SDL_TEXTINPUT;
            SDL_strlcpy(key.text.text, "字", sizeof key.text.text);
            ASSERT_GE(SDL_PushEvent(&key), 0);
        }
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event tap{};
            tap.type = type;
            tap.button.button = SDL_BUTTON_LEFT;
            tap.button.x = static_cast<int>(cancel.midX());
            tap.button.y = static_cast<int>(cancel.midY());
            ASSERT_GE(SDL_PushEvent(&tap), 0);
        }
        host->start();
        const std::size_t typedBefore = overlay->searchBar()->text().size();
        int turns = 0, turnsWithKeysLeft = 0, drawsWithKeysLeft = 0;
        while (overlay->isShowing() && turns < 100) {
            const int redraws = host->redrawCount();
            advance(render::WindowHost::kFrameInterval);
            ++turns;
            if ((overlay->searchBar()->text().size() - typedBefore) / 3 < kFlood) {
                ++turnsWithKeysLeft;
                drawsWithKeysLeft += host->redrawCount() > redraws ? 1 : 0;
            }
        }
        EXPECT_FALSE(overlay->isShowing()) << "the tap on 取消 behind the keys was not answered";
        EXPECT_LE(turns, kFlood / render::WindowHost::kMostEventsPerFrame + 3);
        EXPECT_GT(turnsWithKeysLeft, 0) << "every key was taken before the window drew";
        EXPECT_EQ(drawsWithKeysLeft, turnsWithKeysLeft) << "the window drew between the frames' keys";
        EXPECT_EQ(text::utf16Length(overlay->searchBar()->text()), 30000u + kKeys + kFlood);
        host->stop();
    }
    if (savedDriver) setenv("SDL_VIDEODRIVER", savedDriver->c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
}

// Nor does a key copy the long text: the usage event's "search" attribute keeps the
// key's start (as much as an attribute keeps), and the overlay's own look at the key
// (trimmed? anything typed?) reads its ends only. A key with white space at an end
// sends the key without it.
TEST_F(SearchScreenTest, AKeyTypedIntoALongTextCopiesItNowhere)
{
    if (!test::LargeAllocations::available()) GTEST_SKIP() << "no allocation hooks in this build";
    auto overlay = openOverlay();
    ASSERT_TRUE(overlay && overlay->isShowing());
    const auto lastSearch = [] {
        const auto events = kits::Analytics::recordedEvents();
        for (auto event = events.rbegin(); event != events.rend(); ++event)
            if (event->name == "search") return event->attributes;
        return kits::Analytics::Attributes{};
    };
    ASSERT_TRUE(driver->type(" 键k "));
    EXPECT_EQ(lastSearch(), (kits::Analytics::Attributes{{"search", "键k"}}));
    overlay->searchBar()->searchField()->clear();

    const std::string start(30000, 'k');
    ASSERT_TRUE(driver->type(start));
    constexpr std::size_t kKeys = 10;
    std::size_t copies = 0;
    {
        test::LargeAllocations large(start.size());
        for (std::size_t i = 0; i < kKeys; ++i) ASSERT_TRUE(driver->type(i % 2 ? "k" : "键"));
        copies = large.count();
    }
    // At most the field's own text moving once to a buffer twice as large.
    EXPECT_LE(copies, 1u) << "a key copied the text";
    const std::string kept = lastSearch()["search"];
    EXPECT_EQ(text::utf16Length(kept), kits::Analytics::kMostValueUnits);
    EXPECT_EQ(kept, start.substr(0, kept.size()));
    EXPECT_TRUE(overlay->tableShowsSuggestions());

    ASSERT_TRUE(driver->type(" "));
    EXPECT_EQ(lastSearch()["search"], kept);
    EXPECT_TRUE(overlay->tableShowsSuggestions());
}

} // namespace
