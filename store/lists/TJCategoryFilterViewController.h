#pragma once
// The books of one category, page by page, under the filter menu: the reader narrows
// the list by the category's tags, a sort order and four filter groups, and each
// application reloads the list from page 0 with the conditions applied. The page keeps
// its own copy of the conditions taken at each application, so a choice changed in the
// menu but not applied stays out of later pull-ups. The page counter moves on only when
// a page's books arrive, so a failed pull-up asks for the same page again; paging never
// stops (a pull-up past the end asks again). A row opens the book's detail page. Owns
// its menu, table and rows. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMCategory.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/ScopedDisposable.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "store/QMBookListAnswer.h"
#include "store/lists/TJFilterMenuView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TJCategoryFilterViewController : public TJTableviewController, public TJFilterMenuDelegate {
public:
    static constexpr const char* kFilterSearchPath = QMServerPaths::kFilterSearchBookList;
    static constexpr int kPageCount = 10;
    static constexpr double kMenuHeight = 38;
    static constexpr const char* kCellIdentifier = "QMOneBookTableViewCell";
    static constexpr const char* kFilterEvent = "discover_category_filter";

    void setCategory(std::shared_ptr<QMCategory> category) { kMainQueue.check(); m_category = std::move(category); }
    const std::shared_ptr<QMCategory>& category() const { kMainQueue.check(); return m_category; }

    void viewDidLoad() override;
    void headerRefreshing();
    void footerRefreshing();
    void requestFilterDataWithFilterConditions(const nlohmann::json& conditions, std::int64_t page);

    // The menu's delegate.
    std::vector<std::string> tj_filterMenuTagsFromDelegate() override { kMainQueue.check(); return m_tagsArray; }
    void tj_filterMenu(TJFilterMenuView& menu, const nlohmann::json& didSelectedFilterTags) override;

    const std::shared_ptr<TJFilterMenuView>& filterMenu() const { kMainQueue.check(); return m_filterMenu; }
    const std::vector<std::shared_ptr<QMBook>>& bookArray() const { kMainQueue.check(); return m_bookArray; }
    const std::vector<std::shared_ptr<QMEveryChapter>>& chapterArray() const { kMainQueue.check(); return m_chapterArray; }
    const std::vector<std::string>& tagsArray() const { kMainQueue.check(); return m_tagsArray; }
    const nlohmann::json& conditionDict() const { kMainQueue.check(); return m_conditionDict; }
    std::int64_t page() const { kMainQueue.check(); return m_page; }
    // Whether a request of the list is under way.
    bool isLoading() const { kMainQueue.check(); return m_loadingPage.has_value(); }
    const ui::RefreshHeader::Ptr& header() const { kMainQueue.check(); return m_header; }
    const ui::RefreshFooter::Ptr& footer() const { kMainQueue.check(); return m_footer; }

    int numberOfRowsInSection(ui::TableView&, int) override { kMainQueue.check(); return static_cast<int>(m_bookArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJCategoryFilterViewController"; }

private:
    void handleAnswer(const QMBookListAnswer& answer, std::int64_t page);
    // Ends the header's refresh when it runs, else the footer's.
    void endRefreshing();

    std::shared_ptr<QMCategory> m_category;
    std::shared_ptr<TJFilterMenuView> m_filterMenu;
    std::vector<std::shared_ptr<QMBook>> m_bookArray;
    std::vector<std::shared_ptr<QMEveryChapter>> m_chapterArray;
    std::vector<std::string> m_tagsArray;
    nlohmann::json m_conditionDict = nlohmann::json::object();
    std::int64_t m_page = 0;
    ui::RefreshHeader::Ptr m_header;
    ui::RefreshFooter::Ptr m_footer;
    sig::ScopedDisposable m_request;
    // The page the request under way asks for.
    std::optional<std::int64_t> m_loadingPage;
    static constexpr ns::MainQueueChecker kMainQueue{"TJCategoryFilterViewController"};
};
