/*
 * Builds an alert's view tree from its title, message and actions, and runs its cycle of show,
 * answer and removal. show() puts the alert in a shared owning list, then has the root controller
 * present it or lays its view over the key window. A tap and a dismissal both go through hide(),
 * which undoes whichever route was used, and both then clear the handlers; a tap also runs the
 * chosen one. Actions and button views share one index, so layout reorders positions and leaves
 * the indexes alone.
 */
#include "platform/ui/AlertController.h"

#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The entries own their alerts, and show() appends, so back() is the newest. Being a
// function-local static, the list is built on first use.
std::vector<AlertController::Ptr>& visible()
{
    static std::vector<AlertController::Ptr> alerts;
    return alerts;
}

constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kSheetButtonHeight = 57;
constexpr Color kButtonColor = Color::hex(0x007AFF);
constexpr Color kDestructiveColor = Color::hex(0xFF3B30);
constexpr Color kSeparatorColor = Color::hex(0xDBDBDF);

std::shared_ptr<Label> makeLabel(const std::string& text, Font font, double width)
{
    auto label = Label::create();
    label->setText(text);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setTextColor(Color::black());
    double height = std::ceil(text::TextMeasurer::measure(text, font, width).size.height);
    label->setFrame(Rect{0, 0, width, height});
    return label;
}

} // namespace

AlertController::Ptr AlertController::create(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style)
{
    kMainQueue.check();
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style)
    : m_alertTitle(std::move(title)), m_message(std::move(message)), m_style(style)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

// Actions are appended and never removed, so an index handed out here stays valid as long as the
// controller lives.
size_t AlertController::addAction(AlertAction action)
{
    kMainQueue.check();
    m_actions.push_back(std::move(action));
    return m_actions.size() - 1;
}

void AlertController::loadView()
{
    kMainQueue.check();
    auto& device = ns::Device::current();
    const double screenW = device.screenWidth();
    const double screenH = device.screenHeight();
    auto backdrop = View::create(Rect{0, 0, screenW, screenH});
    backdrop->setBackgroundColor(Color::black().withAlpha(0.4));
    backdrop->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    backdrop->setAccessibilityIdentifier("AlertBackdrop");

    const bool sheet = m_style == AlertControllerStyle::ActionSheet;
    const double boxWidth = sheet ? screenW - 16 : kAlertWidth;
    const double textWidth = boxWidth - 32;
    auto box = View::create();
    box->setBackgroundColor(Color::white(0.97));
    box->setCornerRadius(sheet ? 13 : 13);
    box->setClipsToBounds(true);
    box->setAccessibilityIdentifier("AlertBox");

    // y runs down the box and ends as its height. Padding depends on the text being set, even to
    // an empty string. With a title 21 high and a message 16 high: 20 + 21 + 4 + 16 + 20 = 81,
    // where the buttons begin.
    double y = (m_alertTitle || m_message) ? 20 : 0;
    if (m_alertTitle && !m_alertTitle->empty()) {
        auto label = makeLabel(*m_alertTitle, sheet ? Font::boldSystemFontOfSize(13) : Font::boldSystemFontOfSize(17), textWidth);
        label->setFrame(Rect{16, y, textWidth, label->frame().size.height});
        box->addSubview(label);
        y += label->frame().size.height + 4;
    }
    if (m_message && !m_message->empty()) {
        auto label = makeLabel(*m_message, Font::systemFontOfSize(13), textWidth);
        label->setFrame(Rect{16, y, textWidth, label->frame().size.height});
        box->addSubview(label);
        y += label->frame().size.height;
    }
    if (m_alertTitle || m_message) y += 20;

    m_buttons.clear();
    // The controller owns the buttons and they own these closures, so a strong pointer here would
    // form a cycle that keeps the alert alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (size_t i = 0; i < m_actions.size(); ++i) {
        auto button = Button::create();
        const auto& action = m_actions[i];
        button->setTitle(action.title);
        button->setTitleColor(action.style == AlertActionStyle::Destructive ? kDestructiveColor : kButtonColor);
        button->setEnabled(action.enabled);
        button->setBackgroundColor(Color::white(0.97));
        button->addAction(ControlEventTouchUpInside, [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<AlertController>(weak.lock())) self->tapButtonAtIndex(i);
        });
        m_buttons.push_back(button);
    }
    // Placement: two alert buttons side by side (cancel on the left); otherwise one
    // under the other with cancel last.
    std::vector<size_t> order(m_actions.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Moves cancel actions to the end and keeps the order of the rest: Cancel, A, B gives the
    // order 1, 2, 0.
    std::stable_partition(order.begin(), order.end(), [this](size_t i) { return m_actions[i].style != AlertActionStyle::Cancel; });
    if (!sheet && order.size() == 2) {
        // The partition left a cancel action last, which would be the right-hand place, so it is
        // swapped to the left.
        if (m_actions[order[1]].style == AlertActionStyle::Cancel) std::swap(order[0], order[1]);
        auto line = View::create(Rect{0, y, boxWidth, 0.5});
        line->setBackgroundColor(kSeparatorColor);
        box->addSubview(line);
        for (size_t k = 0; k < 2; ++k) {
            // At width 270 the buttons span 0 to 134.5 and 135.5 to 270, leaving a gap of 1
            // between them. k is multiplied by a double first, so nothing is lost to integer
            // division.
            m_buttons[order[k]]->setFrame(Rect{k * boxWidth / 2 + (k ? 0.5 : 0), y + 0.5, boxWidth / 2 - 0.5, kButtonHeight});
            box->addSubview(m_buttons[order[k]]);
        }
        y += kButtonHeight + 0.5;
    } else {
        double height = sheet ? kSheetButtonHeight : kButtonHeight;
        for (size_t index : order) {
            // With no text above, the first button starts at the top edge and needs no separator.
            if (y > 0) {
                auto line = View::create(Rect{0, y, boxWidth, 0.5});
                line->setBackgroundColor(kSeparatorColor);
                box->addSubview(line);
                y += 0.5;
            }
            m_buttons[index]->setFrame(Rect{0, y, boxWidth, height});
            box->addSubview(m_buttons[index]);
            y += height;
        }
    }
    // Set last because the height is known only now. On a 375 by 667 screen an alert 125.5 high
    // lands at 52.5, 270.75; a sheet keeps 8 from the sides and the bottom.
    box->setFrame(sheet ? Rect{8, screenH - y - 8, boxWidth, y} : Rect{(screenW - boxWidth) / 2, (screenH - y) / 2, boxWidth, y});
    backdrop->addSubview(box);
    setView(backdrop);
}

void AlertController::show()
{
    kMainQueue.check();
    if (m_showing) return;
    // Flag and list are set before a window is looked for, so an alert without one still counts as
    // showing and can be answered.
    m_showing = true;
    visible().push_back(std::static_pointer_cast<AlertController>(shared_from_this()));
    auto window = Window::keyWindow();
    if (!window) return;
    if (auto root = window->rootViewController()) {
        root->presentViewController(shared_from_this(), Animated::No);
        // A presenter is set only if the presentation took hold; otherwise the overlay below is
        // used.
        if (presentingViewController()) return;
    }
    view()->setFrame(window->bounds());
    window->addSubview(view());
    // No presenter drives the overlay, so the appearance calls are made by hand, here and in
    // hide().
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
}

void AlertController::hide()
{
    if (!m_showing) return;
    // Cleared before the view is taken down, so a nested call to hide() returns at once.
    m_showing = false;
    auto self = shared_from_this(); // the list may hold the last reference
    std::erase(visible(), std::static_pointer_cast<AlertController>(self));
    if (auto presenter = presentingViewController()) {
        // Through the presenter: this alert goes, with anything shown over it.
        presenter->dismissViewController(Animated::No);
    } else if (isViewLoaded() && view()->superview()) {
        beginAppearanceTransition(false, false);
        view()->removeFromSuperview();
        endAppearanceTransition();
    }
}

void AlertController::dismiss()
{
    kMainQueue.check();
    // hide() drops its own reference on return, and the loop below still needs the members.
    auto self = shared_from_this();
    hide();
    // An alert taken away never answers; its handlers (which may hold their owners) go.
    for (auto& action : m_actions) action.handler = nullptr;
}

bool AlertController::tapButtonAtIndex(size_t index)
{
    kMainQueue.check();
    if (!m_showing || index >= m_actions.size() || !m_actions[index].enabled) return false;
    auto self = shared_from_this();
    // Moved out before the others are cleared and run last, so the handler finds the alert already
    // gone and may show another. An action without a handler still counts as answered.
    auto handler = std::move(m_actions[index].handler);
    hide();
    for (auto& action : m_actions) action.handler = nullptr;
    if (handler) handler();
    return true;
}

bool AlertController::tapButtonWithTitle(const std::string& title)
{
    kMainQueue.check();
    // The first matching title decides: if that button is disabled the result is false, even when
    // a later one has the same title.
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].title == title) return tapButtonAtIndex(i);
    return false;
}

std::vector<AlertController::Ptr> AlertController::visibleAlerts()
{
    kMainQueue.check();
    return visible();
}

AlertController::Ptr AlertController::topAlert()
{
    kMainQueue.check();
    return visible().empty() ? nullptr : visible().back();
}

void AlertController::dismissAll()
{
    kMainQueue.check();
    // A copy, because each dismiss() erases from the list being walked; newest go first.
    auto alerts = visible();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) (*it)->dismiss();
    visible().clear();
}

} // namespace ui
