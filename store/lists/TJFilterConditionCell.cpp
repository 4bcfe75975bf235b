/*
 * Builds and places the name column of a filter group's row, leaving the chips to the base cell.
 */
#include "store/lists/TJFilterConditionCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"

void TJFilterConditionCell::refreCellWithConditions(const TagModels& models, DidSelectedTag didSelectedTag)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (!m_nameColumn) {
        m_nameColumn = ui::View::create();
        m_nameColumn->setBackgroundColor(DefaultColor::defaultBackgroundColor());
        m_groupLabel = ui::Label::create();
        m_groupLabel->setFont(UIFontCategory::defaultFontWithSize(15));
        m_groupLabel->setTextAlignment(text::TextAlignment::Center);
        m_nameColumn->addSubview(m_groupLabel);
        contentView()->addSubview(m_nameColumn);
    }
    // Chips of one group share their titleKey, so the first one names the row; an empty group
    // clears the name left by an earlier use of the cell.
    m_groupLabel->setText(!models.empty() && models.front() ? models.front()->titleKey.value_or("") : "");
    putChips(models, didSelectedTag);
    setNeedsLayout();
}

void TJFilterConditionCell::layoutSubviews()
{
    TJFilterTagsCell::layoutSubviews();
    // Layout may run before the first fill, when there is no column to place.
    if (!m_nameColumn) return;
    const double height = bounds().size.height;
    m_nameColumn->setFrame({0, 0, kNameColumnWidth, height});
    m_groupLabel->setFrame({0, (height - 20) / 2, kNameColumnWidth, 20});
}
