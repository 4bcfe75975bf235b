#pragma once
// A bookmark of one reader page, stored in "book_mark" (no unique column: every
// save adds a row). A plain value; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/util/QMValueKinds.h"

#include <optional>
#include <string>

class QMBookMark : public CoreModel {
    QM_MODEL_CLASS
    std::optional<std::string> book_id;
    // The chapter's reading order number as decimal text.
    std::optional<std::string> chapter_index;
    std::optional<std::string> chapter_title;
    // The page's text up to its first line break.
    std::optional<std::string> mark_content;
    // Seconds since 1970 as decimal text.
    std::optional<std::string> mark_time;
    // The page's text range as "{location, length}".
    std::optional<std::string> offset_range;
    // "1" when marked with bullet comments shown, else "0".
    std::optional<std::string> barrage_open;

    // The numbers above as numbers: 0 when they hold none.
    std::int64_t chapterIndex() const { return QMTextInteger(chapter_index); }
    std::int64_t markTime() const { return QMTextInteger(mark_time); }
};
