#include "platform/ui/WebImage.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <cassert>
#include <functional>
#include <map>

namespace ui {

namespace {

// Which picture of a view a load fills: the image view's image, or a button's image
// or background image of one state.
enum TargetKind : unsigned { ImageViewImage = 0, ButtonImage = 1, ButtonBackground = 2 };

struct Target {
    std::weak_ptr<View> view;
    unsigned kind = ImageViewImage;
    unsigned state = 0;
};

// Ordered by the view's identity (owner_before stays valid after the view is gone,
// and a new view at the same address is another key), then by the picture.
struct TargetLess {
    bool operator()(const Target& a, const Target& b) const
    {
        if (a.view.owner_before(b.view)) return true;
        if (b.view.owner_before(a.view)) return false;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.state < b.state;
    }
};

using LoadRegistry = std::map<Target, std::shared_ptr<ImageLoader::Operation>, TargetLess>;

LoadRegistry& loadRegistry()
{
    static LoadRegistry loads;
    return loads;
}

void pruneDeadViews()
{
    auto& loads = loadRegistry();
    for (auto it = loads.begin(); it != loads.end();) {
        if (it->first.view.expired()) {
            it->second->cancel();
            it = loads.erase(it);
        } else {
            ++it;
        }
    }
}

void cancelTarget(const Target& target)
{
    auto& loads = loadRegistry();
    auto found = loads.find(target);
    if (found == loads.end()) return;
    auto operation = found->second;
    loads.erase(found);
    operation->cancel();
}

void postCompletion(const WebImage::Completion& completion, ImageLoadResult result)
{
    if (!completion) return;
    ns::RunLoop::main()->post([completion, result = std::move(result)] { completion(result); });
}

// Sets `placeholder` (or the cached picture) at once, then loads `url` into the target.
void load(const Target& target, const std::optional<std::string>& url, const Image::Ptr& placeholder,
          unsigned options, const std::function<void(const Image::Ptr&)>& apply, WebImage::Completion completion)
{
    assert(ns::RunLoop::isMainThread());
    pruneDeadViews();
    cancelTarget(target);

    if (!url || url->empty()) {
        apply(placeholder);
        postCompletion(completion, ImageLoadResult{url.value_or(""), nullptr,
                                                   ImageLoadError{ImageLoadErrorCode::BadURL, "WebImage: no address"},
                                                   ImageCacheType::None});
        return;
    }
    auto loader = ImageLoader::shared();
    // A picture in memory shows at once, with no placeholder flashing first; in the
    // cache-only mode it counts only while its file is on disk.
    bool cacheOnly = options & ImageLoaderCachedImageOnly;
    if (ImageLoader::isLoadableURL(*url)) {
        if (auto image = loader->imageFromMemoryCache(*url); image && (!cacheOnly || loader->diskImageExists(*url))) {
            apply(image);
            postCompletion(completion, ImageLoadResult{*url, image, std::nullopt, ImageCacheType::Memory});
            return;
        }
    }
    apply(placeholder);
    // The registry holds the operation; the completion finds its own entry by target
    // and checks that it is still the current one before it touches the view.
    auto current = std::make_shared<std::weak_ptr<ImageLoader::Operation>>();
    auto operation = loader->loadImage(*url, options, [target, apply, completion, current](const ImageLoadResult& result) {
        auto& loads = loadRegistry();
        auto found = loads.find(target);
        bool isCurrent = found != loads.end() && found->second == current->lock();
        if (isCurrent) loads.erase(found);
        if (isCurrent && !target.view.expired() && result.image) apply(result.image);
        if (completion) completion(result);
    });
    *current = operation;
    loadRegistry()[target] = operation;
}

} // namespace

void WebImage::setImageWithURL(const std::shared_ptr<ImageView>& view, const std::optional<std::string>& url,
                               Image::Ptr placeholder, unsigned options, Completion completion)
{
    kMainQueue.check();
    if (!view) return;
    std::weak_ptr<ImageView> weak = view;
    load(Target{view, ImageViewImage, 0}, url, placeholder, options,
         [weak](const Image::Ptr& image) {
             if (auto v = weak.lock()) v->setImage(image);
         },
         std::move(completion));
}

void WebImage::setImageWithURL(const std::shared_ptr<Button>& button, const std::optional<std::string>& url,
                               unsigned state, Image::Ptr placeholder, unsigned options, Completion completion)
{
    kMainQueue.check();
    if (!button) return;
    std::weak_ptr<Button> weak = button;
    load(Target{button, ButtonImage, state}, url, placeholder, options,
         [weak, state](const Image::Ptr& image) {
             if (auto b = weak.lock()) b->setImage(image, state);
         },
         std::move(completion));
}

void WebImage::setBackgroundImageWithURL(const std::shared_ptr<Button>& button, const std::optional<std::string>& url,
                                         unsigned state, Image::Ptr placeholder, unsigned options, Completion completion)
{
    kMainQueue.check();
    if (!button) return;
    std::weak_ptr<Button> weak = button;
    load(Target{button, ButtonBackground, state}, url, placeholder, options,
         [weak, state](const Image::Ptr& image) {
             if (auto b = weak.lock()) b->setBackgroundImage(image, state);
         },
         std::move(completion));
}

void WebImage::cancelImageLoads(const std::shared_ptr<View>& view)
{
    kMainQueue.check();
    if (!view) return;
    auto& loads = loadRegistry();
    std::weak_ptr<View> weak = view;
    std::vector<std::shared_ptr<ImageLoader::Operation>> cancelled;
    for (auto it = loads.begin(); it != loads.end();) {
        bool same = !it->first.view.owner_before(weak) && !weak.owner_before(it->first.view);
        if (same) {
            cancelled.push_back(it->second);
            it = loads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& operation : cancelled) operation->cancel();
}

std::size_t WebImage::activeLoadCount()
{
    kMainQueue.check();
    pruneDeadViews();
    return loadRegistry().size();
}

} // namespace ui
