#pragma once
// A footmark-style row of a post: the post's title (never folded) above its text,
// which takes the default text colour. Main queue only.
#include "frame/comment/TJFootMarkCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJBBSCell : public TJFootMarkCell {
public:
    static constexpr const char* kReuseIdentifier = "TJBBSCell";
    static constexpr double kTitleGap = 12;

    explicit TJBBSCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<TJBBSCell> create(std::string reuseIdentifier = kReuseIdentifier);

    void refreshCellWithModel(const QMBaseModel& model, unsigned long topBtnType, const std::optional<std::string>& date,
                              const std::string& titleString, const std::string& contentString,
                              std::int64_t praise, std::int64_t step, unsigned long shareBtnType, bool like,
                              bool unlike, std::int64_t reviewAmountString, const ui::IndexPath& indexPath);

    const std::shared_ptr<ui::Label>& titleLabel() const { kMainQueue.check(); return m_titleLabel; }

    std::string className() const override { return "TJBBSCell"; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"TJBBSCell"};
};
