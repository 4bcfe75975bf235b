/*
 * Lets a reader write a titled post and sends it to the server. viewDidLoad builds the two fields
 * and watch ties their events to the screen; typing and kaomoji both end in handleTextViewChange,
 * which handles the placeholder and the length limit. m_textView remembers which field kaomoji go
 * into. Sending runs from rightBtnClicked through the account check and the rules alert to
 * confirmSend, which checks the lengths again before it posts.
 */
#include "community/QMWriteBBSSViewController.h"

#include "frame/comment/QMPostingGate.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<QMWriteBBSSViewController> QMWriteBBSSViewController::create()
{
    return std::make_shared<QMWriteBBSSViewController>();
}

QMWriteBBSSViewController::QMWriteBBSSViewController()
    : QMWriterViewController(AreaShape{kTitleHeight, kFieldHeight, kAreaHeight})
{
}

QMWriteBBSSViewController::~QMWriteBBSSViewController() = default;

void QMWriteBBSSViewController::viewDidLoad()
{
    QMWriterViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    const bool pad = layout::isPad();
    const double w = layout::screenWidth();
    const double m = pad ? 25 : 15;
    const ui::EdgeInsets insets{m, m, 0, m};

    m_titleTextView = makeField(ui::Rect{0, 0, w, kTitleHeight}, insets);
    // The label starts 5 points right of the field's inset and 1 below it: 20 and 16 against 15 on
    // a phone, 30 and 26 against 25 on a pad. Keep these in step with the insets if either
    // changes.
    m_titlePlacehoderLabel =
        makePlaceholder(ui::Rect{pad ? 30.0 : 20.0, pad ? 26.0 : 16.0, w - (pad ? 50 : 30), 16}, kTitlePlaceholder);
    m_titleTextView->addSubview(m_titlePlacehoderLabel);
    view()->addSubview(m_titleTextView);

    auto line = ui::View::create(ui::Rect{0, kTitleHeight, w, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    view()->addSubview(line);

    // Must come before the uses of bodyView() below, which place the second label and set the
    // hooks.
    buildArea(insets);
    m_contentPlacehoderLabel =
        makePlaceholder(ui::Rect{pad ? 30.0 : 20.0, pad ? 26.0 : 16.0, w - (pad ? 55 : 35), 16}, kContentPlaceholder);
    bodyView()->addSubview(m_contentPlacehoderLabel);
    // Gives kaomoji a target before any field has had focus.
    m_textView = m_titleTextView;

    // Set up after m_titleTextView is assigned, because watch compares against it to choose which
    // member keeps the observer token.
    watch(m_titleTextView);
    watch(bodyView());
}

// Installs three hooks on one field: focus makes it the kaomoji target, a coming change restores a
// missing placeholder, and a finished change applies the editing rule. The closures hold screen
// and field weakly, as the field stores closures itself and the screen owns the field.
void QMWriteBBSSViewController::watch(const std::shared_ptr<ui::TextView>& field)
{
    std::weak_ptr<QMWriteBBSSViewController> weak =
        std::static_pointer_cast<QMWriteBBSSViewController>(shared_from_this());
    std::weak_ptr<ui::TextView> weakField = field;
    field->didBeginEditing = [weak, weakField](ui::TextView&) {
        if (auto screen = weak.lock()) screen->m_textView = weakField;
    };
    // Runs before the text changes, so an empty field here is one about to get its first input.
    // The answer is true in every case: too long a text is cut afterwards, not refused here.
    field->shouldChangeText = [weak, weakField](ui::TextView&, ns::Range, const std::string&) {
        auto screen = weak.lock();
        auto f = weakField.lock();
        if (screen && f && f->text().empty()) {
            auto label = screen->placeholderOf(f);
            if (label->superview() != f) f->addSubview(label);
        }
        return true;
    };
    // Registered for this field alone, so the other field's changes do not arrive here. The empty
    // addition tells the handler that the text is already in the field.
    auto token = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, field, [weak, weakField](const ns::Notification&) {
            auto screen = weak.lock();
            auto f = weakField.lock();
            if (!screen || !f) return;
            screen->m_textView = f;
            screen->handleTextViewChange(f, {});
        });
    (field == m_titleTextView ? m_titleObserver : m_contentObserver) = std::move(token);
}

void QMWriteBBSSViewController::viewWillAppear(bool animated)
{
    QMWriterViewController::viewWillAppear(animated);
    bodyView()->becomeFirstResponder();
    // The title asks for focus after the body, so it is the one left with it. The target is then
    // set outright, since the body's focus may have moved it.
    m_titleTextView->becomeFirstResponder();
    m_textView = m_titleTextView;
}

void QMWriteBBSSViewController::viewWillDisappear(bool animated)
{
    QMWriterViewController::viewWillDisappear(animated);
    m_titleTextView->resignFirstResponder();
    bodyView()->resignFirstResponder();
}

std::shared_ptr<ui::Label> QMWriteBBSSViewController::placeholderOf(const std::shared_ptr<ui::TextView>& field) const
{
    // Any field other than the title counts as the body, so pass one of this screen's two fields.
    return field == m_titleTextView ? m_titlePlacehoderLabel : m_contentPlacehoderLabel;
}

void QMWriteBBSSViewController::updatePlaceholder(const std::shared_ptr<ui::TextView>& field)
{
    auto label = placeholderOf(field);
    if (field->text().empty()) {
        if (label->superview() != field) field->addSubview(label);
    } else {
        label->removeFromSuperview();
    }
}

// A field with text loses its placeholder, gets the addition and is then cut; an empty field takes
// an addition whole; an empty field without one gets its placeholder back. For a title of 29 units
// and an addition of 3, the text grows to 32, is cut back to 30 and the toast shows.
void QMWriteBBSSViewController::handleTextViewChange(const std::shared_ptr<ui::TextView>& field,
                                                     const std::string& addition)
{
    // textView() locks a weak pointer, so didSelectItemContnet may pass null.
    if (!field) return;
    const bool isTitle = field == m_titleTextView;
    const long limit = isTitle ? kTitleMaxLength : kContentMaxLength;
    if (!field->text().empty()) {
        placeholderOf(field)->removeFromSuperview();
        // Appended before the cut, so the limit covers old text and addition together.
        if (!addition.empty()) field->setText(field->text() + addition);
        // The field keeps its length: a key costs what it adds, not the text kept.
        if (field->cutToLength(static_cast<std::size_t>(limit)))
            QMHandle::showAlertViewWith(isTitle ? kTitleTooLongToast : kContentTooLongToast, 0);
    } else if (!addition.empty()) {
        // A kaomoji goes whole into an empty field; sending checks the limits again.
        field->setText(addition);
        placeholderOf(field)->removeFromSuperview();
    } else {
        updatePlaceholder(field);
    }
}

void QMWriteBBSSViewController::didSelectItemContnet(const std::string& content)
{
    handleTextViewChange(textView(), content);
}

void QMWriteBBSSViewController::rightBtnClicked()
{
    // A tap during a running send is ignored, so the same post is not sent twice.
    if (isSending()) return;
    if (!checkAccountBoundBeforePosting(shared_from_this())) return;
    std::weak_ptr<QMWriteBBSSViewController> weak =
        std::static_pointer_cast<QMWriteBBSSViewController>(shared_from_this());
    // The alert's callback reads the fields only once the reader agrees, so confirmSend takes the
    // text as it stands then. It holds the screen weakly, in case the screen has gone by that
    // time.
    showRulesAlert(kRulesMessage, [weak] {
        if (auto screen = weak.lock()) screen->confirmSend();
    });
}

void QMWriteBBSSViewController::confirmSend()
{
    const std::string title = m_titleTextView->text();
    const std::string content = bodyView()->text();
    // Measured with textLength and not size(), which counts bytes; common Chinese characters take
    // three each in UTF-8.
    const long titleLength = textLength(title);
    const long contentLength = textLength(content);
    const char* refusal = nullptr;
    // The first test that fails picks the toast, and short texts come before long ones: a title of
    // 3 units with a body of 1200 reports the short title. Both bounds are allowed, so titles of 4
    // and 30 units pass and 31 does not. The upper limits matter here because a kaomoji put into
    // an empty field was not cut.
    if (titleLength < kMinLength)
        refusal = kTitleTooShortToast;
    else if (contentLength < kMinLength)
        refusal = kContentTooShortToast;
    else if (titleLength > kTitleMaxLength)
        refusal = kTitleTooLongToast;
    else if (contentLength > kContentMaxLength)
        refusal = kContentTooLongToast;
    if (refusal) {
        QMHandle::showAlertViewWith(refusal, 0);
        return;
    }
    std::weak_ptr<QMWriteBBSSViewController> weak =
        std::static_pointer_cast<QMWriteBBSSViewController>(shared_from_this());
    send({{"bbs_type", m_typeString}, {"bbs_title", title}, {"bbs_content", content}}, kPath,
         [weak](const nlohmann::json&) {
             // The post is the reader's: told, and handed to the lists that show it,
             // whether or not this screen still shows.
             QMHandle::showAlertViewWith(kPostedToast);
             ns::NotificationCenter::defaultCenter().post(kHavePostBBSNotification);
             // Locked only after the toast and the notification, so those happen even when the
             // screen is gone; closing it is the one step that needs it.
             auto screen = weak.lock();
             if (!screen) return;
             if (auto navigation = screen->navigationController()) navigation->popViewController(ui::Animated::Yes);
         });
}
