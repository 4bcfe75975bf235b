/*
 * Builds a white text area over a tool strip, then refits both whenever the keyboard's frame
 * changes. buildArea makes the views and starts the observation; viewDidLoad does not call it, so
 * a subclass has to. changeInput only gives or takes the field's focus; the keyboard notification
 * that follows does the resizing and sets the switch again. The kaomoji board is one shared
 * object, borrowed in viewDidAppear and given back in viewWillDisappear. The callbacks hold the
 * screen weakly, so it must be owned by a shared_ptr.
 */
#include "community/QMWriterViewController.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/YWZManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/Keyboard.h"

QMWriterViewController::QMWriterViewController(AreaShape shape) : m_shape(shape) {}

QMWriterViewController::~QMWriterViewController() = default;

long QMWriterViewController::textLength(const std::string& text) { return QMCommentView::textLength(text); }

void QMWriterViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setRightBtnWith(kSendTitle);
}

// Neither this nor makePlaceholder adds its view anywhere; the caller must do that and keep the
// pointer.
std::shared_ptr<ui::TextView> QMWriterViewController::makeField(ui::Rect frame, ui::EdgeInsets insets) const
{
    auto field = ui::TextView::create(frame);
    field->textContainerInset = insets;
    field->font = UIFontCategory::defaultFontWithSize(15);
    field->setBackgroundColor(ui::Color::white());
    return field;
}

std::shared_ptr<ui::Label> QMWriterViewController::makePlaceholder(ui::Rect frame, const std::string& text) const
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(UIFontCategory::defaultFontWithSize(15));
    label->setTextColor(DefaultColor::defaultTextColor());
    return label;
}

// shared_from_this() throws while no shared_ptr owns the screen, so this cannot run from a
// constructor.
void QMWriterViewController::buildArea(ui::EdgeInsets fieldInsets)
{
    const double w = layout::screenWidth();
    m_backView = ui::View::create(ui::Rect{0, m_shape.top, w, m_shape.areaHeight});
    m_backView->setBackgroundColor(ui::Color::white());
    view()->addSubview(m_backView);

    m_bodyView = makeField(ui::Rect{0, 0, w, m_shape.fieldHeight}, fieldInsets);
    m_backView->addSubview(m_bodyView);

    // At rest the strip is kStripHeight high, whatever areaHeight says. A shape of 200 and 238 is
    // filled exactly; a taller area leaves white below the strip until the first keyboard change.
    m_footerView = ui::View::create(ui::Rect{0, m_shape.fieldHeight, w, kStripHeight});
    m_footerView->setBackgroundColor(ui::Color::white());
    auto line = ui::View::create(ui::Rect{0, 0, w, 0.5});
    line->setBackgroundColor(DefaultColor::defaultBoarderColor());
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    m_footerView->addSubview(line);
    m_backView->addSubview(m_footerView);

    m_ywzBtn = ui::Button::create(ui::Rect{w - kSwitchWidth, 0, kSwitchWidth, kStripHeight});
    m_ywzBtn->setImage(QMCommunityIcons::imageNamed(kYanTextImageName));
    // The picture shows what a tap would bring: the keyboard's while selected (board showing), the
    // kaomoji's otherwise.
    m_ywzBtn->setImage(QMCommunityIcons::imageNamed(kKeyboardImageName), ui::ControlStateSelected);
    m_ywzBtn->setAccessibilityIdentifier(kYanTextImageName);
    // The screen owns the button and the button owns this closure, so a strong pointer here would
    // keep the screen alive for good.
    std::weak_ptr<QMWriterViewController> weak =
        std::static_pointer_cast<QMWriterViewController>(shared_from_this());
    m_ywzBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->changeInput();
    });
    m_footerView->addSubview(m_ywzBtn);

    m_keyboardObserver = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillChangeFrameNotification, [weak](const ns::Notification& notification) {
            if (auto screen = weak.lock()) screen->keyboardFrameWillChange(notification);
        });
}

void QMWriterViewController::viewDidAppear(bool animated)
{
    SubBaseViewController::viewDidAppear(animated);
    auto picker = YWZManager::shareInstance();
    // The first cast goes down to this class because only from here can the pointer be converted
    // to its other base, YTextDelegate.
    picker->setDelegate(std::static_pointer_cast<YTextDelegate>(
        std::static_pointer_cast<QMWriterViewController>(shared_from_this())));
    auto board = picker->bottomView();
    const ui::Rect f = board->frame();
    // The board keeps its size and moves so that its top is kPanelHeight above the screen's
    // bottom; the bar's height comes off because y counts from below the navigation bar. It goes
    // in at index 0, behind the area.
    board->setFrame(ui::Rect{0, layout::screenHeight() - YWZManager::kPanelHeight - kNavigationHeight, f.size.width,
                             f.size.height});
    view()->insertSubview(board, 0);
}

void QMWriterViewController::viewWillDisappear(bool animated)
{
    SubBaseViewController::viewWillDisappear(animated);
    auto picker = YWZManager::shareInstance();
    // Another screen may already have taken the shared picker, so the delegate is cleared only if
    // it is still this one, and the board is removed only from this view. The cast matters: the
    // YTextDelegate part of this object can have a different address from the object itself.
    if (picker->delegate().get() == static_cast<YTextDelegate*>(this)) picker->setDelegate({});
    if (picker->bottomView()->superview() == view()) picker->bottomView()->removeFromSuperview();
}

void QMWriterViewController::keyboardFrameWillChange(const ns::Notification& notification)
{
    // A change that comes before buildArea has nothing to resize, and m_ywzBtn would still be
    // null.
    if (!m_backView) return;
    const ui::Rect end = ui::Keyboard::endFrame(notification.userInfo).value_or(ui::Rect{});
    const double duration = ui::Keyboard::animationDuration(notification.userInfo);
    const double screen = layout::screenHeight();
    // A keyboard sliding away can report its full height with its top at the screen's bottom edge,
    // so height alone is not enough. On a 667-point screen, a 258-point keyboard with its top at
    // 409 is shown; at 667 it is hidden. A notification without a frame gives a zero height and
    // also counts as hidden.
    const bool shown = end.size.height > 0 && end.minY() != screen;
    m_ywzBtn->setSelected(!shown);
    const double taken = (shown ? end.size.height : YWZManager::kPanelHeight) + m_shape.top;

    std::weak_ptr<QMWriterViewController> weak =
        std::static_pointer_cast<QMWriterViewController>(shared_from_this());
    ui::View::animate(duration, [weak, taken, screen] {
        auto self = weak.lock();
        if (!self) return;
        const AreaShape& shape = self->m_shape;
        const double areaHeight = std::max(0.0, screen - taken - kNavigationHeight);
        // The field keeps its share of the resting shape, so areaHeight must not be zero. With 667
        // points of screen, 258 taken, a 64-point bar and a shape of 200 in 238, the area is 345,
        // the field about 290 and the strip about 55.
        double fieldHeight = areaHeight * shape.fieldHeight / shape.areaHeight;
        double stripTop = fieldHeight;
        double stripHeight = areaHeight - fieldHeight;
        // The strip does not shrink below kStripHeight; the field gives way instead. An area of
        // 100 would leave the strip about 16, so the strip takes 38 from y 62 and the field gets
        // 62. In an area under 38 the field's height would turn negative, hence the clamp to zero
        // below.
        if (stripHeight < kStripHeight) {
            stripTop = areaHeight - kStripHeight;
            stripHeight = kStripHeight;
            fieldHeight = areaHeight - kStripHeight;
        }
        const double w = self->m_backView->frame().size.width;
        self->m_backView->setFrame(ui::Rect{0, shape.top, w, areaHeight});
        self->m_bodyView->setFrame(ui::Rect{0, 0, w, std::max(0.0, fieldHeight)});
        self->m_footerView->setFrame(ui::Rect{0, stripTop, w, stripHeight});
        for (const auto& sub : self->m_footerView->subviews()) {
            // Only buttons are centred in the new strip height; the hairline has to stay at the
            // top edge. Buttons a subclass adds to the strip are centred too and keep their x.
            if (!std::dynamic_pointer_cast<ui::Button>(sub)) continue;
            const ui::Rect f = sub->frame();
            sub->setFrame(ui::Rect{f.origin.x, (stripHeight - f.size.height) / 2, f.size.width, f.size.height});
        }
    });
}

void QMWriterViewController::changeInput()
{
    // The flip comes first because the new state decides the focus: selected drops the keyboard
    // and uncovers the board, unselected calls the keyboard back.
    m_ywzBtn->setSelected(!m_ywzBtn->isSelected());
    auto field = inputField();
    if (!field) return;
    if (m_ywzBtn->isSelected())
        field->resignFirstResponder();
    else
        field->becomeFirstResponder();
}

void QMWriterViewController::showRulesAlert(const std::string& message, std::function<void()> confirmed)
{
    std::weak_ptr<QMWriterViewController> weak =
        std::static_pointer_cast<QMWriterViewController>(shared_from_this());
    TJCustomAlertView::showMessage(message, kRulesTitle, [weak, confirmed = std::move(confirmed)] {
        auto screen = weak.lock();
        // Checked when the alert is confirmed, not when it opens, since a request may start while
        // it is up. If the screen has gone, the confirmation does nothing.
        if (!screen || screen->m_send.busy()) return;
        confirmed();
    });
}

// Unlike the alert's confirmation, `success` runs without a check that this screen still exists,
// so a caller that touches the screen in it should capture it weakly and test it.
void QMWriterViewController::send(nlohmann::json params, const std::string& path,
                                  std::function<void(const nlohmann::json&)> success)
{
    std::weak_ptr<QMWriterViewController> weak =
        std::static_pointer_cast<QMWriterViewController>(shared_from_this());
    m_send.run([&] {
        QMWebInstance::shareInstance()->asynPostWithDict(
            params, path,
            [success = std::move(success)](const nlohmann::json& data) {
                // The post is the reader's whether or not this writer still shows: its end
                // tells him, and leaves what is the writer's own to the writer.
                success(data);
            },
            [](const QMRequestFailure&) {});
    });
}
