/*
 * Declares a spinner view that carries a style chosen at construction and two separate flags, one
 * for running and one for hiding when stopped; their accessors check the queue before they read.
 */
#pragma once
// The spinner: twelve spokes that turn while animating (an endless rotation under the
// key "spin"), hidden when stopped if hidesWhenStopped. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { White, WhiteLarge, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorStyle style = ActivityIndicatorStyle::White)
    {
        // Comes ahead of make_shared, so the queue is checked before any part of the view is
        // built.
        kMainQueue.check();
        return std::make_shared<ActivityIndicatorView>(style);
    }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { kMainQueue.check(); return m_animating; }
    bool hidesWhenStopped() const { kMainQueue.check(); return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    ActivityIndicatorStyle style() const { kMainQueue.check(); return m_style; }
    Color color;

    Size sizeThatFits(Size) const override;
    void draw(GraphicsContext& context, Rect rect) override;
    void didMoveToWindow() override;
    std::string className() const override { return "ActivityIndicatorView"; }

private:
    void spin();
    ActivityIndicatorStyle m_style;
    bool m_animating = false;
    // Starts true, so a caller who wants a stopped spinner to stay visible has to turn this off.
    bool m_hidesWhenStopped = true;
    // Static, so one checker serves all instances and adds nothing to their size.
    static constexpr ns::MainQueueChecker kMainQueue{"ActivityIndicatorView"};
};

} // namespace ui
