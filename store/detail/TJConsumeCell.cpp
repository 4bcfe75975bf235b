/*
 * Shows one support record as a single line of text above a hand-drawn rule. refreshCellWithModel
 * sets the text and remembers the rule's kind in m_isDottedLine, then asks for a redraw; draw
 * reads that flag later, so the two must stay in step when a cell is reused.
 */
#include "store/detail/TJConsumeCell.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

std::string fill(std::string format, const std::string& first, const std::string& second)
{
    return QMFormat(std::move(format), {first, second});
}

constexpr const char* kCheer = "\\^o^/";

} // namespace

TJConsumeCell::TJConsumeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    const double w = ns::Device::current().screenWidth();
    m_label = ui::Label::create(ui::Rect{12, 0, w - 30, 30});
    // The label is 30 high, so a centre at 19, half of kHeight, puts it from 4 to 34 in the
    // 38-point row.
    m_label->setCenter(ui::Point{m_label->center().x, 19});
    m_label->setFont(UIFontCategory::defaultFontWithSize(13));
    m_label->setTextColor(DefaultColor::defaultRedColor());
}

// With num "5", a ticket record ends in "投了5张月票" and the cheer, a reward in "打赏了5青芒币" and the
// cheer. For another operation the line stops after the time, and a record without a reader keeps
// empty brackets.
std::string TJConsumeCell::textForRecord(const TJRichReader& record)
{
    const std::string name = record.readerModel ? QMSafeString(record.readerModel->reader_name) : std::string();
    std::string text = "【" + name + "】" + QMHandle::convertTimeString(QMSafeString(record.operate_time));
    if (record.operation() == TJRichReader::Operation::Tickets)
        text += fill("投了%@张月票%@", QMSafeString(record.num), kCheer);
    else if (record.operation() == TJRichReader::Operation::Reward)
        text += fill("打赏了%@青芒币%@", QMSafeString(record.num), kCheer);
    return text;
}

void TJConsumeCell::refreshCellWithModel(const std::shared_ptr<TJRichReader>& model, bool lastOne, bool lineType)
{
    m_isDottedLine = lineType;
    // A reused cell already holds its label, so it is added only when it is not there yet.
    if (m_label->superview() != contentView()) contentView()->addSubview(m_label);
    ui::Rect f = m_label->frame();
    if (lastOne) {
        f.origin.x = 15;
        m_label->setText(kMoreText);
    } else {
        f.origin.x = 12;
        m_label->setText(model ? textForRecord(*model) : std::string());
    }
    m_label->setFrame(f);
    // The rule is painted rather than being a view, so a change of its kind shows only after a
    // redraw.
    setNeedsDisplay();
}

void TJConsumeCell::layoutSubviews()
{
    TJBaseCell::layoutSubviews();
    ui::Rect f = m_label->frame();
    f.origin.x = ns::Device::current().isPad() ? 20 : 10;
    m_label->setFrame(f);
}

void TJConsumeCell::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    ui::TableViewCell::draw(context, rect);
    const double width = bounds().size.width;
    ui::StrokeStyle style;
    style.width = 0.5;
    context.save();
    if (m_isDottedLine) {
        style.color = DefaultColor::rgb255(210, 210, 210);
        style.cap = ui::LineCap::Round;
        style.dash = {1, 1};
        // On a 320-point cell the dotted rule runs from 15 to 300, while the solid one spans the
        // full width.
        context.strokeLine({15, kHeight}, {width - 20, kHeight}, style);
    } else {
        style.color = DefaultColor::defaultDrawLineColor();
        context.strokeLine({0, kHeight}, {width, kHeight}, style);
    }
    context.restore();
}
