#pragma once
// The level bar of the task page: the reader's level and its title, the next level and
// its title, a 3-pt bar of the progress towards it and the experience over the amount
// the next level needs. Without a next level, or when it needs nothing, the bar is
// full; the bar always holds a value between 0 and 1. Made from the interface resource
// "QMRankView", registered in code. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMRankView : public ui::View {
public:
    static constexpr const char* kNibName = "QMRankView";

    static void registerNib();
    static std::shared_ptr<QMRankView> loadFromNib();

    using ui::View::View;

    void awakeFromNib();
    // Redraws the texts and the bar from the reader record and the level table.
    void refreshView();
    // The bar's value for `experience` towards a level reached at `reachValue` (nothing
    // when there is no next level): 0 to 1, and 1 for a level reached at 0 or less.
    static double progressFor(std::int64_t experience, std::optional<std::int64_t> reachValue);

    std::shared_ptr<ui::Label> currentRankLabel;
    std::shared_ptr<ui::Label> nextRankLabel;
    std::shared_ptr<ui::ProgressView> progressView;
    std::shared_ptr<ui::Label> lvLabel;
    std::shared_ptr<ui::View> hairline;

    void layoutSubviews() override;
    std::string className() const override { return "QMRankView"; }

private:
    void makeOutlets();
    static constexpr ns::MainQueueChecker kMainQueue{"QMRankView"};
};
