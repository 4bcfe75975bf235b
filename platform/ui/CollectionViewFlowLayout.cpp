/*
 * Turns section counts and sizes into frames in one pass. A running y moves through each section's
 * header, top inset, lines and bottom inset, and its final value is the content length. Each line
 * is first filled with the items that fit, then measured, then placed.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

namespace ui {

namespace {

// The layout is written for vertical scrolling; horizontal scrolling runs the same
// steps with the axes swapped.
Size swapped(Size s) { return {s.height, s.width}; }
Rect swapped(Rect r) { return {r.origin.y, r.origin.x, r.size.height, r.size.width}; }
// Swapping twice gives the original back, so the same helper converts the inputs and the resulting
// frames.
EdgeInsets swapped(EdgeInsets e) { return {e.left, e.top, e.right, e.bottom}; }

} // namespace

CollectionViewFlowLayout::Result CollectionViewFlowLayout::layout(Size viewSize, const std::vector<SectionInput>& sections) const
{
    kMainQueue.check();
    const bool horizontal = scrollDirection == CollectionViewScrollDirection::Horizontal;
    auto axis = [&](auto v) { return horizontal ? swapped(v) : v; };
    const double width = axis(viewSize).width;

    Result result;
    double y = 0;
    for (const auto& section : sections) {
        SectionFrames frames;
        EdgeInsets inset = axis(section.inset.value_or(sectionInset));
        double lineSpacing = std::max(0.0, section.lineSpacing.value_or(minimumLineSpacing));
        double itemSpacing = std::max(0.0, section.interitemSpacing.value_or(minimumInteritemSpacing));
        Size header = axis(section.headerSize.value_or(headerReferenceSize));
        // A header spans the full width, outside the insets; without height it takes no room and
        // its frame stays empty.
        if (header.height > 0) {
            frames.header = axis(Rect{0, y, width, header.height});
            y += header.height;
        }
        y += inset.top;
        const double lineStart = inset.left;
        const double lineLength = std::max(0.0, width - inset.left - inset.right);

        std::vector<Size> sizes;
        sizes.reserve(static_cast<size_t>(std::max(0, section.itemCount)));
        for (int i = 0; i < section.itemCount; ++i) {
            Size s = axis(section.itemSize ? section.itemSize(i) : itemSize);
            sizes.push_back({std::max(0.0, s.width), std::max(0.0, s.height)});
        }
        frames.items.resize(sizes.size());
        size_t first = 0;
        bool firstLine = true;
        while (first < sizes.size()) {
            // As many items as fit, and at least one.
            size_t end = first + 1;
            double used = sizes[first].width;
            // The small tolerance keeps rounding from pushing out an item that fits exactly: three
            // items of 100 with spacing 10 fill a line of 320.
            while (end < sizes.size() && used + itemSpacing + sizes[end].width <= lineLength + 1e-9) {
                used += itemSpacing + sizes[end].width;
                ++end;
            }
            double lineHeight = 0;
            for (size_t i = first; i < end; ++i) lineHeight = std::max(lineHeight, sizes[i].height);
            // Added only between lines, so a section without items takes just its header and
            // insets.
            if (!firstLine) y += lineSpacing;
            firstLine = false;
            size_t count = end - first;
            bool lastLine = end == sizes.size();
            double spacing = itemSpacing;
            // Shares the leftover among the gaps. On a line of 320 with items of 90 and spacing
            // 10, three fit and use 290; the spare 30 over two gaps makes the spacing 25. The
            // count check avoids dividing by zero for a lone item.
            if (!lastLine && count > 1) spacing += (lineLength - used) / static_cast<double>(count - 1);
            double x = lineStart;
            for (size_t i = first; i < end; ++i) {
                frames.items[i] = axis(Rect{x, y + (lineHeight - sizes[i].height) / 2, sizes[i].width, sizes[i].height});
                x += sizes[i].width + spacing;
            }
            y += lineHeight;
            first = end;
        }
        y += inset.bottom;
        result.sections.push_back(std::move(frames));
    }
    result.contentSize = axis(Size{width, y});
    return result;
}

} // namespace ui
