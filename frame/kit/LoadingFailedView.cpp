/*
 * Stacks an icon and two lines of text on a dark panel and turns a touch that ends inside it into
 * one run of a stored block. build() goes from top to bottom, each part placed from the frame of
 * the one before, so the order of its steps matters. The block is kept after it runs, so the same
 * panel can be shown and touched again.
 */
#include "frame/kit/LoadingFailedView.h"

#include "frame/kit/UIFactory.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Touch.h"

#include <algorithm>

LoadingFailedView::LoadingFailedView(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<LoadingFailedView> LoadingFailedView::createCenteredOnScreen()
{
    kMainQueue.check();
    const auto& device = ns::Device::current();
    const ui::Size size = device.isPad() ? ui::Size{210, 192} : ui::Size{170, 155};
    auto panel = create({{0, 0}, size});
    panel->setCenter({device.screenWidth() / 2, device.screenHeight() / 2});
    return panel;
}

std::shared_ptr<LoadingFailedView> LoadingFailedView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<LoadingFailedView>(frame);
    // Runs once the view is owned by a shared pointer, which it must be before subviews are added.
    view->build();
    return view;
}

void LoadingFailedView::build()
{
    const bool pad = ns::Device::current().isPad();
    const double gap = pad ? 26 : 20;
    const double width = bounds().size.width;
    setBackgroundColor(ui::Color::black());
    setAlpha(0.9);
    setCornerRadius(5);

    iconView = ui::ImageView::create(ui::Image::imageNamed(kIconName));
    // Without the picture the icon has no size, but its frame still anchors the labels below it.
    ui::Size iconSize = iconView->image() ? iconView->image()->size() : ui::Size{};
    iconView->setFrame({{0, gap}, iconSize});
    iconView->setCenter({width / 2, iconView->center().y});
    addSubview(iconView);

    failureLabel = UIFactory::laeblWithFrame(ui::Rect{0, 0, width - 10, 0}, kFailureText, pad ? 13 : 11,
                                             ui::Color::white(), 1);
    failureLabel->setTextAlignment(text::TextAlignment::Center);
    ui::Rect first = failureLabel->frame();
    first.origin.y = iconView->frame().maxY() + gap;
    first.origin.x = iconView->center().x - first.size.width / 2;
    failureLabel->setFrame(first);
    addSubview(failureLabel);

    // A 16-point line box below the first line. Our labels draw only the lines their
    // bounds hold, so the box grows to the text's height about the same centre.
    const ui::Rect lineBox{0, first.maxY() + gap, width - 20, 16};
    retryLabel = ui::Label::create(lineBox);
    retryLabel->setText(kRetryText);
    retryLabel->setFont(UIFontCategory::defaultFontWithSize(pad ? 16 : 15));
    retryLabel->setTextAlignment(text::TextAlignment::Center);
    retryLabel->setTextColor(ui::Color::white());
    // A text 18 points high gets a box of 18, reaching one point beyond the 16-point line box at
    // top and bottom.
    const double textHeight = std::max(lineBox.size.height, retryLabel->sizeThatFits({0, 0}).height);
    retryLabel->setFrame({0, 0, lineBox.size.width, textHeight});
    retryLabel->setCenter({failureLabel->center().x, lineBox.midY()});
    addSubview(retryLabel);
}

void LoadingFailedView::clickedRefreshAgain(std::function<void()> refresh)
{
    kMainQueue.check();
    m_refresh = std::move(refresh);
}

void LoadingFailedView::touchesBegan(const ui::Touch&)
{
    kMainQueue.check();
    // The panel takes the whole touch; nothing under or behind it hears it.
}

void LoadingFailedView::touchesEnded(const ui::Touch& touch)
{
    kMainQueue.check();
    if (!m_refresh) return;
    // A finger that slid off the panel before lifting cancels the retry; panel and block stay.
    if (!pointInside(touch.locationInView(shared_from_this()))) return;
    // The superview may hold the last reference, so this one keeps the panel alive while its block
    // is read and run.
    auto keep = shared_from_this();
    removeFromSuperview();
    // A copy: the block may replace itself while it runs.
    auto refresh = m_refresh;
    refresh();
}
