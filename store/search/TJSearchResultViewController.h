#pragma once
// The search result page: the books found for one keyword under four tabs ("好评",
// "最新", "完本", "免费"), each a paged list of its own, with a search bar holding the
// keyword in the navigation bar while the page is shown. Typing there searches the
// current tab again at every change; the keyboard's search key also stores the keyword
// as history. A new keyword empties every tab; the others load when next chosen. Owns
// its tabs and its bar; main queue only.
#include "frame/kit/TJMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "store/search/TJMoreResultViewController.h"
#include "store/search/TJSearchBar.h"

#include <memory>
#include <string>

class TJSearchResultViewController : public TJMoreViewController, public TJSearchResultParent {
public:
    static constexpr const char* kPlaceholder = "搜索更多作品或作者";

    // Set before the page loads.
    void setSearch_key(std::string key) { kMainQueue.check(); m_searchKey = std::move(key); }
    const std::string& search_key() const { kMainQueue.check(); return m_searchKey; }
    // The tab titles, in order; tab i asks for type i + 1.
    static const std::vector<std::string>& tabTitles();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Builds the search bar holding `title` instead of a title.
    void setNavigationBarTitle(const std::string& title) override;
    // A new keyword (trimmed; an empty one changes nothing), stored as history when asked.
    void searchResultHandle(const std::string& text, bool saveInLocal);
    void hideKeyBoard() override;

    const std::shared_ptr<TJSearchBar>& searchBar() const { kMainQueue.check(); return m_searchBar; }
    std::shared_ptr<TJMoreResultViewController> pageAt(size_t index) const;

    std::string className() const override { return "TJSearchResultViewController"; }

private:
    std::string m_searchKey;
    std::shared_ptr<TJSearchBar> m_searchBar;
    static constexpr ns::MainQueueChecker kMainQueue{"TJSearchResultViewController"};
};
