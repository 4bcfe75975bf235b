#pragma once
// The page-turn chooser: three rows ("左右滑动", "上下滑动", "上下点击") with a check mark on
// the chosen mode. Starts from the stored mode; taps only move the mark; the back button
// sends the mode on `chooseSignal` when it differs from the stored one, then pops with the
// vertical transition. Stores nothing itself. Main queue only.
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Subject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TJPageSettingController : public TJTableviewController {
public:
    using ChooseSubject = sig::Subject<std::int64_t>;
    static constexpr const char* kTitle = "翻页效果";
    static constexpr const char* kCellIdentifier = "TJPageSettingCell";
    static constexpr double kRowHeight = 55;

    std::vector<std::string> dataArray;
    std::int64_t selectedIndex = 0;

    const std::shared_ptr<ChooseSubject>& chooseSignal() const { kMainQueue.check(); return m_chooseSignal; }
    void setChooseSignal(std::shared_ptr<ChooseSubject> subject) { kMainQueue.check(); m_chooseSignal = std::move(subject); }

    void viewDidLoad() override;
    void leftBtnClicked() override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "TJPageSettingController"; }

private:
    std::shared_ptr<ChooseSubject> m_chooseSignal;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPageSettingController"};
};
