#pragma once
// A hint laid as a label inside an empty text box begins where the box's first character
// will: there the caret of the focused, empty box stands, before the hint's first glyph
// rather than across it, and the first key typed takes the hint's place. A box sets its
// text in from its edges (a field's inset, a text view's insets and line padding), so a
// hint placed by the box's own edges would stand left of its caret.
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

// `frame` is where the hint would lie in `box`; its left edge moves to where the box's
// text begins, its other edges stay.
ui::Rect boxHintFrame(const ui::TextField& box, ui::Rect frame);
ui::Rect boxHintFrame(const ui::TextView& box, ui::Rect frame);
