#pragma once
// A settings-style row: a title at the left, a short value text at the right ending at a
// disclosure arrow. Always built in the value-1 style, whatever style is asked for. The
// labels are 200 pt wide until refreshLeftLabel sizes them to their texts. Owns its
// labels and arrow (in the content view). Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class QMSystemCell : public TJBaseCell {
public:
    static constexpr double kLabelWidth = 200;
    static constexpr double kArrowSize = 15;
    static constexpr double kTitleFontSize = 15;
    static constexpr double kContentFontSize = 13;
    // The least space between the title and the value.
    static constexpr double kValueGap = 10;
    static constexpr const char* kArrowImageName = "General_Go";

    explicit QMSystemCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1, std::string reuseIdentifier = {});

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::ImageView> arrawImageView;

    // Sets the title and the value text and sizes both labels to their texts.
    void refreshLeftLabel(const std::string& leftLabel, const std::string& rightLabel);

    void layoutSubviews() override;
    std::string className() const override { return "QMSystemCell"; }

protected:
    // Where the title starts and where the value text ends, in content-view coordinates.
    virtual double titleLeftEdge() const;
    virtual double contentRightEdge() const;
    // The size of a label in the row: its text's size once the texts were set, else
    // 200 pt wide and the row's height.
    virtual ui::Size labelSize(const ui::Label& label) const;
    // Places the row's views in a content view of `content` size (after the cell's layout).
    virtual void layoutRow(ui::Size content);
    bool textsSized() const { return m_textsSized; }

private:
    bool m_textsSized = false;
    static constexpr ns::MainQueueChecker kMainQueue{"QMSystemCell"};
};
