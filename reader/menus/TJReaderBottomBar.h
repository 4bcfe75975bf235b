#pragma once
// The thin strip below the page text while bullet comments are off: one small button,
// "开启弹幕", that asks the delegate to turn bullet comments on. It draws nothing else;
// the page position handed in is only kept. Owns its button; holds the delegate weakly.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// The owner of the bottom strip (the reading screen).
class TJReaderBottomBarDelegate {
public:
    virtual ~TJReaderBottomBarDelegate() = default;
    // The strip's button was tapped: turn bullet comments on.
    virtual void openBarrage() = 0;
};

class TJReaderBottomBar : public ui::View {
public:
    static constexpr const char* kOpenBarrageTitle = "开启弹幕";

    explicit TJReaderBottomBar(ui::Rect frame);
    // initWithFrame:delegate: a white strip with its button.
    static std::shared_ptr<TJReaderBottomBar> create(ui::Rect frame, std::weak_ptr<TJReaderBottomBarDelegate> delegate);

    // Keeps `position` and asks for a redraw; nothing of it is shown.
    void updateCurrentPosition(const std::string& position);
    const std::string& pageSting() const { kMainQueue.check(); return m_pageSting; }

    std::weak_ptr<TJReaderBottomBarDelegate> delegate;
    std::shared_ptr<ui::Button> button;

    void layoutSubviews() override;
    std::string className() const override { return "TJReaderBottomBar"; }

private:
    // setButton: the accent-green bordered button, centred, its centre 23 points (65
    // on a tablet) below the strip's top.
    void setButton();
    std::string m_pageSting;
    static constexpr ns::MainQueueChecker kMainQueue{"TJReaderBottomBar"};
};
