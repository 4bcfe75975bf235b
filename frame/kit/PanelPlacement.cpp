/*
 * Gathers the rectangles of visible words by walking the window's view tree in drawing order, then
 * moves a panel vertically until it stands clear of them. Each walk passes down a narrowing clip
 * and a faded flag, and a later opaque view deletes the words it covers from the shared list.
 * Placement measures the words once and tries the candidate lines in three passes: whole box
 * clear, only the panel's words clear, then a stepwise search outward. The panel's horizontal
 * position and size stay as they are.
 */
#include "frame/kit/PanelPlacement.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

// What these functions build and change is main-queue only.
constexpr ns::MainQueueChecker kPanelPlacementQueue{"PanelPlacement"};

namespace panelplace {

namespace {

// Two areas meeting by less than this (a rounding) do not meet.
constexpr double kSlack = 1;
// Words keep this far from a panel's box or from other words.
constexpr double kGap = 4;
// A panel keeps below the status and navigation bars.
constexpr double kTopBar = 64;
// Steps of the search for a clear centre line.
constexpr double kStep = 4;

// The overlap must exceed the slack both ways: rectangles sharing a strip 200 wide and 0.8 high do
// not meet.
bool meet(const ui::Rect& a, const ui::Rect& b)
{
    const ui::Rect both = a.intersection(b);
    return !both.isEmpty() && both.width() > kSlack && both.height() > kSlack;
}

ui::Rect grown(ui::Rect r, double by)
{
    return {r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by};
}

// Looks at the background colour only; the view's own alpha and that of its ancestors reach the
// caller through `faded`.
bool opaque(const ui::View& view)
{
    const auto& colour = view.backgroundColor();
    return colour && colour->alpha >= 1;
}

// Walks the tree in drawing order; `clip` is what the clipping views around leave.
void collect(const ui::View::Ptr& view, const ui::Window& window, const ui::View* except, ui::Rect clip,
             bool faded, std::vector<ui::Rect>& words)
{
    // Returning here drops the whole subtree, so a visible label inside a hidden or fully faded
    // parent is not counted either.
    if (!view || view.get() == except || view->isHidden() || !(view->alpha() > 0)) return;
    // Handed down to the children: an opaque background inside a half-faded parent still lets the
    // words beneath show through, so it must not erase them.
    faded = faded || view->alpha() < 1;
    const auto windowView = std::static_pointer_cast<const ui::View>(window.shared_from_this());
    const ui::Rect box = view->convertRectToView(view->bounds(), windowView);
    if (!box.isFinite()) return;
    // What an opaque view drawn now hides of the words drawn before it.
    if (!faded && opaque(*view) && view.get() != &window)
        words.erase(std::remove_if(words.begin(), words.end(),
                                   [&](const ui::Rect& r) {
                                       // Only a line lying wholly inside the box is dropped; one
                                       // that sticks out on any side stays in the list at its full
                                       // size.
                                       return r.minX() >= box.minX() && r.maxX() <= box.maxX() && r.minY() >= box.minY() &&
                                              r.maxY() <= box.maxY();
                                   }),
                    words.end());
    // Comes after the erasing, so a label with an opaque background removes the words beneath it
    // without losing its own.
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
        for (const ui::Rect& line : label->lineInks()) {
            const ui::Rect ink = view->convertRectToView(line, windowView).intersection(clip);
            if (!ink.isEmpty() && ink.isFinite()) words.push_back(ink);
        }
    // Only clipping views narrow the clip. Once nothing is left of it, no descendant can add words
    // and the walk stops.
    const ui::Rect childClip = view->clipsToBounds() ? clip.intersection(box) : clip;
    if (childClip.isEmpty()) return;
    // Later siblings are drawn over earlier ones, so this order lets an opaque view erase the
    // words of siblings behind it.
    for (const auto& subview : std::vector<ui::View::Ptr>(view->subviews())) collect(subview, window, except, childClip, faded, words);
}

// The panel's own words, in its bounds' coordinates.
std::vector<ui::Rect> ownWords(const ui::View& panel)
{
    // Only labels directly under the panel count. Their ink is shifted by the label's origin: a
    // line at (2, 3) in a label at (10, 20) becomes (12, 23).
    std::vector<ui::Rect> inks;
    for (const auto& subview : panel.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(subview); label && !label->isHidden())
            for (const ui::Rect& line : label->lineInks()) inks.push_back(line.offsetBy(label->frame().origin.x, label->frame().origin.y));
    return inks;
}

} // namespace

std::vector<ui::Rect> shownWords(const ui::Window& window, const ui::View* except)
{
    kPanelPlacementQueue.check();
    std::vector<ui::Rect> words;
    auto root = std::const_pointer_cast<ui::View>(std::static_pointer_cast<const ui::View>(window.shared_from_this()));
    // Starting with the window's bounds as the clip leaves out words scrolled or moved off screen.
    collect(root, window, except, window.bounds(), false, words);
    return words;
}

void placeClear(ui::View& panel, const std::vector<double>& centres, const std::vector<ui::Rect>& apart)
{
    kPanelPlacementQueue.check();
    auto window = std::dynamic_pointer_cast<ui::Window>(panel.superview());
    // The panel must already be a direct subview of a window; otherwise it stays where it is. The
    // later calls to `centres.front()` rely on the list not being empty.
    if (!window || centres.empty()) return;
    // The panel itself is excepted, or its own words would block the place where it stands now.
    const std::vector<ui::Rect> words = shownWords(*window, &panel);
    const std::vector<ui::Rect> own = ownWords(panel);
    const ui::Rect frame = panel.frame();
    const double height = frame.size.height;
    // For a height of 100, centre 300 gives a box from 250 to 350.
    auto placedAt = [&](double centre) { return ui::Rect{frame.minX(), centre - height / 2, frame.width(), height}; };
    auto meetsAny = [](const ui::Rect& r, const std::vector<ui::Rect>& others, double gap) {
        return std::any_of(others.begin(), others.end(), [&](const ui::Rect& o) { return meet(grown(r, gap), o); });
    };
    auto apartFromPanels = [&](const ui::Rect& placed) { return !meetsAny(placed, apart, 0); };
    auto boxClear = [&](double centre) {
        const ui::Rect placed = placedAt(centre);
        return apartFromPanels(placed) && !meetsAny(placed, words, 0);
    };
    // The looser test: the see-through box may cover words as long as the panel's own lines keep
    // `kGap` from them. Other panels must still be clear of the box.
    auto wordsClear = [&](double centre) {
        const ui::Rect placed = placedAt(centre);
        if (!apartFromPanels(placed)) return false;
        return std::none_of(own.begin(), own.end(), [&](const ui::Rect& line) {
            return meetsAny(line.offsetBy(placed.minX(), placed.minY()), words, kGap);
        });
    };
    auto settle = [&](double centre) { panel.setCenter({panel.center().x, centre}); };
    for (double centre : centres)
        if (boxClear(centre)) return settle(centre);
    // Runs only after every choice failed the box test, so a last choice with a clear box wins
    // over a first choice where only the words are clear.
    for (double centre : centres)
        if (wordsClear(centre)) return settle(centre);
    // The nearest clear line to the first choice, searched both ways.
    for (double centre : linesOutwardFrom(*window, centres.front(), height))
        if (wordsClear(centre)) return settle(centre);
    settle(centres.front());
}

// `first` goes in unchecked, even outside the range; only the stepped lines are held to it. With a
// window 800 high, a panel 100 high and `first` 200, the range is 114 to 750 and the lines run
// 200, 204, 196, 208, 192; after 116 only the downward ones go on. A panel too tall for the range
// gets `first` alone.
std::vector<double> linesOutwardFrom(const ui::Window& window, double first, double height)
{
    kPanelPlacementQueue.check();
    std::vector<double> lines{first};
    const double top = kTopBar + height / 2, bottom = window.bounds().size.height - height / 2;
    // Stepping as far as the window's full height reaches both ends of the range from any starting
    // line inside the window.
    for (double step = kStep; step < window.bounds().size.height; step += kStep)
        for (double centre : {first + step, first - step})
            if (centre >= top && centre <= bottom) lines.push_back(centre);
    return lines;
}

} // namespace panelplace
