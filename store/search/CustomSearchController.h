#pragma once
// A search overlay over a screen with a drawn header bar: a bar strip with the search
// bar and "取消" covers the header, a backing view with a keyword table covers the rest
// of the screen. It is no screen of its own: its views go into the header bar's
// controller's view. It reports typing, confirmed keys, cancelling and the start of
// editing to its delegate and follows the keyboard with the table's height. The base
// table lists the recent keys; subclasses give the table their own content. Holds the
// bar and the delegate weakly and owns its views and keyboard observation; main queue only.
#include "frame/kit/CustomNavigationBarView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "store/search/TJSearchBar.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CustomSearchController;

class CustomSearchControllerDelegate {
public:
    virtual ~CustomSearchControllerDelegate() = default;
    // Every change of the text: the text without leading and trailing spaces and tabs.
    virtual void searchControllerSearchKeyword(CustomSearchController& controller, const std::string& keyword) = 0;
    // A key to search for.
    virtual void searchControllerConfirmSearchKey(CustomSearchController& controller, const std::string& key) = 0;
    // After "取消" closed the overlay.
    virtual void searchControllerCancel(CustomSearchController&) {}
    // The search bar began editing.
    virtual void searchControllerBeginSearch(CustomSearchController&) {}
};

class CustomSearchController : public std::enable_shared_from_this<CustomSearchController>,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kPlaceholder = "搜索更多作品或作者";
    static constexpr double kHeaderHeight = 64;
    static constexpr double kBottomStripHeight = 48;
    static constexpr double kCancelWidth = 59;
    static constexpr double kRowHeight = 44;
    static constexpr double kTableAnimation = 0.3;

    // Made with make_shared, then set up with initWithParentViewController.
    CustomSearchController() = default;
    ~CustomSearchController() override = default;
    template <class Controller = CustomSearchController>
    static std::shared_ptr<Controller> create(const std::shared_ptr<CustomNavigationBarView>& bar)
    {
        kMainQueue.check();
        auto controller = std::make_shared<Controller>();
        controller->CustomSearchController::initWithParentViewController(bar);
        return controller;
    }
    // Keeps the bar weakly, builds the views (the backing view goes into the controller's
    // view at once) and observes the keyboard.
    void initWithParentViewController(const std::shared_ptr<CustomNavigationBarView>& bar);

    std::shared_ptr<CustomNavigationBarView> customBar() const { kMainQueue.check(); return m_customBar.lock(); }
    void setDelegate(std::weak_ptr<CustomSearchControllerDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    std::shared_ptr<CustomSearchControllerDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }

    // Puts the overlay on screen (in front) and starts searching.
    virtual void showTempSearchController();
    void startSearch();
    void showRecentTable(bool show);
    // Takes the overlay off the screen.
    void removeSearchController();
    void cancelBtnClicked();
    void resetPlaceholder(const std::string& placeholder);
    void setRecentKeyword(const std::vector<std::string>& keys);

    bool isShowing() const { kMainQueue.check(); return m_showing; }
    const ui::View::Ptr& backView() const { kMainQueue.check(); return m_backView; }
    const ui::View::Ptr& naviBarView() const { kMainQueue.check(); return m_naviBarView; }
    const std::shared_ptr<TJSearchBar>& searchBar() const { kMainQueue.check(); return m_searchBar; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { kMainQueue.check(); return m_cancelBtn; }
    // Made on first show.
    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::vector<std::string>& recentArray() const { kMainQueue.check(); return m_recentArray; }

    // The search bar's news.
    virtual void searchBarTextDidBeginEditing();
    virtual void searchBarTextDidChange(const std::string& searchText);
    virtual void searchBarSearchButtonClicked();

    // The base table: the recent keys in plain rows; a tap reports the key as typed.
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

protected:
    // The keyboard's final frame: the table ends at its top (48 points higher while the
    // keyboard is away, leaving the bottom strip uncovered).
    void keyboardWillChangeFrame(const ns::Notification& notification);
    // The trimmed text of the search bar.
    std::string trimmedText() const;
    // The same, read where it is: valid until the text changes.
    std::string_view trimmedTextView() const;

private:
    void initUI();
    void makeTableView();

    std::weak_ptr<CustomNavigationBarView> m_customBar;
    std::weak_ptr<CustomSearchControllerDelegate> m_delegate;
    ui::View::Ptr m_backView;
    ui::View::Ptr m_naviBarView;
    std::shared_ptr<TJSearchBar> m_searchBar;
    std::shared_ptr<ui::Button> m_cancelBtn;
    std::shared_ptr<ui::TableView> m_tableView;
    std::vector<std::string> m_recentArray;
    ns::ObserverToken m_keyboardObserver;
    bool m_showing = false;
    static constexpr ns::MainQueueChecker kMainQueue{"CustomSearchController"};
};
