#pragma once
// The flow layout of a collection view: items of one size (or sizes the delegate gives)
// placed in lines across the scrolling direction, each section after an optional header
// and inside its insets. A full line spreads its items over the line's length; the last
// line of a section keeps the minimum spacing. Items of one line are centred across it.
// The layout computes frames from counts and sizes only; the collection view asks it
// again after every reload or change of its width. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/base/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout {
public:
    using Ptr = std::shared_ptr<CollectionViewFlowLayout>;
    static Ptr create() { kMainQueue.check(); return std::make_shared<CollectionViewFlowLayout>(); }

    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    // Along the scrolling direction (its height when vertical); 0: no header.
    Size headerReferenceSize;
    CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;

    // What the layout reads for one section; every field falls back to the layout's own.
    struct SectionInput {
        int itemCount = 0;
        std::function<Size(int item)> itemSize;
        std::optional<EdgeInsets> inset;
        std::optional<double> lineSpacing;
        std::optional<double> interitemSpacing;
        std::optional<Size> headerSize;
    };
    struct SectionFrames {
        std::optional<Rect> header;
        std::vector<Rect> items;
    };
    struct Result {
        std::vector<SectionFrames> sections;
        Size contentSize;
    };
    // Frames in content coordinates for a view of `viewSize`.
    Result layout(Size viewSize, const std::vector<SectionInput>& sections) const;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"CollectionViewFlowLayout"};
};

} // namespace ui
