/*
 * Shows one recommendation module inside a single list row by nesting a table in the cell.
 * refreshRecommendCellWith stores the module and reloads that table, which then asks this cell, as
 * its data source and delegate, for the header, heights and rows. An optional first block takes
 * row 0 and the second block's books follow it, so the methods that count, measure, fill and
 * select rows must agree on that offset. Taps on books open the detail page, while the header's
 * right button goes to the cell's delegate if there is one and otherwise opens a list or switches
 * the channel.
 */
#include "store/recommend/QMRecommendTableViewCell.h"

#include "core/app/TJEventAnalytics.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"
#include "store/recommend/QMDescriptionSpreadTableViewCell.h"
#include "store/recommend/QMRecommendBaseController.h"
#include "store/recommend/QMRecommendViewController.h"
#include "store/recommend/QMWordSpreadTableViewCell.h"

namespace {

// Names shared by registration and dequeuing; a name that differs between the two would leave its
// rows without their cell.
constexpr const char* kScrollCell = "QMScrollTableViewCell";
constexpr const char* kDescriptionCell = "QMDescriptionSpreadTableViewCell";
constexpr const char* kWordCell = "QMWordSpreadTableViewCell";
constexpr const char* kOneBookCell = "QMOneBookTableViewCell";

} // namespace

// The inner table is not made here: it needs shared_from_this(), which cannot be used until a
// shared pointer owns the cell.
QMRecommendTableViewCell::QMRecommendTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

// Goes by the block's kind and not by its books, so a strip with an empty firstArray still takes
// its 170 or 150 points.
double QMRecommendTableViewCell::firstBlockHeight(const QMMainRecommend& module)
{
    kMainQueue.check();
    switch (module.firstModuleType) {
    case QMMainRecommend::kFirstOneBook: return layout::isPad() ? 150 : 130;
    case QMMainRecommend::kFirstStrip: return layout::isPad() ? 170 : 150;
    default: return 0;
    }
}

// Must equal the sum of what heightForRowAtIndexPath gives for these rows: four text rows are four
// times the text row's kRowHeight.
double QMRecommendTableViewCell::secondBlockHeight(const QMMainRecommend& module)
{
    kMainQueue.check();
    const auto rows = static_cast<double>(module.secondArray.size());
    switch (module.secondModuleType) {
    case QMMainRecommend::kSecondWords: return rows * QMWordSpreadTableViewCell::kRowHeight;
    case QMMainRecommend::kSecondDescriptions: return rows * QMDescriptionSpreadTableViewCell::kRowHeight;
    default: return 0;
    }
}

void QMRecommendTableViewCell::refreshRecommendCellWith(std::shared_ptr<QMMainRecommend> module,
                                                        const std::shared_ptr<ui::ViewController>& screen)
{
    kMainQueue.check();
    // Runs at the first refresh; later ones reuse the table and just change the module.
    if (!tableView) {
        const ui::Rect bounds = this->bounds();
        // The height is held at 0 or more, as a cell not yet sized can be lower than the band.
        tableView = ui::TableView::create({0, kTopBand, bounds.size.width, std::max(0.0, bounds.size.height - kTopBand)});
        // The table cannot scroll, so rows beyond its frame stay out of reach: the outer row has
        // to be high enough for the header and both blocks.
        tableView->setScrollEnabled(false);
        tableView->setBounces(false);
        // The cell owns the table, so the table gets weak pointers back; strong ones would form a
        // cycle and keep both alive.
        auto self = std::static_pointer_cast<QMRecommendTableViewCell>(shared_from_this());
        setUpListTable(*tableView, std::weak_ptr<ui::TableViewDataSource>(self),
                       std::weak_ptr<ui::TableViewDelegate>(self), {"", false});
        tableView->registerClass<QMScrollTableViewCell>(kScrollCell);
        tableView->registerClass<QMDescriptionSpreadTableViewCell>(kDescriptionCell);
        tableView->registerClass<QMWordSpreadTableViewCell>(kWordCell);
        tableView->registerClass<QMOneBookTableViewCell>(kOneBookCell);
        contentView()->addSubview(tableView);
    }
    // The module must be in place before reloadData(), whose callbacks read it.
    model = std::move(module);
    viewController = screen;
    tableView->reloadData();
}

void QMRecommendTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCell::layoutSubviews();
    // The inner table follows the row's size, under the owner's band.
    const ui::Rect bounds = this->bounds();
    // Same frame as at creation, when the cell may not have had its final size. Before the first
    // refresh there is no table to place.
    if (tableView) tableView->setFrame({0, kTopBand, bounds.size.width, std::max(0.0, bounds.size.height - kTopBand)});
}

int QMRecommendTableViewCell::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    if (!model) return 0;
    // The first block counts as one row by its kind alone, even if firstArray is empty: a featured
    // book with five text rows gives 6.
    return static_cast<int>(model->secondArray.size()) + (model->firstModuleType != QMMainRecommend::kFirstNone ? 1 : 0);
}

double QMRecommendTableViewCell::heightForHeaderInSection(ui::TableView&, int) { return QMRecommendHeaderView::kHeight; }

double QMRecommendTableViewCell::heightForFooterInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::View> QMRecommendTableViewCell::viewForHeaderInSection(ui::TableView&, int)
{
    kMainQueue.check();
    // One header view serves all reloads. Its delegate is weak because the cell owns it, and its
    // indexPath stays unset, so taps arrive through headerRightBtnClicked with the button's kind.
    if (!headerView) {
        headerView = std::make_shared<QMRecommendHeaderView>(
            ui::Rect{0, 0, ns::Device::current().screenWidth(), QMRecommendHeaderView::kHeight});
        headerView->delegate = std::weak_ptr<QMRecommendHeaderViewDelegate>(
            std::static_pointer_cast<QMRecommendTableViewCell>(shared_from_this()));
    }
    // Refreshed at each request, so a reused cell shows the new module's title and button.
    if (model) headerView->refreshHeaderViewWithTitle(QMSafeString(model->moduleTitle), QMSafeString(model->moduleDescription), model->rightBtnType);
    return headerView;
}

double QMRecommendTableViewCell::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    if (!model) return 0;
    // Row 0 belongs to the first block when there is one; otherwise it is the second block's first
    // row and is measured below.
    if (path.row == 0 && model->firstModuleType != QMMainRecommend::kFirstNone) return firstBlockHeight(*model);
    switch (model->secondModuleType) {
    case QMMainRecommend::kSecondWords: return QMWordSpreadTableViewCell::kRowHeight;
    case QMMainRecommend::kSecondDescriptions: return QMDescriptionSpreadTableViewCell::kRowHeight;
    default: return 0;
    }
}

std::shared_ptr<ui::TableViewCell> QMRecommendTableViewCell::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path)
{
    kMainQueue.check();
    // Here and below, a row that cannot be filled gets a blank cell, so the table is always handed
    // a cell.
    if (!model) return ui::TableViewCell::create();
    const bool hasFirst = model->firstModuleType != QMMainRecommend::kFirstNone;
    if (path.row == 0 && hasFirst) {
        if (model->firstModuleType == QMMainRecommend::kFirstStrip) {
            auto cell = std::dynamic_pointer_cast<QMScrollTableViewCell>(table.dequeueReusableCell(kScrollCell, path));
            if (!cell) return ui::TableViewCell::create();
            // Set again at each dequeue, because the strip cell handed out may be new or reused.
            cell->delegate = std::weak_ptr<QMScrollTableViewCellDelegate>(
                std::static_pointer_cast<QMRecommendTableViewCell>(shared_from_this()));
            cell->refreshScrollCellWithDataArray(model->firstArray);
            return cell;
        }
        // With a first block that is no strip, a featured book is what remains.
        auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table.dequeueReusableCell(kOneBookCell, path));
        if (!cell || model->firstArray.empty()) return ui::TableViewCell::create();
        cell->refreshOneBookCellWithModel(*model->firstArray.front(), nullptr, QMOneBookTableViewCell::kTotalClick, path);
        return cell;
    }
    // Turns the row into an index of secondArray: row 3 is entry 2 below a first block and entry 3
    // without one. The range test that follows guards the unchecked access to the array.
    const long entry = path.row - (hasFirst ? 1 : 0);
    if (entry < 0 || entry >= static_cast<long>(model->secondArray.size())) return ui::TableViewCell::create();
    const QMBaseBook& book = *model->secondArray[static_cast<size_t>(entry)];
    if (model->secondModuleType == QMMainRecommend::kSecondDescriptions) {
        auto cell = std::dynamic_pointer_cast<QMDescriptionSpreadTableViewCell>(table.dequeueReusableCell(kDescriptionCell, path));
        if (!cell) return ui::TableViewCell::create();
        cell->refreshDescriptionCellWithModel(book);
        return cell;
    }
    if (model->secondModuleType == QMMainRecommend::kSecondWords) {
        auto cell = std::dynamic_pointer_cast<QMWordSpreadTableViewCell>(table.dequeueReusableCell(kWordCell, path));
        if (!cell) return ui::TableViewCell::create();
        cell->refreshWordCellWithModel(book);
        return cell;
    }
    // Reached when the second block's kind is none although secondArray holds books.
    return ui::TableViewCell::create();
}

void QMRecommendTableViewCell::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    // Comes before the checks, so the row does not stay selected when nothing opens.
    table.deselectRowAtIndexPath(path, true);
    if (!model) return;
    const bool hasFirst = model->firstModuleType != QMMainRecommend::kFirstNone;
    if (path.row == 0 && hasFirst) {
        // The strip takes its own taps.
        if (model->firstModuleType == QMMainRecommend::kFirstOneBook && !model->firstArray.empty())
            didSelectedBookWithBook(model->firstArray.front(), 0);
        // Row 0 ends here even if nothing opened, as it has no entry in secondArray.
        return;
    }
    const long entry = path.row - (hasFirst ? 1 : 0);
    if (model->secondModuleType == QMMainRecommend::kSecondNone || entry < 0 ||
        entry >= static_cast<long>(model->secondArray.size()))
        return;
    // The reported index is the table row, not the entry: the first book below a featured one is
    // reported as 1.
    didSelectedBookWithBook(model->secondArray[static_cast<size_t>(entry)], path.row);
}

void QMRecommendTableViewCell::didSelectedBookWithBook(const std::shared_ptr<QMBaseBook>& book, long index)
{
    kMainQueue.check();
    // A book naming no id (a featured book the answer left out) opens nothing.
    auto screen = viewController.lock();
    // The screen is held weakly and may be gone by the time of the tap.
    if (!screen || !book || QMSafeString(book->book_id).empty()) return;
    // The event needs the page's urlTYpe, so other screens send none; the detail page opens either
    // way.
    if (auto page = std::dynamic_pointer_cast<QMRecommendBaseController>(screen)) {
        TJEventAnalytics::tj_event(QMRecommendBaseController::eventName(TJEventAnalytics::kRecommendClick, page->urlTYpe),
                                   {{"title", model ? QMSafeString(model->moduleTitle) : std::string()},
                                    {"book_name", QMSafeString(book->book_name)},
                                    {"index", std::to_string(index)}});
    }
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString(book->book_id));
    if (auto navigation = screen->navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}

void QMRecommendTableViewCell::headerRightBtnClicked(std::uint64_t rightBtnType)
{
    kMainQueue.check();
    // An owner takes over completely: it is not told the button's kind, and nothing below runs.
    if (auto owner = delegate.lock()) {
        owner->headerViewRightDidSelected();
        return;
    }
    auto screen = viewController.lock();
    if (!screen || !model) return;
    switch (rightBtnType) {
    case QMMainRecommend::kRightMore: {
        auto list = std::make_shared<QMCategoryBookViewController>();
        auto page = std::dynamic_pointer_cast<QMRecommendBaseController>(screen);
        // False also when the screen is not a QMRecommendBaseController.
        const bool fromMale = page && page->urlTYpe == QMRecommendBaseController::kMaleType;
        // The two fixed modules are known by their titles.
        if (model->moduleTitle == QMMainRecommend::kNewBooksTitle || model->moduleTitle == QMMainRecommend::kUpdatedBooksTitle) {
            list->setNavTitle(QMSafeString(model->moduleTitle));
            // The list's type tells which books it shows: 3 for new, 2 for updated, and 1 for a
            // server module, which also needs its module_id. A module without a title matches
            // neither fixed one and takes the last way.
            list->setVcType(model->moduleTitle == QMMainRecommend::kNewBooksTitle ? 3 : 2);
            list->setIsFromMaleVC(fromMale);
        } else {
            list->setNavTitle(QMSafeString(model->moduleTitle));
            list->setVcType(1);
            list->setModule_id(std::to_string(model->module_id));
        }
        if (auto navigation = screen->navigationController()) navigation->pushViewController(list, ui::Animated::Yes);
        break;
    }
    case QMMainRecommend::kRightMale:
    case QMMainRecommend::kRightFanFiction:
        // The kind doubles as the index: kRightMale passes 1 and kRightFanFiction 2. If the parent
        // is no QMRecommendViewController, the tap does nothing.
        if (auto container = std::dynamic_pointer_cast<QMRecommendViewController>(screen->parentViewController()))
            container->adjustCurrentVCOrderWithIndex(static_cast<int>(rightBtnType));
        break;
    default:
        break;
    }
}
