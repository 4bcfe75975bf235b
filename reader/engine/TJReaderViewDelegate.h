#pragma once
// Told by a page view where its paragraphs end after each layout of its page.
// Main thread only.
#include "platform/ui/base/Geometry.h"

#include <vector>

class TJReaderViewDelegate {
public:
    virtual ~TJReaderViewDelegate() = default;
    // The top-left corner of each line that ends a paragraph, in order, in the page
    // view's own coordinates (also sent when there is none).
    virtual void didGetLinePoints(const std::vector<ui::Point>& points) = 0;
};
