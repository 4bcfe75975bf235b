#pragma once
// The web view stand-in: loads one http or https page through the HTTP client and
// shows its text (tags dropped, a few entities decoded, white space collapsed, one
// line per block) in a scrolling label; the page's <title> is its title. Any other
// scheme (file:, javascript:, ftp: ...) is refused: the delegate hears a failure and
// nothing is requested or shown. A new load stops the one under way, which then
// reports nothing. Tells a weak delegate when a load starts, finishes or fails.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {
class HTTPClient;
class HTTPTask;
} // namespace net

namespace ui {

class Label;
class ScrollView;
class WebView;

enum class WebViewErrorCode {
    UnsupportedURL, // not http or https
    LoadFailed,     // the request brought no page
    NotText,        // the answer is no text page
};

struct WebViewError {
    WebViewErrorCode code = WebViewErrorCode::LoadFailed;
    std::string message;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoad(WebView&, const WebViewError&) {}
};

class WebView : public View {
public:
    // Bytes of a page at most; a longer answer fails.
    static constexpr std::size_t kMaxPageBytes = 8u << 20;

    explicit WebView(Rect frame = {});
    ~WebView() override;
    static std::shared_ptr<WebView> create(Rect frame = {});

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    // The client pages come through (default: the shared one).
    void setHTTPClient(std::shared_ptr<net::HTTPClient> client) { kMainQueue.check(); m_client = std::move(client); }

    // Starts loading `url`. The start is told at once; the finish or failure on the
    // main loop later. A refused address is told on the main loop as a failure.
    void loadRequest(const std::string& url);
    // Ends the load under way without a callback.
    void stopLoading();
    bool isLoading() const { kMainQueue.check(); return m_task != nullptr; }

    // The address of the page shown or loading; empty before the first load.
    const std::string& url() const { kMainQueue.check(); return m_url; }
    // The page's <title>, empty when it has none.
    const std::string& title() const { kMainQueue.check(); return m_title; }
    // The text shown.
    const std::string& text() const { kMainQueue.check(); return m_text; }
    // Pages are shown as text at the view's width, so this only records the wish.
    bool scalesPageToFit = false;

    // The scrolling view the text is in (made by create(), else at the first layout).
    const std::shared_ptr<ScrollView>& scrollView() const { kMainQueue.check(); return m_scrollView; }

    // The visible text of an HTML page, and its title.
    static std::string textOfHTML(std::string_view html);
    static std::string titleOfHTML(std::string_view html);
    static bool isAllowedURL(std::string_view url);

    void layoutSubviews() override;
    std::string className() const override { return "WebView"; }

private:
    void ensureSubviews();
    void showPage(std::string text, std::string title);
    void failLater(WebViewError error);

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<net::HTTPClient> m_client;
    std::shared_ptr<net::HTTPTask> m_task;
    std::uint64_t m_loadGeneration = 0;
    std::string m_url;
    std::string m_title;
    std::string m_text;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<Label> m_label;
    static constexpr ns::MainQueueChecker kMainQueue{"WebView"};
};

} // namespace ui
