#pragma once
// A settings row with a 24-pt icon at the left, the title 15 pt right of it; both labels
// are single lines that widen with their texts up to 200 pt. Main queue only.
#include "frame/kit/QMSystemCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJLeftImageCell : public QMSystemCell {
public:
    static constexpr double kImageSize = 24;
    static constexpr double kTitleGap = 15;

    explicit TJLeftImageCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                             std::string reuseIdentifier = {});

    std::shared_ptr<ui::ImageView> leftImageView;

    void refreshLeftLabel(const std::string& leftLabel, ui::Image::Ptr leftImage, const std::string& rightLabel);
    using QMSystemCell::refreshLeftLabel;

    std::string className() const override { return "TJLeftImageCell"; }

protected:
    double titleLeftEdge() const override;
    ui::Size labelSize(const ui::Label& label) const override;
    void layoutRow(ui::Size content) override;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJLeftImageCell"};
};
