#pragma once
// The index-answering alert: a title, a message, an optional cancel button (index 0)
// and further buttons (indexes after it, in order); a tap calls `clicked` with the
// index, once. Built on AlertController; kept alive while it shows. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/AlertController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    using Ptr = std::shared_ptr<AlertView>;
    using Clicked = std::function<void(AlertView& alert, size_t buttonIndex)>;

    static Ptr create(std::optional<std::string> title, std::optional<std::string> message,
                      std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles,
                      Clicked clicked = {});

    const std::optional<std::string>& title() const { kMainQueue.check(); return m_title; }
    const std::optional<std::string>& message() const { kMainQueue.check(); return m_message; }
    // Adds a button after the others; its index is returned.
    size_t addButtonWithTitle(std::string title);
    std::optional<size_t> cancelButtonIndex() const { kMainQueue.check(); return m_cancelIndex; }
    size_t numberOfButtons() const { kMainQueue.check(); return m_titles.size(); }
    std::optional<std::string> buttonTitleAtIndex(size_t index) const;
    void setClicked(Clicked clicked) { kMainQueue.check(); m_clicked = std::move(clicked); }
    int tag() const { kMainQueue.check(); return m_tag; }
    void setTag(int tag) { kMainQueue.check(); m_tag = tag; }

    void show();
    bool isVisible() const { kMainQueue.check(); return m_controller && m_controller->isShowing(); }
    // Takes the alert away without calling `clicked`.
    void dismiss();
    // The controller while showing.
    const AlertController::Ptr& controller() const { kMainQueue.check(); return m_controller; }

    AlertView() = default;

private:
    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    std::vector<std::string> m_titles;
    std::optional<size_t> m_cancelIndex;
    Clicked m_clicked;
    int m_tag = 0;
    AlertController::Ptr m_controller;
    static constexpr ns::MainQueueChecker kMainQueue{"AlertView"};
};

} // namespace ui
