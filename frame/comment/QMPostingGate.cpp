/*
 * Lets a post go ahead when the logged-in record holds a phone number or an e-mail address, and
 * otherwise raises an alert whose second button opens the bind-phone screen.
 */
#include "frame/comment/QMPostingGate.h"

#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/TJCustomAlertView.h"
#include "platform/ui/NavigationController.h"

bool QMPostingGate::isAccountBound()
{
    const auto reader = QMUserBase::shareInstance();
    // Nobody logged in counts as not bound.
    if (!reader) return false;
    // Stored records read through the null-safe rules: "(null)" is no phone number.
    return !QMSafeString(reader->phone_num).empty() || !QMSafeString(reader->email).empty();
}

bool checkAccountBoundBeforePosting(const std::shared_ptr<ui::ViewController>& screen)
{
    if (QMPostingGate::isAccountBound()) return true;
    // Weak, so the open alert doesn't keep the screen alive; if the screen has gone by the time of
    // the tap, nothing is pushed.
    std::weak_ptr<ui::ViewController> weak = screen;
    TJCustomAlertView::showTitle("", QMPostingGate::kMessage, {QMPostingGate::kLaterTitle, QMPostingGate::kBindTitle},
                                 [weak](size_t index) {
                                     if (index != 1) return;
                                     auto from = weak.lock();
                                     auto navigation = from ? from->navigationController() : nullptr;
                                     if (!navigation) return;
                                     if (auto bind = QMScreenRoutes::make(QMScreenRoutes::shared().bindPhone))
                                         navigation->pushViewController(bind, ui::Animated::Yes);
                                 });
    // Returned while the alert is still up, so binding doesn't resume the post.
    return false;
}
