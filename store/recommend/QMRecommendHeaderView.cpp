/*
 * Draws the title bar of a recommendation block: a title, a bordered description beside it and an
 * optional button with an arrow at the right. The parts are made at the first refresh and only
 * refilled and laid out again after that. Layout runs from left to right, with the title taking
 * its width first and the description getting what remains before the button. A tap goes to the
 * weakly held delegate, by index path if one is set and by button type otherwise.
 */
#include "store/recommend/QMRecommendHeaderView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewLines.h"
#include "platform/ui/base/Image.h"
#include "store/StoreButtons.h"

#include <algorithm>

namespace {

constexpr ui::Color kDescriptionColor = DefaultColor::rgb255(117, 137, 254);

} // namespace

QMRecommendHeaderView::QMRecommendHeaderView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
}

// An empty result means the header has no right button; the refresh then hides it and gives its
// 100 points to the title and description.
std::optional<std::string> QMRecommendHeaderView::rightTitleOf(std::uint64_t rightBtnType)
{
    kMainQueue.check();
    switch (rightBtnType) {
    case 1: return kMaleTitle;
    case 2: return kFanFictionTitle;
    case 3: return kMoreTitle;
    default: return std::nullopt;
    }
}

// Measures with a throwaway label, so the visible ones are untouched. The height is capped at 20.
ui::Size QMRecommendHeaderView::getSizeWithTitle(const std::string& text, double fontSize)
{
    kMainQueue.check();
    auto label = ui::Label::create();
    label->setFont(UIFontCategory::defaultFontWithSize(fontSize));
    label->setText(text);
    const ui::Size size = label->sizeThatFits({0, 0});
    return {size.width, std::min(size.height, 20.0)};
}

// Cannot move into the constructor: weak_from_this is empty until a shared_ptr owns the view, and
// the button's handler would then never reach it.
void QMRecommendHeaderView::makeParts()
{
    titleLabel = ui::Label::create();
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(16));
    addSubview(titleLabel);

    descriptionLabel = ui::Label::create();
    descriptionLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    descriptionLabel->setTextAlignment(text::TextAlignment::Center);
    descriptionLabel->setBorderWidth(0.5);
    descriptionLabel->setCornerRadius(1.5);
    descriptionLabel->setBorderColor(kDescriptionColor);
    descriptionLabel->setTextColor(kDescriptionColor);
    addSubview(descriptionLabel);

    leftLine = ui::View::create({0, 16, 2, 16});
    leftLine->setBackgroundColor(DefaultColor::defaultGreenColor());
    addSubview(leftLine);

    rightBtn = ui::Button::create();
    rightBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    rightBtn->setTitleColor(DefaultColor::defaultTextColor());
    rightBtn->setAccessibilityIdentifier("recommend_header_right");
    std::weak_ptr<ui::View> weak = weak_from_this();
    rightBtn->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<QMRecommendHeaderView>(weak.lock())) self->rightBtnClicked();
    });
    m_arrowView = ui::ImageView::create(ui::Image::imageNamed(kArrowImageName));
    // Lets a tap on the arrow count as a tap on the button around it.
    m_arrowView->setUserInteractionEnabled(false);
    rightBtn->addSubview(m_arrowView);
    addSubview(rightBtn);
}

void QMRecommendHeaderView::refreshHeaderViewWithTitle(const std::string& title, const std::string& description,
                                                       std::uint64_t rightBtnType)
{
    kMainQueue.check();
    // titleLabel doubles as the sign that the parts exist, so a second refresh does not add them
    // again.
    if (!titleLabel) makeParts();
    const double width = frame().size.width;

    rightBtntype = rightBtnType;
    const auto rightTitle = rightTitleOf(rightBtnType);
    // The title and its description end before the right button: a long title is cut
    // to its line with "…" rather than drawn under the button's words.
    const double end = width - layout::sideMargin() - (rightTitle ? 100 : 0);
    // With a width of 375, a margin of 15 and a right button, end is 375 - 15 - 100 = 260 and the
    // title may take up to 245 points; without the button these become 360 and 345.
    titleLabel->setText(title);
    titleLabel->setFrame({layout::sideMargin(), 14,
                          QMHandle::oneLineWidthUpTo(title, std::max(0.0, end - layout::sideMargin()), 16), 20});

    descriptionLabel->setText(description);
    double descriptionWidth = getSizeWithTitle(description, 11).width + 8;
    // The width already includes 8 points of padding. A text 170 wide gives 178 and is kept, while
    // one 180 wide gives 188 and is set to 193, as is anything longer.
    if (descriptionWidth > 185) descriptionWidth = 193;
    const double descriptionX = titleLabel->frame().maxX() + 10;
    // A long title can use up the space before end; the inner maximum then gives 0 instead of a
    // negative width.
    descriptionWidth = std::min(descriptionWidth, std::max(0.0, end - descriptionX));
    // The title's line runs from 14 to 34 with its middle at 24; 24 - 8.5 = 15.5 centres the
    // 17-point label on it.
    descriptionLabel->setFrame({descriptionX, 14 + 10 - 8.5, descriptionWidth, 17});
    // A width of 8 or less is padding alone, so the label is hidden rather than shown as an empty
    // bordered box.
    descriptionLabel->setHidden(description.empty() || descriptionWidth <= 8);

    rightBtn->setFrame({width - 100 - layout::sideMargin(), 0, 100, kHeight});
    rightBtn->setTitle(rightTitle);
    rightBtn->setHidden(!rightTitle);
    // The title first, then the arrow at the right end (the platform button puts its
    // image before its title, so the arrow is a view of its own inside the button).
    const ui::Size arrow = m_arrowView->image() ? m_arrowView->image()->size() : ui::Size{8, 13};
    // Without a loaded image the 8 by 13 fallback still gives a valid frame, starting at 100 - 8 =
    // 92 inside the button.
    m_arrowView->setFrame({100 - arrow.width, (kHeight - arrow.height) / 2, arrow.width, arrow.height});
    StoreButtons::alignContentRight(*rightBtn, arrow.width + 5);

    UIViewLines::setLineWithDirection(std::static_pointer_cast<ui::View>(shared_from_this()), UIViewLines::Bottom);
    setNeedsLayout();
}

// A header with an index path reports its place and leaves the button type out; one without
// reports only the type from the last refresh.
void QMRecommendHeaderView::rightBtnClicked()
{
    kMainQueue.check();
    auto target = delegate.lock();
    if (!target) return;
    if (indexPath)
        target->headerRightBtnClickedAtIndexPath(*indexPath);
    else
        target->headerRightBtnClicked(rightBtntype);
}
