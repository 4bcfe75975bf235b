/*
 * Chooses the guide's image names for a screen and turns such a name into an image. A name the
 * bundle holds gives the bundle's image; for another, page size and page number are read back out
 * of the name and the page is painted at that size. The name is the only thing passed between the
 * two steps, so the format built by imageNamesForDevice must stay the one imageNamed scans.
 * Painting puts one of four scenes inside a shared rectangle on the tinted part, then sets the
 * title and line beneath it from the page table.
 */
#include "frame/root/TJGuidePictures.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/ui/base/Font.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::vector<std::string> TJGuidePictures::imageNamesForDevice(bool isPad, double width, double height)
{
    // The exact matches expect portrait sizes; 568 by 320 matches none and its height of 320 gives
    // the 480 set. The fallback limits are the midpoints between neighbouring heights, rounded
    // down: 568 and 667 meet at 617.5, hence 617. A height of 812 passes all three limits and gets
    // the 736 set.
    std::string prefix;
    if (isPad) {
        prefix = "iPad_768x1024";
    } else if (width == 320 && height == 480) {
        prefix = "iPhone_320x480";
    } else if (width == 320 && height == 568) {
        prefix = "iPhone_320x568";
    } else if (width == 375 && height == 667) {
        prefix = "iPhone_375x667";
    } else if (width == 414 && height == 736) {
        prefix = "iPhone_414x736";
    } else {
        // Any other phone: the set whose height is nearest, so the guide can still end.
        if (height <= 524) prefix = "iPhone_320x480";
        else if (height <= 617) prefix = "iPhone_320x568";
        else if (height <= 701) prefix = "iPhone_375x667";
        else prefix = "iPhone_414x736";
    }
    std::vector<std::string> names;
    // Names count from 1, while the page table counts from 0; imageNamed takes the 1 off again.
    for (int i = 1; i <= kPictureCount; ++i) names.push_back(prefix + "_" + std::to_string(i));
    return names;
}

ui::Image::Ptr TJGuidePictures::imageNamed(const std::string& name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    // "<kind>_<w>x<h>_<n>"
    int w = 0, h = 0, n = 0;
    // Room for the 15 letters the scan allows and the closing zero.
    char kind[16] = {};
    // "iPhone_375x667_2" yields 375, 667 and 2. The letters are matched to get past them and are
    // not used afterwards.
    if (std::sscanf(name.c_str(), "%15[a-zA-Z]_%dx%d_%d", kind, &w, &h, &n) != 4) return nullptr;
    // The page number has to be checked here because drawPicture wraps its index: page 5 would
    // come back as the first picture. The size limit bounds the bitmap to 4096 pixels a side at
    // scale 2.
    if (n < 1 || n > kPictureCount || w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
    const double scale = ns::Device::current().scale() > 0 ? ns::Device::current().scale() : 1;
    // The scale is capped at 2 to bound memory: a 375 by 667 page on a screen of scale 3 is drawn
    // at 750 by 1334 pixels, not 1125 by 2001.
    auto image = drawPicture(n - 1, ui::Size{static_cast<double>(w), static_cast<double>(h)}, std::min(scale, 2.0));
    return image ? image->withName(name) : nullptr;
}

namespace {

// What each guide page introduces: its title, the line under it and the scene drawn
// above them, in the order a new reader meets them.
struct GuidePage {
    const char* title;
    const char* line;
    // Fills the upper part of the page, and also colours the shelf's download arrow and the
    // store's first rank number.
    ui::Color tint;
};
// The row order is tied to the switch in drawPicture: the same index picks the words here and the
// scene there, so a moved row needs its case moved too.
const GuidePage kGuidePages[TJGuidePictures::kPictureCount] = {
    {"书架", "好书放上书架，分架收藏，下载后离线也能读", ui::Color::hex(0x67B346)},
    {"阅读", "段落间贴化作弹幕飞过书页，读到哪里聊到哪里", ui::Color::hex(0x3E4650)},
    {"书城", "推荐、排行与搜索，一本好书总能找到", ui::Color::hex(0xEC9A40)},
    {"社区", "写书评、发帖子、关注书友，和大家一起读", ui::Color::hex(0x4C8CCC)},
};

void drawWords(ui::GraphicsContext& g, const std::string& words, ui::Rect box, double size, bool bold, ui::Color color)
{
    text::TextAttributes attributes;
    attributes.font = bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size);
    attributes.foregroundColor = color;
    text::ParagraphStyle paragraph;
    // Centres across the box only. Callers place the words vertically by moving the top of the box
    // down.
    paragraph.alignment = text::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    text::Framesetter(text::AttributedString(words, attributes)).frame(box).draw(g);
}

// Grey lines of text across `box`, `count` of them.
void drawLines(ui::GraphicsContext& g, ui::Rect box, int count, double step)
{
    // The height of the box is not read, so callers pass 0. Count and step alone set the depth: 7
    // lines at a step of 40 end 254 below the top.
    for (int i = 0; i < count; ++i) {
        // The third line of each group of three is cut to 60 percent, like the end of a paragraph.
        const double width = box.size.width * (i % 3 == 2 ? 0.6 : 1.0);
        g.fillRoundedRect({box.origin.x, box.origin.y + i * step, width, step * 0.35}, step * 0.17, ui::Color::white(0.82));
    }
}

// The shelf: a row of book spines on a board, one with the download arrow.
void drawShelf(ui::GraphicsContext& g, ui::Rect r, ui::Color tint)
{
    const ui::Color spines[] = {ui::Color::hex(0xE2574C), ui::Color::hex(0x4C8CCC), ui::Color::hex(0xF2C14E),
                                ui::Color::hex(0x8E6BBF), ui::Color::hex(0x2A9D8F)};
    // Five spines at 1.1 widths apart, starting at 0.75, end at 6.15 of the 7 widths, so the row
    // stays inside the scene.
    const double bw = r.size.width / 7, bh = r.size.height * 0.7;
    for (int i = 0; i < 5; ++i) {
        const double h = bh * (0.8 + 0.05 * (i % 3));
        // Adding h to this top gives 0.8 of the scene height for any spine, which is the top of
        // the board, so books of different heights stand level.
        const ui::Rect spine{r.origin.x + bw * (0.75 + i * 1.1), r.origin.y + bh - h + r.size.height * 0.1, bw, h};
        g.fillRoundedRect(spine, 3, spines[i]);
        g.fillRect({spine.origin.x + 3, spine.origin.y + h * 0.15, bw - 6, 3}, ui::Color::white(1, 0.8));
    }
    g.fillRoundedRect({r.origin.x, r.origin.y + r.size.height * 0.8, r.size.width, r.size.height * 0.06}, 2,
                      ui::Color::hex(0x8B5A2B));
    // The download badge.
    const double d = r.size.height * 0.28;
    const ui::Rect badge{r.origin.x + r.size.width - d * 1.1, r.origin.y, d, d};
    g.fillEllipse(badge, ui::Color::white());
    const double cx = badge.origin.x + d / 2, top = badge.origin.y + d * 0.22, bottom = badge.origin.y + d * 0.72;
    g.strokeLine({cx, top}, {cx, bottom}, ui::StrokeStyle::rounded(tint, 3));
    g.strokePolyline({{cx - d * 0.18, bottom - d * 0.18}, {cx, bottom}, {cx + d * 0.18, bottom - d * 0.18}},
                     ui::StrokeStyle::rounded(tint, 3));
}

// A page of the reader with bullet comments flying over it.
void drawReader(ui::GraphicsContext& g, ui::Rect r)
{
    const ui::Rect page{r.origin.x + r.size.width * 0.1, r.origin.y, r.size.width * 0.8, r.size.height};
    g.fillRoundedRect(page, 6, ui::Color::hex(0xF6F1E3));
    drawLines(g, {page.origin.x + 14, page.origin.y + 18, page.size.width - 28, 0}, 7, page.size.height / 8.5);
    const char* bullets[] = {"好诗，收藏了", "意境太美了", "前排围观"};
    for (int i = 0; i < 3; ++i) {
        // The bubbles start at 0.16, 0.46 and 0.76 of the page height, so the last ends at 0.90,
        // still on the page.
        const double y = page.origin.y + page.size.height * (0.16 + 0.3 * i);
        // The middle bubble is shifted right; 0.35 plus its width of 0.55 keeps it within the
        // page.
        const double x = page.origin.x + (i == 1 ? page.size.width * 0.35 : page.size.width * 0.08);
        const ui::Rect bubble{x, y, page.size.width * 0.55, page.size.height * 0.14};
        g.fillRoundedRect(bubble, bubble.size.height / 2, ui::Color::rgba(0, 0, 0, 0.55));
        drawWords(g, bullets[i], {bubble.origin.x, bubble.origin.y + bubble.size.height * 0.18, bubble.size.width,
                                  bubble.size.height}, bubble.size.height * 0.5, false, ui::Color::white());
    }
}

// The store: a search bar over a ranking of three books.
void drawStore(ui::GraphicsContext& g, ui::Rect r, ui::Color tint)
{
    const double barH = r.size.height * 0.16;
    g.fillRoundedRect({r.origin.x, r.origin.y, r.size.width, barH}, barH / 2, ui::Color::white());
    drawWords(g, "搜索书名或作者", {r.origin.x, r.origin.y + barH * 0.2, r.size.width, barH}, barH * 0.45, false,
              ui::Color::white(0.6));
    // The search bar and the gap under it take 1.3 bar heights, and the three rows share the rest:
    // a scene 200 high has a bar of 32 and rows of 52.8.
    const double rowH = (r.size.height - barH * 1.3) / 3;
    const ui::Color covers[] = {ui::Color::hex(0xE2574C), ui::Color::hex(0x4C8CCC), ui::Color::hex(0x8E6BBF)};
    for (int i = 0; i < 3; ++i) {
        const double y = r.origin.y + barH * 1.3 + i * rowH;
        g.fillRoundedRect({r.origin.x, y + 4, r.size.width, rowH - 8}, 6, ui::Color::white());
        drawWords(g, std::to_string(i + 1), {r.origin.x + 4, y + rowH * 0.22, rowH * 0.6, rowH}, rowH * 0.4, true,
                  i == 0 ? tint : ui::Color::white(0.5));
        g.fillRect({r.origin.x + rowH * 0.7, y + 10, rowH * 0.5, rowH - 20}, covers[i]);
        // The text starts right of the cover, which ends at 1.2 row heights, and stops a quarter
        // of a row height before the card's edge.
        drawLines(g, {r.origin.x + rowH * 1.35, y + rowH * 0.3, r.size.width - rowH * 1.6, 0}, 2, rowH * 0.3);
    }
}

// The community: two readers talking in bubbles.
void drawCommunity(ui::GraphicsContext& g, ui::Rect r)
{
    const double a = r.size.height * 0.22;
    const char* words[] = {"这首写得真好", "同感，已经抄下来了"};
    const ui::Color faces[] = {ui::Color::hex(0xF5C6D6), ui::Color::hex(0xC6DDF5)};
    for (int i = 0; i < 2; ++i) {
        const bool right = i == 1;
        const double y = r.origin.y + r.size.height * (0.08 + 0.48 * i);
        const double ax = right ? r.origin.x + r.size.width - a : r.origin.x;
        g.fillEllipse({ax, y, a, a}, faces[i]);
        g.fillEllipse({ax + a * 0.3, y + a * 0.15, a * 0.4, a * 0.4}, ui::Color::white());
        // Leaves room for the face and a gap on either side: the left speaker's bubble starts at
        // 1.3 face widths, the right speaker's ends 0.4 of one before the face.
        const double bw = r.size.width - a * 1.4;
        const ui::Rect bubble{right ? r.origin.x : r.origin.x + a * 1.3, y, bw, a};
        g.fillRoundedRect(bubble, 10, ui::Color::white());
        drawWords(g, words[i], {bubble.origin.x, bubble.origin.y + a * 0.28, bw, a}, a * 0.32, false, ui::Color::hex(0x333333));
    }
}

} // namespace

ui::Image::Ptr TJGuidePictures::drawPicture(int index, ui::Size size, double scale)
{
    // The remainder keeps the sign of a negative index, so the count is added and the remainder
    // taken again: -1 gives 3, and 5 gives 1.
    const GuidePage& page = kGuidePages[((index % kPictureCount) + kPictureCount) % kPictureCount];
    return ui::ImageRenderer::render(size, scale, [&](ui::GraphicsContext& g) {
        const double w = size.width, h = size.height;
        // The tinted upper part holds the scene; the words stand on white below it
        // (the middle of the picture is plain tint).
        g.fillRect({0, 0, w, h}, ui::Color::white());
        g.fillRect({0, 0, w, h * kTintedPart}, page.tint);
        // Ends at 0.44 of the height, inside the tinted part that reaches 0.56. The scenes use
        // white shapes, which would vanish on the white below.
        const ui::Rect scene{w * 0.14, h * 0.1, w * 0.72, h * 0.34};
        switch (((index % kPictureCount) + kPictureCount) % kPictureCount) {
        case 0: drawShelf(g, scene, page.tint); break;
        case 1: drawReader(g, scene); break;
        case 2: drawStore(g, scene, page.tint); break;
        default: drawCommunity(g, scene); break;
        }
        // Taken from the shorter side so that wide pages do not get oversized words; 375 by 667
        // gives a title of about 32 and a line of about 14.
        const double titleSize = std::min(w, h) * 0.085;
        drawWords(g, page.title, {0, h * 0.62, w, titleSize * 1.6}, titleSize, true, ui::Color::hex(0x333333));
        drawWords(g, page.line, {w * 0.08, h * 0.62 + titleSize * 1.9, w * 0.84, titleSize * 2.4}, titleSize * 0.45, false,
                  ui::Color::hex(0x777777));
    });
}

std::string TJGuidePictures::title(int index)
{
    // Wraps as drawPicture does, so the title belongs to the picture for the same index.
    return kGuidePages[((index % kPictureCount) + kPictureCount) % kPictureCount].title;
}
