#pragma once
// One row of the discover menu, 55 points high: a 26-point logo, the entry's title in
// the 16-point default font and the "General_Go" arrow as the accessory. Built once in
// the initialiser; refilled on reuse. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TJFindCell : public TJBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "TJFindCell";
    static constexpr const char* kArrowImageName = "General_Go";
    static constexpr double kLogoSize = 26;

    explicit TJFindCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                        std::string reuseIdentifier = kReuseIdentifier);

    // The logo from the bundle image (or its drawn stand-in) of that name, and the title.
    void refreshCellWithImageName(const std::string& imageName, const std::string& textLabelTitle);

    const std::shared_ptr<ui::ImageView>& logoImageView() const { kMainQueue.check(); return m_logoImageView; }
    const std::shared_ptr<ui::Label>& titleLabel() const { kMainQueue.check(); return m_titleLabel; }

    std::string className() const override { return "TJFindCell"; }

private:
    std::shared_ptr<ui::ImageView> m_logoImageView;
    std::shared_ptr<ui::Label> m_titleLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"TJFindCell"};
};
