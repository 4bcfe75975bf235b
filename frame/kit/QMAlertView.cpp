#include "frame/kit/QMAlertView.h"

#include "frame/kit/LoadingView.h"
#include "frame/kit/PanelPlacement.h"
#include "frame/kit/UIFactory.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <algorithm>

QMAlertView::QMAlertView(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<QMAlertView> QMAlertView::shareInstance()
{
    kMainQueue.check();
    static const std::shared_ptr<QMAlertView> instance = [] {
        auto view = std::make_shared<QMAlertView>(ui::Rect{});
        view->setBackgroundColor(ui::Color::black());
        view->setAlpha(0.8);
        view->setCornerRadius(10);
        // A toast lies on top of everything: what the window gets while it shows (the
        // loading box of a reload that follows a success) goes below it.
        view->setFrontLevel(1);
        return view;
    }();
    return instance;
}

void QMAlertView::showTitle(const std::string& title, const std::string& message, unsigned location)
{
    kMainQueue.check();
    if (m_isAppear && superview() && title == m_title && message == m_message && location == m_location &&
        !(title.empty() && message.empty())) {
        // Showing already: laid out and kept clear as it is, its wait starts again.
        ++m_fadeGeneration;
        removeAllAnimations();
        setAlpha(0.8);
        fadeAway(kFadeDuration);
        return;
    }
    // A toast still fading must not take this one away, nor keep fading it on screen.
    ++m_showGeneration;
    ++m_fadeGeneration;
    removeAllAnimations();
    for (auto subview : std::vector<ui::View::Ptr>(subviews())) subview->removeFromSuperview();
    const double width = ns::Device::current().screenWidth() - 40;
    setFrame({0, 0, width, width * 0.75});
    setAlpha(0.8);
    startY = 10;
    addSubviewWithTitle(title, message, location, true);
    m_title = title;
    m_message = message;
    present(true, kFadeDuration);
}

namespace {

// A toast's centre line: 0 a quarter down the screen, 1 half, any other three quarters.
double centreYAt(unsigned location)
{
    const double screenHeight = ns::Device::current().screenHeight();
    return location == 0 ? screenHeight / 4 : location == 1 ? screenHeight / 2 : screenHeight * 3 / 4;
}

} // namespace

void QMAlertView::keepClear()
{
    kMainQueue.check();
    auto window = std::dynamic_pointer_cast<ui::Window>(superview());
    if (!window) return;
    // The other panels on the window (the loading box): both are dark and see-through,
    // and drawn over each other neither can be read.
    std::vector<ui::Rect> panels;
    const ui::Rect whole = window->bounds();
    for (const auto& view : window->subviews()) {
        const ui::Rect f = view->frame();
        const bool fillsWindow = f.minX() <= whole.minX() && f.minY() <= whole.minY() && f.maxX() >= whole.maxX() &&
                                 f.maxY() >= whole.maxY();
        if (view.get() != this && !view->isHidden() && view->alpha() > 0 && !fillsWindow) panels.push_back(f);
    }
    std::vector<double> centres;
    for (unsigned location : {m_location, 2u, 0u})
        if (std::find(centres.begin(), centres.end(), centreYAt(location)) == centres.end()) centres.push_back(centreYAt(location));
    panelplace::placeClear(*this, centres, panels);
}

void QMAlertView::addSubviewWithTitle(const std::string& title, const std::string& message, unsigned location,
                                      bool changeFrame)
{
    kMainQueue.check();
    const bool pad = ns::Device::current().isPad();
    const double w = bounds().size.width;
    const double h = bounds().size.height;

    auto titleLabel = UIFactory::laeblWithFrame(ui::Rect{10, startY, w - 20, h}, title, pad ? 16 : 15,
                                                ui::Color::white(), 1);
    titleLabel->setTextAlignment(text::TextAlignment::Center);
    const ui::Rect titleFrame = titleLabel->frame();
    auto messageLabel = UIFactory::laeblWithFrame(ui::Rect{10, titleFrame.maxY() + 10, w - 20, titleFrame.size.height},
                                                  message, pad ? 13 : 11, ui::Color::white(), 1);
    messageLabel->setTextAlignment(text::TextAlignment::Center);
    const ui::Rect messageFrame = messageLabel->frame();

    if (changeFrame) {
        const double newHeight = messageFrame.maxY() + 10;
        const double spare = h - newHeight;
        ui::Size size{w, newHeight};
        if (spare >= 0) {
            // Room to spare: narrow the panel with its height, never below the texts and
            // never taller than wide. Texts that overflow only make it taller.
            const double ratio = newHeight / h;
            size.width = std::max(std::max(titleFrame.size.width, messageFrame.size.width) + 20, ratio * w);
            if (size.height > size.width) size.width = size.height;
        }
        setFrame({frame().origin, size});
    }

    m_location = location;
    setCenter({ns::Device::current().screenWidth() / 2, centreYAt(location)});

    const double middle = bounds().size.width / 2;
    titleLabel->setCenter({middle, titleLabel->center().y});
    messageLabel->setCenter({middle, messageLabel->center().y});
    addSubview(titleLabel);
    addSubview(messageLabel);
    keepClear();
}

void QMAlertView::showSuccessWithTitle(const std::string& title, const std::string& message)
{
    kMainQueue.check();
    ++m_showGeneration;
    ++m_fadeGeneration;
    removeAllAnimations();
    m_title.clear();
    m_message.clear();
    const bool pad = ns::Device::current().isPad();
    setBackgroundColor(ui::Color::black());
    setAlpha(0.9);
    setFrame({0, 0, pad ? 210.0 : 192.0, pad ? 170.0 : 155.0});
    for (auto subview : std::vector<ui::View::Ptr>(subviews())) subview->removeFromSuperview();

    auto icon = ui::ImageView::create(ui::Image::imageNamed(kSuccessIconName));
    ui::Size iconSize = icon->image() ? icon->image()->size() : ui::Size{};
    icon->setFrame({{(bounds().size.width - iconSize.width) / 2, pad ? 26.0 : 20.0}, iconSize});
    addSubview(icon);

    startY = pad ? 107 : 84;
    addSubviewWithTitle(title, message, 1, false);
    present(false, kSuccessFadeDuration);
}

void QMAlertView::watchWords(unsigned generation)
{
    // What comes on the screen while the toast shows (an empty list's words, the screen a
    // detour returns to, a loading box) may come under its words: it looks again, a few
    // times a second, until it goes.
    std::weak_ptr<ui::View> weak = shared_from_this();
    ns::DispatchQueue::main()->after(kWordsWatchInterval, [weak, generation] {
        auto view = std::static_pointer_cast<QMAlertView>(weak.lock());
        if (!view || view->m_showGeneration != generation || !view->superview()) return;
        view->keepClear();
        view->watchWords(generation);
    });
}

void QMAlertView::present(bool toFront, double fadeDuration)
{
    auto self = shared_from_this();
    if (auto window = ui::Window::keyWindow()) {
        // One panel at a time: a loading box on its way out is gone before the toast shows.
        for (const auto& view : std::vector<ui::View::Ptr>(window->subviews()))
            if (auto box = std::dynamic_pointer_cast<LoadingView>(view)) box->finishStopping();
        if (superview() != window) window->addSubview(self);
        else if (toFront) window->bringSubviewToFront(self);
    }
    keepClear();
    watchWords(m_showGeneration);
    m_isAppear = true;
    fadeAway(fadeDuration);
}

void QMAlertView::fadeAway(double fadeDuration)
{
    const unsigned fade = m_fadeGeneration;
    std::weak_ptr<ui::View> weak = shared_from_this();
    ui::View::animate(fadeDuration, kFadeDelay, ui::AnimationOptions{}, [this] { setAlpha(0); },
                      [weak, fade](bool) {
                          auto view = std::static_pointer_cast<QMAlertView>(weak.lock());
                          if (!view || view->m_fadeGeneration != fade) return;
                          view->removeFromSuperview();
                          view->m_isAppear = false;
                      });
}
