/*
 * Fills a horizontal strip with one tile per book and relays tile taps to the cell's delegate. The
 * scroll view is made on the first refresh and kept, while the tiles are rebuilt on each refresh.
 * Refreshing needs a cell owned by a shared_ptr, since the tiles point back to it weakly.
 */
#include "store/recommend/QMScrollTableViewCell.h"

#include "platform/foundation/Device.h"

QMScrollTableViewCell::QMScrollTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

double QMScrollTableViewCell::rowHeight() { kMainQueue.check(); return ns::Device::current().isPad() ? 170 : 150; }

double QMScrollTableViewCell::pitch() { kMainQueue.check(); return ns::Device::current().screenWidth() > 320 ? 100 : 90; }

void QMScrollTableViewCell::refreshScrollCellWithDataArray(const std::vector<std::shared_ptr<QMBaseBook>>& books,
                                                           const ui::IndexPath& path)
{
    kMainQueue.check();
    indexPath = path;
    refreshScrollCellWithDataArray(books);
}

void QMScrollTableViewCell::refreshScrollCellWithDataArray(const std::vector<std::shared_ptr<QMBaseBook>>& books)
{
    kMainQueue.check();
    if (!bottomScrollView) {
        const ui::Rect bounds = this->bounds();
        // A cell that has no width yet falls back to the screen's width.
        bottomScrollView = ui::ScrollView::create(
            {0, 0, bounds.size.width > 0 ? bounds.size.width : ns::Device::current().screenWidth(), rowHeight()});
        bottomScrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        bottomScrollView->setShowsHorizontalScrollIndicator(false);
        bottomScrollView->setShowsVerticalScrollIndicator(false);
        bottomScrollView->setAccessibilityIdentifier("recommend_strip");
        contentView()->addSubview(bottomScrollView);
    }
    // Works on a copy of the list, because removing a tile changes the scroll view's own list.
    const auto tiles = bottomScrollView->subviews();
    for (const auto& tile : tiles) tile->removeFromSuperview();

    // With 75-point covers a pitch of 100 leaves gaps of 25 points and a pitch of 90 leaves 15.
    // Ten books at 100 make the content 1015 points wide.
    const double p = pitch();
    const double margin = sideMargin();
    bottomScrollView->setContentSize({p * static_cast<double>(books.size()) + 15, 150});
    // A reused cell would otherwise keep the previous strip's scroll position.
    bottomScrollView->setContentOffset({0, 0});
    const ui::Size cover = QMScrollOneBookView::coverSize();
    std::weak_ptr<QMScrollOneBookViewDelegate> self =
        std::static_pointer_cast<QMScrollTableViewCell>(shared_from_this());
    for (size_t i = 0; i < books.size(); ++i) {
        auto tile = QMScrollOneBookView::create({p * static_cast<double>(i) + margin, 15, cover.width, cover.height}, books[i]);
        // The tag reaches the delegate unchanged as antIndex: the third book reports 102, so a
        // receiver subtracts kTileTagBase to get position 2.
        tile->setTag(kTileTagBase + static_cast<int>(i));
        tile->clickBookDelete = self;
        bottomScrollView->addSubview(tile);
    }
}

void QMScrollTableViewCell::transferBook(const std::shared_ptr<QMBaseBook>& book, long antIndex)
{
    kMainQueue.check();
    auto target = delegate.lock();
    if (!target) return;
    if (indexPath)
        target->didSelectedBookWithBook(book, antIndex, *indexPath);
    else
        target->didSelectedBookWithBook(book, antIndex);
}
