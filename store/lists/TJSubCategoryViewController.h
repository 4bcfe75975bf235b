#pragma once
// One tab of the tabbed tag or category list: the books of the tag ("bookcity/
// get_tag_book_list" with `tag`) or of the category ("bookcity/get_category_book_list"
// with `category_index`), of one kind (`type` 1 "好评", 2 "最新", 3 "完本", 4 "免费"), ten a
// page from page 0. The page counter moves on only when a page arrives, so a failed
// pull-up asks for the same page again; a page of fewer than ten ends the paging until
// the next pull-down. An empty list shows "暂无数据". The rows are the books' records (a
// book keyed by an id not of its kind makes none), their ids the inherited dataArray.
// A row opens the book's detail page. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJSubMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TJSubCategoryViewController : public TJSubMoreViewController {
public:
    static constexpr const char* kTagBookListPath = QMServerPaths::kTagBookList;
    static constexpr const char* kCategoryBookListPath = QMServerPaths::kCategoryBookList;
    static constexpr int kPageCount = 10;
    static constexpr const char* kCellIdentifier = "QMOneBookTableViewCell";
    static constexpr const char* kEmptyText = "暂无数据";

    void setCategoryType(std::uint64_t type) { kMainQueue.check(); m_categoryType = type; }
    std::uint64_t categoryType() const { kMainQueue.check(); return m_categoryType; }
    void setCategory_key(std::string key) { kMainQueue.check(); m_categoryKey = std::move(key); }
    const std::string& category_key() const { kMainQueue.check(); return m_categoryKey; }
    void setSubCategoryType(std::uint64_t type) { kMainQueue.check(); m_subCategoryType = type; }
    std::uint64_t subCategoryType() const { kMainQueue.check(); return m_subCategoryType; }
    std::int64_t page() const { kMainQueue.check(); return m_page; }
    // The books listed, in the server's order, and each one's newest chapter (or none).
    const std::vector<std::shared_ptr<QMBook>>& books() const { kMainQueue.check(); return m_books; }
    const std::vector<std::shared_ptr<QMEveryChapter>>& chapterArray() const { kMainQueue.check(); return m_chapterArray; }

    void viewDidLoad() override;
    void headerRefreshing() override;
    void footerRefreshing() override;
    void getDataFromServerWithPage(std::int64_t page);

    int numberOfRowsInSection(ui::TableView&, int) override { kMainQueue.check(); return static_cast<int>(m_books.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJSubCategoryViewController"; }

private:
    void handleAnswer(const nlohmann::json& data, std::int64_t page);

    std::uint64_t m_categoryType = 0;
    std::string m_categoryKey;
    std::uint64_t m_subCategoryType = 1;
    std::int64_t m_page = 0;
    std::vector<std::shared_ptr<QMBook>> m_books;
    std::vector<std::shared_ptr<QMEveryChapter>> m_chapterArray;
    // Answers of an older request (a pull-down during a pull-up) are dropped.
    unsigned m_generation = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"TJSubCategoryViewController"};
};
