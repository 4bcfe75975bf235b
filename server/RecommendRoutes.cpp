// The recommendation tab of the demo server: one page per channel ("tab_type" 3
// featured, 1 male, 2 fan fiction) with banners of every kind, announcements, modules
// of each type with each right button, a prefecture block of three tiles and the lists
// of new and updated books, all drawn from the demo library. The banner and tile
// pictures and the page a banner opens are served over GET below "/demo/".
#include "server/BookPictures.h"
#include "server/DemoRoutes.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <array>
#include <string>

namespace server {

namespace {

using nlohmann::json;

// `tab` holds the number getIndexList puts in front of carousel and module ids and into banner
// paths, so the ids of two channels never meet.
struct Channel {
    std::string tab;
    std::string name; // shown in module titles
};

// Any value other than "1" or "2", a missing field included, falls back to the featured channel,
// so `tab` is one of three known texts.
Channel channelOf(const std::string& tabType)
{
    if (tabType == "1") return {"1", "男频"};
    if (tabType == "2") return {"2", "同人"};
    return {"3", "精选"};
}

// The books of the library from `first` on, wrapping round, at most `count`.
json books(const DemoService& service, size_t first, size_t count)
{
    const auto& all = service.library().books();
    json list = json::array();
    // Capping at the library's size keeps a book from being listed twice, and an empty library
    // never reaches the modulo. With 5 books, first 3 and count 4 the indexes are 3, 4, 0, 1.
    for (size_t i = 0; i < std::min(count, all.size()); ++i) list.push_back(service.bookInfo(all[(first + i) % all.size()]));
    return list;
}

// Wraps as books() does, so the same index names the same book in both; an empty library gives an
// empty id.
std::string bookIdAt(const DemoService& service, size_t index)
{
    const auto& all = service.library().books();
    return all.empty() ? std::string() : all[index % all.size()].bookId;
}

Envelope getIndexList(DemoService& service, const DemoService::Call& call)
{
    const Channel channel = channelOf(call.field("tab_type"));
    const std::string base = service.baseURL();
    const std::string& tab = channel.tab;
    // Offset into the library: 0 for featured, 1 for male, 2 for fan fiction, so the channels open
    // with different books although they share one library.
    const size_t shift = tab == "1" ? 1 : (tab == "2" ? 2 : 0);

    // Each banner shows what it opens: the book's cover and title, the page's or the
    // list's name.
    json carousels = json::array();
    const auto& all = service.library().books();
    const std::string bookBanner = all.empty() ? std::string() : BookPictures::carouselURL(base, all[shift % all.size()]);
    // "carousel_type" tells which target is filled: "0" a book id, "1" a page address, "2" a list
    // id. The other targets are sent as empty texts rather than left out.
    carousels.push_back({{"carousel_id", tab + "1"}, {"carousel_type", "0"},
                         {"carousel_cover", bookBanner},
                         {"book_id", bookIdAt(service, shift)}, {"book_list", ""}, {"list_id", ""}, {"page_url", ""}});
    carousels.push_back({{"carousel_id", tab + "2"}, {"carousel_type", "1"},
                         {"carousel_cover", base + "/demo/banner/" + tab + "-2.png"},
                         {"book_id", ""}, {"book_list", ""}, {"list_id", ""}, {"page_url", base + "/demo/page/notice.html"}});
    carousels.push_back({{"carousel_id", tab + "3"}, {"carousel_type", "2"},
                         {"carousel_cover", base + "/demo/banner/" + tab + "-3.png"},
                         {"book_id", ""}, {"book_list", ""}, {"list_id", "1"}, {"page_url", ""}});

    json trumpets = json::array();
    trumpets.push_back({{"trumpet_type", "1"}, {"introduce", channel.name + "新书上架，快来看看"},
                        {"book_id", bookIdAt(service, shift + 1)}, {"page_url", ""}});
    trumpets.push_back({{"trumpet_type", "2"}, {"introduce", "阅读活动进行中，点此了解详情"}, {"book_id", ""},
                        {"page_url", base + "/demo/page/notice.html"}});

    json modules = json::array();
    modules.push_back({{"module_type", "1"}, {"module_id", tab + "01"}, {"module_title", channel.name + "热门"},
                       {"module_introduce", "编辑力荐"}, {"right_button_type", "more"},
                       {"pic_book_list", books(service, shift, 4)}});
    // The module with the button "tab1" is left out on tab 1 and the one with "tab2" on tab 2, so
    // neither channel points to itself. Featured gets all four module types, the other two get
    // three.
    if (tab != "1")
        modules.push_back({{"module_type", "2"}, {"module_id", tab + "02"}, {"module_title", "男生爱看"},
                           {"module_introduce", ""}, {"right_button_type", "tab1"},
                           {"pic_book_info", books(service, shift + 1, 1).at(0)},
                           {"txt_book_list", books(service, shift + 2, 2)}});
    if (tab != "2")
        modules.push_back({{"module_type", "3"}, {"module_id", tab + "03"}, {"module_title", "同人佳作"},
                           {"module_introduce", "同好推荐"}, {"right_button_type", "tab2"},
                           {"pic_book_list", books(service, shift + 2, 3)},
                           {"des_book_list", books(service, shift, 2)}});
    json tiles = json::array();
    const std::array<std::pair<const char*, const char*>, 3> names = {
        {{"完本精品", "一口气读完"}, {"免费专区", "好书不花钱"}, {"短篇速读", "十分钟一本"}}};
    // The tile's number, counted from 1, is both its list id and its picture's name.
    // recommendResource accepts 1 to 3 only, so a fourth tile needs a wider range there too.
    for (size_t i = 0; i < names.size(); ++i)
        tiles.push_back({{"module_title", names[i].first}, {"module_introduce", names[i].second},
                         {"module_pic", base + "/demo/tile/" + std::to_string(i + 1) + ".png"},
                         {"list_id", std::to_string(i + 1)}});
    modules.push_back({{"module_type", "4"}, {"module_id", tab + "04"}, {"module_title", "专区"},
                       {"special_module_list", tiles}});

    return Envelope::success({{"carousel_list", carousels},
                              {"trumpet_list", trumpets},
                              {"module_list", modules},
                              {"new_book_list", books(service, shift + 1, 4)},
                              {"up_book_list", books(service, shift, 4)}});
}

// A banner of a page or a list: its name and a line about it, on the channel's colour.
std::optional<std::string> bannerPicture(int channel, int index)
{
    // The caller lets only 2 and 3 through, so everything but 2 is the list banner. The last
    // argument differs for each pair: channel 1 gives 9 and 10, channel 3 gives 23 and 24.
    if (index == 2) return BookPictures::wordsBannerPNG("阅读活动", "每天阅读满三十分钟，即可领取阅读奖励", channel * 7 + 2);
    return BookPictures::wordsBannerPNG("完本精品", "一口气读完的好书", channel * 7 + 3);
}

// A prefecture tile's picture: a round badge, 90 x 90 pixels.
std::optional<std::string> tilePicture(int index)
{
    static const std::array<ui::Color, 3> colours = {ui::Color::rgba(0.98, 0.55, 0.25, 1),
                                                     ui::Color::rgba(0.30, 0.68, 0.90, 1),
                                                     ui::Color::rgba(0.55, 0.45, 0.85, 1)};
    const ui::Color colour = colours[static_cast<size_t>(index % 3)];
    // Drawn in a 45 by 45 space at scale 2, which makes the 90 pixels; the shapes' coordinates are
    // in the unscaled space.
    auto image = ui::ImageRenderer::render({45, 45}, 2, [&](ui::GraphicsContext& g) {
        g.fillEllipse({0, 0, 45, 45}, colour);
        g.fillRoundedRect({12, 14, 21, 17}, 2, ui::Color::rgba(1, 1, 1, 0.9));
    });
    return image ? image->pngData() : std::nullopt;
}

constexpr const char* kNoticePage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>阅读活动</title></head>
<body><h1>阅读活动</h1><p>每天阅读满三十分钟，即可领取阅读奖励。</p><p>活动期间新书限时免费。</p></body></html>
)";

// A number of one or two digits, or -1.
int smallNumber(std::string_view text)
{
    // The limit of two digits keeps the value at 99 or below, so the sum cannot overflow. "07"
    // gives 7; an empty text, a sign or a letter gives -1, which the callers' range checks reject.
    if (text.empty() || text.size() > 2) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// No login is asked for, which works because getIndexList reads only the "tab_type" field and
// never the call's reader.
std::vector<DemoService::Route> recommendRoutes()
{
    return {{"bookcity/get_index_list", DemoService::Login::NotNeeded, getIndexList}};
}

// Expects the path without its leading slash and answers nothing for a path it does not know. The
// fixed page is matched first, since everything after it must end in ".png". "demo/banner/3-2.png"
// is cut to "3-2", which gives channel 3 and index 2.
std::optional<DemoResource> recommendResource(std::string_view path)
{
    if (path == "demo/page/notice.html") return DemoResource{"text/html; charset=utf-8", kNoticePage};
    constexpr std::string_view banner = "demo/banner/", tile = "demo/tile/", png = ".png";
    if (!path.ends_with(png)) return std::nullopt;
    path.remove_suffix(png.size());
    if (path.starts_with(banner)) {
        path.remove_prefix(banner.size());
        const auto dash = path.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        const int channel = smallNumber(path.substr(0, dash)), index = smallNumber(path.substr(dash + 1));
        // Index 1 is refused because a channel's first banner shows a book and takes its address
        // from BookPictures::carouselURL, not from here.
        if (channel < 0 || index < 2 || index > 3) return std::nullopt;
        if (auto bytes = bannerPicture(channel, index)) return DemoResource{"image/png", std::move(*bytes)};
        return std::nullopt;
    }
    if (path.starts_with(tile)) {
        path.remove_prefix(tile.size());
        const int index = smallNumber(path);
        // Tile addresses count from 1 and tilePicture's colours from 0, hence the step down by one
        // below.
        if (index < 1 || index > 3) return std::nullopt;
        if (auto bytes = tilePicture(index - 1)) return DemoResource{"image/png", std::move(*bytes)};
    }
    return std::nullopt;
}

} // namespace server
