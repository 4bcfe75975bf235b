/*
 * Builds a bar of three image buttons and turns what happens on it into calls on a weakly held
 * delegate. Taps arrive through handlers wired while the bar is set up; picks made on a catalogue
 * screen come back through the two select methods and go on to the same delegate. When that
 * delegate is gone, taps and picks do nothing.
 */
#include "reader/menus/QMBottomView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMMenuIcons.h"
#include "platform/foundation/Device.h"

std::shared_ptr<QMBottomView> QMBottomView::loadFromNib()
{
    kMainQueue.check();
    auto view = std::make_shared<QMBottomView>();
    view->awakeFromNib();
    return view;
}

// The top edge lies at the screen's height, so nothing shows: on a screen 800 points high the bar
// waits at y 800 and, shown, stands at 752.
ui::Rect QMBottomView::hiddenFrame()
{
    kMainQueue.check();
    const auto& device = ns::Device::current();
    return {0, device.screenHeight(), device.screenWidth(), kHeight};
}

ui::Rect QMBottomView::shownFrame()
{
    kMainQueue.check();
    const auto& device = ns::Device::current();
    return {0, device.screenHeight() - kHeight, device.screenWidth(), kHeight};
}

void QMBottomView::awakeFromNib()
{
    // Comes before the layout below, which takes its width from this frame.
    setFrame(hiddenFrame());
    isHide = true;
    setBackgroundColor(DefaultColor::defaultNavigationBarColor());

    // Three touching thirds: the middle one centred, a third of the screen on a phone and
    // 183 points on a tablet; the other two beside it at the same width.
    const auto& device = ns::Device::current();
    const double width = frame().size.width;
    const double third = device.isPad() ? kPadThirdWidth : width / 3;
    // A phone 375 points wide gets thirds of 125 at x 0, 125 and 250. A tablet 768 wide gets 183
    // each at 109.5, 292.5 and 475.5, leaving equal space on both sides.
    const double middleX = (width - third) / 2;
    const ui::Rect frames[3] = {
        {middleX - third, 0, third, kHeight},
        {middleX, 0, third, kHeight},
        {middleX + third, 0, third, kHeight},
    };
    const char* images[3] = {kCatalogueImage, kFontImage, kBarrageImage};

    // Needs a shared owner to exist already, which is why loadFromNib calls this after make_shared
    // and the constructor does not.
    std::weak_ptr<QMBottomView> weak = std::static_pointer_cast<QMBottomView>(shared_from_this());
    using Handler = void (QMBottomView::*)(ui::Button&);
    // Same order as the frames and images, since one index picks from all three.
    const Handler handlers[3] = {&QMBottomView::catalogueBtnClicked, &QMBottomView::fontSizeBtnClicked,
                                 &QMBottomView::barrageBtnClicked};
    ui::View::Ptr thirds[3];
    for (int i = 0; i < 3; ++i) {
        thirds[i] = ui::View::create(frames[i]);
        auto button = ui::Button::create({0, 0, third, kHeight});
        button->setImage(QMMenuIcons::imageNamed(images[i]));
        // The bar owns its buttons, so a strong capture here would make a cycle and keep the bar
        // alive.
        button->addTarget(weak, ui::ControlEventTouchUpInside, [weak, handler = handlers[i]](ui::Control& sender) {
            if (auto self = weak.lock()) ((*self).*handler)(static_cast<ui::Button&>(sender));
        });
        thirds[i]->addSubview(button);
        addSubview(thirds[i]);
    }
    catalogueVIew = thirds[0];
    fontView = thirds[1];
    barrageView = thirds[2];
}



// Hands the bar itself over as the receiver of picks, so a later pick returns through
// selectCatalogueAtIndex or selectBookmarkAtIndex.
void QMBottomView::catalogueBtnClicked(ui::Button&)
{
    kMainQueue.check();
    if (auto target = delegate.lock())
        target->showCatalogueWith(std::static_pointer_cast<QMBottomView>(shared_from_this()));
}

void QMBottomView::fontSizeBtnClicked(ui::Button&)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->fontSizeBtnClicked();
}

void QMBottomView::barrageBtnClicked(ui::Button&)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->barrageBtnClicked();
}

void QMBottomView::selectCatalogueAtIndex(std::int64_t readIndex)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->clickCatalogue(readIndex);
}

void QMBottomView::selectBookmarkAtIndex(std::int64_t chapterIndex, const std::string& range)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->clickBookmark(chapterIndex, range);
}
