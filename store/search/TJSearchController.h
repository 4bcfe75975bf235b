#pragma once
// The search overlay of the tab frame: before anything is typed its table shows the hot
// search keys as a key cloud and the reader's search history (newest first) with
// "清空搜索历史"; while text is typed it shows the opener's keyword suggestions. A tapped
// history key or suggestion is searched and stored as history; a hot key is searched
// only. The book-wish strip at the bottom opens the feedback screen. The table is reloaded
// whenever it changes between its two modes, so a row always comes from the list the
// table shows. Hot keys are read once per overlay, the history on every opening. Main
// queue only.
#include "store/search/CustomSearchController.h"
#include "store/search/TJFeedBackView.h"
#include "store/search/TJHotKeyView.h"

#include <optional>
#include <string>
#include <vector>

class TJSearchController : public CustomSearchController {
public:
    static constexpr const char* kHotKeyTitle = "搜索热词";
    static constexpr const char* kHistoryTitle = "搜索历史";
    static constexpr const char* kCleanHistoryTitle = "清空搜索历史";
    static constexpr std::int64_t kHotKeyType = 1;
    static constexpr std::int64_t kHistoryType = 2;
    // The longest key (UTF-16 units) asked of the server as it is typed, for suggestions
    // or results: no key the server suggests is longer, and a longer text (a paste, a
    // stuck key) typed on would send a request per key. The search key searches any.
    static constexpr std::size_t kLongestKeyAskedAsTyped = 100;

    static std::shared_ptr<TJSearchController> initWithParentViewController(
        const std::shared_ptr<CustomNavigationBarView>& bar)
    {
        return CustomSearchController::create<TJSearchController>(bar);
    }

    void showTempSearchController() override;
    // The suggestions for the text now typed (nothing: none).
    void reloadTableViewWithResultArray(const std::optional<std::vector<std::string>>& results);
    void gotoSearchDetailVCWithKey(const std::string& key);
    void saveHistorySring(const std::string& key);
    void cleanSearchHistory();

    // The search bar's trimmed text is not empty: the table is (or is about to be) in
    // suggestion mode.
    bool didBeginSearch() const { return !trimmedTextView().empty(); }
    // The mode the table shows now.
    bool tableShowsSuggestions() const { return m_tableSuggestionMode; }
    const std::optional<std::vector<std::string>>& hotKeyArray() const { return m_hotKeyArray; }
    const std::optional<std::vector<std::string>>& resultArray() const { return m_resultArray; }
    const std::shared_ptr<TJHotKeyView>& hotKeyView() const { return m_hotKeyView; }
    const std::shared_ptr<TJFeedBackView>& feedbackView() const { return m_feedbackView; }

    void searchBarTextDidChange(const std::string& searchText) override;

    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    double heightForFooterInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

private:
    // Reloads the table in the mode of the text now typed.
    void reloadTable();
    std::shared_ptr<ui::View> sectionTitleView(const std::string& title, bool withGap);

    std::optional<std::vector<std::string>> m_hotKeyArray;
    std::optional<std::vector<std::string>> m_resultArray;
    std::shared_ptr<TJHotKeyView> m_hotKeyView;
    std::shared_ptr<TJFeedBackView> m_feedbackView;
    bool m_tableSuggestionMode = false;
};
