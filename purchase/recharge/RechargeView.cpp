/*
 * Builds a package tile in code and fills it from a recharge record. loadFromNib registers a
 * factory on first use and loads the tile through it; the factory runs awakeFromNib, which creates
 * the subviews, so refreshViewWithModel may only follow it. The refresh places the badge, gift and
 * button from the tile's current size, so the grid sizes the tile first. A tap goes from the
 * button through buttonClicked to the delegate, with the index the last refresh stored as the
 * button's tag.
 */
#include "purchase/recharge/RechargeView.h"

#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/Nib.h"
#include "platform/ui/base/GraphicsContext.h"
#include "purchase/recharge/TJPurchaseImages.h"

namespace {

constexpr ui::Color kPriceColor = DefaultColor::rgb255(51, 51, 51);
constexpr ui::Color kBonusColor = DefaultColor::rgb255(255, 132, 0);
constexpr ui::Color kPressedColor = DefaultColor::rgb255(217, 217, 217);

std::shared_ptr<ui::Label> centredLabel(ui::Rect frame, ui::Color color)
{
    auto label = ui::Label::create(frame);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setTextColor(color);
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                               ui::AutoresizingFlexibleBottomMargin);
    return label;
}

} // namespace

void RechargeView::registerNib()
{
    kMainQueue.check();
    ui::Nib::registerNib(kNibName, [] {
        // The tile must be owned by a shared_ptr before awakeFromNib runs, because that method
        // calls shared_from_this; this is why the subviews are not built in the constructor.
        auto tile = std::make_shared<RechargeView>();
        tile->awakeFromNib();
        return std::vector<ui::View::Ptr>{tile};
    });
}

std::shared_ptr<RechargeView> RechargeView::loadFromNib()
{
    kMainQueue.check();
    if (!ui::Nib::exists(kNibName)) registerNib();
    return std::dynamic_pointer_cast<RechargeView>(ui::Nib::load(kNibName));
}

RechargeView::RechargeView() : ui::View(ui::Rect{0, 0, kNibSide, kNibSide}) {}

void RechargeView::awakeFromNib()
{
    kMainQueue.check();
    setBackgroundColor(ui::Color::white());

    button = ui::Button::create(bounds());
    button->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The tile owns the button and the button owns this action, so a strong capture would form a
    // cycle and keep the tile alive for good.
    std::weak_ptr<RechargeView> weak = std::static_pointer_cast<RechargeView>(shared_from_this());
    button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        auto self = weak.lock();
        if (!self) return;
        self->buttonClicked(std::static_pointer_cast<ui::Button>(control.shared_from_this()));
    });
    addSubview(button);

    rmbLabel = centredLabel({0, 24, kNibSide, 26}, kPriceColor);
    addSubview(rmbLabel);
    bounsLabel = centredLabel({0, 54, 60, 14}, ui::Color::white());
    bounsLabel->setBackgroundColor(kBonusColor);
    bounsLabel->setClipsToBounds(true);
    // Replaces the flexible width set by centredLabel: the badge is as wide as its text, so a
    // resized tile moves it and must not stretch it.
    bounsLabel->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                                    ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
    addSubview(bounsLabel);
    qmbLabel = centredLabel({0, 74, kNibSide, 16}, DefaultColor::defaultTextColor());
    qmbLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    addSubview(qmbLabel);
    bounsQmbLabel = centredLabel({0, 92, kNibSide, 12}, kBonusColor);
    bounsQmbLabel->setFont(UIFontCategory::defaultFontWithSize(9));
    // The amounts are read as numbers: whole, with their units.
    qmbLabel->setShowsNumber(true);
    bounsQmbLabel->setShowsNumber(true);
    addSubview(bounsQmbLabel);
    gifImageView = std::make_shared<ui::ImageView>();
    // A flexible left and bottom margin keeps the picture at the top right corner; its frame is
    // set at each refresh.
    gifImageView->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleBottomMargin);
    addSubview(gifImageView);
}

std::string RechargeView::bonusYuanText(std::int64_t currency)
{
    kMainQueue.check();
    // Integer division drops the remainder: 1250 gives "送12元" and 99 gives "送0元".
    return "送" + std::to_string(currency / 100) + "元";
}

void RechargeView::refreshViewWithModel(const QMRechargeModel& model, long index)
{
    kMainQueue.check();
    const bool pad = layout::isPad();
    const double width = frame().size.width;

    // Hidden is written both ways, so a tile refreshed with another index shows or hides its bonus
    // correctly. The hidden views are still filled below.
    const bool first = index == 0;
    gifImageView->setHidden(first);
    bounsLabel->setHidden(first);
    bounsQmbLabel->setHidden(first);

    // The price: the number large, the closing "元" small.
    const std::string price = model.rmb.value_or("") + "元";
    text::TextAttributes large;
    large.font = UIFontCategory::defaultFontWithSize(pad ? 24 : 19);
    text::AttributedString rmb(price, large);
    text::TextAttributes small;
    small.font = UIFontCategory::defaultFontWithSize(pad ? 13 : 9);
    // Restyles just the last character. The text ends in "元" even when the record has no price, so
    // the range does not start below zero.
    rmb.addAttributes(small, ns::Range{rmb.length() - 1, 1});
    rmbLabel->setAttributedText(rmb);

    // The bonus badge, as wide as its text and 20 more, centred on the tile as it is now.
    const ui::Font badgeFont = UIFontCategory::defaultFontWithSize(pad ? 11 : 9);
    bounsLabel->setFont(badgeFont);
    bounsLabel->setText(bonusYuanText(model.bonusQmb()));
    // Measured with the font and text just set, so both must come first. On a phone tile 125 wide,
    // a text of 30 gives a badge of 50 at x = 62.5 - 25 = 37.5.
    const double badgeWidth = text::TextMeasurer::measure(bounsLabel->text(), badgeFont, 0).size.width + 20;
    const double badgeHeight = pad ? 16 : 14;
    bounsLabel->setFrame({width / 2 - badgeWidth / 2, bounsLabel->frame().origin.y, badgeWidth, badgeHeight});
    bounsLabel->setCornerRadius(pad ? 7 : 6);

    qmbLabel->setText(model.qmb.value_or("") + "青芒币");
    bounsQmbLabel->setText("送" + model.bonus_qmb.value_or("") + "青芒币");

    const double side = pad ? 24 : 16;
    const double inset = pad ? 15 : 7;
    gifImageView->setImage(TJPurchaseImages::imageNamed(kGiftImageName));
    // On a phone tile 125 wide the picture starts at x = 125 - 7 - 16 = 102, y = 7.
    gifImageView->setFrame({width - inset - side, inset, side, side});

    button->setTag(static_cast<int>(index));
    button->setFrame(bounds());
    // The pressed image is made at the tile's present size, so it is made again at each refresh.
    button->setBackgroundImage(UIImageCategory::imageWithColor(kPressedColor, bounds().size), ui::ControlStateHighlighted);
    sendSubviewToBack(button);
}

void RechargeView::buttonClicked(const std::shared_ptr<ui::Button>& sender)
{
    kMainQueue.check();
    auto listener = delegate.lock();
    // The delegate is held weakly; once it is gone, a tap does nothing.
    if (!listener || !sender) return;
    listener->rechargeViewClicked(sender->tag());
}

void RechargeView::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    kMainQueue.check();
    ui::View::draw(context, rect);
    const ui::Size size = bounds().size;
    ui::StrokeStyle pen;
    pen.width = 0.5;
    pen.color = DefaultColor::defaultDrawLineColor();
    // A stroke lies half on each side of its line, so a 0.5 pen at width - 0.25 fills the last
    // half point: 124.5 to 125 on a tile 125 wide.
    context.strokeLine({size.width - 0.25, 0}, {size.width - 0.25, size.height}, pen);
    context.strokeLine({0, size.height - 0.5}, {size.width, size.height - 0.5}, pen);
}
