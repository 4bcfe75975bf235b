/*
 * Draws covers and banners as PNG bytes and finds the one a request path names. A path is first
 * reduced to a book id, which must be in the library before anything is drawn. Each picture goes
 * through one shared, locked map, so its painting code runs only when its key is not there yet. A
 * carousel banner asks for its book's cover on the way, which makes the map's lookup nest inside
 * itself.
 */
#include "server/BookPictures.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/ui/base/Font.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace server {

namespace {

// Used both to render and to read a finished cover back for the banner, so that the cover keeps
// its size in points.
constexpr double kScale = 2;

// A colour of the book's own, the same at every start: a hue from its id.
ui::Color bookColor(const DemoBook& book, double lightness)
{
    const auto hash = std::hash<std::string>{}(book.bookId);
    // The hue runs from 0 to just under 6, one unit for each sixth of the colour circle. With hash
    // % 360 = 90 it is 1.5, x is 0.275, and red 0.275 with green 0.55 is chosen below.
    const double hue = double(hash % 360) / 60.0;
    const double c = 0.55, x = c * (1 - std::abs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    // Shifts all three channels so that the highest and lowest lie evenly around `lightness`. At
    // 0.45 the shift is 0.175, and the example above ends as 0.45, 0.725, 0.175.
    const double m = lightness - c / 2;
    return ui::Color::rgba(std::clamp(r + m, 0.0, 1.0), std::clamp(g + m, 0.0, 1.0), std::clamp(b + m, 0.0, 1.0), 1);
}

void drawText(ui::GraphicsContext& g, const std::string& text, ui::Rect box, double size, ui::Color color,
              text::TextAlignment alignment)
{
    text::TextAttributes attributes;
    attributes.font = ui::Font::boldSystemFontOfSize(size);
    attributes.foregroundColor = color;
    text::ParagraphStyle paragraph;
    paragraph.alignment = alignment;
    attributes.paragraphStyle = paragraph;
    text::Framesetter(text::AttributedString(text, attributes)).frame(box).draw(g);
}

std::optional<std::string> png(ui::Size size, const std::function<void(ui::GraphicsContext&)>& paint)
{
    auto image = ui::ImageRenderer::render(size, kScale, paint);
    return image ? image->pngData() : std::nullopt;
}

// Made once per picture and kept: the library does not change while the server runs.
std::optional<std::string> cached(const std::string& key, const std::function<std::optional<std::string>()>& make)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> pictures;
    {
        std::lock_guard lock(mutex);
        if (auto it = pictures.find(key); it != pictures.end()) return it->second;
    }
    // Drawn with the lock released: a carousel's `make` calls coverPNG, which comes back here and
    // would lock the same mutex twice. A failed picture is not stored, so the next request tries
    // again.
    auto made = make();
    if (!made) return std::nullopt;
    std::lock_guard lock(mutex);
    // Two threads may have drawn the same picture meanwhile; emplace keeps the first, and both
    // return that one.
    return pictures.emplace(key, std::move(*made)).first->second;
}

std::optional<std::string> bookIdInPath(std::string_view path, std::string_view prefix)
{
    if (!path.starts_with(prefix) || !path.ends_with(".png")) return std::nullopt;
    // The 4 is the length of ".png". The subtraction can't go below zero, since both prefixes end
    // in "/", which the ending can't overlap. "/picture/cover/12.png" leaves "12".
    const std::string_view id = path.substr(prefix.size(), path.size() - prefix.size() - 4);
    if (id.empty() || id.size() > 20 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(id);
}

} // namespace

std::string BookPictures::coverURL(std::string_view baseURL, const DemoBook& book)
{
    return std::string(baseURL) + kCoverPrefix + book.bookId + ".png";
}

std::string BookPictures::carouselURL(std::string_view baseURL, const DemoBook& book)
{
    return std::string(baseURL) + kCarouselPrefix + book.bookId + ".png";
}

std::optional<std::string> BookPictures::coverPNG(const DemoBook& book)
{
    return cached("cover/" + book.bookId, [&]() {
        return png({kCoverWidth, kCoverHeight}, [&](ui::GraphicsContext& g) {
            const double w = kCoverWidth, h = kCoverHeight;
            g.fillRect({0, 0, w, h}, bookColor(book, 0.45));
            // A darker strip along the left edge, like a spine; the frame and the text start to
            // the right of it.
            g.fillRect({0, 0, 8, h}, bookColor(book, 0.3));
            g.strokeRect({14, 10, w - 22, h - 20}, ui::StrokeStyle::rounded(ui::Color::white(0.95, 0.8), 1));
            drawText(g, book.bookName, {16, 22, w - 26, 60}, 14, ui::Color::white(), text::TextAlignment::Center);
            drawText(g, book.authorName, {16, h - 34, w - 26, 18}, 9, ui::Color::white(0.95), text::TextAlignment::Center);
        });
    });
}

std::optional<std::string> BookPictures::carouselPNG(const DemoBook& book)
{
    return cached("carousel/" + book.bookId, [&]() {
        return png({kCarouselWidth, kCarouselHeight}, [&](ui::GraphicsContext& g) {
            const double w = kCarouselWidth, h = kCarouselHeight;
            g.fillRect({0, 0, w, h}, bookColor(book, 0.4));
            g.fillEllipse({w - 150, -40, 220, 220}, bookColor(book, 0.55));
            g.fillEllipse({-60, h - 60, 160, 160}, bookColor(book, 0.3));
            // The book's own cover stands on the right.
            if (auto bytes = coverPNG(book))
                if (auto cover = ui::Image::fromData(*bytes, kScale))
                    g.drawImage(*cover, {w - 110, (h - kCoverHeight * 0.95) / 2, kCoverWidth * 0.95, kCoverHeight * 0.95});
            // The text box ends at x = 259, just short of the cover at 265. Without a cover the
            // banner is still drawn, with that place left empty.
            drawText(g, book.bookName, {24, 36, w - 140, 40}, 24, ui::Color::white(), text::TextAlignment::Left);
            drawText(g, book.authorName + " 著", {24, 82, w - 140, 24}, 13, ui::Color::white(0.95),
                     text::TextAlignment::Left);
        });
    });
}

std::optional<std::string> BookPictures::wordsBannerPNG(const std::string& title, const std::string& line, int hue)
{
    return cached("banner/" + title + "/" + line + "/" + std::to_string(hue), [&]() {
        // Only the id matters here, as bookColor reads nothing else of a book. `hue` is therefore
        // hashed like an id and is not an angle.
        DemoBook colouring;
        colouring.bookId = std::to_string(hue);
        return png({kCarouselWidth, kCarouselHeight}, [&](ui::GraphicsContext& g) {
            const double w = kCarouselWidth, h = kCarouselHeight;
            g.fillRect({0, 0, w, h}, bookColor(colouring, 0.45));
            g.fillEllipse({w - 150, -40, 220, 220}, bookColor(colouring, 0.55));
            drawText(g, title, {24, 40, w - 48, 40}, 26, ui::Color::white(), text::TextAlignment::Left);
            drawText(g, line, {24, 88, w - 48, 24}, 14, ui::Color::white(0.95), text::TextAlignment::Left);
        });
    });
}

std::optional<std::string> BookPictures::pngForPath(const DemoLibrary& library, std::string_view path)
{
    // An id in the right form but unknown to the library falls through to the empty result, so no
    // picture is made or kept for it.
    if (auto id = bookIdInPath(path, kCoverPrefix)) {
        if (const DemoBook* book = library.book(*id)) return coverPNG(*book);
    } else if (auto id = bookIdInPath(path, kCarouselPrefix)) {
        if (const DemoBook* book = library.book(*id)) return carouselPNG(*book);
    }
    return std::nullopt;
}

} // namespace server
