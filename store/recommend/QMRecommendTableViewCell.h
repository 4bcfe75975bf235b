#pragma once
// One module of books on a channel page (and the book detail page's related works): an
// inner, non-scrolling table under the 10 points its owner keeps above it, with the
// 48-point module header, the first block (a featured book or a cover strip) and one
// row per book of the second block. A book tap sends the channel's usage event (on a
// channel page) and opens the book's detail page; the header's right button opens the
// module's whole list or moves the tab to the male or fan-fiction page, unless a
// delegate takes it over. Owns the inner table and header. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "store/recommend/QMRecommendHeaderView.h"
#include "store/recommend/QMRecommendModel.h"
#include "store/recommend/QMScrollTableViewCell.h"

#include <memory>

class QMRecommendTableViewCellDelegate {
public:
    virtual ~QMRecommendTableViewCellDelegate() = default;
    virtual void headerViewRightDidSelected() = 0;
};

class QMRecommendTableViewCell : public TJBaseCell,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public QMRecommendHeaderViewDelegate,
                                 public QMScrollTableViewCellDelegate {
public:
    static constexpr double kTopBand = 10;

    explicit QMRecommendTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                      std::string reuseIdentifier = {});

    // The first block's height: 130 (tablet 150) for a featured book, 150 (tablet 170)
    // for a strip, else 0.
    static double firstBlockHeight(const QMMainRecommend& module);
    // The second block's height: 44 per text row, 105 per description row.
    static double secondBlockHeight(const QMMainRecommend& module);

    void refreshRecommendCellWith(std::shared_ptr<QMMainRecommend> module,
                                  const std::shared_ptr<ui::ViewController>& viewController);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    double heightForFooterInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    using QMScrollTableViewCellDelegate::didSelectedBookWithBook;
    void didSelectedBookWithBook(const std::shared_ptr<QMBaseBook>& book, long index) override;
    void headerRightBtnClicked(std::uint64_t rightBtnType) override;

    void layoutSubviews() override;

    std::weak_ptr<QMRecommendTableViewCellDelegate> delegate;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<QMRecommendHeaderView> headerView;
    std::shared_ptr<QMMainRecommend> model;
    std::weak_ptr<ui::ViewController> viewController;

    std::string className() const override { return "QMRecommendTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMRecommendTableViewCell"};
};
