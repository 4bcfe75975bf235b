#pragma once
// The base of rows that reveal buttons when swiped: the table's own swipe-to-reveal row
// (its delegate gives the buttons on each swipe), with the same bottom hairline as
// TJBaseCell. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableViewCell.h"

#include <string>

class TJSwipeCell : public ui::TableViewCell {
public:
    explicit TJSwipeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJSwipeCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJSwipeCell"};
};
