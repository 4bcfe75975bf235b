// The earlier reading screen's paragraph and bullet comments: a chapter's comments
// loaded in pages of 500 into the cache and counted on the page, the bullet comments
// opened and closed around the page shown, played in paragraph order and flying on
// the clock, the band's speed and colour, a comment written from the band, one
// announced by the paragraph comment screen, and a marker opening that screen.
#include "core/model/QMTsukkomi.h"
#include "frame/comment/QMCommentView.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Range.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"
#include "reader/comments/ShowPostBarViewController.h"
#include "reader/menus/QMSetterManager.h"
#include "tests/legacy_reader/ScrollViewFixture.h"
#include "tests/reader/comments/BulletFlights.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace legacytest;
using nlohmann::json;

json tsukkomi(const std::string& id, const std::string& chapter, std::int64_t paragraph, const std::string& content)
{
    return {{"tsukkomi_id", id},
            {"book_id", kBookId},
            {"chapter_id", chapter},
            {"paragraph_index", paragraph},
            {"tsukkomi_content", content},
            {"reader_info", {{"reader_id", "7"}, {"reader_name", "路人"}, {"gender", "1"}, {"avatar_thumb_url", ""}}}};
}

class ScrollViewCommentsTest : public ScrollViewTest {
protected:
    ScrollViewCommentsTest()
    {
        // By default every chapter has the comments `comments` holds (newest first).
        server.route(QMScrollViewController::kTsukkomiListPath, [this](const test::FakeRequest& request) {
            const auto& all = comments[request.field("chapter_id")];
            const std::size_t count = std::stoul(request.field("count"));
            const std::size_t from = std::stoul(request.field("page")) * count;
            json list = json::array();
            for (std::size_t i = from; i < all.size() && i < from + count; ++i) list.push_back(all[i]);
            return test::FakeAnswer::success({{"total_num", all.size()}, {"tsukkomi_list", list}});
        });
    }

    void openAt(int chapter)
    {
        storeCatalogue(kChapters);
        QMCommonManager::saveCurrentChapter(chapter, kBookId);
        push(book(true));
        ASSERT_TRUE(waitForPage(static_cast<std::uint64_t>(chapter)));
        pass(1);
    }

    std::size_t listRequestsFor(int chapter) const
    {
        std::size_t n = 0;
        for (const auto& request : server.requestsTo(QMScrollViewController::kTsukkomiListPath))
            if (request.field("chapter_id") == chapterId(chapter)) ++n;
        return n;
    }

    // The count on paragraph `paragraph`'s marker of the page shown ("" for a dot or
    // no marker).
    std::string badge(std::int64_t paragraph)
    {
        auto view = page()->renderView();
        view->layoutIfNeeded();
        auto marker = view->viewWithTag(QMReaderView::kMarkerTagBase + static_cast<int>(paragraph));
        if (!marker || marker == view) return {};
        auto label = std::dynamic_pointer_cast<ui::Label>(marker->viewWithTag(QMReaderView::kBadgeTag));
        return label ? label->text() : std::string();
    }

    std::vector<std::string> played() const
    {
        std::vector<std::string> texts;
        for (const auto& source : screen->danmuManager()->dataArray()) texts.push_back(source->content);
        return texts;
    }

    std::map<std::string, std::vector<json>> comments;
};

TEST_F(ScrollViewCommentsTest, AChapterOf1200CommentsLoadsInThreeRequestsAndCountsOnThePage)
{
    auto& all = comments[chapterId(1)];
    // Newest first, as the server sends them: ids 1200 down to 1, over paragraphs 1 to 3.
    for (int id = 1200; id >= 1; --id) all.push_back(tsukkomi(std::to_string(id), chapterId(1), 1 + id % 3, "第" + std::to_string(id) + "条"));
    openAt(1);
    ASSERT_TRUE(waitFor([&] { return listRequestsFor(1) == 3; }));
    pass(1);
    EXPECT_EQ(listRequestsFor(1), 3u);
    std::vector<std::string> pages;
    for (const auto& request : server.requestsTo(QMScrollViewController::kTsukkomiListPath)) {
        if (request.field("chapter_id") != chapterId(1)) continue;
        pages.push_back(request.field("page"));
        EXPECT_EQ(request.field("count"), "500");
        EXPECT_EQ(request.field("account"), "reader1");
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"0", "1", "2"}));

    const auto* entry = screen->tsukkomiOfChapter(1);
    ASSERT_TRUE(entry);
    std::size_t held = 0;
    for (const auto& [paragraph, list] : *entry) held += list.size();
    EXPECT_EQ(held, 1200u);
    EXPECT_EQ(entry->size(), 3u) << "a paragraph without comments has no list";
    // The server's order reversed: the oldest comment of paragraph 2 (id 1) first.
    ASSERT_EQ(entry->at("2").size(), 400u);
    EXPECT_EQ(entry->at("2").front()->tsukkomi_id, std::optional<std::string>("1"));
    EXPECT_EQ(entry->at("2").back()->tsukkomi_id, std::optional<std::string>("1198"));
    // The page's markers count them.
    EXPECT_EQ(badge(1), "99+");
    EXPECT_EQ(badge(2), "99+");

    // Page 0 of the chapter replaces what the cache held.
    all = {tsukkomi("5000", chapterId(1), 2, "新的"), tsukkomi("5001", chapterId(1), 2, "又一条")};
    screen->getTsukkomiFromServeWithPage(0, "1");
    ASSERT_TRUE(waitFor([&] { return listRequestsFor(1) == 4; }));
    pass(1);
    entry = screen->tsukkomiOfChapter(1);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->size(), 1u);
    EXPECT_EQ(entry->at("2").size(), 2u);
    EXPECT_EQ(badge(2), "2");

    // A chapter number outside the catalogue asks for nothing.
    const auto asked = server.requestCount(QMScrollViewController::kTsukkomiListPath);
    for (const char* outside : {"0", "5", "-1", "abc"}) screen->getTsukkomiFromServeWithPage(0, outside);
    pass(1);
    EXPECT_EQ(server.requestCount(QMScrollViewController::kTsukkomiListPath), asked);
}

TEST_F(ScrollViewCommentsTest, AWrongTotalWithEmptyPagesStopsThePaging)
{
    server.route(QMScrollViewController::kTsukkomiListPath,
                 test::FakeAnswer::success({{"total_num", 1000000}, {"tsukkomi_list", json::array()}}));
    openAt(1);
    pass(2);
    EXPECT_EQ(listRequestsFor(1), 1u);
    ASSERT_TRUE(screen->tsukkomiOfChapter(1));
    EXPECT_TRUE(screen->tsukkomiOfChapter(1)->empty());
}

// The total decides whether the next page is asked, so it is read by its kind: after a
// full page, a total that is no count (digits with letters after them, an exponent, a
// hex or full-width number, a fraction) asks nothing more; a sound one larger than the
// page asks the next.
TEST_F(ScrollViewCommentsTest, OnlyATotalOfItsKindAsksTheNextPage)
{
    json page = json::array();
    for (std::int64_t i = 0; i < QMScrollViewController::kTsukkomiPageSize; ++i)
        page.push_back(tsukkomi(std::to_string(i + 1), chapterId(1), 1 + i % 5, "段"));
    const struct {
        json total;
        std::size_t requests;
    } cases[] = {
        {"900abc", 1u}, {"9e2", 1u}, {"0x384", 1u}, {"９００", 1u}, {900.5, 1u}, {-900, 1u}, {"900", 2u}, {900, 2u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total.dump());
        server.clearRequests();
        server.route(QMScrollViewController::kTsukkomiListPath, [page, total = c.total](const test::FakeRequest& r) {
            return test::FakeAnswer::success(
                {{"total_num", total}, {"tsukkomi_list", r.field("page") == "0" ? page : json::array()}});
        });
        openAt(1);
        pass(2);
        EXPECT_EQ(listRequestsFor(1), c.requests);
        navigation->popViewController(ui::Animated::No);
        pass(1);
    }
}

TEST_F(ScrollViewCommentsTest, BulletCommentsOpenAroundThePageShownPlayByParagraphAndFly)
{
    comments[chapterId(1)] = {tsukkomi("1", chapterId(1), 2, "二段"), tsukkomi("2", chapterId(1), 10, "十段"),
                              tsukkomi("3", chapterId(1), 1, "一段")};
    QMCommonManager::saveBarrageColor(1);
    openAt(1);
    screen->showPage(2);
    const ns::Range before = page()->textRange;
    const std::string beforeText = page()->text();

    // The page's "开启弹幕": the stored flag, the smaller area, the page holding the start.
    screen->openBarrageView();
    EXPECT_TRUE(QMCommonManager::isBarrageOpen());
    EXPECT_TRUE(screen->readerSetter()->isBarrageOpen);
    EXPECT_EQ(screen->readerSetter()->textReadSize, (ui::Size{375 - 50, 667 - 165}));
    EXPECT_EQ(screen->paginaterManager()->textReaderSize, (ui::Size{375 - 50, 667 - 165}));
    ASSERT_EQ(page()->current_index, 1u);
    EXPECT_LE(page()->textRange.location, before.location);
    EXPECT_GT(page()->textRange.max(), before.location);

    auto engine = screen->danmuManager();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->danmuFrame(), ui::Rect(0, 667 - 125, 375, 125));
    EXPECT_EQ(engine->currentChapterIndex, 1);
    // Paragraph keys 2, 10 and 1 play as 1, 2, 10.
    EXPECT_EQ(played(), (std::vector<std::string>{"一段", "二段", "十段"}));
    for (const auto& source : engine->dataArray()) {
        EXPECT_EQ(source->textColor, ui::Color::white());
        EXPECT_TRUE(source->gender);
    }

    // On the clock the band slides in and the comments fly over it.
    pass(1);
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    for (int i = 0; i < 3; ++i) {
        const auto before = engine->tickCount();
        advance(DanmuManager::kTickInterval);
        // The tick is handed over from the engine's own timer thread.
        EXPECT_TRUE(loop->runUntil([&] { return engine->tickCount() > before; }, render::UIDriver::kHangGuard));
    }
    bool flying = false;
    for (const auto& view : engine->danmuView()->subviews()) flying = flying || std::dynamic_pointer_cast<DanmuView>(view);
    EXPECT_TRUE(flying);
    auto shot = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(shot.colorAt({2, 667 - 3}), DefaultColor::rgb255(84, 73, 88)))
        << test::PixelProbe::describe(shot.colorAt({2, 667 - 3}));

    // The band's colour and the speed from the menus.
    screen->setterManagerSetBarrageViewBackgroundColor(*screen->setterManager(), DefaultColor::rgb255(89, 73, 63), 2);
    advance(0.1);
    shot = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(shot.colorAt({2, 667 - 3}), DefaultColor::rgb255(89, 73, 63)));
    screen->setterManagerSetBarrageSpeed(*screen->setterManager(), 75);
    for (const auto& source : engine->dataArray()) EXPECT_EQ(source->runSpeed, 75);

    // The band's close button: the flag off, the larger area, the page holding the text.
    const std::string openText = page()->text();
    screen->closeDanmu();
    pass(1);
    EXPECT_FALSE(QMCommonManager::isBarrageOpen());
    EXPECT_EQ(screen->readerSetter()->textReadSize, (ui::Size{375 - 50, 667 - 80}));
    ASSERT_EQ(page()->current_index, 1u);
    EXPECT_NE(page()->text().find(openText.substr(0, 30)), std::string::npos);
    EXPECT_FALSE(engine->danmuView()->superview());
}

TEST_F(ScrollViewCommentsTest, ACommentFromTheBandGoesToTheTopParagraphFliesGreenAndCounts)
{
    comments[chapterId(1)] = {tsukkomi("1", chapterId(1), 1, "旧的")};
    server.route(QMScrollViewController::kAddTsukkomiPath, [](const test::FakeRequest& request) {
        return test::FakeAnswer::success(
            {{"tsukkomi_info", tsukkomi("900", request.field("chapter_id"), std::stoll(request.field("paragraph_index")),
                                        request.field("tsukkomi_content"))}});
    });
    QMCommonManager::saveBarrageFlag(true);
    openAt(1);
    screen->showPage(1);
    pass(2);
    const std::int64_t top = page()->renderView()->paragraphIndex() + 1;
    ASSERT_GT(top, 1);
    const std::string before = badge(top);

    // The band's send button opens the composer in paragraph-comment mode.
    screen->sendDanmu();
    ASSERT_TRUE(screen->commentView());
    EXPECT_FALSE(screen->commentView()->answerComment());
    screen->commentView()->removeFromSuperview();

    screen->postComment("写得好");
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kAddTsukkomiPath) == 1; }));
    pass(1);
    const auto request = server.lastRequestTo(QMScrollViewController::kAddTsukkomiPath);
    EXPECT_EQ(request->field("paragraph_index"), std::to_string(top));
    EXPECT_EQ(request->field("chapter_id"), chapterId(1));
    EXPECT_EQ(request->field("book_id"), kBookId);
    EXPECT_EQ(request->field("tsukkomi_content"), "写得好");
    EXPECT_EQ(test::toastMessage(), QMScrollViewController::kPostSuccessToast);

    // First of its paragraph's list, in green in the play list, and counted on the page.
    const auto* entry = screen->tsukkomiOfChapter(1);
    ASSERT_TRUE(entry && entry->count(std::to_string(top)));
    EXPECT_EQ(entry->at(std::to_string(top)).front()->tsukkomi_id, std::optional<std::string>("900"));
    bool green = false;
    for (const auto& source : screen->danmuManager()->dataArray())
        if (source->content == "写得好") green = source->textColor == DefaultColor::defaultGreenColor();
    EXPECT_TRUE(green);
    EXPECT_EQ(badge(top), std::to_string(std::atoi(before.c_str()) + 1));

    // An answer about another chapter is added nowhere.
    server.route(QMScrollViewController::kAddTsukkomiPath,
                 test::FakeAnswer::success({{"tsukkomi_info", tsukkomi("901", chapterId(2), top, "别处")}}));
    const auto played = screen->danmuManager()->dataArray().size();
    screen->postComment("别处");
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kAddTsukkomiPath) == 2; }));
    pass(1);
    EXPECT_EQ(screen->tsukkomiOfChapter(1)->at(std::to_string(top)).size(), 1u);
    EXPECT_EQ(screen->danmuManager()->dataArray().size(), played);
    EXPECT_FALSE(screen->tsukkomiOfChapter(2) && screen->tsukkomiOfChapter(2)->count(std::to_string(top)) &&
                 screen->tsukkomiOfChapter(2)->at(std::to_string(top)).front()->tsukkomi_id == std::optional<std::string>("901"));
}

// An announced comment of the shown chapter is counted and cached once, however often
// it is announced, and goes into the band once, next, in green; one of another chapter is neither counted nor played
// here (it waits for its own chapter's pages).
TEST_F(ScrollViewCommentsTest, ACommentAnnouncedForTheShownChapterCountsAndPlaysOnceAndOneForAnotherWaits)
{
    QMCommonManager::saveBarrageFlag(true);
    openAt(1);
    pass(1);
    const std::string before = badge(1);
    const auto playedOf = [&](const std::string& text) {
        std::vector<std::shared_ptr<DanmuDataSource>> found;
        for (const auto& source : screen->danmuManager()->dataArray())
            if (source->content == text) found.push_back(source);
        return found;
    };

    // An object that is no paragraph comment is not read as one.
    ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kPostTsukkomiNotification, std::make_shared<const char>('x'));
    pass(0.5);
    EXPECT_EQ(badge(1), before);
    auto other = QMTsukkomi::initWithDict(tsukkomi("77", chapterId(2), 1, "别章"));
    ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kPostTsukkomiNotification, other);
    pass(0.5);
    EXPECT_TRUE(playedOf("别章").empty());
    EXPECT_EQ(badge(1), before);
    const auto* entry = screen->tsukkomiOfChapter(1);
    EXPECT_FALSE(entry && entry->count("1"));

    auto mine = QMTsukkomi::initWithDict(tsukkomi("78", chapterId(1), 1, "本章"));
    for (int i = 0; i < 2; ++i) {
        // Announced twice, it is held and played once.
        ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kPostTsukkomiNotification, mine);
        pass(0.5);
    }
    EXPECT_EQ(badge(1), "1");
    entry = screen->tsukkomiOfChapter(1);
    ASSERT_TRUE(entry && entry->count("1"));
    EXPECT_EQ(entry->at("1").front(), mine);
    EXPECT_EQ(entry->at("1").size(), 1u);
    const auto own = playedOf("本章");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own.front()->textColor, DefaultColor::defaultGreenColor());
}

TEST_F(ScrollViewCommentsTest, AMarkerOpensItsParagraphsCommentScreen)
{
    openAt(1);
    server.route(ShowPostBarViewController::kListPath,
                 test::FakeAnswer::success({{"chapter_info", {{"chapter_id", chapterId(1)}, {"chapter_title", chapterTitle(1)}}},
                                            {"paragraph_content", "段落"},
                                            {"paragraph_tsukkomi_amount", 0},
                                            {"tsukkomi_list", json::array()}}));
    screen->presentViewController("段落", 3);
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != screen; }, 2));
    auto comments = std::dynamic_pointer_cast<ShowPostBarViewController>(navigation->topViewController());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->chapter_id(), chapterId(1));
    EXPECT_EQ(comments->paragraph_index(), "3");
    // The screen is pushed before its list's request has reached the server.
    ASSERT_TRUE(waitFor([&] { return server.lastRequestTo(ShowPostBarViewController::kListPath).has_value(); }, 2));
    EXPECT_EQ(server.lastRequestTo(ShowPostBarViewController::kListPath)->field("paragraph_index"), "3");
}

// The reader's own comment, once the server made it, flies once, in green, over its
// own chapter's pages: written on a paragraph's comment screen (opened from its marker)
// and the screen closed at once or left open until the answer, or written from the band
// and the page turned to another chapter before the answer.
class ScrollViewOwnCommentTest : public ScrollViewCommentsTest {
protected:
    static constexpr const char* kOwnText = "我的这一句";

    ScrollViewOwnCommentTest()
    {
        QMUserBase::shareInstance()->phone_num = "13800000000";
        for (int i = 1; i <= 6; ++i)
            comments[chapterId(1)].push_back(tsukkomi(std::to_string(i), chapterId(1), i, "第" + std::to_string(i) + "条"));
        for (int i = 7; i <= 9; ++i)
            comments[chapterId(2)].push_back(tsukkomi(std::to_string(i), chapterId(2), 1, "第" + std::to_string(i) + "条"));
        server.route(QMScrollViewController::kAddTsukkomiPath, [](const test::FakeRequest& request) {
            return test::FakeAnswer::success(
                {{"tsukkomi_info", tsukkomi("900", request.field("chapter_id"), std::stoll(request.field("paragraph_index")),
                                            request.field("tsukkomi_content"))}});
        });
        server.route(ShowPostBarViewController::kListPath, [](const test::FakeRequest& request) {
            return test::FakeAnswer::success(
                {{"chapter_info", {{"chapter_id", request.field("chapter_id")}, {"book_id", kBookId}, {"chapter_title", chapterTitle(1)}}},
                 {"paragraph_content", "段落"},
                 {"paragraph_tsukkomi_amount", 0},
                 {"tsukkomi_list", json::array()}});
        });
    }
    ~ScrollViewOwnCommentTest() override { ns::NotificationCenter::defaultCenter().removeObserver(announcements); }

    // Chapter 1 open, its comments loaded, then bullet comments turned on from the
    // page's "开启弹幕": its comments play.
    void openWithBulletComments()
    {
        openAt(1);
        ASSERT_TRUE(waitFor([&] { return screen->tsukkomiOfChapter(1) && screen->tsukkomiOfChapter(1)->size() == 6; }));
        ASSERT_TRUE(driver->tap(QMReaderView::kOpenBarrageTitle).ok);
        ASSERT_TRUE(waitFor([&] { return played().size() == 6; }));
        pass(1);
    }

    // A tap on the first marker of the page shown opens the paragraph's comment screen;
    // the comment is written there and confirmed, its answer held.
    void writeOnTheCommentScreen()
    {
        const auto view = page()->renderView();
        view->layoutIfNeeded();
        const auto marker = view->viewWithTag(QMReaderView::kMarkerTagBase + static_cast<int>(view->paragraphIndex()) + 1);
        ASSERT_TRUE(marker && marker != view);
        ASSERT_TRUE(driver->tapView(marker).ok);
        ASSERT_TRUE(waitFor([&] { return commentScreen() && commentScreen()->qmTableView(); }));
        ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kCommentBarName).ok);
        pass(0.5);
        ASSERT_TRUE(driver->type(kOwnText).ok);
        ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName).ok);
        ASSERT_TRUE(waitFor([&] { return answer->held() == 1; }));
    }

    std::shared_ptr<ShowPostBarViewController> commentScreen() const
    {
        return std::dynamic_pointer_cast<ShowPostBarViewController>(navigation->topViewController());
    }

    void closeTheCommentScreen()
    {
        ASSERT_TRUE(driver->tap(ShowPostBarViewController::kCloseTitle).ok);
        ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == screen; }));
        pass(1);
    }

    void turnToChapter(std::uint64_t chapter)
    {
        for (int i = 0; i < 30 && page()->current_index != chapter; ++i) turn(page()->current_index < chapter);
        ASSERT_EQ(page()->current_index, chapter);
        ASSERT_TRUE(waitFor([&] { return screen->danmuManager()->state() == DanmuManager::Running; }));
    }

    test::BulletFlights flightsOf(const std::string& text)
    {
        return test::watchBulletFlights(*screen->danmuManager(), *driver, *window, *clock, text);
    }

    std::optional<test::FakeBookServer::Hold> answer;
    int announced = 0;
    ns::ObserverToken announcements = ns::NotificationCenter::defaultCenter().addObserver(
        QMScrollViewController::kPostTsukkomiNotification, [this](const ns::Notification&) { ++announced; });
};

class ScrollViewOwnCommentScreenTest : public ScrollViewOwnCommentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScrollViewOwnCommentScreenTest, ItFliesOnceInGreen)
{
    const bool closedAtOnce = GetParam();
    openWithBulletComments();
    answer.emplace(server.hold(QMScrollViewController::kAddTsukkomiPath));
    writeOnTheCommentScreen();
    if (closedAtOnce) closeTheCommentScreen();
    answer.reset();
    ASSERT_TRUE(waitFor([&] { return announced == 1; }));
    if (!closedAtOnce) closeTheCommentScreen();
    const auto flights = flightsOf(kOwnText);
    EXPECT_EQ(flights.views.size(), 1u);
    EXPECT_TRUE(flights.firstInGreen);
}

INSTANTIATE_TEST_SUITE_P(ByScreen, ScrollViewOwnCommentScreenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ClosedAtOnce" : "LeftOpenUntilTheAnswer"; });

TEST_F(ScrollViewOwnCommentTest, FromTheBandWithThePageTurnedToAnotherChapterItFliesOnlyBackOnItsOwn)
{
    openWithBulletComments();
    answer.emplace(server.hold(QMScrollViewController::kAddTsukkomiPath));
    ASSERT_TRUE(driver->tap(DanmuManager::kSendTitle).ok);
    pass(0.5);
    ASSERT_TRUE(driver->type(kOwnText).ok);
    ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName).ok);
    ASSERT_TRUE(waitFor([&] { return answer->held() == 1; }));
    turnToChapter(2);
    answer.reset();
    ASSERT_TRUE(waitFor([&] { return test::toastMessage() == QMScrollViewController::kPostSuccessToast; }));
    EXPECT_TRUE(flightsOf(kOwnText).views.empty()) << "not over another chapter's page";

    turnToChapter(1);
    const auto flights = flightsOf(kOwnText);
    EXPECT_EQ(flights.views.size(), 1u);
    EXPECT_TRUE(flights.firstInGreen);
}

} // namespace
