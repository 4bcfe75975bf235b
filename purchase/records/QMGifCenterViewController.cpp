/*
 * Lays out a tab bar with a table below it and serves the table's cell and its code-entry header.
 * isGift is the shared switch: the registered cell class, the cell identifier, the header view and
 * the header height all follow it. viewDidLoad sets it before the table is built, and the header
 * is made when the table first asks for it.
 */
#include "purchase/records/QMGifCenterViewController.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"
#include "purchase/recharge/TJPurchaseImages.h"
#include "purchase/records/QMGiftTableViewCell.h"

namespace {

constexpr double kGifCenterBarHeight = layout::kNavigationBarHeight;

} // namespace

void QMGifCenterViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    isGift = true;
    const auto& device = ns::Device::current();
    const double width = device.screenWidth();
    // The controller is the delegate of the tabs and both delegate and data source of the table,
    // so it must already be owned by a shared_ptr here.
    const auto self = std::static_pointer_cast<QMGifCenterViewController>(shared_from_this());

    sameCategoryView = std::make_shared<QMSameCategoryHeaderView>(ui::Rect{0, 0, width, kTabHeight});
    sameCategoryView->sdelegate = std::static_pointer_cast<SelectBtnDelegate>(self);
    sameCategoryView->transferArray({kGiftTabTitle, kVoucherTabTitle});
    view()->addSubview(sameCategoryView);

    // The table starts under the 38 high tabs and gives up the bar's height as well. On a screen
    // 667 high it gets 629 less the bar.
    qmTableView = ui::TableView::create({0, kTabHeight, width, device.screenHeight() - kTabHeight - kGifCenterBarHeight});
    qmTableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    if (isGift) {
        qmTableView->registerClass(kGiftCellIdentifier, [] {
            return std::make_shared<QMGiftTableViewCell>(ui::TableViewCellStyle::Default, kGiftCellIdentifier);
        });
    } else {
        qmTableView->registerClass(kVoucherCellIdentifier, [] {
            return std::make_shared<QMVoucherTableViewCell>(ui::TableViewCellStyle::Default, kVoucherCellIdentifier);
        });
    }
    qmTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    qmTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(qmTableView);

    setNavigationBarTitle(kTitle);
}

std::shared_ptr<ui::TableViewCell> QMGifCenterViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath&)
{
    kMainQueue.check();
    // The identifier must match the one registered in viewDidLoad for the same isGift. If the
    // table has no cell to give, one of the matching class is made directly.
    const char* identifier = isGift ? kGiftCellIdentifier : kVoucherCellIdentifier;
    if (auto cell = table.dequeueReusableCell(identifier)) return cell;
    if (isGift) return std::make_shared<QMGiftTableViewCell>(ui::TableViewCellStyle::Default, identifier);
    return std::make_shared<QMVoucherTableViewCell>(ui::TableViewCellStyle::Default, identifier);
}

std::shared_ptr<ui::View> QMGifCenterViewController::viewForHeaderInSection(ui::TableView&, int)
{
    kMainQueue.check();
    // No view goes with the height of 0 that heightForHeaderInSection returns in this case.
    if (!isGift) return nullptr;
    // Made once: a reload keeps what was typed.
    if (m_codeHeader) return m_codeHeader;
    const double width = ns::Device::current().screenWidth();
    auto header = ui::View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::white());
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{10, 17, 21, 21});
    icon->setImage(TJPurchaseImages::imageNamed(kGiftCenterImageName));
    header->addSubview(icon);
    // Placed from the icon's right edge: 10 + 21 = 31, plus a gap of 15, puts the field at x 46
    // and its end at 166.
    giftTextField = ui::TextField::create({icon->frame().maxX() + 15, 17, 120, 16});
    // The rounded-rectangle border.
    giftTextField->setBorderWidth(0.5);
    giftTextField->setBorderColor(ui::Color::white(0.75));
    giftTextField->setCornerRadius(4);
    giftTextField->setPlaceholder(kCodePlaceholder);
    giftTextField->placeholderColor = DefaultColor::defaultTextColor();
    giftTextField->font = ui::Font::systemFontOfSize(12);
    header->addSubview(giftTextField);
    // Kept only once it is fully built. Later calls return this same view, so giftTextField goes
    // on pointing at the field on screen.
    m_codeHeader = header;
    return header;
}

void QMGifCenterViewController::selectBtn(const std::shared_ptr<ui::Button>&)
{
    kMainQueue.check();
    // Neither tab changes the page yet.
}
