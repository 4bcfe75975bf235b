/*
 * Builds the reader header once and then fills it again for each reader a row shows. The nib
 * factory creates the view and runs awakeFromNib, which makes the subviews and wires their taps;
 * refreshViewWith then writes one reader's data into them and works out the name's width from
 * whatever else shares its line. addBookName extends the time text that a refresh has just
 * written, so it has to come after the refresh. Taps go through the three click methods to a
 * weakly held delegate, and nothing happens once that delegate is gone.
 */
#include "frame/comment/QMPersonalView.h"

#include "core/model/QMBaseModel.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Nib.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Together these stack the two text lines: the name runs from 13 to 26, a 6-pt gap follows, and
// the time runs from 32 to 44 inside the 55-pt header.
constexpr double kNameTop = 13;
constexpr double kNameHeight = 13;
constexpr double kTimeHeight = 12;

} // namespace

void QMPersonalView::registerNib()
{
    kMainQueue.check();
    // make_shared has to come before awakeFromNib, which calls shared_from_this and so needs a
    // shared_ptr that already owns the view.
    ui::Nib::registerNib(kNibName, [] {
        auto header = std::make_shared<QMPersonalView>();
        header->awakeFromNib();
        return std::vector<ui::View::Ptr>{header};
    });
}

std::shared_ptr<QMPersonalView> QMPersonalView::loadFromNib()
{
    kMainQueue.check();
    if (!ui::Nib::exists(kNibName)) registerNib();
    // The cast answers null when the loaded view is of another type, so callers have to check the
    // result.
    return std::dynamic_pointer_cast<QMPersonalView>(ui::Nib::load(kNibName));
}

// Sets only the size. The subviews can't be made here, because shared_from_this doesn't work until
// a shared_ptr owns the object.
QMPersonalView::QMPersonalView()
    : ui::View(ui::Rect{0, 0, layout::screenWidth(), kHeight})
{
}

double QMPersonalView::margin()
{
    kMainQueue.check();
    return layout::sideMargin();
}

void QMPersonalView::awakeFromNib()
{
    const double m = margin();
    setBackgroundColor(ui::Color::white());
    // The view owns its buttons and they own these actions, so a strong capture would form a cycle
    // and the header would never be freed.
    std::weak_ptr<QMPersonalView> weak = std::static_pointer_cast<QMPersonalView>(shared_from_this());

    // The outlets the resource holds.
    m_photoBtn = ui::Button::create(ui::Rect{m, kHeight / 2 - kAvatarSize / 2, kAvatarSize, kAvatarSize});
    // Half of the 30-pt side turns the square into a circle, and clipping cuts the picture to it.
    // The avatar is centred vertically, from 12.5 to 42.5.
    m_photoBtn->setCornerRadius(kAvatarSize / 2);
    m_photoBtn->setClipsToBounds(true);
    m_photoBtn->setAccessibilityIdentifier("photoBtn");
    m_photoBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->photoBtnClicked();
    });
    addSubview(m_photoBtn);

    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    m_timeLabel->setTextColor(DefaultColor::defaultTextColor());
    addSubview(m_timeLabel);

    // Only the size counts here; layoutSubviews sets the centre.
    m_clickBtn = ui::Button::create(ui::Rect{0, 0, 40, 40});
    // A 16-pt picture centred in the 40-pt button starts 12 pt in.
    m_clickBtn->contentEdgeInsets = ui::EdgeInsets{0, 12, 0, 12};
    m_clickBtn->setImage(QMCommunityIcons::imageNamed(kAddAttentionImageName));
    m_clickBtn->setImage(QMCommunityIcons::imageNamed(kAttentionOKImageName), ui::ControlStateSelected);
    m_clickBtn->setAccessibilityIdentifier(kAddAttentionImageName);
    m_clickBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnClicked();
    });
    addSubview(m_clickBtn);

    // What the header makes itself as it wakes.
    const double nameX = m_photoBtn->frame().maxX() + 10;
    // Starts with no width, since refreshViewWith measures each name. With a 15-pt margin the
    // label begins at 15 + 30 + 10 = 55.
    m_nameLabel = ui::Label::create(ui::Rect{nameX, kNameTop, 0, kNameHeight});
    m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    addSubview(m_nameLabel);
    m_genderImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 12, 12});
    addSubview(m_genderImageView);
    m_vipImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 18, 11});
    m_vipImageView->setHidden(true);
    addSubview(m_vipImageView);
    // Sits on the avatar's top left corner and is added after it, so that it is drawn over the
    // picture.
    m_upImageView = std::make_shared<ui::ImageView>(
        ui::Rect{m_photoBtn->frame().minX(), m_photoBtn->frame().minY(), 10, 10});
    m_upImageView->setImage(QMCommunityIcons::imageNamed(kUpImageName));
    m_upImageView->setOverlap(ui::View::Overlap::Badge);
    addSubview(m_upImageView);

    // Leaves 15 pt free on the right: on a 375-pt screen with the name at 55, the width is 305.
    m_timeLabel->setFrame(ui::Rect{nameX, m_nameLabel->frame().maxY() + 6, layout::screenWidth() - nameX - 15, kTimeHeight});
}

void QMPersonalView::layoutSubviews()
{
    kMainQueue.check();
    const double m = margin();
    // Both centres put the button's right edge exactly on the side margin. At 375 pt wide with a
    // 15-pt margin, the 40-pt follow button is centred on 340 and spans 320 to 360; the 55-pt
    // reply button uses half its width, 27.5, in the same way.
    if (m_clickBtn) m_clickBtn->setCenter(ui::Point{layout::screenWidth() - 20 - m, bounds().size.height / 2});
    if (m_replyBtn) m_replyBtn->setCenter(ui::Point{layout::screenWidth() - m - 27.5, bounds().size.height / 2});
}

void QMPersonalView::refreshViewWith(const QMBaseModel& model, unsigned long buttonType,
                                     const std::optional<std::string>& date)
{
    kMainQueue.check();
    const double w = layout::screenWidth();
    const double m = margin();
    m_type = buttonType;

    // The reader's own items never offer to follow themselves.
    const auto me = QMUserBase::shareInstance();
    // Both ids must be present to match, so two missing ids don't count as the same reader, and
    // with nobody logged in the follow button may still be shown.
    const bool isMe = me && model.reader_id && me->reader_id && *model.reader_id == *me->reader_id;
    const bool showFollow = buttonType == kButtonFollow && !isMe;
    m_clickBtn->setHidden(!showFollow);
    if (showFollow) m_clickBtn->setSelected(model.isFollowing());

    if (buttonType == kButtonReply) {
        // Made on the first reply fill and reused afterwards, so its action is added only once.
        if (!m_replyBtn) {
            m_replyBtn = ui::Button::create(ui::Rect{0, 0, 55, 25});
            m_replyBtn->setBorderWidth(0.5);
            m_replyBtn->setBorderColor(DefaultColor::defaultBoarderColor());
            m_replyBtn->setCornerRadius(12.5);
            m_replyBtn->setClipsToBounds(true);
            m_replyBtn->setBackgroundImage(UIImageCategory::imageWithColor(ui::Color::white(), ui::Size{55, 25}));
            m_replyBtn->setBackgroundImage(
                UIImageCategory::imageWithColor(DefaultColor::rgb255(240, 240, 240), ui::Size{55, 25}),
                ui::ControlStateHighlighted);
            m_replyBtn->setTitle(std::string(kReplyTitle));
            m_replyBtn->setTitleColor(DefaultColor::defaultTextColor());
            m_replyBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
            std::weak_ptr<QMPersonalView> weak = std::static_pointer_cast<QMPersonalView>(shared_from_this());
            m_replyBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
                if (auto self = weak.lock()) self->replyBtnClicked();
            });
        }
        m_replyBtn->setCenter(ui::Point{w - m - 27.5, bounds().size.height / 2});
        addSubview(m_replyBtn);
    }

    const bool boy = model.isBoy();
    TJImageCache::tj_setImageWithURL(m_photoBtn, model.avatar_thumb_url, ui::ControlStateNormal,
                                     QMCommunityIcons::imageNamed(boy ? kBoyPlaceholderName : kGirlPlaceholderName));

    const std::string name = model.reader_name.value_or("");
    // The 13 is the font size set on the name label in awakeFromNib; change both together, or
    // names will be cut off or leave a gap.
    const double measured = QMHandle::getSizeWithTitle(name, ui::Size{w, 15}, 0, 13).width;
    // With a 15-pt margin, 87 is the 55 pt before the name, 17 for the gender icon and its gap,
    // and 15 on the right. The follow button takes 40 + 10 more, the reply button 55 + 10, and the
    // VIP badge 18 + 5. At 375 pt wide with follow and VIP, the name may take 375 - 87 - 50 - 23 =
    // 215.
    double allowance = w - 87;
    const bool replyVisible = m_replyBtn && !m_replyBtn->isHidden() && m_replyBtn->superview().get() == this;
    if (showFollow)
        allowance -= 50;
    else if (replyVisible)
        allowance -= 65;
    const long long vip = model.vipGrade();
    if (vip >= 2) allowance -= 23;
    ui::Rect nameFrame = m_nameLabel->frame();
    nameFrame.origin.x = m_photoBtn->frame().maxX() + 10;
    // A short name keeps its measured width, so the badges sit close to it; a long one stops at
    // the allowance. The lower bound keeps a very narrow screen from giving a negative width.
    nameFrame.size.width = std::max(0.0, std::min(measured, allowance));
    m_nameLabel->setFrame(nameFrame);
    m_nameLabel->setText(name);

    // Must follow the final name frame, because the badges are placed from its right edge.
    applyReaderBadges(model, nameFrame, *m_genderImageView, *m_vipImageView, m_upImageView.get());

    ui::Rect timeFrame = m_timeLabel->frame();
    timeFrame.origin.x = m_photoBtn->frame().maxX() + 10;
    timeFrame.origin.y = nameFrame.maxY() + 6;
    m_timeLabel->setFrame(timeFrame);
    // Replaces the whole text, including any book and chapter added earlier, so a row that shows
    // them calls addBookName after every refresh.
    m_timeLabel->setText(QMHandle::convertTimeString(date));
    setNeedsLayout();
}

// Lasts until the next refreshViewWith, which decides the button's visibility again. The name
// keeps the width it was given, so the button's room stays empty.
void QMPersonalView::setAttentionBtnHidden()
{
    kMainQueue.check();
    m_clickBtn->setHidden(true);
}

// Appends to the text already there: "T" with book "A" and chapter "B" becomes "T /《A》 B". A
// second call without a refresh between them would append again.
void QMPersonalView::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    kMainQueue.check();
    std::string text = m_timeLabel->text();
    if (!bookName.empty()) text = text + " /《" + bookName + "》";
    if (!chapterTitle.empty()) text = text + " " + chapterTitle;
    ui::Rect frame = m_timeLabel->frame();
    frame.size.width = layout::screenWidth() - frame.origin.x - 15;
    m_timeLabel->setFrame(frame);
    m_timeLabel->setText(text);
}

void QMPersonalView::photoBtnClicked()
{
    kMainQueue.check();
    if (auto row = m_delegate.lock()) row->jumpToPersonalViewController();
}

void QMPersonalView::btnClicked()
{
    kMainQueue.check();
    // The button shows the new state at once; the row's request follows.
    m_clickBtn->setSelected(!m_clickBtn->isSelected());
    // Passes the state after the flip. Nothing here turns it back if the row's request fails; the
    // next refresh that shows the button takes the state from the model.
    if (auto row = m_delegate.lock()) row->attentionTheReader(m_clickBtn->isSelected());
}

void QMPersonalView::replyBtnClicked()
{
    kMainQueue.check();
    if (auto row = m_delegate.lock()) row->answerTheUpStairs();
}

// Places the badges as a chain, each from the right edge of the one before. For a name ending at
// 100, a 12-pt gender icon is centred at 111 and ends at 117, and an 18-pt VIP badge is centred at
// 131. The gender icon must therefore be moved before the VIP position is read.
void applyReaderBadges(const QMBaseModel& reader, const ui::Rect& nameFrame, ui::ImageView& gender, ui::ImageView& vip,
                       ui::ImageView* author)
{
    gender.setImage(QMCommunityIcons::imageNamed(reader.isBoy() ? QMPersonalView::kBoyImageName
                                                                               : QMPersonalView::kGirlImageName));
    gender.setCenter(ui::Point{nameFrame.maxX() + 5 + gender.frame().size.width / 2, nameFrame.midY()});

    // Every fill decides the badge again, so a reused row never keeps another reader's.
    const long long grade = reader.vipGrade();
    if (grade == 3 || grade == 2) {
        vip.setImage(QMCommunityIcons::imageNamed(grade == 3 ? QMPersonalView::kHighVIPImageName
                                                             : QMPersonalView::kLowVIPImageName));
        vip.setHidden(false);
        vip.setCenter(ui::Point{gender.frame().maxX() + 5 + vip.frame().size.width / 2, gender.center().y});
    } else {
        vip.setHidden(true);
    }
    // A row without an author badge passes null.
    if (author) author->setHidden(!reader.isAuthor());
}
