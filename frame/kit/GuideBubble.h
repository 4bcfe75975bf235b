#pragma once
// The one-time guides' callout: a green bubble 230 x 45 points whose tail points left at
// the row it explains, holding one line of words that name what the row is for. Filled,
// so what lies under it on the screen does not show through its words.
#include "platform/ui/base/GraphicsContext.h"

#include <string>

namespace guidebubble {

constexpr double kWidth = 230, kHeight = 45;
// The band at the top of the picture that no ink of the bubble reaches (the white rim
// included), so words of the row above that reach into the picture's frame stay whole.
constexpr double kClearTop = 8;

// Draws the bubble with `words` into a context of kWidth x kHeight points.
void draw(ui::GraphicsContext& g, const std::string& words);

} // namespace guidebubble
