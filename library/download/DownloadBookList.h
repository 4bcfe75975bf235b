#pragma once
// What both download screens list and how a row shows a book: the reader's shelf books
// not yet wholly downloaded, in shelf order, and a row's cell filled from a book, its
// progress and whether it is downloading. The screens differ only in where the progress
// and the state come from. Main queue only.
#include "core/model/QMBook.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class QMDownloadTableViewCell;
class QMDownloadDelegate;

namespace downloadlist {

inline constexpr const char* kCellIdentifier = "QMDownloadTableViewCell";
inline constexpr double kRowHeight = 55;

// Every book of the signed-in reader's shelves that is not wholly downloaded yet.
std::vector<std::shared_ptr<QMBook>> booksNotYetDownloaded();

// The book of `row`, or nothing for a row the list does not hold.
std::shared_ptr<QMBook> bookAtRow(const std::vector<std::shared_ptr<QMBook>>& books, int row);

// The row's cell for `book` at `indexPath`: done at a progress of 1, else downloading or
// stopped; taps go to `delegate`. The cell as dequeued when it is none of ours or the
// row holds no book.
std::shared_ptr<ui::TableViewCell> rowCell(ui::TableView& table, const ui::IndexPath& indexPath,
                                           const std::shared_ptr<QMBook>& book,
                                           const std::shared_ptr<QMDownloadDelegate>& delegate, double progress,
                                           bool downloading);

} // namespace downloadlist
