#pragma once
// A paged list of books from the server. Kind 0 is a server book list named by a list
// id ("book/get_book_list" with "list_id", "page" (0 first) and "count" 10), loaded a
// page at a time with pull-to-refresh and load-more. The page counter moves on only
// when a page arrives, and an empty or short page ends the paging, so a failed pull-up
// asks for the same page again. A row opens the book's detail page. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/TJSubMoreViewController.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <vector>

class QMCategoryBookViewController : public TJSubMoreViewController {
public:
    static constexpr const char* kBookListPath = "book/get_book_list";
    static constexpr int kPageCount = 10;
    static constexpr const char* kCellIdentifier = "QMOneBookTableViewCell";
    static constexpr const char* kEmptyText = "很抱歉，没有搜索到您需要的小说";
    static constexpr const char* kNoMoreToast = "没有更多数据";

    void setNavTitle(const std::string& navTitle) { m_navTitle = navTitle; }
    const std::string& navTitle() const { return m_navTitle; }
    void setVcType(int vcType) { m_vcType = vcType; }
    int vcType() const { return m_vcType; }
    void setList_id(const std::string& listId) { m_list_id = listId; }
    const std::string& list_id() const { return m_list_id; }
    // The other kinds (1 a module's whole list by module id, 2 and 3 the recently
    // updated and added books, from the male channel or not) show their title only.
    void setModule_id(const std::string& moduleId) { m_module_id = moduleId; }
    const std::string& module_id() const { return m_module_id; }
    void setIsFromMaleVC(bool fromMale) { m_isFromMaleVC = fromMale; }
    bool isFromMaleVC() const { return m_isFromMaleVC; }

    void viewDidLoad() override;
    void headerRefreshing() override;
    void footerRefreshing() override;

    // The books shown, in the server's order, and each one's newest chapter.
    const std::vector<std::shared_ptr<QMBook>>& books() const { return m_books; }
    const std::vector<std::shared_ptr<QMEveryChapter>>& chapters() const { return m_chapters; }
    // The page the next pull-up asks for.
    int page() const { return m_page; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "QMCategoryBookViewController"; }

private:
    void loadPage(int page);
    void showEmptyLabel(bool shown);

    std::string m_navTitle;
    int m_vcType = 0;
    std::string m_list_id;
    std::string m_module_id;
    bool m_isFromMaleVC = false;
    std::vector<std::shared_ptr<QMBook>> m_books;
    std::vector<std::shared_ptr<QMEveryChapter>> m_chapters;
    std::shared_ptr<ui::Label> m_noNovelLabel;
    int m_page = 0;
    // Answers of an older request (a pull-down during a pull-up) are dropped.
    unsigned m_generation = 0;
};
