/*
 * Shows the reader's card and balance after a recharge and refreshes them on request. Loading
 * builds the views, fills them from the shared reader record and then wires the refresh command. A
 * refresh posts for the reader's information, writes the answer into that record, stores it and
 * fills the views again, so the record is the one source of what is shown. Positions are computed
 * from the top down, each block from the bottom of the one above.
 */
#include "purchase/recharge/QMTrantionCompleteViewController.h"

#include "core/dal/QMLVDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/LoadingView.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "purchase/recharge/TJPurchaseImages.h"

#include <algorithm>

namespace {

// The resource's frames.
constexpr double kAvatarTop = 20;
constexpr double kNameGap = 11;
constexpr double kNameHeight = 18;
constexpr double kLevelGap = 4;
constexpr double kLevelWidth = 74;
constexpr double kLevelHeight = 14;
constexpr double kCardBottomGap = 15;
constexpr double kRowGap = 10;
constexpr double kMoneyHeight = 44;
constexpr double kButtonWidth = 120;
constexpr double kButtonHeight = 25;
constexpr double kButtonRowHeight = 60;

std::shared_ptr<ui::View> hairline(double y)
{
    auto line = ui::View::create({0, y, layout::screenWidth(), 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    return line;
}

// An inline picture no larger than `limit`, kept in proportion, after a 5-point gap.
void appendBadge(text::AttributedString& text, const ui::Image::Ptr& image, ui::Size limit)
{
    // A missing picture adds nothing, not even the gap.
    if (!image) return;
    // The gap is an attachment without an image, 5 points wide, so it does not depend on the
    // font's space width.
    text.append(text::AttributedString::withAttachment(text::TextAttachment{nullptr, {5, 1}}));
    ui::Size size = image->size();
    if (size.width <= 0 || size.height <= 0) return;
    // The 1.0 caps the scale, so a small picture is never enlarged. The tighter side decides: 36
    // by 11 within 18 by 11 gives min(1, 0.5, 1) = 0.5, hence 18 by 5.5.
    const double scale = std::min({1.0, limit.width / size.width, limit.height / size.height});
    size = {size.width * scale, size.height * scale};
    text.append(text::AttributedString::withAttachment(text::TextAttachment{image, size}));
}

} // namespace

std::string QMTrantionCompleteViewController::moneyText(const std::string& balance)
{
    kMainQueue.check();
    return "您的余额: " + balance + " 青芒币";
}

std::string QMTrantionCompleteViewController::levelText(const std::string& level)
{
    kMainQueue.check();
    std::string title;
    // A level without a record keeps the empty title, so "5" gives "LV.5 " with the trailing
    // space.
    if (auto record = QMLVDAL::getModelWithLVIndex(level)) title = record->lv_name.value_or("");
    return "LV." + level + " " + title;
}

void QMTrantionCompleteViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setRightBtnWith(kDoneTitle);
    // The order matters: loadResource makes the views that the button title and updateSubViews
    // reach through weak outlets, and before it those outlets are empty.
    loadResource();
    if (auto button = refreshBtn.lock()) button->setTitle(std::string(kRefreshTitle), ui::ControlStateNormal);
    updateSubViews();
    wireRefresh();
}

void QMTrantionCompleteViewController::loadResource()
{
    const double width = layout::screenWidth();
    auto root = view();

    // The card starts with no height; updateSubViews sets it once the level badge is placed.
    m_cardView = ui::View::create({0, 0, width, 0});
    m_cardView->setBackgroundColor(ui::Color::white());
    root->addSubview(m_cardView);

    auto photo = std::make_shared<ui::ImageView>(ui::Rect{width / 2 - kAvatarSide / 2, kAvatarTop, kAvatarSide, kAvatarSide});
    photo->setAccessibilityIdentifier("photoImageView");
    // Adding the view to its parent comes before the outlet is taken, as the outlet is weak and
    // the parent is what keeps the view alive after this method returns. The other outlets follow
    // the same pattern.
    m_cardView->addSubview(photo);
    photoImageView = photo;

    auto name = ui::Label::create({0, 0, width, kNameHeight});
    m_cardView->addSubview(name);
    nameLabel = name;

    auto level = ui::Label::create({0, 0, kLevelWidth, kLevelHeight});
    level->setTextColor(ui::Color::white());
    level->setTextAlignment(text::TextAlignment::Center);
    m_cardView->addSubview(level);
    expLabel = level;

    // The row is held only by the root view. updateSubViews finds it again as the superview of the
    // money label, so the label must stay its direct child.
    auto moneyRow = ui::View::create({0, 0, width, kMoneyHeight});
    moneyRow->setBackgroundColor(ui::Color::white());
    moneyRow->setAccessibilityIdentifier("moneyRow");
    root->addSubview(moneyRow);
    auto money = ui::Label::create({15, 0, width - 30, kMoneyHeight});
    money->setFont(UIFontCategory::defaultFontWithSize(15));
    money->setShowsNumber(true); // the balance: whole, however long
    moneyRow->addSubview(money);
    moneyLabel = money;

    m_buttonView = ui::View::create({0, 0, width, kButtonRowHeight});
    m_buttonView->setBackgroundColor(ui::Color::white());
    root->addSubview(m_buttonView);
    auto button = ui::Button::create({width / 2 - kButtonWidth / 2, (kButtonRowHeight - kButtonHeight) / 2, kButtonWidth,
                                      kButtonHeight});
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    // The button is owned by this screen's view tree, so a strong capture in its action would form
    // a cycle.
    const std::weak_ptr<QMTrantionCompleteViewController> weak =
        std::static_pointer_cast<QMTrantionCompleteViewController>(shared_from_this());
    button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto self = weak.lock();
        if (!self) return;
        // The later taps of one quick series (a double or triple tap) are the first tap's
        // intent: one read of the reader's information for all of them.
        const double now = ns::now();
        const bool sameIntent = now - self->m_lastRefreshTap <= ui::TapGestureRecognizer::kMaximumInterval;
        // The time is stored for ignored taps too, so a series is measured from tap to tap. Were
        // the interval 0.3 s, taps at 10.0, 10.2 and 10.4 would give one refresh, though the last
        // comes 0.4 s after the first. The field's initial -1e300 lets the very first tap through.
        self->m_lastRefreshTap = now;
        if (!sameIntent) self->refreshBtnClicked();
    });
    m_buttonView->addSubview(button);
    refreshBtn = button;
}

void QMTrantionCompleteViewController::wireRefresh()
{
    const std::weak_ptr<QMTrantionCompleteViewController> weak =
        std::static_pointer_cast<QMTrantionCompleteViewController>(shared_from_this());
    // The command's input is ignored: each execution posts an empty object, and the three
    // subscriptions below deal with progress, answers and failures.
    refreshCommand = RefreshCommand::create([](const nlohmann::json&) {
        return TJRequestManager::manager()->signalPOSTWithMatchString(kMyInfoPath, nlohmann::json::object());
    });
    (void)refreshCommand->executing().subscribeNext([weak](const bool& running) {
        auto self = weak.lock();
        if (!self) return;
        // The whole view stops taking touches while the request runs, so the refresh button cannot
        // start a second one; the end of the run restores them.
        self->view()->setUserInteractionEnabled(!running);
        if (running) {
            self->loadingView()->startAnimating();
        } else {
            self->loadingView()->stopAnimating();
        }
    });
    (void)refreshCommand->latestValues().subscribeNext([weak](const nlohmann::json& info) {
        auto self = weak.lock();
        if (!self) return;
        auto reader = QMUserBase::shareInstance();
        // The shared record is updated first, since both the store call and updateSubViews read
        // from it. Swapping the steps would save or show the old balance.
        reader->setModelValueWithDict(info);
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        self->updateSubViews();
    });
    // A failed refresh leaves the card as it was; the request client told a refused code.
    (void)refreshCommand->errors().subscribeNext(QMFailureShapes::failed([](const QMRequestFailure&) {}));
}

void QMTrantionCompleteViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // The view has loaded by the time it appears, so the command already exists here. This path
    // calls the refresh directly and does not pass the button's quick-tap filter.
    if (isHandleAlipayResult) handleAlipayResult();
}

void QMTrantionCompleteViewController::handleAlipayResult()
{
    kMainQueue.check();
    refreshBtnClicked();
}

void QMTrantionCompleteViewController::refreshBtnClicked()
{
    kMainQueue.check();
    // The command exists only after wireRefresh; a call before that does nothing.
    if (refreshCommand) (void)refreshCommand->execute(nlohmann::json());
}

void QMTrantionCompleteViewController::rightBtnClicked()
{
    kMainQueue.check();
    if (auto navigation = navigationController()) (void)navigation->popViewController(ui::Animated::Yes);
}

void QMTrantionCompleteViewController::updateSubViews()
{
    kMainQueue.check();
    auto photo = photoImageView.lock();
    auto name = nameLabel.lock();
    auto level = expLabel.lock();
    auto money = moneyLabel.lock();
    auto button = refreshBtn.lock();
    // If any outlet is gone the fill is skipped as a whole, because the frames below are computed
    // from one another.
    if (!photo || !name || !level || !money || !button) return;
    const auto reader = QMUserBase::shareInstance();
    const double width = layout::screenWidth();

    // Avatar.
    TJImageCache::tj_setImageWithURL(photo, reader->avatar_thumb_url, QMCommunityIcons::imageNamed(kPlaceholderImageName));
    // Half of the 70-point side gives a radius of 35, which turns the square picture into a circle
    // once clipped.
    photo->setCornerRadius(kAvatarSide / 2);
    photo->setClipsToBounds(true);
    photo->setBackgroundColor(DefaultColor::defaultGreenColor());

    // Author mark on the avatar's top left corner.
    if (reader->isAuthor()) {
        // The mark is made once and kept by the screen, so it survives being taken off the card
        // and can be put back if a later refresh says the reader is an author again.
        if (!upImageView) upImageView = std::make_shared<ui::ImageView>(TJPurchaseImages::imageNamed(kAuthorImageName));
        upImageView->setOverlap(ui::View::Overlap::Badge);
        // Without an image the mark gets a zero size rather than a null dereference.
        const ui::Size size = upImageView->image() ? upImageView->image()->size() : ui::Size{0, 0};
        upImageView->setFrame({photo->frame().origin.x, photo->frame().origin.y, size.width, size.height});
        if (!upImageView->superview()) m_cardView->addSubview(upImageView);
    } else if (upImageView) {
        upImageView->removeFromSuperview();
    }

    // Name with the gender icon and the VIP badge inline.
    name->setFrame({0, photo->frame().maxY() + kNameGap, width, kNameHeight});
    name->setTextAlignment(text::TextAlignment::Center);
    name->setBackgroundColor(ui::Color::clear());
    name->setFont(UIFontCategory::defaultFontWithSize(15));
    // The plain text is set first because the attributed line is built from name->text(); that
    // line then replaces it with the badges added.
    name->setText(reader->reader_name.value_or(""));
    text::TextAttributes nameStyle;
    nameStyle.font = UIFontCategory::defaultFontWithSize(15);
    text::AttributedString line(name->text(), nameStyle);
    // Every reader for whom isBoy() is false gets the girl icon, as there is no third case.
    appendBadge(line, QMCommunityIcons::imageNamed(reader->isBoy() ? kBoyImageName : kGirlImageName),
                {12, 12});
    const long long vip = reader->vipGrade();
    // Only grades 2 and 3 carry a badge, the low and the high one; any other value adds neither
    // picture nor gap.
    if (vip == 2 || vip == 3)
        appendBadge(line, QMCommunityIcons::imageNamed(vip == 2 ? kLowVIPImageName : kHighVIPImageName), {18, 11});
    name->setAttributedText(line);

    // Level badge.
    level->setText(levelText(reader->exp_lv.value_or("")));
    level->setFont(UIFontCategory::defaultFontWithSize(9));
    level->setFrame({width / 2 - kLevelWidth / 2, name->frame().maxY() + kLevelGap, kLevelWidth, kLevelHeight});
    level->setCornerRadius(kLevelHeight / 2);
    level->setBackgroundColor(DefaultColor::defaultGreenColor());
    level->setClipsToBounds(true);
    // With the avatar from 20 to 90, the name runs from 101 to 119 and the badge from 123 to 137,
    // so the card is 152 high.
    const double cardHeight = level->frame().maxY() + kCardBottomGap;
    m_cardView->setFrame({0, 0, width, cardHeight});
    // Each refresh runs this method again, so the earlier bottom line is found by its identifier
    // and removed; otherwise a line would be added on every pass.
    for (const auto& sub : m_cardView->subviews())
        if (sub->accessibilityIdentifier() == "hairline") sub->removeFromSuperview();
    auto cardLine = hairline(cardHeight - 0.5);
    cardLine->setAccessibilityIdentifier("hairline");
    m_cardView->addSubview(cardLine);

    // Balance.
    money->setText(moneyText(reader->rest_qmb.value_or("")));
    if (auto row = money->superview()) row->setFrame({0, cardHeight + kRowGap, width, kMoneyHeight});

    // Refresh button.
    const double buttonRowTop = cardHeight + kRowGap + kMoneyHeight + kRowGap;
    m_buttonView->setFrame({0, buttonRowTop, width, kButtonRowHeight});
    // The background pictures are made at the button's own size, one plain colour for each state.
    const ui::Size size = button->frame().size;
    button->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::defaultGreenColor(), size),
                               ui::ControlStateNormal);
    button->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::defaultButtonHighLightedColor(), size),
                               ui::ControlStateHighlighted);
    button->setCornerRadius(kButtonHeight / 2);
    button->setClipsToBounds(true);
    // A count of 1 means the row holds only the button, as on the first pass. Once the two lines
    // are in, the count is 3 and they are not added again. Another subview placed in this row
    // elsewhere would break the test.
    if (m_buttonView->subviews().size() == 1) {
        m_buttonView->addSubview(hairline(0));
        m_buttonView->addSubview(hairline(kButtonRowHeight - 0.5));
    }
}
