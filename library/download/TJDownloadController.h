#pragma once
// The download screen ("下载管理"): every book of the reader's shelves that is not wholly
// downloaded yet, in shelf order, one row each with a start/stop button and the
// percentage fetched. It drives the whole-book download and is that manager's delegate
// while it is shown; leaving only clears the delegate, so downloads go on. The list is
// built once when the screen loads. Main queue only.
#include "core/model/QMBook.h"
#include "frame/kit/TJTableviewController.h"
#include "library/TJDownloadManagerDelegate.h"
#include "library/download/DownloadBookList.h"
#include "library/download/QMDownloadDelegate.h"
#include "platform/foundation/MainQueueChecker.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TJDownloadController : public TJTableviewController,
                             public TJDownloadManagerDelegate,
                             public QMDownloadDelegate {
public:
    static constexpr const char* kCellIdentifier = downloadlist::kCellIdentifier;
    static constexpr double kRowHeight = downloadlist::kRowHeight;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::vector<std::shared_ptr<QMBook>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    const std::map<std::string, int>& indexDict() const { kMainQueue.check(); return m_indexDict; }

    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // QMDownloadDelegate
    void startDownloadnBook(const ui::IndexPath& indexPath) override;
    void stopDownloadBook(const ui::IndexPath& indexPath) override;

    // TJDownloadManagerDelegate
    void tjDownloadDidCachedChapter(const QMEveryChapter& chapter, double progress) override;
    void tjDownloadDidFinishedCacheBook(const std::string& bookId) override;
    void tjDownloadDidCancelDownloadBook(const std::string& bookId) override;
    void tjDownloadDidStartDownloadBook(const std::string& bookId) override;

    std::string className() const override { return "TJDownloadController"; }

private:
    // The book of a row, empty when the row is not listed.
    std::shared_ptr<QMBook> bookAtRow(int row) const;
    void reloadRowOfBook(const std::string& bookId);

    std::vector<std::shared_ptr<QMBook>> m_dataArray;
    std::map<std::string, int> m_indexDict;
    static constexpr ns::MainQueueChecker kMainQueue{"TJDownloadController"};
};
