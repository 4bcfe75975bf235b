/*
 * Draws the profile header from either of two models. Both refreshViewWithModel overloads reduce
 * their model to a Shown record, and show writes that into the subviews and asks for a layout.
 * layoutSubviews then computes the frames from the screen width and the device kind. awakeFromNib
 * creates the subviews these steps use without null checks, so it must run first. Taps travel from
 * the button actions, which hold the header weakly, to the delegate.
 */
#include "account/PersonView.h"

#include "account/TJAccountImages.h"
#include "core/dal/QMLVDAL.h"
#include "core/model/QMPersonalIndex.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Nib.h"

#include <algorithm>

namespace {

// An absent text becomes empty, so a missing amount leaves a count label with its caption alone,
// such as "足迹 ".
std::string textOf(const std::optional<std::string>& text) { return text.value_or(""); }

constexpr double kCountHeight = 20;
constexpr double kCountBottom = 12.5;

// An inline picture no larger than `limit`, kept in proportion, after a 5-point gap.
void appendBadge(text::AttributedString& text, const ui::Image::Ptr& image, ui::Size limit)
{
    // Without a picture the gap is left out too, so the text does not end in stray space.
    if (!image) return;
    text.append(text::AttributedString::withAttachment(text::TextAttachment{nullptr, {5, 1}}));
    ui::Size size = image->size();
    // Guards the divisions below against a picture without a size.
    if (size.width <= 0 || size.height <= 0) return;
    // The smallest ratio wins, and the 1.0 keeps small pictures from being enlarged. A 36 x 11
    // picture under an 18 x 11 limit gives min(1, 0.5, 1) = 0.5 and is drawn 18 x 5.5.
    const double scale = std::min({1.0, limit.width / size.width, limit.height / size.height});
    text.append(text::AttributedString::withAttachment(text::TextAttachment{image, {size.width * scale, size.height * scale}}));
}

std::shared_ptr<ui::Label> countLabel()
{
    auto label = ui::Label::create();
    label->setFont(UIFontCategory::defaultFontWithSize(13));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(text::TextAlignment::Center);
    label->setShowsNumber(true);
    return label;
}

} // namespace

void PersonView::registerNib()
{
    kMainQueue.check();
    ui::Nib::registerNib(kNibName, [] {
        auto header = std::make_shared<PersonView>();
        // awakeFromNib takes a weak pointer through shared_from_this, so the header must already
        // be held by a shared_ptr here.
        header->awakeFromNib();
        return std::vector<ui::View::Ptr>{header};
    });
}

std::shared_ptr<PersonView> PersonView::loadFromNib()
{
    kMainQueue.check();
    if (!ui::Nib::exists(kNibName)) registerNib();
    // Null when the loaded object is not a PersonView.
    return std::dynamic_pointer_cast<PersonView>(ui::Nib::load(kNibName));
}

double PersonView::headerHeight()
{
    kMainQueue.check();
    return layout::isPad() ? kPadHeight : kPhoneHeight;
}

PersonView::PersonView()
    : ui::View(ui::Rect{0, 0, layout::screenWidth(), headerHeight()})
{
}

void PersonView::awakeFromNib()
{
    kMainQueue.check();
    // The actions below capture this weak pointer. The header owns the buttons, so a strong one
    // would keep it alive for good.
    std::weak_ptr<PersonView> weak = std::static_pointer_cast<PersonView>(shared_from_this());
    // The outlets the resource holds.
    m_photoBtn = ui::Button::create();
    m_photoBtn->setAccessibilityIdentifier("photoBtn");
    // An uploaded avatar, larger than the circle, is drawn shrunk to it.
    m_photoBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_photoBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->photoBtnClicked();
    });
    m_emailImageBtn = ui::Button::create();
    m_emailImageBtn->setAccessibilityIdentifier("emailImageBtn");
    m_emailImageBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->postEmail();
    });
    m_attentionBtn = ui::Button::create();
    m_attentionBtn->setAccessibilityIdentifier("attentionBtn");
    m_attentionBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->attentionReader();
    });
    m_nameLabel = ui::Label::create();
    m_bookLevelLabel = ui::Label::create();
    m_bookLevelLabel->setTextColor(ui::Color::white());
    m_bookLevelLabel->setTextAlignment(text::TextAlignment::Center);
    m_footmarkLabel = countLabel();
    m_attentionCountLabel = countLabel();
    m_beLovedCountLabel = countLabel();
    m_leftline = ui::View::create();
    m_rightline = ui::View::create();
    // The order of adding is the drawing order: the avatar comes last and lies above the rest.
    // layoutSubviews later slips the ring in directly beneath it.
    for (const auto& v : std::vector<ui::View::Ptr>{m_emailImageBtn, m_attentionBtn, m_nameLabel, m_bookLevelLabel,
                                                    m_footmarkLabel, m_attentionCountLabel, m_beLovedCountLabel,
                                                    m_leftline, m_rightline, m_photoBtn})
        addSubview(v);

    // What the header sets up as it wakes.
    m_background = std::make_shared<ui::ImageView>(bounds());
    m_background->setImage(TJAccountImages::imageNamed(layout::isPad() ? kPadBackgroundImageName : kBackgroundImageName));
    m_background->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    m_background->setOverlap(ui::View::Overlap::Backdrop);
    // Index 0 puts the background behind the subviews added above.
    insertSubview(m_background, 0);
    m_leftline->setBackgroundColor(ui::Color::white());
    m_rightline->setBackgroundColor(ui::Color::white());
    m_attentionBtn->setImage(TJAccountImages::imageNamed(kAddAttentionImageName));
    // The selected state stands for "following", so show and setAttentionBtnSelected switch the
    // picture by the flag alone.
    m_attentionBtn->setImage(TJAccountImages::imageNamed(kAttentionOKImageName), ui::ControlStateSelected);
    m_emailImageBtn->setImage(TJAccountImages::imageNamed(kLetterImageName));
    m_emailImageBtn->setImage(TJAccountImages::imageNamed(kLetterPressedImageName), ui::ControlStateHighlighted);
    m_upImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 20, 20});
    m_upImageView->setImage(TJAccountImages::imageNamed(kUpImageName));
    m_upImageView->setOverlap(ui::View::Overlap::Badge);
    // Stays hidden until show learns whether the reader is an author.
    m_upImageView->setHidden(true);
    addSubview(m_upImageView);
}

void PersonView::refreshViewWithModel(const QMUserBase& model)
{
    kMainQueue.check();
    // Shown is filled by position, so these values must keep the order of its fields. The false is
    // isFollowing, which has no meaning for one's own record. The three count labels carry tickets
    // and currency here, and footmarks and follows in the other overload.
    Shown shown{textOf(model.avatar_thumb_url), textOf(model.reader_id), textOf(model.reader_name), model.isBoy(),
                model.vipGrade(), textOf(model.exp_lv), model.isAuthor(), false,
                {"推荐票 " + textOf(model.rest_recommend), "月票 " + textOf(model.rest_yp), "青芒币 " + textOf(model.rest_qmb)}};
    show(shown);
}

void PersonView::refreshViewWithModel(const QMPersonalIndex& model)
{
    kMainQueue.check();
    // An answer without a reader is drawn from a default record, so the header still refreshes,
    // with the three amounts taken from the model itself.
    const QMBaseModel reader = model.reader ? *model.reader : QMBaseModel();
    Shown shown{textOf(reader.avatar_thumb_url), textOf(reader.reader_id), textOf(reader.reader_name), reader.isBoy(),
                reader.vipGrade(), textOf(reader.exp_lv), reader.isAuthor(), reader.isFollowing(),
                {"足迹 " + textOf(model.track_amount), "关注 " + textOf(model.following_amount),
                 "粉丝 " + textOf(model.followed_amount)}};
    show(shown);
}

void PersonView::show(const Shown& shown)
{
    const bool pad = layout::isPad();
    const bool boy = shown.boy;
    const char* placeholder = pad ? (boy ? kPadBoyPlaceholderName : kPadGirlPlaceholderName)
                                  : (boy ? kBoyPlaceholderName : kGirlPlaceholderName);
    // An empty address is passed as no address, leaving the placeholder that matches gender and
    // device.
    TJImageCache::tj_setImageWithURL(m_photoBtn, shown.avatar.empty() ? std::nullopt : std::optional(shown.avatar),
                                     ui::ControlStateNormal, TJAccountImages::imageNamed(placeholder));

    m_upImageView->setHidden(!shown.isAuthor);

    // Oneself gets neither a letter nor a follow button.
    const auto me = QMUserBase::shareInstance();
    // Needs a shared record with a reader id equal to the shown one. Without such an id nobody
    // counts as oneself, and both buttons stay visible.
    const bool isMe = me && me->reader_id && *me->reader_id == shown.readerId;
    m_emailImageBtn->setHidden(isMe);
    m_attentionBtn->setHidden(isMe);
    if (!isMe) {
        const bool following = shown.isFollowing;
        m_attentionBtn->setSelected(following);
        // The pressed picture has to match the current follow state, so it is set anew on each
        // refresh that shows the button.
        m_attentionBtn->setImage(
            TJAccountImages::imageNamed(following ? kAttentionOKPressedImageName : kAddAttentionPressedImageName),
            ui::ControlStateHighlighted);
    }

    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(15);
    attributes.foregroundColor = ui::Color::white();
    text::ParagraphStyle centred;
    centred.alignment = text::TextAlignment::Center;
    attributes.paragraphStyle = centred;
    text::AttributedString name;
    // The name and its badges form one string, so the label places them together.
    name.append(shown.name, attributes);
    // show runs again on every refresh, and without this the names of earlier badges would pile
    // up.
    m_nameBadges.clear();
    const bool badgeBoy = shown.boy;
    const char* genderBadge = badgeBoy ? kBoyImageName : kGirlImageName;
    appendBadge(name, TJAccountImages::imageNamed(genderBadge), badgeBoy ? ui::Size{12, 12} : ui::Size{14, 14});
    // Records the badge chosen, even if its picture could not be found and appendBadge added
    // nothing.
    m_nameBadges.push_back(genderBadge);
    // Grade 2 gives the low badge and 3 the high one. Any other grade, such as 0 or 1, gives none.
    const char* vipBadge = shown.vip == 2 ? kLowVIPImageName : shown.vip == 3 ? kHighVIPImageName : nullptr;
    if (vipBadge) {
        appendBadge(name, TJAccountImages::imageNamed(vipBadge), ui::Size{18, 11});
        m_nameBadges.push_back(vipBadge);
    }
    m_nameLabel->setBackgroundColor(ui::Color::clear());
    m_nameLabel->setAttributedText(name);

    std::string level;
    // Without a record for the level the name stays empty: expLv "5" then reads "LV.5 ", with the
    // trailing space.
    if (auto record = QMLVDAL::getModelWithLVIndex(shown.expLv)) level = record->lv_name.value_or("");
    m_bookLevelLabel->setText("LV." + shown.expLv + " " + level);
    m_bookLevelLabel->setFont(UIFontCategory::defaultFontWithSize(9));
    // Half of the 14-point height set in layoutSubviews, which makes the ends of the badge round.
    m_bookLevelLabel->setCornerRadius(7);
    m_bookLevelLabel->setBackgroundColor(DefaultColor::defaultGreenColor());
    m_bookLevelLabel->setClipsToBounds(true);

    m_footmarkLabel->setText(shown.counts[0]);
    m_attentionCountLabel->setText(shown.counts[1]);
    m_beLovedCountLabel->setText(shown.counts[2]);
    // The frames are computed in layoutSubviews, not here.
    setNeedsLayout();
}

void PersonView::layoutSubviews()
{
    kMainQueue.check();
    const double w = layout::screenWidth();
    const bool pad = layout::isPad();
    // Width and height are forced to the screen and the device's header height; the origin stays
    // with the owner. The height is read back below as h.
    setFrame(ui::Rect{frame().origin.x, frame().origin.y, w, headerHeight()});
    const double h = bounds().size.height;
    if (m_background) m_background->setFrame(bounds());
    // The 10-point lines share their middle with the count labels. With h = 185 a line runs from
    // 162.5 to 172.5 and a label from 157.5 to 177.5, both centred on 167.5.
    m_leftline->setFrame({w / 3, h - 22.5, 0.5, 10});
    m_rightline->setFrame({2 * w / 3, h - 22.5, 0.5, 10});
    m_emailImageBtn->setFrame(pad ? ui::Rect{150, 70, 40, 40} : ui::Rect{37, 45, 33, 33});
    // Mirrors the letter button. On a phone 320 wide that one spans 37 to 70 and this one 250 to
    // 283, each 37 from its edge.
    m_attentionBtn->setFrame(pad ? ui::Rect{w - 190, 70, 40, 40} : ui::Rect{w - 70, 45, 33, 33});
    m_nameLabel->setFrame({0, pad ? 155.0 : 105.0, w, 25});
    m_bookLevelLabel->setFrame({w / 2 - 37, pad ? 180.0 : 130.0, 74, 14});
    const double side = pad ? 90 : 70;
    const ui::Rect avatar{w / 2 - side / 2, pad ? 45.0 : 27.0, side, side};
    m_photoBtn->setFrame(avatar);
    // Half the side turns the square into a circle, and the clipping below cuts the picture to it.
    m_photoBtn->setCornerRadius(side / 2);
    m_photoBtn->setClipsToBounds(true);
    // The ring is made once, on the first layout, so backView() is null until then. Later layouts
    // just move it.
    if (!m_backView) {
        m_backView = ui::View::create();
        m_backView->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.05));
        insertSubviewBelow(m_backView, m_photoBtn);
    }
    // Reaches 5 points past the avatar on every side: 80 x 80 with radius 40 around the phone's
    // 70-point circle.
    m_backView->setFrame({avatar.origin.x - 5, avatar.origin.y - 5, side + 10, side + 10});
    m_backView->setCornerRadius((side + 10) / 2);
    m_upImageView->setFrame({avatar.origin.x, avatar.origin.y, 20, 20});
    // Measured up from the bottom edge, so the band keeps its distance from it at either header
    // height.
    const double countY = h - kCountBottom - kCountHeight / 2 - 5;
    m_footmarkLabel->setFrame({0, countY, w / 3, kCountHeight});
    m_attentionCountLabel->setFrame({w / 3, countY, w / 3, kCountHeight});
    m_beLovedCountLabel->setFrame({2 * w / 3, countY, w / 3, kCountHeight});
}

void PersonView::photoBtnClicked()
{
    kMainQueue.check();
    auto listener = delegate.lock();
    if (!listener) return;
    // On a reader's homepage the tap asks for the enlarged avatar; in the personal centre it asks
    // for the homepage.
    if (isPersonalIndex)
        listener->scalePhotoImageView(m_photoBtn);
    else
        listener->jumpToPersonalIndexPage();
}

void PersonView::postEmail()
{
    kMainQueue.check();
    if (auto listener = delegate.lock()) listener->sendPrivateEmail();
}

void PersonView::attentionReader()
{
    kMainQueue.check();
    // The button goes along with the call, but its selected state is not changed here.
    // setAttentionBtnSelected does that.
    if (auto listener = delegate.lock()) listener->attentionReader(m_attentionBtn);
}

void PersonView::setAttentionBtnSelected(bool selected)
{
    kMainQueue.check();
    m_attentionBtn->setSelected(selected);
}
