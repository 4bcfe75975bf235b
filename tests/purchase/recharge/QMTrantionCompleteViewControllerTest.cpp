// The recharge complete screen: the reader's card from the stored record (avatar with
// the author mark, the name's gender and VIP badges, the level badge, the balance),
// "刷新余额" storing the server's reader and rebuilding the card while the screen
// ignores a second tap, and "完成" going back.
#include "core/dal/QMLVDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMLVModel.h"
#include "frame/kit/DefaultColor.h"
#include "platform/render/Renderer.h"
#include "purchase/recharge/QMTrantionCompleteViewController.h"
#include "tests/purchase/PurchaseFixture.h"

#include <gtest/gtest.h>

using test::FakeAnswer;

namespace {

// The names of the pictures set inline in a label's text, in order.
std::vector<std::string> inlinePictures(const ui::Label& label)
{
    std::vector<std::string> names;
    // A label without attributed text yields an empty list, so a comparison with the expected
    // pictures fails plainly instead of dereferencing null.
    if (!label.attributedText()) return names;
    // Runs of plain text, and attachments that hold no image, are skipped. What remains keeps the
    // order of the text, so the comparisons below also check that the gender icon comes before the
    // VIP badge.
    for (const auto& run : label.attributedText()->runs())
        if (run.attributes.attachment && run.attributes.attachment->image)
            names.push_back(run.attributes.attachment->image->name());
    return names;
}

// The server's answer for a refresh: the reader's fields under reader_info, the balances apart
// under prop_info, and every value a string, numbers included. Only the balance and the author
// mark vary. The fixed gender "1" and vip_lv "3" are what the refresh test later expects to see as
// Found_Boy_L and Found_HighVIP_L.
nlohmann::json readerInfo(const std::string& balance, const std::string& isAuthor)
{
    return {{"reader_info",
             {{"reader_id", "77"},
              {"account", "reader1"},
              {"reader_name", "新名字"},
              {"gender", "1"},
              {"vip_lv", "3"},
              {"exp_lv", "2"},
              {"is_author", isAuthor}}},
            {"prop_info", {{"rest_qmb", balance}, {"rest_yp", "0"}, {"rest_recommend", "0"}}}};
}

class QMTrantionCompleteViewControllerTest : public purchasetest::PurchaseFixture {
protected:
    // Puts a plain screen underneath before pushing the complete screen, so that "完成" has
    // somewhere to go back to. Set the shared reader before calling this: the card is built from
    // it while the screen opens.
    std::shared_ptr<QMTrantionCompleteViewController> openComplete()
    {
        show(std::make_shared<SubBaseViewController>());
        auto complete = std::make_shared<QMTrantionCompleteViewController>();
        navigation->pushViewController(complete, ui::Animated::No);
        driver->wait(0.3);
        return complete;
    }
    // The tests reach these labels through weak pointers. One that no longer exists reads as
    // "(gone)", which turns a released label into a readable mismatch instead of a crash.
    static std::string text(const std::weak_ptr<ui::Label>& label)
    {
        auto live = label.lock();
        return live ? live->text() : "(gone)";
    }
};

TEST_F(QMTrantionCompleteViewControllerTest, TheNameCarriesTheGenderIconAndTheVIPBadgeOfItsLevel)
{
    struct Case {
        const char* gender;
        const char* vip;
        std::vector<std::string> pictures;
    };
    // Only gender "1" gives the boy icon; "2", "0" and an empty gender all give the girl. VIP
    // levels "0", "1" and empty add no badge, "2" adds the low one and "3" the high one. The row
    // "0"/"2" therefore expects Found_Girl_L followed by Found_LowVIP_L.
    const std::vector<Case> cases = {
        {"1", "0", {"Found_Boy_L"}},
        {"2", "1", {"Found_Girl_L"}},
        {"0", "2", {"Found_Girl_L", "Found_LowVIP_L"}},
        {"1", "3", {"Found_Boy_L", "Found_HighVIP_L"}},
        {"", "", {"Found_Girl_L"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gender) + "/" + c.vip);
        auto reader = QMUserBase::shareInstance();
        reader->gender = c.gender;
        reader->vip_lv = c.vip;
        auto complete = openComplete();
        auto name = complete->nameLabel.lock();
        ASSERT_TRUE(name);
        EXPECT_EQ(inlinePictures(*name), c.pictures);
        // Position 0 means the text begins with the reader's name. Only the beginning is compared,
        // so whatever the inline pictures add to the text after it does not matter.
        EXPECT_EQ(name->text().find("青芒读者"), 0u);
    }
}

TEST_F(QMTrantionCompleteViewControllerTest, TheCardShowsTheStoredReaderWhereTheScreenPutsIt)
{
    auto reader = QMUserBase::shareInstance();
    reader->exp_lv = "3";
    reader->is_author = "1";
    auto complete = openComplete();
    EXPECT_TRUE(driver->expectText("充值完成"));
    EXPECT_EQ(text(complete->moneyLabel), "您的余额: 200 青芒币");
    // A level with no stored record: its number, an empty title, never "(null)".
    EXPECT_EQ(text(complete->expLabel), "LV.3 ");

    QMLVModel level;
    level.lv_index = "3";
    level.lv_name = "书童";
    // The stored level is matched by lv_index "3", the reader's exp_lv. Storing it does not change
    // the open card, so updateSubViews is called to rebuild it, and "LV.3 " becomes "LV.3 书童" on
    // the same screen.
    QMLVDAL::updateTableWithModel(level);
    complete->updateSubViews();
    EXPECT_EQ(text(complete->expLabel), "LV.3 书童");

    // The author mark sits on the avatar's top left corner.
    auto photo = complete->photoImageView.lock();
    ASSERT_TRUE(photo);
    ASSERT_TRUE(complete->upImageView);
    ASSERT_TRUE(complete->upImageView->superview());
    EXPECT_EQ(complete->upImageView->frame().origin, photo->frame().origin);

    // Pixels: the level badge is green, centred on the screen, 74 wide.
    const auto path = ns::Sandbox::dataRoot() / "complete.png";
    ASSERT_TRUE(render::Renderer::saveWindowPNG(*window, path));
    const auto shot = ui::Image::fromFile(path);
    ASSERT_TRUE(shot);
    const ui::Rect badge = driver->visibleRect(complete->expLabel.lock());
    EXPECT_NEAR(badge.origin.x + badge.size.width / 2, 375.0 / 2, 0.5);
    EXPECT_DOUBLE_EQ(badge.size.width, 74);
    // The picture has two pixels to a point, hence the doubling. A badge 74 wide centred on 375
    // starts at x = 150.5, so the sample 4 points in lies at 154.5, which is pixel 309.
    const ui::Color green = shot->pixelAt(static_cast<int>((badge.origin.x + 4) * 2), static_cast<int>((badge.origin.y + 7) * 2));
    const ui::Color expected = DefaultColor::defaultGreenColor();
    EXPECT_NEAR(green.green, expected.green, 0.05);
    EXPECT_NEAR(green.red, expected.red, 0.05);
}

TEST_F(QMTrantionCompleteViewControllerTest, RefreshStoresTheReaderRebuildsTheCardAndIgnoresASecondTap)
{
    QMUserBase::shareInstance()->is_author = "1";
    // The half second of delay keeps the first request open while the second tap arrives. With an
    // immediate answer the screen could already accept touches again, and the tap would rightly
    // send another request.
    server.route("reader/get_my_info", FakeAnswer::success(readerInfo("950", "0")).withDelay(std::chrono::milliseconds(500)));
    auto complete = openComplete();
    ASSERT_TRUE(complete->upImageView && complete->upImageView->superview());

    ASSERT_TRUE(driver->tap("刷新余额"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/get_my_info") == 1; }, 2));
    EXPECT_FALSE(complete->view()->isUserInteractionEnabled());
    (void)driver->tap("刷新余额");
    // The screen accepting touches again is the sign that the answer has been handled, so the
    // count and the card are only checked after it.
    ASSERT_TRUE(driver->waitUntil([&] { return complete->view()->isUserInteractionEnabled(); }, 5));
    EXPECT_EQ(server.requestCount("reader/get_my_info"), 1u) << "the second tap was ignored";

    EXPECT_EQ(text(complete->moneyLabel), "您的余额: 950 青芒币");
    EXPECT_EQ(inlinePictures(*complete->nameLabel.lock()), (std::vector<std::string>{"Found_Boy_L", "Found_HighVIP_L"}));
    // The test still holds the image view. An is_author of "0" takes it out of its superview, so
    // the missing superview is the thing to check, not a null pointer.
    EXPECT_FALSE(complete->upImageView->superview()) << "the author mark is gone";
    // Read back from the database and not from the shared reader, which shows that the refresh was
    // stored and not merely displayed.
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rest_qmb, "950");
    EXPECT_EQ(stored->reader_name, "新名字");

    // A refresh that fails leaves the card as it was.
    server.route("reader/get_my_info", FakeAnswer::raw("").withStatus(500));
    ASSERT_TRUE(driver->tap("刷新余额"));
    // Waiting for the second request comes first: right after the tap the screen may still accept
    // touches, and the next wait would then pass before the refresh had begun.
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/get_my_info") == 2; }, 2));
    ASSERT_TRUE(driver->waitUntil([&] { return complete->view()->isUserInteractionEnabled(); }, 5));
    EXPECT_EQ(text(complete->moneyLabel), "您的余额: 950 青芒币");

    ASSERT_TRUE(driver->tap("完成"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() != complete; }, 2));
}

TEST_F(QMTrantionCompleteViewControllerTest, ATripleTapOnRefreshReadsTheReaderOnce)
{
    // This answer has no delay, so it may arrive between two taps. The single request must then
    // come from the taps being treated as one series, not just from the screen being locked.
    server.route("reader/get_my_info", FakeAnswer::success(readerInfo("950", "0")));
    openComplete();
    auto button = driver->findByText("刷新余额");
    ASSERT_TRUE(button);
    // The place is measured once, before the first tap, so all three taps hit the same point
    // whatever the screen does in between.
    const ui::Rect where = driver->visibleRect(button);
    for (int tap = 0; tap < 3; ++tap) {
        if (tap > 0) driver->wait(0.03);
        ASSERT_TRUE(driver->tapAt({where.midX(), where.midY()}));
    }
    // A full second gives a surplus request time to reach the server before the count is read, and
    // it also separates the series from the tap that follows.
    driver->wait(1);
    EXPECT_EQ(server.requestCount("reader/get_my_info"), 1u);

    // A tap after the series is a new intent.
    ASSERT_TRUE(driver->tap("刷新余额"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/get_my_info") == 2; }, 2));
}

} // namespace
