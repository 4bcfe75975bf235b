/*
 * Draws a navigation bar whose left, right and title items are plain subviews identified by tag.
 * The setters build or place a view and pass it to replaceSlot(), which keeps one view per tag, so
 * setting an item again replaces the old one. Item frames are computed from the bar's width at the
 * time of the call. A search cover can fade in over the items and hide them, and the whole bar can
 * collapse to zero height and come back.
 */
#include "frame/kit/CustomNavigationBarView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/Image.h"

#include <algorithm>

namespace {

constexpr double kStatusBand = 20;
constexpr double kRowHeight = 44;
constexpr double kItemWidth = 59;
constexpr double kInset = 15;

} // namespace

CustomNavigationBarView::CustomNavigationBarView(ui::Rect frame) : ui::View(frame), m_fullHeight(frame.size.height)
{
    setBackgroundColor(DefaultColor::defaultNavigationBarColor());
    // Collapsing only changes the bar's height, so without clipping the items would still be drawn
    // below it.
    setClipsToBounds(true);
}

// Looks at direct subviews only and returns the first match, so a view added by other means must
// not reuse 100, 200 or 300.
ui::View::Ptr CustomNavigationBarView::slot(int tag) const
{
    for (const auto& view : subviews())
        if (view->tag() == tag) return view;
    return nullptr;
}

// Null just empties the slot. The old view is removed before the new one is tagged and added, so
// passing the view already in the slot works too. The caller's own tag on the view is overwritten.
void CustomNavigationBarView::replaceSlot(int tag, const ui::View::Ptr& view)
{
    if (auto old = slot(tag)) old->removeFromSuperview();
    if (!view) return;
    view->setTag(tag);
    addSubview(view);
}

std::shared_ptr<ui::Button> CustomNavigationBarView::getBtnWithImage(const std::string& imageName, Action action)
{
    auto button = ui::Button::create();
    button->adjustsImageWhenHighlighted = false;
    button->setImage(ui::Image::imageNamed(imageName), ui::ControlStateNormal);
    if (action) button->addAction(ui::ControlEventTouchUpInside, [action](ui::Control&) { action(); });
    return button;
}

// The measured width matters to the callers: the title setters read it back from the frame to
// choose the item's width, then replace the frame.
std::shared_ptr<ui::Button> CustomNavigationBarView::getBtnWithTitle(const std::string& title, Action action)
{
    const ui::Font font = UIFontCategory::defaultFontWithSize(15);
    const ui::Size size = text::TextMeasurer::measure(title, font, 100).size;
    auto button = ui::Button::create(ui::Rect{{0, 0}, {size.width, std::min(size.height, 59.0)}});
    button->adjustsImageWhenHighlighted = false;
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateNormal);
    button->titleLabel()->setFont(font);
    if (action) button->addAction(ui::ControlEventTouchUpInside, [action](ui::Control&) { action(); });
    return button;
}

void CustomNavigationBarView::setNavigationBarLeftItemWithImage(const std::string& imageName, Action action)
{
    auto button = getBtnWithImage(imageName, std::move(action));
    button->setFrame({{0, kStatusBand}, {kItemWidth, kRowHeight}});
    button->imageEdgeInsets = {0, kInset, 0, 0};
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    replaceSlot(kLeftTag, button);
}

void CustomNavigationBarView::setNavigationBarLeftItemWithTitle(const std::string& title, Action action)
{
    auto button = getBtnWithTitle(title, std::move(action));
    const double w = button->frame().size.width;
    // Titles over 60 points get a fixed 75, which is 60 for text after the 15-point inset. Shorter
    // ones get at least 59: a 40-point title gives 59 and a 70-point title gives 75.
    const double width = w > 60 ? 75 : std::max(w, kItemWidth);
    button->setFrame({{0, kStatusBand}, {width, kRowHeight}});
    button->titleEdgeInsets = {0, kInset, 0, 0};
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    replaceSlot(kLeftTag, button);
}

void CustomNavigationBarView::setNavigationBarRightItemWithImage(const std::string& imageName, Action action)
{
    auto button = getBtnWithImage(imageName, std::move(action));
    const double W = frame().size.width;
    button->setFrame({{W - kItemWidth, kStatusBand}, {kItemWidth, kRowHeight}});
    button->imageEdgeInsets = {0, 0, 0, kInset};
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    replaceSlot(kRightTag, button);
}

void CustomNavigationBarView::setNavigationBarRightItemWithTitle(const std::string& title, Action action)
{
    auto button = getBtnWithTitle(title, std::move(action));
    const double W = frame().size.width;
    const double w = button->frame().size.width;
    if (w > 80) {
        // The item is 95 wide, 80 for text plus the 15-point inset, and ends at the bar's edge:
        // with W = 375 it spans 280 to 375.
        button->setFrame({{W - 80 - kInset, kStatusBand}, {95, kRowHeight}});
    } else {
        const double width = std::max(w, kItemWidth);
        button->setFrame({{W - width, kStatusBand}, {width, kRowHeight}});
    }
    button->titleEdgeInsets = {0, 0, 0, kInset};
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    replaceSlot(kRightTag, button);
}

void CustomNavigationBarView::setLeftCustomView(const ui::View::Ptr& view)
{
    if (!view) return replaceSlot(kLeftTag, nullptr);
    // Only the origin is changed; the view keeps its own size, so it must be sized before it is
    // handed over.
    view->setFrame({{kInset, kStatusBand}, view->frame().size});
    replaceSlot(kLeftTag, view);
}

void CustomNavigationBarView::setRightCustomView(const ui::View::Ptr& view)
{
    if (!view) return replaceSlot(kRightTag, nullptr);
    const double W = frame().size.width;
    view->setFrame({{W - view->frame().size.width - kInset, kStatusBand}, view->frame().size});
    replaceSlot(kRightTag, view);
}

void CustomNavigationBarView::setNavigationBarTitle(const std::string& title)
{
    auto label = ui::Label::create({{0, kStatusBand}, {150, kRowHeight}});
    // Centring replaces the x and y given above. The value 42 is the middle of the row, 20 + 44 /
    // 2, so the 44-point label spans 20 to 64.
    label->setCenter({frame().size.width * 0.5, 42});
    label->setText(title);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setFont(UIFontCategory::defaultFontWithSize(16));
    label->setTextColor(ui::Color::white());
    replaceSlot(kTitleTag, label);
}

void CustomNavigationBarView::setTitleCustomView(const ui::View::Ptr& view)
{
    if (!view) return replaceSlot(kTitleTag, nullptr);
    view->setCenter({frame().size.width * 0.5, 42});
    replaceSlot(kTitleTag, view);
}

// Starts the cover at half opacity and fades it to full. The items are hidden only in the
// completion, so they stay visible beneath the cover during the fade.
void CustomNavigationBarView::showNaviSearchCoverView(const ui::View::Ptr& cover)
{
    if (!cover) return;
    // Detaching first lets a cover that is already in a view, this bar included, be added again on
    // top.
    cover->removeFromSuperview();
    cover->setAlpha(0.5);
    addSubview(cover);
    // The completion holds both views weakly, so waiting for it does not keep the bar or the cover
    // alive.
    std::weak_ptr<ui::View> weakSelf = shared_from_this();
    std::weak_ptr<ui::View> weakCover = cover;
    ui::View::animate(
        kAnimationDuration, [cover] { cover->setAlpha(1.0); },
        [weakSelf, weakCover](bool) {
            auto self = weakSelf.lock();
            auto shown = weakCover.lock();
            // A cover taken away meanwhile leaves the items as they are.
            if (!self || !shown || shown->superview() != self) return;
            for (const auto& view : self->subviews())
                if (view != shown) view->setHidden(true);
        });
}

void CustomNavigationBarView::hideNaviSearchCoverView(const ui::View::Ptr& cover)
{
    if (!cover) return;
    std::weak_ptr<ui::View> weakSelf = shared_from_this();
    std::weak_ptr<ui::View> weakCover = cover;
    ui::View::animate(
        kAnimationDuration, [cover] { cover->setAlpha(0.2); },
        [weakSelf, weakCover](bool) {
            auto self = weakSelf.lock();
            // The cover is removed only if it still belongs to this bar; one moved elsewhere
            // during the fade stays there.
            if (auto shown = weakCover.lock(); shown && shown->superview() == self) shown->removeFromSuperview();
            if (!self) return;
            // Runs even if the cover has already gone, so the items hidden by
            // showNaviSearchCoverView() come back. It unhides every subview, including one that
            // was hidden for another reason.
            for (const auto& view : self->subviews()) view->setHidden(false);
        });
}

// Remembers the current height whenever it is above zero, so a second hide at height 0 cannot
// overwrite the value needed to show the bar again. For example, 64 is stored on hiding, the frame
// goes to 0, and showing restores 64.
void CustomNavigationBarView::setNavigationBarHidden(bool hidden, bool animated)
{
    if (!hidden && frame().size.height > 0) m_fullHeight = frame().size.height;
    if (hidden && frame().size.height > 0) m_fullHeight = frame().size.height;
    const double W = frame().size.width;
    // The origin is reset to (0, 0) as well, so the bar always returns to the top-left of its
    // superview.
    const ui::Rect target{{0, 0}, {W, hidden ? 0 : m_fullHeight}};
    if (!animated) {
        setFrame(target);
        return;
    }
    auto self = std::static_pointer_cast<CustomNavigationBarView>(shared_from_this());
    ui::View::animate(kAnimationDuration, [self, target] { self->setFrame(target); });
}
