#pragma once
// One tab of the search results: the books the server finds for the keyword in one of
// four kinds ("type" 1 to 4), 10 a page, page 0 first, and the guess-you-like books it
// adds under "猜你喜欢". A list ends at a page of fewer than 10 books or with any
// guesses. A keyword that finds nothing shows "抱歉，未找到相关书籍". An answer for
// another keyword than the page's current one is dropped, and the page counter moves
// on only when a page's answer arrives. A row opens the book's detail page; scrolling
// hides the keyboard of the page that holds this tab. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJSubMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The page holding the tabs, which puts its keyboard away when a list scrolls.
class TJSearchResultParent {
public:
    virtual ~TJSearchResultParent() = default;
    virtual void hideKeyBoard() = 0;
};

class TJMoreResultViewController : public TJSubMoreViewController {
public:
    static constexpr const char* kSearchBookListPath = QMServerPaths::kSearchBookList;
    static constexpr int kPageCount = 10;
    static constexpr const char* kCellIdentifier = "QMOneBookTableViewCell";
    static constexpr const char* kEmptyText = "抱歉，未找到相关书籍";
    static constexpr const char* kLikeTitle = "猜你喜欢";

    void setCategoryType(unsigned categoryType) { kMainQueue.check(); m_categoryType = categoryType; }
    unsigned categoryType() const { kMainQueue.check(); return m_categoryType; }
    void setSearch_key(const std::string& key) { kMainQueue.check(); m_searchKey = key; }
    const std::string& search_key() const { kMainQueue.check(); return m_searchKey; }
    // The next page a pull-up asks for.
    long page() const { kMainQueue.check(); return m_page; }

    void viewDidLoad() override;
    void headerRefreshing() override;
    void footerRefreshing() override;
    // Empties the lists and shows the empty page; the requests under way are given up
    // and the next pull-up waits for a new first page.
    void cleanData();
    void getDataFromServerWithPage(long page);

    const std::vector<std::shared_ptr<QMBook>>& books() const { kMainQueue.check(); return m_books; }
    const std::vector<std::shared_ptr<QMBook>>& likeArray() const { kMainQueue.check(); return m_likeArray; }
    std::shared_ptr<QMEveryChapter> chapterFor(const std::string& bookId) const;

    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    std::string className() const override { return "TJMoreResultViewController"; }

private:
    void handleAnswer(long page, const nlohmann::json& data);
    void emptyLists();
    const std::shared_ptr<QMBook>* bookAt(const ui::IndexPath& path) const;

    unsigned m_categoryType = 1;
    std::string m_searchKey;
    long m_page = 0;
    std::vector<std::shared_ptr<QMBook>> m_books;
    std::vector<std::shared_ptr<QMBook>> m_likeArray;
    std::map<std::string, std::shared_ptr<QMEveryChapter>> m_chapterDict;
    bool m_answered = false;
    // Only the answer of the newest request counts: older ones (a pull-down during a
    // pull-up, a request of a list cleaned since) are dropped.
    unsigned m_generation = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"TJMoreResultViewController"};
};
