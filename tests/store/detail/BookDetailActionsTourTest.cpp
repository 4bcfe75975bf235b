// The demo tour's walk through a book page's actions, run by the script runner against
// the demo server itself: "放入书架" on a book of no shelf, a recommendation ticket cast
// from the bar's sheet, and a share to a WeChat friend through the share panel, whose
// answer comes back through the WeChat return link as a toast; back to the tab frame.
#include "core/QMKitKeys.h"
#include "app/QMTabBarController.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/kits/ReturnLink.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/render/ScriptRunner.h"
#include "platform/ui/NavigationController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kTourSteps = R"(wait 2
expect 作品详情
expect 放入书架
shot 50-book-detail-shelf-button
tap 放入书架
expect 已放入书架
expect 已放书架
shot 51-book-detail-shelved
wait 2
tap-name detail_bar_recommend
wait 1
expect 剩余推荐票:
tap 投推荐票
expect 投推荐票成功
shot 52-book-detail-recommend-cast
wait 2
tap-name book_detail_share
wait 2
expect 微信好友
shot 53-book-detail-share-panel
tap-name share_wechat
expect 恭喜您,分享成功
shot 54-book-detail-shared-to-wechat
wait 2
tap-name back
wait 1
expect 书架
expect 我的
)";

class BookDetailActionsTourTest : public test::DemoServerScreenFixture {
protected:
    BookDetailActionsTourTest()
    {
        kits::WeChatShareKit::reset();
        kits::WeChatKit::registerApp(kWeChatAppID());
        // As the application delegate routes the WeChat app's return.
        kits::ReturnLink::setOpener([](const std::string& url) {
            kits::WeChatKit::handleOpenURL(url, [](const kits::WeChatKit::Response& response) {
                TJWeChatShareLogin::shareInstance().tj_WeChatHandleOnResp(response);
            });
        });
    }
    ~BookDetailActionsTourTest() override
    {
        kits::ReturnLink::setOpener({});
        kits::WeChatShareKit::reset();
        kits::WeChatKit::reset();
    }
};

TEST_F(BookDetailActionsTourTest, ShelvesCastsATicketAndSharesToAWeChatFriend)
{
    registerDevice();
    auto tabs = QMTabBarController::create();
    show(tabs);
    driver->setFindTimeout(2);
    ASSERT_TRUE(driver->expectText("书架", 5));
    // The third demo book is on no shelf of a new reader.
    const auto& book = library->books().at(2);
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(book.bookId);
    navigation->pushViewController(detail, ui::Animated::Yes);
    ASSERT_TRUE(driver->expectText(book.bookName, 5));

    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kTourSteps, "book-detail-actions-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 5u);

    const auto sent = kits::WeChatShareKit::sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scene, kits::WeChatShareKit::Scene::Session);
    EXPECT_NE(sent[0].title.find(book.bookName), std::string::npos) << sent[0].title;
    EXPECT_FALSE(sent[0].webpageURL.empty());
    EXPECT_FALSE(sent[0].thumbData.empty());
    EXPECT_LE(sent[0].thumbData.size(), kits::WeChatShareKit::kMaxThumbBytes);
}

} // namespace
