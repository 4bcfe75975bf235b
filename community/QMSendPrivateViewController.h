#pragma once
// The letter composer ("写私信"): a full-screen editor for one private letter of 1 to
// 1000 characters (UTF-16 units, white space counted, sent as typed) to one reader,
// sent with "发送". The prompt "@<name>(1000字以内)" stands in the editor's own text
// until the first keystroke and comes back, grey, whenever the editor is emptied. A
// letter is sent once: taps on "发送" while it is under way are ignored. On success the
// composer closes; on failure it stays with the letter. Owns its editor and its two
// observations (text changes, keyboard frame). Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/ActionScope.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Range.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <optional>
#include <string>

class QMSendPrivateViewController : public SubBaseViewController {
public:
    static constexpr const char* kTitle = "写私信";
    static constexpr const char* kSendTitle = "发送";
    static constexpr const char* kSendPath = QMServerPaths::kSendMessage;
    static constexpr long kMaxLength = 1000;
    // The refusal of an empty or over-long letter (the service's own wording).
    static constexpr const char* kRefusedToast = "发表的书评应该在1000字以内";
    static constexpr const char* kSentToast = "发送成功";
    // A letter to a reader without a plain id (a sender the message did not name, or
    // a row stored by an older version) goes nowhere: nothing is sent and the letter
    // stays.
    static constexpr const char* kNoRecipientToast = "找不到收信的读者，无法发送";

    ~QMSendPrivateViewController() override;

    // Set by the opener before the screen is shown.
    void setReaderID(std::string readerID) { kMainQueue.check(); m_readerID = std::move(readerID); }
    void setReaderName(std::string readerName) { kMainQueue.check(); m_readerName = std::move(readerName); }
    const std::string& readerID() const { kMainQueue.check(); return m_readerID; }
    const std::string& readerName() const { kMainQueue.check(); return m_readerName; }
    // "@<name>(1000字以内)".
    std::string prompt() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // "发送".
    void rightBtnClicked() override;

    // The editor's height follows the keyboard's end frame.
    void keyboardWasChange(const ns::Notification& notification);
    // After a change: keeps the text, puts the prompt back when it is empty.
    void textViewChange(const ns::Notification& notification);
    // Before a change: a keystroke over the prompt replaces it. Always allowed.
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ns::Range range, const std::string& replacementText);

    const std::shared_ptr<ui::TextView>& textView() const { kMainQueue.check(); return m_textView; }
    // The editor's text as of its last change ("" while the prompt shows); none before
    // the first.
    std::optional<std::string> text() const;
    bool isSending() const { kMainQueue.check(); return m_send.busy(); }

    std::string className() const override { return "QMSendPrivateViewController"; }

private:
    bool promptShowing() const { return !m_typed; }

    std::shared_ptr<ui::TextView> m_textView;
    // Whether the editor has changed once, and whether it holds typed text (not the
    // prompt): a key reads the text's length, never copies the text.
    bool m_changed = false;
    bool m_typed = false;
    std::string m_readerID;
    std::string m_readerName;
    ns::ObserverToken m_textObserver;
    ns::ObserverToken m_keyboardObserver;
    // One letter at a time, however it is sent.
    ns::BusyAction m_send;
    static constexpr ns::MainQueueChecker kMainQueue{"QMSendPrivateViewController"};
};
