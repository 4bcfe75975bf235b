/*
 * Checks the header above a comment, with its name, badges, time and follow or reply button, and
 * the bar below it with praise, step and a third button. Each test fills a view through its
 * refresh method, then compares frames and titles or taps buttons and reads the calls recorded by
 * the row. Several tests refresh one view repeatedly, because what an earlier refresh left behind
 * may or may not remain.
 */
#include "frame/comment/QMBtnActionView.h"
#include "frame/comment/QMPersonalView.h"
#include "tests/community/CommunityFixture.h"

#include "core/model/QMBaseModel.h"
#include "core/util/QMDateManager.h"
#include "frame/kit/QMHandle.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

namespace {

constexpr double kWidth = 375;
// Wider than the room any case leaves, so the label's width equals the allowance and not the text.
const std::string kLongName(40, 'M');

// Gives a reader who is neither followed nor an author; tests change single fields to bring up the
// other icons.
QMBaseModel reader(const std::string& id, const std::string& name, const std::string& vip = "0")
{
    QMBaseModel model;
    model.reader_id = id;
    model.reader_name = name;
    model.vip_lv = vip;
    model.gender = "1";
    model.is_following = "0";
    model.is_author = "0";
    return model;
}

// Records what a header or a bar tells its row.
struct RecordingRow : QMPersonalDelegate, QMBtnActionDelegate {
    // Each callback adds one word to the same list, so a test can compare the order of the taps as
    // well as their number.
    void jumpToPersonalViewController() override { calls.push_back("avatar"); }
    void attentionTheReader(bool selected) override { calls.push_back(selected ? "follow" : "unfollow"); }
    void answerTheUpStairs() override { calls.push_back("reply"); }
    void praiseBtnClick() override { calls.push_back("praise"); }
    void stepBtnClick() override { calls.push_back("step"); }
    void answerBtnClick() override { calls.push_back("answer"); }
    void shareBtnClick() override { calls.push_back("share"); }
    std::vector<std::string> calls;
};

// Answers only what it must.
struct BareRow : QMPersonalDelegate, QMBtnActionDelegate {
    // Following, replying, answering and sharing stay with the base classes, which shows that a
    // row may leave them out.
    void jumpToPersonalViewController() override {}
    void praiseBtnClick() override {}
    void stepBtnClick() override {}
};

class QMPersonalViewTest : public test::CommunityFixture {
protected:
    // The logged-in reader has the id 100, so an item with that id is his own and one with the id
    // 7 is another's.
    QMPersonalViewTest()
    {
        QMUserBase me;
        me.reader_id = "100";
        QMUserBase::shareInstance()->setuserBaseWith(me);
    }
    std::shared_ptr<QMPersonalView> header()
    {
        auto view = QMPersonalView::loadFromNib();
        view->setDelegate(row);
        window->addSubview(view);
        view->setFrame(ui::Rect{0, 100, kWidth, QMPersonalView::kHeight});
        return view;
    }
    std::shared_ptr<QMBtnActionView> bar()
    {
        auto view = QMBtnActionView::create();
        view->setDelegate(row);
        window->addSubview(view);
        view->setFrame(ui::Rect{0, 300, kWidth, QMBtnActionView::kHeight});
        return view;
    }
    // The expected width of a name that fits, to compare with the label's own frame.
    static double measured(const std::string& name) { return QMHandle::getSizeWithTitle(name, {kWidth, 15}, 0, 13).width; }
    std::shared_ptr<RecordingRow> row = std::make_shared<RecordingRow>();
};

// The name gets 375 - 87 = 288 at most. The follow button takes 50 of it (238), a vip level of 3
// or 4 another 23 (215), and the reply button 65 (223).
TEST_F(QMPersonalViewTest, TheNameGetsTheRoomTheRightHandSideLeaves)
{
    struct Case {
        const char* what;
        std::string readerId;
        std::string vip;
        unsigned long kind;
        double allowance;
        bool follow;
    };
    const Case cases[] = {
        {"another reader, follow kind", "7", "0", 0, kWidth - 87 - 50, true},
        {"the reader's own item", "100", "0", 0, kWidth - 87, false},
        {"vip 4: no badge, still less room", "7", "4", 0, kWidth - 87 - 50 - 23, true},
        {"high vip", "7", "3", 0, kWidth - 87 - 50 - 23, true},
        {"reply kind", "7", "0", 1, kWidth - 87 - 65, false},
        {"no button", "7", "0", 2, kWidth - 87, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new header for each case, since a reply button once made would go on taking its room
        // in the later ones.
        auto view = header();
        view->refreshViewWith(reader(c.readerId, kLongName, c.vip), c.kind, std::nullopt);
        EXPECT_DOUBLE_EQ(view->nameLabel()->frame().size.width, c.allowance);
        EXPECT_EQ(view->clickBtn()->isHidden(), !c.follow);
        // Only the frame is narrowed; the label keeps the full name.
        EXPECT_EQ(view->nameLabel()->text(), kLongName);
    }
}

TEST_F(QMPersonalViewTest, AShortNameKeepsItsWidthAndTheIconsFollowIt)
{
    auto view = header();
    auto model = reader("7", "小明", "2");
    model.gender = "2";
    model.is_author = "1";
    view->refreshViewWith(model, QMPersonalView::kButtonFollow, std::nullopt);
    const ui::Rect name = view->nameLabel()->frame();
    EXPECT_DOUBLE_EQ(name.size.width, measured("小明"));
    // The name starts at 15 + 30 + 10 = 55, and the gender and vip icons then follow its right
    // edge at gaps of 5.
    EXPECT_DOUBLE_EQ(name.minX(), 15 + 30 + 10);
    EXPECT_DOUBLE_EQ(view->genderImageView()->frame().minX(), name.maxX() + 5);
    EXPECT_DOUBLE_EQ(view->genderImageView()->center().y, name.midY());
    EXPECT_FALSE(view->vipImageView()->isHidden());
    EXPECT_DOUBLE_EQ(view->vipImageView()->frame().minX(), view->genderImageView()->frame().maxX() + 5);
    EXPECT_FALSE(view->upImageView()->isHidden());
    EXPECT_DOUBLE_EQ(view->timeLabel()->frame().minY(), name.maxY() + 6);

    // The same header is filled with a reader of vip level 1 who is not the author, so both badges
    // from the first refresh have to disappear.
    view->refreshViewWith(reader("7", "小明", "1"), QMPersonalView::kButtonFollow, std::nullopt);
    EXPECT_TRUE(view->vipImageView()->isHidden());
    EXPECT_TRUE(view->upImageView()->isHidden());
}

TEST_F(QMPersonalViewTest, TheFollowButtonShowsTheFollowStateAndFlipsBeforeTellingTheRow)
{
    auto view = header();
    auto model = reader("7", "小明");
    model.is_following = "1";
    view->refreshViewWith(model, QMPersonalView::kButtonFollow, std::nullopt);
    EXPECT_TRUE(view->clickBtn()->isSelected());
    // The button's place is settled by layout, so it is run before the centre is read: 375 - 20 -
    // 15 = 340.
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->clickBtn()->center().x, kWidth - 20 - 15);

    // The button starts selected and flips first, so the row is told the new state: \"unfollow\"
    // for this tap and \"follow\" for the next.
    EXPECT_TRUE(driver->tapView(view->clickBtn()));
    EXPECT_FALSE(view->clickBtn()->isSelected());
    EXPECT_TRUE(driver->tapView(view->clickBtn()));
    EXPECT_TRUE(driver->tapView(view->photoBtn()));
    EXPECT_EQ(row->calls, (std::vector<std::string>{"unfollow", "follow", "avatar"}));

    // A row that answers only the avatar still sees the button flip.
    auto bare = std::make_shared<BareRow>();
    view->setDelegate(bare);
    EXPECT_TRUE(driver->tapView(view->clickBtn()));
    // The two earlier taps brought the button back to selected, so this third one leaves it
    // unselected even though the row does not answer.
    EXPECT_FALSE(view->clickBtn()->isSelected());

    view->setAttentionBtnHidden();
    EXPECT_TRUE(view->clickBtn()->isHidden());
}

// The reply button is made by the first refresh that asks for it. Later refreshes of another kind
// neither remove it nor make a second one.
TEST_F(QMPersonalViewTest, TheReplyButtonIsMadeOnceAndStays)
{
    auto view = header();
    EXPECT_FALSE(view->replyBtn());
    view->refreshViewWith(reader("7", "小明"), QMPersonalView::kButtonReply, std::nullopt);
    ASSERT_TRUE(view->replyBtn());
    auto reply = view->replyBtn();
    EXPECT_EQ(reply->currentTitle(), "回复");
    EXPECT_EQ(reply->frame().size, (ui::Size{55, 25}));
    EXPECT_DOUBLE_EQ(reply->frame().maxX(), kWidth - 15);
    EXPECT_TRUE(driver->tap("回复"));
    EXPECT_EQ(row->calls, (std::vector<std::string>{"reply"}));

    view->refreshViewWith(reader("7", "小明"), QMPersonalView::kButtonNone, std::nullopt);
    EXPECT_EQ(view->replyBtn(), reply);
    EXPECT_EQ(reply->superview(), view);
    view->refreshViewWith(reader("7", kLongName), QMPersonalView::kButtonNone, std::nullopt);
    // With no button asked for, a new header would allow 288. This one still holds the reply
    // button and allows 375 - 87 - 65 = 223.
    EXPECT_DOUBLE_EQ(view->nameLabel()->frame().size.width, kWidth - 87 - 65);
}

TEST_F(QMPersonalViewTest, TheTimeIsRelativeAndTakesABookAndChapter)
{
    auto view = header();
    view->refreshViewWith(reader("7", "小明"), QMPersonalView::kButtonFollow, std::nullopt);
    EXPECT_EQ(view->timeLabel()->text(), "");

    // 320 seconds ago reads as five minutes; the extra 20 keep the time clear of the boundary with
    // four.
    const std::string fiveMinutesAgo = QMDateManager::convertTimeIntervalToString(ns::now() - 5 * 60 - 20, true);
    struct Case {
        std::string book;
        std::string chapter;
        std::string expected;
    };
    for (const Case& c : {Case{"", "", "5分钟前"}, Case{"", "第一章", "5分钟前 第一章"},
                          Case{"山海", "", "5分钟前 /《山海》"}, Case{"山海", "第一章", "5分钟前 /《山海》 第一章"}}) {
        // Refreshing in every round puts the plain time back before the next book and chapter are
        // added.
        view->refreshViewWith(reader("7", "小明"), QMPersonalView::kButtonFollow, fiveMinutesAgo);
        view->addBookName(c.book, c.chapter);
        EXPECT_EQ(view->timeLabel()->text(), c.expected);
        // The right edge stays at 360 however long the text is.
        EXPECT_DOUBLE_EQ(view->timeLabel()->frame().maxX(), kWidth - 15);
    }
}

TEST_F(QMPersonalViewTest, TheBarShowsCountsOrItsWords)
{
    struct Case {
        std::int64_t praise, step, replies;
        unsigned long kind;
        const char* praiseTitle;
        const char* stepTitle;
        const char* lastTitle;
    };
    // Zero and negative counts show the word instead of a number. In the last row the third button
    // shares, so its word stays although there are 45 replies.
    const Case cases[] = {
        {0, 0, 0, 0, "赞", "黑", "回复"},
        {-3, -1, -2, 0, "赞", "黑", "回复"},
        {1, 1, 1, 0, "1", "1", "1"},
        {12, 3, 45, 1, "12", "3", "分享"},
    };
    auto view = bar();
    for (const Case& c : cases) {
        view->refreshViewWithPraise(c.praise, c.step, c.kind, false, false, c.replies);
        EXPECT_EQ(view->praiseBtn()->currentTitle(), c.praiseTitle);
        EXPECT_EQ(view->stepBtn()->currentTitle(), c.stepTitle);
        EXPECT_EQ(view->lastBtn()->currentTitle(), c.lastTitle);
    }
    // The three buttons share the width equally, 125 points each, so the last one begins at 250.
    EXPECT_EQ(view->praiseBtn()->frame(), (ui::Rect{0, 0, kWidth / 3, 33}));
    EXPECT_EQ(view->lastBtn()->frame(), (ui::Rect{2 * kWidth / 3, 0, kWidth / 3, 33}));
}

// Whether a tap reaches the row depends on the state given at the last refresh, so one bar is
// refreshed through several states.
TEST_F(QMPersonalViewTest, TheBarIgnoresRepeatedRatingsAndUnknownKinds)
{
    auto view = bar();
    view->refreshViewWithPraise(5, 2, QMBtnActionView::kReplyType, false, false, 3);
    EXPECT_TRUE(driver->tapView(view->praiseBtn()));
    EXPECT_TRUE(driver->tapView(view->stepBtn()));
    EXPECT_TRUE(driver->tapView(view->lastBtn()));
    view->refreshViewWithPraise(5, 2, QMBtnActionView::kShareType, false, false, 3);
    EXPECT_TRUE(driver->tapView(view->lastBtn()));
    EXPECT_EQ(row->calls, (std::vector<std::string>{"praise", "step", "answer", "share"}));

    // Liked and stepped on: only the praise shows, and neither rating is sent again.
    row->calls.clear();
    // With both flags set the praise wins. The step button looks unselected, yet its tap is
    // ignored as well.
    view->refreshViewWithPraise(5, 2, QMBtnActionView::kShareType, true, true, 3);
    EXPECT_TRUE(view->praiseBtn()->isSelected());
    EXPECT_FALSE(view->stepBtn()->isSelected());
    EXPECT_TRUE(driver->tapView(view->praiseBtn()));
    EXPECT_TRUE(driver->tapView(view->stepBtn()));
    // Kind 2 keeps the third button as it was and ignores its taps.
    view->refreshViewWithPraise(5, 2, 2, false, true, 3);
    EXPECT_TRUE(view->stepBtn()->isSelected());
    // The title is still the one from the share refresh before, but a tap no longer shares.
    EXPECT_EQ(view->lastBtn()->currentTitle(), "分享");
    EXPECT_TRUE(driver->tapView(view->lastBtn()));
    // The list was cleared before these taps, so it being empty covers all three buttons.
    EXPECT_TRUE(row->calls.empty());

    // Reply and share are optional for the row.
    auto bare = std::make_shared<BareRow>();
    view->setDelegate(bare);
    view->refreshViewWithPraise(0, 0, QMBtnActionView::kReplyType, false, false, 0);
    EXPECT_TRUE(driver->tapView(view->lastBtn()));
}

} // namespace
