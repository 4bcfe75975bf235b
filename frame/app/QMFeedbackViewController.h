#pragma once
// The feedback screen: for now the least its callers need, a screen titled "意见反馈"
// that keeps the kind of feedback it was opened for. Made with make_shared, given
// setFeedType, then pushed. Main queue only.
#include "frame/kit/SubBaseViewController.h"

class QMFeedbackViewController : public SubBaseViewController {
public:
    void setFeedType(long feedType) { m_feedType = feedType; }
    long feedType() const { return m_feedType; }

    void viewDidLoad() override;
    std::string className() const override { return "QMFeedbackViewController"; }

private:
    long m_feedType = 0;
};
