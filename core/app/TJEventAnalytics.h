/*
 * Sends named usage events to the analytics kit through three overloads of one static function,
 * and holds the texts of the names. The class keeps no state, so calls need no order among
 * themselves. Which overload runs depends on the attributes argument: none, a set the caller
 * keeps, or a temporary or moved set that is given up. A name is either one of the constants or,
 * for the tab bar, a text that enterTabEvent builds first and the caller then sends.
 */
#pragma once
// The one entry through which screens send named usage events to the usage-analytics
// kit. It hands the event on and returns at once; nothing is stored or retried here.
// The names form a fixed vocabulary, declared below so that every screen spells them
// alike; a name outside it is sent like any other. Safe from any thread.
#include "platform/kits/Analytics.h"

#include <string>
#include <string_view>

// The text of a constant is what leaves the app, not its C++ name. Renaming a constant changes
// nothing in what is sent, while editing its text makes the event go out under a different name.
// The views point at string literals, so they stay valid for the whole run and can be stored or
// passed on freely.
class TJEventAnalytics {
public:
    using Attributes = kits::Analytics::Attributes;

    // For events where the name alone says enough; no attributes are passed to the kit.
    static void tj_event(std::string_view name);
    // Chosen for a named set of attributes, which the caller still owns and can use again after
    // the call.
    static void tj_event(std::string_view name, const Attributes& attributes);
    // The attributes handed on as they are, not copied (a long typed key, say).
    static void tj_event(std::string_view name, Attributes&& attributes);

    // "enter_tab_<n>": the tab bar's event for tab n (1 to 5).
    static std::string enterTabEvent(int tabNumber);

    // Shelf tab.
    static constexpr std::string_view kSearch = "search";
    static constexpr std::string_view kShelfBannerClick = "shelf_banner_click";
    static constexpr std::string_view kShelfBookMenu = "shelf_book_menu";
    // The spelling "botton" is part of the event name as sent, so correcting it would start a
    // separate event.
    static constexpr std::string_view kShelfBookMenuBotton = "shelf_book_menu_botton";
    static constexpr std::string_view kDownloadManager = "download_manager";
    // A name of its own and not a detail of kDownloadManager: sending one does not send the other,
    // although their texts share a beginning.
    static constexpr std::string_view kDownloadManagerBook = "download_manager_book";
    // Grouped with the shelf although its text begins like the book store's "recommend_" names, so
    // a prefix alone does not tell which group an event belongs to.
    static constexpr std::string_view kRecommendShelf = "recommend_shelf";
    // Reader.
    static constexpr std::string_view kPageMenuChapter = "page_menu_chapter";
    static constexpr std::string_view kPageMenuChapterTab = "page_menu_chapter_tab";
    static constexpr std::string_view kPageMenuReader = "page_menu_reader";
    static constexpr std::string_view kPageMenuBullet = "page_menu_bullet";
    static constexpr std::string_view kPageDropdown = "page_dropdown";
    static constexpr std::string_view kPageBookmark = "page_bookmark";
    static constexpr std::string_view kPageBullet = "page_bullet";
    static constexpr std::string_view kPageDropdownAutopurchase = "page_dropdown_autopurchase";
    static constexpr std::string_view kPageDiscussOpen = "page_discuss_open";
    static constexpr std::string_view kPageDiscussSend = "page_discuss_send";
    static constexpr std::string_view kPageDiscussContent = "page_discuss_content";
    static constexpr std::string_view kPageDiscussLoad = "page_discuss_load";
    static constexpr std::string_view kPageShelfAdd = "page_shelf_add";
    static constexpr std::string_view kPageDropdownShare = "page_dropdown_share";
    // Book store.
    static constexpr std::string_view kRecommendEnter = "recommend_enter";
    // The stem that enterTabEvent extends with an underscore and the number: tab 3 gives
    // "enter_tab_3". A change here renames the events of all tabs at once.
    static constexpr std::string_view kEnterTab = "enter_tab";
    static constexpr std::string_view kRecommendBannerClick = "recommend_banner_click";
    static constexpr std::string_view kRecommendXiaolaba = "recommend_xiaolaba";
    static constexpr std::string_view kRecommendClick = "recommend_click";
    static constexpr std::string_view kRankClickModule = "rank_click_module";
    static constexpr std::string_view kRankClickMore = "rank_click_more";
    static constexpr std::string_view kDetailRead = "detail_read";
    static constexpr std::string_view kDetailShelfAdd = "detail_shelf_add";
    static constexpr std::string_view kDetailDescription = "detail_description";
    static constexpr std::string_view kDetailFans = "detail_fans";
    static constexpr std::string_view kDetailCatalog = "detail_catalog";
    static constexpr std::string_view kDetailComment = "detail_comment";
    static constexpr std::string_view kDetailAuthor = "detail_author";
    static constexpr std::string_view kDetailTag = "detail_tag";
    static constexpr std::string_view kDetailRelated = "detail_related";
    static constexpr std::string_view kDetailShare = "detail_share";
    static constexpr std::string_view kDetailOperate = "detail_operate";
    // Account area.
    static constexpr std::string_view kSetterNetworkMode = "setter_network_mode";
    static constexpr std::string_view kSetterUpdateNotice = "setter_update_notice";
    static constexpr std::string_view kMineAvatar = "mine_avatar";
    static constexpr std::string_view kMineInfo = "mine_info";
    static constexpr std::string_view kMineTask = "mine_task";
    static constexpr std::string_view kMineMessage = "mine_message";
    static constexpr std::string_view kMineRecharge = "mine_recharge";
    // Written without an underscore before "info", unlike kMineInfo; the texts follow no strict
    // word rule, so use the constant and do not rebuild a name by hand.
    static constexpr std::string_view kMineRechargeinfo = "mine_rechargeinfo";
    static constexpr std::string_view kMineCoupon = "mine_coupon";
    static constexpr std::string_view kMineSetting = "mine_setting";
    static constexpr std::string_view kMineChangeaccount = "mine_changeaccount";
    static constexpr std::string_view kLoginQq = "login_qq";
    static constexpr std::string_view kLoginWechat = "login_wechat";
    static constexpr std::string_view kLoginLogin = "login_login";
    static constexpr std::string_view kLoginForget = "login_forget";
    // Community.
    static constexpr std::string_view kDiscoverCategory = "discover_category";
    static constexpr std::string_view kDiscoverComment = "discover_comment";
    static constexpr std::string_view kDiscoverBbs = "discover_bbs";
    // The three "discover_bbs_" names are independent of kDiscoverBbs; nothing here derives one
    // from another.
    static constexpr std::string_view kDiscoverBbsItem = "discover_bbs_item";
    static constexpr std::string_view kDiscoverBbsSort = "discover_bbs_sort";
    static constexpr std::string_view kDiscoverBbsWrite = "discover_bbs_write";
    static constexpr std::string_view kDiscoverBroadcast = "discover_broadcast";
    static constexpr std::string_view kDiscoverGoldenfans = "discover_goldenfans";
    static constexpr std::string_view kDiscoverCategoryFilter = "discover_category_filter";
};
