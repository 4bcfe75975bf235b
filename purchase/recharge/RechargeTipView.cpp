/*
 * Builds the help panel under the recharge grid: a section on rights and a section of notes, each
 * with a title, rules and a measured body text. refreshView builds the first section, which leaves
 * its bottom in viewHeight, and the second starts from there and finally sets the panel's own
 * height. The owner must therefore call refreshView before it reads the frame.
 */
#include "purchase/recharge/RechargeTipView.h"

#include "core/model/QMUserBase.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/TextMeasurer.h"

namespace {

constexpr double kFontSize = 13;
constexpr double kTitleCentre = 16.5;
constexpr double kTitleRule = 32.5;
constexpr double kBodyTop = 48;
constexpr double kBottomGap = 15;
constexpr double kSectionGap = 10;

} // namespace

std::shared_ptr<RechargeTipView> RechargeTipView::init()
{
    kMainQueue.check();
    return std::make_shared<RechargeTipView>();
}

std::string RechargeTipView::notesText(const std::string& account)
{
    kMainQueue.check();
    // The account is put into the fourth note, so the reader sees the name to quote; an empty
    // account leaves empty quotation marks.
    return std::string("1、充值阅读权限在本书城使用；\n\n") + "2、青芒币兑换比例为1元兑换100青芒币；\n\n" +
           "3、赠送VIP用户的月票于每月1号发放，如：在9月15日成为VIP的用户，月票于10月1日发放；VIP用户消费所获得的月票即刻发放；\n\n" +
           "4、充值后，账号金额若长时间无变化，请记录您的用户名“" + account + "”，联系客服QQ：" + kServiceQQ1 + "、" +
           kServiceQQ2 + "，邮箱：" + kServiceMail + "，电话：" + kServicePhone + "（" + kServiceHours + "）。";
}

double RechargeTipView::inset() const
{
    return layout::sideMargin();
}

void RechargeTipView::addHairline(double y)
{
    auto line = ui::View::create({0, y, layout::screenWidth(), 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    addSubview(line);
}

void RechargeTipView::addTitle(const std::string& title, double centreY)
{
    // The label is 20 high, so taking 10 off the centre places it: a centre of 16.5 gives a top of
    // 6.5.
    auto label = ui::Label::create({inset(), centreY - 10, 150, 20});
    label->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    label->setTextColor(DefaultColor::defaultGreenColor());
    label->setText(title);
    addSubview(label);
}

std::shared_ptr<ui::Label> RechargeTipView::addBody(const std::string& body, double top)
{
    const double width = layout::screenWidth() - 2 * inset();
    const ui::Font font = UIFontCategory::defaultFontWithSize(kFontSize);
    // The height is measured with the same font and width that the label gets; if either differed,
    // the text could be cut off or leave a gap.
    const double height = text::TextMeasurer::measure(body, font, width).size.height;
    auto label = ui::Label::create({inset(), top, width, height});
    label->setFont(font);
    // Zero lines means no limit, so the text wraps over the whole measured height.
    label->setNumberOfLines(0);
    label->setTextColor(DefaultColor::defaultTextColor());
    label->setText(body);
    addSubview(label);
    return label;
}

void RechargeTipView::refreshView()
{
    kMainQueue.check();
    setBackgroundColor(ui::Color::white());
    // The sections must be built in this order, as the second reads viewHeight. Call this once for
    // each panel: views are added without removing earlier ones.
    initSubviews();
    initSecondViews();
}

void RechargeTipView::initSubviews()
{
    addHairline(0);
    addTitle(kRightsTitle, kTitleCentre);
    addHairline(kTitleRule);
    rightsLabel = addBody(kRightsText, kBodyTop);
    // A body 40 high ends at 88, so the section ends at 103 and its closing line sits at 102.5,
    // just inside.
    viewHeight = rightsLabel->frame().maxY() + kBottomGap;
    addHairline(viewHeight - 0.5);
}

void RechargeTipView::initSecondViews()
{
    const double top = viewHeight;
    auto gap = ui::View::create({0, top, layout::screenWidth(), kSectionGap});
    gap->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    addSubview(gap);
    // With the first section ending at 103, the gap fills 103 to 113 and the second title centres
    // on 129.5.
    const double below = top + kSectionGap;
    addHairline(below);
    addTitle(kNotesTitle, below + kTitleCentre);
    addHairline(below + kTitleRule);
    // The account is read at build time, so a later change of the reader does not alter this text.
    notesLabel = addBody(notesText(QMUserBase::shareInstance()->account.value_or("")), below + kTitleRule + 15);
    const double bottom = notesLabel->frame().maxY() + kBottomGap;
    addHairline(bottom - 0.5);
    // The origin is kept and only the size changes, so the owner can place the panel afterwards
    // using this height.
    setFrame({frame().origin.x, frame().origin.y, layout::screenWidth(), bottom});
}
