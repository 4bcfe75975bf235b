#pragma once
// The typeface chooser: three typefaces, each row set in its own face, and a switch for
// traditional characters below them. Starts from the stored typeface and flag; taps only
// move the mark or flip the switch; the back button sends the pair (typeface, flag) on
// `chooseSignal` when either differs from the stored one, completes the subject, then
// pops with the vertical transition. Stores nothing itself. Main queue only.
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Subject.h"
#include "platform/ui/Switch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TJFontSettingController : public TJTableviewController {
public:
    // (typeface 0..2, traditional characters)
    using Choice = std::pair<std::int64_t, bool>;
    using ChooseSubject = sig::Subject<Choice>;
    static constexpr const char* kTitle = "字体设置";
    static constexpr const char* kCellIdentifier = "TJFontSettingCell";
    static constexpr const char* kHeaderIdentifier = "TJTableHeaderSeparateView";
    static constexpr double kRowHeight = 55;

    std::vector<std::vector<std::string>> largeTitleArray;
    std::vector<std::string> smallTitleArray;
    std::int64_t selectIndex = 0;
    bool isOpenFanTi = false;

    const std::shared_ptr<ChooseSubject>& chooseSignal() const { kMainQueue.check(); return m_chooseSignal; }
    void setChooseSignal(std::shared_ptr<ChooseSubject> subject) { kMainQueue.check(); m_chooseSignal = std::move(subject); }

    void viewDidLoad() override;
    void leftBtnClicked() override;

    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "TJFontSettingController"; }

private:
    std::shared_ptr<ChooseSubject> m_chooseSignal;
    static constexpr ns::MainQueueChecker kMainQueue{"TJFontSettingController"};
};
