#pragma once
// A capsule-shaped tag cell: a centred title with a thin grey border, filled green while
// selected. Owns its title label (in the content view). Main queue only.
#include "frame/kit/TJBaseCollectionViewCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TJCornerCollectionViewCell : public TJBaseCollectionViewCell {
public:
    static constexpr double kFontSize = 13;
    static constexpr double kBorderWidth = 0.5;

    explicit TJCornerCollectionViewCell(ui::Rect frame = {});

    std::shared_ptr<ui::Label> titleLabel;

    // The selected look: green fill clipped to the capsule.
    void didSelectItem();
    // The normal look: white fill, no clipping.
    void didDeselectItme();

    void layoutSubviews() override;
    std::string className() const override { return "TJCornerCollectionViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJCornerCollectionViewCell"};
};
