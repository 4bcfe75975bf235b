#include "frame/kit/LoadingView.h"

#include "frame/kit/PanelPlacement.h"
#include "frame/kit/QMAlertView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Window.h"

LoadingView::LoadingView(ui::Rect frame)
    : ui::View(ui::Rect{frame.origin, {kSide, kSide}})
{
}

std::shared_ptr<LoadingView> LoadingView::create()
{
    kMainQueue.check();
    return create(ui::Rect{});
}

std::shared_ptr<LoadingView> LoadingView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<LoadingView>(frame);
    view->build();
    return view;
}

void LoadingView::build()
{
    setBackgroundColor(ui::Color::black());
    setAlpha(0.5);
    setCornerRadius(10);

    actView = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    actView->sizeToFit();
    ui::Rect spin = actView->frame();
    actView->setFrame({{(kSide - spin.size.width) / 2, 30}, spin.size});
    // Stays centred when a message changes the panel's width.
    actView->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    addSubview(actView);

    const double labelTop = actView->frame().maxY() + 10;
    messageLabel = ui::Label::create(ui::Rect{10, labelTop, kSide - 20, kSide - 10 - labelTop});
    messageLabel->setText(kDefaultMessage);
    messageLabel->setTextColor(ui::Color::white());
    messageLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    messageLabel->setTextAlignment(text::TextAlignment::Center);
    messageLabel->setNumberOfLines(0);
    addSubview(messageLabel);
}

void LoadingView::startAnimating()
{
    kMainQueue.check();
    ++m_showGeneration;
    m_stopping = false;
    // A fade still running would keep taking the panel away on screen.
    removeAllAnimations();
    // One panel at a time: while a result's toast shows, the box waits for it to go (a
    // stop before then shows nothing); the work it stands for goes on meanwhile.
    const auto toast = QMAlertView::shareInstance();
    if (auto window = ui::Window::keyWindow(); window && toast->isAppear() && toast->superview() == window) {
        removeFromSuperview();
        waitForToast(m_showGeneration);
        return;
    }
    showNow();
}

void LoadingView::waitForToast(unsigned generation)
{
    std::weak_ptr<ui::View> weak = shared_from_this();
    m_toastWait = ns::Timer::scheduledTimer(kToastWatchInterval, ns::Repeats::No, [weak, generation](ns::Timer&) {
        auto view = std::static_pointer_cast<LoadingView>(weak.lock());
        if (!view || view->m_showGeneration != generation || view->m_stopping) return;
        if (QMAlertView::shareInstance()->isAppear()) view->waitForToast(generation);
        else view->showNow();
    });
}

void LoadingView::finishStopping()
{
    kMainQueue.check();
    if (!m_stopping) return;
    removeAllAnimations();
    removeFromSuperview();
}

void LoadingView::showNow()
{
    if (m_toastWait) m_toastWait->invalidate();
    m_toastWait.reset();
    setAlpha(kShownAlpha);
    actView->startAnimating();
    auto window = ui::Window::keyWindow();
    if (!window) return;
    auto self = shared_from_this();
    if (superview() == window) window->bringSubviewToFront(self);
    else window->addSubview(self);
    setCenter(window->center());
    // The dark box darkens what lies under it: it stands in the middle, or as near to it
    // as it lies clear of the screen's words, else as near as its own words do; a toast
    // showing then moves off the box.
    panelplace::placeClear(*this, panelplace::linesOutwardFrom(*window, window->center().y, frame().size.height), {});
    if (const auto toast = QMAlertView::shareInstance(); toast->superview() == window) toast->keepClear();
}

void LoadingView::startAnimatingWithMessage(const std::optional<std::string>& message)
{
    kMainQueue.check();
    messageLabel->setText(message ? *message : std::string(kDefaultMessage));
    const double lineWidth = ns::Device::current().screenWidth() - 100;
    // The label is sized to its text within one screen-wide line; a text wider than that
    // wraps and fills the whole line.
    ui::Size natural = messageLabel->sizeThatFits({0, 0});
    ui::Size fitted = natural.width > lineWidth
                          ? ui::Size{lineWidth, messageLabel->sizeThatFits({lineWidth, 0}).height}
                          : natural;
    ui::Rect label{messageLabel->frame().origin, fitted};
    messageLabel->setFrame(label);

    ui::Rect panel = frame();
    panel.size.width = label.size.width + 20;
    // The text filled the whole line and wrapped: the panel grows to hold every line.
    if (label.size.height > 15 && label.size.width == lineWidth) panel.size.height = label.maxY() + 10;
    setFrame(panel);
    startAnimating();
}

void LoadingView::stopAnimating()
{
    kMainQueue.check();
    m_stopping = true;
    if (m_toastWait) m_toastWait->invalidate();
    m_toastWait.reset();
    const unsigned generation = m_showGeneration;
    std::weak_ptr<ui::View> weak = shared_from_this();
    ui::View::animate(kFadeDuration, [this] { setAlpha(0); },
                      [weak, generation](bool) {
                          auto view = std::static_pointer_cast<LoadingView>(weak.lock());
                          if (view && view->m_showGeneration == generation) view->removeFromSuperview();
                      });
}
