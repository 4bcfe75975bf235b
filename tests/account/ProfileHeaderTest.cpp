// The profile header on a reader's homepage (the personal centre's side is in the
// personal centre's tests): counts, badges, the follow button's state and pictures,
// and which delegate operation each tap reaches in each mode; and the counters strip.
#include "account/OperateView.h"
#include "account/PersonView.h"
#include "core/model/QMPersonalIndex.h"
#include "core/model/QMUserBase.h"
#include "tests/frame/kit/KitScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// Records which operations were called; answers only those it is told to.
struct RecordingHeaderDelegate : ClickPersonImageViewDelegate {
    bool answers = true;
    std::vector<std::string> calls;
    // The button passed with the last recorded call. Operations that take no button record null
    // here, so a later call without one clears an earlier button.
    std::shared_ptr<ui::Button> button;

    bool scalePhotoImageView(const std::shared_ptr<ui::Button>& b) override { return note("scalePhotoImageView", b); }
    bool jumpToPersonalIndexPage() override { return note("jumpToPersonalIndexPage", nullptr); }
    bool sendPrivateEmail() override { return note("sendPrivateEmail", nullptr); }
    bool attentionReader(const std::shared_ptr<ui::Button>& b) override { return note("attentionReader", b); }

    // Shared body of the four overrides. With `answers` off it returns false before touching
    // `calls` or `button`, so an empty list afterwards means no operation was accepted, not that
    // none was attempted.
    bool note(const char* name, const std::shared_ptr<ui::Button>& b)
    {
        if (!answers) return false;
        calls.emplace_back(name);
        button = b;
        return true;
    }
};

struct RecordingStripDelegate : TJClickOperateViewViewDelegate {
    std::vector<unsigned long> taps;
    bool clickedViewAtIndex(unsigned long index) override
    {
        taps.push_back(index);
        return true;
    }
};

// Logs in reader "77" through the process-wide user object, so a homepage of "77" is the reader's
// own and one of "88" is somebody else's. The destructor blanks that object again because it
// outlives each test.
class ProfileHeaderTest : public test::KitScreenFixture {
protected:
    ProfileHeaderTest()
    {
        auto me = QMUserBase::shareInstance();
        // Blank the shared user first, so no field set by an earlier test survives beside the new
        // id.
        me->setuserBaseWith(QMUserBase());
        me->reader_id = "77";
    }
    ~ProfileHeaderTest() override { QMUserBase::shareInstance()->setuserBaseWith(QMUserBase()); }

    // Fills the model's fields directly, without parsing an answer. The three counts differ (5, 6,
    // 7) so that a label wired to the wrong count fails its check.
    static QMPersonalIndex homepage(const std::string& readerId, const std::string& gender, const std::string& vip,
                                    const std::string& following, const std::string& author = "0")
    {
        auto reader = std::make_shared<QMBaseModel>();
        reader->reader_id = readerId;
        reader->reader_name = "另一位读者";
        reader->gender = gender;
        reader->vip_lv = vip;
        reader->exp_lv = "1";
        reader->is_author = author;
        reader->is_following = following;
        QMPersonalIndex index;
        index.reader = reader;
        index.track_amount = "5";
        index.following_amount = "6";
        index.followed_amount = "7";
        return index;
    }
    std::shared_ptr<PersonView> header(bool isPersonalIndex)
    {
        auto view = PersonView::loadFromNib();
        view->isPersonalIndex = isPersonalIndex;
        window->addSubview(view);
        return view;
    }
};

TEST_F(ProfileHeaderTest, AHomepageShowsTheReadersCountsBadgesAndFollowState)
{
    auto view = header(true);
    view->refreshViewWithModel(homepage("88", "2", "1", "1", "1"));
    // The avatar and the author picture are compared by frame below, so pending layout has to be
    // done first.
    window->layoutIfNeeded();
    EXPECT_EQ(view->footmarkLabel()->text(), "足迹 5");
    EXPECT_EQ(view->attentionCountLabel()->text(), "关注 6");
    EXPECT_EQ(view->beLovedCountLabel()->text(), "粉丝 7");
    EXPECT_FALSE(view->emailImageBtn()->isHidden());
    EXPECT_FALSE(view->attentionBtn()->isHidden());
    EXPECT_TRUE(view->attentionBtn()->isSelected());
    EXPECT_EQ(view->attentionBtn()->imageForState(ui::ControlStateHighlighted)->name(), "Found_AttentionOK_P");
    EXPECT_FALSE(view->upImageView()->isHidden());
    EXPECT_EQ(view->upImageView()->frame().origin, view->photoBtn()->frame().origin);

    // The same view is refreshed with the opposite values: following "0" and, by default, author
    // "0". The refresh must therefore undo the selection and hide the author picture again, not
    // merely switch them on.
    view->refreshViewWithModel(homepage("88", "1", "2", "0"));
    EXPECT_FALSE(view->attentionBtn()->isSelected());
    EXPECT_EQ(view->attentionBtn()->imageForState(ui::ControlStateHighlighted)->name(), "Found_AddAttention_P");
    EXPECT_TRUE(view->upImageView()->isHidden());

    // One's own homepage: neither button.
    view->refreshViewWithModel(homepage("77", "1", "2", "0"));
    EXPECT_TRUE(view->emailImageBtn()->isHidden());
    EXPECT_TRUE(view->attentionBtn()->isHidden());

    struct Case {
        std::string gender, vip;
        std::vector<std::string> badges;
    };
    // Only gender "1" gives the boy badge here; "2" and "0" both give the girl. Levels "2" and "3"
    // add the low and high VIP badge, while "1" and "4" add none. The gender badge comes first.
    const Case cases[] = {
        {"1", "2", {"Found_Boy_L", "Found_LowVIP_L"}},
        {"2", "3", {"Found_Girl_L", "Found_HighVIP_L"}},
        {"1", "1", {"Found_Boy_L"}},
        {"0", "4", {"Found_Girl_L"}},
    };
    // One view serves all cases, so each refresh must replace the former badges: the third case
    // expects the boy alone, right after girl and high VIP.
    for (const auto& c : cases) {
        view->refreshViewWithModel(homepage("88", c.gender, c.vip, "0"));
        EXPECT_EQ(view->nameBadges(), c.badges) << c.gender << "/" << c.vip;
    }
}

// The homepage's counts as the answer sends them: a count shows as sent, anything that
// is no count (a negative, a real number, a word, a list) shows as no count at all.
TEST_F(ProfileHeaderTest, AHomepageAnswersCountsShowOnlyWhenTheyAreCounts)
{
    struct Case {
        nlohmann::json sent;
        std::string shown;
    };
    // A count may arrive as a string or as a number: "12" and 12 both show as "12". Zero is a real
    // count and stays visible, and 2147483647, the largest signed 32-bit value, is still accepted.
    const Case cases[] = {
        {"12", "12"},   {12, "12"},       {"0", "0"},         {"2147483647", "2147483647"},
        {"-1", ""},     {"1e308", ""},    {"abc", ""},        {nlohmann::json::array({3}), ""},
        {nullptr, ""},  {"../../x", ""},
    };
    auto view = header(true);
    for (const auto& c : cases) {
        // Goes through the parser, unlike `homepage`, with the same value in all four counts.
        const auto index = QMPersonalIndex::initWithDict({{"reader_info", {{"reader_id", "88"}, {"reader_name", "读者"}}},
                                                          {"track_amount", c.sent},
                                                          {"following_amount", c.sent},
                                                          {"followed_amount", c.sent},
                                                          {"upload_amount", c.sent}});
        view->refreshViewWithModel(index);
        // The caption stays when there is no count: for "-1" the label is the word and its
        // trailing space.
        EXPECT_EQ(view->footmarkLabel()->text(), "足迹 " + c.shown) << c.sent.dump();
        EXPECT_EQ(view->attentionCountLabel()->text(), "关注 " + c.shown) << c.sent.dump();
        EXPECT_EQ(view->beLovedCountLabel()->text(), "粉丝 " + c.shown) << c.sent.dump();
        // The upload count is checked on the model; an absent value and an empty string both pass
        // as "".
        EXPECT_EQ(index.upload_amount.value_or(""), c.shown) << c.sent.dump();
    }
}

TEST_F(ProfileHeaderTest, EachTapReachesTheOperationOfItsMode)
{
    auto delegate = std::make_shared<RecordingHeaderDelegate>();
    auto view = header(true);
    view->delegate = delegate;
    view->refreshViewWithModel(homepage("88", "1", "3", "0"));
    window->layoutIfNeeded();
    for (const auto& button : {view->photoBtn(), view->emailImageBtn(), view->attentionBtn()})
        ASSERT_TRUE(driver->tapView(button));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"scalePhotoImageView", "sendPrivateEmail", "attentionReader"}));
    // The mail tap before it recorded a null button, so this match can only come from the follow
    // tap passing its own button.
    EXPECT_EQ(delegate->button, view->attentionBtn());
    view->setAttentionBtnSelected(true);
    EXPECT_TRUE(view->attentionBtn()->isSelected());

    // In the personal centre the avatar opens the information, never the enlarged photo.
    delegate->calls.clear();
    // The mode changes without another refresh, so the tap has to read the flag when it happens.
    view->isPersonalIndex = false;
    ASSERT_TRUE(driver->tapView(view->photoBtn()));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"jumpToPersonalIndexPage"}));

    // A delegate that answers nothing: the taps do nothing, and nothing breaks.
    delegate->answers = false;
    delegate->calls.clear();
    // Still in personal centre mode; the taps themselves must succeed although the delegate
    // declines them.
    for (const auto& button : {view->photoBtn(), view->emailImageBtn(), view->attentionBtn()})
        ASSERT_TRUE(driver->tapView(button));
    EXPECT_TRUE(delegate->calls.empty());
    // Now there is no delegate at all, and the tap must still go through.
    view->delegate.reset();
    ASSERT_TRUE(driver->tapView(view->photoBtn()));
}

TEST_F(ProfileHeaderTest, TheStripShowsItsFourCountsLeftToRightAndReportsTaps)
{
    auto strip = OperateView::loadFromNib();
    auto delegate = std::make_shared<RecordingStripDelegate>();
    strip->clickViewDelegate = delegate;
    strip->setFrame({0, 100, strip->frame().size.width, OperateView::kHeight});
    window->addSubview(strip);
    // Four different counts, so swapped columns would show; the zero must appear as "0" and not as
    // a blank.
    strip->refreshViewWith(0, 12, 3, 45);
    window->layoutIfNeeded();
    const std::string expected[] = {"0", "12", "3", "45"};
    // Each column is a quarter of the screen wide: on a screen 400 wide they would start at 0,
    // 100, 200 and 300.
    const double quarter = ns::Device::current().screenWidth() / 4;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(strip->countLabels()[i]->text(), expected[i]);
        EXPECT_NEAR(driver->visibleRect(strip->bottomViews()[i]).origin.x, quarter * double(i), 0.01);
        // The tag equals the column's position, the same index the delegate is expected to receive
        // from the tap below.
        EXPECT_EQ(strip->buttons()[i]->tag(), static_cast<int>(i));
        ASSERT_TRUE(driver->tapView(strip->buttons()[i]));
    }
    // One report per tap, in tapping order, with no repeats.
    EXPECT_EQ(delegate->taps, (std::vector<unsigned long>{0, 1, 2, 3}));
}

} // namespace
