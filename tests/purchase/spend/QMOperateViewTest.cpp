// The operation sheet: its heights and pages on phone and tablet, the checks against the
// reader's balance and tickets, the counter, the reward labels by VIP grade, the
// subscribe toggle, the recharge button, and showing while a hide runs.
#include "tests/purchase/spend/SpendFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/Label.h"
#include "purchase/spend/QMAwardView.h"
#include "purchase/spend/QMSpendIcons.h"
#include "purchase/spend/QMSubscribeView.h"
#include "purchase/spend/QMTicketView.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace spendtest {
namespace {

// Drives the shared operation sheet through the UI driver and checks its frames, its drawn pixels
// and the calls a recording owner receives. A test writes the reader's holdings to the shared
// QMUserBase, calls showSheet, and gets at the inner page through page<Page>(), which casts
// whatever page the sheet holds at that moment. Taps and direct calls then run from the page or
// strip through the sheet to the owner. Sheet and reader are shared instances, so holdings must be
// written before the sheet is given its type, and loops clear recorded calls between rows and give
// a hide time to finish.
class QMOperateViewTest : public SpendTest {
protected:
    // The shared sheet on `type` with a recording owner, shown and at rest.
    std::shared_ptr<QMOperateView> showSheet(std::uint64_t type)
    {
        const auto& sheet = QMOperateView::shareInstance();
        // Setting the type is what puts a page on the sheet, even without show(), as the VIP grade
        // test relies on. Reader fields that the page displays are therefore written before this
        // call.
        sheet->setType(type);
        sheet->delegate = owner;
        sheet->show();
        // Gives the slide-in time to end, so that the frames read afterwards are those at rest.
        driver->wait(0.5);
        return sheet;
    }

    template <class Page>
    std::shared_ptr<Page> page() const
    {
        // Null when the sheet has no page or a page of another class, so a wrong type shows up as
        // a failed pointer check in the test.
        return std::dynamic_pointer_cast<Page>(QMOperateView::shareInstance()->page());
    }

    // One owner serves a whole test, and its calls pile up over repeated shows. A test that
    // compares the whole list clears it before the next row.
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
};

TEST_F(QMOperateViewTest, HeightsAndPagesOnPhoneAndTablet)
{
    struct Case {
        ns::UserInterfaceIdiom idiom;
        std::uint64_t type;
        double sheetHeight;
        ui::Rect pageFrame;
    };
    // Each height is the 60-point strip plus the page: 60 + 150 = 210 for types 0 to 2, and 60 +
    // 110 = 170 for type 3. On the tablet, types 1 and 2 are inset by 10 points on both sides,
    // hence a width of 768 - 20 = 748.
    const std::vector<Case> cases = {
        {ns::UserInterfaceIdiom::Phone, 0, 210, {0, 60, 375, 150}},
        {ns::UserInterfaceIdiom::Phone, 1, 210, {0, 60, 375, 150}},
        {ns::UserInterfaceIdiom::Phone, 2, 210, {0, 60, 375, 150}},
        {ns::UserInterfaceIdiom::Phone, 3, 170, {0, 60, 375, 110}},
        {ns::UserInterfaceIdiom::Pad, 0, 210, {0, 60, 768, 150}},
        {ns::UserInterfaceIdiom::Pad, 1, 210, {10, 60, 748, 150}},
        {ns::UserInterfaceIdiom::Pad, 2, 210, {10, 60, 748, 150}},
        {ns::UserInterfaceIdiom::Pad, 3, 170, {0, 60, 768, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << (c.idiom == ns::UserInterfaceIdiom::Pad ? " tablet" : " phone"));
        // The idiom is set before the sheet is shown, because the layout and the screen height
        // read below depend on it.
        ns::Device::current().setIdiom(c.idiom);
        const auto sheet = showSheet(c.type);
        const double screenHeight = ns::Device::current().screenHeight();
        EXPECT_EQ(sheet->frame().size.height, c.sheetHeight);
        EXPECT_EQ(sheet->frame().origin.y, screenHeight - c.sheetHeight);
        ASSERT_TRUE(sheet->page());
        EXPECT_EQ(sheet->page()->frame(), c.pageFrame);
        sheet->hide();
        // Lets the hide finish, so that the next row's show starts from a sheet at rest.
        driver->wait(0.5);
    }
    // A type above 3 keeps the strip alone.
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    // Type 7 follows a sheet that held a type 3 page, so this also checks that the earlier page is
    // gone.
    const auto sheet = showSheet(7);
    EXPECT_FALSE(sheet->page());
    EXPECT_TRUE(driver->findByText(QMOperateView::kRechargeTitle));
}

TEST_F(QMOperateViewTest, TheSheetIsDarkWithTheBalanceOnTop)
{
    QMUserBase::shareInstance()->rest_qmb = "321";
    const auto sheet = showSheet(QMOperateView::kTypeAward);
    EXPECT_TRUE(driver->findByText("321"));
    EXPECT_TRUE(driver->findByText(QMOperateView::kBalanceCaption));
    const auto path = std::filesystem::path(::testing::TempDir()) / "operate_sheet.png";
    ASSERT_TRUE(driver->screenshot(path));
    const auto shot = ui::Image::fromFile(path);
    ASSERT_TRUE(shot);
    // Pixels per point. Frames are in points and the screenshot in pixels, so each sampled
    // position is multiplied by it: at a scale of 2, the point x = 300 is pixel column 600.
    const double scale = shot->pixelWidth() / ns::Device::current().screenWidth();
    // 210 is the height of the reward sheet, so this is the top of the strip. The sample 55 points
    // below it still falls inside the 60-point strip.
    const double top = ns::Device::current().screenHeight() - 210;
    // A point of the strip away from any text: the sheet's dark grey.
    const ui::Color dark = shot->pixelAt(int(300 * scale), int((top + 55) * scale));
    // The tolerance of 0.02 is about 5 steps of 255, enough for rounding but not for another
    // shade.
    EXPECT_NEAR(dark.red, 62 / 255.0, 0.02);
    EXPECT_NEAR(dark.green, 69 / 255.0, 0.02);
    EXPECT_NEAR(dark.blue, 77 / 255.0, 0.02);
    // The recharge button: green.
    const auto recharge = buttonOf(driver->findByText(QMOperateView::kRechargeTitle));
    ASSERT_TRUE(recharge);
    const ui::Rect r = driver->visibleRect(recharge);
    EXPECT_EQ(r.size, (ui::Size{80, 25}));
    EXPECT_EQ(r.maxX(), 375 - 15);
    // Taken 6 points inside the left edge at half height rather than in the middle, where the
    // title's ink could be hit.
    const ui::Color green = shot->pixelAt(int((r.origin.x + 6) * scale), int((r.origin.y + r.size.height / 2) * scale));
    EXPECT_NEAR(green.green, DefaultColor::defaultGreenColor().green, 0.05);
}

// The widest balance a sound server sends, 2^63 - 1, stays on one line of the strip,
// whole, above the strip's line: on every page, on phone and tablet, and the sheet shows
// no fault a reader would see. Its pixels are the balance's white, not the page's.
TEST_F(QMOperateViewTest, TheWidestBalanceStaysWholeOnOneLineAboveTheStripsLine)
{
    for (auto idiom : {ns::UserInterfaceIdiom::Phone, ns::UserInterfaceIdiom::Pad}) {
        // The phone comes first in the list because nothing in the loop switches back from the
        // tablet.
        if (idiom == ns::UserInterfaceIdiom::Pad) useTablet();
        for (std::uint64_t type : {QMOperateView::kTypeAward, QMOperateView::kTypeRecommend,
                                   QMOperateView::kTypeMonthVote, QMOperateView::kTypeSubscribe}) {
            SCOPED_TRACE(::testing::Message() << "type " << type << (idiom == ns::UserInterfaceIdiom::Pad ? " tablet" : " phone"));
            QMUserBase::shareInstance()->rest_qmb = "9223372036854775807";
            const auto sheet = showSheet(type);
            const auto balance = std::dynamic_pointer_cast<ui::Label>(driver->findByText("9223372036854775807"));
            ASSERT_TRUE(balance);
            const auto inks = balance->lineInks();
            // One rectangle comes back per drawn line, so a second entry means the number wrapped.
            ASSERT_EQ(inks.size(), 1u) << "the balance wraps";
            const ui::Rect ink = balance->convertRectToView(inks[0], sheet);
            // Measured in the sheet's own coordinates, where the strip's line lies at 59 whatever
            // the screen height is.
            EXPECT_LT(ink.maxY(), 59) << "the balance runs past the strip's line";
            // A number cut with an ellipsis would still be a single line and pass the checks
            // above, so the drawn text is searched for that character.
            EXPECT_EQ(balance->drawnText().string().find("\u2026"), std::string::npos) << "the balance is cut";
            // Converting to no view gives window coordinates, which the pixel probe of the window
            // needs.
            const ui::Rect onWindow = balance->convertRectToView(inks[0], nullptr);
            const auto shot = test::PixelProbe::ofWindow(*window);
            // The strip's white below the caption is the balance's one line, ending above the line at 59.
            const double top = sheet->frame().minY();
            // Searches the left 130 points from 2 points above the balance's ink down to the
            // strip's line. If the ink began 30 points below the sheet's top, the box would start
            // at 28 and be 31 points high.
            const auto white = shot.boxWhere([](ui::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; },
                                             ui::Rect{0, onWindow.minY() - 2, 130, top + 59 - (onWindow.minY() - 2)});
            ASSERT_TRUE(white) << "the balance is not drawn";
            // One point of slack allows for the ink's edge falling between pixels.
            EXPECT_LE(white->maxY(), onWindow.maxY() + 1) << "white ink below the balance's line";
            EXPECT_LT(white->maxY(), top + 59);
            // Adds a failure for each problem without leaving the test, so all of them are listed
            // and the sheet is still hidden for the next turn.
            for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
            sheet->hide();
            driver->wait(0.5);
        }
    }
}

TEST_F(QMOperateViewTest, ChoicesAreCheckedAgainstTheReaderBeforeTheOwnerHearsOfThem)
{
    // One row is the reader's three holdings, a choice made directly on the sheet without its
    // page's buttons, and what must follow. A refused choice has a toast and no owner call; an
    // accepted one has the reverse.
    struct Case {
        const char* name;
        std::uint64_t type;
        const char* restQmb;
        const char* restRecommend;
        const char* restYp;
        std::function<void(QMOperateView&)> choose;
        std::string toast;     // empty: none
        std::string ownerCall; // empty: none
    };
    // The two reward rows pin the boundary: 10000 is refused at a balance of 9999 and passes at
    // exactly 10000. Holdings the choice does not use are "0", so checking the wrong one would
    // refuse a row that should pass. Help needs no tickets at all.
    const std::vector<Case> cases = {
        {"reward above the balance", 0, "9999", "0", "0", [](QMOperateView& s) { s.award(10000); }, "您的青芒币不足", ""},
        {"reward equal to the balance", 0, "10000", "0", "0", [](QMOperateView& s) { s.award(10000); }, "",
         "awardMoney:10000"},
        {"no monthly tickets", 2, "0", "0", "0", [](QMOperateView& s) { s.castMonthVoteWith(1); }, "您的月票不足", ""},
        {"monthly tickets enough", 2, "0", "0", "2", [](QMOperateView& s) { s.castMonthVoteWith(2); }, "",
         "castMonthVote:2"},
        {"too few recommendation tickets", 1, "0", "1", "0", [](QMOperateView& s) { s.castRecommendVoteWith(2); },
         "您的推荐票不足", ""},
        {"recommendation tickets enough", 1, "0", "3", "0", [](QMOperateView& s) { s.castRecommendVoteWith(3); }, "",
         "castRecommendVote:3"},
        {"help on monthly tickets", 2, "0", "0", "0", [](QMOperateView& s) { s.showMessageWithGetYP(); }, "",
         "showGetYP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = QMUserBase::shareInstance();
        reader->rest_qmb = c.restQmb;
        reader->rest_recommend = c.restRecommend;
        reader->rest_yp = c.restYp;
        owner->calls.clear();
        // A toast left by the row before would otherwise be read as this row's.
        test::clearToast();
        const auto sheet = showSheet(c.type);
        c.choose(*sheet);
        // The sheet counts as hidden as soon as the choice is made, refused or not, while its view
        // leaves the screen only after the slide checked below.
        EXPECT_TRUE(sheet->isHide());
        EXPECT_EQ(test::toastMessage(), c.toast);
        EXPECT_EQ(owner->calls, c.ownerCall.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.ownerCall});
        driver->wait(0.5);
        EXPECT_FALSE(onScreen(sheet));
    }
}

TEST_F(QMOperateViewTest, TheRewardPageTakesOneAmountAndNeedsOne)
{
    // 2000 covers 1500 but not 10000. The 10000 button can still be selected below, since the
    // balance is checked when the reward is made and not when an amount is picked.
    QMUserBase::shareInstance()->rest_qmb = "2000";
    showSheet(QMOperateView::kTypeAward);
    const auto award = page<QMAwardView>();
    ASSERT_TRUE(award);
    EXPECT_EQ(award->number, 0);
    // Confirm without an amount: a toast, and the sheet stays.
    ASSERT_TRUE(driver->tap(QMAwardView::kConfirmTitle));
    EXPECT_EQ(test::toastMessage(), QMAwardView::kNoAmountToast);
    EXPECT_FALSE(QMOperateView::shareInstance()->isHide());
    EXPECT_TRUE(owner->calls.empty());

    // Picking a larger amount first and then another shows that the second choice replaces the
    // first instead of adding to it.
    ASSERT_TRUE(driver->tapView(award->thirdBtn));
    EXPECT_EQ(award->number, 10000);
    ASSERT_TRUE(driver->tapView(award->secondBtn));
    EXPECT_EQ(award->number, 1500);
    EXPECT_TRUE(award->secondBtn->isSelected());
    EXPECT_FALSE(award->thirdBtn->isSelected());
    EXPECT_EQ(award->secondBtn->currentImage()->name(), QMSpendIcons::kAmountSelected);
    ASSERT_TRUE(driver->tap(QMAwardView::kConfirmTitle));
    EXPECT_EQ(owner->calls, std::vector<std::string>{"awardMoney:1500"});
}

TEST_F(QMOperateViewTest, RewardLabelsFollowTheVipGrade)
{
    struct Case {
        const char* vip;
        std::vector<std::string> labels;
    };
    // Grade 3 gives 2, 12 and 132 tickets, and grade 2 half of each: 1, 6 and 66. The 100 reward
    // carries no note at any grade, and an empty grade reads like "0".
    const std::vector<Case> cases = {
        {"3", {"100", "1500 (赠送2张月票)", "10000 (赠送12张月票)", "100000 (赠送132张月票)"}},
        {"2", {"100", "1500 (赠送1张月票)", "10000 (赠送6张月票)", "100000 (赠送66张月票)"}},
        {"0", {"100", "1500 (VIP送月票)", "10000 (VIP送月票)", "100000 (VIP送月票)"}},
        {"", {"100", "1500 (VIP送月票)", "10000 (VIP送月票)", "100000 (VIP送月票)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vip);
        QMUserBase::shareInstance()->vip_lv = c.vip;
        // The type is the same on every turn, so setting it again has to bring the labels up to
        // the new grade. The page is fetched afresh afterwards for the same reason.
        QMOperateView::shareInstance()->setType(QMOperateView::kTypeAward);
        const auto award = page<QMAwardView>();
        ASSERT_TRUE(award);
        EXPECT_EQ((std::vector<std::string>{award->firstLabel->text(), award->secondLabel->text(),
                                            award->thirdLabel->text(), award->forthLabel->text()}),
                  c.labels);
        // Each shows whole in its box: the whole text's lines fit in its height.
        for (const auto& label : {award->firstLabel, award->secondLabel, award->thirdLabel, award->forthLabel}) {
            // A separate label with the same font, text and width but no line limit measures the
            // height the full text needs. Measuring the page's own label could hide an overflow
            // behind its line limit.
            auto whole = ui::Label::create(label->frame());
            whole->setFont(label->font());
            whole->setText(label->text());
            whole->setNumberOfLines(0);
            EXPECT_LE(whole->sizeThatFits({label->frame().size.width, 0}).height, label->frame().size.height)
                << label->text();
            EXPECT_LE(label->frame().maxX(), award->frame().size.width - 15) << label->text();
        }
    }
}

TEST_F(QMOperateViewTest, TheTabletRewardPageLaysItsAmountsOutInTwoRows)
{
    useTablet();
    showSheet(QMOperateView::kTypeAward);
    const auto award = page<QMAwardView>();
    ASSERT_TRUE(award);
    // The rows are centred at 26.25 and 78.75, a quarter and three quarters of 105 points. Half of
    // the 21-point button is taken off, which puts the tops at 15.75 and 68.25.
    EXPECT_EQ(award->firstBtn->frame(), (ui::Rect{25, 26.25 - 10.5, 21, 21}));
    EXPECT_EQ(award->secondBtn->frame(), (ui::Rect{378, 26.25 - 10.5, 21, 21}));
    EXPECT_EQ(award->forthBtn->frame(), (ui::Rect{378, 78.75 - 10.5, 21, 21}));
    EXPECT_EQ(award->forthLabel->frame().origin.x, 378 + 21 + 8);
}

// The confirm button stands centred below the amounts on either device, whole inside
// the page: never squeezed between the rows.
TEST_F(QMOperateViewTest, TheRewardConfirmButtonStandsCentredBelowTheAmounts)
{
    for (bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // The tablet turn comes last, as the loop never returns to the phone.
        if (tablet) useTablet();
        const auto sheet = showSheet(QMOperateView::kTypeAward);
        const auto award = page<QMAwardView>();
        ASSERT_TRUE(award);
        const ui::Rect confirm = award->confirmBtn->frame();
        EXPECT_EQ(confirm.size, (ui::Size{150, 25}));
        EXPECT_DOUBLE_EQ(confirm.midX(), award->frame().size.width / 2);
        for (const auto& label : {award->firstLabel, award->secondLabel, award->thirdLabel, award->forthLabel}) {
            const ui::Rect ink = label->frame();
            // Compares with the label's whole box, which is stricter than comparing with its drawn
            // text.
            EXPECT_GE(confirm.minY(), ink.maxY()) << label->text();
        }
        EXPECT_LE(confirm.maxY(), award->frame().size.height);
        EXPECT_TRUE(driver->findByText(QMAwardView::kConfirmTitle));
        sheet->hide();
        driver->wait(0.5);
    }
}

TEST_F(QMOperateViewTest, TheCounterNeverDropsBelowOne)
{
    QMUserBase::shareInstance()->rest_recommend = "7";
    showSheet(QMOperateView::kTypeRecommend);
    const auto vote = page<QMRecommendView>();
    ASSERT_TRUE(vote);
    EXPECT_EQ(vote->voteLabel->text(), "7");
    EXPECT_EQ(vote->selectLabel->text(), "1");
    // Reads the image anew at each call, so the same check can follow every tap.
    auto minusImage = [&] { return vote->reductionBtn->currentImage()->name(); };
    EXPECT_EQ(minusImage(), QMSpendIcons::kReductionNormal);

    // At 1 the minus button can still be tapped but changes nothing, and it keeps its normal
    // image.
    ASSERT_TRUE(driver->tapView(vote->reductionBtn));
    EXPECT_EQ(vote->number, 1);
    EXPECT_EQ(minusImage(), QMSpendIcons::kReductionNormal);
    ASSERT_TRUE(driver->tapView(vote->addBtn));
    ASSERT_TRUE(driver->tapView(vote->addBtn));
    ASSERT_TRUE(driver->tapView(vote->reductionBtn));
    // Two taps on plus and one on minus: 1 + 1 + 1 - 1 = 2, the first value at which minus turns
    // active.
    EXPECT_EQ(vote->number, 2);
    EXPECT_EQ(vote->selectLabel->text(), "2");
    EXPECT_EQ(minusImage(), QMSpendIcons::kReductionActive);
    EXPECT_EQ(vote->reductionBtn->borderColor(), DefaultColor::defaultGreenColor());
    ASSERT_TRUE(driver->tapView(vote->reductionBtn));
    EXPECT_EQ(vote->number, 1);
    EXPECT_EQ(minusImage(), QMSpendIcons::kReductionNormal);
    ASSERT_TRUE(driver->tapView(vote->addBtn));
    ASSERT_TRUE(driver->tap(QMRecommendView::kConfirmTitle));
    EXPECT_EQ(owner->calls, std::vector<std::string>{"castRecommendVote:2"});

    // The monthly-ticket page shows the monthly tickets and opens their help.
    QMUserBase::shareInstance()->rest_yp = "4";
    owner->calls.clear();
    // No wait separates this from the confirm above, so the show may meet a hide still under way,
    // the case the last test covers by itself.
    showSheet(QMOperateView::kTypeMonthVote);
    const auto month = page<QMCastMonthVoteView>();
    ASSERT_TRUE(month);
    EXPECT_EQ(month->voteLabel->text(), "4");
    ASSERT_TRUE(driver->tap(QMCastMonthVoteView::kProblemTitle));
    EXPECT_EQ(owner->calls, std::vector<std::string>{"showGetYP"});
}

TEST_F(QMOperateViewTest, TheSubscribeToggleAndTheWholeBookButton)
{
    struct Case {
        bool subscribed;
        int tag;
        std::string call;
    };
    // The toggle depends on the state: it cancels when subscribed and otherwise subscribes with
    // NO. The whole-book button sends YES in both states.
    for (const auto& c : std::vector<Case>{{true, QMSubscribeView::kToggleTag, "cancelSubscribeSingleChapter"},
                                           {false, QMSubscribeView::kToggleTag, "subscribe:NO"},
                                           {true, QMSubscribeView::kSubscribeAllTag, "subscribe:YES"},
                                           {false, QMSubscribeView::kSubscribeAllTag, "subscribe:YES"}}) {
        SCOPED_TRACE(c.call);
        owner->calls.clear();
        // Set on the sheet before the page is shown, so that the toggle comes up in the matching
        // state.
        QMOperateView::shareInstance()->setSubscribeState(c.subscribed);
        const auto sheet = showSheet(QMOperateView::kTypeSubscribe);
        const auto subscribe = page<QMSubscribeView>();
        ASSERT_TRUE(subscribe);
        EXPECT_EQ(subscribe->firstBtn->isSelected(), c.subscribed);
        EXPECT_EQ(subscribe->firstBtn->currentImage()->name(),
                  c.subscribed ? QMSpendIcons::kToggleSelected : QMSpendIcons::kToggleNormal);
        ASSERT_TRUE(driver->tapView(c.tag == QMSubscribeView::kToggleTag ? subscribe->firstBtn : subscribe->secondBtn));
        EXPECT_EQ(owner->calls, std::vector<std::string>{c.call});
        // Only the toggle changes its look when tapped; the whole-book button closes the sheet
        // without a claim about the toggle here.
        if (c.tag == QMSubscribeView::kToggleTag) {
            EXPECT_EQ(subscribe->firstBtn->isSelected(), !c.subscribed);
        }
        EXPECT_TRUE(sheet->isHide());
        driver->wait(0.5);
    }
    // The tablet layout starts 25 points in, the button 30 points below the toggle.
    useTablet();
    showSheet(QMOperateView::kTypeSubscribe);
    const auto subscribe = page<QMSubscribeView>();
    EXPECT_EQ(subscribe->firstBtn->frame(), (ui::Rect{25, 20.5, 21, 21}));
    EXPECT_EQ(subscribe->secondBtn->frame(), (ui::Rect{25, 71.5, 95, 25}));
    // Aligned by centre and not by top: the button's is 71.5 + 12.5 = 84.
    EXPECT_EQ(subscribe->subscribeAllLabel->center().y, subscribe->secondBtn->center().y);
}

TEST_F(QMOperateViewTest, TheRechargeButtonOpensTheRechargeCentreOnEveryPage)
{
    for (std::uint64_t type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        owner->calls.clear();
        const auto sheet = showSheet(type);
        ASSERT_TRUE(driver->tap(QMOperateView::kRechargeTitle));
        EXPECT_EQ(owner->calls, std::vector<std::string>{"jumpToStore"});
        EXPECT_TRUE(sheet->isHide());
        driver->wait(0.5);
    }
    // Without an owner the sheet closes all the same.
    const auto sheet = showSheet(QMOperateView::kTypeAward);
    // Has to follow showSheet, which sets the owner each time.
    sheet->delegate.reset();
    ASSERT_TRUE(driver->tap(QMOperateView::kRechargeTitle));
    EXPECT_TRUE(sheet->isHide());
}

TEST_F(QMOperateViewTest, ASheetShownWhileItSlidesAwayStaysOnScreen)
{
    const auto sheet = showSheet(QMOperateView::kTypeSubscribe);
    sheet->hide();
    // Well short of the 0.5 seconds other tests allow for a hide, so the show lands in the middle
    // of the slide.
    driver->wait(0.1);
    sheet->show();
    // Long enough for the interrupted hide's end to arrive as well; if it still took effect, the
    // sheet would be gone by now.
    driver->wait(1);
    EXPECT_FALSE(sheet->isHide());
    EXPECT_TRUE(onScreen(sheet));
    // At rest at its full height for the subscribe type, 60 + 110 = 170, and not stopped partway.
    EXPECT_EQ(sheet->frame().origin.y, ns::Device::current().screenHeight() - 170);
}

} // namespace
} // namespace spendtest
