/*
 * Takes a review from typing to posting. Typed edits reach textViewChange through a notification,
 * which keeps the placeholder and the length limit, while picked strings come in through
 * didSelectItemContnet with a length test of their own. Sending runs in steps: the account check,
 * the rules alert, the length check, the request, then a notification to the lists and the closing
 * of the screen. The callbacks hold the screen weakly, so it can go away at any step.
 */
#include "community/QMPostCommentViewController.h"

#include "community/QMCommunityAnswer.h"
#include "core/model/QMReView.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<QMPostCommentViewController> QMPostCommentViewController::create()
{
    return std::make_shared<QMPostCommentViewController>();
}

QMPostCommentViewController::QMPostCommentViewController()
    : QMWriterViewController(AreaShape{0, kFieldHeight, kAreaHeight})
{
}

QMPostCommentViewController::~QMPostCommentViewController() = default;

void QMPostCommentViewController::viewDidLoad()
{
    QMWriterViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    const bool pad = layout::isPad();
    buildArea(ui::EdgeInsets{pad ? 25.0 : 15.0, pad ? 20.0 : 10.0, 0, pad ? 20.0 : 10.0});
    const auto& field = bodyView();
    m_messageLabel = makePlaceholder(
        ui::Rect{pad ? 25.0 : 15.0, pad ? 26.0 : 16.0, field->frame().size.width - 20, 15}, kPlaceholder);
    field->addSubview(m_messageLabel);

    // The screen owns the field, so a strong pointer in the field's callback would form a cycle
    // and keep both alive.
    std::weak_ptr<QMPostCommentViewController> weak =
        std::static_pointer_cast<QMPostCommentViewController>(shared_from_this());
    // No edit is refused here; the length limit is applied in textViewChange, once the text has
    // changed.
    field->shouldChangeText = [weak](ui::TextView&, ns::Range, const std::string&) {
        if (auto screen = weak.lock()) screen->updatePlaceholder();
        return true;
    };
    // Passing the field as the sender keeps changes in other text views from reaching this screen.
    m_textObserver = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, field, [weak](const ns::Notification&) {
            if (auto screen = weak.lock()) screen->textViewChange();
        });
}

void QMPostCommentViewController::viewWillAppear(bool animated)
{
    QMWriterViewController::viewWillAppear(animated);
    // This also runs when the reader comes back from a screen pushed on top, so the field takes
    // the focus again.
    bodyView()->becomeFirstResponder();
}

void QMPostCommentViewController::viewWillDisappear(bool animated)
{
    bodyView()->resignFirstResponder();
    QMWriterViewController::viewWillDisappear(animated);
}

void QMPostCommentViewController::updatePlaceholder()
{
    const auto& field = bodyView();
    if (field->text().empty()) {
        // The superview test avoids adding a label that is already in place. The member keeps the
        // label alive while it is out of the field.
        if (m_messageLabel->superview() != field) field->addSubview(m_messageLabel);
    } else {
        m_messageLabel->removeFromSuperview();
    }
}

// Runs after the edit, so the field may briefly hold too much: 1003 units are cut to 1000 and the
// tip shows. A cut text is never empty, so the placeholder set before the cut stays right.
void QMPostCommentViewController::textViewChange()
{
    const auto& field = bodyView();
    updatePlaceholder();
    // The field keeps its length: a key costs what it adds, not the review kept.
    if (field->cutToLength(static_cast<std::size_t>(kMaxLength))) QMHandle::showAlertViewWith(kTooLongToast, 0);
}

void QMPostCommentViewController::didSelectItemContnet(const std::string& content)
{
    const auto& field = bodyView();
    if (field->text().empty()) {
        field->setText(content);
    } else {
        // A picked string is taken whole or not at all. With 998 units in the field, one of 2 fits
        // exactly, while one of 5 would make 1003, so the field stays as it was and the tip shows.
        const std::string joined = field->text() + content;
        if (textLength(joined) > kMaxLength) {
            QMHandle::showAlertViewWith(kTooLongToast, 0);
            return;
        }
        field->setText(joined);
    }
    updatePlaceholder();
}

void QMPostCommentViewController::rightBtnClicked()
{
    // A tap during a running send is dropped, so the same review is not sent twice.
    if (isSending()) return;
    if (!checkAccountBoundBeforePosting(shared_from_this())) return;
    std::weak_ptr<QMPostCommentViewController> weak =
        std::static_pointer_cast<QMPostCommentViewController>(shared_from_this());
    showRulesAlert(kRulesMessage, [weak] {
        if (auto screen = weak.lock()) screen->confirmSend();
    });
}

void QMPostCommentViewController::confirmSend()
{
    // The text is read after the rules alert is confirmed, not when the button was tapped. Lengths
    // 4 and 1000 pass; 3 and 1001 are refused and the text stays in the field.
    const std::string text = bodyView()->text();
    const long length = textLength(text);
    if (length < kMinLength || length > kMaxLength) {
        QMHandle::showAlertViewWith(kLengthToast, 0);
        return;
    }
    std::weak_ptr<QMPostCommentViewController> weak =
        std::static_pointer_cast<QMPostCommentViewController>(shared_from_this());
    // The row, the book and the list flag are copied into the callback because the screen may be
    // gone when the answer comes.
    send({{"book_id", m_bookId}, {"review_content", text}}, kPath,
         [weak, fromList = m_isFromList, indexPath = m_indexPath, bookId = m_bookId](const nlohmann::json& data) {
        // The review is the reader's: told, and handed to the lists that show it, whether
        // or not this screen still shows.
        QMHandle::showAlertViewWith(kPostedToast);
        auto& center = ns::NotificationCenter::defaultCenter();
        // A screen opened from the list needs only its row's index path passed on; otherwise the
        // review is built from the answer and sent along whole.
        if (fromList) {
            center.post(kHavePostCommentNotification, std::make_shared<ui::IndexPath>(indexPath));
        } else {
            const nlohmann::json info = QMCommunityAnswer(data).review_info;
            // The area decides what a record without its id is worth; a record that
            // names no book is this writer's book's.
            auto review = QMReView::initWithDict(info);
            if (QMSafeString(review->book_id).empty()) review->book_id = bookId;
            center.post(kUpdatePostCommentNotification, review);
        }
        // The screen is needed only for the pop, so it is locked after the notifications have gone
        // out. It may also have left its navigation stack by then, hence the second test.
        auto screen = weak.lock();
        if (!screen) return;
        if (auto navigation = screen->navigationController()) navigation->popViewController(ui::Animated::Yes);
    });
}
