/*
 * Shows one message in full: avatar, name and time at the top, then a band, the whole text and a
 * closing hairline. The constructor creates the views, and getMessageFromServer, which sends no
 * request, fills and places them from top to bottom, with most frames derived from the one above.
 * contentHeight serves both the fill and heightForMessage, so the text's frame and the row's
 * height come from the same measurement.
 */
#include "community/QMMessageDetailViewCell.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

namespace {

std::shared_ptr<ui::View> hairline(ui::Rect frame)
{
    auto line = ui::View::create(frame);
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    return line;
}

} // namespace

QMMessageDetailViewCell::QMMessageDetailViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setBackgroundColor(ui::Color::white());
    contentView()->setBackgroundColor(ui::Color::white());
    m_headerImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kAvatarSize, kAvatarSize});
    m_headerImageView->setCornerRadius(kAvatarSize / 2);
    m_headerImageView->setClipsToBounds(true);
    contentView()->addSubview(m_headerImageView);
    m_genderImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 14, 14});
    m_genderImageView->setCornerRadius(7);
    m_genderImageView->setClipsToBounds(true);
    contentView()->addSubview(m_genderImageView);
    m_vipImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 18, 11});
    contentView()->addSubview(m_vipImageView);

    const double w = layout::screenWidth();
    m_lineView = ui::View::create(ui::Rect{0, 0, w, kBandHeight});
    m_lineView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_lineView->addSubview(hairline(ui::Rect{0, 0, w, 0.5}));
    // Starts half a point above the band's lower edge, so the line lies inside the band.
    m_lineView->addSubview(hairline(ui::Rect{0, kBandHeight - 0.5, w, 0.5}));
    contentView()->addSubview(m_lineView);

    m_nameLabel = ui::Label::create();
    contentView()->addSubview(m_nameLabel);
    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(10));
    m_timeLabel->setTextColor(DefaultColor::defaultTextColor());
    contentView()->addSubview(m_timeLabel);
    m_contentLabel = ui::Label::create();
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    // Zero means no limit on lines, so the label can wrap to the full height that contentHeight
    // measures.
    m_contentLabel->setNumberOfLines(0);
    contentView()->addSubview(m_contentLabel);
    m_bottomView = hairline(ui::Rect{0, 0, w, 0.5});
    contentView()->addSubview(m_bottomView);
}

double QMMessageDetailViewCell::contentHeight(const QMMessageListModel& message)
{
    kMainQueue.check();
    // Has to equal the label's width in getMessageFromServer, w - 2 * m; at another width the text
    // would break differently from what was measured. A phone 375 points wide gives 345.
    const double textWidth = layout::screenWidth() - (ns::Device::current().isPad() ? 50 : 30);
    return QMHandle::getSizeWithTitle(QMSafeString(message.message_content), ui::Size{textWidth, 10000}, 1, 15).height;
}

double QMMessageDetailViewCell::heightForMessage(const QMMessageListModel& message)
{
    kMainQueue.check();
    // The 120 covers everything around the text and is tied to the 119 that places the bottom
    // hairline: a text 40 high gives a row of 160 with its line at 159.
    return contentHeight(message) + 120;
}

void QMMessageDetailViewCell::getMessageFromServer(const QMMessageListModel& message, const ui::IndexPath&)
{
    kMainQueue.check();
    static const QMBaseModel kNobody;
    const QMBaseModel& sender = message.readerModel ? *message.readerModel : kNobody;
    const auto kind = message.kind();
    const double w = layout::screenWidth();
    const double m = layout::sideMargin();
    const bool known = kind != QMMessageListModel::Kind::Unknown;

    m_headerImageView->setFrame(ui::Rect{m, 20, kAvatarSize, kAvatarSize});
    // Visibility is set on each fill, because a reused cell may last have shown another kind. The
    // VIP badge starts hidden, and only a letter's branch can bring it back.
    m_headerImageView->setHidden(!known);
    m_nameLabel->setHidden(!known);
    m_timeLabel->setHidden(!known);
    m_genderImageView->setHidden(kind != QMMessageListModel::Kind::Letter);
    m_vipImageView->setHidden(true);

    if (kind == QMMessageListModel::Kind::System) {
        m_headerImageView->setImage(QMCommunityIcons::imageNamed("General_Folivor"));
        // Set here and not in the constructor, since the name is size 16 for a system message and
        // 15 for a letter.
        m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(16));
        m_nameLabel->setText(kSystemName);
        m_nameLabel->setFrame(ui::Rect{m_headerImageView->frame().maxX() + 10, 22, 100, 16});
    } else if (kind == QMMessageListModel::Kind::Letter) {
        const bool boy = sender.isBoy();
        TJImageCache::tj_setImageWithURL(m_headerImageView, sender.avatar_thumb_url,
                                         QMCommunityIcons::imageNamed(boy ? "gender_boy_30" : "gender_girl_30"));
        const std::string name = QMSafeString(sender.reader_name);
        m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(15));
        m_nameLabel->setText(name);
        // The gender icon and the VIP badge are placed from the name's right edge, so the label
        // must be exactly as wide as its text.
        const double nameWidth = QMHandle::getSizeWithTitle(name, ui::Size{10000, 15}, 0, 15).width;
        m_nameLabel->setFrame(ui::Rect{m_headerImageView->frame().maxX() + 10, 22, nameWidth, 15});

        m_genderImageView->setImage(QMCommunityIcons::imageNamed(boy ? "Found_Boy_L" : "Found_Girl_L"));
        m_genderImageView->setFrame(ui::Rect{m_nameLabel->frame().maxX() + 6, 22, 14, 14});
        const std::int64_t grade = sender.vipGrade();
        // Grade 1 leaves the badge hidden, 3 and 2 pick their pictures, and another value clears
        // the image, so a reused cell shows no old badge.
        if (grade != 1) {
            m_vipImageView->setHidden(false);
            m_vipImageView->setImage(grade == 3   ? QMCommunityIcons::imageNamed("Found_HighVIP_L")
                                     : grade == 2 ? QMCommunityIcons::imageNamed("Found_LowVIP_L")
                                                  : nullptr);
            m_vipImageView->setFrame(ui::Rect{m_genderImageView->frame().maxX() + 6, 22, 18, 11});
            // Replaces the 22 given just above: the name runs from 22 to 37 with its centre at
            // 29.5, so the badge, 11 high, starts at 24.
            m_vipImageView->setCenter(ui::Point{m_vipImageView->center().x, m_nameLabel->center().y});
        }
    }
    if (known) {
        m_timeLabel->setText(QMHandle::convertTimeString(message.sendtime));
        // Depends on the name's frame set in the branches above: a system name ends at 38 and puts
        // the time at 44, a letter's ends at 37 and puts it at 43.
        m_timeLabel->setFrame(ui::Rect{m_headerImageView->frame().maxX() + 11, m_nameLabel->frame().maxY() + 6, 200, 10});
    }

    // A message of an unknown kind has no header: its band starts at 18.
    const double bandTop = known ? m_headerImageView->frame().maxY() + 18 : 18;
    m_lineView->setFrame(ui::Rect{0, bandTop, w, kBandHeight});
    const double textHeight = contentHeight(message);
    m_contentLabel->setText(QMSafeString(message.message_content));
    m_contentLabel->setFrame(ui::Rect{m, m_lineView->frame().maxY() + 18, w - 2 * m, textHeight});
    // One point above the end of the row as heightForMessage gives it. The kind plays no part in
    // either figure, so the line stays at the row's end even when an unknown kind moves the band
    // and text up.
    m_bottomView->setFrame(ui::Rect{0, textHeight + 119, w, 0.5});
}
