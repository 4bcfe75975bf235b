#pragma once
// The five-tab frame: recommendations, rankings, the shelf (selected at start), discover
// and the personal centre, with the drawn bar's title and search button, the red dot on
// the fifth tab (its state lives in the stored flags) and the search overlay with its
// suggestions. Owns the dot, the overlay and a "have_new_message" observation; main thread.
#include "core/net/QMServerPaths.h"
#include "store/search/TJSearchController.h"
#include "frame/root/TJTabBarController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HTTPClient.h"

class QMTabBarController : public TJTabBarController, public CustomSearchControllerDelegate {
public:
    static constexpr size_t kShelfTabIndex = 2;
    static constexpr size_t kPersonalTabIndex = 4;
    static constexpr const char* kSearchImageName = "nav_search";
    static constexpr const char* kSearchKeysPath = QMServerPaths::kSearchKeys;
    static constexpr double kRedDotSize = 7;

    struct TabSpec {
        const char* title;
        const char* normalImage;
        const char* selectedImage;
    };
    static const std::array<TabSpec, 5>& tabSpecs();

    // The five tab screens, in order, in a new tab frame (not loaded yet).
    static std::shared_ptr<QMTabBarController> create();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void tabBarDidSelectItem(ui::TabBar& tabBar, const ui::TabBarItem::Ptr& item) override;

    // Hides the dot and remembers that the fifth tab was opened.
    void hideRedView() override;
    void rightBtnClicked() override;
    void searchControllerSearchKeyword(CustomSearchController& controller, const std::string& keyword) override;
    void searchControllerConfirmSearchKey(CustomSearchController& controller, const std::string& key) override;

    const ui::View::Ptr& messageRedView() const { return m_messageRedView; }
    const std::shared_ptr<TJSearchController>& searchController() const { return m_searchController; }
    // Where the dot's centre goes for the current device (on a tablet, from the laid-out
    // frame of the last tab).
    ui::Point redDotCenter();

    std::string className() const override { return "QMTabBarController"; }

private:
    void setUpItems();
    void setUpRedDot();
    // The stored-flag rule for the dot at start.
    static bool redDotHiddenAtStart();

    ui::View::Ptr m_messageRedView;
    std::shared_ptr<TJSearchController> m_searchController;
    ns::ObserverToken m_newMessageObserver;
    std::shared_ptr<net::HTTPTask> m_keysTask;
};
