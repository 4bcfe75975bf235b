#pragma once
// One look over a screen whole: a scroll view whose content is its own views (a plain
// scroll view: a form, a pager, a page of panels) and that shows a scroll bar claims
// with it only what those views fill. One whose content size reaches past its bounds
// while every view in it fits (a size written once and never followed as the view
// shrank, a form sized to the screen) shows a reader a bar over nothing each time it
// comes on screen or moves. Tables and collections size their content by their rows and
// are not looked at here. Main queue only.
#include "platform/ui/View.h"

#include <string>
#include <vector>

namespace render {

// One text per such scroll view under `root` that shows on screen, naming it, its
// content and where its views end.
std::vector<std::string> scrollContentBeyondItsViews(const ui::View& root);

} // namespace render
