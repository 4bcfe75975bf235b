#pragma once
// The shelf table "book_shelf": the logged-in reader's shelves, one row per shelf
// id, in the order they were written (the server's list order, a new shelf
// last). Class operations only; any thread (each waits for the database queue).
#include "core/db/CoreModelDAL.h"
#include "core/model/BookShelf.h"

#include <string>
#include <string_view>

class QMBookShelfDAL : public CoreModelDAL<QMBookShelfDAL, BookShelf> {
public:
    static constexpr std::string_view kClassName = "QMBookShelfDAL";

    // Replaces the shelf: removes every row with its shelf_id, then writes it as a
    // new row (last in order) with the next modelId, which the record receives.
    // Both in one transaction.
    static void updateTableWith(BookShelf& shelf);
    // updateTableWith for every shelf of the list, in its order, in one transaction
    // (with an index on shelf_id, so the cost grows with the list, not its square);
    // false, and nothing changed, when a write failed.
    [[nodiscard]] static bool updateTableWithShelves(const ModelList& shelves);
    // Renames the stored shelf with the record's shelf_id; it keeps its place.
    static void alterTableWithBookShelf(const BookShelf& shelf);
    // The reader's shelves in storage order; none for an empty reader id.
    static ModelList getAllShelfFromTable(std::string_view readerId);
    // The shelf_id of the reader's first shelf, or the empty text.
    static std::string getShelfIdOfDefaultShelf(std::string_view readerId);
};
