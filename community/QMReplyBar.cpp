/*
 * Builds the bar as a plain view holding a hairline, the reply field, its prompt label and, when a
 * share action is given, a share button. One helper shapes both buttons and another binds their
 * taps, so the two look and respond alike. The caller receives only the finished view. The layout
 * is worked out once from the frame's width, so a bar of another width has to be built anew.
 */
#include "community/QMReplyBar.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// What these functions build and change is main-queue only.
constexpr ns::MainQueueChecker kReplyBarQueue{"QMReplyBar"};

namespace {

// Button and prompt share the centre line y = 24: 6.5 + 35 / 2 for the button, 9 + 30 / 2 for the
// prompt. Changing one of these numbers alone puts the text off centre.
constexpr double kReplyButtonSize = 35;
constexpr double kReplyButtonTop = 6.5;
constexpr double kReplyShareGap = 10;

// White, round, with the bar's thin border.
std::shared_ptr<ui::Button> replyBarButton(ui::Rect frame)
{
    auto button = ui::Button::create(frame);
    button->setBackgroundColor(ui::Color::white());
    button->setCornerRadius(kReplyButtonSize / 2);
    button->setClipsToBounds(true);
    button->setBorderWidth(0.5);
    button->setBorderColor(DefaultColor::defaultBoarderColor());
    return button;
}

void onReplyBarTap(ui::Button& button, const std::weak_ptr<const void>& owner, std::function<void()> action)
{
    // An empty action is accepted: the button still shows, and its tap does nothing.
    button.addTarget(owner, ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) action();
    });
}

} // namespace

std::shared_ptr<ui::View> makeReplyBar(ui::Rect frame, const std::weak_ptr<const void>& owner, QMReplyBarParts parts)
{
    kReplyBarQueue.check();
    const double w = frame.width();
    auto bar = ui::View::create(frame);
    bar->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    auto line = ui::View::create(ui::Rect{0, 0, w, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    bar->addSubview(line);

    const double m = layout::sideMargin();
    const bool sharing = static_cast<bool>(parts.share);
    // The field gives up the share button and its gap only when there is one. With w = 375 and m =
    // 15, say, it is 345 wide alone and 300 beside a share button; it then ends at 315 and the
    // share button starts at 325.
    const double fieldWidth = w - 2 * m - (sharing ? kReplyButtonSize + kReplyShareGap : 0);
    auto field = replyBarButton(ui::Rect{m, kReplyButtonTop, fieldWidth, kReplyButtonSize});
    field->setAccessibilityIdentifier(parts.fieldName);
    onReplyBarTap(*field, owner, std::move(parts.reply));
    bar->addSubview(field);

    // The prompt lies over the field and starts where the field's rounded end turns straight. It
    // takes no touches, so a tap on the words still reaches the button beneath.
    auto prompt = ui::Label::create(ui::Rect{m + kReplyButtonSize / 2, 24 - 15, parts.promptWidth, 30});
    prompt->setText(parts.prompt);
    prompt->setFont(UIFontCategory::defaultFontWithSize(15));
    prompt->setTextColor(DefaultColor::defaultTextColor());
    prompt->setUserInteractionEnabled(false);
    bar->addSubview(prompt);

    if (sharing) {
        auto share = replyBarButton(ui::Rect{w - m - kReplyButtonSize, kReplyButtonTop, kReplyButtonSize, kReplyButtonSize});
        share->setImage(parts.shareImage);
        share->setAccessibilityIdentifier(parts.shareName);
        onReplyBarTap(*share, owner, std::move(parts.share));
        bar->addSubview(share);
    }
    return bar;
}
