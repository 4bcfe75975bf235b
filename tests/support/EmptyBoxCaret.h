#pragma once
// The caret of a focused, empty box against the hint the box shows, judged by the pixels:
// the caret stands where the box's first character will begin, so no ink of the hint lies
// left of the caret's bar (the bar drawn across the hint's first glyph), and the first
// character typed begins where the hint's first glyph began. The box is light, its texts
// grey or black. Main queue.
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/PixelProbe.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace test {

// `box` is focused and empty, its hint showing. `typeFirst` types the hint's first
// character into it (the same glyph, so the same ink beside where it begins); none for a
// box that shows another glyph for what is typed (dots for a password). Returns what is
// wrong, empty when nothing is.
inline std::string emptyBoxCaretProblem(ui::Window& window, const std::shared_ptr<ui::View>& box,
                                        ui::Color caretColor, const std::function<bool()>& typeFirst)
{
    // Inside the box, clear of a border along its edges.
    const ui::Rect area = box->convertRectToView(box->bounds(), nullptr).insetBy(1, 1);
    const auto isCaret = [&](ui::Color c) { return PixelProbe::near(c, caretColor, 0.02); };
    const auto lightness = [](ui::Color c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; };
    // Grey or black ink (the caret's coloured bar and its edges blended with the box are
    // not), at least half of a pixel covered: a grey hint's glyph and the same glyph typed
    // in black then begin at the same pixel.
    const auto neutral = [](ui::Color c) {
        return c.alpha > 0.5 && std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) < 0.1;
    };
    const auto inkOf = [&](const PixelProbe& probe) {
        double darkest = 1;
        probe.forEach([&](ui::Color c) { if (neutral(c)) darkest = std::min(darkest, lightness(c)); }, area);
        return probe.boxWhere([&](ui::Color c) { return neutral(c) && lightness(c) < (1 + darkest) / 2; }, area);
    };
    std::ostringstream problem;
    const auto empty = PixelProbe::ofWindow(window);
    const auto caret = empty.boxWhere(isCaret, area);
    const auto hint = inkOf(empty);
    if (!caret) return "the focused empty box shows no caret";
    if (!hint) return "the empty box shows no hint";
    if (hint->minX() < caret->minX())
        problem << "the caret's bar (x " << caret->minX() << ".." << caret->maxX()
                << ") stands across the hint, whose ink begins at x " << hint->minX() << "; ";
    if (!typeFirst) return problem.str();
    if (!typeFirst()) return problem.str() + "the box took no key";
    const auto typed = inkOf(PixelProbe::ofWindow(window));
    if (!typed) return problem.str() + "the typed character shows no ink";
    // Within a pixel at twice the scale: a glyph drawn a little higher or lower may begin
    // a pixel over.
    if (std::abs(typed->minX() - hint->minX()) > 0.5)
        problem << "the first typed character begins at x " << typed->minX() << ", the hint's first glyph at x "
                << hint->minX();
    return problem.str();
}

} // namespace test
