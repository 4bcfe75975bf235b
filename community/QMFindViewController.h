#pragma once
// The discover tab, root of the fourth tab "发现": a fixed menu of the community's
// entries in four groups (the category grid; the shelf review list; the two discussion
// areas and the activity feed; the big-spender ranking), each row sending its usage
// event and pushing its screen. The first time the screen comes into view after
// installation it lays a one-time guide over the window that points at the big-spender
// row; the store remembers that it was shown. Sends no request. Lives as long as the
// tab frame; main queue only.
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>
#include <string>
#include <vector>

class QMFindViewController : public TJTableviewController {
public:
    static constexpr const char* kTitle = "发现";
    static constexpr double kRowHeight = 55;
    static constexpr double kSeparatorHeight = 10;
    static constexpr double kTopInset = layout::kNavigationBarHeight;
    static constexpr const char* kGuideName = "find_guide";
    static constexpr const char* kGuideIconImageName = "Found_Fans";
    static constexpr const char* kGuideImageName = "Guide_Fans";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Shows the guide unless the store says it was shown, and records it at once.
    void checkGuideIsCompleted();
    void createGuideView();
    void guideViewRemove(ui::View& guide);

    // The titles and image names, one inner list per section.
    const std::vector<std::vector<std::string>>& titleArray() const { kMainQueue.check(); return m_titleArray; }
    const std::vector<std::vector<std::string>>& imageArray() const { kMainQueue.check(); return m_imageArray; }

    int numberOfSectionsInTableView(ui::TableView&) override { kMainQueue.check(); return static_cast<int>(m_titleArray.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    double heightForHeaderInSection(ui::TableView&, int section) override { kMainQueue.check(); return section == 0 ? 0.01 : kSeparatorHeight; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMFindViewController"; }

private:
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);

    std::vector<std::vector<std::string>> m_titleArray;
    std::vector<std::vector<std::string>> m_imageArray;
    static constexpr ns::MainQueueChecker kMainQueue{"QMFindViewController"};
};
