/*
 * Lays a search field over a navigation bar, with a list of results below it. The views are built
 * on the first opening and kept for later ones. Each edit hands the trimmed text to the delegate,
 * and results passed to reloadTableViewWithResultArray become tappable rows. The return key and a
 * row tap both end in confirm, while cancel takes the views down.
 */
#include "frame/app/TJSearchController.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "platform/ui/ViewController.h"

// The controller must be owned by a shared_ptr, as here: build relies on weak_from_this, which
// would otherwise give an empty pointer and leave the field and buttons without effect.
std::shared_ptr<TJSearchController> TJSearchController::initWithParentViewController(
    const std::shared_ptr<CustomNavigationBarView>& bar)
{
    return std::make_shared<TJSearchController>(bar);
}

void TJSearchController::build()
{
    if (m_cover) return;
    auto bar = m_bar.lock();
    const double width = bar ? bar->frame().size.width : 0;
    const double height = bar ? bar->frame().size.height : 64;
    // The callbacks hold the controller weakly, because it owns the views that keep them; a strong
    // pointer would form a cycle.
    std::weak_ptr<TJSearchController> weak = weak_from_this();

    m_cover = std::make_shared<ui::View>(ui::Rect{0, 0, width, height});
    m_cover->setBackgroundColor(DefaultColor::defaultNavigationBarColor());
    m_field = ui::TextField::create(ui::Rect{10, 27, width - 80, 30});
    m_field->setBackgroundColor(ui::Color::white());
    m_field->setCornerRadius(4);
    m_field->setPlaceholder(kPlaceholder);
    m_field->setAccessibilityIdentifier("search_field");
    m_field->addAction(ui::ControlEventEditingChanged, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->keywordChanged();
    });
    m_field->shouldReturn = [weak](ui::TextField& field) {
        auto self = weak.lock();
        // Text of blanks alone trims to empty and confirms nothing.
        const std::string key = QMTrimWhitespace(field.text());
        if (self && !key.empty()) self->confirm(key);
        return false;
    };
    m_cover->addSubview(m_field);
    auto cancel = ui::Button::create(ui::Rect{width - 65, 20, 60, 44});
    cancel->setTitle(std::string(kCancelTitle));
    cancel->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->removeSearchController();
    });
    m_cover->addSubview(cancel);

    m_background = std::make_shared<ui::View>(ui::Rect{0, height, width, 10000});
    m_background->setBackgroundColor(ui::Color::black().withAlpha(0.4));
    m_list = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    m_list->setBackgroundColor(ui::Color::white());
    m_background->addSubview(m_list);
}

void TJSearchController::showTempSearchController()
{
    auto bar = m_bar.lock();
    if (!bar || m_showing) return;
    build();
    if (auto owner = bar->viewController()) {
        auto frame = m_background->frame();
        // Replaces the provisional height of 10000 with what remains below the bar: an owner 667
        // high and a bar of 64 give 603.
        frame.size.height = owner->view()->frame().size.height - frame.origin.y;
        m_background->setFrame(frame);
        owner->view()->addSubview(m_background);
    }
    bar->showNaviSearchCoverView(m_cover);
    m_showing = true;
    m_field->becomeFirstResponder();
}

void TJSearchController::reloadTableViewWithResultArray(const std::optional<std::vector<std::string>>& results)
{
    m_results = results.value_or(std::vector<std::string>{});
    if (!m_list) return;
    // Walks a copy of the subviews, since removing a row changes the list being walked.
    for (const auto& row : std::vector<ui::View::Ptr>(m_list->subviews())) row->removeFromSuperview();
    const double width = m_list->frame().size.width;
    std::weak_ptr<TJSearchController> weak = weak_from_this();
    for (size_t i = 0; i < m_results.size(); ++i) {
        auto row = ui::Button::create(ui::Rect{0, kRowHeight * static_cast<double>(i), width, kRowHeight});
        row->setTitle(m_results[i]);
        row->setTitleColor(DefaultColor::defaultTextColor());
        // The row keeps its own copy of the text, so replacing m_results later cannot change what
        // a tap confirms.
        const std::string key = m_results[i];
        row->addAction(ui::ControlEventTouchUpInside, [weak, key](ui::Control&) {
            if (auto self = weak.lock()) self->confirm(key);
        });
        m_list->addSubview(row);
    }
    auto frame = m_list->frame();
    frame.size.height = kRowHeight * static_cast<double>(m_results.size());
    m_list->setFrame(frame);
}

void TJSearchController::removeSearchController()
{
    if (!m_showing) return;
    // Cleared before the views are touched, so a nested call returns at once.
    m_showing = false;
    if (m_field) m_field->resignFirstResponder();
    if (auto bar = m_bar.lock()) bar->hideNaviSearchCoverView(m_cover);
    if (m_background) m_background->removeFromSuperview();
}

void TJSearchController::keywordChanged()
{
    // An empty key is passed on too, unlike on the return key, so the delegate learns that the
    // field was cleared.
    const std::string key = QMTrimWhitespace(m_field->text());
    if (auto delegate = m_delegate.lock()) delegate->searchControllerSearchKeyword(*this, key);
}

void TJSearchController::confirm(const std::string& key)
{
    if (auto delegate = m_delegate.lock()) delegate->searchControllerConfirmSearchKey(*this, key);
}
