#pragma once
// The reader's more-menu: a dark 200-point sheet over the bottom of the key window with
// one switch row (automatic purchase) and action rows handed over by its owner. Every
// choice goes to the owner's one callback as an integer: the switch row's new state (1
// or 0), an action row its row number plus 100. Shows sliding up in 0.25 s; hides at
// once. Owns its table and rows. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJReaderMenuView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Item 0 the title, item 1 the image name; the switch row (row 0) also has a state.
    struct Row {
        std::string title;
        std::string imageName;
        bool switchState = false;
    };
    using Rows = std::shared_ptr<std::vector<Row>>;
    using ClickBlock = std::function<void(std::int64_t)>;

    static constexpr double kHeight = 200;
    static constexpr double kRowHeight = 44;
    static constexpr double kDuration = 0.25;
    static constexpr const char* kCellIdentifier = "TJReaderMenuCell";

    // Hidden, with its table built; the owner makes it with a zero frame.
    static std::shared_ptr<TJReaderMenuView> initWithFrame(ui::Rect frame = {});

    bool isHide = true;
    std::shared_ptr<ui::TableView> tableView;
    Rows dataArray;
    ClickBlock clickBlock;

    // Keeps the rows (shared with the owner) and reloads, then keeps the callback.
    void reloadDataWithArray(Rows rows, ClickBlock block);
    // Hidden only: the switch takes `state`, the sheet joins the key window and slides up.
    void showAnimationWithSwitchState(bool state);
    // Shown only: leaves the window at once.
    void hideAnimation();

    int numberOfRowsInSection(ui::TableView&, int) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    explicit TJReaderMenuView(ui::Rect frame);
    std::string className() const override { return "TJReaderMenuView"; }

private:
    void build();
    void report(std::int64_t value) const;
    static constexpr ns::MainQueueChecker kMainQueue{"TJReaderMenuView"};
};
