#pragma once
// The base of nearly every table row: draws one hairline along its own bottom edge on
// every layout pass, so that lists need no separators of their own. Also holds the two
// layout values every row shares: the side margin and the bottom-hairline drawing.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableViewCell.h"

#include <string>

namespace ui {
class GraphicsContext;
}

class TJBaseCell : public ui::TableViewCell {
public:
    static constexpr double kPhoneSideMargin = 15;
    static constexpr double kPadSideMargin = 25;

    explicit TJBaseCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});

    // 25 pt on a tablet, 15 pt otherwise.
    static double sideMargin();
    // A hairline in the drawn-line colour from the left to the right end of the bottom
    // edge (y = height, so half of it lies below the view).
    static void drawBottomHairline(ui::GraphicsContext& context, ui::Rect bounds);

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJBaseCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJBaseCell"};
};
