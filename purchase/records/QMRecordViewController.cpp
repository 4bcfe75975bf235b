/*
 * Loads the reader's recharges and shows them in a table with a pull-down refresh. viewDidLoad and
 * the refresh header both call getMessageFromServer; its success goes to showRecords, which
 * replaces dataArray, the one source of the table's rows, and switches the empty-list view. The
 * request is sent before the views exist, so showRecords checks each of them for null before use.
 */
#include "purchase/records/QMRecordViewController.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Label.h"
#include "purchase/records/QMPurchaseListAnswer.h"
#include "purchase/records/QMRecordTableViewCell.h"

namespace {

constexpr double kRecordBarHeight = layout::kNavigationBarHeight;

} // namespace

void QMRecordViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    dataArray.clear();
    setNavigationBarTitle(kTitle);
    getMessageFromServer();

    const auto& device = ns::Device::current();
    tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - kRecordBarHeight});
    tableView->registerNib(kCellIdentifier, [] { return QMRecordTableViewCell::loadFromNib(kCellIdentifier); });
    // shared_from_this works only while a shared_ptr owns the controller, so the screen must be
    // created through one.
    const auto self = std::static_pointer_cast<QMRecordViewController>(shared_from_this());
    setUpListTable(
        *tableView, std::static_pointer_cast<ui::TableViewDataSource>(self),
        std::static_pointer_cast<ui::TableViewDelegate>(self), {"", false});
    view()->addSubview(tableView);
    // The header is kept in m_header and holds this callback; a strong pointer here would keep the
    // controller alive in a circle.
    const std::weak_ptr<QMRecordViewController> weak = self;
    m_header = std::dynamic_pointer_cast<ui::RefreshHeader>(ui::RefreshHeader::attach(tableView, [weak] {
        if (auto live = weak.lock()) live->getMessageFromServer();
    }));

    // Comes after the table, because the empty view is added to it.
    createNoRecord();
}

void QMRecordViewController::createNoRecord()
{
    kMainQueue.check();
    noRecordView = ui::View::create(view()->bounds());
    noRecordView->setHidden(true);
    const auto& device = ns::Device::current();
    // Shifted up by the bar, so the text's middle lies at half the screen's height less the bar:
    // 336 in the table for a height of 800 and a bar of 64.
    auto label = ui::Label::create({0, -kRecordBarHeight, device.screenWidth(), device.screenHeight()});
    label->setText(kEmptyText);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setTextColor(DefaultColor::defaultTextColor());
    label->setFont(ui::Font::systemFontOfSize(14));
    noRecordView->addSubview(label);
    tableView->addSubview(noRecordView);
}

void QMRecordViewController::getMessageFromServer()
{
    kMainQueue.check();
    const nlohmann::json parameters = nlohmann::json::object();
    // The answer may come after the screen is gone; then both callbacks do nothing.
    const std::weak_ptr<QMRecordViewController> weak =
        std::static_pointer_cast<QMRecordViewController>(shared_from_this());
    // Sent as the server's path with a trailing "?" (the server sees the path alone).
    QMWebInstance::shareInstance()->asynPostWithDict(
        parameters, std::string(kRecordListPath) + "?",
        [weak](const nlohmann::json& data) {
            if (auto self = weak.lock()) self->showRecords(data);
        },
        [weak](const QMRequestFailure&) {
            // The list stays as it was; the request client has told the reader.
            auto self = weak.lock();
            if (self && self->m_header && self->m_header->isRefreshing()) self->m_header->endRefreshing();
        });
}

void QMRecordViewController::showRecords(const nlohmann::json& data)
{
    // Ended before the early return below, so a damaged answer does not leave the header spinning.
    if (m_header && m_header->isRefreshing()) m_header->endRefreshing();
    const QMPurchaseListAnswer answer(data);
    // A damaged answer is no empty list: the rows shown stay.
    if (answer.recordListDamaged) return;
    dataArray = QMRechargeHistoryModel::listFromJSON(answer.recharge_record_list);
    if (!dataArray.empty()) {
        if (noRecordView) noRecordView->setHidden(true);
        if (tableView) tableView->reloadData();
        return;
    }
    // Reloaded for an empty list too, so rows of the earlier answer go away before the notice
    // shows.
    if (tableView) tableView->reloadData();
    if (noRecordView) noRecordView->setHidden(false);
}

int QMRecordViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(dataArray.size());
}

std::shared_ptr<ui::TableViewCell> QMRecordViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMRecordTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QMRecordTableViewCell::loadFromNib(kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row past the end, or a negative one made huge by the cast, yields a cell that is not
    // filled.
    if (row < dataArray.size()) cell->getRechargeHistoryModel(dataArray[row], indexPath);
    return cell;
}

void QMRecordViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
}
