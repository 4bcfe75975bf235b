#pragma once
// The filter menu's row of one filter group: the group's name in a grey 70-point column
// at the left, the group's option chips beside it (as the tags row makes them). Main
// queue only.
#include "platform/ui/Label.h"
#include "store/lists/TJFilterTagsCell.h"

class TJFilterConditionCell : public TJFilterTagsCell {
public:
    static constexpr const char* kReuseIdentifier = "TJFilterConditionCell";
    static constexpr double kNameColumnWidth = 70;

    using TJFilterTagsCell::TJFilterTagsCell;

    void refreCellWithConditions(const TagModels& models, DidSelectedTag didSelectedTag);
    const std::shared_ptr<ui::Label>& groupLabel() const { return m_groupLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "TJFilterConditionCell"; }

private:
    std::shared_ptr<ui::View> m_nameColumn;
    std::shared_ptr<ui::Label> m_groupLabel;
};
