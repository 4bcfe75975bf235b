/*
 * Lays out a reader's profile header and turns its button taps into delegate calls. loadFromNib
 * creates the view and then its subviews, refreshViewWithModel fills them from a record and
 * decides which buttons are shown, and layoutSubviews places them by device kind and current
 * width. isPersonalIndex has to be set before refreshViewWithModel, which reads it when hiding the
 * letter and follow buttons. The follow button's look changes through a refresh or
 * setAttentionBtnSelected, so after a tap the screen must report the outcome back.
 */
#include "community/QMPersonalIndexHeaderView.h"

#include "community/QMCommunityIcons.h"
#include "community/QMPersonalIndex.h"
#include "core/model/QMUserBase.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"

namespace {

bool isPad() { return ns::Device::current().isPad(); }
double screenWidth() { return ns::Device::current().screenWidth(); }

std::shared_ptr<ui::Label> whiteLabel(double size)
{
    auto label = ui::Label::create();
    label->setFont(UIFontCategory::defaultFontWithSize(size));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(text::TextAlignment::Center);
    return label;
}

} // namespace

std::shared_ptr<QMPersonalIndexHeaderView> QMPersonalIndexHeaderView::loadFromNib()
{
    auto header = std::make_shared<QMPersonalIndexHeaderView>();
    // awakeFromNib uses shared_from_this, which works once a shared_ptr owns the object, so it
    // cannot be called from the constructor. Without this step the subviews stay null, and
    // refreshing or laying out the header would dereference them.
    header->awakeFromNib();
    return header;
}

double QMPersonalIndexHeaderView::headerHeight()
{
    return isPad() ? kPadHeight : kPhoneHeight;
}

// The full size is given up front so that the layoutSubviews call ending awakeFromNib already has
// real bounds to work with.
QMPersonalIndexHeaderView::QMPersonalIndexHeaderView()
    : ui::View(ui::Rect{0, 0, screenWidth(), headerHeight()})
{
}

void QMPersonalIndexHeaderView::awakeFromNib()
{
    setBackgroundColor(DefaultColor::defaultNavigationBarColor());
    // This view owns the buttons and they keep their actions, so the actions refer back weakly to
    // avoid a cycle.
    std::weak_ptr<QMPersonalIndexHeaderView> weak = std::static_pointer_cast<QMPersonalIndexHeaderView>(shared_from_this());

    m_photoBtn = ui::Button::create();
    m_photoBtn->setClipsToBounds(true);
    m_photoBtn->setAccessibilityIdentifier("photoBtn");
    m_photoBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->photoBtnClicked();
    });
    m_emailImageBtn = ui::Button::create();
    m_emailImageBtn->setTitle(std::string(kLetterTitle));
    m_emailImageBtn->setTitleColor(ui::Color::white());
    m_emailImageBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    m_emailImageBtn->setBorderColor(ui::Color::white());
    m_emailImageBtn->setBorderWidth(1);
    m_emailImageBtn->setAccessibilityIdentifier("emailImageBtn");
    m_emailImageBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->postEmail();
    });
    m_attentionBtn = ui::Button::create();
    m_attentionBtn->setImage(QMCommunityIcons::imageNamed(kAddAttentionImageName));
    // The two images belong to the normal and selected states, so flipping the selected flag is
    // enough to change the picture.
    m_attentionBtn->setImage(QMCommunityIcons::imageNamed(kAttentionOKImageName), ui::ControlStateSelected);
    m_attentionBtn->setAccessibilityIdentifier("attentionBtn");
    m_attentionBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->attentionReader();
    });
    m_nameLabel = whiteLabel(15);
    m_bookLevelLabel = whiteLabel(11);
    m_footmarkLabel = whiteLabel(13);
    m_attentionCountLabel = whiteLabel(13);
    m_beLovedCountLabel = whiteLabel(13);
    for (const auto& view : std::vector<ui::View::Ptr>{m_photoBtn, m_emailImageBtn, m_attentionBtn, m_nameLabel,
                                                       m_bookLevelLabel, m_footmarkLabel, m_attentionCountLabel,
                                                       m_beLovedCountLabel})
        addSubview(view);
    layoutSubviews();
}

void QMPersonalIndexHeaderView::refreshViewWithModel(const QMPersonalIndex& model)
{
    // A missing reader is replaced by a default record, so the rest can read its fields without
    // null tests.
    const QMBaseModel reader = model.reader ? *model.reader : QMBaseModel();
    // The exact text "1" picks the boy placeholder; any other value, or none, picks the girl one.
    const bool boy = QMSafeString(reader.gender) == "1";
    const std::string avatar = QMSafeString(reader.avatar_thumb_url);
    TJImageCache::tj_setImageWithURL(m_photoBtn, avatar.empty() ? std::nullopt : std::optional(avatar),
                                     ui::ControlStateNormal,
                                     QMCommunityIcons::imageNamed(boy ? kBoyPlaceholderName : kGirlPlaceholderName));
    m_nameLabel->setText(QMSafeString(reader.reader_name));
    m_bookLevelLabel->setText("Lv." + QMSafeString(reader.exp_lv));
    m_footmarkLabel->setText("足迹 " + QMSafeString(model.track_amount));
    m_attentionCountLabel->setText("关注 " + QMSafeString(model.following_amount));
    m_beLovedCountLabel->setText("粉丝 " + QMSafeString(model.followed_amount));

    // Oneself gets neither a letter nor a follow button.
    const auto me = QMUserBase::shareInstance();
    // The empty test keeps a reader without an id from matching a user who has none either, which
    // would hide both buttons.
    const bool isMe = !QMSafeString(reader.reader_id).empty() && QMSafeString(me->reader_id) == QMSafeString(reader.reader_id);
    m_emailImageBtn->setHidden(isMe || !isPersonalIndex);
    m_attentionBtn->setHidden(isMe || !isPersonalIndex);
    // For oneself the selected flag is left as it was, since the button is hidden anyway.
    if (!isMe) m_attentionBtn->setSelected(ns::integerValueOfText(QMSafeString(reader.is_following)) == 1);
    setNeedsLayout();
}

void QMPersonalIndexHeaderView::setAttentionBtnSelected(bool selected)
{
    m_attentionBtn->setSelected(selected);
}

void QMPersonalIndexHeaderView::photoBtnClicked()
{
    // The avatar reacts to taps just on a homepage. The other two handlers make no such test, as
    // refreshViewWithModel hides their buttons elsewhere.
    if (!isPersonalIndex) return;
    if (auto listener = delegate.lock()) listener->scalePhotoImageView(m_photoBtn);
}

void QMPersonalIndexHeaderView::postEmail()
{
    if (auto listener = delegate.lock()) listener->sendPrivateEmail();
}

void QMPersonalIndexHeaderView::attentionReader()
{
    if (auto listener = delegate.lock()) listener->attentionReader(m_attentionBtn);
}

void QMPersonalIndexHeaderView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const bool pad = isPad();
    const double w = bounds().size.width;
    const double avatar = pad ? 110 : 70;
    const double top = pad ? 20 : 15;
    // On a phone 320 wide the left edge is 160 - 35 = 125. Half the side as corner radius, set
    // next, makes the avatar a circle.
    m_photoBtn->setFrame(ui::Rect{w / 2 - avatar / 2, top, avatar, avatar});
    m_photoBtn->setCornerRadius(avatar / 2);
    m_emailImageBtn->setFrame(pad ? ui::Rect{150, 70, 50, 40} : ui::Rect{30, 45, 44, 30});
    // Measured from the right edge, so the gap there stays the same at other widths: 320 - 70 =
    // 250 on that phone.
    m_attentionBtn->setFrame(pad ? ui::Rect{w - 190, 70, 40, 40} : ui::Rect{w - 70, 45, 33, 33});
    // The name follows the avatar: 15 + 70 + 8 = 93 on phones, 20 + 110 + 8 = 138 on tablets.
    const double nameY = top + avatar + 8;
    m_nameLabel->setFrame(ui::Rect{0, nameY, w, 18});
    m_bookLevelLabel->setFrame(ui::Rect{0, nameY + 20, w, 14});
    // The counts hang from the bottom: 185 - 34 = 151 on phones. The level line ends at 93 + 20 +
    // 14 = 127, so a lower header would eat into the 24 left between them.
    const double countsY = bounds().size.height - 34;
    const double third = w / 3;
    m_footmarkLabel->setFrame(ui::Rect{0, countsY, third, 30});
    m_attentionCountLabel->setFrame(ui::Rect{third, countsY, third, 30});
    m_beLovedCountLabel->setFrame(ui::Rect{2 * third, countsY, third, 30});
}
