#pragma once
// Screenshots that prove what they claim: a shot is written for a person to look at,
// read back from the file, and checked for what the screen must show there. A text is
// looked up in the view tree (the front-most view on screen that shows it), and where
// that view stands the ink must hold the view's text colour seen through its
// ancestors' alpha (mostly that colour, where the test names it): a text not drawn,
// drawn elsewhere or in another colour fails. A place can also be checked for the
// colour that fills it. Main queue only.
#include "platform/render/UIDriver.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Geometry.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace test {

// One thing a shot must show.
class OnShot {
public:
    // The text, in the colour its view draws it in (labels, buttons, text fields and
    // text views say theirs).
    OnShot(const char* text) : m_text(text) {}
    OnShot(std::string text) : m_text(std::move(text)) {}
    // The text in `color`: for views that draw text themselves.
    static OnShot text(std::string text, ui::Color color);
    // `place` (window points) mostly of `color`; `what` names it in a failure.
    static OnShot fill(ui::Color color, ui::Rect place, std::string what);

    // The text it names on screen, if any (a fill names a place).
    std::string namedText() const { return m_place ? std::string() : m_text; }
    // Whether `shot` (a picture of the driver's window) shows it, and if not, why.
    ::testing::AssertionResult shownOn(const PixelProbe& shot, const render::UIDriver& driver) const;

private:
    OnShot() = default;
    std::string m_text;
    std::optional<ui::Color> m_color;
    std::optional<ui::Rect> m_place;
};

// Writes what the driver's window shows to <data root>/shots/NAME.png, reads the file
// back and expects a picture of the window's size that shows each of `shows` (at
// least one). The picture is taken once every text it names is on screen (or after
// kShotWait seconds of the clock): a text that work under way puts there (a page a
// scroll loads, an answer on its way) is waited for, as a reader would. Returns the picture read back, for further probes.
inline constexpr double kShotWait = 5;
PixelProbe expectShot(render::UIDriver& driver, const std::string& name, const std::vector<OnShot>& shows);

// The colour most of the pixels within `area` have that differ from the area's most
// common colour (its ink on its background); nothing when every pixel is that colour.
std::optional<ui::Color> inkColor(const PixelProbe& shot, ui::Rect area);

} // namespace test
