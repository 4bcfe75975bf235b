#pragma once
// The cover thumbnail a share carries: JPEG bytes of at most 32768 bytes, the most the
// share targets take. The picture is encoded at quality 1.0; a larger encoding is made
// again at 32768 / its length, then at lower qualities, then from the picture scaled
// down by halves, until one fits. The encoder is ui::Image::jpegData unless a test has
// put another in its place. Stateless apart from that; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Image.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class TJShareCover {
public:
    static constexpr std::size_t kLimit = 32768;
    // Qualities below this are not tried; the picture is scaled down instead.
    static constexpr double kLowestQuality = 0.05;

    using Encoder = std::function<std::optional<std::string>(const ui::Image& image, double quality)>;

    // The fitting encoding, or empty when the picture is missing or none fits.
    static std::string jpegData(const ui::Image::Ptr& image);

    // Tests: the encoder used from now on; an empty one puts ui::Image::jpegData back.
    static void setEncoder(Encoder encoder);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJShareCover"};
};
