/*
 * Turns a picture into JPEG bytes within kLimit by giving up quality first and size second. Each
 * attempt of jpegData goes through encode, which asks the installed encoder or, without one, the
 * picture itself; fits then judges the result. An empty string is the one failure result.
 */
#include "frame/share/TJShareCover.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

TJShareCover::Encoder& installed()
{
    static TJShareCover::Encoder encoder;
    return encoder;
}

std::optional<std::string> encode(const ui::Image& image, double quality)
{
    if (const auto& encoder = installed()) return encoder(image, quality);
    return image.jpegData(quality);
}

bool fits(const std::optional<std::string>& data)
{
    return data && !data->empty() && data->size() <= TJShareCover::kLimit;
}

} // namespace

void TJShareCover::setEncoder(Encoder encoder) { kMainQueue.check(); installed() = std::move(encoder); }

std::string TJShareCover::jpegData(const ui::Image::Ptr& image)
{
    kMainQueue.check();
    if (!image) return {};
    auto first = encode(*image, 1.0);
    if (!first || first->empty()) return {};
    if (first->size() <= kLimit) return std::move(*first);
    // NOTE: one encoding at 32768 / length need not fit (JPEG size is not linear in the
    // quality), so lower qualities follow, then smaller pictures.
    const double start = static_cast<double>(kLimit) / static_cast<double>(first->size());
    ui::Image::Ptr picture = image;
    while (picture) {
        // A first encoding of 100000 bytes gives a start of about 0.33, then 0.16 and 0.08; 0.04
        // is under the floor. A start already under the floor is still tried once for each picture
        // size.
        for (double quality = start; quality >= kLowestQuality || quality == start; quality /= 2) {
            auto data = encode(*picture, quality);
            if (fits(data)) return std::move(*data);
            if (quality < kLowestQuality) break;
        }
        const ui::Size size = picture->size();
        // Sides stop shrinking at 1, so without this exit a 1 by 1 picture that does not fit would
        // be scaled to itself forever.
        if (size.width <= 1 && size.height <= 1) break;
        picture = picture->scaledToSize({std::max(1.0, std::floor(size.width / 2)), std::max(1.0, std::floor(size.height / 2))});
    }
    return {};
}
