/*
 * Lets the reader choose one reason for a report and sends it. A tap on a row stores its index and
 * reloads the table, which moves the mark; submitting reads that index and posts it with the
 * reader id. The flag m_reporting spans the request, and its callbacks clear it whether the report
 * went through or not.
 */
#include "community/TJReportController.h"

#include "community/QMCommunityAnswer.h"
#include "community/TJReportCell.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/TJTableHeaderTitleView.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

using nlohmann::json;

namespace {

// The reasons' header: the grey title 15 points in from the sides, 19 from the top and
// 8 from the bottom, on the list's background.
class ReportHeaderView : public TJTableHeaderTitleView {
public:
    using TJTableHeaderTitleView::TJTableHeaderTitleView;

protected:
    ui::Rect titleFrame(ui::Size content) const override
    {
        // A content height of 40 leaves 40 - 27 = 13 points for the title; the clamp at zero keeps
        // a header not yet sized from getting a negative frame.
        return {15, 19, std::max(0.0, content.width - 30), std::max(0.0, content.height - 27)};
    }
};

} // namespace

void TJReportController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setRightBtnWith(kSubmitTitle);
    // The two lists run in parallel, and the order matters to the server: row 0 is sent as type 1
    // and row 1 as type 2. A new reason needs an entry in both lists, since a row without an
    // explanation is not filled.
    m_titleArray = {"头像内容不健康", "发布不当内容"};
    m_contentArray = {"该用户头像包含色情、暴利、恐怖等低俗内容", "该用户在评论区发布广告、违法等不正当内容"};
    // Loading the view clears the choice, even one set through setSelectedIndex before.
    m_selectedIndex = -1;
    const auto& table = tableView();
    table->setAccessibilityIdentifier("report_reasons");
    table->registerClass<TJReportCell>(TJReportCell::kReuseIdentifier);
    table->registerHeaderFooterClass(kHeaderIdentifier, [] { return std::make_shared<ReportHeaderView>(kHeaderIdentifier); });
    table->reloadData();
}

int TJReportController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(m_titleArray.size());
}

std::shared_ptr<ui::TableViewCell> TJReportController::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJReportCell>(table.dequeueReusableCell(TJReportCell::kReuseIdentifier, indexPath));
    const auto row = static_cast<size_t>(indexPath.row);
    // The sign is tested as well as the bounds, because a negative row turned into size_t becomes
    // a huge number.
    if (cell && indexPath.row >= 0 && row < m_titleArray.size() && row < m_contentArray.size())
        cell->refreshCellWithTitle(m_titleArray[row], m_contentArray[row], m_selectedIndex == indexPath.row);
    return cell;
}

double TJReportController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return TJReportCell::kRowHeight;
}

double TJReportController::heightForHeaderInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return kHeaderHeight;
}

std::shared_ptr<ui::View> TJReportController::viewForHeaderInSection(ui::TableView& table, int)
{
    kMainQueue.check();
    auto header = std::dynamic_pointer_cast<TJTableHeaderTitleView>(table.dequeueReusableHeaderFooterView(kHeaderIdentifier));
    if (!header) return nullptr;
    header->contentView()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    header->bottomView->setHidden(true);
    header->titleLabel->setText(kHeaderTitle);
    header->titleLabel->setTextColor(DefaultColor::defaultTextColor());
    return header;
}

void TJReportController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    m_selectedIndex = indexPath.row;
    // Reloads the whole table so that the previously chosen row loses its mark as the new one
    // gains it.
    table.reloadData();
}

void TJReportController::rightBtnClicked()
{
    kMainQueue.check();
    // -1 means nothing is chosen yet; without this check the request would carry type 0.
    if (m_selectedIndex < 0) {
        QMHandle::showAlertViewWith(kNoReasonToast);
        return;
    }
    // One tap, one report: a second tap while the first is under way sends nothing.
    if (m_reporting) return;
    m_reporting = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Shared by the three callbacks below. It may run more than once for a request, which does no
    // harm as it only clears the flag, and it does nothing once the screen is gone.
    auto finished = [weak] {
        if (auto screen = std::static_pointer_cast<TJReportController>(weak.lock())) screen->m_reporting = false;
    };
    TJRequestManager::manager()
        ->signalPOSTWithMatchString(kInformPath, {{"reader_id", m_reader_id}, {"inform_type", m_selectedIndex + 1}})
        .subscribeNext(
            [weak, finished](const json& data) {
                // Runs before the answer is examined, so a report the server refuses can be sent
                // again.
                finished();
                if (!QMCommunityAnswer(data).succeeded()) return;
                QMHandle::showAlertViewWith(kReportedToast);
                // The toast above does not need the screen; only closing it does, so a reader who
                // has already left still learns that the report succeeded.
                auto screen = weak.lock();
                if (!screen) return;
                if (auto navigation = screen->navigationController()) navigation->popViewController(ui::Animated::Yes);
            },
            QMFailureShapes::failed([finished](const QMRequestFailure&) { finished(); }), finished);
}
