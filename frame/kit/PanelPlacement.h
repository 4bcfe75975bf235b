#pragma once
// Where a panel on the window (a toast, the loading box) may stand: never with its
// words on the words of the screen under it or of another panel, whatever either's
// alpha (a dark see-through panel over a line of text leaves neither readable). The one
// rule every panel that lays itself over the screens follows. Main queue only.
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <vector>

namespace panelplace {

// The lines of words the window shows now, window coordinates: the ink of every label
// with text on screen (hidden, fully faded and clipped-away words left out, and so are
// words lying under an opaque view drawn after them), but those inside `except`.
std::vector<ui::Rect> shownWords(const ui::Window& window, const ui::View* except);

// Moves `panel` (a subview of the window, its own words its labels) up or down so that
// its words lie clear of every other word on the window and its box clear of each of
// `apart` (other panels): to the first of `centres` (centre lines, in order of
// preference) where its whole box lies clear of words, else where its words do, else to
// the nearest centre line between the top bar and the window's bottom where its words
// do. A panel that finds no such place keeps the first centre line.
void placeClear(ui::View& panel, const std::vector<double>& centres, const std::vector<ui::Rect>& apart);

// The centre lines a panel `height` high may stand on between the top bar and the
// window's bottom, `first` first and then outward from it, a step up and a step down in
// turn: for a panel that may stand anywhere, nearest to where it is asked for.
std::vector<double> linesOutwardFrom(const ui::Window& window, double first, double height);

} // namespace panelplace
