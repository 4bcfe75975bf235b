/*
 * Fills one fan-support row from a record, building the views on the first fill and reusing them
 * on later ones. Each fill goes left to right: avatar, name, then content text, because each part
 * is placed from the right edge of the one before it. The text comes from contentForRecord, which
 * touches no view, and its measured width decides how much of the name's width survives. Text is
 * measured at the same font size the labels use, so changing one without the other would break the
 * layout.
 */
#include "store/detail/TJFansConsumeTrendCell.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "store/TJStoreImages.h"

#include <algorithm>

namespace {

constexpr unsigned kFontSize = 13;
constexpr double kAvatarSize = 25;

double measuredWidth(const std::string& text) { return QMHandle::getSizeWithTitle(text, {10000, 20}, 0, kFontSize).width; }

std::string fill(std::string format, const std::string& value)
{
    return QMFormat(std::move(format), {value});
}

} // namespace

TJFansConsumeTrendCell::TJFansConsumeTrendCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

// A record that is neither tickets nor a reward yields the time alone, with nothing after it.
std::string TJFansConsumeTrendCell::contentForRecord(const TJRichReader& record)
{
    kMainQueue.check();
    std::string text = QMHandle::convertTimeString(QMSafeString(record.operate_time));
    if (record.operation() == TJRichReader::Operation::Tickets)
        text += fill("投了%@张月票", QMSafeString(record.num));
    else if (record.operation() == TJRichReader::Operation::Reward)
        text += fill("打赏了%@青芒币", QMSafeString(record.num));
    return text;
}

void TJFansConsumeTrendCell::refreshCellWithModel(const TJRichReader& model)
{
    kMainQueue.check();
    const double margin = sideMargin();
    const auto& content = contentView();
    const QMBaseModel empty;
    // A record without a reader falls back to a local blank one, so the row still gets a
    // placeholder avatar and an empty name. The reference is valid only within this call.
    const QMBaseModel& reader = model.readerModel ? *model.readerModel : empty;

    if (!m_avatarView) {
        m_avatarView = ui::ImageView::create();
        m_avatarView->setFrame({margin, 10, kAvatarSize, kAvatarSize});
        m_avatarView->setCornerRadius(kAvatarSize / 2);
        m_avatarView->setClipsToBounds(true);
        content->addSubview(m_avatarView);
    }
    const bool boy = reader.isBoy();
    TJImageCache::tj_setImageWithURL(m_avatarView, reader.avatar_thumb_url,
                                     TJStoreImages::imageNamed(boy ? "gender_boy_25" : "gender_girl_25"));

    if (!m_nameLabel) {
        m_nameLabel = ui::Label::create({m_avatarView->frame().maxX() + 10, 10, 100, 25});
        m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
        m_nameLabel->setTextColor(DefaultColor::defaultGreenColor());
        content->addSubview(m_nameLabel);
    }
    const std::string name = QMSafeString(reader.reader_name);
    m_nameLabel->setText(name);
    double nameWidth = measuredWidth(name);

    // The content keeps its whole width; the name gives up what the row lacks.
    const std::string text = contentForRecord(model);
    const double contentWidth = measuredWidth(text);
    // What is left beside the margins, avatar, two gaps and name. With a 375-point screen, margins
    // of 15 and an 80-point name, 220 points remain; a 250-point content then cuts the name to 50.
    // The floor of zero below keeps the name's width from going negative.
    const double room = ns::Device::current().screenWidth() - 2 * margin - kAvatarSize - 10 - 10 - nameWidth;
    if (contentWidth > room) nameWidth = std::max(0.0, nameWidth - (contentWidth - room));
    ui::Rect nameFrame = m_nameLabel->frame();
    nameFrame.size.width = nameWidth;
    m_nameLabel->setFrame(nameFrame);

    if (!m_contentLabel) {
        m_contentLabel = ui::Label::create();
        m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
        m_contentLabel->setTextColor(ui::Color::black());
        content->addSubview(m_contentLabel);
    }
    // Set again on every fill, since a reused row brings another name width and another text.
    m_contentLabel->setFrame({nameFrame.maxX() + 10, 10, contentWidth, 25});
    m_contentLabel->setText(text);
}
