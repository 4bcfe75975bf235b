#pragma once
// The bottom choice sheet: slides up from the bottom of the screen over a dimmed
// backdrop with a grey message header, one red confirm row and, after a thin gap, a
// cancel row; the confirm row is reported to the delegate. Owns its table and
// backdrop (made on the first show, then reused); the delegate is held weakly.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class TJAlertView;

class TJAlertViewDelegate {
public:
    virtual ~TJAlertViewDelegate() = default;
    // The chosen row's index within the first section (always 0: the confirm row).
    virtual void tjAlertViewClickedIndex(size_t /*index*/) {}
};

class TJAlertView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "shelfStr";
    static constexpr double kRowHeight = 48;
    static constexpr double kHeaderHeight = 68;
    static constexpr double kGapHeight = 5;
    static constexpr double kSlideDuration = 0.25;

    // The sheet just below the screen: 73 points plus 48 for each of the two rows.
    static std::shared_ptr<TJAlertView> initWithMessage(const std::string& message,
                                                        std::weak_ptr<TJAlertViewDelegate> delegate,
                                                        const std::string& cancelBtn, const std::string& confirmBtn);

    // Backdrop and sheet onto the key window; the sheet slides up over 0.25 s.
    void show();
    // Backdrop off at once; the sheet slides down over 0.25 s and is removed.
    void hide();

    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::TableView> tableView;
    // Confirm title first, cancel title second.
    std::vector<std::string> dataArray;
    std::shared_ptr<ui::View> backView;
    std::string message;
    std::weak_ptr<TJAlertViewDelegate> delegate;

    explicit TJAlertView(ui::Rect frame);
    std::string className() const override { return "TJAlertView"; }

private:
    unsigned m_showGeneration = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"TJAlertView"};
};
