#pragma once
// The fold header of the shelf's recommendations: the base header's top band, then a
// white panel with the title and a fold arrow; a tap anywhere on the panel is one value
// of clickSignal. Owns its panel, button and arrow. Main queue only.
#include "frame/kit/TJTableHeaderView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Signal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <optional>
#include <string>

class TJEventTableHeaderView : public TJTableHeaderView {
public:
    static constexpr const char* kReuseIdentifier = "TJEventTableHeaderView";
    static constexpr const char* kPutAwayImageName = "General_PutAway";
    static constexpr const char* kOpenImageName = "General_Open";
    static constexpr double kArrowSide = 17;

    explicit TJEventTableHeaderView(std::string reuseIdentifier = kReuseIdentifier);

    // One value per tap on the panel; made on first use.
    sig::Signal<std::shared_ptr<ui::Control>> clickSignal();
    // The base's band colour and title, then the arrow: "General_PutAway" when `arrowState`
    // (unfolded), "General_Open" when folded.
    void refreshHeaderViewWithTopColor(std::optional<ui::Color> topColor, const std::string& title, bool arrowState);
    // The same arrow change inside a 0.25 s animation.
    void appendAnimationWithState(bool state);

    void layoutSubviews() override;
    std::string className() const override { return "TJEventTableHeaderView"; }

    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::ImageView> arrowImageView;
    // Set by the owner once it listens to clickSignal, so it listens once per view.
    bool ownerListens = false;

protected:
    ui::Rect titleFrame(ui::Size content) const override;

private:
    std::optional<sig::Signal<std::shared_ptr<ui::Control>>> m_clickSignal;
    static constexpr ns::MainQueueChecker kMainQueue{"TJEventTableHeaderView"};
};
