// The two follow lists against the fake book server: first pages with rows or empty
// with their texts, an empty later page, a failed load-more asked again, following
// back (the count moving only for a real change), a failed follow, a follow made
// elsewhere reloading from page 0, the rows' latest-action lines and badges, and a row
// opening the reader's homepage.
#include "community/QMAttentionViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "core/QMConfig.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMDateManager.h"
#include "frame/comment/QMFollowRule.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/community/CommunityFixture.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using nlohmann::json;
using Cell = QMAttentionViewCell;
// The width the follow button is placed from: with a margin of 15 and a button 28 wide, its left
// edge comes to 375 - 15 - 28 = 332.
constexpr double kAttentionWidth = 375;

// One entry of the server's `reader_list`. Flags and levels go as strings, and the name is "读者"
// plus the id, so a test can find or tap a row by its text: id "9301" shows as "读者9301". By
// default the reader is not followed and has no latest action, VIP level or author mark.
json item(const std::string& id, const std::string& following = "0", const std::string& type = "",
          const std::string& ctime = "", const std::string& vip = "0", const std::string& author = "0")
{
    return {{"reader_info",
             {{"reader_id", id}, {"reader_name", "读者" + id}, {"gender", "1"}, {"vip_lv", vip},
              {"is_author", author}, {"is_uploader", "0"}, {"is_following", following}}},
            {"last_dynamic_type", type},
            {"last_dynamic_ctime", ctime}};
}

// The index is put after "90", not added to it: index 3 gives "903" and index 12 gives "9012". The
// ids stay distinct whatever the count, and a test can tell from an id which position the reader
// came from.
std::vector<json> items(int count, const std::string& following = "0")
{
    std::vector<json> list;
    for (int i = 0; i < count; ++i) list.push_back(item("90" + std::to_string(i), following));
    return list;
}

// Signs a reader in against a fake server of its own, opens one of the two lists and drives it by
// pull-down, load-more and taps. Tests set the routes first, since pushing the screen asks for
// page 0 at once; `open` and `loadMore` then return with the answer taken in, so the checks can
// read the screen directly.
class QMAttentionViewControllerTest : public test::CommunityFixture {
protected:
    // The server is a member and so exists before this body runs, which lets the sign-in take its
    // address. The amount "5" is the base the follow tests count from: one real follow makes "6",
    // one real unfollow "4".
    QMAttentionViewControllerTest()
    {
        auto& reader = test::signIn(server.baseURL());
        reader.reader_id = "90000";
        reader.following_amount = "5";
    }

    ~QMAttentionViewControllerTest() override
    {
        // Order matters: requests still running are let finish while the screen and the server are
        // there to take them. Then the fixture's hold on the screen and the window's hold on its
        // root go, the queue is run dry, and the sign-out comes last.
        settleRequests();
        screen.reset();
        window->setRootViewController(nullptr);
        runUntilIdle();
        test::signOut();
    }

    // The list call answers pages of ten cut from `all`.
    void setList(const char* path, std::vector<json> all)
    {
        // The route outlives this call, so it keeps its own copy of `all`. Thirteen entries answer
        // page 0 with indexes 0 to 9, page 1 with 10 to 12 and page 2 with an empty `reader_list`,
        // the key still there. An empty page field would read as page 0, as `atoi` gives 0 for it.
        server.route(path, [all](const test::FakeRequest& r) {
            const size_t page = static_cast<size_t>(std::atoi(r.field("page").c_str()));
            json list = json::array();
            for (size_t i = page * 10; i < all.size() && i < (page + 1) * 10; ++i) list.push_back(all[i]);
            return test::FakeAnswer::success({{"reader_list", list}});
        });
    }

    // Pushes the list of `kind` and waits for its first page.
    void open(unsigned long kind)
    {
        screen = QMAttentionViewController::create();
        // The kind is set before the push, because it decides which of the two list paths the
        // first load asks.
        screen->setTypes(kind);
        screen->setNavTitle(kind == Cell::kFollowers ? QMAttentionViewController::kFollowersTitle
                                                     : QMAttentionViewController::kFollowingTitle);
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        // Both conditions are needed: the header can be at rest before the request is sent, and
        // the answer can still be on its way after it. The count is the server's total, so a
        // second list opened in one test needs the record cleared first. A failed ASSERT leaves
        // this helper, not the test that called it.
        ASSERT_TRUE(runUntil([&] { return server.requestCount() >= 1 && !screen->header()->isRefreshing(); }));
        advance(0.5);
    }

    // Pulls the list's next page and waits for the answer.
    void loadMore()
    {
        // The count is taken before the pull, so the wait ends on this pull's own request. A pull
        // that sends nothing makes the wait fail, so this helper is for pulls that must reach the
        // server, with an empty or failed page among them.
        const size_t before = server.requestCount();
        screen->footer()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return server.requestCount() > before && !screen->footer()->isRefreshing(); }));
        advance(0.5);
    }

    std::shared_ptr<Cell> row(int index)
    {
        // Gives null when the table has no cell there or one of another class.
        return std::dynamic_pointer_cast<Cell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    // Shows repeats and skips that a row count would hide: {"0", "1", "1", "2"} tells that page 1
    // was asked twice.
    std::vector<std::string> pagesAsked(const char* path) const
    {
        std::vector<std::string> pages;
        for (const auto& r : server.requestsTo(path)) pages.push_back(r.field("page"));
        return pages;
    }

    // Looks at the superview as well as the text: the label object can exist without being shown,
    // so its text alone would not prove that the reader sees it.
    bool labelShows(const std::string& text)
    {
        const auto& label = screen->noneRecordLabel();
        return label->superview() == screen->view() && label->text() == text;
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<QMAttentionViewController> screen;
};

TEST_F(QMAttentionViewControllerTest, EmptyFirstPagesSayWhoIsMissing)
{
    struct Case {
        unsigned long kind;
        const char* path;
        const char* title;
        const char* text;
    };
    for (const Case& c : {Case{Cell::kFollowing, QMAttentionViewController::kFollowingListPath, "我的关注", "您还没有关注任何人"},
                          Case{Cell::kFollowers, QMAttentionViewController::kFollowedListPath, "我的粉丝", "暂时无人关注您"}}) {
        SCOPED_TRACE(c.title);
        setList(c.path, {});
        open(c.kind);
        EXPECT_TRUE(driver->findByText(c.title));
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
        EXPECT_TRUE(labelShows(c.text));
        EXPECT_TRUE(driver->findByText(c.text));
        const auto request = server.lastRequestTo(c.path);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->field("page"), "0");
        EXPECT_EQ(request->field("account"), "reader1");
        EXPECT_EQ(request->field("login_token"), "token1");
        EXPECT_FALSE(request->hasField("count")) << "the server decides the page size";

        // A pull-down that finds rows takes the text away.
        setList(c.path, items(3));
        screen->header()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return screen->dataArray().size() == 3; }));
        EXPECT_FALSE(screen->noneRecordLabel()->superview());
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
        // Leaves the list and empties the server's record before the next round. `open` waits for
        // a request count of at least 1, which this round's requests would otherwise meet already.
        navigation->popToRootViewController(ui::Animated::No);
        settleRequests();
        server.clearRequests();
    }
}

// Thirteen readers make pages of ten and three. The requests go 0, 1 (fails), 1 (three rows), 2
// (empty). The page number moves on when a page with rows has come, not when it is asked for;
// otherwise a failed page would leave a gap in the list.
TEST_F(QMAttentionViewControllerTest, PagesAppendAnEmptyLaterPageChangesNothingAndAFailedPageIsAskedAgain)
{
    const char* path = QMAttentionViewController::kFollowingListPath;
    setList(path, items(13, "1"));
    open(Cell::kFollowing);
    EXPECT_EQ(screen->dataArray().size(), 10u);
    // `page()` is the page to ask next, so it reads 1 once page 0 has landed.
    EXPECT_EQ(screen->page(), 1);

    server.route(path, test::FakeAnswer::failure("200001", "服务器开小差了"));
    loadMore();
    EXPECT_EQ(screen->dataArray().size(), 10u);
    EXPECT_EQ(screen->page(), 1) << "a failed page is not skipped";

    setList(path, items(13, "1"));
    loadMore();
    EXPECT_EQ(screen->dataArray().size(), 13u);
    EXPECT_EQ(screen->dataArray()[12]->readerModel->reader_id, "9012");
    // Page 2 would start at index 20 of 13, so the answer is an empty list. The text about missing
    // people must stay away here, as it belongs to an empty first page.
    loadMore();
    EXPECT_EQ(screen->dataArray().size(), 13u);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 13);
    EXPECT_FALSE(screen->noneRecordLabel()->superview());
    EXPECT_EQ(pagesAsked(path), (std::vector<std::string>{"0", "1", "1", "2"}));

    // An answer without a list, or with damaged items, is read as far as it goes: a
    // row opens its reader's homepage, so a reader id not of its kind makes no row.
    server.route(path, test::FakeAnswer::success({{"reader_list", {item("9501"), 5, "bad", nullptr, item("+9503"),
                                                                   item("09504"), item("a/b"), item("9502")}}}));
    // Of the eight entries two survive, "9501" and "9502": 5, "bad" and null are no objects, and
    // "+9503", "09504" and "a/b" carry a sign, a leading zero and a slash. The pull-down replaces
    // the thirteen rows rather than adding to them, so waiting for exactly 2 checks both things.
    screen->header()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return screen->dataArray().size() == 2; }));
    server.route(path, test::FakeAnswer::success({{"other", 1}}));
    loadMore();
    EXPECT_EQ(screen->dataArray().size(), 2u);
}

TEST_F(QMAttentionViewControllerTest, FollowingBackCountsOnlyARealChange)
{
    const char* path = QMAttentionViewController::kFollowedListPath;
    setList(path, {item("9601", "0"), item("9602", "1")});
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::success());
    std::vector<std::string> notified;
    // The observer writes to a local vector by reference, so it has to be taken off again while
    // that vector still exists.
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        QMFollowRule::kAttentionFlagChangedNotification,
        [&](const ns::Notification& n) { notified.push_back(QMFollowRule::readerIdOf(n)); });
    open(Cell::kFollowers);
    ASSERT_EQ(screen->dataArray().size(), 2u);
    EXPECT_EQ(row(0)->attentionBtn()->currentImage()->name(), "Found_AddAttention");
    EXPECT_EQ(row(1)->attentionBtn()->currentImage()->name(), "Found_AttentionOK");

    ASSERT_TRUE(driver->tapView(row(0)->attentionBtn()));
    // The row's own model turns to "1" in place; the list is not asked for again to show the
    // change.
    ASSERT_TRUE(runUntil([&] { return screen->dataArray()[0]->readerModel->is_following == "1"; }));
    advance(0.5);
    EXPECT_EQ(server.lastRequestTo(QMFollowRule::kFollowPath)->field("reader_id"), "9601");
    EXPECT_EQ(row(0)->attentionBtn()->currentImage()->name(), "Found_AttentionOK");
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6");

    // A reader already shown as followed: the request goes again, the count stays.
    ASSERT_TRUE(driver->tapView(row(1)->attentionBtn()));
    // Three requests in all: the first page, the follow of reader 9601 and this repeat for 9602.
    // Waiting for the model would tell nothing here, as 9602 reads "1" before and after.
    ASSERT_TRUE(server.waitForRequests(3));
    settleRequests();
    advance(0.5);
    EXPECT_EQ(server.requestCount(QMFollowRule::kFollowPath), 2u);
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6");
    // The followers list posts nothing and shows no success toast; no reload followed.
    EXPECT_TRUE(notified.empty());
    EXPECT_FALSE(driver->findByText(QMFollowRule::kFollowedToast));
    EXPECT_EQ(server.requestCount(path), 1u);
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
}

// One burst of taps must not count as several follows. Three taps 0.03 seconds apart make one
// request and one step of the amount, 5 to 6, although the first answer is in before the second
// tap. Merely ignoring taps while a request runs would therefore not pass.
TEST_F(QMAttentionViewControllerTest, ATripleTapOnFollowFollowsOnceHoweverFastTheAnswerAndANewTapFollowsAgain)
{
    setList(QMAttentionViewController::kFollowedListPath, {item("9601", "0"), item("9602", "0")});
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::success());
    open(Cell::kFollowers);
    ASSERT_EQ(screen->dataArray().size(), 2u);
    // The answer comes before each later tap of the series lands.
    const ui::Rect button = driver->visibleRect(row(0)->attentionBtn());
    // Taps go to a fixed point rather than to the view, so they land in the same place whatever
    // the answer did to the row. `settleRequests` inside the loop is what brings the answer in
    // between two taps.
    for (int tap = 0; tap < 3; ++tap) {
        if (tap > 0) driver->wait(0.03);
        ASSERT_TRUE(driver->tapAt({button.midX(), button.midY()}));
        settleRequests();
    }
    advance(0.5);
    EXPECT_EQ(server.requestCount(QMFollowRule::kFollowPath), 1u);
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6");
    EXPECT_EQ(screen->dataArray()[0]->readerModel->is_following, "1");

    // A new tap on the followed reader's button asks the server again; the count stays.
    advance(1);
    // The second that has passed sets this tap apart from the burst, so it goes out as a request
    // of its own.
    ASSERT_TRUE(driver->tapView(row(0)->attentionBtn()));
    settleRequests();
    advance(0.5);
    EXPECT_EQ(server.requestCount(QMFollowRule::kFollowPath), 2u);
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "6");
}

TEST_F(QMAttentionViewControllerTest, AFailedFollowSaysSoAndLeavesTheRowAsItWas)
{
    setList(QMAttentionViewController::kFollowedListPath, {item("9601", "0")});
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::failure("200001", "操作太频繁"));
    open(Cell::kFollowers);
    ASSERT_TRUE(driver->tapView(row(0)->attentionBtn()));
    // One failure brings two messages: the screen's own text, looked up among the views, and the
    // server's text, looked up among the toasts the app services recorded. They may come at
    // different moments, so there are two waits.
    ASSERT_TRUE(runUntil([&] { return driver->findByText(QMAttentionViewController::kFollowFailedToast) != nullptr; }));
    EXPECT_TRUE(runUntil([&] {
        for (const auto& m : app->toastMessages())
            if (m == "操作太频繁") return true;
        return false;
    }));
    // A follow changes three things: the row's model, the button's picture and the signed-in
    // reader's amount. After a failure all three must hold their values from before the tap.
    EXPECT_EQ(screen->dataArray()[0]->readerModel->is_following, "0");
    EXPECT_EQ(row(0)->attentionBtn()->currentImage()->name(), "Found_AddAttention");
    EXPECT_EQ(QMUserBase::shareInstance()->following_amount, "5");
}

TEST_F(QMAttentionViewControllerTest, TheFollowingListOnlyMarksAndReloadsWhenAFollowIsMadeElsewhere)
{
    const char* path = QMAttentionViewController::kFollowingListPath;
    setList(path, items(12, "1"));
    open(Cell::kFollowing);
    loadMore();
    ASSERT_EQ(screen->dataArray().size(), 12u);
    EXPECT_EQ(row(0)->attentionBtn()->currentImage()->name(), "Found_AttentionOK");
    // Without an action the button is just a mark: the tap below lands on it and the follow path
    // still counts no request.
    EXPECT_EQ(row(0)->attentionBtn()->actionCount(), 0u);
    ASSERT_TRUE(driver->tapView(row(0)->attentionBtn()));
    advance(0.5);
    EXPECT_EQ(server.requestCount(QMFollowRule::kFollowPath), 0u);

    // Unfollowed on a homepage: the list starts again from page 0 without that reader.
    std::vector<json> rest = items(12, "1");
    // Index 3 is reader "903". Eleven are left, so page 0 brings ten. The size falling from 12 to
    // 10 shows a fresh start, as taking out one row would leave 11, and index 3 then holds "904".
    rest.erase(rest.begin() + 3);
    setList(path, rest);
    ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                 QMFollowRule::notificationObject("903"), json{{"flag", 0}});
    ASSERT_TRUE(runUntil([&] { return screen->dataArray().size() == 10; }));
    EXPECT_EQ(pagesAsked(path).back(), "0");
    EXPECT_EQ(screen->dataArray()[3]->readerModel->reader_id, "904");
    EXPECT_EQ(screen->page(), 1);

    // A closed list hears nothing and asks nothing.
    navigation->popToRootViewController(ui::Animated::No);
    settleRequests();
    // The pop gives up the navigation's hold on the controller and this gives up the fixture's, so
    // it can be destroyed before the post. The request count is read after that, and an observer
    // still listening would raise it.
    screen.reset();
    const size_t asked = server.requestCount(path);
    ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                 QMFollowRule::notificationObject("904"), json{{"flag", 1}});
    settleRequests();
    EXPECT_EQ(server.requestCount(path), asked);
}

TEST_F(QMAttentionViewControllerTest, RowsShowTheLatestActionAndTheBadges)
{
    // 120 seconds back is what the rows must word as "2分钟前". Taking the time from the current
    // clock keeps the expected texts the same on whatever day the test runs.
    const std::string recent = QMDateManager::convertDateToString(ns::now() - 120, true);
    struct Case {
        const char* type;
        std::optional<std::string> line;
    };
    // Three kinds have a line of their own. "vote" is sent with the same good time, so its missing
    // line is due to the kind alone.
    const Case cases[] = {{"bbs", "2分钟前发表了一条帖子"},
                          {"review", "2分钟前发表了一条书评"},
                          {"tsukkomi", "2分钟前发表了一条间贴"},
                          {"vote", std::nullopt}};
    std::vector<json> list;
    // The list's size gives the id, so the cases become readers 9100 to 9103 in their order. Two
    // rows follow: 9201 has a known kind but no time, 9202 has no latest action but VIP level 3
    // and the author mark.
    for (const Case& c : cases) list.push_back(item(std::to_string(9100 + list.size()), "1", c.type, recent));
    list.push_back(item("9201", "1", "bbs", ""));
    list.push_back(item("9202", "1", "", "", "3", "1"));
    setList(QMAttentionViewController::kFollowingListPath, list);
    open(Cell::kFollowing);
    ASSERT_EQ(screen->dataArray().size(), 6u);

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].type);
        auto cell = row(i);
        ASSERT_TRUE(cell);
        // Picture, button and a lone name share the middle line y = 35: 12.5 + 45 / 2 and 21 + 28
        // / 2 both give 35. With a latest action the name moves up to 15 and the time line starts
        // at 41. Its x of 70 is 10 past the picture's right edge, 15 + 45.
        EXPECT_EQ(cell->personImageView()->frame(), (ui::Rect{15, 12.5, 45, 45}));
        EXPECT_EQ(cell->attentionBtn()->frame(), (ui::Rect{kAttentionWidth - 15 - 28, 21, 28, 28}));
        if (cases[i].line) {
            EXPECT_FALSE(cell->timeLabel()->isHidden());
            EXPECT_EQ(cell->timeLabel()->text(), *cases[i].line);
            EXPECT_EQ(cell->nameLabel()->frame().minY(), 15);
            EXPECT_EQ(cell->timeLabel()->frame(), (ui::Rect{70, 41, 200, 12}));
        } else {
            // A kind the row does not know shows as no latest action, never a text left
            // from another reader.
            EXPECT_TRUE(cell->timeLabel()->isHidden());
            EXPECT_DOUBLE_EQ(cell->nameLabel()->frame().midY(), 35);
        }
    }
    auto none = row(4);
    // The kind "bbs" is known, but its time is empty, and the line needs both.
    EXPECT_TRUE(none->timeLabel()->isHidden());
    EXPECT_DOUBLE_EQ(none->nameLabel()->frame().midY(), 35);
    EXPECT_TRUE(none->vipImageView()->isHidden());
    EXPECT_TRUE(none->UPAutherView()->isHidden());

    auto vip = row(5);
    EXPECT_FALSE(vip->vipImageView()->isHidden());
    EXPECT_EQ(vip->vipImageView()->image()->name(), "Found_HighVIP_L");
    // The gender and VIP pictures follow the name's right edge, 5 apart. The checks go from
    // neighbour to neighbour instead of by fixed numbers, because the place depends on how wide
    // the name is.
    EXPECT_DOUBLE_EQ(vip->genderImageView()->frame().minX(), vip->nameLabel()->frame().maxX() + 5);
    EXPECT_DOUBLE_EQ(vip->vipImageView()->frame().minX(), vip->genderImageView()->frame().maxX() + 5);
    EXPECT_FALSE(vip->UPAutherView()->isHidden());
    // The author badge shares the picture's top left corner (15, 12.5) and lies over 15 by 15 of
    // it.
    EXPECT_EQ(vip->UPAutherView()->frame(), (ui::Rect{15, 12.5, 15, 15}));
    EXPECT_EQ(vip->UPAutherView()->image()->name(), "Found_UP_M");

    // The same cell refilled for a reader without a badge shows none.
    vip->getMessageForModel(*screen->dataArray()[4], ui::IndexPath{0, 5}, Cell::kFollowing);
    // A cell serves one reader after another, so a fill must also hide what the new reader lacks.
    // A fill that merely showed badges would leave those of 9202 on reader 9201.
    EXPECT_TRUE(vip->vipImageView()->isHidden());
    EXPECT_TRUE(vip->UPAutherView()->isHidden());
    expectScreenshot("following-list", {"2分钟前发表了一条书评", "读者9101"});
}

TEST_F(QMAttentionViewControllerTest, ARowOpensTheReadersHomepage)
{
    json author = item("9301", "1");
    // The reader is author and uploader at once, the case where one type has to win: the homepage
    // opens as uploader.
    author["reader_info"]["is_author"] = "1";
    author["reader_info"]["is_uploader"] = "1";
    setList(QMAttentionViewController::kFollowingListPath, {author});
    open(Cell::kFollowing);
    ASSERT_TRUE(driver->tap("读者9301"));
    advance(1);
    auto homepage = std::dynamic_pointer_cast<QMPersonalIndexViewController>(navigation->topViewController());
    ASSERT_TRUE(homepage);
    EXPECT_EQ(homepage->reader_id(), "9301");
    EXPECT_EQ(homepage->personalType(), QMPersonalIndexViewController::kUploader);
}

} // namespace

namespace {

// The amount moves when the state asked for differs from the state shown. From 5, following an
// unfollowed reader gives 6 and unfollowing a followed one gives 4, while the two requests that
// change nothing leave 5. The amount and the notes are set back in each round, so no round builds
// on the one before.
TEST_F(QMAttentionViewControllerTest, TheFollowRuleMovesTheCountOnlyWhenTheStateChanges)
{
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::success());
    server.route(QMFollowRule::kUnfollowPath, test::FakeAnswer::success());
    std::vector<std::string> notified;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        QMFollowRule::kAttentionFlagChangedNotification, [&](const ns::Notification& n) {
            // Id and flag in one text, such as "909:1" for a follow. A post without a flag would
            // read "909:-1" and fail the comparison instead of passing for an unfollow.
            notified.push_back(QMFollowRule::readerIdOf(n) + ":" + n.userInfo.value("flag", json(-1)).dump());
        });
    struct Case {
        bool follow;
        bool shownAsFollowed;
        const char* count;
    };
    for (const Case& c : {Case{true, false, "6"}, Case{true, true, "5"}, Case{false, true, "4"}, Case{false, false, "5"}}) {
        SCOPED_TRACE(std::to_string(c.follow) + "/" + std::to_string(c.shownAsFollowed));
        QMUserBase::shareInstance()->following_amount = "5";
        notified.clear();
        // Empty until the callback runs, so the wait can tell an answer still to come from a
        // failed one, which sets false.
        std::optional<bool> outcome;
        followOrUnfollowReader("909", c.follow, c.shownAsFollowed, [&](const std::optional<QMRequestFailure>& failure) { outcome = !failure; });
        ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
        EXPECT_TRUE(*outcome);
        EXPECT_EQ(QMUserBase::shareInstance()->following_amount, c.count);
        // Every success is told, whatever the count did.
        EXPECT_EQ(notified, (std::vector<std::string>{std::string("909:") + (c.follow ? "1" : "0")}));
        // The first two rounds look for the same toast. The three seconds after this check give it
        // time to go, so that a round finds the toast it caused itself.
        EXPECT_TRUE(runUntil([&] {
            return driver->findByText(c.follow ? QMFollowRule::kFollowedToast : QMFollowRule::kUnfollowedToast) != nullptr;
        }));
        advance(3);
    }
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
}

// A follow whose connection closes after the server took it: sent once, and the
// reader's homepage tells it made, so it counts as answered; a homepage that says
// nothing of it leaves the control as it was, told as not known.
TEST_F(QMAttentionViewControllerTest, AFollowWhoseAnswerIsLostIsToldByTheHomepage)
{
    // The proxy stands between the client and the server: the client's configuration is loaded
    // with the proxy's address, while the routes are still set on the server behind it.
    test::DroppingProxy proxy(server.port());
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    server.route(QMFollowRule::kFollowPath, test::FakeAnswer::success());
    struct Case {
        const char* following; // the homepage's "is_following"
        bool succeeded;
        const char* count;
        const char* toast;
    };
    for (const Case& c : {Case{"1", true, "6", QMFollowRule::kFollowedToast},
                          Case{"", false, "5", QMStateChange::kUnknownOutcomeText.data()}}) {
        SCOPED_TRACE(c.following);
        QMUserBase::shareInstance()->following_amount = "5";
        // Without this the first round's recorded texts would take part in the second round's
        // checks.
        app->toasts.clear();
        server.route(QMFollowRule::kHomepagePath,
                     test::FakeAnswer::success({{"reader_info", {{"reader_id", "909"}, {"is_following", c.following}}}}));
        // The proxy's count runs on through both rounds, so the check goes by the number before
        // the call. Exactly one more means the follow was not sent again, which matters because
        // the server may have carried it out already.
        const size_t sent = proxy.requestCount(QMFollowRule::kFollowPath);
        proxy.dropAnswers(QMFollowRule::kFollowPath);
        std::optional<bool> outcome;
        followOrUnfollowReader("909", true, false, [&](const std::optional<QMRequestFailure>& failure) { outcome = !failure; });
        ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, c.succeeded);
        EXPECT_EQ(proxy.requestCount(QMFollowRule::kFollowPath), sent + 1);
        EXPECT_EQ(server.lastRequestTo(QMFollowRule::kHomepagePath)->field("reader_id"), "909");
        EXPECT_EQ(QMUserBase::shareInstance()->following_amount, c.count);
        // The text may be a view on screen or an entry recorded by the app services, so either
        // place counts.
        EXPECT_TRUE(runUntil([&] {
            const auto all = app->toastMessages();
            return driver->findByText(c.toast) != nullptr || std::find(all.begin(), all.end(), c.toast) != all.end();
        }));
        // A plain network failure would say more than is known, since the server did take the
        // request. That text must show in neither round.
        for (const auto& text : app->toastMessages()) EXPECT_NE(text, QMWebInstance::kNetworkFailureText);
        advance(3);
    }
}

} // namespace
