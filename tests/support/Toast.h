#pragma once
// The toast on screen as a person reads it: the shared toast view's text while it is on
// a window. For the screen tests (they link the frame, where the toast lives).
#include "frame/kit/QMAlertView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

namespace test {

// The message of the toast on screen, or "" when none shows.
inline std::string toastMessage()
{
    const auto& toast = QMAlertView::shareInstance();
    if (!toast->window()) return {};
    std::string message;
    for (const auto& view : toast->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) message = label->text();
    return message;
}

// Takes the toast away at once, so the next one is told apart.
inline void clearToast()
{
    QMAlertView::shareInstance()->removeFromSuperview();
}

} // namespace test
