#pragma once
// The older download screen ("下载管理"): the same list of shelf books not yet wholly
// downloaded, but with its own queues instead of the whole-book download manager. A start
// fetches the chapters newer than the last stored one, then one chapter text after another
// on the book's operation queue; the progress is the count fetched over the newest
// chapter's position. A stop suspends the book's queue; leaving the screen suspends all.
// No screen opens it. Main queue only (its lists are read and written there).
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/download/DownloadBookList.h"
#include "library/download/QMDownloadDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/TableView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QMDownloadTableViewCell;

class QMDownloadViewController : public SubBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public QMDownloadDelegate {
public:
    static constexpr const char* kTitle = "下载管理";
    static constexpr const char* kCellIdentifier = downloadlist::kCellIdentifier;
    static constexpr const char* kNetworkLostToast = "网络连接已断开";
    static constexpr const char* kDataQueueLabel = "com.data.queue";
    static constexpr const char* kCatalogueQueueLabel = "com.catalogue.queue";
    static constexpr double kRowHeight = downloadlist::kRowHeight;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::vector<std::shared_ptr<QMBook>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    const std::map<std::string, bool>& downflagDict() const { kMainQueue.check(); return m_downflagDict; }
    const std::map<std::string, std::int64_t>& cacheDict() const { kMainQueue.check(); return m_cacheDict; }
    const std::map<std::string, double>& progressDict() const { kMainQueue.check(); return m_progressDict; }
    const std::map<std::string, std::shared_ptr<QMEveryChapter>>& lastestDict() const { kMainQueue.check(); return m_lastestDict; }
    const std::map<std::string, std::shared_ptr<ns::OperationQueue>>& downQueueDict() const { kMainQueue.check(); return m_downQueueDict; }

    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // QMDownloadDelegate
    void startDownloadnBook(const ui::IndexPath& indexPath) override;
    void stopDownloadBook(const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMDownloadViewController"; }

private:
    std::shared_ptr<QMBook> bookAtRow(int row) const;
    // The chapters newer than `position` (a chapter_index text), then their operations.
    void requestNewerChapters(const std::string& bookId, const std::string& position);
    // One operation per chapter, in order, on the book's queue (made on first need).
    void enqueueChapters(const std::string& bookId, const QMEveryChapter::List& chapters);
    // One chapter done (or failed while connected): the count, the progress, the row.
    void chapterFinished(const std::string& bookId);
    void stopBook(const std::string& bookId);
    std::shared_ptr<QMDownloadTableViewCell> visibleCellOfBook(const std::string& bookId) const;

    std::shared_ptr<ui::TableView> m_tableView;
    std::vector<std::shared_ptr<QMBook>> m_dataArray;
    std::map<std::string, bool> m_downflagDict;
    std::map<std::string, std::int64_t> m_cacheDict;
    std::map<std::string, double> m_progressDict;
    std::map<std::string, std::shared_ptr<QMEveryChapter>> m_lastestDict;
    std::map<std::string, std::shared_ptr<ns::OperationQueue>> m_downQueueDict;
    static constexpr ns::MainQueueChecker kMainQueue{"QMDownloadViewController"};
};
