/*
 * Lays out the nickname field with its clear button and a tip below, and lets updateConfirm keep
 * the confirm button in step with the text after building, editing and clearing. A tap on confirm
 * compares the text with the shared reader record, checks its length and posts it. On success the
 * answer handler changes the record in memory, saves it through the DAL and then pops the page.
 */
#include "account/QMNicknameViewController.h"

#include "account/TJAccountImages.h"
#include "core/QMEnvelope.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJBaseView.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/Utf16.h"
#include "platform/ui/NavigationController.h"

void QMNicknameViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // The confirm button has to exist before createControl, whose last step looks it up to set its
    // first enabled state.
    setRightBtnWith(kConfirmTitle);
    createControl();
}

void QMNicknameViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    if (m_nicknameTextField) m_nicknameTextField->becomeFirstResponder();
}

void QMNicknameViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    if (m_nicknameTextField) m_nicknameTextField->resignFirstResponder();
}

std::shared_ptr<ui::Button> QMNicknameViewController::confirmButton()
{
    kMainQueue.check();
    auto item = navigationItem()->rightBarButtonItem();
    // Null when the item is absent or its custom view is not a button; updateConfirm then leaves
    // things as they are.
    return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
}

void QMNicknameViewController::createControl()
{
    kMainQueue.check();
    const double width = view()->bounds().size.width;
    const double side = layout::sideMargin();
    auto bar = std::make_shared<TJBaseView>(ui::Rect{0, 0, width, 48});
    view()->addSubview(bar);

    m_nicknameTextField = std::make_shared<ui::TextField>(ui::Rect{side, 0, width - 2 * side, 48});
    m_nicknameTextField->setAccessibilityIdentifier(kFieldName);
    m_nicknameTextField->font = UIFontCategory::defaultFontWithSize(15);
    m_nicknameTextField->setText(QMSafeString(QMUserBase::shareInstance()->reader_name));
    auto clear = ui::Button::create({0, 0, 15, 15});
    clear->setAccessibilityIdentifier(kClearName);
    clear->setImage(TJAccountImages::imageNamed(kClearImageName));
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    clear->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto self = std::dynamic_pointer_cast<QMNicknameViewController>(weak.lock());
        if (!self) return;
        self->m_nicknameTextField->setText("");
        // Called directly, so the button's state does not depend on a text set from code raising
        // the editing action.
        self->updateConfirm();
    });
    m_nicknameTextField->setRightView(clear);
    m_nicknameTextField->rightViewMode = ui::TextFieldViewMode::Always;
    m_nicknameTextField->addAction(ui::ControlEventEditingChanged, [weak](ui::Control&) {
        if (auto self = std::dynamic_pointer_cast<QMNicknameViewController>(weak.lock())) self->updateConfirm();
    });
    bar->addSubview(m_nicknameTextField);

    auto tip = ui::Label::create();
    tip->setFont(UIFontCategory::defaultFontWithSize(13));
    tip->setTextColor(DefaultColor::defaultTextColor());
    tip->setNumberOfLines(0);
    tip->setText(kTip);
    const double tipWidth = width - 2 * side;
    // Measured at the width and the 13-pt size the label uses, so the wrapped text fits its frame.
    // The frame starts 14 below the 48-pt bar, at y = 62.
    const ui::Size fitted = QMHandle::getSizeWithTitle(kTip, {tipWidth, 0}, 1, 13);
    tip->setFrame({side, 48 + 14, tipWidth, fitted.height});
    view()->addSubview(tip);
    updateConfirm();
}

void QMNicknameViewController::updateConfirm()
{
    if (auto button = confirmButton()) button->setEnabled(m_nicknameTextField && !m_nicknameTextField->text().empty());
}

void QMNicknameViewController::rightBtnClicked()
{
    kMainQueue.check();
    if (!m_nicknameTextField) return;
    const std::string text = m_nicknameTextField->text();
    auto navigation = navigationController();
    // Compared in the same QMSafeString form that filled the field. This comes before the length
    // check, so a stored name longer than the limit can still be left unchanged without an alert.
    if (text == QMSafeString(QMUserBase::shareInstance()->reader_name)) {
        if (navigation) navigation->popViewController(ui::Animated::Yes);
        return;
    }
    // Counts UTF-16 units, not bytes: eight Chinese characters take 24 bytes in UTF-8 but count as
    // 8 and pass, while an emoji outside the basic plane counts as 2, so five of them make 10 and
    // are refused.
    if (text::utf16Length(text) > kMaxLength) {
        TJCustomAlertView::showMessage(kTooLongMessage, "温馨提示");
        return;
    }
    // The answer can arrive after this method has returned, so its handler takes the page weakly
    // and the text by value.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // One change per intent: a second tap while the request is under way sends nothing.
    m_request.run([&] {
        (void)TJRequestManager::manager()->signalPOSTEnvelopeWithMatchString(kModMyInfoPath, {{"reader_name", text}}).subscribeNext(
            [weak, text](const nlohmann::json& envelope) {
                // Nothing of the data is read: a success is the change made, and
                // "330003" and "330008", which pass the client too, are not.
                if (!QMEnvelope::fromObject(envelope).isSuccess()) return;
                // The record is updated before the page is looked up, so a change the server
                // accepted is kept even if the reader has already left.
                auto reader = QMUserBase::shareInstance();
                reader->reader_name = text;
                QMUserBaseDAL::updateUserBaseWithModel(*reader);
                auto self = std::dynamic_pointer_cast<QMNicknameViewController>(weak.lock());
                if (!self) return;
                if (auto nav = self->navigationController()) nav->popViewController(ui::Animated::Yes);
            },
            QMFailureShapes::failed([](const QMRequestFailure&) {}));
    });
}
