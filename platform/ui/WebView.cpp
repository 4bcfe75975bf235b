/*
 * Fetches a page over HTTP and shows it as plain text in a label inside a scroll view, without
 * scripts, styles or images. loadRequest checks the address, ends the load under way and starts a
 * new one under a fresh generation number. The answer is turned into text and a title by the
 * static HTML helpers, and showPage puts them on screen before the delegate hears of the finish.
 * The helpers make one forward scan that skips tags and decodes entities, with no document tree
 * behind it. Label and scroll view are made by ensureSubviews, which may be called repeatedly.
 */
#include "platform/ui/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdint>

namespace ui {

namespace {

// Blank border around the text; layoutSubviews counts it twice per axis, once for each side.
constexpr double kTextMargin = 8;

// Changes A to Z and nothing else, whatever the locale, so the bytes of UTF-8 sequences pass
// through untouched.
char lowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Maps byte for byte, so the result has the length of the input and an index found in it is valid
// in the original too. titleOfHTML and textOfHTML depend on this: they search the lowered copy and
// cut from the original.
std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerASCII);
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Appends one code point as one to four bytes. For example 0x20AC falls in the three-byte range
// and gives E2 82 AC.
void appendUTF8(std::string& out, std::uint32_t cp)
{
    // Zero, surrogates and values past the Unicode range have no valid use in the text, so the
    // replacement character stands in for them.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes the entity at `html[i]` ('&') into `out`; returns the length it took, 0
// when it is no entity we know (the '&' is then text).
std::size_t decodeEntity(std::string_view html, std::size_t i, std::string& out)
{
    auto semicolon = html.find(';', i + 1);
    // The semicolon must be at most 12 bytes after the '&', which keeps a plain '&' in a sentence
    // from pairing with a distant semicolon.
    if (semicolon == std::string_view::npos || semicolon - i > 12) return 0;
    std::string_view name = html.substr(i + 1, semicolon - i - 1);
    if (name.empty()) return 0;
    if (name[0] == '#') {
        bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        std::string_view digits = name.substr(hex ? 2 : 1);
        // Eight digits at most keep the sum below within 32 bits: the largest hex value is
        // FFFFFFFF, the largest decimal 99999999. Out-of-range code points are left to appendUTF8.
        if (digits.empty() || digits.size() > 8) return 0;
        std::uint32_t cp = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return 0;
            cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        }
        appendUTF8(out, cp);
        // The length counts both '&' and ';': for "&#8364;" the semicolon is at offset 6 and the
        // result is 7.
        return semicolon - i + 1;
    }
    // Names match by exact case, so "&AMP;" is not found here and stays as text.
    static const std::pair<std::string_view, std::string_view> known[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
        {"middot", "\u00B7"}, {"hellip", "\u2026"}, {"mdash", "\u2014"}, {"ndash", "\u2013"}, {"copy", "\u00A9"},
    };
    for (const auto& [entity, text] : known) {
        if (name == entity) {
            out.append(text);
            return semicolon - i + 1;
        }
    }
    return 0;
}

// Text with its entities decoded; white space left as it is.
std::string decodeEntities(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (std::size_t used = decodeEntity(text, i, out)) {
                // The loop's own ++i takes the last byte of the entity. Decoded output is not
                // scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
                i += used - 1;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Runs of white space become one space; the ends are trimmed.
std::string collapseSpaces(std::string_view text)
{
    std::string out;
    bool pending = false;
    for (char c : text) {
        if (isSpace(c)) {
            // A space is only noted here and written when a further word follows, which trims the
            // end; with nothing written yet it is not noted, which trims the start. " a  b " gives
            // "a b".
            pending = !out.empty();
            continue;
        }
        if (pending) out.push_back(' ');
        pending = false;
        out.push_back(c);
    }
    return out;
}

// Tags that end the current line of text, whether they open or close. The name must already be in
// lower case.
bool isBlockTag(std::string_view name)
{
    static const std::string_view blocks[] = {
        "address", "article", "aside", "blockquote", "body", "br", "dd", "div", "dl", "dt", "fieldset",
        "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr",
        "html", "li", "main", "nav", "ol", "p", "pre", "section", "table", "td", "th", "tr", "ul",
    };
    return std::find(std::begin(blocks), std::end(blocks), name) != std::end(blocks);
}

// Elements whose content is never shown as page text.
bool isHiddenContentTag(std::string_view name)
{
    return name == "script" || name == "style" || name == "head" || name == "title" || name == "noscript" ||
           name == "template";
}

// The end of the tag that starts at `i` ('<'): the index after its '>' (quotes
// respected), or npos when it never closes.
std::size_t tagEnd(std::string_view html, std::size_t i)
{
    // Holds the quote character that is open, or 0. In <a title="x>y"> the first '>' falls inside
    // quotes, so the tag ends at the second one.
    char quote = 0;
    for (std::size_t j = i + 1; j < html.size(); ++j) {
        char c = html[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return j + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

WebView::WebView(Rect frame) : View(frame)
{
}

WebView::~WebView()
{
    // The completion holds the view weakly, so an answer arriving after this point finds no view
    // and does nothing.
    if (m_task) m_task->cancel();
}

std::shared_ptr<WebView> WebView::create(Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<WebView>(frame);
    view->ensureSubviews();
    return view;
}

// Called from create, showPage and layoutSubviews, so each can count on both subviews. The label
// starts with m_text and has no line limit, since its height is measured in layoutSubviews.
void WebView::ensureSubviews()
{
    if (m_scrollView) return;
    m_scrollView = ScrollView::create({0, 0, bounds().width(), bounds().height()});
    m_label = Label::create();
    m_label->setNumberOfLines(0);
    m_label->setFont(Font::systemFontOfSize(16));
    m_label->setText(m_text);
    m_scrollView->addSubview(m_label);
    addSubview(m_scrollView);
}

bool WebView::isAllowedURL(std::string_view url)
{
    kMainQueue.check();
    std::string text = lowered(url.substr(0, std::min<std::size_t>(url.size(), 8)));
    std::string_view scheme;
    if (text.rfind("http://", 0) == 0) scheme = "http://";
    else if (text.rfind("https://", 0) == 0) scheme = "https://";
    else return false;
    return url.size() > scheme.size();
}

// Needs a view held by std::shared_ptr, because shared_from_this throws otherwise. The page on
// screen stays until a new one is ready, and a failed load leaves it in place, though m_url
// already names the new address.
void WebView::loadRequest(const std::string& url)
{
    kMainQueue.check();
    assert(ns::RunLoop::isMainThread());
    if (!isAllowedURL(url)) {
        // Refused before anything starts: the load under way (if any) goes on.
        failLater({WebViewErrorCode::UnsupportedURL, "WebView: only http and https pages open"});
        return;
    }
    stopLoading();
    m_url = url;
    // Marks the answer of this load. If the counter stands at 5, stopLoading makes it 6 and this
    // load gets 7; a following load gets 9, so an answer carrying 7 is dropped.
    std::uint64_t generation = ++m_loadGeneration;
    auto client = m_client ? m_client : net::HTTPClient::shared();
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Get;
    request.url = url;
    request.acceptableContentTypes = std::vector<std::string>{};
    request.maxBodyBytes = kMaxPageBytes;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    m_task = client->start(std::move(request), [weak, generation](net::HTTPResult result) {
        auto self = weak.lock();
        if (!self || generation != self->m_loadGeneration || result.wasCancelled()) return;
        // Cleared before the delegate is called, so a delegate that starts another load from its
        // callback keeps that load's task.
        self->m_task = nullptr;
        auto delegate = self->delegate();
        if (!result.succeeded()) {
            if (delegate) delegate->webViewDidFailLoad(*self, {WebViewErrorCode::LoadFailed, "WebView: " + result.error->message});
            return;
        }
        std::string type = result.response.mimeType();
        // An answer that names no type counts as text and is read as HTML below, as is each
        // accepted type but text/plain.
        bool isText = type.empty() || type.rfind("text/", 0) == 0 || type == "application/xhtml+xml";
        if (!isText) {
            if (delegate) delegate->webViewDidFailLoad(*self, {WebViewErrorCode::NotText, "WebView: the answer is no text page"});
            return;
        }
        const std::string& body = result.response.body;
        // Line breaks of a plain text answer collapse like other white space, so it shows as one
        // running paragraph with no title.
        if (type == "text/plain") self->showPage(collapseSpaces(body), {});
        else self->showPage(textOfHTML(body), titleOfHTML(body));
        if (delegate) delegate->webViewDidFinishLoad(*self);
    });
    // Sent once m_task is set, so a delegate that calls stopLoading from here cancels this load.
    if (auto delegate = this->delegate()) delegate->webViewDidStartLoad(*this);
}

void WebView::stopLoading()
{
    kMainQueue.check();
    // Raised before the cancel, so an answer delivered during cancel already counts as old and
    // reaches no delegate.
    ++m_loadGeneration;
    if (auto task = std::move(m_task)) task->cancel();
    m_task = nullptr;
}

// Reports from a later turn of the main loop, so the caller of loadRequest is not called back
// before it returns. The delegate is looked up at that time.
void WebView::failLater(WebViewError error)
{
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    ns::RunLoop::main()->post([weak, error = std::move(error)] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->delegate()) delegate->webViewDidFailLoad(*self, error);
    });
}

void WebView::showPage(std::string text, std::string title)
{
    m_text = std::move(text);
    m_title = std::move(title);
    ensureSubviews();
    m_label->setText(m_text);
    m_scrollView->setContentOffset({0, 0});
    // The new text has another height, so the label and the content size must be worked out again.
    setNeedsLayout();
}

void WebView::layoutSubviews()
{
    kMainQueue.check();
    ensureSubviews();
    Rect b = bounds();
    m_scrollView->setFrame({0, 0, b.width(), b.height()});
    // A view 320 wide leaves 304 for the text; one narrower than both margins gets 0 instead of a
    // negative width.
    double width = std::max(0.0, b.width() - 2 * kTextMargin);
    Size fits = m_text.empty() ? Size{width, 0} : m_label->sizeThatFits({width, 0});
    m_label->setFrame({kTextMargin, kTextMargin, width, fits.height});
    // The content is as wide as the view, so the page scrolls up and down only; a text 500 high
    // makes it 516 high.
    m_scrollView->setContentSize({b.width(), fits.height + 2 * kTextMargin});
}

std::string WebView::titleOfHTML(std::string_view html)
{
    kMainQueue.check();
    std::string lower = lowered(html);
    std::size_t open = lower.find("<title");
    while (open != std::string::npos) {
        // The name must end right after "<title", or a longer tag name that begins the same way
        // would be taken for it.
        char next = open + 6 < lower.size() ? lower[open + 6] : '\0';
        if (next == '>' || isSpace(next) || next == '/') break;
        open = lower.find("<title", open + 6);
    }
    if (open == std::string::npos) return {};
    std::size_t start = tagEnd(html, open);
    if (start == std::string_view::npos) return {};
    std::size_t close = lower.find("</title", start);
    // With no closing tag, the title runs to the end of the page.
    std::string_view inner = html.substr(start, close == std::string::npos ? std::string_view::npos : close - start);
    return collapseSpaces(decodeEntities(inner));
}

// For example "<p>Tom &amp; Ann</p><br>Hi" first becomes "\nTom & Ann\n\nHi" and then the two
// lines "Tom & Ann" and "Hi".
std::string WebView::textOfHTML(std::string_view html)
{
    kMainQueue.check();
    std::string lower = lowered(html);
    // First the words with block breaks marked as '\n', white space of the text made
    // plain spaces; then each line collapsed and the empty ones dropped.
    std::string raw;
    std::size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '<' && i + 1 < html.size()) {
            char next = html[i + 1];
            // Comments are tested before tags because they may hold '>' and quotes, which tagEnd
            // would misread. One that never closes swallows the rest.
            if (html.compare(i, 4, "<!--") == 0) {
                std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            bool closing = next == '/';
            // A '<' followed by none of these is text, as in "1 < 2". The casts are needed because
            // std::isalpha is undefined for negative char values.
            bool isTag = std::isalpha(static_cast<unsigned char>(next)) || next == '!' || next == '?' ||
                         (closing && i + 2 < html.size() && std::isalpha(static_cast<unsigned char>(html[i + 2])));
            if (isTag) {
                std::size_t end = tagEnd(html, i);
                if (end == std::string_view::npos) break; // an unfinished tag: the rest is no text
                std::size_t nameStart = i + (closing ? 2 : 1);
                std::size_t nameEnd = nameStart;
                while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) ++nameEnd;
                // Empty for "<!DOCTYPE html>" and the like, which are then skipped without a line
                // break.
                std::string name = lower.substr(nameStart, nameEnd - nameStart);
                i = end;
                if (!closing && isHiddenContentTag(name)) {
                    bool selfClosed = end >= 2 && html[end - 2] == '/';
                    if (!selfClosed) {
                        // Jumps straight to the closing tag, so a '<' inside a script is not read
                        // as markup. Without a closing tag the rest of the page is dropped.
                        std::size_t close = lower.find("</" + name, i);
                        i = close == std::string::npos ? html.size() : tagEnd(html, close);
                        if (i == std::string_view::npos) i = html.size();
                    }
                    continue;
                }
                if (isBlockTag(name)) raw.push_back('\n');
                continue;
            }
        }
        if (c == '&') {
            // Decoded straight into raw, which is not searched for tags again, so "&lt;p&gt;"
            // shows as the text "<p>".
            if (std::size_t used = decodeEntity(html, i, raw)) {
                i += used;
                continue;
            }
        }
        // A line break in the source is only white space in HTML, and '\n' in raw is kept for
        // block breaks.
        raw.push_back(isSpace(c) ? ' ' : c);
        ++i;
    }

    std::string out;
    std::size_t start = 0;
    // The bound includes raw.size(), where substr gives an empty line that is dropped; an empty
    // raw takes one pass and returns an empty text.
    while (start <= raw.size()) {
        std::size_t end = raw.find('\n', start);
        if (end == std::string::npos) end = raw.size();
        std::string line = collapseSpaces(std::string_view(raw).substr(start, end - start));
        if (!line.empty()) {
            if (!out.empty()) out.push_back('\n');
            out += line;
        }
        start = end + 1;
    }
    return out;
}

} // namespace ui
