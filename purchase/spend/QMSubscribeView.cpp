/*
 * Builds two rows, a control and its caption in each, and turns taps into delegate calls. create
 * makes the object before build runs, since the button targets need weak_from_this, which gives a
 * live pointer only once a shared pointer owns the page. build ends with the phone's margin, and
 * layoutForPad runs the same placement again with a wider one. Both buttons report to
 * subscribeBtnClicked, which tells them apart by tag.
 */
#include "purchase/spend/QMSubscribeView.h"

#include "frame/kit/UIFactory.h"
#include "purchase/spend/QMSpendIcons.h"
#include "purchase/spend/QMSpendStyle.h"

std::shared_ptr<QMSubscribeView> QMSubscribeView::create(double width)
{
    kMainQueue.check();
    auto page = std::make_shared<QMSubscribeView>(ui::Rect{0, 0, width, 110});
    page->build();
    return page;
}

void QMSubscribeView::build()
{
    setBackgroundColor(ui::Color::clear());
    firstBtn = ui::Button::create({0, 0, 21, 21});
    firstBtn->setTag(kToggleTag);
    firstBtn->setImage(QMSpendIcons::imageNamed(QMSpendIcons::kToggleNormal));
    firstBtn->setImage(QMSpendIcons::imageNamed(QMSpendIcons::kToggleSelected), ui::ControlStateSelected);
    firstBtn->setAccessibilityIdentifier(kAutoSubscribeCaption);
    // The closure holds a bare this: a shared pointer would make a cycle, as the page owns the
    // button.
    firstBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside,
                        [this](ui::Control&) { subscribeBtnClicked(kToggleTag); });
    addSubview(firstBtn);
    subscribeChaphterLabel = UIFactory::laeblWithFrame(ui::Rect{0, 0, 0, 21}, kAutoSubscribeCaption, 13,
                                                       ui::Color::white(), 0);
    addSubview(subscribeChaphterLabel);

    secondBtn = ui::Button::create({0, 0, 95, 25});
    secondBtn->setTag(kSubscribeAllTag);
    secondBtn->setTitle(std::string(kSubscribeAllTitle));
    // The capsule takes its image size and corner radius from the frame, so the button needs its
    // 95 by 25 beforehand; the radius becomes 12.5.
    spendstyle::makeGreenCapsule(*secondBtn);
    secondBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside,
                         [this](ui::Control&) { subscribeBtnClicked(kSubscribeAllTag); });
    addSubview(secondBtn);
    subscribeAllLabel = UIFactory::laeblWithFrame(ui::Rect{0, 0, 0, 21}, kSubscribeAllCaption, 13,
                                                  DefaultColor::defaultTextColor(), 0);
    addSubview(subscribeAllLabel);
    place(15);
}

void QMSubscribeView::place(double margin)
{
    // The toggle spans y 20.5 to 41.5 around a centre of 31; the button below runs from 71.5 to
    // 96.5, inside the page's height of 110.
    firstBtn->setFrame({margin, 31 - 10.5, 21, 21});
    subscribeChaphterLabel->setFrame(ui::Rect{firstBtn->frame().maxX() + 10, 0, subscribeChaphterLabel->frame().size.width,
                                              subscribeChaphterLabel->frame().size.height});
    subscribeChaphterLabel->setCenter({subscribeChaphterLabel->center().x, firstBtn->center().y});
    secondBtn->setFrame({margin, firstBtn->frame().maxY() + 30, 95, 25});
    subscribeAllLabel->setFrame(ui::Rect{secondBtn->frame().maxX() + 10, 0, subscribeAllLabel->frame().size.width,
                                         subscribeAllLabel->frame().size.height});
    subscribeAllLabel->setCenter({subscribeAllLabel->center().x, secondBtn->center().y});
}

void QMSubscribeView::layoutForPad()
{
    kMainQueue.check();
    place(25);
}

void QMSubscribeView::setBuyBtnState(bool selected)
{
    kMainQueue.check();
    firstBtn->setSelected(selected);
}

void QMSubscribeView::subscribeBtnClicked(int tag)
{
    kMainQueue.check();
    // The owner may rebuild the sheet, which lets this page go.
    const auto keep = shared_from_this();
    auto owner = delegate.lock();
    if (tag == kToggleTag) {
        if (owner) {
            if (firstBtn->isSelected()) owner->cacnelAutoSubscribeState();
            else owner->subscribeAll(false);
        }
        // The flip comes last because the choice above reads the state before the tap, where
        // selected means cancel. It waits for no outcome and happens without a delegate too.
        firstBtn->setSelected(!firstBtn->isSelected());
    } else if (tag == kSubscribeAllTag) {
        if (owner) owner->subscribeAll(true);
    }
}
