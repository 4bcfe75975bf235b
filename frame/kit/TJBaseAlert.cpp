/*
 * Builds a fixed-size card in two steps, the constructor and then build(), because build() calls
 * shared_from_this(), which works only once a shared_ptr owns the card. Showing the card wraps it
 * in a new backdrop, and both buttons dismiss it by removing its superview.
 */
#include "frame/kit/TJBaseAlert.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

TJBaseAlert::TJBaseAlert()
    : ui::View(ui::Rect{0, 0, kWidth, kHeight})
{
}

void TJBaseAlert::build()
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
    setCornerRadius(10);
    setClipsToBounds(true);
    setAlpha(1);

    prepareLoadViews();

    // The card owns its buttons and they own their actions, so a strong pointer in an action would
    // form a cycle and keep the card alive.
    std::weak_ptr<TJBaseAlert> weak = std::static_pointer_cast<TJBaseAlert>(shared_from_this());
    auto makeButton = [](ui::Rect frame, const char* title, ui::Color color) {
        auto button = ui::Button::create(frame);
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
        button->setTitleColor(color);
        button->setTitle(std::string(title));
        return button;
    };
    cancelBtn = makeButton(ui::Rect{0, kButtonTop, 135, 44}, "取消", DefaultColor::defaultTextColor());
    cancelBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto alert = weak.lock()) alert->cancelBtnClicked();
    });
    addSubview(cancelBtn);
    confirmBtn = makeButton(ui::Rect{135, kButtonTop, 135, 44}, "确定", DefaultColor::defaultGreenColor());
    confirmBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto alert = weak.lock()) alert->confirmBtnClicked();
    });
    addSubview(confirmBtn);
}

double TJBaseAlert::dividerLineWidth()
{
    kMainQueue.check();
    const auto& device = ns::Device::current();
    // This test comes first: a 480-point-high screen at scale 2 gets 1, not 0.5, while a taller
    // one at scale 3 gets 1/3.
    if (device.screenHeight() <= 480 || device.scale() <= 1) return 1;
    if (device.scale() > 2) return 1.0 / 3;
    return 0.5;
}

void TJBaseAlert::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    ui::StrokeStyle style;
    style.width = dividerLineWidth();
    style.color = DefaultColor::defaultBoarderColor();
    context.strokeLine({15, kButtonTop}, {255, kButtonTop}, style);
    // Centred on the 44-point button row: its middle is 121 + 22 = 143, with ten points of line
    // each way.
    context.strokeLine({135, 133}, {135, 153}, style);
}

void TJBaseAlert::setConfirmBtnTitle(std::string title)
{
    kMainQueue.check();
    m_confirmBtnTitle = std::move(title);
    if (confirmBtn) confirmBtn->setTitle(m_confirmBtnTitle);
}

void TJBaseAlert::setCancelBtnTitle(std::string title)
{
    kMainQueue.check();
    m_cancelBtnTitle = std::move(title);
    if (cancelBtn) cancelBtn->setTitle(m_cancelBtnTitle);
}

void TJBaseAlert::cancelBtnClicked()
{
    kMainQueue.check();
    // The superview is taken to be the backdrop from showInView(); a card placed directly in
    // another view would take that view away.
    if (auto backdrop = superview()) backdrop->removeFromSuperview();
}

void TJBaseAlert::confirmBtnClicked()
{
    kMainQueue.check();
    // The callback may drop the last outside reference to the card; this one keeps it alive until
    // the function ends.
    auto keep = shared_from_this();
    if (m_confirm) {
        // A copy runs because the callback may call setConfirm(), which would replace the function
        // while it executes.
        auto confirm = m_confirm;
        confirm();
    }
    if (auto backdrop = superview()) backdrop->removeFromSuperview();
}

void TJBaseAlert::showInView(const ui::View::Ptr& view)
{
    kMainQueue.check();
    if (!view) return;
    auto backdrop = ui::View::create(view->bounds());
    backdrop->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    backdrop->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.8));
    backdrop->addSubview(shared_from_this());
    view->addSubview(backdrop);
    const ui::Rect area = backdrop->bounds();
    setCenter({area.midX(), area.midY()});
}
