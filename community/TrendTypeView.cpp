/*
 * Shows who posted, what kind of post it was and when, and tells apart a tap on the author from a
 * tap elsewhere. setUp builds the fixed parts once, and getTrendModel fills them and sizes the
 * author button to the name, which in turn places the time label. Two buttons carry the taps: the
 * author's in front, and one over the whole half behind it. Both end at the same weakly held
 * delegate.
 */
#include "community/TrendTypeView.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"

#include <functional>

namespace {

// The plain button behind a half's views: grey while pressed, the half's tap.
std::shared_ptr<ui::Button> backButton(ui::View& half, std::function<void()> tap)
{
    // The button and its pressed image take the half's size at this moment, so the half must have
    // its final frame before the call.
    auto button = ui::Button::create(half.bounds());
    button->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::rgb255(217, 217, 217), half.bounds().size),
                               ui::ControlStateHighlighted);
    button->addAction(ui::ControlEventTouchUpInside, [tap = std::move(tap)](ui::Control&) { tap(); });
    return button;
}

} // namespace

std::shared_ptr<TrendTypeView> TrendTypeView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<TrendTypeView>(frame);
    view->setUp();
    return view;
}

TrendTypeView::TrendTypeView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
}

void TrendTypeView::setUp()
{
    // Set so that getTrendModel does not add the parts a second time to a view that came from
    // create.
    m_setUp = true;
    const double width = ns::Device::current().screenWidth();
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Each button action copies this helper, and with it only a weak pointer: the view owns the
    // buttons, so a strong one would keep it alive for good.
    auto self = [weak] { return std::dynamic_pointer_cast<TrendTypeView>(weak.lock()); };

    m_authorBtn = ui::Button::create({0, 0, 45, 45});
    m_authorBtn->setAccessibilityIdentifier("trend_author");
    m_authorBtn->addAction(ui::ControlEventTouchUpInside, [self](ui::Control&) {
        if (auto view = self()) view->clickPersonName();
    });
    addSubview(m_authorBtn);
    m_photoView = ui::ImageView::create();
    m_photoView->setFrame({layout::isPad() ? 25.0 : 15.0, 10, 25, 25});
    // Half of the 25-point side, which together with the clipping makes the avatar a circle.
    m_photoView->setCornerRadius(12.5);
    m_photoView->setClipsToBounds(true);
    // The avatar lies on the author button and must let its touches through to it.
    m_photoView->setUserInteractionEnabled(false);
    m_authorBtn->addSubview(m_photoView);
    // The width stays 0 until getTrendModel has measured a name.
    m_nameLabel = ui::Label::create({layout::isPad() ? 60.0 : 50.0, 10, 0, 25});
    m_nameLabel->setTextColor(DefaultColor::defaultGreenColor());
    m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_authorBtn->addSubview(m_nameLabel);

    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    addSubview(m_timeLabel);

    auto hairline = ui::View::create({0, kHeight - 0.5, width, 0.5});
    hairline->setBackgroundColor(DefaultColor::defaultLineColor());
    addSubview(hairline);
    auto arrow = ui::ImageView::create(QMCommunityIcons::imageNamed("General_Go"));
    // 15 points above, 15 of arrow and 15 below make up the 45 of the half, so the arrow is
    // centred in height.
    arrow->setFrame({width - 15 - layout::sideMargin(), 15, 15, 15});
    addSubview(arrow);
}

void TrendTypeView::getTrendModel(const QMTrendModel& model)
{
    kMainQueue.check();
    // Covers a view constructed directly instead of through create; without its parts the fill
    // below would use null pointers.
    if (!m_setUp) setUp();
    const QMBaseModel reader = model.reader();
    const bool boy = reader.isBoy();
    TJImageCache::tj_setImageWithURL(m_photoView, QMSafeString(reader.avatar_thumb_url),
                                     QMCommunityIcons::imageNamed(boy ? "gender_boy_25" : "gender_girl_25"));

    const std::string time = QMHandle::convertTimeString(model.ctime());
    if (model.type == QMTrendModel::kTsukkomi) m_timeLabel->setText(time + "发表了一条间贴");
    if (model.type == QMTrendModel::kReview) m_timeLabel->setText(time + "发表了一条书评");
    if (model.type == QMTrendModel::kBBS) m_timeLabel->setText(time + "发表了一条帖子");

    const std::string name = QMSafeString(reader.reader_name);
    // Measured in a box 10000 wide, so that a long name is not wrapped and its full width comes
    // back.
    const double nameWidth = QMHandle::getSizeWithTitle(name, {10000, 14}, 0, 14).width;
    ui::Rect nameFrame = m_nameLabel->frame();
    ui::Rect buttonFrame = m_authorBtn->frame();
    double gap = 10;
    // The button is 45 wider than the name label. On a phone a 40-point name gives a label of 40
    // and a button of 85, while a 120-point name is held to 80 and 125. A tablet has no limit, so
    // the same 120 gives 120 and 165.
    if (layout::isPad()) {
        nameFrame.size.width = nameWidth;
        buttonFrame.size.width = nameWidth + 45;
        gap = 20;
    } else if (nameWidth >= kPhoneNameMaxWidth) {
        nameFrame.size.width = kPhoneNameMaxWidth;
        buttonFrame.size.width = kPhoneNameMaxWidth + 45;
    } else {
        nameFrame.size.width = nameWidth;
        buttonFrame.size.width = nameWidth + 45;
    }
    m_nameLabel->setFrame(nameFrame);
    m_authorBtn->setFrame(buttonFrame);
    // Must follow the button's new frame. With a button 85 wide at x 0 on a phone 375 wide, the
    // label starts at 95 and is 375 - 35 - 85 = 255 wide.
    m_timeLabel->setFrame({buttonFrame.maxX() + gap, 10, bounds().size.width - 35 - buttonFrame.size.width - buttonFrame.origin.x, 25});
    m_nameLabel->setText(name);

    if (!m_backBtn) {
        std::weak_ptr<ui::View> weak = weak_from_this();
        m_backBtn = backButton(*this, [weak] {
            if (auto view = std::dynamic_pointer_cast<TrendTypeView>(weak.lock())) view->tapContent();
        });
        m_backBtn->setAccessibilityIdentifier("trend_type");
        // At index 0 it lies behind the author button, which therefore still gets its own taps.
        insertSubview(m_backBtn, 0);
    }
}

void TrendTypeView::clickPersonName()
{
    kMainQueue.check();
    if (auto delegate = selecTitleDelegate.lock()) delegate->jumpToPersonalIndexPage();
}

void TrendTypeView::tapContent()
{
    kMainQueue.check();
    if (auto delegate = selecTitleDelegate.lock()) delegate->selectCurrentType();
}
