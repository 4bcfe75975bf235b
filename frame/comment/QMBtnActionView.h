#pragma once
// The action bar at the foot of a rated community row: three equal buttons, praise,
// step on, and reply (with the reply count) or share. A passive view: it shows the
// counts and flags the row hands it, ignores a praise of a praised item and a step-on
// of a stepped-on one, and reports taps to its weak delegate. Main queue only.
#include "frame/comment/QMBtnActionDelegate.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

class QMBtnActionView : public ui::View {
public:
    static constexpr double kHeight = 33;
    static constexpr const char* kPraiseTitle = "赞";
    static constexpr const char* kStepTitle = "黑";
    static constexpr const char* kReplyTitle = "回复";
    static constexpr const char* kShareTitle = "分享";
    static constexpr const char* kPraiseImageName = "Found_Praise_N";
    static constexpr const char* kPraiseSelectedImageName = "Found_Praise_P";
    static constexpr const char* kStepImageName = "Found_Criticism_N";
    static constexpr const char* kStepSelectedImageName = "Found_Criticism_P";
    static constexpr const char* kShareImageName = "Found_Forward";
    static constexpr const char* kReplyImageName = "found_commend";

    // Kinds of the third button.
    static constexpr unsigned long kReplyType = 0;
    static constexpr unsigned long kShareType = 1;

    // init: a screen-wide 33-pt bar.
    static std::shared_ptr<QMBtnActionView> create();
    QMBtnActionView();

    void refreshViewWithPraise(std::int64_t praise, std::int64_t step, unsigned long btnType, bool like, bool unlike,
                               std::int64_t reviewAmount);
    // The one tap action of the three buttons.
    void btnClicked(const ui::Control& sender);

    std::shared_ptr<QMBtnActionDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMBtnActionDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    unsigned long type() const { kMainQueue.check(); return m_type; }
    bool isLike() const { kMainQueue.check(); return m_isLike; }
    bool isUnLike() const { kMainQueue.check(); return m_isUnLike; }
    const std::shared_ptr<ui::Button>& praiseBtn() const { kMainQueue.check(); return m_praiseBtn; }
    const std::shared_ptr<ui::Button>& stepBtn() const { kMainQueue.check(); return m_stepBtn; }
    const std::shared_ptr<ui::Button>& lastBtn() const { kMainQueue.check(); return m_lastBtn; }

    void layoutSubviews() override;
    std::string className() const override { return "QMBtnActionView"; }

private:
    void build();

    std::weak_ptr<QMBtnActionDelegate> m_delegate;
    unsigned long m_type = 0;
    bool m_isLike = false;
    bool m_isUnLike = false;
    std::shared_ptr<ui::Button> m_praiseBtn;
    std::shared_ptr<ui::Button> m_stepBtn;
    std::shared_ptr<ui::Button> m_lastBtn;
    std::shared_ptr<ui::View> m_topLine;
    std::shared_ptr<ui::View> m_bottomLine;
    std::shared_ptr<ui::View> m_firstBar;
    std::shared_ptr<ui::View> m_secondBar;
    static constexpr ns::MainQueueChecker kMainQueue{"QMBtnActionView"};
};
