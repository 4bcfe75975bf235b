/*
 * Opens a web page screen on a navigation stack and checks what it requests, shows and puts in its
 * bar. Pages come from a fake server owned by the fixture, so a route is set up before open starts
 * the load. An http address must lead to one request and visible text, while an address of another
 * kind must leave the web view untouched and show a message instead.
 */
#include "frame/kit/QMWebViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/FakeBookServer.h"

#include <memory>
#include <string>

using test::FakeAnswer;

namespace {

class WebPage : public test::KitScreenFixture {
protected:
    // A web page screen pushed on a navigation controller.
    std::shared_ptr<QMWebViewController> open(const std::string& address, const std::string& title = {})
    {
        auto root = std::make_shared<SubBaseViewController>();
        show(root);
        auto page = std::make_shared<QMWebViewController>();
        // Address and title are set before the push, which brings the page's view up.
        page->pageUrl = address;
        page->navTitle = title;
        navigation->pushViewController(page, ui::Animated::No);
        window->layoutIfNeeded();
        return page;
    }
    // Gives an empty string when there is no title view or when it is not a label, so the test for
    // a missing title looks at titleView itself.
    std::string barTitle(const std::shared_ptr<QMWebViewController>& page)
    {
        auto label = std::dynamic_pointer_cast<ui::Label>(page->navigationItem()->titleView());
        return label ? label->text() : std::string();
    }

    test::FakeBookServer server;
};

} // namespace

TEST_F(WebPage, LoadsAnHttpPageFromTheServer)
{
    server.route("notice/1.html",
                 FakeAnswer::raw("<html><head><title>公告</title></head><body><p>新书上架，欢迎阅读</p></body></html>"));
    auto page = open(server.baseURL() + "/notice/1.html", "活动公告");
    ASSERT_TRUE(page->webView());
    // The web view is 667 - 64 = 603 high.
    EXPECT_EQ(page->webView()->frame(), (ui::Rect{0, 0, 375, 667 - 64}));
    EXPECT_TRUE(page->webView()->scalesPageToFit);
    EXPECT_EQ(barTitle(page), "活动公告");
    // The load goes on after open returns, so the text is waited for. The request count is read
    // after that, when the page has arrived.
    EXPECT_TRUE(driver->waitUntil([&] { return page->webView()->text().find("新书上架") != std::string::npos; }, 10));
    EXPECT_EQ(server.requestCount("notice/1.html"), 1u);
    EXPECT_FALSE(driver->findByText(QMWebViewController::kRefusedAddressMessage));
    expectScreenshot("web-page", {"活动公告"});
}

TEST_F(WebPage, RefusesEveryAddressThatIsNotHttpOrHttps)
{
    // Covers a script, local files in lower and upper case, another network scheme, inline data,
    // an empty address and a name without a scheme.
    const char* refused[] = {"javascript:alert(document.cookie)", "file:///etc/passwd", "FILE:///etc/hosts",
                             "ftp://127.0.0.1/x", "data:text/html,<b>x</b>", "", "notice.html"};
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        auto page = open(address);
        // Lets pending work finish, so that a load started late would still show in the checks
        // below.
        runUntilIdle();
        EXPECT_FALSE(page->webView()->isLoading());
        EXPECT_EQ(page->webView()->url(), "") << "nothing was asked of the web view";
        EXPECT_EQ(page->webView()->text(), "");
        EXPECT_TRUE(driver->expectText(QMWebViewController::kRefusedAddressMessage));
    }
    // Read after the loop, so the zero covers all the addresses together.
    EXPECT_EQ(server.requestCount(), 0u);
    expectScreenshot("web-page-refused", {QMWebViewController::kRefusedAddressMessage});
}

TEST_F(WebPage, WithoutATitleTheBarShowsNone)
{
    server.route("p", FakeAnswer::raw("<p>x</p>"));
    auto page = open(server.baseURL() + "/p");
    // With an empty title no title view is made at all, rather than a label without text.
    EXPECT_EQ(page->navigationItem()->titleView(), nullptr);
    EXPECT_EQ(page->webView()->frame().height(), 667 - 64) << "64 pt shorter whatever the bar's height";
}
