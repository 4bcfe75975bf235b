#pragma once
// A table section header: a 10-pt gap band on top, a green 13-pt title below it at the
// side margins, and a 0.5-pt band along the bottom. White content view. Owns its bands
// and title (in the content view). Main queue only.
#include "frame/kit/TJSeparatedView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <optional>
#include <string>

class TJTableHeaderView : public ui::TableViewHeaderFooterView {
public:
    static constexpr double kTitleFontSize = 13;
    static constexpr double kTitleTop = 10;
    static constexpr double kBottomBandHeight = 0.5;

    explicit TJTableHeaderView(std::string reuseIdentifier = {});

    std::shared_ptr<TJSeparatedView> bottomView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> topView;

    // The top band's colour (kept by the band itself).
    std::optional<ui::Color> topColor() const;
    void setTopColor(std::optional<ui::Color> color);
    // Colours the top band (none: the background grey) and sets the title.
    void refreshHeaderViewWithTopColor(std::optional<ui::Color> topColor, const std::string& title);

    void layoutSubviews() override;
    std::string className() const override { return "TJTableHeaderView"; }

protected:
    // The title's frame in a content view of `content` size.
    virtual ui::Rect titleFrame(ui::Size content) const;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJTableHeaderView"};
};
