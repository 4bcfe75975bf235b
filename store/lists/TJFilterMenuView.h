#pragma once
// The drop-down condition menu over the category filter page: a bar of titles ("标签",
// "排序", "筛选") opens one panel at a time under it, with a dimmed backdrop below: a
// cloud of the category's tags to pick several from, six sort orders to pick one from,
// and four filter groups to pick one option each from. The menu keeps one condition
// dictionary that grows across panels and hands it to its delegate whenever a panel is
// applied; a changed or cleared group choice takes its key out at once. Owns its bar,
// panel table, backdrop and chips; the delegate is held weakly. Main queue only.
#include "core/app/TJEventAnalytics.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "store/lists/TJTagModel.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class TJFilterMenuView;

class TJFilterMenuDelegate {
public:
    virtual ~TJFilterMenuDelegate() = default;
    // The category's tag texts.
    virtual std::vector<std::string> tj_filterMenuTagsFromDelegate() = 0;
    // A panel was applied; `didSelectedFilterTags` is the menu's own dictionary.
    virtual void tj_filterMenu(TJFilterMenuView& menu, const nlohmann::json& didSelectedFilterTags) = 0;
};

class TJFilterMenuView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    using TagModels = std::vector<std::shared_ptr<TJTagModel>>;

    static constexpr int kTagsPanel = 0, kOrderPanel = 1, kFilterPanel = 2;
    static constexpr int kMenuButtonTag = 100;
    static constexpr double kConfirmHeight = 55;
    static constexpr double kOrderRowHeight = 44;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kMaxTagLines = 7;
    static constexpr const char* kConfirmTitle = "完成";
    static constexpr const char* kOpenImageName = "General_Open";
    static constexpr const char* kPutAwayImageName = "General_PutAway_Green";
    static constexpr const char* kCheckImageName = "General_OK_L";
    // The keys of the condition dictionary besides the filter groups'.
    static constexpr const char* kTagsKey = "tags";
    static constexpr const char* kOrderKey = "order";

    // The order texts and the `order` value of each, in row order.
    static const std::vector<std::string>& orderTexts();
    static const std::vector<std::string>& orderValues();

    // The menu at `frame` (its height is the bar's) with one bar button per title.
    static std::shared_ptr<TJFilterMenuView> initWithFrame(ui::Rect frame, std::vector<std::string> menuTitleArray);
    explicit TJFilterMenuView(ui::Rect frame);

    std::weak_ptr<TJFilterMenuDelegate> delegate;

    // The attributes of the usage event of an application: "标签" (the chosen tags,
    // joined by ","), "人气排序" (the order shown as chosen) and each chosen option's
    // group name with its text.
    TJEventAnalytics::Attributes tj_eventKeyValues() const;

    // A tap on a bar button: opens its panel, or closes the panel it shows.
    void didiSelectedMenuButton(ui::Button& button);
    void showFilterConditionsAtIndex(int index);
    // A tap on the backdrop: closes the panel shown.
    void backTap();

    // State, for the page and for tests.
    const std::vector<std::string>& titleArray() const { kMainQueue.check(); return m_titleArray; }
    const TagModels& tagsArray() const { kMainQueue.check(); return m_tagsArray; }
    const std::vector<TagModels>& filterArray() const { kMainQueue.check(); return m_filterArray; }
    const TagModels& selectedTagsArray() const { kMainQueue.check(); return m_selectedTagsArray; }
    const TagModels& selectedFilterArray() const { kMainQueue.check(); return m_selectedFilterArray; }
    const std::string& selectedOrderString() const { kMainQueue.check(); return m_selectedOrderString; }
    const nlohmann::json& filterDict() const { kMainQueue.check(); return m_filterDict; }
    int selectedIndex() const { kMainQueue.check(); return m_selectedIndex; }
    bool isOpen() const;
    double barHeight() const { kMainQueue.check(); return m_barHeight; }
    const std::shared_ptr<ui::View>& menuView() const { kMainQueue.check(); return m_menuView; }
    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::shared_ptr<ui::View>& backView() const { kMainQueue.check(); return m_backView; }
    std::shared_ptr<ui::Button> menuButton(int index) const;

    // The chips of the tag texts (at most seven lines of them), for a screen `screenWidth` wide.
    static TagModels calulateFilterTags(const std::vector<std::string>& tags, double screenWidth);
    // The four filter groups' chips, option 0 of each chosen, for a screen `screenWidth` wide.
    static std::vector<TagModels> calculateFilterModels(double screenWidth);

    // Table.
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    double heightForHeaderInSection(ui::TableView&, int) override { return 0; }
    double heightForFooterInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJFilterMenuView"; }

private:
    void prepareLoadDataSources();
    void prepareForLoadMenu();
    void prepareForLoadTags(const std::vector<std::string>& tags);
    void prepareForLoadOrder();
    void prepareForLoadFilter();
    void putOpenFilterConditionViews(double panelHeight);
    void putAwayFilterConditionViews();
    // The current panel's bar button is unselected and the panel closes.
    void closeCurrentPanel();
    void confirmTapped();
    void tagChipTapped(const std::shared_ptr<TJTagModel>& chip);
    void optionChipTapped(const std::shared_ptr<TJTagModel>& chip);
    void callDelegate();
    double tagRowHeight() const;
    double filterRowHeight(size_t group) const;

    std::vector<std::string> m_titleArray;
    std::vector<std::string> m_orderArray;
    TagModels m_tagsArray;
    std::vector<TagModels> m_filterArray;
    TagModels m_selectedTagsArray;
    TagModels m_selectedFilterArray;
    std::string m_selectedOrderString;
    nlohmann::json m_filterDict = nlohmann::json::object();
    int m_selectedIndex = kTagsPanel;
    double m_barHeight = 0;

    std::shared_ptr<ui::View> m_menuView;
    std::vector<std::shared_ptr<ui::Button>> m_menuButtons;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::View> m_backView;
    std::shared_ptr<ui::Button> m_confirmBtn;
    static constexpr ns::MainQueueChecker kMainQueue{"TJFilterMenuView"};
};
