#pragma once
// One row of the typeface chooser: the typeface's name in that typeface (black) over a
// subtitle in the same face (grey), or the name alone centred vertically. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TJFontSettingCell : public TJBaseCell {
public:
    explicit TJFontSettingCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    static std::shared_ptr<TJFontSettingCell> initWithStyle(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> topTitleLabel;
    std::shared_ptr<ui::Label> bottomTitleLabel;

    // Both texts; the fonts are the reader's text font of `fontType`, simplified script,
    // 15 and 11 points.
    void refreshCellWithTopTitle(const std::string& topTitle, const std::optional<std::string>& bottomTitle,
                                 std::int64_t fontType);
    // Lays both labels out again for the texts they now hold.
    void updateLayontSettings();

    void layoutSubviews() override;
    std::string className() const override { return "TJFontSettingCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJFontSettingCell"};
};
