#pragma once
// The demo books' pictures, drawn in code so no artwork is committed: a cover per book
// and a carousel banner per book (its title, author and cover) on a colour of its own,
// and banners naming a page or a list in words. PNG bytes, made once per book and kept. The links to them are the
// server's own GET paths. Thread-safe.
#include "server/DemoLibrary.h"

#include <optional>
#include <string>
#include <string_view>

namespace server {

class BookPictures {
public:
    static constexpr const char* kCoverPrefix = "/picture/cover/";
    static constexpr const char* kCarouselPrefix = "/picture/carousel/";
    // Points (drawn at twice the scale).
    static constexpr double kCoverWidth = 90, kCoverHeight = 120;
    static constexpr double kCarouselWidth = 375, kCarouselHeight = 150;

    // The links the answers carry: baseURL + prefix + book id + ".png".
    static std::string coverURL(std::string_view baseURL, const DemoBook& book);
    static std::string carouselURL(std::string_view baseURL, const DemoBook& book);

    // The PNG a GET path names, or nothing for a path that names no picture of a book
    // of `library` (only "<prefix><digits>.png" is taken).
    static std::optional<std::string> pngForPath(const DemoLibrary& library, std::string_view path);

    static std::optional<std::string> coverPNG(const DemoBook& book);
    static std::optional<std::string> carouselPNG(const DemoBook& book);
    // A banner for what is not a book (a page, a list): its title and a line under it on
    // a colour of `hue`'s own.
    static std::optional<std::string> wordsBannerPNG(const std::string& title, const std::string& line, int hue);
};

} // namespace server
