#pragma once
// Network images that honour the reader's data-saving mode: while "kSaveNetworkMode" is
// on and the device is not on Wi-Fi, an image view or button only gets a picture that
// is already stored in the image loader's disk cache; anything else keeps its
// placeholder and nothing is requested. The decision is taken once, when the picture
// is asked for. The image operations that the program adds to image views and buttons;
// stateless. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class ImageView;
} // namespace ui

class TJImageCache {
public:
    TJImageCache() = delete;

    // Image views: the image.
    static void tj_setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<std::string>& url,
                                   ui::Image::Ptr placeholderImage = nullptr);

    // Buttons: the image, or the background image, of one control state.
    static void tj_setImageWithURL(const std::shared_ptr<ui::Button>& button, const std::optional<std::string>& url,
                                   unsigned forState, ui::Image::Ptr placeholderImage = nullptr);
    static void tj_setBackgroundImageWithURL(const std::shared_ptr<ui::Button>& button,
                                             const std::optional<std::string>& url, unsigned forState,
                                             ui::Image::Ptr placeholderImage = nullptr);

    // The address the loader is given for `url` under the data-saving rule (nothing
    // when the picture must not be fetched), and the loader options that go with it.
    struct Decision {
        std::optional<std::string> url;
        unsigned options = 0;
    };
    static Decision decide(const std::optional<std::string>& url);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJImageCache"};
};
