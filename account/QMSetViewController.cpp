/*
 * Runs the settings table from two arrays that reloadData rebuilds each time the page is about to
 * appear: the titles by section, and the states of the two switch rows. Actions are chosen by
 * position, not by title. Row taps go through didSelectRowAtIndexPath, while a switch reports
 * through its cell's closure to switchChanged. The order of the titles therefore has to agree with
 * the row numbers in those methods.
 */
#include "account/QMSetViewController.h"

#include "account/QMAboutFolivorViewController.h"
#include "account/QMGradeViewController.h"
#include "account/QMUserNeedUnderstandViewController.h"
#include "core/TJUserDefaults.h"
#include "core/app/TJEventAnalytics.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/TJTableHeaderSeparateView.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kSetCellIdentifier = "TJSetCell";
constexpr const char* kSystemCellIdentifier = "QMSystemCell";
constexpr const char* kSeparateHeaderIdentifier = "TJTableHeaderSeparateView";

} // namespace

void QMSetViewController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // Both classes are registered before viewWillAppear triggers the reload that dequeues them.
    tableView()->registerClass(kSetCellIdentifier, [] { return std::make_shared<TJSetCell>(ui::TableViewCellStyle::Value1, kSetCellIdentifier); });
    tableView()->registerClass(kSystemCellIdentifier,
                               [] { return std::make_shared<QMSystemCell>(ui::TableViewCellStyle::Value1, kSystemCellIdentifier); });
}

void QMSetViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillAppear(animated);
    reloadData();
}

void QMSetViewController::reloadData()
{
    kMainQueue.check();
    // Moving a title here also means moving its row number: section 0 has the switches at rows 0
    // and 1 and the cache at row 2, and section 1 follows the cases in didSelectRowAtIndexPath.
    m_dataArray = {{kSaveNetworkTitle, kUpdateNoticeTitle, kClearCacheTitle},
                   {kAboutTitle, kUserNoticeTitle, kFeedbackTitle, kGradeTitle, kRecommendTitle}};
    // Indexed by row within section 0. The cache row has no entry, which is why
    // cellForRowAtIndexPath reads a state only for rows below 2.
    m_stateArray = {TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kSaveNetworkMode),
                    isAllowedNotification()};
    tableView()->reloadData();
}

// Any granted notification type counts as allowed; the answer is false only when the types are
// zero.
bool QMSetViewController::isAllowedNotification()
{
    kMainQueue.check();
    // The platform is version 8 or later: the user's notification settings decide.
    return ui::Application::shared().currentUserNotificationTypes() != 0;
}

int QMSetViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // Also gives 0 rows before reloadData has first filled the array.
    if (section < 0 || static_cast<size_t>(section) >= m_dataArray.size()) return 0;
    return static_cast<int>(m_dataArray[static_cast<size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> QMSetViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Indexed without a check, so it relies on the table asking only for rows that
    // numberOfRowsInSection has counted.
    const std::string& title = m_dataArray[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    if (indexPath.section == 0 && indexPath.row < 2) {
        auto cell = std::dynamic_pointer_cast<TJSetCell>(table.dequeueReusableCell(kSetCellIdentifier, indexPath));
        if (!cell) cell = std::make_shared<TJSetCell>(ui::TableViewCellStyle::Value1, kSetCellIdentifier);
        const int row = indexPath.row;
        // Set on each pass, because a reused cell may have served the other switch row before.
        cell->switchView->setAccessibilityIdentifier(row == 0 ? "save_network_switch" : "update_notice_switch");
        // The cell's closure holds the page weakly: the page's table holds the cell, so a strong
        // pointer would close an ownership cycle.
        std::weak_ptr<QMSetViewController> weak = std::static_pointer_cast<QMSetViewController>(shared_from_this());
        cell->refreshCellWithTitle(title, m_stateArray[static_cast<size_t>(row)], [weak, row](bool on) {
            if (auto self = weak.lock()) self->switchChanged(row, on);
        });
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QMSystemCell>(table.dequeueReusableCell(kSystemCellIdentifier, indexPath));
    if (!cell) cell = std::make_shared<QMSystemCell>(ui::TableViewCellStyle::Value1, kSystemCellIdentifier);
    cell->refreshLeftLabel(title, "");
    return cell;
}

std::shared_ptr<ui::View> QMSetViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    // The first section has no header; the separator view stands between the two groups.
    if (section == 0) return nullptr;
    return table.dequeueReusableHeaderFooterView(kSeparateHeaderIdentifier);
}

void QMSetViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    const auto section = static_cast<size_t>(indexPath.section);
    const auto row = static_cast<size_t>(indexPath.row);
    // A negative index has become a very large number in the cast, so this one comparison stops it
    // too, before the title is read for the event.
    if (section >= m_dataArray.size() || row >= m_dataArray[section].size()) return;
    TJEventAnalytics::tj_event("mine_setting", {{"list", m_dataArray[section][row]}});
    auto navigation = navigationController();
    if (section == 0) {
        // The switch rows act through their switches, so a tap elsewhere on rows 0 and 1 does no
        // more than report the event.
        if (row == 2) cleanImageCache();
        return;
    }
    switch (row) {
    case 0:
        if (navigation) navigation->pushViewController(std::make_shared<QMAboutFolivorViewController>(), ui::Animated::Yes);
        break;
    case 1:
        if (navigation) navigation->pushViewController(std::make_shared<QMUserNeedUnderstandViewController>(), ui::Animated::Yes);
        break;
    case 2:
        // The feedback page comes from a function held in the shared routes. If none is set, or it
        // returns null, the tap opens nothing.
        if (const auto& route = QMScreenRoutes::shared().feedback; route && navigation) {
            if (auto feedback = route(0)) navigation->pushViewController(feedback, ui::Animated::Yes);
        }
        break;
    case 3:
        if (navigation) navigation->pushViewController(std::make_shared<QMGradeViewController>(), ui::Animated::Yes);
        break;
    case 4:
        recommendToFriends();
        break;
    default:
        break;
    }
}

// The two rows differ in what the switch controls: row 0 writes the saved setting itself, while
// row 1 leads to the system settings and changes no permission here.
void QMSetViewController::switchChanged(int row, bool on)
{
    if (row == 0) {
        TJUserDefaults::shareInstance().tj_setBool(on, TJUserDefaults::kSaveNetworkMode);
        TJEventAnalytics::tj_event("setter_network_mode", {{"state", on ? "开启" : "关闭"}});
    } else if (row == 1) {
        TJEventAnalytics::tj_event("setter_update_notice");
        // The platform is version 8 or later: the app's own page of the system settings.
        // The permission itself is the reader's to change there.
        auto& application = ui::Application::shared();
        const std::string link = ui::Application::kOpenSettingsURLString;
        if (application.canOpenURL(link)) application.openURL(link);
    }
    // Keeps the shown position for a cell that is redrawn before the next reloadData. For row 1
    // this is just the switch's position; reloadData replaces it with the state the system
    // reports.
    if (row == 0 || row == 1) m_stateArray[static_cast<size_t>(row)] = on;
}

void QMSetViewController::cleanImageCache()
{
    // Only the disk store's pictures older than the cache's age limit go; the memory
    // cache, chapter files and JSON caches stay.
    if (auto loader = ui::ImageLoader::shared()) loader->cleanDisk();
    QMHandle::showAlertViewWith(kClearedToast);
}

void QMSetViewController::recommendToFriends()
{
    auto alert = ui::AlertView::create(std::string(kShareAlertTitle), std::string(kShareAlertMessage), std::string(kCancelTitle),
                                       {std::string(kConfirmTitle)});
    alert->setClicked([](ui::AlertView& shown, size_t index) {
        // The cancel index is optional, so it is tested before it is read. A button other than
        // cancel goes on to the share, and since the handler captures nothing of the page, it does
        // not depend on the page still being there.
        if (shown.cancelButtonIndex() && index == *shown.cancelButtonIndex()) return;
        TJWeChatShareLogin::tj_WeChatShareURLToWXSceneTimeline();
    });
    alert->show();
}
