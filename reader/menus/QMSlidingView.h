#pragma once
// A bar or panel of the reader's menu that slides between a frame off the screen and one
// on it in 0.25 s. isHide flips when a slide starts; a slide away takes the view out of
// its superview only when no show came since, so a menu shown again mid-slide stays.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>

class QMSlidingView : public ui::View {
public:
    static constexpr double kDuration = 0.25;

    bool isHide = true;

    // Adds the view to `view` and slides it on; isHide false at once.
    void showInView(const ui::View::Ptr& view);
    // Slides it off; isHide true at once; leaves its superview when done.
    void hide();

protected:
    virtual ui::Rect offScreenFrame() const = 0;
    virtual ui::Rect onScreenFrame() const = 0;
    // Brings the content up to date just before a show.
    virtual void willShow() {}

    // A panel `height` high just below the screen, and resting on the screen's bottom edge.
    static ui::Rect belowScreenFrame(double height);
    static ui::Rect atScreenBottomFrame(double height);

    // Adds `button` and has a tap on it call `handler` with it, while this view lives.
    template <class Panel>
    void addButton(const std::shared_ptr<ui::Button>& button, void (Panel::*handler)(const std::shared_ptr<ui::Button>&))
    {
        std::weak_ptr<Panel> weak = std::static_pointer_cast<Panel>(shared_from_this());
        std::weak_ptr<ui::Button> weakButton = button;
        button->addTarget(weak, ui::ControlEventTouchUpInside, [weak, weakButton, handler](ui::Control&) {
            auto self = weak.lock();
            auto sender = weakButton.lock();
            if (self && sender) ((*self).*handler)(sender);
        });
        addSubview(button);
    }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMSlidingView"};
};
