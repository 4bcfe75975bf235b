#pragma once
// An older settings row laid out in frames: an optional icon, a title of at most 100 pt,
// a value text and a disclosure arrow, all direct subviews of the row (they join it at
// its first layout). Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TJSystemCell : public TJBaseCell {
public:
    static constexpr double kIconGap = 10;
    static constexpr double kMaxTitleWidth = 100;
    static constexpr double kValueGap = 40;
    static constexpr double kArrowSize = 15;
    static constexpr double kTitleFontSize = 15;
    static constexpr double kValueFontSize = 13;
    static constexpr const char* kArrowImageName = "General_Go";

    explicit TJSystemCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});

    std::shared_ptr<ui::ImageView> arrawImageView;
    std::shared_ptr<ui::ImageView> leftImageView;
    std::shared_ptr<ui::Label> rightLabel;
    std::shared_ptr<ui::Label> leftLabel;

    // Makes the four subviews (the initialiser calls it).
    void createSubViews();
    // Lays the row out for a row of `cellHeight`: an icon of `leftImageWidth` (shown with
    // the bundle image `leftImageString` when that is not empty), the title, the value
    // and the arrow unless `arrawImageViewHidden`.
    void refreshLeftLabel(const std::string& leftLabelText, const std::string& leftImageString, double leftImageWidth,
                          const std::string& rightLabelText, double cellHeight, bool arrawImageViewHidden);

    void layoutSubviews() override;
    std::string className() const override { return "TJSystemCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJSystemCell"};
};
