#pragma once
// A bar or panel of the reader's menu that slides between a frame off the screen and one
// on it in 0.25 s. isHide flips when a slide starts; a slide away takes the view out of
// its superview only when no show came since, so a menu shown again mid-slide stays.
// Main queue only.
#include "platform/ui/View.h"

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
};
