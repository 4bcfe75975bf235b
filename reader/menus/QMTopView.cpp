/*
 * Builds the top bar in code and turns taps on its buttons into delegate calls. loadFromNib()
 * creates the view and runs awakeFromNib(), which parks it above the screen and wires the buttons
 * to the handlers below. The bookmark button's look changes in two ways: a tap flips it and
 * reports it, while setMarkBtnState() sets it without telling the delegate.
 */
#include "reader/menus/QMTopView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMMenuIcons.h"
#include "platform/foundation/Device.h"

namespace {

constexpr double kButtonSide = 44;

std::shared_ptr<ui::Button> imageButton(const char* imageName, ui::Rect frame)
{
    auto button = ui::Button::create(frame);
    button->setImage(QMMenuIcons::imageNamed(imageName));
    return button;
}

} // namespace

std::shared_ptr<QMTopView> QMTopView::loadFromNib()
{
    kMainQueue.check();
    auto view = std::make_shared<QMTopView>();
    // Runs only once a shared_ptr owns the view, because it calls shared_from_this().
    view->awakeFromNib();
    return view;
}

ui::Rect QMTopView::hiddenFrame()
{
    kMainQueue.check();
    return {0, -kHeight, ns::Device::current().screenWidth(), kHeight};
}

ui::Rect QMTopView::shownFrame()
{
    kMainQueue.check();
    return {0, 0, ns::Device::current().screenWidth(), kHeight};
}

void QMTopView::awakeFromNib()
{
    setFrame(hiddenFrame());
    isHide = true;
    setBackgroundColor(DefaultColor::defaultNavigationBarColor());
    setAutoresizingMask(ui::AutoresizingFlexibleWidth);

    // The buttons sit in the 44 points below the status bar: back at the left, bookmark
    // and more at the right.
    const double width = frame().size.width;
    // 64 - 44 puts the buttons at 20. On a bar 375 wide, more starts at 331 and bookmark at 287.
    const double top = kHeight - kButtonSide;
    auto back = imageButton(kBackImage, {0, top, kButtonSide, kButtonSide});
    auto more = imageButton(kMoreImage, {width - kButtonSide, top, kButtonSide, kButtonSide});
    auto mark = imageButton(kMarkImage, {width - 2 * kButtonSide, top, kButtonSide, kButtonSide});
    mark->setImage(QMMenuIcons::imageNamed(kMarkSelectedImage), ui::ControlStateSelected);
    // The flexible left margin keeps these two at the right edge when the bar's width changes;
    // back sits at the left and needs none.
    more->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    mark->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);

    // The bar owns the buttons and they own these blocks, so a strong pointer here would keep the
    // bar alive for good.
    std::weak_ptr<QMTopView> weak = std::static_pointer_cast<QMTopView>(shared_from_this());
    back->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->clickGoBack(static_cast<ui::Button&>(sender));
    });
    more->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->showMore(static_cast<ui::Button&>(sender));
    });
    mark->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->addBookmark(static_cast<ui::Button&>(sender));
    });
    addSubview(back);
    addSubview(mark);
    addSubview(more);
    // Only a weak reference for setMarkBtnState(); the bar holds the button as its subview.
    markBtn = mark;
}



void QMTopView::clickGoBack(ui::Button&)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->readerViewDismiss();
}

void QMTopView::showMore(ui::Button&)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->clickedBtnShowMore();
}

void QMTopView::addBookmark(ui::Button& sender)
{
    kMainQueue.check();
    sender.setSelected(!sender.isSelected());
    if (auto target = delegate.lock()) target->saveBookmark(sender.isSelected());
}

void QMTopView::setMarkBtnState(bool selected)
{
    kMainQueue.check();
    if (auto mark = markBtn.lock()) mark->setSelected(selected);
}
