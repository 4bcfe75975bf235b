#pragma once
// A system alert or action sheet: title, message and buttons (default, cancel,
// destructive), shown over everything on the key window on a dimmed backdrop. A
// button's index is its place in the order the actions were added. A tap on a button
// (or tapButtonAtIndex / tapButtonWithTitle from a test or the UI driver) takes the
// alert away at once and then runs that action's handler, exactly once. Kept alive
// by the list of visible alerts while it shows. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Button;

enum class AlertControllerStyle { Alert, ActionSheet };
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;
    bool enabled = true;
};

class AlertController : public ViewController {
public:
    using Ptr = std::shared_ptr<AlertController>;

    static Ptr create(std::optional<std::string> title, std::optional<std::string> message,
                      AlertControllerStyle style = AlertControllerStyle::Alert);
    AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style);

    const std::optional<std::string>& alertTitle() const { kMainQueue.check(); return m_alertTitle; }
    const std::optional<std::string>& message() const { kMainQueue.check(); return m_message; }
    void setMessage(std::optional<std::string> message) { kMainQueue.check(); m_message = std::move(message); }
    AlertControllerStyle preferredStyle() const { kMainQueue.check(); return m_style; }

    // Adds a button; its index is returned. Added while showing: shown at the next show.
    size_t addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { kMainQueue.check(); return m_actions; }

    // Over the screen on top of the key window (presented by it), or as an overlay of
    // the key window when it has no root screen; kept as shown when there is no window.
    void show();
    bool isShowing() const { kMainQueue.check(); return m_showing; }
    // Takes the alert away without answering.
    void dismiss();

    // Answers as a tap on that button would; false when there is no such enabled button
    // or the alert is not showing.
    bool tapButtonAtIndex(size_t index);
    bool tapButtonWithTitle(const std::string& title);
    // The button views, by index (empty before the view loads).
    const std::vector<std::shared_ptr<Button>>& buttons() const { kMainQueue.check(); return m_buttons; }

    // The alerts now showing, oldest first; the last is on top.
    static std::vector<Ptr> visibleAlerts();
    static Ptr topAlert();
    // Tests: takes every alert away without answering.
    static void dismissAll();

    void loadView() override;
    std::string className() const override { return "AlertController"; }

private:
    void hide();

    std::optional<std::string> m_alertTitle;
    std::optional<std::string> m_message;
    AlertControllerStyle m_style;
    std::vector<AlertAction> m_actions;
    std::vector<std::shared_ptr<Button>> m_buttons;
    bool m_showing = false;
    static constexpr ns::MainQueueChecker kMainQueue{"AlertController"};
};

} // namespace ui
