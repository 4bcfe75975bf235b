#pragma once
// The store's product sheet stand-in: a screen that loads one store listing by its item
// identifier and, presented, shows it with a "完成" button. Loading answers once, on the
// main run loop, never inside the call; whether it loads is up to the test or the demo
// (setLoadFails), and an empty identifier never loads. "完成" tells the weak delegate
// that the reader is done; the presenter dismisses the sheet. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kits {

class StoreProductViewController;

class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductViewController& controller) = 0;
};

class StoreProductViewController : public ui::ViewController {
public:
    // The one parameter a load takes: the store's item identifier of the listing.
    static constexpr const char* kParameterITunesItemIdentifier = "id";
    static constexpr const char* kDoneTitle = "完成";
    static constexpr const char* kListingTitle = "App Store";
    static constexpr const char* kUnreachableError = "无法连接到 App Store";
    static constexpr const char* kNoItemError = "没有这件商品";

    using Completion = std::function<void(bool loaded, const std::string& error)>;

    std::weak_ptr<StoreProductViewControllerDelegate> delegate;

    // Loads the listing of parameters[kParameterITunesItemIdentifier]; `completion` runs
    // once, later, on the main run loop (not when the sheet has gone by then).
    void loadProductWithParameters(const std::map<std::string, std::string>& parameters, Completion completion);
    // The identifier of the listing loaded (empty until one loads).
    const std::string& loadedItemIdentifier() const { kMainQueue.check(); return m_loaded; }
    // The "完成" button: tells the delegate.
    void done();

    void viewDidLoad() override;
    const std::shared_ptr<ui::Button>& doneButton() const { kMainQueue.check(); return m_doneButton; }
    std::string className() const override { return "StoreProductViewController"; }

    // Set by a test or the demo: loads fail (no network, store unreachable).
    static void setLoadFails(bool fails);
    static bool loadFails();
    // How many sheets loaded their listing since the last reset.
    static int loadCount();
    static void reset();

private:
    std::string m_loaded;
    std::shared_ptr<ui::Button> m_doneButton;
    std::shared_ptr<ui::Label> m_titleLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"StoreProductViewController"};
};

} // namespace kits
