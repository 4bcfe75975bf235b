#pragma once
// A row's place in a sectioned list: section, then row. Ordered section first. Plain value.
#include <compare>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

} // namespace ui
