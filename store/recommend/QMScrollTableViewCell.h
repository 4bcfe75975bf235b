#pragma once
// A module's cover strip: a horizontal scroll view of cover tiles (tags 100 + position),
// 150 points high (170 on a tablet). A tile's tap goes to a weak delegate with the
// book and the tile's tag, and with the strip's index path when one is set.
// Main queue only.
#include "core/model/QMBaseBook.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "store/recommend/QMScrollOneBookView.h"

#include <memory>
#include <optional>
#include <vector>

class QMScrollTableViewCellDelegate {
public:
    virtual ~QMScrollTableViewCellDelegate() = default;
    // Both optional: the default does nothing.
    virtual void didSelectedBookWithBook(const std::shared_ptr<QMBaseBook>& /*book*/, long /*index*/) {}
    virtual void didSelectedBookWithBook(const std::shared_ptr<QMBaseBook>& /*book*/, long /*index*/,
                                         const ui::IndexPath& /*cellIndexPath*/) {}
};

class QMScrollTableViewCell : public TJBaseCell, public QMScrollOneBookViewDelegate {
public:
    static constexpr int kTileTagBase = 100;

    explicit QMScrollTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   std::string reuseIdentifier = {});

    static double rowHeight();
    // The distance between two tiles: 100 points on screens wider than 320, else 90.
    static double pitch();

    void refreshScrollCellWithDataArray(const std::vector<std::shared_ptr<QMBaseBook>>& books);
    void refreshScrollCellWithDataArray(const std::vector<std::shared_ptr<QMBaseBook>>& books, const ui::IndexPath& path);

    void transferBook(const std::shared_ptr<QMBaseBook>& book, long antIndex) override;

    std::shared_ptr<ui::ScrollView> bottomScrollView;
    std::optional<ui::IndexPath> indexPath;
    std::weak_ptr<QMScrollTableViewCellDelegate> delegate;

    std::string className() const override { return "QMScrollTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMScrollTableViewCell"};
};
