/*
 * Runs a two-section table whose choices stay in two members until the user leaves. Loading copies
 * the stored typeface and flag into them, row taps and the switch change them and reload the
 * table, and each cell is built from them. Leaving compares them with the store again, and a
 * difference goes out through the subject. In the first section the row number is itself the
 * typeface number, so the order of the titles carries meaning.
 */
#include "reader/menus/TJFontSettingController.h"

#include "core/store/QMCommonManager.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMMenuIcons.h"
#include "platform/ui/ImageView.h"
#include "reader/menus/TJFontSettingCell.h"
#include "reader/menus/TJPageSettingCell.h"

namespace {
constexpr ui::Size kSwitchSize{50, 30};
}

void TJFontSettingController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // Selection and titles are filled in before the reload at the end, as the data source methods
    // read them to build the rows.
    selectIndex = static_cast<std::int64_t>(QMCommonManager::readerFontStyle());
    isOpenFanTi = QMCommonManager::readerFontModeForFanTi();
    // The outer index is the section and the inner one the row. The subtitles below run parallel
    // to section 0, so a typeface added to one list needs its entry at the same place in the
    // other.
    largeTitleArray = {{"方正兰亭纤黑", "系统字体", "宋体"}, {"繁体"}};
    smallTitleArray = {"青芒书舍默认字体", "手机系统默认字体", "方正书宋简体"};
    tableView()->registerClass(kCellIdentifier, [] {
        return TJFontSettingCell::initWithStyle(ui::TableViewCellStyle::Default, kCellIdentifier);
    });
    tableView()->reloadData();
}

int TJFontSettingController::numberOfSectionsInTableView(ui::TableView&)
{
    kMainQueue.check();
    return static_cast<int>(largeTitleArray.size());
}

int TJFontSettingController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // Sections 0 and 1 give 3 and 1 rows; -1 or 2 gives 0 instead of reading past the titles.
    if (section < 0 || static_cast<size_t>(section) >= largeTitleArray.size()) return 0;
    return static_cast<int>(largeTitleArray[static_cast<size_t>(section)].size());
}

double TJFontSettingController::heightForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // The first section gets next to no gap above it, the second a 10-point one.
    return section == 0 ? 0.01 : 10;
}

std::shared_ptr<ui::View> TJFontSettingController::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    if (section == 0) return nullptr;
    return table.dequeueReusableHeaderFooterView(kHeaderIdentifier);
}

std::shared_ptr<ui::TableViewCell> TJFontSettingController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Both sections draw on the same pool of cells, so each branch below sets selection style,
    // texts and accessory anew; whatever it left out would show through from the row the cell
    // served before.
    auto cell = std::dynamic_pointer_cast<TJFontSettingCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = TJFontSettingCell::initWithStyle(ui::TableViewCellStyle::Default, kCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.section == 0) {
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
        const auto& names = largeTitleArray[0];
        // The row number doubles as the font type, so row 2 is drawn in typeface 2. A row outside
        // the lists yields an empty title and no subtitle.
        cell->refreshCellWithTopTitle(row < names.size() ? names[row] : std::string(),
                                      row < smallTitleArray.size() ? std::optional(smallTitleArray[row]) : std::nullopt,
                                      indexPath.row);
        if (indexPath.row == selectIndex) {
            auto check = std::make_shared<ui::ImageView>(QMMenuIcons::imageNamed(TJPageSettingCell::kCheckImage));
            check->sizeToFit();
            cell->setAccessoryView(check);
        } else {
            // Takes away the mark, or the switch, that a reused cell may still carry.
            cell->setAccessoryView(nullptr);
        }
    } else {
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // With no subtitle the cell falls into its one-line layout; the label is drawn in typeface
        // 0 whatever the user has chosen.
        cell->refreshCellWithTopTitle(largeTitleArray[1].empty() ? std::string() : largeTitleArray[1][0], std::nullopt, 0);
        auto fanTi = ui::Switch::create({0, 0, kSwitchSize.width, kSwitchSize.height});
        fanTi->setOn(isOpenFanTi);
        // The handler is kept by the switch, so a strong reference to the switch would make it own
        // itself, and one to the controller could keep the screen alive. Both are locked when the
        // tap comes, and it is dropped if either is gone.
        std::weak_ptr<TJFontSettingController> weak = std::static_pointer_cast<TJFontSettingController>(shared_from_this());
        std::weak_ptr<ui::Switch> weakSwitch = fanTi;
        fanTi->addTarget(weak, ui::ControlEventTouchUpInside, [weak, weakSwitch](ui::Control&) {
            auto self = weak.lock();
            auto control = weakSwitch.lock();
            if (!self || !control) return;
            self->isOpenFanTi = control->isOn();
            // The reload builds this row again with a new switch, which starts from the flag saved
            // just above.
            self->tableView()->reloadData();
        });
        cell->setAccessoryView(fanTi);
    }
    // Needed after the refresh: a reused cell may go from two lines to one or back, and its frames
    // still fit the old texts.
    cell->updateLayontSettings();
    return cell;
}

void TJFontSettingController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    // A tap on the traditional-characters row changes nothing; that flag moves through the switch
    // alone.
    if (indexPath.section != 0) return;
    selectIndex = indexPath.row;
    // Reloading the whole section clears the old mark and draws the new one in one go.
    table.reloadSections({0}, ui::TableViewRowAnimation::Fade);
}

void TJFontSettingController::leftBtnClicked()
{
    kMainQueue.check();
    // Compared with the store and not with a record of taps: with typeface 1 stored, choosing 2
    // and then 1 again sends nothing.
    const bool changed = selectIndex != static_cast<std::int64_t>(QMCommonManager::readerFontStyle()) ||
                         isOpenFanTi != QMCommonManager::readerFontModeForFanTi();
    if (changed && m_chooseSignal) {
        // The value has to go before the completion, which ends the stream. Both precede the pop,
        // so subscribers get the choice while this screen is still in place.
        m_chooseSignal->sendNext(Choice{selectIndex, isOpenFanTi});
        m_chooseSignal->sendCompleted();
    }
    if (auto navigation = navigationController()) qmPopViewController(*navigation);
}
