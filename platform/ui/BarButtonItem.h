#pragma once
// An item of a navigation bar: either a view of the caller's (a custom view) or a
// title or image that the bar shows as a plain button calling `action` on a tap.
// Owns its custom view or the button made for it. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"
#include "platform/ui/base/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;

enum class BarButtonItemStyle { Plain, Done };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Ptr = std::shared_ptr<BarButtonItem>;
    using Action = std::function<void()>;

    static Ptr withCustomView(View::Ptr view);
    static Ptr withTitle(std::string title, BarButtonItemStyle style, Action action);
    static Ptr withImage(Image::Ptr image, BarButtonItemStyle style, Action action);

    const View::Ptr& customView() const { kMainQueue.check(); return m_customView; }
    const std::optional<std::string>& title() const { kMainQueue.check(); return m_title; }
    const Image::Ptr& image() const { kMainQueue.check(); return m_image; }
    BarButtonItemStyle style() const { kMainQueue.check(); return m_style; }
    void setAction(Action action) { kMainQueue.check(); m_action = std::move(action); }
    const Action& action() const { kMainQueue.check(); return m_action; }
    std::optional<Color> tintColor() const { kMainQueue.check(); return m_tintColor; }
    void setTintColor(std::optional<Color> color);
    bool isEnabled() const { kMainQueue.check(); return m_enabled; }
    void setEnabled(bool enabled);

    // The view the bar shows: the custom view, or a button made on first use.
    View::Ptr view();
    // Runs the action as a tap on the item would.
    void trigger();

    BarButtonItem() = default;

private:
    View::Ptr m_customView;
    std::shared_ptr<Button> m_button;
    std::optional<std::string> m_title;
    Image::Ptr m_image;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    Action m_action;
    std::optional<Color> m_tintColor;
    bool m_enabled = true;
    static constexpr ns::MainQueueChecker kMainQueue{"BarButtonItem"};
};

} // namespace ui
