/*
 * Loads a listing in a queued main-queue task and shows its identifier in the title bar of the
 * sheet. The task checks the failure switch, then the identifier, and only then stores the
 * listing, counts it and updates the title. The view may be built before or after that, since both
 * paths write the title from the loaded identifier. Switch and counter are shared by all sheets,
 * while the loaded listing belongs to one.
 */
#include "platform/kits/StoreProductViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/View.h"

namespace kits {

namespace {

struct SheetState {
    bool loadFails = false;
    int loads = 0;
};

SheetState& sheetState()
{
    static SheetState s;
    return s;
}

constexpr double kBarHeight = 64;

} // namespace

void StoreProductViewController::setLoadFails(bool fails)
{
    kMainQueue.check();
    sheetState().loadFails = fails;
}

bool StoreProductViewController::loadFails()
{
    kMainQueue.check();
    return sheetState().loadFails;
}

int StoreProductViewController::loadCount()
{
    kMainQueue.check();
    return sheetState().loads;
}

void StoreProductViewController::reset()
{
    kMainQueue.check();
    sheetState() = {};
}

void StoreProductViewController::loadProductWithParameters(const std::map<std::string, std::string>& parameters,
                                                           Completion completion)
{
    kMainQueue.check();
    const auto found = parameters.find(kParameterITunesItemIdentifier);
    const std::string item = found == parameters.end() ? std::string() : found->second;
    // The queued task must not keep the sheet alive, so it holds a weak pointer. shared_from_this
    // needs the sheet to be owned by a shared_ptr already.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    ns::DispatchQueue::main()->async([weak, item, completion = std::move(completion)] {
        auto self = std::static_pointer_cast<StoreProductViewController>(weak.lock());
        if (!self || !completion) return;
        // Read when the task runs, so a setLoadFails made after the load call still counts. It
        // comes before the identifier check: an empty identifier reports the unreachable error
        // while loads fail.
        if (sheetState().loadFails) {
            completion(false, kUnreachableError);
            return;
        }
        if (item.empty()) {
            completion(false, kNoItemError);
            return;
        }
        self->m_loaded = item;
        ++sheetState().loads;
        // No label exists before viewDidLoad, which then takes the title from m_loaded.
        if (self->m_titleLabel) self->m_titleLabel->setText(std::string(kListingTitle) + " " + item);
        completion(true, {});
    });
}

void StoreProductViewController::done()
{
    kMainQueue.check();
    if (auto listener = delegate.lock()) listener->productViewControllerDidFinish(*this);
}

void StoreProductViewController::viewDidLoad()
{
    kMainQueue.check();
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    const double width = view()->bounds().size.width;
    // The bar is 64 high and its top 20 stay free, leaving 44 for label and button. In a view 320
    // wide the button spans 250 to 310, 10 short of the edge.
    m_titleLabel = ui::Label::create(ui::Rect{0, 20, width, kBarHeight - 20});
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    m_titleLabel->setText(m_loaded.empty() ? std::string(kListingTitle) : std::string(kListingTitle) + " " + m_loaded);
    view()->addSubview(m_titleLabel);
    m_doneButton = ui::Button::create(ui::Rect{width - 70, 20, 60, kBarHeight - 20});
    m_doneButton->setTitle(std::string(kDoneTitle));
    m_doneButton->setTitleColor(ui::Color::rgba(0, 0.48, 1));
    m_doneButton->setAccessibilityIdentifier("store_sheet_done");
    // The sheet owns the button and the button owns this action; a strong pointer here would form
    // a cycle and the sheet would never be freed.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    m_doneButton->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<StoreProductViewController>(weak.lock())) self->done();
    });
    view()->addSubview(m_doneButton);
}

} // namespace kits
