/*
 * Lets the user pick one mode from a one-section table and reports it on leaving. The stored mode
 * is copied into a member at load, taps overwrite that member, and the cells draw their mark by
 * comparing their row with it. Row number and mode value are the same thing here, so reordering
 * the titles would change what each row selects.
 */
#include "reader/menus/TJPageSettingController.h"

#include "core/store/QMCommonManager.h"
#include "frame/kit/NaviState.h"
#include "reader/menus/TJPageSettingCell.h"

void TJPageSettingController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // Titles and selection must be in place before the reload below, which asks for the row count
    // and cells.
    dataArray = {"左右滑动", "上下滑动", "上下点击"};
    selectedIndex = QMCommonManager::turnPageStyleForRead();
    tableView()->registerClass(kCellIdentifier, [] {
        return TJPageSettingCell::initWithStyle(ui::TableViewCellStyle::Default, kCellIdentifier);
    });
    tableView()->reloadData();
}

int TJPageSettingController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(dataArray.size());
}

std::shared_ptr<ui::TableViewCell> TJPageSettingController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJPageSettingCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = TJPageSettingCell::initWithStyle(ui::TableViewCellStyle::Default, kCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row past the titles gives an empty text. The mark follows from the comparison, so a stored
    // mode outside 0 to 2 leaves every row unmarked.
    cell->refreshCellWithTitle(row < dataArray.size() ? dataArray[row] : std::string(), indexPath.row == selectedIndex);
    return cell;
}

void TJPageSettingController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    selectedIndex = indexPath.row;
    // The full reload redraws the previously marked row along with the new one.
    table.reloadData();
}

void TJPageSettingController::leftBtnClicked()
{
    kMainQueue.check();
    // Only a real change goes to the opener; it stores and applies it.
    if (selectedIndex != QMCommonManager::turnPageStyleForRead() && m_chooseSignal) {
        // Sent before the pop and without completing the subject. Going from mode 0 to 2 sends 2;
        // going to 2 and back to 0 sends nothing.
        m_chooseSignal->sendNext(selectedIndex);
    }
    if (auto navigation = navigationController()) qmPopViewController(*navigation);
}
