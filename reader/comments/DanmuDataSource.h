#pragma once
// One bullet comment's data: text, avatar, look, speed and run time. Shared by the
// engine's play list and every view built for it, so measuring and pausing a view
// write the run time back into the play-list entry. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Font.h"

#include <memory>
#include <string>

class DanmuDataSource {
public:
    DanmuDataSource();
    static std::shared_ptr<DanmuDataSource> create() { kMainQueue.check(); return std::make_shared<DanmuDataSource>(); }

    std::string content;
    std::string photoUrl;
    // YES selects the boy placeholder avatar.
    bool gender = false;
    ui::Font textFont;
    ui::Color textColor = ui::Color::white();
    // Points per second (the stored setting is 25, 50 or 75).
    double runSpeed = 50;
    // Seconds; replaced by every view built for the source, reduced by a pause.
    double runTime = 5;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"DanmuDataSource"};
};
