#pragma once
// Border and corner helpers for any view. Stateless; main thread.
#include "platform/ui/View.h"

class UIViewBorderColor {
public:
    UIViewBorderColor() = delete;

    static void setBorderColor(const ui::View::Ptr& view, ui::Color color, double cornerRadius, double borderWidth);
    // Corner radius half the width, clipped: a circle for a square view.
    static void cutIntoCircular(const ui::View::Ptr& view);
    // A red hairline border (layout aid).
    static void testShowBounds(const ui::View::Ptr& view);
};
