/*
 * Shows one reader of a follow list with a follow button and, if known, the latest action. The
 * first getMessageForModel builds the views; later calls reuse them and reset whatever depends on
 * the reader, so nothing of the previous one stays visible. The name's width and place are settled
 * before the badges, which are placed from its frame. A tap on the follow button runs
 * selectAttention, which tells the weakly held owner the stored index path.
 */
#include "community/QMAttentionViewCell.h"

#include "community/QMAttentionModel.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMPersonalView.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"

#include <algorithm>

QMAttentionViewCell::QMAttentionViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<QMAttentionViewCell> QMAttentionViewCell::create(std::string reuseIdentifier)
{
    kMainQueue.check();
    return std::make_shared<QMAttentionViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
}

// An unknown or empty type gives no text instead of a bare time; the caller takes that as the sign
// to hide the action line.
std::optional<std::string> QMAttentionViewCell::actionText(const std::string& type, const std::string& timeText)
{
    kMainQueue.check();
    if (type == "bbs") return timeText + "发表了一条帖子";
    if (type == "review") return timeText + "发表了一条书评";
    if (type == "tsukkomi") return timeText + "发表了一条间贴";
    return std::nullopt;
}

// Must run only once per row, since a second run would add a second set of views. Most frames here
// carry just a size; the positions are set on each fill.
void QMAttentionViewCell::build()
{
    const auto& host = contentView();
    const double w = layout::screenWidth();

    m_personImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kAvatarSize, kAvatarSize});
    // A radius of half the side makes the square a circle, and clipping cuts the picture to it.
    m_personImageView->setCornerRadius(kAvatarSize / 2);
    m_personImageView->setClipsToBounds(true);
    host->addSubview(m_personImageView);

    m_nameLabel = ui::Label::create();
    m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    host->addSubview(m_nameLabel);

    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    m_timeLabel->setTextColor(DefaultColor::defaultTextColor());
    m_timeLabel->setText(kInitialActionText);
    host->addSubview(m_timeLabel);

    m_UPAutherView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 15, 15});
    m_UPAutherView->setHidden(true);
    host->addSubview(m_UPAutherView);

    m_genderImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 12, 12});
    host->addSubview(m_genderImageView);
    m_vipImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 18, 11});
    m_vipImageView->setHidden(true);
    host->addSubview(m_vipImageView);

    m_attentionBtn = ui::Button::create(ui::Rect{w - layout::sideMargin() - kButtonSize, 21, kButtonSize, kButtonSize});
    m_attentionBtn->setAccessibilityIdentifier("attentionBtn");
    host->addSubview(m_attentionBtn);

    auto line = ui::View::create(ui::Rect{0, kRowHeight - 0.5, w, 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    host->addSubview(line);
}

void QMAttentionViewCell::getMessageForModel(const QMAttentionModel& model, const ui::IndexPath& indexPath,
                                             unsigned long type)
{
    kMainQueue.check();
    // The avatar view is the first one build makes, so its absence means the row is still empty.
    if (!m_personImageView) build();
    m_indexPath = indexPath;
    const double w = layout::screenWidth();
    const double m = layout::sideMargin();
    // One empty reader shared by all rows and never changed. It lets the code below read a row
    // without a readerModel with no further null checks.
    static const QMBaseModel kNobody(nlohmann::json::object());
    const QMBaseModel& reader = model.readerModel ? *model.readerModel : kNobody;

    // 1. The follow button.
    if (type == kFollowing) {
        m_attentionBtn->setImage(QMCommunityIcons::imageNamed(kAttentionOKImageName));
        // A row reused from another list type would still react to taps, so its action is taken
        // off. Clearing the stored handle lets a later fill of another type add it again.
        if (m_attentionAction) m_attentionBtn->removeAction(*m_attentionAction);
        m_attentionAction.reset();
    } else {
        const bool followed = reader.isFollowing();
        m_attentionBtn->setImage(QMCommunityIcons::imageNamed(followed ? kAttentionOKImageName : kAddAttentionImageName));
        // Added only if none is set; otherwise each refill would add one more and a single tap
        // would reach the owner several times.
        if (!m_attentionAction) {
            std::weak_ptr<QMAttentionViewCell> weak = std::static_pointer_cast<QMAttentionViewCell>(shared_from_this());
            m_attentionAction = m_attentionBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
                if (auto self = weak.lock()) self->selectAttention();
            });
        }
    }
    // Placed again on each fill, because the screen width may have changed since the views were
    // built.
    m_attentionBtn->setFrame(ui::Rect{w - m - kButtonSize, 21, kButtonSize, kButtonSize});

    // 2. The avatar.
    m_personImageView->setFrame(ui::Rect{m, 12.5, kAvatarSize, kAvatarSize});
    const bool boy = reader.isBoy();
    TJImageCache::tj_setImageWithURL(m_personImageView, reader.avatar_thumb_url,
                                     QMCommunityIcons::imageNamed(boy ? kBoyPlaceholderName : kGirlPlaceholderName));

    // 3. The author badge on the avatar's corner.
    m_UPAutherView->setFrame(ui::Rect{m_personImageView->frame().minX(), m_personImageView->frame().minY(), 15, 15});
    m_UPAutherView->setImage(QMCommunityIcons::imageNamed(kAuthorImageName));
    m_UPAutherView->setOverlap(ui::View::Overlap::Badge);

    // 4. The name, as wide as it needs within what the row leaves it.
    const std::string name = QMSafeString(reader.reader_name);
    // The name may not run into the button, and a grade of 2 or more also needs room for the
    // 18-point VIP icon. At a width of 375 the limit is 235, or 212 with the icon: a name
    // measuring 300 is cut to 212, one measuring 100 keeps its 100.
    double allowance = w - 140;
    if (reader.vipGrade() >= 2) allowance -= 23;
    // The outer max keeps the width from going negative on a screen narrower than the space set
    // aside.
    const double nameWidth =
        std::max(0.0, std::min(QMHandle::getSizeWithTitle(name, ui::Size{w, 16}, 0, 15).width, allowance));
    m_nameLabel->setText(name);

    // 7 and 8. With a latest action of a known kind the name goes up and the action
    // line shows under it; otherwise the name is centred in the row.
    const double x = m_personImageView->frame().maxX() + 10;
    const std::string ctime = QMSafeString(model.last_dynamic_ctime);
    // An empty time is caught first, so it is never converted. A time with an unknown kind also
    // ends without an action.
    const auto action = ctime.empty()
                            ? std::nullopt
                            : actionText(QMSafeString(model.last_dynamic_type), QMHandle::convertTimeString(ctime));
    if (action) {
        m_nameLabel->setFrame(ui::Rect{x, 15, nameWidth, 16});
        m_timeLabel->setFrame(ui::Rect{x, m_nameLabel->frame().maxY() + 10, 200, 12});
        m_timeLabel->setText(*action);
        m_timeLabel->setHidden(false);
    } else {
        // Half of the 16-point height is taken from the middle at 35, so the name fills 27 to 43.
        m_nameLabel->setFrame(ui::Rect{x, 35 - 8, nameWidth, 16});
        // The old text stays in the hidden label; the next fill with an action replaces it before
        // showing the label.
        m_timeLabel->setHidden(true);
    }

    // 5 and 6. The gender icon and the VIP badge beside the name; 3. the author badge.
    applyReaderBadges(reader, m_nameLabel->frame(), *m_genderImageView, *m_vipImageView, m_UPAutherView.get());
    // A reused row may still show the badge of an author it held before, so it is hidden for
    // anyone else.
    if (!reader.isAuthor()) m_UPAutherView->setHidden(true);
}

void QMAttentionViewCell::selectAttention()
{
    kMainQueue.check();
    // The path is the one from the latest fill, so it matches the reader now on screen in this
    // row.
    if (auto owner = m_clickHeadDelegate.lock()) owner->selectAttentionBtnWithIndexPath(m_indexPath);
}
