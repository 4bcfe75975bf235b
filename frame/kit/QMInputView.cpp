/*
 * Builds a small card with a prompt, a text field and two buttons, and shows it over a dimmed key
 * window. The factory function sizes the card, sets its kind and only then creates the subviews,
 * which depend on that kind. Showing it adds the dimming view and the card and gives the field the
 * focus. Cancel, confirm and a tap outside all end in the same hiding step, but only confirm
 * passes the text to the delegate.
 */
#include "frame/kit/QMInputView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

QMInputView::QMInputView(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<QMInputView> QMInputView::initWithType(bool isReceiveGift)
{
    kMainQueue.check();
    const double screenWidth = ns::Device::current().screenWidth();
    const double screenHeight = ns::Device::current().screenHeight();
    auto card = std::make_shared<QMInputView>(ui::Rect{0, 110, 270, 165});
    card->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    card->setCornerRadius(5);
    card->setClipsToBounds(true);
    ui::Rect frame = card->frame();
    // Centres the card: on a screen 320 wide, x is 160 - 135 = 25.
    frame.origin.x = screenWidth / 2 - frame.size.width / 2;
    // The keyboard must leave the card's bottom clear on short screens.
    if (frame.maxY() > screenHeight - 280) frame.origin.y = screenHeight - 280 - frame.size.height;
    // On a screen 480 high the limit is 200. The card's bottom at 275 passes it, so y becomes 480
    // - 280 - 165 = 35.
    card->setFrame(frame);
    // Must be set before the subviews are made, since it picks the prompt and the icon.
    card->isReceiveGift = isReceiveGift;
    // Cannot move into the constructor: it calls `shared_from_this()`, which needs the card to be
    // owned by a shared pointer already.
    card->initSubViews();
    return card;
}

// Meant to run once per card; a second run would add another set of subviews over the first.
// Positions are chained from the prompt downwards, so moving one part shifts those below it.
void QMInputView::initSubViews()
{
    const ui::Font font13 = UIFontCategory::defaultFontWithSize(13);
    promptLabel = ui::Label::create(ui::Rect{27, 20, 216, 30});
    promptLabel->setNumberOfLines(0);
    promptLabel->setTextAlignment(text::TextAlignment::Center);
    promptLabel->setFont(font13);
    text::TextAttributes attributes;
    attributes.font = font13;
    text::ParagraphStyle paragraph;
    paragraph.maximumLineHeight = 15;
    paragraph.alignment = text::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    promptLabel->setAttributedText(text::AttributedString(isReceiveGift ? kGiftPrompt : kShelfPrompt, attributes));
    addSubview(promptLabel);

    textField = ui::TextField::create(ui::Rect{60, promptLabel->frame().maxY() + 20, 195, 31});
    textField->setBorderWidth(0.5);
    textField->setBorderColor(DefaultColor::defaultTextColor());
    textField->setBackgroundColor(ui::Color::white());
    textField->textAlignment = text::TextAlignment::Center;
    textField->font = UIFontCategory::defaultFontWithSize(15);
    addSubview(textField);

    iconView = std::make_shared<ui::ImageView>(ui::Rect{15, 0, 33, 33});
    // The icon is created at y 0 and lined up here with the field's middle, so the field must have
    // been placed first.
    iconView->setCenter({iconView->center().x, textField->center().y});
    iconView->setImage(ui::Image::imageNamed(isReceiveGift ? kGiftIconName : kShelfIconName));
    addSubview(iconView);

    // The prompt ends at 50 and the field spans 70 to 101, so the line is at 121. The buttons, 44
    // high, then end at 165, exactly the card's height; taller contents need a taller card.
    const double lineTop = textField->frame().maxY() + 20;
    auto horizontal = ui::View::create(ui::Rect{15, lineTop, 240, 0.5});
    horizontal->setBackgroundColor(DefaultColor::defaultBoarderColor());
    addSubview(horizontal);
    auto vertical = ui::View::create(ui::Rect{0, 0, 0.5, 20});
    // 135 is the middle of the 270 wide card and the edge where the two buttons meet.
    vertical->setCenter({135, horizontal->frame().maxY() + 22});
    vertical->setBackgroundColor(DefaultColor::defaultBoarderColor());
    addSubview(vertical);

    // The card owns the buttons and they own their handlers; a strong pointer in a handler would
    // keep the card alive for good.
    std::weak_ptr<QMInputView> weak = std::static_pointer_cast<QMInputView>(shared_from_this());
    auto makeButton = [](ui::Rect frame, const char* title, ui::Color color) {
        auto button = ui::Button::create(frame);
        button->setTitle(std::string(title));
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
        button->setTitleColor(color);
        return button;
    };
    cancelBtn = makeButton(ui::Rect{15, lineTop, 120, 44}, "取消", DefaultColor::defaultTextColor());
    cancelBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto card = weak.lock()) card->cancel();
    });
    addSubview(cancelBtn);
    confirmBtn = makeButton(ui::Rect{135, lineTop, 120, 44}, "确认", DefaultColor::defaultGreenColor());
    confirmBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto card = weak.lock()) card->confirm();
    });
    addSubview(confirmBtn);
}

void QMInputView::show()
{
    kMainQueue.check();
    auto window = ui::Window::keyWindow();
    if (!window) return;
    // A fresh dimming view is made for each showing and covers the whole screen, so a tap anywhere
    // outside the card reaches it.
    backView = ui::View::create(
        ui::Rect{0, 0, ns::Device::current().screenWidth(), ns::Device::current().screenHeight()});
    backView->setBackgroundColor(ui::Color::black());
    backView->setAlpha(0.8);
    std::weak_ptr<QMInputView> weak = std::static_pointer_cast<QMInputView>(shared_from_this());
    backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto card = weak.lock()) card->hide();
    }));
    // The dimming view goes in before the card; the other way round it would cover the card and
    // take its taps.
    window->addSubview(backView);
    window->addSubview(shared_from_this());
    textField->becomeFirstResponder();
}

void QMInputView::hide()
{
    kMainQueue.check();
    // The window may hold the last reference to the card, and removing it from there would destroy
    // it while this method still runs.
    auto keep = shared_from_this();
    textField->resignFirstResponder();
    // There is no dimming view yet if the card was never shown or no key window was found.
    if (backView) backView->removeFromSuperview();
    removeFromSuperview();
}

void QMInputView::cancel()
{
    kMainQueue.check();
    hide();
}

void QMInputView::confirm()
{
    kMainQueue.check();
    // Keeps the card alive through the delegate's call, which may let go of it, and through the
    // hiding that follows.
    auto keep = shared_from_this();
    // The text is handed over as typed, with no check for an empty one, while the card is still
    // up. If the delegate is gone, the card just closes.
    if (auto listener = delegate.lock()) listener->inputView(*this, textField->text());
    hide();
}
