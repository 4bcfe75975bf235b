// The toast entry points of QMHandle: every screen and both request clients show their
// tips through these, on the one shared toast view.
#include "frame/kit/QMAlertView.h"
#include "frame/kit/QMHandle.h"

namespace {
constexpr const char* kToastTitle = "温馨提示";
}

void QMHandle::showAlertViewWith(const std::string& message)
{
    QMAlertView::shareInstance()->showTitle(kToastTitle, message, 1);
}

void QMHandle::showAlertViewWith(const std::string& message, long index)
{
    // Every position other than 0 and 1 (a negative one too) is three quarters down.
    const unsigned location = index == 0 ? 0u : index == 1 ? 1u : 2u;
    QMAlertView::shareInstance()->showTitle(kToastTitle, message, location);
}

void QMHandle::showSuccess(const std::string& title, const std::string& message)
{
    QMAlertView::shareInstance()->showSuccessWithTitle(title, message);
}
