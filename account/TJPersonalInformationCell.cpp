/*
 * Switches one reusable row between plain text and a round avatar button. A refresh picks the mode
 * and replaces the stored tap block; layout then places the button only while it sits on the row.
 * Button side and placeholder both depend on whether the device is a pad.
 */
#include "account/TJPersonalInformationCell.h"

#include "account/TJAccountImages.h"
#include "core/model/QMUserBase.h"
#include "frame/kit/TJImageCache.h"
#include "platform/foundation/Device.h"

TJPersonalInformationCell::TJPersonalInformationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJArrowCell(style, std::move(reuseIdentifier))
{
}

std::string TJPersonalInformationCell::placeholderName(bool boy)
{
    kMainQueue.check();
    const bool pad = ns::Device::current().isPad();
    // The number in each name equals avatarSide() on that device, so a changed side needs pictures
    // under matching names as well.
    if (boy) return pad ? "gender_boy_70" : "gender_boy_60";
    return pad ? "gender_girl_70" : "gender_girl_60";
}

double TJPersonalInformationCell::avatarSide()
{
    kMainQueue.check();
    return ns::Device::current().isPad() ? kPadAvatarSide : kPhoneAvatarSide;
}

void TJPersonalInformationCell::refreshCellWithDataArray(const Row& row, bool havePhoto, std::function<void()> touchPhoto)
{
    kMainQueue.check();
    if (!havePhoto) {
        refreshCellWithLeftTitle(row.title, row.content, row.arrowHidden);
        if (m_photoButton) m_photoButton->removeFromSuperview();
        m_touchPhoto = nullptr;
        return;
    }
    refreshCellWithLeftTitle(row.title, "", row.arrowHidden);
    m_touchPhoto = std::move(touchPhoto);
    if (!m_photoButton) {
        const double side = avatarSide();
        m_photoButton = ui::Button::create({0, 0, side, side});
        m_photoButton->setAccessibilityIdentifier(kAvatarName);
        m_photoButton->setCornerRadius(side / 2);
        m_photoButton->setClipsToBounds(true);
        // The picture, shrunk to the circle, is drawn at that size.
        m_photoButton->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
        // The block is looked up at tap time, since the button is made once while refreshes
        // replace m_touchPhoto. The local copy keeps the block alive if the tap itself leads to
        // another refresh.
        m_photoButton->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
            if (auto touch = m_touchPhoto) touch();
        });
    }
    if (!m_photoButton->superview()) contentView()->addSubview(m_photoButton);
    const bool boy = QMUserBase::shareInstance()->isBoy();
    TJImageCache::tj_setImageWithURL(m_photoButton, row.content, ui::ControlStateNormal,
                                     TJAccountImages::imageNamed(placeholderName(boy)));
    setNeedsLayout();
}

void TJPersonalInformationCell::layoutSubviews()
{
    kMainQueue.check();
    // The button is placed from the arrow's frame, so the base class lays out first.
    TJArrowCell::layoutSubviews();
    if (!m_photoButton || !m_photoButton->superview()) return;
    const double side = avatarSide();
    const ui::Size content = contentView()->bounds().size;
    m_photoButton->setFrame({arrawImageView->frame().origin.x - side, (content.height - side) / 2, side, side});
}
