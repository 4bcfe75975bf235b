/*
 * Loads pages from a fake server into a web view and checks which addresses are accepted, what the
 * delegate hears and in which order, and how HTML turns into plain text. The fixture puts the view
 * in the window with a recorder as its delegate. A typical test sets up a route, starts a load,
 * runs the loop until isLoading() is false, and then reads the recorder and the view. The
 * conversion from HTML is also tested directly through static functions, with no server.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "tests/platform/ui/PagesTest.h"

#include <chrono>
#include <string>
#include <vector>

using namespace ui;
using test::FakeAnswer;

namespace {

// Writes all callbacks into one list so that their order can be compared. The title is read inside
// the finish callback, so it has to be in place before the delegate is told.
class WebViewRecorder : public WebViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<WebViewError> errors;
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView& view) override { events.push_back("finish:" + view.title()); }
    void webViewDidFailLoad(WebView&, const WebViewError& error) override
    {
        events.push_back("fail");
        errors.push_back(error);
    }
};

class WebViews : public test::PagesTest {
protected:
    WebViews()
    {
        webView = WebView::create({0, 0, 320, 480});
        webView->setDelegate(recorder);
        window->addSubview(webView);
    }
    std::shared_ptr<WebView> webView;
    std::shared_ptr<WebViewRecorder> recorder = std::make_shared<WebViewRecorder>();
};

} // namespace

TEST_F(WebViews, RefusesEveryAddressThatIsNotHttpOrHttps)
{
    // The whole scheme must match, in any letter case: "httpx" merely begins like an accepted one.
    // Addresses with no scheme, and "http:/x" with no host, are refused too.
    const char* refused[] = {
        "file:///etc/passwd", "javascript:alert(document.cookie)", "ftp://127.0.0.1/file", "FILE:///etc/hosts",
        "data:text/html,<p>hi</p>", "httpx://127.0.0.1/", "", "page.html", "//127.0.0.1/page", "http:/x",
    };
    server.route("page", FakeAnswer::raw("<p>never</p>"));
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        recorder->events.clear();
        recorder->errors.clear();
        webView->loadRequest(address);
        // A refusal never becomes a load, so there is no "start" before the "fail". Running until
        // idle then shows that the failure is reported just once.
        EXPECT_FALSE(webView->isLoading());
        runUntilIdle();
        EXPECT_EQ(recorder->events, std::vector<std::string>{"fail"});
        ASSERT_EQ(recorder->errors.size(), 1u);
        EXPECT_EQ(recorder->errors[0].code, WebViewErrorCode::UnsupportedURL);
        EXPECT_EQ(webView->text(), "");
        EXPECT_EQ(webView->url(), "");
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(WebViews, ShowsThePagesTextAndTitle)
{
    server.route("setting/view_about", FakeAnswer::raw(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title> 关于 &amp; 我们 </title>"
        "<style>p { color: red; }</style><script>var s = '<p>hidden</p>';</script></head>"
        "<body><h1>折页阅读</h1>\n<p>第一段   文字&nbsp;和 &lt;标签&gt; &#x4E2D;&#25991;</p>"
        "<!-- a comment <p>no</p> --><p>second<br>line <a href=\"x?a=1&b=2\" title=\"a > b\">link</a></p></body></html>"));
    webView->loadRequest(url("setting/view_about"));
    EXPECT_TRUE(webView->isLoading());
    EXPECT_EQ(recorder->events, std::vector<std::string>{"start"}) << "the start is told at once";
    runUntil([&] { return !webView->isLoading(); });
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish:关于 & 我们"}));
    // Block tags and br become line breaks, runs of white space shrink to one space, and entities
    // are decoded, with both &#x4E2D; and &#25991; giving one character each. Tags inside the
    // script string or the comment must not count, nor may the ">" in the quoted title attribute
    // end its tag.
    EXPECT_EQ(webView->text(), "折页阅读\n第一段 文字 和 <标签> 中文\nsecond\nline link");
    EXPECT_EQ(webView->url(), url("setting/view_about"));
    EXPECT_EQ(server.lastRequestTo("setting/view_about")->method, "GET");

    // The text sits in the scrolling view, as tall as it needs.
    window->layoutIfNeeded();
    EXPECT_GT(webView->scrollView()->contentSize().height, 0);
    bool found = false;
    // Looks for the text in any subview, so the test does not depend on how the scroll view
    // arranges its content.
    for (const auto& v : webView->scrollView()->subviews()) found = found || v->displayedText() == webView->text();
    EXPECT_TRUE(found);
}

TEST_F(WebViews, AFailedLoadIsReported)
{
    server.route("gone", FakeAnswer::raw("missing").withStatus(404));
    server.route("picture", FakeAnswer::raw(pngOf(Color::black())).withContentType("image/png"));
    // The two failures differ: a 404 fails even though its body is readable text, while the
    // picture arrives well but has a content type that cannot be shown as text.
    for (const auto& [path, code] : {std::pair{"gone", WebViewErrorCode::LoadFailed}, std::pair{"picture", WebViewErrorCode::NotText}}) {
        SCOPED_TRACE(path);
        recorder->events.clear();
        recorder->errors.clear();
        webView->loadRequest(url(path));
        runUntil([&] { return !webView->isLoading(); });
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail"}));
        EXPECT_EQ(recorder->errors.at(0).code, code);
        EXPECT_EQ(webView->text(), "");
    }
}

TEST_F(WebViews, ANewLoadReplacesTheOneUnderWay)
{
    server.route("slow", FakeAnswer::raw("<p>slow page</p>").withDelay(std::chrono::milliseconds(200)));
    server.route("fast", FakeAnswer::raw("<p>fast page</p>"));
    webView->loadRequest(url("slow"));
    webView->loadRequest(url("fast"));
    runUntil([&] { return !webView->isLoading(); });
    runUntilIdle();
    // The replaced load ends silently, with neither a finish nor a failure. The last entry has
    // nothing after the colon because the fast page has no title.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "start", "finish:"}));
    EXPECT_EQ(webView->text(), "fast page");
}

TEST_F(WebViews, ARefusedAddressLeavesThePageShown)
{
    server.route("page", FakeAnswer::raw("<p>kept</p>"));
    webView->loadRequest(url("page"));
    runUntil([&] { return !webView->isLoading(); });
    webView->loadRequest("javascript:document.body.innerHTML=''");
    runUntilIdle();
    // The address is checked before the current page is cleared, so a refusal leaves both text and
    // address as they were.
    EXPECT_EQ(webView->text(), "kept");
    EXPECT_EQ(webView->url(), url("page"));
}

TEST(WebViewText, HTMLBecomesPlainText)
{
    struct Case {
        const char* html;
        const char* text;
    };
    // A "<" that does not open a tag stays as text, and so do unknown entities and those without a
    // semicolon. Zero, the surrogate D800 and 1114112, one past the last code point 10FFFF, become
    // the replacement character, EF BF BD in UTF-8. An unfinished tag or an unclosed script
    // swallows the rest.
    const Case cases[] = {
        {"plain  text\n\twith   spaces", "plain text with spaces"},
        {"a < b and c > d", "a < b and c > d"},
        {"AT&T &unknown; &amp &#0; &#xD800; &#1114112;", "AT&T &unknown; &amp \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"<P>One</P><DIV>Two</DIV><SCRIPT>x</SCRIPT>Three", "One\nTwo\nThree"},
        {"<ul><li>一</li><li>二</li></ul>", "一\n二"},
        {"before <b>bold</b> after", "before bold after"},
        {"text <unfinished tag", "text"},
        {"<script>never closed", ""},
        {"<img src=\"a.png\" alt='x>y'>after", "after"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(WebView::textOfHTML(c.html), c.text);
    }
    // Entities are decoded after the tags have been found, so the "<b>" they produce stays in the
    // title as text.
    EXPECT_EQ(WebView::titleOfHTML("<html><head><TITLE>A &lt;b&gt;\n title</TITLE></head></html>"), "A <b> title");
    // The tag name must match as a whole; "titles" only begins like it.
    EXPECT_EQ(WebView::titleOfHTML("<titles>no</titles>"), "");
    EXPECT_EQ(WebView::titleOfHTML("<p>none</p>"), "");
}

TEST_F(WebViews, ThePageTextIsDrawn)
{
    server.route("page", FakeAnswer::raw("<h1>折页阅读</h1><p>第一段文字</p>"));
    webView->setBackgroundColor(Color::white());
    webView->loadRequest(url("page"));
    runUntil([&] { return !webView->isLoading(); });
    // The text gets its place in the layout pass, so this has to run before the capture.
    window->layoutIfNeeded();
    auto shot = render::Renderer::captureWindow(*window, 1);
    ASSERT_TRUE(shot);
    // Dark text pixels in the first lines, none far below the text.
    auto darkIn = [&](int y0, int y1) {
        // On the white background the red channel alone is enough to tell dark text from the page.
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 320; ++x) dark += shot->pixelAt(x, y).red < 0.5 ? 1 : 0;
        return dark;
    };
    // The limit is low on purpose of the check: it asks for visible text, not for exact glyph
    // shapes. Rows 300 to 399 still lie inside the 480 high view, so they must be blank page.
    EXPECT_GT(darkIn(0, 60), 20);
    EXPECT_EQ(darkIn(300, 400), 0);
}
