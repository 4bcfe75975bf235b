#pragma once
// Network images for image views and buttons (the image or the background image of a
// state): each target shows its placeholder at once (no placeholder clears the earlier
// image), then the picture from the shared ImageLoader. A target holds at most one load:
// a new address for the same target cancels the earlier load, whose late answer is
// dropped. The loads are tracked beside the views (held weakly), so a view that goes
// away simply never hears of its picture. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;
class ImageView;

class WebImage {
public:
    // Runs on the main loop once the target's load ends (not when a later address
    // replaced it: then with a Cancelled error); may be empty.
    using Completion = ImageLoader::Completion;

    // No address (or an empty one) loads nothing and leaves the placeholder.
    static void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::optional<std::string>& url,
                                Image::Ptr placeholder = nullptr, unsigned options = ImageLoaderOptionNone,
                                Completion completion = {});
    static void setImageWithURL(const std::shared_ptr<Button>& button, const std::optional<std::string>& url,
                                unsigned state, Image::Ptr placeholder = nullptr,
                                unsigned options = ImageLoaderOptionNone, Completion completion = {});
    static void setBackgroundImageWithURL(const std::shared_ptr<Button>& button, const std::optional<std::string>& url,
                                          unsigned state, Image::Ptr placeholder = nullptr,
                                          unsigned options = ImageLoaderOptionNone, Completion completion = {});

    // Cancels every load of `view` (all its targets).
    static void cancelImageLoads(const std::shared_ptr<View>& view);
    // Loads still under way (targets whose view is alive), for tests and diagnostics.
    static std::size_t activeLoadCount();
private:
    static constexpr ns::MainQueueChecker kMainQueue{"WebImage"};
};

} // namespace ui
