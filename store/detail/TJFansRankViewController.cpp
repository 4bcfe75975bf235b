/*
 * Supplies the ranking's part of a paged list: which cell to register, how tall it is, how a page
 * is requested and how a row is filled. Pages come from TJBookDetailManager and go to the base
 * class through the success callback; the rows are then read back through dataArray. A row's place
 * is its index in that array, so the order of the records is the ranking itself.
 */
#include "store/detail/TJFansRankViewController.h"

#include "frame/comment/TJRicherRankCell.h"
#include "core/util/QMSafeString.h"
#include "store/detail/TJBookDetailManager.h"

std::string TJFansRankViewController::placeText(size_t row, const std::string& amount)
{
    return TJRicherRankCell::placeText(row, amount);
}

std::string TJFansRankViewController::rowIdentifier() const { return TJRicherRankCell::kReuseIdentifier; }

double TJFansRankViewController::rowHeight() const { return TJRicherRankCell::kHeight; }

void TJFansRankViewController::registerRow(ui::TableView& table)
{
    table.registerClass<TJRicherRankCell>(TJRicherRankCell::kReuseIdentifier);
}

void TJFansRankViewController::requestPage(std::int64_t page, std::function<void(Records)> success,
                                           TJBookDetailManager::Failure failure)
{
    // The callback's second value, a number, is dropped here; only the fans are passed on.
    TJBookDetailManager::requestFansDataFromServerWithBookId(
        book_id(), page, [success](Records fans, std::int64_t) { success(std::move(fans)); }, std::move(failure));
}

std::shared_ptr<ui::TableViewCell> TJFansRankViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<TJRicherRankCell>(table.dequeueReusableCell(TJRicherRankCell::kReuseIdentifier, path));
    if (!cell) cell = std::make_shared<TJRicherRankCell>();
    const auto& records = dataArray();
    // A row outside the records returns its cell unfilled instead of reading past the end.
    if (path.row >= 0 && static_cast<size_t>(path.row) < records.size()) {
        const auto row = static_cast<size_t>(path.row);
        const auto& fan = records[row];
        cell->refreshCellWithModel(fan->readerModel ? *fan->readerModel : QMBaseModel(), placeText(row, QMSafeString(fan->book_total_qmb)),
                                   row < TJRicherRankCell::kRedRows);
    }
    return cell;
}
