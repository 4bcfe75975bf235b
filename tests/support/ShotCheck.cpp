/*
 * Checks a screenshot against what the view tree says should be there. expectShot waits for the
 * named texts, writes the picture, reads it back from the file and runs shownOn for each item. For
 * a text, shownOn takes the place from the driver's live views and the colours from the picture,
 * then compares them within one shared tolerance. The background is the most frequent colour of an
 * area and the ink is what differs from it; the text check rests on both, the fill check on the
 * first alone.
 */
#include "tests/support/ShotCheck.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/base/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <unordered_map>

namespace test {

namespace {

// Two colours of a picture that differ by less than this are one colour here: the
// core of a glyph is drawn in the text's colour exactly, its edges blend.
constexpr double kInkTolerance = 0.08;

std::uint32_t packed(ui::Color c)
{
    // Clamping keeps a channel from spilling into its neighbour's byte, and rounding takes 0.5 to
    // 127.5 and so to 128 (0x80).
    auto byte = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(c.red) << 24 | byte(c.green) << 16 | byte(c.blue) << 8 | byte(c.alpha);
}

ui::Color unpacked(std::uint32_t p)
{
    return {(p >> 24 & 0xFF) / 255.0, (p >> 16 & 0xFF) / 255.0, (p >> 8 & 0xFF) / 255.0, (p & 0xFF) / 255.0};
}

// The most common colour within `area`.
std::optional<ui::Color> commonColor(const PixelProbe& shot, ui::Rect area)
{
    // Counted by exact 8-bit colour, so shades one level apart compete as separate colours; on a
    // tie either may win.
    std::unordered_map<std::uint32_t, size_t> counts;
    shot.forEach([&](ui::Color c) { ++counts[packed(c)]; }, area);
    // An area that holds no pixel has no common colour, and max_element would then return end,
    // which must not be dereferenced.
    if (counts.empty()) return std::nullopt;
    return unpacked(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                    })->first);
}

// `color` seen through the alpha of its view and the views around it, over `below`.
ui::Color over(ui::Color color, double viewAlpha, ui::Color below)
{
    // Black text of alpha 1 in a view at 0.5 over white gives a = 0.5 and so mid grey; the result
    // is opaque because the backdrop read from the picture is taken as such.
    const double a = std::clamp(color.alpha * viewAlpha, 0.0, 1.0);
    auto mix = [&](double top, double under) { return top * a + under * (1 - a); };
    return {mix(color.red, below.red), mix(color.green, below.green), mix(color.blue, below.blue), 1};
}

// The colours a view draws its text in, as far as the view says.
std::vector<ui::Color> textColors(const ui::View::Ptr& view)
{
    std::vector<ui::Color> colors;
    auto label = std::dynamic_pointer_cast<ui::Label>(view);
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) label = button->titleLabel();
    if (label) {
        // Runs without a colour of their own add nothing, so a label may yield an empty list;
        // shownOn then asks the test to name the colour.
        const text::AttributedString shown = label->effectiveText();
        for (const auto& run : shown.runs())
            if (run.attributes.foregroundColor) colors.push_back(*run.attributes.foregroundColor);
    } else if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) {
        colors.push_back(field->text().empty() ? field->placeholderColor : field->textColor);
    } else if (auto textView = std::dynamic_pointer_cast<ui::TextView>(view)) {
        colors.push_back(textView->text().empty() ? textView->placeholderColor : textView->textColor);
    }
    return colors;
}

// Whether at least a glyph's core of pixels within `area` are of `color`.
bool hasInk(const PixelProbe& shot, ui::Rect area, ui::Color color)
{
    // At a scale of 2 this is the area of a single point, 2 by 2 pixels.
    constexpr size_t kLeastInk = 4;
    size_t count = 0;
    shot.forEach([&](ui::Color c) { count += PixelProbe::near(c, color, kInkTolerance) ? 1 : 0; }, area);
    return count >= kLeastInk;
}

// Multiplies the view's own alpha with that of each superview up to the root: 0.5 inside 0.8 gives
// 0.4.
double alongAncestors(const ui::View::Ptr& view)
{
    double alpha = 1;
    for (auto v = view; v; v = v->superview()) alpha *= v->alpha();
    return alpha;
}

std::string describeRect(ui::Rect r)
{
    std::ostringstream out;
    out << "(" << r.minX() << "," << r.minY() << " " << r.width() << "x" << r.height() << ")";
    return out.str();
}

} // namespace

std::optional<ui::Color> inkColor(const PixelProbe& shot, ui::Rect area)
{
    const auto background = commonColor(shot, area);
    if (!background) return std::nullopt;
    // Ink pixels in bins of 8 levels a channel; the fullest bin's mean is the ink's colour.
    struct Bin {
        size_t count = 0;
        double r = 0, g = 0, b = 0, a = 0;
    };
    std::unordered_map<std::uint32_t, Bin> bins;
    shot.forEach(
        [&](ui::Color c) {
            if (PixelProbe::near(c, *background, kInkTolerance)) return;
            // The mask drops the low three bits of each channel, so 0x80 to 0x87 share a bin and
            // 0x88 starts the next.
            Bin& bin = bins[packed(c) & 0xF8F8F8F8u];
            ++bin.count;
            bin.r += c.red, bin.g += c.green, bin.b += c.blue, bin.a += c.alpha;
        },
        area);
    if (bins.empty()) return std::nullopt;
    const Bin& most =
        std::max_element(bins.begin(), bins.end(), [](const auto& x, const auto& y) { return x.second.count < y.second.count; })
            ->second;
    // The mean of the unrounded colours is returned rather than the bin's key, which can lie up to
    // 7 levels too low in a channel.
    const double n = double(most.count);
    return ui::Color{most.r / n, most.g / n, most.b / n, most.a / n};
}

OnShot OnShot::text(std::string text, ui::Color color)
{
    OnShot shows(std::move(text));
    shows.m_color = color;
    return shows;
}

// Setting m_place is what makes this a fill: shownOn then skips the view tree, and namedText turns
// empty so that expectShot does not wait for it.
OnShot OnShot::fill(ui::Color color, ui::Rect place, std::string what)
{
    OnShot shows(std::move(what));
    shows.m_color = color;
    shows.m_place = place;
    return shows;
}

::testing::AssertionResult OnShot::shownOn(const PixelProbe& shot, const render::UIDriver& driver) const
{
    if (m_place) {
        const auto common = commonColor(shot, *m_place);
        if (common && PixelProbe::near(*common, *m_color, kInkTolerance)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << m_text << " at " << describeRect(*m_place) << " is mostly "
                                             << (common ? PixelProbe::describe(*common) : "outside the picture")
                                             << ", not " << PixelProbe::describe(*m_color);
    }
    const auto view = driver.findByText(m_text);
    if (!view) return ::testing::AssertionFailure() << "no view on screen shows \"" << m_text << "\"";
    const ui::Rect place = driver.visibleRect(view);
    const std::vector<ui::Color> colors = m_color ? std::vector<ui::Color>{*m_color} : textColors(view);
    if (colors.empty())
        return ::testing::AssertionFailure() << "a " << view->className() << " shows \"" << m_text
                                             << "\": name the colour it draws the text in";
    const auto ink = inkColor(shot, place);
    if (!ink)
        return ::testing::AssertionFailure() << "\"" << m_text << "\" is not drawn where its " << view->className()
                                             << " stands " << describeRect(place);
    // inkColor returned a value, so this same area is known to have a common colour.
    const ui::Color background = *commonColor(shot, place);
    const double alpha = alongAncestors(view);
    std::string expected;
    // One match is enough: a label with red and black runs passes when either colour is found.
    for (const ui::Color& color : colors) {
        const ui::Color seen = over(color, alpha, background);
        // Named: most of the ink is the text's colour. Otherwise the view's own colour
        // seen through its ancestors must be among the ink: glyphs over a picture or a
        // panel's shade blend their edges, but their cores keep the colour.
        if (m_color ? PixelProbe::near(*ink, seen, kInkTolerance) : hasInk(shot, place, seen))
            return ::testing::AssertionSuccess();
        expected += (expected.empty() ? "" : " or ") + PixelProbe::describe(seen);
    }
    return ::testing::AssertionFailure() << "\"" << m_text << "\" at " << describeRect(place) << " is drawn in "
                                         << PixelProbe::describe(*ink) << ", not in " << expected;
}

PixelProbe expectShot(render::UIDriver& driver, const std::string& name, const std::vector<OnShot>& shows)
{
    const std::filesystem::path path = ns::Sandbox::dataRoot() / "shots" / (name + ".png");
    std::filesystem::create_directories(path.parent_path());
    // The outcome is not checked here: when time runs out the picture is still taken, and shownOn
    // reports the missing text.
    driver.waitUntil(
        [&] {
            return std::all_of(shows.begin(), shows.end(), [&](const OnShot& what) {
                return what.namedText().empty() || driver.findByText(what.namedText()) != nullptr;
            });
        },
        kShotWait);
    const auto written = driver.screenshot(path);
    EXPECT_TRUE(written.ok) << name << ": " << written.message;
    const double scale = ns::Device::current().scale();
    PixelProbe shot(ui::Image::fromData(ns::readFile(path).value_or(""), scale));
    if (!shot.valid()) {
        // Leaves before the size checks, which go through image() and would dereference null.
        ADD_FAILURE() << name << ": no picture was read back";
        return shot;
    }
    const auto& device = ns::Device::current();
    EXPECT_EQ(shot.image()->pixelWidth(), int(std::lround(device.screenWidth() * scale))) << name;
    EXPECT_EQ(shot.image()->pixelHeight(), int(std::lround(device.screenHeight() * scale))) << name;
    EXPECT_FALSE(shows.empty()) << name << ": a shot names what it must show";
    // Each item is checked even after one fails. No wait belongs between the screenshot and this
    // loop, as shownOn sets live view positions against the finished picture.
    for (const OnShot& what : shows) EXPECT_TRUE(what.shownOn(shot, driver)) << "in the shot " << name;
    return shot;
}

} // namespace test
