/*
 * Runs the letter editor from the first prompt to the sent letter. The prompt is real text in the
 * editor, so m_typed records whether the content is the reader's own, and the change handling,
 * text() and sending all rely on it. A keystroke passes through textViewShouldChangeTextInRange,
 * which clears the prompt, and then textViewChange, which updates the flags and colour. Sending
 * checks for a letter under way, then the recipient, then the length, before it posts. The
 * reader's name has to be set before the view loads, because the prompt is written then.
 */
#include "community/QMSendPrivateViewController.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommentView.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

using nlohmann::json;

// Both tokens are empty if the view never loaded, hence the checks.
QMSendPrivateViewController::~QMSendPrivateViewController()
{
    auto& center = ns::NotificationCenter::defaultCenter();
    if (m_textObserver) center.removeObserver(m_textObserver);
    if (m_keyboardObserver) center.removeObserver(m_keyboardObserver);
}

std::string QMSendPrivateViewController::prompt() const
{
    kMainQueue.check();
    return "@" + m_readerName + "(1000字以内)";
}

void QMSendPrivateViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setNavigationBarTitle(kTitle);
    setRightBtnWith(kSendTitle);

    const auto& device = ns::Device::current();
    m_textView = ui::TextView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight});
    m_textView->textContainerInset = ui::EdgeInsets{15, 10, 0, 15};
    m_textView->font = UIFontCategory::defaultFontWithSize(15);
    m_textView->textColor = DefaultColor::defaultTextColor();
    m_textView->setText(prompt());
    m_textView->setAccessibilityIdentifier("private_letter");
    std::weak_ptr<QMSendPrivateViewController> weak =
        std::static_pointer_cast<QMSendPrivateViewController>(shared_from_this());
    // The editor and the notification centre keep these handlers, so they hold the screen weakly.
    // If the screen has gone, the edit is simply allowed.
    m_textView->shouldChangeText = [weak](ui::TextView& textView, ns::Range range, const std::string& replacement) {
        auto screen = weak.lock();
        return screen ? screen->textViewShouldChangeTextInRange(textView, range, replacement) : true;
    };
    view()->addSubview(m_textView);

    auto& center = ns::NotificationCenter::defaultCenter();
    // Bound to this editor, so text changes in other editors do not reach textViewChange.
    m_textObserver = center.addObserver(ui::kTextViewTextDidChangeNotification, m_textView,
                                        [weak](const ns::Notification& notification) {
                                            if (auto screen = weak.lock()) screen->textViewChange(notification);
                                        });
    m_keyboardObserver = center.addObserver(ui::kKeyboardDidChangeFrameNotification,
                                            [weak](const ns::Notification& notification) {
                                                if (auto screen = weak.lock()) screen->keyboardWasChange(notification);
                                            });
}

void QMSendPrivateViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    if (m_textView) m_textView->becomeFirstResponder();
}

void QMSendPrivateViewController::keyboardWasChange(const ns::Notification& notification)
{
    kMainQueue.check();
    if (!m_textView) return;
    // Without an end frame in the notification the keyboard counts as having no height, and the
    // editor takes all the room below the navigation bar.
    const ui::Rect end = ui::Keyboard::endFrame(notification.userInfo).value_or(ui::Rect{});
    const ui::Rect frame = m_textView->frame();
    // For example, a screen of 667, a keyboard of 216 and a bar of 64 leave 387. The floor of 0
    // below prevents a negative height when they leave nothing.
    const double height = ns::Device::current().screenHeight() - end.size.height - layout::kNavigationBarHeight;
    m_textView->setFrame(ui::Rect{frame.origin.x, frame.origin.y, frame.size.width, std::max(0.0, height)});
}

bool QMSendPrivateViewController::textViewShouldChangeTextInRange(ui::TextView& textView, ns::Range,
                                                                  const std::string&)
{
    kMainQueue.check();
    // Clearing the prompt before the change keeps its characters out of the letter. m_typed is
    // left alone here; textViewChange sets it once the result of the edit is known.
    if (promptShowing()) textView.setText({});
    return true;
}

void QMSendPrivateViewController::textViewChange(const ns::Notification&)
{
    kMainQueue.check();
    if (!m_textView) return;
    m_changed = true;
    // Read before the prompt is put back: afterwards the editor is no longer empty, and the prompt
    // would count as typed text and could be sent.
    m_typed = !m_textView->text().empty();
    if (!m_typed) {
        m_textView->setText(prompt());
        m_textView->textColor = DefaultColor::defaultTextColor();
    } else {
        m_textView->textColor = ui::Color::black();
    }
    m_textView->setNeedsDisplay();
}

std::optional<std::string> QMSendPrivateViewController::text() const
{
    kMainQueue.check();
    // Lets a caller tell an editor never touched (no value) from one that was emptied again (an
    // empty string).
    if (!m_changed) return std::nullopt;
    return promptShowing() || !m_textView ? std::string() : m_textView->text();
}

void QMSendPrivateViewController::rightBtnClicked()
{
    kMainQueue.check();
    // One tap, one letter: a second tap while the first is under way sends nothing.
    if (m_send.busy()) return;
    // The id goes into the request as it stands, so it must be one the server issues.
    if (!QMIsPlainId(m_readerID)) {
        QMHandle::showAlertViewWith(kNoRecipientToast);
        return;
    }
    // The prompt counts as an empty letter, so tapping send over it is refused by the length check
    // below.
    const std::string letter = promptShowing() ? std::string() : m_textView->text();
    const long length = QMCommentView::textLength(letter);
    // Lengths 1 and 1000 pass, 0 and 1001 are refused. As the count is in UTF-16 units, a
    // character outside the basic plane, such as many emoji, uses two of the 1000.
    if (length < 1 || length > kMaxLength) {
        QMHandle::showAlertViewWith(kRefusedToast);
        return;
    }
    const json params = {{"reader_id", m_readerID},
                         {"message_content", letter}};
    // The answer may come after the screen has closed; a weak pointer lets it close without
    // waiting for the request.
    std::weak_ptr<QMSendPrivateViewController> weak =
        std::static_pointer_cast<QMSendPrivateViewController>(shared_from_this());
    // NOTE: no answer tells what a letter whose answer was lost did (the server lists
    // only the letters a reader received), so it is told as not known, the draft kept.
    m_send.run([&] {
        // Only the success handler given here touches the screen, so after any other outcome the
        // editor and its draft stay as they are.
        QMStateChange::post(params, kSendPath, nullptr,
                            {[weak](const json&) {
                                 // The letter is the reader's: told whether or not this
                                 // screen still shows.
                                 QMHandle::showAlertViewWith(kSentToast);
                                 // The strong pointer taken here keeps the screen alive until the
                                 // handler ends, even when the pop releases the navigation
                                 // controller's hold on it.
                                 auto screen = weak.lock();
                                 if (!screen) return;
                                 if (screen->m_textView) screen->m_textView->resignFirstResponder();
                                 if (auto navigation = screen->navigationController())
                                     navigation->popViewController(ui::Animated::Yes);
                             },
                             nullptr});
    });
}
