#pragma once
// What a reader sees of one text among the bullet comments of a reading screen: the
// engine is ticked on the manual clock (each tick handed over from its own thread and
// waited for) until its play list is played out, and every bullet view that carried the
// text meanwhile is kept. Each is seen crossing the page from the right edge leftwards;
// the first is probed on the screen for the green of the reader's own comment.
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Clock.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace test {

struct BulletFlights {
    std::vector<std::shared_ptr<DanmuView>> views;
    // The first one's text showed in green on the screen.
    bool firstInGreen = false;
};

inline BulletFlights watchBulletFlights(const DanmuManager& engine, render::UIDriver& driver, ui::Window& window,
                                        ns::ManualClock& clock, const std::string& text, int ticks = 60)
{
    BulletFlights flights;
    for (int i = 0;; ++i) {
        // A copy: the clock moved on below adds and removes views.
        const auto shown = engine.danmuView()->subviews();
        for (const auto& subview : shown) {
            auto view = std::dynamic_pointer_cast<DanmuView>(subview);
            if (!view || view->textLabel()->text() != text) continue;
            if (std::find(flights.views.begin(), flights.views.end(), view) != flights.views.end()) continue;
            flights.views.push_back(view);
            // Just placed, it may still wait beyond the right edge: a moment on it shows.
            // Where it stands, not what shows of it, tells the move: a comment half past
            // the edge shows up to the edge both times however far it moved.
            const double startX = view->presentationFrame().minX();
            clock.advance(0.5);
            driver.runUntilIdle();
            const ui::Rect later = driver.visibleRect(view->textLabel());
            EXPECT_FALSE(later.isEmpty()) << text;
            EXPECT_LT(view->presentationFrame().minX(), startX) << text << " crosses the page";
            if (flights.views.size() == 1) {
                const auto shot = PixelProbe::ofWindow(window);
                const auto green = DefaultColor::defaultGreenColor();
                flights.firstInGreen = shot.countWhere([&](ui::Color c) { return PixelProbe::near(c, green, 0.12); }, later) > 0;
            }
        }
        // Played out, the engine holds its timer: no tick comes until it is asked again.
        if (i == ticks || engine.state() != DanmuManager::Running) break;
        const auto before = engine.tickCount();
        clock.advance(DanmuManager::kTickInterval);
        if (!driver.runUntil([&] { return engine.tickCount() > before; })) break;
    }
    return flights;
}

} // namespace test
