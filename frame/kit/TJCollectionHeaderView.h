#pragma once
// A collection section header: an optional 10-pt gap band (lines on both edges) at the
// top, a green 13-pt title 33 pt high at the bottom between the side margins, and a
// 0.5-pt line along the bottom edge. 43 pt high with the band, 33 without. The parts join
// the view at its first layout (or the first change of the band). Main queue only.
#include "frame/kit/TJBaseView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TJCollectionHeaderView : public ui::CollectionReusableView {
public:
    static constexpr double kTitleHeight = 33;
    static constexpr double kBandHeight = 10;
    static constexpr double kTitleFontSize = 13;
    static constexpr double kBottomLineWidth = 0.5;

    explicit TJCollectionHeaderView(ui::Rect frame = {});

    std::shared_ptr<TJBaseView> topView;
    std::shared_ptr<ui::Label> titleLabel;

    bool hasTopSpace() const { kMainQueue.check(); return m_hasTopSpace; }
    // Shows or removes the top band; the value it already has changes nothing.
    void setHasTopSpace(bool hasTopSpace);

    void didMoveToSuperview() override;
    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJCollectionHeaderView"; }

private:
    // Puts the title and (with the band on) the band into the view once it is owned.
    void attachParts();

    bool m_hasTopSpace = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TJCollectionHeaderView"};
};
