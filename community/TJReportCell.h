#pragma once
// One reason of the report screen: its title over a grey explanation, and the
// selection mark at the right when it is the chosen reason. 55 points high. Main
// queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TJReportCell : public TJBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "TJReportCell";
    static constexpr const char* kSelectedImageName = "Read_Select_P";
    static constexpr double kRowHeight = 55;
    static constexpr double kMaxLabelWidth = 300;

    explicit TJReportCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});

    void refreshCellWithTitle(const std::string& title, const std::string& content, bool selected);

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return m_contentLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "TJReportCell"; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
};
