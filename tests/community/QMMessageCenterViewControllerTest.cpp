// The message centre against the fake book server: a first visit with nothing stored
// (the spinner, rows newest first, the newest id kept), newer messages above stored
// ones, pulling up through 25 stored messages, an empty list, a delete and a clear
// without the network that never come back, a failed fetch, bad items in an answer,
// and what a reused row shows for each kind of message.
#include "community/QMMessageCenterTableViewCell.h"
#include "community/QMMessageCenterViewController.h"
#include "community/QMMessageDetailViewController.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMMessageDAL.h"
#include "frame/kit/DefaultColor.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using nlohmann::json;
using MessageCell = QMMessageCenterTableViewCell;
using Screen = QMMessageCenterViewController;
// Routes, request counts and request lookups below all use the path the screen itself declares, so
// the fake server and the screen cannot drift apart.
constexpr const char* kMessagesPath = Screen::kMessageListPath;

// Builds the sender part of a message. The ids, gender and grade are strings, as the model is fed
// them here. Gender "1" brings the boy picture and "2" the girl; grade "0" shows no VIP badge. The
// avatar address is empty, so a letter's row falls back on its placeholder picture.
json sender(const std::string& id, const std::string& vip = "0", const std::string& gender = "1")
{
    return {{"reader_id", id}, {"reader_name", "读者" + id}, {"gender", gender}, {"vip_lv", vip},
            {"avatar_thumb_url", ""}, {"is_author", "0"}, {"is_uploader", "0"}};
}

// Message `id`: a letter from reader "r<id>" unless `type` says otherwise.
json messageItem(std::int64_t id, const std::string& type = "2", const std::string& vip = "0")
{
    // The id is a number while the type is a string. Sender and text both derive from the id:
    // message 6 reads "消息6" and comes from reader "906", named "读者906", so a test can tell from
    // any label which message a row shows.
    return {{"message_id", id},
            {"message_type", type},
            {"message_content", "消息" + std::to_string(id)},
            {"sendtime", "2016-01-01 10:00:00"},
            {"from_reader_info", sender("90" + std::to_string(id), vip)}};
}

// Keeps the items in the order given, which matters because the row numbers stored with them
// follow that order. An empty list gives an answer with an empty array, not one without the key.
json answer(std::vector<json> items)
{
    return {{"message_list", items}};
}

// Holds the screen under test and the helpers that compare three views of the same messages: what
// the screen lists, what the table on the device holds, and which newest id is kept for the next
// request.
class QMMessageCenterViewControllerTest : public test::CommunityServerFixture {
protected:
    ~QMMessageCenterViewControllerTest() override
    {
        // Requests still in flight end while the screen exists; only then does the fixture let go
        // of it. This body runs before the base fixture's destructor, so whatever the base owns is
        // still there for both steps.
        settleRequests();
        screen.reset();
    }

    // Messages 1..count stored as fetched earlier, the newest id kept.
    static void storeMessages(std::int64_t count)
    {
        // Ascending ids get ascending row numbers, 1 to count, as if each had been stored in turn.
        // A later fetch continues from there: after three stored messages the next one gets row
        // number 4.
        for (std::int64_t id = 1; id <= count; ++id) {
            QMMessageListModel message(messageItem(id));
            message.modelId = id;
            QMMessageDAL::updateTableWith(message);
        }
        // Without this id the screen would ask from "0", as on a first visit. With
        // storeMessages(3) the request carries last_message_id "3".
        TJCacheFlag::tj_cacheInteger(count, TJCacheFlag::kMaxMessageLastId);
    }

    // Pushes the centre and waits until its stored page shows and its fetch has ended.
    void open()
    {
        // Counted before the push, so a second open() in one test waits for its own request and is
        // not satisfied by those of an earlier visit.
        const size_t asked = server.requestCount(kMessagesPath);
        screen = Screen::create();
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        // A failed ASSERT here leaves only this helper; the calling test goes on and its own
        // checks then fail too. The request must have reached the server before settleRequests(),
        // or there might be nothing yet to settle.
        ASSERT_TRUE(runUntil([&] { return screen->hasShownStoredMessages(); }));
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kMessagesPath) > asked; }));
        ASSERT_TRUE(settleRequests());
        // Time for what follows the answer on the screen: the badge test relies on the header
        // having given its space back once open() returns.
        advance(0.5);
        window->layoutIfNeeded();
    }

    std::vector<std::int64_t> shownIds() const
    {
        // The ids come in the order the screen holds them, so comparing with this list checks the
        // order as well as the content.
        std::vector<std::int64_t> ids;
        for (const auto& message : screen->dateArray()) ids.push_back(message->message_id);
        return ids;
    }

    static std::vector<std::int64_t> range(std::int64_t from, std::int64_t downTo)
    {
        // Both ends are included and the ids fall: range(25, 16) is the ten ids 25, 24 and so on
        // to 16. With `from` below `downTo` the list is empty.
        std::vector<std::int64_t> ids;
        for (std::int64_t id = from; id >= downTo; --id) ids.push_back(id);
        return ids;
    }

    static std::vector<std::int64_t> storedIds()
    {
        std::vector<std::int64_t> ids;
        for (const auto& message : QMMessageDAL::getAllMessageFromTable()) ids.push_back(message->message_id);
        // Sorting through reverse iterators puts the largest id first. The table's own order is
        // lost on purpose: comparisons with this list say which messages are stored, not how the
        // table returns them.
        std::sort(ids.rbegin(), ids.rend());
        return ids;
    }

    std::shared_ptr<MessageCell> row(int index)
    {
        // Null when the table gives no cell for this index, or one of another type.
        return std::dynamic_pointer_cast<MessageCell>(screen->kxtableView()->cellForRowAtIndexPath({0, index}));
    }

    void pullUp()
    {
        // Starts the footer's refresh directly instead of dragging. Running until idle is enough,
        // with no wait for the server, because older messages are read from the device.
        screen->footer()->beginRefreshing();
        runUntilIdle();
        advance(0.5);
        window->layoutIfNeeded();
    }

    // Shared with the navigation stack. After a pop the old screen lives on here until the next
    // open() replaces it or the destructor drops it.
    std::shared_ptr<Screen> screen;
};

TEST_F(QMMessageCenterViewControllerTest, AFirstVisitSpinsThenShowsTheAnswerNewestFirstAndKeepsItsId)
{
    // Set beforehand, so that finding it false below shows the visit cleared it.
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kHaveNewMessage);
    server.route(kMessagesPath, test::FakeAnswer::success(answer({messageItem(7, "1"), messageItem(6), messageItem(5)}))
                            .withDelay(std::chrono::milliseconds(1000)));
    screen = Screen::create();
    navigation->pushViewController(screen, ui::Animated::No);
    // The stored page and the request may come in either order, so both are awaited. The answer is
    // held back for a second, which leaves time to look at the screen while it is still fetching.
    ASSERT_TRUE(runUntil([&] { return screen->hasShownStoredMessages() && server.requestCount(kMessagesPath) == 1; }));
    EXPECT_FALSE(TJCacheFlag::tj_boolForKey(TJCacheFlag::kHaveNewMessage));
    EXPECT_TRUE(screen->header()->isRefreshing()) << "nothing stored: the header spins";
    // With no newest id kept, the request asks from "0", that is, for everything.
    EXPECT_EQ(server.lastRequestTo(kMessagesPath)->field("last_message_id"), "0");
    EXPECT_EQ(server.lastRequestTo(kMessagesPath)->field("account"), "reader1");
    EXPECT_TRUE(driver->expectText(Screen::kTitle));
    EXPECT_TRUE(driver->expectText(Screen::kClearTitle));

    // Longer than the answer's delay of one second, so the rows are in place afterwards.
    passTime(1.5);
    window->layoutIfNeeded();
    EXPECT_FALSE(screen->header()->isRefreshing());
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{7, 6, 5}));
    // The largest id of the answer is kept, 7 out of 7, 6 and 5; the next fetch asks past it.
    EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), 7);
    EXPECT_EQ(storedIds(), (std::vector<std::int64_t>{7, 6, 5}));
    // Each message takes the next row number after the stored ones, in the answer's order.
    EXPECT_EQ(QMMessageDAL::getMessageWith(7)->modelId, 1);
    EXPECT_EQ(QMMessageDAL::getMessageWith(5)->modelId, 3);
    // The sender is stored along with the message, so a row read back from the device still has a
    // name.
    EXPECT_EQ(QMMessageDAL::getMessageWith(6)->readerModel->reader_name, "读者906");
    // Message 7 is of type "1", so its row carries the service's name and not "读者907".
    EXPECT_TRUE(driver->expectText(MessageCell::kSystemName));
    EXPECT_TRUE(driver->expectText("读者906"));
    EXPECT_TRUE(driver->expectText("消息5"));
    EXPECT_DOUBLE_EQ(screen->kxtableView()->rectForRowAtIndexPath({0, 1}).height(), MessageCell::kRowHeight);
}

TEST_F(QMMessageCenterViewControllerTest, AnEmptyFirstAnswerLeavesAnEmptyListWithoutAnyText)
{
    server.route(kMessagesPath, test::FakeAnswer::success(answer({})));
    open();
    EXPECT_TRUE(screen->dateArray().empty());
    EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), 0);
    // The "no records" label exists but is not placed on the screen's view, even though the list
    // is empty.
    EXPECT_NE(screen->noneRecordLabel()->superview(), screen->view());

    // Pulling up an empty list says so.
    pullUp();
    EXPECT_TRUE(onScreen(Screen::kNoMoreText));
    EXPECT_FALSE(screen->footer()->isRefreshing());
}

TEST_F(QMMessageCenterViewControllerTest, StoredMessagesShowAtOnceAndNewerOnesComeAbove)
{
    storeMessages(3);
    server.route(kMessagesPath, test::FakeAnswer::success(answer({messageItem(9), messageItem(8)})).withDelay(std::chrono::milliseconds(1000)));
    screen = Screen::create();
    navigation->pushViewController(screen, ui::Animated::No);
    ASSERT_TRUE(runUntil([&] { return screen->hasShownStoredMessages() && server.requestCount(kMessagesPath) == 1; }));
    // The answer is still a second away, so these rows can only come from the device.
    EXPECT_EQ(shownIds(), range(3, 1));
    EXPECT_FALSE(screen->header()->isRefreshing()) << "stored rows show without the spinner";
    EXPECT_EQ(server.lastRequestTo(kMessagesPath)->field("last_message_id"), "3");

    passTime(1.5);
    window->layoutIfNeeded();
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{9, 8, 3, 2, 1}));
    EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), 9);
    // Row numbers follow the order of arrival: 9 gets 4 and 8 gets 5. The greatest row number is
    // therefore not the newest message, and sorting by it would put 8 above 9.
    EXPECT_EQ(QMMessageDAL::getMessageWith(9)->modelId, 4);
    EXPECT_EQ(QMMessageDAL::getMessageWith(8)->modelId, 5);
    ASSERT_TRUE(row(0));
    EXPECT_EQ(row(0)->nameLabel()->text(), "读者909");
    EXPECT_EQ(row(2)->contentLabel()->text(), "消息3");

    // A pull-down asks past the newest again; nothing new changes nothing.
    server.route(kMessagesPath, test::FakeAnswer::success(answer({})));
    screen->header()->beginRefreshing();
    // Waiting for the second request first makes sure settleRequests() waits for this fetch and
    // does not return before it has begun.
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kMessagesPath) == 2; }));
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(server.lastRequestTo(kMessagesPath)->field("last_message_id"), "9");
    EXPECT_FALSE(screen->header()->isRefreshing());
    EXPECT_EQ(shownIds().size(), 5u);
}

TEST_F(QMMessageCenterViewControllerTest, TwentyFiveStoredShowTenThenNineThenSix)
{
    storeMessages(25);
    server.route(kMessagesPath, test::FakeAnswer::success(answer({})));
    open();
    // The pages split 25 messages as 25 to 16 (ten), 15 to 7 (nine) and 6 to 1 (six). Each pull-up
    // must continue right below the last row, with no id missing or shown twice.
    EXPECT_EQ(shownIds(), range(25, 16));
    pullUp();
    EXPECT_EQ(shownIds(), range(25, 7));
    pullUp();
    EXPECT_EQ(shownIds(), range(25, 1));
    // At the oldest message a pull-up changes nothing and says nothing.
    pullUp();
    // Unlike a pull-up on an empty list, which shows kNoMoreText, this one ends silently.
    EXPECT_EQ(shownIds().size(), 25u);
    EXPECT_FALSE(driver->findByText(Screen::kNoMoreText));
    EXPECT_FALSE(screen->footer()->isRefreshing());
    EXPECT_EQ(server.requestCount(kMessagesPath), 1u) << "older messages come from the device only";
    window->layoutIfNeeded();
    // The table must have taken up all the rows, not just the screen's array.
    EXPECT_EQ(screen->kxtableView()->numberOfRowsInSection(0), 25);
}

TEST_F(QMMessageCenterViewControllerTest, ADeleteAndAClearWithoutTheNetworkNeverComeBack)
{
    storeMessages(3);
    // Each request in the first two visits gets this 503, so the delete and the clear have to work
    // on the device alone.
    server.route(kMessagesPath, test::FakeAnswer::raw("offline").withStatus(503));
    open();
    ASSERT_EQ(shownIds(), range(3, 1));

    // The second row by a swipe: its red button, 68 points wide, with the bin on it.
    auto second = row(1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, second));
    driver->wait(0.5);
    ASSERT_EQ(screen->kxtableView()->swipedOpenRow(), (ui::IndexPath{0, 1}));
    const auto buttons = screen->kxtableView()->swipeActionButtons();
    ASSERT_EQ(buttons.size(), 1u);
    const ui::Rect rect = driver->visibleRect(buttons[0]);
    EXPECT_NEAR(rect.width(), 68, 0.5);
    const auto probe = test::PixelProbe::ofWindow(*window);
    // Sampled 4 points in from the corner, where the picture in the middle does not cover the red.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({rect.minX() + 4, rect.minY() + 4}), DefaultColor::defaultRedColor()));
    EXPECT_TRUE(probe.boxOf(ui::Color::white(), rect, 0.15)) << "the delete picture shows on the red";
    ASSERT_TRUE(driver->tapView(buttons[0]));
    driver->wait(0.5);
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{3, 1}));
    // Gone from the table as well as from the list; otherwise the next visit would load it again.
    EXPECT_EQ(storedIds(), (std::vector<std::int64_t>{3, 1}));
    EXPECT_FALSE(screen->kxtableView()->swipedOpenRow());
    EXPECT_EQ(QMMessageDAL::getMessageWith(2), nullptr);

    // A new visit: the deleted message stays away, and the server is asked past it.
    navigation->popViewController(ui::Animated::No);
    // A new screen reads its rows from the table, so this visit shows what was really deleted and
    // not what the old screen remembered.
    open();
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(server.lastRequestTo(kMessagesPath)->field("last_message_id"), "3");

    // "清空" asks first; "取消" keeps everything.
    ASSERT_TRUE(driver->tap(Screen::kClearTitle));
    ASSERT_TRUE(driver->expectText(Screen::kClearMessage, 1));
    EXPECT_TRUE(driver->expectText(Screen::kClearAlertTitle));
    ASSERT_TRUE(driver->tap("取消"));
    driver->wait(0.5);
    EXPECT_EQ(shownIds().size(), 2u);
    ASSERT_TRUE(driver->tap(Screen::kClearTitle));
    ASSERT_TRUE(driver->tap("确定"));
    EXPECT_TRUE(onScreen(Screen::kClearedToast));
    // The clear empties the list and the table but keeps the newest id, 3. Were that id reset, the
    // next request would ask from "0" and could bring the cleared messages back.
    EXPECT_TRUE(shownIds().empty());
    EXPECT_TRUE(storedIds().empty());
    EXPECT_TRUE(QMMessageDAL::getTenDataFromSQLWithMessageId(100).empty());
    EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), 3);

    // After the clear only messages newer than the newest fetched come.
    navigation->popViewController(ui::Animated::No);
    server.route(kMessagesPath, test::FakeAnswer::success(answer({messageItem(4)})));
    open();
    EXPECT_EQ(server.lastRequestTo(kMessagesPath)->field("last_message_id"), "3");
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{4}));
}

// The swipe's one button: no title, the bin on red, 68 points wide on phones, 95 on tablets.
TEST_F(QMMessageCenterViewControllerTest, TheDeleteButtonIsWiderOnTablets)
{
    storeMessages(1);
    server.route(kMessagesPath, test::FakeAnswer::success(answer({})));
    open();
    // The first element spells out std::pair and the list's type is deduced from it, which is why
    // the second needs only braces.
    for (const auto& [idiom, width] : {std::pair{ns::UserInterfaceIdiom::Phone, 68.0}, {ns::UserInterfaceIdiom::Pad, 95.0}}) {
        ns::Device::current().setIdiom(idiom);
        // Asked directly on the same screen for each device kind, so the width has to be worked
        // out at each call and not fixed when the screen is made.
        const auto actions = screen->editActionsForRowAtIndexPath(*screen->kxtableView(), {0, 0});
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_DOUBLE_EQ(actions[0].width, width);
        EXPECT_TRUE(actions[0].title.empty());
        ASSERT_TRUE(actions[0].image);
        EXPECT_EQ(actions[0].resolvedBackgroundColor(), DefaultColor::defaultRedColor());
    }
    // The current device is shared by the whole process; left as a tablet, it would change the
    // layout in tests that run later.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
}

TEST_F(QMMessageCenterViewControllerTest, AFailedFetchKeepsTheRowsAndEndsTheSpinner)
{
    storeMessages(2);
    server.route(kMessagesPath, test::FakeAnswer::failure("300500", "服务器繁忙"));
    open();
    // The text of the refusal comes from the server and is shown as it is.
    EXPECT_TRUE(clientToast("服务器繁忙"));
    EXPECT_EQ(shownIds(), range(2, 1));
    // The first fetch runs without a spinner because rows are stored. Only a pull-down starts it,
    // so this second failure is the one that shows it stops.
    screen->header()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kMessagesPath) == 2; }));
    ASSERT_TRUE(settleRequests());
    runUntilIdle();
    EXPECT_FALSE(screen->header()->isRefreshing());
    EXPECT_EQ(shownIds(), range(2, 1));
    EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), 2);
}

// Answers that name no message add nothing, and the newest id fetched never falls.
TEST_F(QMMessageCenterViewControllerTest, ItemsWithoutAnIdAreLeftOutAndTheNewestIdNeverFalls)
{
    storeMessages(5);
    // A message complete but for its id; the cases below add a bare string and a negative id,
    // neither of which may become a row.
    json idless = messageItem(0);
    idless.erase("message_id");
    const struct {
        const char* name;
        json data;
        std::vector<std::int64_t> shown;
    } cases[] = {
        {"no list", json::object(), range(5, 1)},
        {"a list that is no array", {{"message_list", "x"}}, range(5, 1)},
        {"items that are no message", answer({json("x"), idless, messageItem(-3)}), range(5, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(kMessagesPath, test::FakeAnswer::success(c.data));
        open();
        EXPECT_EQ(shownIds(), c.shown);
        // Neither the list, the kept id nor the table may change, since a stored item without a
        // proper id would return on each later visit.
        EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), 5);
        EXPECT_EQ(storedIds(), range(5, 1));
        // Each case needs a visit of its own: open() pushes a new screen, which fetches the answer
        // routed for that case.
        navigation->popViewController(ui::Animated::No);
        runUntilIdle();
    }

    // Messages 6 to 10 were fetched and deleted; an answer that brings 9 again shows it
    // but does not lower the newest id fetched.
    TJCacheFlag::tj_cacheInteger(10, TJCacheFlag::kMaxMessageLastId);
    server.route(kMessagesPath, test::FakeAnswer::success(answer({messageItem(9)})));
    open();
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{9, 5, 4, 3, 2, 1}));
    // The larger of 10 and 9 stays. Falling to 9 would make the next request ask past 9 and bring
    // the deleted message 10 back.
    EXPECT_EQ(TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId), 10);
}

TEST_F(QMMessageCenterViewControllerTest, ARowOpensItsMessage)
{
    storeMessages(1);
    server.route(kMessagesPath, test::FakeAnswer::success(answer({})));
    open();
    ASSERT_TRUE(driver->tap("消息1"));
    driver->wait(1);
    // The cast gives null if anything but the detail screen is on top, so a tap that opened
    // nothing fails at the next check.
    auto detail = std::dynamic_pointer_cast<QMMessageDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->messageModel()->message_id, 1);
    EXPECT_TRUE(driver->expectText(QMMessageDetailViewController::kTitle));
}

// One row filled in turn with each kind of message, as a reused row is.
TEST_F(QMMessageCenterViewControllerTest, AReusedRowShowsOnlyWhatItsMessageHas)
{
    auto cell = std::make_shared<MessageCell>(ui::TableViewCellStyle::Default, MessageCell::kReuseIdentifier);
    // The cell stands outside any table, so its frame is set by hand. The width of 375 is what the
    // right edge of the text is measured from: 375 - 15 = 360.
    cell->setFrame({0, 0, 375, MessageCell::kRowHeight});

    // Type "2" with grade "3" fills every part of the row: name, gender picture and high VIP
    // badge. That gives the later messages something to clear away.
    cell->refreshCellWithModel(QMMessageListModel(messageItem(1, "2", "3")));
    EXPECT_EQ(cell->nameLabel()->text(), "读者901");
    EXPECT_FALSE(cell->genderView()->isHidden());
    EXPECT_EQ(cell->genderView()->image()->name(), "Found_Boy_L");
    ASSERT_FALSE(cell->vipView()->isHidden());
    EXPECT_EQ(cell->vipView()->image()->name(), "Found_HighVIP_L");
    EXPECT_EQ(cell->headerImageView()->image()->name(), MessageCell::kBoyPlaceholderName);
    EXPECT_EQ(cell->headerImageView()->frame(), (ui::Rect{15, 15, 30, 30}));
    EXPECT_EQ(cell->timeLabel()->frame().minY(), cell->nameLabel()->frame().maxY() + 6);
    EXPECT_EQ(cell->contentLabel()->frame().minY(), cell->timeLabel()->frame().maxY() + 8);
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().maxX(), 375 - 15);

    // A grade 0 letter shows no VIP badge where the last one showed it.
    cell->refreshCellWithModel(QMMessageListModel(messageItem(2, "2", "0")));
    EXPECT_TRUE(cell->vipView()->isHidden());

    // A long name is not cut: the badges follow it.
    json longName = messageItem(3, "2", "2");
    longName["from_reader_info"]["reader_name"] = "一个名字很长很长很长很长很长的读者";
    longName["from_reader_info"]["gender"] = "2";
    cell->refreshCellWithModel(QMMessageListModel(longName));
    // The badges are placed from the name's right edge, 5 points apart, so a wider name pushes
    // both along. The small tolerance allows for fractions in the measured text width.
    EXPECT_GT(cell->nameLabel()->frame().width(), 150);
    EXPECT_NEAR(cell->genderView()->frame().minX(), cell->nameLabel()->frame().maxX() + 5, 0.01);
    EXPECT_NEAR(cell->vipView()->frame().minX(), cell->genderView()->frame().maxX() + 5, 0.01);
    EXPECT_NEAR(cell->genderView()->center().y, cell->nameLabel()->center().y, 0.01);
    EXPECT_EQ(cell->genderView()->image()->name(), "Found_Girl_L");
    EXPECT_EQ(cell->vipView()->image()->name(), "Found_LowVIP_L");

    // The sender has grade "3" again, so the badge is hidden because of the message's type and not
    // for want of a grade.
    cell->refreshCellWithModel(QMMessageListModel(messageItem(4, "1", "3")));
    EXPECT_EQ(cell->nameLabel()->text(), MessageCell::kSystemName);
    EXPECT_EQ(cell->headerImageView()->image()->name(), MessageCell::kServiceAvatarImageName);
    EXPECT_TRUE(cell->genderView()->isHidden());
    EXPECT_TRUE(cell->vipView()->isHidden());

    // A kind this app does not know: the sender's name, time and text, no pictures.
    cell->refreshCellWithModel(QMMessageListModel(messageItem(1, "2", "3")));
    // The letter just before it puts the avatar and both badges back. Without that step they would
    // still be hidden from the system message, and this check would pass even if an unknown type
    // cleared nothing.
    cell->refreshCellWithModel(QMMessageListModel(messageItem(5, "7", "3")));
    EXPECT_EQ(cell->nameLabel()->text(), "读者905");
    EXPECT_EQ(cell->contentLabel()->text(), "消息5");
    // The avatar's image itself must be gone, as the previous sender's picture would otherwise
    // stay in the reused row.
    EXPECT_FALSE(cell->headerImageView()->image());
    EXPECT_TRUE(cell->genderView()->isHidden());
    EXPECT_TRUE(cell->vipView()->isHidden());
}

// The high VIP badge of a letter's sender is drawn beside the name on the screen.
TEST_F(QMMessageCenterViewControllerTest, ALettersBadgeIsDrawnBesideTheName)
{
    server.route(kMessagesPath, test::FakeAnswer::success(answer({messageItem(2, "2", "3"), messageItem(1, "1")})));
    open();
    auto letter = row(0);
    ASSERT_TRUE(letter);
    EXPECT_EQ(screen->kxtableView()->contentOffset().y, 0) << "the header has given its space back";
    // The picture is taken once, after the layout has come to rest; both rectangles below are
    // converted to window coordinates to match it.
    const auto probe = test::PixelProbe::ofWindow(*window);
    const auto vip = letter->vipView();
    ASSERT_FALSE(vip->isHidden());
    const ui::Rect badge = vip->convertRectToView(vip->bounds(), nullptr);
    EXPECT_TRUE(probe.boxOf(DefaultColor::defaultRedColor(), badge, 0.15)) << "the high VIP badge is drawn red";
    auto system = row(1);
    ASSERT_TRUE(system);
    const auto avatar = system->headerImageView();
    const ui::Rect disc = avatar->convertRectToView(avatar->bounds(), nullptr);
    EXPECT_TRUE(probe.boxOf(DefaultColor::defaultGreenColor(), disc, 0.15)) << "the service's avatar is drawn";
    expectScreenshot("message-center", {"消息1", "读者902"});
}

} // namespace
