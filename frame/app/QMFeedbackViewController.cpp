/*
 * Sets the feedback screen's navigation title when its view loads.
 */
#include "frame/app/QMFeedbackViewController.h"

void QMFeedbackViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle("意见反馈");
}
