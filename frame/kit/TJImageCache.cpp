/*
 * Applies the data-saving rule to pictures loaded into image views and buttons. Each setter checks
 * its target, asks decide for an address and loader options, and passes both on with the
 * placeholder. The rule thus lives in decide alone, and a new kind of target should go through it
 * as well.
 */
#include "frame/kit/TJImageCache.h"

#include "core/TJUserDefaults.h"
#include "core/net/TJRequestManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"

TJImageCache::Decision TJImageCache::decide(const std::optional<std::string>& url)
{
    kMainQueue.check();
    // A missing and an empty address are treated alike: nothing to load, placeholder only.
    if (!url || url->empty()) return {std::nullopt, ui::ImageLoaderOptionNone};
    // Tested before the setting, so on Wi-Fi neither the saving mode nor the disk is consulted.
    if (TJRequestManager::manager()->isWiFi()) return {url, ui::ImageLoaderOptionNone};
    if (!TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kSaveNetworkMode))
        return {url, ui::ImageLoaderOptionNone};
    // A copy held in memory alone does not count: only the disk says "stored". The
    // loader is also told to stay off the network, so a file removed between this
    // look-up and the load still sends no request.
    if (ui::ImageLoader::shared()->diskImageExists(*url)) return {url, ui::ImageLoaderCachedImageOnly};
    // Saving mode, no Wi-Fi and no stored file: without an address the loader has nothing to
    // request.
    return {std::nullopt, ui::ImageLoaderOptionNone};
}

void TJImageCache::tj_setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView,
                                      const std::optional<std::string>& url, ui::Image::Ptr placeholderImage)
{
    kMainQueue.check();
    if (!imageView) return;
    auto decision = decide(url);
    // Called even when the decision carries no address, because the placeholder still has to reach
    // the view.
    ui::WebImage::setImageWithURL(imageView, decision.url, std::move(placeholderImage), decision.options);
}

void TJImageCache::tj_setImageWithURL(const std::shared_ptr<ui::Button>& button, const std::optional<std::string>& url,
                                      unsigned forState, ui::Image::Ptr placeholderImage)
{
    kMainQueue.check();
    if (!button) return;
    auto decision = decide(url);
    ui::WebImage::setImageWithURL(button, decision.url, forState, std::move(placeholderImage), decision.options);
}

void TJImageCache::tj_setBackgroundImageWithURL(const std::shared_ptr<ui::Button>& button,
                                                const std::optional<std::string>& url, unsigned forState,
                                                ui::Image::Ptr placeholderImage)
{
    kMainQueue.check();
    if (!button) return;
    auto decision = decide(url);
    ui::WebImage::setBackgroundImageWithURL(button, decision.url, forState, std::move(placeholderImage),
                                            decision.options);
}
