#pragma once
// The free-text form of three kinds, each sent to "setting/app_feedback": 0 feedback on
// the app ("意见反馈", the text after a line naming the platform and app versions),
// 1 a book wish ("想看什么书") and 2 a report ("举报"), both with feedback_type 4. Any
// other kind gives a form without title, placeholder or sending. The text holds 4 to
// 1000 characters (UTF-16 units, cut only at a character's boundary) and never a line
// break: Return only hides the keyboard. Made with make_shared, given setFeedType
// before it loads, then pushed. Owns its views and observers; main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/ActionScope.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Range.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

class QMFeedbackViewController : public SubBaseViewController {
public:
    static constexpr const char* kFeedbackPath = QMServerPaths::kFeedback;
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr std::size_t kMinLength = 4;
    static constexpr std::size_t kMaxLength = 1000;
    static constexpr const char* kTooShortToast = "“内容”字数不得少于4个字";
    static constexpr const char* kTooLongToast = "内容字数不得超出1000个字";
    static constexpr const char* kSubmittedToast = "提交成功";
    static constexpr const char* kSubmitFailedToast = "提交失败";
    static constexpr const char* kReportDoneMessage = "您所举报的内容已经提交成功，我们会尽快处理";
    static constexpr const char* kReportDoneButton = "好";
    static constexpr const char* kPostedToast = "发表成功";
    static constexpr const char* kPostFailedToast = "发表失败";
    static constexpr const char* kVersionPrefixFormat = "version:iOS%@ App version:%@\n";
    static constexpr const char* kWishOrReportType = "4";

    ~QMFeedbackViewController() override;

    void setFeedType(long feedType) { kMainQueue.check(); m_feedType = feedType; }
    long feedType() const { kMainQueue.check(); return m_feedType; }
    // The title and placeholder of a kind (empty for an unknown kind).
    static std::string titleForType(long feedType);
    static std::string placeholderForType(long feedType);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The submission.
    void rightBtnClicked() override;

    void createTextViews();
    // The text view's delegate: whether an edit of `range` by `text` goes in as typed.
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ns::Range range, const std::string& text);
    // Hides the placeholder exactly when the text is not empty.
    void textViewDidChangeLength();
    // The text view's height follows the keyboard's.
    void keyboardWasChange(const nlohmann::json& userInfo);
    // Posts {account, login_token, feedback_content} to `postString`.
    void postToServer(const std::string& account, const std::string& login_token, const std::string& contentText,
                      const std::string& postString);

    const std::shared_ptr<ui::TextView>& contentTextView() const { kMainQueue.check(); return m_contentTextView; }
    const std::shared_ptr<ui::Label>& contentPlacehoderLabel() const { kMainQueue.check(); return m_contentPlacehoderLabel; }

    std::string className() const override { return "QMFeedbackViewController"; }

private:
    long m_feedType = 0;
    // One submission at a time.
    ns::BusyAction m_send;
    std::shared_ptr<ui::TextView> m_contentTextView;
    std::shared_ptr<ui::Label> m_contentPlacehoderLabel;
    ns::ObserverToken m_textObserver;
    ns::ObserverToken m_keyboardObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"QMFeedbackViewController"};
};
