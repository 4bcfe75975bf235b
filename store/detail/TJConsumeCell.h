#pragma once
// One 38-pt line of a book's latest fan support in its review area: "【name】" with the
// relative time and the monthly tickets cast or the reward given, or "更多..." for the
// line that tells there is more; a solid or dotted rule along its foot. Main thread.
#include "frame/kit/TJBaseCell.h"
#include "platform/ui/Label.h"
#include "store/detail/TJRichReader.h"

#include <memory>
#include <string>

class TJConsumeCell : public TJBaseCell {
public:
    static constexpr double kHeight = 38;
    static constexpr const char* kReuseIdentifier = "TJConsumeCell";
    static constexpr const char* kMoreText = "更多...";

    explicit TJConsumeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = kReuseIdentifier);

    // `lastOne`: the "更多..." line (no record needed); `lineType`: a dotted rule.
    void refreshCellWithModel(const std::shared_ptr<TJRichReader>& model, bool lastOne, bool lineType);
    // The line's text for a record.
    static std::string textForRecord(const TJRichReader& record);

    const std::shared_ptr<ui::Label>& label() const { return m_label; }
    bool isDottedLine() const { return m_isDottedLine; }

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJConsumeCell"; }

private:
    std::shared_ptr<ui::Label> m_label;
    bool m_isDottedLine = false;
};
