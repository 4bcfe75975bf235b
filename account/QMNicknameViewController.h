#pragma once
// "昵称": one field with the reader's nickname and a clear button; "确认" (enabled while
// the field is not empty) sends the new nickname as the one field of a profile change,
// stores it in the reader record and returns. An unchanged name returns at once; one
// longer than 8 characters is refused with an alert. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/TextField.h"
#include "platform/foundation/ActionScope.h"

#include <memory>

class QMNicknameViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "昵称";
    static constexpr const char* kConfirmTitle = "确认";
    static constexpr const char* kTip = "不支持非法词汇和特殊符号";
    static constexpr const char* kTooLongMessage = "内容字数不得超出8个字";
    static constexpr const char* kClearImageName = "General_CancelInput";
    static constexpr const char* kModMyInfoPath = QMServerPaths::kModMyInfo;
    static constexpr const char* kFieldName = "nickname_field";
    static constexpr const char* kClearName = "nickname_clear";
    // The most UTF-16 code units a nickname may have.
    static constexpr std::size_t kMaxLength = 8;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void createControl();
    void rightBtnClicked() override;

    const std::shared_ptr<ui::TextField>& nicknameTextField() const { kMainQueue.check(); return m_nicknameTextField; }
    // The navigation item's "确认" button.
    std::shared_ptr<ui::Button> confirmButton();

    std::string className() const override { return "QMNicknameViewController"; }

private:
    void updateConfirm();

    std::shared_ptr<ui::TextField> m_nicknameTextField;
    // One change at a time: another asked for while it is under way sends nothing.
    ns::BusyAction m_request;
    static constexpr ns::MainQueueChecker kMainQueue{"QMNicknameViewController"};
};
