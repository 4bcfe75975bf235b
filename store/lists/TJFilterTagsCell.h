#pragma once
// The filter menu's row of chips (the category's tags): one rounded button per model at
// the model's place; a tap flips the chip's look and its model's choice, then reports the
// model. Rebuilt on every fill. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "store/lists/TJTagModel.h"

#include <functional>
#include <memory>
#include <vector>

class TJFilterTagsCell : public TJBaseCell {
public:
    using TagModels = std::vector<std::shared_ptr<TJTagModel>>;
    using DidSelectedTag = std::function<void(const std::shared_ptr<TJTagModel>&)>;
    static constexpr const char* kReuseIdentifier = "TJFilterTagsCell";
    static constexpr double kChipFontSize = 13;

    using TJBaseCell::TJBaseCell;

    void refreshCellWithTagsModelArray(const TagModels& models, DidSelectedTag didSelectedTag);
    // Gives a chip button the look of its model's choice.
    static void applyChipLook(ui::Button& chip, bool chosen);

    std::string className() const override { return "TJFilterTagsCell"; }

protected:
    void putChips(const TagModels& models, const DidSelectedTag& didSelectedTag);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJFilterTagsCell"};
};
