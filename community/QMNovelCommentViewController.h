#pragma once
// The shelf review list "书评区": every book on the logged-in reader's local shelves
// (shelf by shelf, newest read first), each with its cover, facts and number of
// reviews, read again from the database each time the screen comes into view. A row
// opens the book's review area; its write button opens the review writer, and the
// review it posts raises that row's count, stored with the book. Reads local data
// only. Owns its table; main queue only.
#include "core/model/QMBook.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

class QMNovelCommentViewController : public SubBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "书评区";

    static std::shared_ptr<QMNovelCommentViewController> create();
    ~QMNovelCommentViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Rebuilds the list from the shelves and reloads the table.
    void reloadBooks();
    // A review was posted from row `indexPath`: its count goes up by one and is stored.
    void havePostComment(const ui::IndexPath& indexPath);

    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::vector<std::shared_ptr<QMBook>>& dataArray() const { kMainQueue.check(); return m_dataArray; }

    int numberOfRowsInSection(ui::TableView&, int) override { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "QMNovelCommentViewController"; }

private:
    std::shared_ptr<ui::TableView> m_tableView;
    std::vector<std::shared_ptr<QMBook>> m_dataArray;
    ns::ObserverToken m_commentObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"QMNovelCommentViewController"};
};
