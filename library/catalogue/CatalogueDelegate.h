#pragma once
// What the catalogue screen hands its delegate when the reader picks a place: the reader's
// bottom bar and the book detail page answer it. Both operations have empty defaults, so
// a delegate answers the ones it wants. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstdint>
#include <string>

class CatalogueDelegate {
public:
    virtual ~CatalogueDelegate() = default;

    // A chapter was picked: its read_index (its place in the whole book, from 1).
    virtual void selectCatalogueAtIndex(std::int64_t /*readIndex*/) {}
    // A bookmark was picked: its chapter_index read as an integer and its offset_range
    // ("{location, length}") unchanged.
    virtual void selectBookmarkAtIndex(std::int64_t /*chapterIndex*/, const std::string& /*range*/) {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"CatalogueDelegate"};
};
