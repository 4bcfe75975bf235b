/*
 * Keeps one keyword in step between a search bar and four result tabs. Both the keyboard's search
 * key and each text change end in searchResultHandle, which gives the keyword to every tab,
 * empties them and reloads only the current one. The bar sits in the navigation controller's bar,
 * outside this page's own view, so it is added when the page appears and taken out when it
 * disappears. The first keyword must be set before viewDidLoad, which copies it into the tabs.
 */
#include "store/search/TJSearchResultViewController.h"

#include "core/dal/QMSearchDAL.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/Utf16.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "store/search/TJSearchController.h"

namespace {

// Must equal TJSearchController::kHistoryType, or keywords stored here would not show in the
// overlay's history.
constexpr std::int64_t kHistoryType = 2;

} // namespace

const std::vector<std::string>& TJSearchResultViewController::tabTitles()
{
    kMainQueue.check();
    static const std::vector<std::string> titles = {"好评", "最新", "完本", "免费"};
    return titles;
}

void TJSearchResultViewController::viewDidLoad()
{
    kMainQueue.check();
    TJMoreViewController::viewDidLoad();
    setNavigationBarTitle(m_searchKey);
    // Shared, so that copies of the factory count on together. The first page made gets type 1 and
    // the fourth type 4, which fits the titles only if pages are made in tab order.
    auto made = std::make_shared<unsigned>(0);
    const std::string key = m_searchKey;
    setHeaderTitles(tabTitles(), [made, key]() -> std::shared_ptr<TJSubMoreViewController> {
        auto page = std::make_shared<TJMoreResultViewController>();
        page->setCategoryType(++*made);
        page->setSearch_key(key);
        return page;
    });
    headerBtnDidClicked();
}

void TJSearchResultViewController::setNavigationBarTitle(const std::string& title)
{
    kMainQueue.check();
    // 7 points into the bar's 44-point row, under the status band the bar may include.
    auto navigation = navigationController();
    // A bar 64 high gives a row top of 20 and a field at 27; a bar 44 high gives 0 and 7. Without
    // a navigation controller 20 is taken.
    const double rowTop = navigation ? navigation->navigationBar()->frame().size.height - 44 : 20;
    // Starts at 58 and leaves 15 free at the right: on a view 375 wide the field is 302 wide and
    // ends at 360.
    m_searchBar = TJSearchBar::create({58, rowTop + 7, view()->frame().size.width - 73, 30});
    m_searchBar->setBackgroundColor(DefaultColor::defaultNavigationBarDarkColor());
    m_searchBar->setPlaceholder(kPlaceholder);
    m_searchBar->setText(title);
    m_searchBar->setTextColor(ui::Color::white());
    m_searchBar->setPlaceholderColor(ui::Color::white());
    m_searchBar->setFont(UIFontCategory::defaultFontWithSize(13));
    m_searchBar->setAccessibilityIdentifier("result_search_bar");
    // The page owns the bar and the bar owns these hooks, so they hold the page weakly to avoid a
    // cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf] { return std::dynamic_pointer_cast<TJSearchResultViewController>(weakSelf.lock()); };
    m_searchBar->searchButtonClicked = [self](ui::SearchBar& bar) {
        if (auto page = self()) {
            page->searchResultHandle(bar.text(), true);
            bar.resignFirstResponder();
        }
    };
    // A text of exactly 100 units is still searched. For a longer one the tabs keep their last
    // keyword and books until the search key is pressed.
    m_searchBar->textDidChange = [self](ui::SearchBar&, const std::string& text) {
        // A longer text (a paste, a stuck key) is no key to search at every change: a key
        // typed on in it sends no request and copies nothing, costing what it adds.
        if (text::utf16LengthExceeds(text, TJSearchController::kLongestKeyAskedAsTyped)) return;
        if (auto page = self()) page->searchResultHandle(text, false);
    };
    if (navigation) navigation->navigationBar()->addSubview(m_searchBar);
}

void TJSearchResultViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    TJMoreViewController::viewWillAppear(animated);
    if (!m_searchBar) return;
    // Brings the bar back after another screen covered this one, since viewWillDisappear took it
    // out.
    if (auto navigation = navigationController()) navigation->navigationBar()->addSubview(m_searchBar);
}

void TJSearchResultViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    TJMoreViewController::viewWillDisappear(animated);
    if (m_searchBar) m_searchBar->removeFromSuperview();
}

std::shared_ptr<TJMoreResultViewController> TJSearchResultViewController::pageAt(size_t index) const
{
    kMainQueue.check();
    // Null for an index past the tabs, and also for a tab of another class.
    if (index >= dataArray().size()) return nullptr;
    return std::dynamic_pointer_cast<TJMoreResultViewController>(dataArray()[index]);
}

void TJSearchResultViewController::searchResultHandle(const std::string& text, bool saveInLocal)
{
    kMainQueue.check();
    const std::string key = QMTrimWhitespace(text);
    // Blank text returns before anything is stored or emptied, so clearing the field leaves the
    // last results standing.
    if (key.empty()) return;
    if (saveInLocal) QMSearchDAL::updateSearchModelWithString(key, kHistoryType);
    m_searchKey = key;
    // Every tab, not just the current one, still holds the former keyword's books and would show
    // them when chosen.
    for (size_t i = 0; i < dataArray().size(); ++i) {
        if (auto page = pageAt(i)) {
            page->setSearch_key(key);
            page->cleanData();
        }
    }
    // The sign is tested before the cast, as a negative index would turn into a huge size_t.
    auto current = currentIndex() >= 0 ? pageAt(static_cast<size_t>(currentIndex())) : nullptr;
    if (!current) return;
    current->headerRefreshing();
    // Row 0 may not exist, as the lists were emptied just above.
    if (current->tableView()->numberOfRowsInSection(0) > 0)
        current->tableView()->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
}

void TJSearchResultViewController::hideKeyBoard()
{
    kMainQueue.check();
    if (m_searchBar) m_searchBar->resignFirstResponder();
}
