/*
 * Builds a row's views once and refills them for each message. A fill chooses the name, picture
 * and badges by the message's kind and measures the name, then the layout places everything. The
 * measured width and the badge sender are kept as members, so the layout can run again without the
 * message.
 */
#include "community/QMMessageCenterTableViewCell.h"

#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMPersonalView.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/WebImage.h"

#include <algorithm>

namespace {

std::shared_ptr<ui::Label> makeLabel(double fontSize, ui::Color color)
{
    auto label = ui::Label::create();
    label->setFont(UIFontCategory::defaultFontWithSize(fontSize));
    label->setTextColor(color);
    label->setNumberOfLines(1);
    return label;
}

} // namespace

QMMessageCenterTableViewCell::QMMessageCenterTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJSwipeCell(style, std::move(reuseIdentifier))
{
    const auto& host = contentView();
    m_headerImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kAvatarSize, kAvatarSize});
    // Half the side as radius turns the square into a circle; the clipping cuts the picture to it.
    m_headerImageView->setCornerRadius(kAvatarSize / 2);
    m_headerImageView->setClipsToBounds(true);
    host->addSubview(m_headerImageView);
    m_nameLabel = makeLabel(13, ui::Color::black());
    host->addSubview(m_nameLabel);
    m_timeLabel = makeLabel(10, DefaultColor::defaultTextColor());
    host->addSubview(m_timeLabel);
    m_contentLabel = makeLabel(13, DefaultColor::defaultTextColor());
    host->addSubview(m_contentLabel);
    m_genderView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 12, 12});
    host->addSubview(m_genderView);
    m_vipView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 18, 11});
    host->addSubview(m_vipView);
}

void QMMessageCenterTableViewCell::refreshCellWithModel(const QMMessageListModel& model)
{
    kMainQueue.check();
    // Stands in for a letter's missing sender, so the fields below can be read without a null test
    // each time. It is static because one empty model serves all fills.
    static const QMBaseModel kNobody;
    const QMBaseModel& sender = model.readerModel ? *model.readerModel : kNobody;
    const auto kind = model.kind();
    const bool system = kind == QMMessageListModel::Kind::System;

    const std::string name = system ? std::string(kSystemName) : QMSafeString(sender.reader_name);
    m_nameLabel->setText(name);
    // Measured at size 13, the label's own font size, and with a limit of 10000 so that a long
    // name stays on one line. A change of the font must be made in both places.
    m_nameWidth = QMHandle::getSizeWithTitle(name, ui::Size{10000, 16}, 0, 13).width;
    m_timeLabel->setText(QMHandle::convertTimeString(model.sendtime));
    m_contentLabel->setText(QMSafeString(model.message_content));

    // Dropped before the kind is looked at; otherwise updateLayout would put the previous letter's
    // badges on a reused row that now shows a system message.
    m_badgedSender.reset();
    if (kind == QMMessageListModel::Kind::Letter) {
        const bool boy = sender.isBoy();
        TJImageCache::tj_setImageWithURL(m_headerImageView, sender.avatar_thumb_url,
                                         QMCommunityIcons::imageNamed(boy ? kBoyPlaceholderName : kGirlPlaceholderName));
        // A letter without a sender gets an empty model instead of null, because updateLayout
        // skips the badge step on null.
        m_badgedSender = model.readerModel ? model.readerModel : std::make_shared<QMBaseModel>();
        m_genderView->setHidden(false);
    } else {
        // A system message shows the service's avatar; a message of a kind this app does
        // not know shows none. Neither keeps the picture or the badges a reused row held.
        ui::WebImage::cancelImageLoads(m_headerImageView);
        // Set after the cancel, since a load still running for the row's previous letter could
        // otherwise finish later and replace this picture.
        m_headerImageView->setImage(system ? QMCommunityIcons::imageNamed(kServiceAvatarImageName) : nullptr);
        m_genderView->setImage(nullptr);
        m_genderView->setHidden(true);
        m_vipView->setImage(nullptr);
        m_vipView->setHidden(true);
    }
    updateLayout();
}

void QMMessageCenterTableViewCell::updateLayout()
{
    kMainQueue.check();
    const double w = ns::Device::current().screenWidth();
    const double m = layout::sideMargin();
    m_headerImageView->setFrame(ui::Rect{m, 15, kAvatarSize, kAvatarSize});
    const double x = m_headerImageView->frame().maxX() + 10;
    // The width left between the text's start and the right margin, held at zero so that a very
    // narrow screen gives no negative width.
    const double right = std::max(0.0, w - m - x);
    // Downwards the name takes 15 to 31, the time 37 to 47 and the message 55 to 69, which leaves
    // 11 points free in the row of 80.
    m_nameLabel->setFrame(ui::Rect{x, 15, m_nameWidth, 16});
    m_timeLabel->setFrame(ui::Rect{x, m_nameLabel->frame().maxY() + 6, right, 10});
    m_contentLabel->setFrame(ui::Rect{x, m_timeLabel->frame().maxY() + 8, right, 14});
    // The badges follow the name however long it is; grades other than 2 and 3 show
    // no VIP badge.
    if (m_badgedSender) applyReaderBadges(*m_badgedSender, m_nameLabel->frame(), *m_genderView, *m_vipView, nullptr);
}
