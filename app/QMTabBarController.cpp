/*
 * Builds and runs the five-tab frame. create() matches screens to tabSpecs() by index;
 * viewDidLoad() then dresses the bars, selects the shelf and places the red dot, and
 * tabBarDidSelectItem() keeps title, dot and stored flags in step with the chosen tab. Search text
 * passes through searchControllerSearchKeyword(), which keeps at most one suggestion request
 * pending, and a confirmed key pushes a result page.
 */
#include "app/QMTabBarController.h"

#include "account/centre/QMPersonalViewController.h"
#include "app/QMAppAnswers.h"
#include "community/QMFindViewController.h"
#include "core/TJCacheFlag.h"
#include "core/app/TJEventAnalytics.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/root/TJTabBarIcons.h"
#include "library/shelf/TJBookstoreViewController.h"
#include "platform/foundation/Device.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "store/charts/QMChartsViewController.h"
#include "store/recommend/QMRecommendViewController.h"
#include "store/search/TJSearchResultViewController.h"

#include <cmath>
#include <utility>


// The order is a contract: entry i describes screen i of create(), and kShelfTabIndex and
// kPersonalTabIndex count along the same order. Moving a tab means changing all of them together.
const std::array<QMTabBarController::TabSpec, 5>& QMTabBarController::tabSpecs()
{
    static const std::array<TabSpec, 5> specs = {{
        {QMRecommendViewController::kTitle, "tab_recommend_N", "tab_recommend_P"},
        {QMChartsViewController::kTitle, "tab_ranking_N", "tab_ranking_P"},
        {TJBookstoreViewController::kTitle, "Tab_Bookshelf_N", "Tab_Bookshelf_P"},
        {QMFindViewController::kTitle, "tab_found_N", "tab_found_P"},
        {QMPersonalViewController::kTitle, "tab_my_N", "tab_my_P"},
    }};
    return specs;
}

std::shared_ptr<QMTabBarController> QMTabBarController::create()
{
    auto tabs = std::make_shared<QMTabBarController>();
    std::vector<ui::ViewController::Ptr> screens = {
        std::make_shared<QMRecommendViewController>(), std::make_shared<QMChartsViewController>(),
        std::make_shared<TJBookstoreViewController>(), std::make_shared<QMFindViewController>(),
        std::make_shared<QMPersonalViewController>()};
    // The storyboard's tab items carry the titles.
    for (size_t i = 0; i < screens.size(); ++i) screens[i]->tabBarItem()->setTitle(std::string(tabSpecs()[i].title));
    tabs->setViewControllers(std::move(screens));
    return tabs;
}

void QMTabBarController::viewDidLoad()
{
    TJTabBarController::viewDidLoad();
    setNavigationBarRightBtnWithImage(kSearchImageName);
    if (auto search = std::dynamic_pointer_cast<ui::Button>(customHeaderBar()->rightCustomView())) {
        search->setAccessibilityIdentifier("search");
        // The drawn magnifier stands in for a bundle without the search image.
        search->setImage(TJTabBarIcons::imageNamed(kSearchImageName));
    }
    // Set here because tabBarDidSelectItem() leaves the title alone for the shelf, the tab
    // selected at start.
    setNavigationBarTitle(TJBookstoreViewController::kTitle);

    tabBar()->setBarTintColor(DefaultColor::defaultBackgroundColor());
    if (auto nav = navigationController()) nav->navigationBar()->setBarTintColor(DefaultColor::defaultBackgroundColor());
    setUpItems();
    setSelectedIndex(kShelfTabIndex);
    setUpRedDot();

    // Weak, because the frame owns the observation: a strong pointer in the handler would keep the
    // frame alive through its own observer.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    m_newMessageObserver = ns::NotificationCenter::defaultCenter().addObserver(
        std::string(TJCacheFlag::kHaveNewMessage), [weak](const ns::Notification&) {
            auto self = std::dynamic_pointer_cast<QMTabBarController>(weak.lock());
            if (self && self->m_messageRedView) self->m_messageRedView->setHidden(false);
        });
}

void QMTabBarController::setUpItems()
{
    const ui::TabBarItem::TitleAttributes normal{UIFontCategory::defaultFontWithSize(11), DefaultColor::defaultTextColor()};
    const ui::TabBarItem::TitleAttributes selected{UIFontCategory::defaultFontWithSize(11),
                                                   DefaultColor::defaultGreenColor()};
    const auto& screens = viewControllers();
    // Bounded by both lists, so a screen beyond the table is left undressed instead of reading
    // past its end.
    for (size_t i = 0; i < screens.size() && i < tabSpecs().size(); ++i) {
        const auto& item = screens[i]->tabBarItem();
        // Drawn pictures stand in for a bundle without the tab images.
        item->setImage(TJTabBarIcons::imageNamed(tabSpecs()[i].normalImage));
        item->setSelectedImage(TJTabBarIcons::imageNamed(tabSpecs()[i].selectedImage));
        item->setTitleAttributes(normal, false);
        item->setTitleAttributes(selected, true);
    }
    reloadTabBarItems();
}

ui::Point QMTabBarController::redDotCenter()
{
    const auto& device = ns::Device::current();
    if (device.isPad()) {
        // The last tab's frame; the platform version is above 9.
        const auto& buttons = tabBar()->itemButtons();
        // Without buttons x counts as 0, which puts the dot at (2, 10) until
        // viewDidLayoutSubviews() places it again.
        const double x = buttons.empty() ? 0 : buttons.back()->frame().origin.x;
        return {x + 2, 10};
    }
    const double w = device.screenWidth() / 5;
    // The middle of the last of five equal tabs, moved 12 to the right. On a screen 320 wide w is
    // 64, so x is 32 + 256 + 12 = 300.
    return {w * 0.5 + w * 4 + 12, 12};
}

// The dot shows as long as kIsFirstIn is not true or kMySettingUpdate has no value.
// tabBarDidSelectItem() stores kIsFirstIn as true when the fifth tab is chosen, so true means that
// tab was opened before. With both present, a new message shows the dot unless
// kTabBarLastItemDidClicked is set, and without a new message it stays hidden.
bool QMTabBarController::redDotHiddenAtStart()
{
    if (TJCacheFlag::tj_boolForKey(TJCacheFlag::kIsFirstIn) && TJCacheFlag::tj_valueForKey(TJCacheFlag::kMySettingUpdate)) {
        if (TJCacheFlag::tj_boolForKey(TJCacheFlag::kHaveNewMessage)) {
            return TJCacheFlag::tj_boolForKey(TJCacheFlag::kTabBarLastItemDidClicked);
        }
        return true;
    }
    return false;
}

void QMTabBarController::viewDidLayoutSubviews()
{
    TJTabBarController::viewDidLayoutSubviews();
    // On a tablet the dot follows the last tab's frame, known only once the bar is laid out.
    if (!m_messageRedView) return;
    // Finishes any pending layout first; otherwise redDotCenter() could read an outdated frame of
    // the last tab.
    tabBar()->layoutIfNeeded();
    m_messageRedView->setCenter(redDotCenter());
}

void QMTabBarController::setUpRedDot()
{
    // Keeps a second call from adding a second dot.
    if (m_messageRedView) return;
    const ui::Point center = redDotCenter();
    // The origin is the centre less half the size: a centre of (300, 12) with size 7 gives (296.5,
    // 8.5). The corner radius of half the size makes the square a circle.
    m_messageRedView = std::make_shared<ui::View>(
        ui::Rect{center.x - kRedDotSize / 2, center.y - kRedDotSize / 2, kRedDotSize, kRedDotSize});
    m_messageRedView->setBackgroundColor(DefaultColor::defaultRedColor());
    m_messageRedView->setCornerRadius(kRedDotSize / 2);
    m_messageRedView->setClipsToBounds(true);
    m_messageRedView->setAccessibilityIdentifier("tab_red_dot");
    m_messageRedView->setHidden(redDotHiddenAtStart());
    tabBar()->addSubview(m_messageRedView);
}

void QMTabBarController::viewWillAppear(bool animated)
{
    TJTabBarController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, ui::Animated::No);
}

// Undoes viewWillAppear(): the navigation bar is hidden only while this frame, which has its own
// header bar, is showing. Without this a page pushed over it would inherit the hidden bar.
void QMTabBarController::viewWillDisappear(bool animated)
{
    TJTabBarController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, ui::Animated::No);
}

void QMTabBarController::tabBarDidSelectItem(ui::TabBar&, const ui::TabBarItem::Ptr& item)
{
    const auto& screens = viewControllers();
    // The list's size stands for "not found"; an item that belongs to no screen changes nothing.
    size_t index = screens.size();
    for (size_t i = 0; i < screens.size(); ++i) {
        if (screens[i]->tabBarItem() == item) index = i;
    }
    if (index == screens.size()) return;
    if (index == kPersonalTabIndex) {
        if (m_messageRedView) m_messageRedView->setHidden(true);
        // The same flag as in hideRedView(), which leaves kIsFirstIn alone.
        TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kTabBarLastItemDidClicked);
        TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kIsFirstIn);
    }
    const std::string title = item && item->title() ? *item->title() : std::string();
    // The shelf sets its own title.
    if (index != kShelfTabIndex) setNavigationBarTitle(title);
    // Tab events count from 1, so the shelf at index 2 reports as tab 3.
    TJEventAnalytics::tj_event(TJEventAnalytics::enterTabEvent(static_cast<int>(index) + 1), {{"tab_name", title}});
}

void QMTabBarController::hideRedView()
{
    // The flag below is written even while there is no dot yet, and redDotHiddenAtStart() reads it
    // when the dot is made.
    if (m_messageRedView) m_messageRedView->setHidden(true);
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kTabBarLastItemDidClicked);
}

void QMTabBarController::rightBtnClicked()
{
    if (selectedIndex() == kShelfTabIndex) {
        if (auto shelf = std::dynamic_pointer_cast<TJBookstoreViewController>(selectedViewController())) {
            shelf->dismissTitleListMenu();
        }
    }
    // The overlay is made at the first tap and reused later, so its delegate is set just once.
    if (!m_searchController) {
        m_searchController = TJSearchController::initWithParentViewController(customHeaderBar());
        m_searchController->setDelegate(std::dynamic_pointer_cast<QMTabBarController>(shared_from_this()));
    }
    m_searchController->showTempSearchController();
}

void QMTabBarController::searchControllerSearchKeyword(CustomSearchController&, const std::string& keyword)
{
    // Suggestions belong to the text in the bar: the request for an earlier text is given up.
    if (m_keysTask) m_keysTask->cancel();
    // Done ahead of both early returns, so clearing the text or pasting a very long one drops the
    // pending request as well.
    m_keysTask.reset();
    if (keyword.empty()) {
        // No value means no result list at all, whereas an answer without usable keys hands over
        // an empty list.
        if (m_searchController) m_searchController->reloadTableViewWithResultArray(std::nullopt);
        return;
    }
    // The event keeps as much of the key as an attribute holds, read no further: a key
    // typed into a long text costs what it changes, not a copy of the text.
    TJEventAnalytics::Attributes attributes;
    attributes.emplace("search", kits::Analytics::attributeValue(keyword));
    TJEventAnalytics::tj_event(TJEventAnalytics::kSearch, std::move(attributes));
    // No key the server suggests is this long: a longer text (a paste, a stuck key) asks
    // for nothing, so typing on in it sends no request per change.
    if (text::utf16LengthExceeds(keyword, TJSearchController::kLongestKeyAskedAsTyped)) {
        // The search event has already been sent at this point; a long text skips only the
        // request.
        if (m_searchController) m_searchController->reloadTableViewWithResultArray(std::nullopt);
        return;
    }
    const nlohmann::json params = {{"key", keyword}};
    // Held weakly so that a request still running does not keep the overlay alive.
    std::weak_ptr<TJSearchController> weakSearch = m_searchController;
    // A failed request is ignored and leaves the list on screen as it was.
    m_keysTask = QMWebInstance::shareInstance()->asynGetWithDict(
        params, kSearchKeysPath,
        [weakSearch, keyword](const nlohmann::json& data) {
            // The bar's text is trimmed before it is compared, so an answer is accepted only if
            // `keyword` came without surrounding whitespace.
            auto search = weakSearch.lock();
            // An answer already on its way when the text changed cannot be cancelled.
            if (!search || QMTrimWhitespace(search->searchBar()->text()) != keyword) return;
            search->reloadTableViewWithResultArray(QMSearchKeysAnswer(data).keys());
        },
        [](const QMRequestFailure&) {});
}

void QMTabBarController::searchControllerConfirmSearchKey(CustomSearchController& controller, const std::string& key)
{
    // The overlay closes even when there is no navigation controller to push the result page on.
    controller.removeSearchController();
    auto result = std::make_shared<TJSearchResultViewController>();
    // Set before the push, so that the page has its key by the time it appears.
    result->setSearch_key(key);
    if (auto nav = navigationController()) nav->pushViewController(result, ui::Animated::Yes);
}
