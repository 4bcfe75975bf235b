#pragma once
// One item of a server's book list (the store's lists, a reader's uploaded books, a
// book's own answer) beside its book record: the book's newest chapter, an object, or
// null. The book is read by its own record; this record reads what sits beside it.
// Never stored. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

class QMBookListItem : public CoreModel {
    QM_MODEL_CLASS
    QMBookListItem() = default;
    // The item's fields; anything but an object reads as none (the chapter null).
    explicit QMBookListItem(const nlohmann::json& item);

    // Whether the item names a newest chapter the server has: an object whose ids are of
    // their kinds.
    bool namesChapter() const;

    nlohmann::json last_chapter_info;
};
