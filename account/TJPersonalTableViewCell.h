#pragma once
// A menu row of the personal centre: a 21-pt icon, the title 10 pt right of it and a
// small red dot 5 pt after the title's end, shown or hidden by the screen's rules.
// The dot is made on first use. Owns its views; main queue only.
#include "frame/kit/TJLeftImageCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJPersonalTableViewCell : public TJLeftImageCell {
public:
    static constexpr double kIconSize = 21;
    static constexpr double kIconTitleGap = 10;
    static constexpr double kRedViewSize = 7;
    static constexpr double kRedViewGap = 5;

    explicit TJPersonalTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                                     std::string reuseIdentifier = {});

    // Made on first read, in the row's content view.
    const std::shared_ptr<ui::View>& redView();
    // The title and the icon; the value text at the right stays empty.
    void refreshCellWithLeftTitle(const std::string& title, ui::Image::Ptr image);
    void setRedViewHidden(bool hidden);
    // Whether the dot shows (false before it was first made).
    bool isRedViewShown() const { kMainQueue.check(); return m_redView && !m_redView->isHidden(); }

    std::string className() const override { return "TJPersonalTableViewCell"; }

protected:
    double titleLeftEdge() const override;
    void layoutRow(ui::Size content) override;

private:
    std::shared_ptr<ui::View> m_redView;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPersonalTableViewCell"};
};
