/*
 * Runs a one-field text form whose kind picks its title, placeholder, request fields and closing
 * message. Loading builds the text view with the placeholder inside it and then starts the
 * observers, so the kind must be set before that. An edit passes the Return check before it goes
 * in and the length check afterwards. Submitting checks the kind, the busy state and the length,
 * then posts through the busy action that both posting methods share; a success takes the screen
 * off its navigation stack.
 */
#include "account/centre/QMFeedbackViewController.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Utf16.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kFeedbackBarHeight = layout::kNavigationBarHeight;
constexpr double kFontSize = 15;

// The kinds that have a title, a placeholder and a submit button. A new kind has to be added here
// and in both switches below, or it loads as a blank form that does not send.
bool knownType(long type) { return type >= 0 && type <= 2; }

// Puts the two values into the format's two %@ marks in order: "17.0" and "3.2" turn the version
// prefix into "version:iOS17.0 App version:3.2" and a line break.
std::string fill(std::string format, const std::string& first, const std::string& second)
{
    return QMFormat(std::move(format), {first, second});
}

} // namespace

// The tokens are still unset when the view was never loaded, hence the two tests.
QMFeedbackViewController::~QMFeedbackViewController()
{
    auto& centre = ns::NotificationCenter::defaultCenter();
    if (m_textObserver) centre.removeObserver(m_textObserver);
    if (m_keyboardObserver) centre.removeObserver(m_keyboardObserver);
}

std::string QMFeedbackViewController::titleForType(long feedType)
{
    kMainQueue.check();
    switch (feedType) {
    case 0: return "意见反馈";
    case 1: return "想看什么书";
    case 2: return "举报";
    default: return {};
    }
}

std::string QMFeedbackViewController::placeholderForType(long feedType)
{
    kMainQueue.check();
    switch (feedType) {
    case 0: return "请输入您的反馈意见，您留下的每个字都将用来改善我们的软件，谢谢！(4-1000字)";
    case 1: return "请输入您想看的书名或书籍相关内容(4-1000字)";
    case 2: return "请输入举报内容(4-1000字)";
    default: return {};
    }
}

void QMFeedbackViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    if (knownType(m_feedType)) {
        setNavigationBarTitle(titleForType(m_feedType));
        setRightBtnWith(kSubmitTitle);
    }
    createTextViews();

    // The observer blocks hold the screen weakly. A strong hold would keep it alive through its
    // own observers, and the destructor that removes them would not run.
    std::weak_ptr<QMFeedbackViewController> weak = std::static_pointer_cast<QMFeedbackViewController>(shared_from_this());
    auto& centre = ns::NotificationCenter::defaultCenter();
    // Registered for this one text view, so it has to come after createTextViews(), which makes
    // the view.
    m_textObserver = centre.addObserver(ui::kTextViewTextDidChangeNotification, m_contentTextView,
                                        [weak](const ns::Notification&) {
                                            if (auto self = weak.lock()) self->textViewDidChangeLength();
                                        });
    m_keyboardObserver = centre.addObserver(ui::kKeyboardDidChangeFrameNotification, [weak](const ns::Notification& note) {
        if (auto self = weak.lock()) self->keyboardWasChange(note.userInfo);
    });
}

void QMFeedbackViewController::createTextViews()
{
    kMainQueue.check();
    const auto& device = ns::Device::current();
    const bool pad = layout::isPad();
    const double inset = pad ? 25 : 15;
    m_contentTextView = ui::TextView::create(ui::Rect{0, 0, device.screenWidth(), device.screenHeight() - kFeedbackBarHeight});
    m_contentTextView->font = UIFontCategory::defaultFontWithSize(kFontSize);
    m_contentTextView->textContainerInset = ui::EdgeInsets{inset, inset, 0, inset};
    m_contentTextView->setAccessibilityIdentifier("feedback_text");
    std::weak_ptr<QMFeedbackViewController> weak = std::static_pointer_cast<QMFeedbackViewController>(shared_from_this());
    // Once the screen is gone there is no rule left to apply, and the edit goes in as typed.
    m_contentTextView->shouldChangeText = [weak](ui::TextView& field, ns::Range range, const std::string& text) {
        auto self = weak.lock();
        return self ? self->textViewShouldChangeTextInRange(field, range, text) : true;
    };
    view()->addSubview(m_contentTextView);

    // The label is a subview of the text view, so these are the text view's own coordinates. On a
    // phone 375 wide it starts at x 20, is 345 wide and has its top at 15, the same as the text
    // inset.
    const double x = pad ? 30 : 20;
    const double width = m_contentTextView->frame().size.width - (pad ? 50 : 30);
    const std::string placeholder = placeholderForType(m_feedType);
    // The height the wrapped placeholder needs at this width; 10000 is just a ceiling high enough
    // not to cut it. The label below allows any number of lines to match.
    const double height = QMHandle::getSizeWithTitle(placeholder, ui::Size{width, 10000}, 1, kFontSize).height;
    m_contentPlacehoderLabel = ui::Label::create(ui::Rect{x, pad ? 25.0 : 15.0, width, height});
    m_contentPlacehoderLabel->setNumberOfLines(0);
    m_contentPlacehoderLabel->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    m_contentPlacehoderLabel->setText(placeholder);
    m_contentTextView->addSubview(m_contentPlacehoderLabel);
}

void QMFeedbackViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // Opens the keyboard on each appearance, also when the reader comes back from another screen.
    if (m_contentTextView) m_contentTextView->becomeFirstResponder();
}

void QMFeedbackViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    if (m_contentTextView) m_contentTextView->resignFirstResponder();
}

bool QMFeedbackViewController::textViewShouldChangeTextInRange(ui::TextView& textView, ns::Range,
                                                               const std::string& text)
{
    kMainQueue.check();
    // Return arrives as an edit that is exactly one line break. False keeps the break out of the
    // text while the keyboard goes away.
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

void QMFeedbackViewController::textViewDidChangeLength()
{
    kMainQueue.check();
    if (!m_contentTextView) return;
    // The field keeps its length: a key costs what it adds, not the text kept; a key
    // past the limit is cut off the end, whole characters kept.
    if (m_contentTextView->cutToLength(kMaxLength)) QMHandle::showAlertViewWith(kTooLongToast);
    // Runs after the cut, so the placeholder follows the text that was really kept.
    if (m_contentPlacehoderLabel) m_contentPlacehoderLabel->setHidden(!m_contentTextView->text().empty());
}

void QMFeedbackViewController::keyboardWasChange(const nlohmann::json& userInfo)
{
    kMainQueue.check();
    if (!m_contentTextView) return;
    // A note without a usable end frame counts as a keyboard of height zero, which gives the text
    // view its full height less the margin of 20.
    const ui::Rect keyboard = ui::Keyboard::endFrame(userInfo).value_or(ui::Rect{});
    ui::Rect frame = m_contentTextView->frame();
    // With a screen 800 high, a bar of 64 and a keyboard of 300, the height is 800 - 64 - 300 - 20
    // = 416. The floor of zero keeps a very tall keyboard from making it negative.
    frame.size.height = std::max(0.0, ns::Device::current().screenHeight() - kFeedbackBarHeight - keyboard.size.height - 20);
    m_contentTextView->setFrame(frame);
}

void QMFeedbackViewController::rightBtnClicked()
{
    kMainQueue.check();
    // One submission per intent: a second tap while it is under way sends nothing.
    if (!knownType(m_feedType) || m_send.busy()) return;
    const std::string text = m_contentTextView ? m_contentTextView->text() : std::string();
    // Measures the typed text alone, before the version line is put in front. The count is in
    // UTF-16 units, so two emoji of two units each already reach the minimum of 4.
    if (text::utf16Length(text) < kMinLength) {
        m_contentTextView->resignFirstResponder();
        QMHandle::showAlertViewWith(kTooShortToast);
        return;
    }
    nlohmann::json params = nlohmann::json::object();
    if (m_feedType == 0) {
        const auto& bundle = ns::Bundle::main();
        params["feedback_content"] =
            fill(kVersionPrefixFormat, bundle.objectForInfoDictionaryKey(ns::Bundle::kPlatformVersionKey).value_or(""),
                 bundle.objectForInfoDictionaryKey("CFBundleVersion").value_or(""))
            + text;
    } else {
        params["feedback_content"] = text;
        params["feedback_type"] = kWishOrReportType;
    }
    // Copied because the answer may come after the screen has gone, and the success block still
    // needs the kind to choose its message.
    const long type = m_feedType;
    std::weak_ptr<QMFeedbackViewController> weak = std::static_pointer_cast<QMFeedbackViewController>(shared_from_this());
    // The block borrows the locals by reference, so it is valid only while this method runs. The
    // answer blocks inside it own copies of what they need.
    m_send.run([&] {
        QMWebInstance::shareInstance()->asynPostWithDict(
            params, kFeedbackPath,
            [weak, type](const nlohmann::json&) {
                // A report is confirmed with an alert that waits for its button, the other kinds
                // with a toast. Both appear even when the screen no longer exists.
                if (type == 2) {
                    ui::AlertView::create(std::string(kSubmittedToast), std::string(kReportDoneMessage),
                                          std::string(kReportDoneButton), {})
                        ->show();
                } else {
                    QMHandle::showAlertViewWith(kSubmittedToast);
                }
                // Leaving the form needs the screen to be alive and still in a navigation stack;
                // otherwise the confirmation is all that happens.
                auto self = weak.lock();
                if (!self) return;
                if (auto navigation = self->navigationController()) navigation->popViewController(ui::Animated::Yes);
            },
            // Not known (told so), or its maker gone: no word of a failure.
            [](const QMRequestFailure& failure) {
                if (QMFailureToTell(failure.outcome())) QMHandle::showAlertViewWith(kSubmitFailedToast);
            });
    });
}

// Sends the given text as it is: neither the length check nor the version line of
// rightBtnClicked() applies here. Unlike there, a failure of whatever kind shows the failure
// toast.
void QMFeedbackViewController::postToServer(const std::string& account, const std::string& login_token,
                                            const std::string& contentText, const std::string& postString)
{
    kMainQueue.check();
    nlohmann::json params = {{"account", account}, {"login_token", login_token}, {"feedback_content", contentText}};
    std::weak_ptr<QMFeedbackViewController> weak = std::static_pointer_cast<QMFeedbackViewController>(shared_from_this());
    m_send.run([&] {
        QMWebInstance::shareInstance()->asynPostWithDict(
            params, postString,
            [weak](const nlohmann::json&) {
                QMHandle::showAlertViewWith(kPostedToast);
                auto self = weak.lock();
                if (!self) return;
                if (auto navigation = self->navigationController()) navigation->popViewController(ui::Animated::Yes);
            },
            [](const QMRequestFailure&) { QMHandle::showAlertViewWith(kPostFailedToast); });
    });
}
