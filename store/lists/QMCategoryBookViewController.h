#pragma once
// A server book list shown page by page, of one of four kinds chosen by vcType before
// the view loads: 0 a list the editors made ("book/get_book_list" by list id), 1 the
// whole list of one recommendation module ("bookcity/get_module_more_list" by module id:
// one request of page 0, no refresh controls), 2 and 3 the store's recently updated and
// recently added books ("bookcity/get_filter_book_list", ordered by "uptime" or
// "newtime", from the male channel or not) with a filter button that opens the picker;
// a filter chosen there stays in force for every later request. Pages hold 10 books,
// page 0 first; a pull-down restarts at page 0, a pull-up asks for the next page. The
// page counter moves on only when a page's answer arrives, so a failed pull-up asks for
// the same page again; an empty page shows the toast and leaves the footer ready. A
// row opens the book's detail page. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJSubMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "store/search/SelectReaderLovedViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMCategoryBookViewController : public TJSubMoreViewController, public SelectReaderLovedViewControllerDelegate {
public:
    static constexpr const char* kBookListPath = QMServerPaths::kBookList;
    static constexpr const char* kModuleMoreListPath = QMServerPaths::kModuleMoreList;
    static constexpr const char* kFilterBookListPath = QMServerPaths::kFilterBookList;
    static constexpr int kPageCount = 10;
    static constexpr const char* kCellIdentifier = "QMOneBookTableViewCell";
    static constexpr const char* kEmptyText = "很抱歉，没有搜索到您需要的小说";
    static constexpr const char* kNoMoreToast = "没有更多数据";
    static constexpr const char* kFilterImageName = "Nav_Screening";

    void setNavTitle(const std::string& navTitle) { kMainQueue.check(); m_navTitle = navTitle; }
    const std::string& navTitle() const { kMainQueue.check(); return m_navTitle; }
    void setVcType(int vcType) { kMainQueue.check(); m_vcType = vcType; }
    int vcType() const { kMainQueue.check(); return m_vcType; }
    void setList_id(const std::string& listId) { kMainQueue.check(); m_list_id = listId; }
    const std::string& list_id() const { kMainQueue.check(); return m_list_id; }
    void setModule_id(const std::string& moduleId) { kMainQueue.check(); m_module_id = moduleId; }
    const std::string& module_id() const { kMainQueue.check(); return m_module_id; }
    void setIsFromMaleVC(bool fromMale) { kMainQueue.check(); m_isFromMaleVC = fromMale; }
    bool isFromMaleVC() const { kMainQueue.check(); return m_isFromMaleVC; }

    // The request path of a kind ("" for an unknown kind).
    static std::string pathForKind(int vcType);
    // Kinds 2 and 3 can be filtered.
    bool hasFilter() const { kMainQueue.check(); return m_vcType == 2 || m_vcType == 3; }

    void viewDidLoad() override;
    void headerRefreshing() override;
    void footerRefreshing() override;
    // Opens the picker in its filter mode.
    void rightBtnClicked() override;
    // The picker's choice: kept, and the list restarts at page 0 with it.
    void sortWithOrderDict(const std::map<std::string, std::string>& orderDict) override;

    // The books shown, in the server's order, and each one's newest chapter.
    const std::vector<std::shared_ptr<QMBook>>& books() const { kMainQueue.check(); return m_books; }
    const std::vector<std::shared_ptr<QMEveryChapter>>& chapters() const { kMainQueue.check(); return m_chapters; }
    // The page the next pull-up asks for.
    int page() const { kMainQueue.check(); return m_page; }
    const std::optional<std::map<std::string, std::string>>& selectDic() const { kMainQueue.check(); return m_selectDic; }
    // The filter button (kinds 2 and 3 only).
    const std::shared_ptr<ui::Button>& filterButton() const { kMainQueue.check(); return m_filterButton; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "QMCategoryBookViewController"; }

private:
    void setRightBtnWithWithImage();
    void getMessageFromServerWithPage(int page);
    void showEmptyLabel(bool shown);

    std::string m_navTitle;
    int m_vcType = 0;
    std::string m_list_id;
    std::string m_module_id;
    bool m_isFromMaleVC = false;
    std::vector<std::shared_ptr<QMBook>> m_books;
    std::vector<std::shared_ptr<QMEveryChapter>> m_chapters;
    std::optional<std::map<std::string, std::string>> m_selectDic;
    std::shared_ptr<ui::Label> m_noNovelLabel;
    std::shared_ptr<ui::Button> m_filterButton;
    int m_page = 0;
    bool m_pageArrived = false;
    // Answers of an older request (a pull-down during a pull-up) are dropped.
    unsigned m_generation = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"QMCategoryBookViewController"};
};
