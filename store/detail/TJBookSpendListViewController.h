#pragma once
// What the two lists of a book's spenders share, the fans ranking and the fan support:
// a plain table of the book's records loaded fifteen at a time, with pull-down refresh
// and pull-up loading; a row opens the homepage of its reader. The page counter moves
// on only when a page with records arrives, so a pull-up after a failed or an empty one
// asks for the same page again; an empty page says "没有更多数据" and leaves the footer
// ready. Subclasses give the title, the request and the row. Main queue only.
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "store/detail/TJBookDetailManager.h"
#include "store/detail/TJRichReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJBookSpendListViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr const char* kNoMoreToast = "没有更多数据";

    const std::string& book_id() const { kMainQueue.check(); return m_bookId; }
    void setBook_id(std::string bookId) { kMainQueue.check(); m_bookId = std::move(bookId); }

    void viewDidLoad() override;

    // Pull-down: page 0, replacing the list when it arrives.
    void headerRefreshing();
    // Pull-up: the next page, appended.
    void footerRefreshing();
    void requestDataFromServerWithPage(std::int64_t page);

    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const ui::RefreshHeader::Ptr& header() const { kMainQueue.check(); return m_header; }
    const ui::RefreshFooter::Ptr& footer() const { kMainQueue.check(); return m_footer; }
    const std::vector<std::shared_ptr<TJRichReader>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    // The page the next pull-up asks for.
    std::int64_t page() const { kMainQueue.check(); return m_page; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

protected:
    using Records = std::vector<std::shared_ptr<TJRichReader>>;
    virtual std::string screenTitle() const = 0;
    virtual std::string rowIdentifier() const = 0;
    virtual double rowHeight() const = 0;
    virtual void registerRow(ui::TableView& table) = 0;
    // One page of the book's records; exactly one of the blocks runs (the failure with the
    // detail client's failure).
    virtual void requestPage(std::int64_t page, std::function<void(Records)> success, TJBookDetailManager::Failure failure) = 0;

private:
    void endRefreshing();

    std::string m_bookId;
    std::shared_ptr<ui::TableView> m_tableView;
    ui::RefreshHeader::Ptr m_header;
    ui::RefreshFooter::Ptr m_footer;
    std::vector<std::shared_ptr<TJRichReader>> m_dataArray;
    std::int64_t m_page = 0;
    bool m_loading = false;
    // Answers of an older request (a pull-down during a pull-up) are dropped.
    unsigned m_generation = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookSpendListViewController"};
};
