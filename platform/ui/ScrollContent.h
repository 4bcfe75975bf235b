#pragma once
// What a plain scroll view holds as its content: the views put into it (a form's rows,
// a pager's pages). Its pull-down and load-more controls sit past the content's edges
// and are not content. Main queue only.
#include "platform/ui/ScrollView.h"

namespace ui {

// The lowest bottom of the shown views it holds (content coordinates); 0 when none.
double contentViewsBottom(const ScrollView& scroll);
// Sizes the content to those views: the scroll view's width by their bottom, so it
// scrolls (and shows a bar) only where they do not fit.
void fitContentToViews(ScrollView& scroll);

} // namespace ui
