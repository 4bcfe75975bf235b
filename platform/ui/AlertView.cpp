/*
 * Turns a list of button titles into an AlertController with one action per title, in the same
 * order, so an action's index is the index reported to the callback. Each show() builds a new
 * controller, which is let go on an answer or a dismissal.
 */
#include "platform/ui/AlertView.h"

namespace ui {

AlertView::Ptr AlertView::create(std::optional<std::string> title, std::optional<std::string> message,
                                 std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles, Clicked clicked)
{
    kMainQueue.check();
    auto alert = std::make_shared<AlertView>();
    alert->m_title = std::move(title);
    alert->m_message = std::move(message);
    // Pushed first so that cancel is index 0 and the others follow from 1; without it the others
    // start at 0 and the cancel index stays empty, matching no button in show().
    if (cancelButtonTitle) {
        alert->m_titles.push_back(std::move(*cancelButtonTitle));
        alert->m_cancelIndex = 0;
    }
    for (auto& other : otherButtonTitles) alert->m_titles.push_back(std::move(other));
    alert->m_clicked = std::move(clicked);
    return alert;
}

size_t AlertView::addButtonWithTitle(std::string title)
{
    kMainQueue.check();
    m_titles.push_back(std::move(title));
    return m_titles.size() - 1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(size_t index) const
{
    kMainQueue.check();
    if (index >= m_titles.size()) return std::nullopt;
    return m_titles[index];
}

void AlertView::show()
{
    kMainQueue.check();
    if (isVisible()) return;
    m_controller = AlertController::create(m_title, m_message, AlertControllerStyle::Alert);
    for (size_t i = 0; i < m_titles.size(); ++i) {
        // The handler holds the alert while it shows; the controller drops its handlers
        // once answered or dismissed, which ends the cycle.
        m_controller->addAction(AlertAction{m_titles[i], m_cancelIndex == i ? AlertActionStyle::Cancel : AlertActionStyle::Default,
                                            [self = shared_from_this(), i] {
                                                // Released before the callback, so isVisible() is
                                                // already false there and the callback may call
                                                // show() again.
                                                self->m_controller.reset();
                                                if (self->m_clicked) self->m_clicked(*self, i);
                                            }});
    }
    m_controller->show();
}

void AlertView::dismiss()
{
    kMainQueue.check();
    // The move empties the member first, so the view already counts as not visible while the
    // controller is being dismissed.
    if (auto controller = std::move(m_controller)) controller->dismiss();
}

} // namespace ui
