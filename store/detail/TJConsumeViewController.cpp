/*
 * Fills the shared spender list with a book's fan-support records. The base class decides when a
 * page is wanted and keeps the records; the code here passes the request to TJBookDetailManager
 * and turns a stored record into a TJFansConsumeTrendCell.
 */
#include "store/detail/TJConsumeViewController.h"

#include "store/detail/TJBookDetailManager.h"
#include "store/detail/TJFansConsumeTrendCell.h"

std::string TJConsumeViewController::rowIdentifier() const { return TJFansConsumeTrendCell::kReuseIdentifier; }

double TJConsumeViewController::rowHeight() const { return TJFansConsumeTrendCell::kHeight; }

void TJConsumeViewController::registerRow(ui::TableView& table)
{
    table.registerClass<TJFansConsumeTrendCell>(TJFansConsumeTrendCell::kReuseIdentifier);
}

// An answer without its record list reaches the failure block, so the base class keeps its page
// counter and rows.
void TJConsumeViewController::requestPage(std::int64_t page, std::function<void(Records)> success,
                                          TJBookDetailManager::Failure failure)
{
    TJBookDetailManager::requestFansConsumeDataFromServerWithBookId(book_id(), page, kPageCount, std::move(success),
                                                                    std::move(failure));
}

std::shared_ptr<ui::TableViewCell> TJConsumeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJFansConsumeTrendCell>(
        table.dequeueReusableCell(TJFansConsumeTrendCell::kReuseIdentifier, path));
    // The cast gives null for a missing cell or one of another class, and a new cell stands in.
    if (!cell) cell = std::make_shared<TJFansConsumeTrendCell>();
    const auto& records = dataArray();
    // A row outside the records still gets a cell, just not filled from a record.
    if (path.row >= 0 && static_cast<size_t>(path.row) < records.size()) cell->refreshCellWithModel(*records[static_cast<size_t>(path.row)]);
    return cell;
}
