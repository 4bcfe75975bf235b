// The category calls of the demo server: the books of one category narrowed by tags, an
// order and four filter groups (with the category's tags), and the books of one tag or
// one category in four kinds (1 by recommendations, 2 newest first, 3 finished, 4 free),
// page by page; and each category's icon, drawn in code. The orders by a count follow
// the books' figures (BookFigures.cpp), the highest first.
#include "server/DemoRoutes.h"

#include "server/CallFields.h"

#include "platform/ui/base/GraphicsContext.h"
#include "platform/ui/base/Image.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>

namespace server {

namespace {

using nlohmann::json;

constexpr std::string_view kIconPrefix = "/picture/category/";
constexpr std::string_view kCodeBadParameter = "300002";
constexpr std::string_view kTipBadParameter = "参数错误";

// A non-negative decimal field; `fallback` when it is missing, nothing when it is not a number.
std::optional<int64_t> checkedNumberField(const DemoService::Call& call, const std::string& name, int64_t fallback)
{
    const std::string text = call.field(name);
    if (text.empty()) return fallback;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::vector<std::string> tagsOf(const DemoBook& book)
{
    std::vector<std::string> tags;
    std::stringstream stream(book.tag);
    for (std::string tag; std::getline(stream, tag, ',');)
        if (!tag.empty()) tags.push_back(tag);
    return tags;
}

bool hasTag(const DemoBook& book, const std::string& tag)
{
    const auto tags = tagsOf(book);
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The books of a list, newest first when asked, else in the library's order.
void sortNewestFirst(std::vector<const DemoBook*>& books)
{
    std::stable_sort(books.begin(), books.end(), [](const DemoBook* a, const DemoBook* b) { return a->uptime > b->uptime; });
}

// The books of a list by one of their figures ("total_click", ...), the highest first.
void sortByFigure(const DemoService& service, std::vector<const DemoBook*>& books, std::string_view order)
{
    std::vector<std::pair<const DemoBook*, int64_t>> figures;
    for (const auto* book : books) figures.emplace_back(book, bookFigure(bookFigures(service, *book), order, "total").value_or(0));
    std::stable_sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (size_t i = 0; i < books.size(); ++i) books[i] = figures[i].first;
}

// One page of `books` as a "book_list" answer, `extra` beside it.
Envelope pageOf(DemoService& service, const DemoService::Call& call, const std::vector<const DemoBook*>& books,
                json extra = json::object())
{
    const auto page = checkedNumberField(call, "page", 0);
    auto count = checkedNumberField(call, "count", kDefaultPageCount);
    if (!page || !count) return Envelope::failure(kCodeBadParameter, kTipBadParameter);
    const int64_t size = std::clamp<int64_t>(*count == 0 ? kDefaultPageCount : *count, 1, kMaxPageCount);
    json list = json::array();
    const auto total = static_cast<int64_t>(books.size());
    if (*page <= total / size)
        for (int64_t i = *page * size; i < std::min(total, *page * size + size); ++i)
            list.push_back(service.bookInfo(*books[static_cast<size_t>(i)]));
    extra["book_list"] = list;
    return Envelope::success(std::move(extra));
}

// The "bookcity/get_filter_search_book_list" conditions, each optional.
Envelope filterSearchBookList(DemoService& service, const DemoService::Call& call)
{
    const std::string category = call.field("category_index");
    std::vector<const DemoBook*> books;
    json tagList = json::array();
    std::vector<std::string> seen;
    for (const auto& book : service.library().books()) {
        if (book.categoryIndex != category) continue;
        books.push_back(&book);
        for (const auto& tag : tagsOf(book))
            if (std::find(seen.begin(), seen.end(), tag) == seen.end()) {
                seen.push_back(tag);
                tagList.push_back({{"tag_name", tag}});
            }
    }

    // tags: a JSON array of {"tag", "filter"}; every tag must be the book's.
    if (const std::string text = call.field("tags"); !text.empty()) {
        const json tags = json::parse(text, nullptr, false);
        if (!tags.is_array()) return Envelope::failure(kCodeBadParameter, kTipBadParameter);
        for (const auto& entry : tags) {
            if (!entry.is_object() || !entry.contains("tag") || !entry["tag"].is_string())
                return Envelope::failure(kCodeBadParameter, kTipBadParameter);
            const std::string tag = entry["tag"].get<std::string>();
            std::erase_if(books, [&](const DemoBook* book) { return !hasTag(*book, tag); });
        }
    }
    // filter_word: 1 below 300 000 characters, 2 to 500 000, 3 to 1 000 000, 4 to 2 000 000, 5 above.
    if (!call.field("filter_word").empty()) {
        static const int64_t bounds[] = {0, 300000, 500000, 1000000, 2000000, INT64_MAX};
        const auto word = checkedNumberField(call, "filter_word", 0);
        if (!word || *word < 1 || *word > 5) return Envelope::failure(kCodeBadParameter, kTipBadParameter);
        std::erase_if(books, [&](const DemoBook* book) {
            return book->totalWordCount < bounds[*word - 1] || book->totalWordCount >= bounds[*word];
        });
    }
    // up_status: 0 serialising, 1 finished.
    if (!call.field("up_status").empty()) {
        const auto status = checkedNumberField(call, "up_status", 0);
        if (!status || *status > 1) return Envelope::failure(kCodeBadParameter, kTipBadParameter);
        std::erase_if(books, [&](const DemoBook* book) { return book->finished != (*status == 1); });
    }
    // is_paid: 0 free books only, 1 books with paid chapters only.
    if (!call.field("is_paid").empty()) {
        const auto paid = checkedNumberField(call, "is_paid", 0);
        if (!paid || *paid > 1) return Envelope::failure(kCodeBadParameter, kTipBadParameter);
        std::erase_if(books, [&](const DemoBook* book) { return book->isPaid() != (*paid == 1); });
    }
    // filter_uptime: updated within 3, 7, 15 or 30 days.
    if (!call.field("filter_uptime").empty()) {
        static const int64_t days[] = {3, 7, 15, 30};
        const auto window = checkedNumberField(call, "filter_uptime", 0);
        if (!window || *window < 1 || *window > 4) return Envelope::failure(kCodeBadParameter, kTipBadParameter);
        const std::string since = DemoLibrary::timeText(service.now() - days[*window - 1] * 86400);
        std::erase_if(books, [&](const DemoBook* book) { return book->uptime < since; });
    }
    if (const std::string order = call.field("order"); !order.empty()) {
        static const char* const orders[] = {"total_click", "uptime", "total_recommend", "total_favor", "total_yp",
                                             "total_tsukkomi"};
        if (std::find(std::begin(orders), std::end(orders), order) == std::end(orders))
            return Envelope::failure(kCodeBadParameter, kTipBadParameter);
        if (order == "uptime") sortNewestFirst(books);
        else sortByFigure(service, books, order);
    }
    return pageOf(service, call, books, {{"tag_list", tagList}});
}

// The books of `matches` in the kind `type` names.
Envelope kindList(DemoService& service, const DemoService::Call& call, const std::function<bool(const DemoBook&)>& matches)
{
    const auto type = checkedNumberField(call, "type", 1);
    if (!type || *type < 1 || *type > 4) return Envelope::failure(kCodeBadParameter, kTipBadParameter);
    std::vector<const DemoBook*> books;
    for (const auto& book : service.library().books()) {
        if (!matches(book)) continue;
        // 3: finished; 4: free of paid chapters.
        if (*type == 3 && !book.finished) continue;
        if (*type == 4 && book.isPaid()) continue;
        books.push_back(&book);
    }
    // 1: the most recommended first; 2: the newest first.
    if (*type == 1) sortByFigure(service, books, "total_recommend");
    if (*type == 2) sortNewestFirst(books);
    return pageOf(service, call, books);
}

Envelope tagBookList(DemoService& service, const DemoService::Call& call)
{
    const std::string tag = call.field("tag");
    return kindList(service, call, [&](const DemoBook& book) { return !tag.empty() && hasTag(book, tag); });
}

Envelope categoryBookList(DemoService& service, const DemoService::Call& call)
{
    const std::string category = call.field("category_index");
    return kindList(service, call, [&](const DemoBook& book) { return book.categoryIndex == category; });
}

} // namespace

std::vector<DemoService::Route> categoryRoutes()
{
    return {
        {"bookcity/get_filter_search_book_list", DemoService::Login::NotNeeded, filterSearchBookList},
        {"bookcity/get_tag_book_list", DemoService::Login::NotNeeded, tagBookList},
        {"bookcity/get_category_book_list", DemoService::Login::NotNeeded, categoryBookList},
    };
}

std::string categoryIconURL(std::string_view baseURL, std::string_view categoryIndex)
{
    return std::string(baseURL) + std::string(kIconPrefix) + std::string(categoryIndex) + ".png";
}

std::optional<std::string> categoryIconPNG(std::string_view path)
{
    if (!path.starts_with(kIconPrefix) || !path.ends_with(".png")) return std::nullopt;
    const std::string_view index = path.substr(kIconPrefix.size(), path.size() - kIconPrefix.size() - 4);
    // Plain indexes only.
    if (index.empty() || index.size() > 3 || !std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int number = 0;
    std::from_chars(index.data(), index.data() + index.size(), number);
    // A hue of the category's own on a rounded square, under a white stack of books.
    const double hue = std::fmod(number * 67.0, 360.0) / 360.0;
    const ui::Color color = ui::Color::rgba(0.45 + 0.35 * std::sin(hue * 6.283), 0.55 + 0.3 * std::sin(hue * 6.283 + 2.1),
                                            0.6 + 0.3 * std::sin(hue * 6.283 + 4.2), 1);
    auto image = ui::ImageRenderer::render({40, 40}, 2, [&](ui::GraphicsContext& g) {
        g.fillRoundedRect({0, 0, 40, 40}, 10, color);
        g.fillRect({10, 11, 6, 19}, ui::Color::white(0.95));
        g.fillRect({17, 14, 5, 16}, ui::Color::white(0.85));
        g.fillPolygon({{24, 14}, {28.5, 12.5}, {32, 28.5}, {27.5, 30}}, ui::Color::white(0.95));
    });
    return image ? image->pngData() : std::nullopt;
}

} // namespace server
