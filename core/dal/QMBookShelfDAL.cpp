/*
 * Keeps the reader's shelves in an order that comes from the order of insertion. Saving a shelf
 * therefore deletes its old rows and inserts a new one, which moves it to the end, while a rename
 * updates the row in place. The first shelf in that order serves as the default one. Both saving
 * methods number the records inside the same transaction that writes them.
 */
#include "core/dal/QMBookShelfDAL.h"

#include "core/util/QMSafeString.h"

void QMBookShelfDAL::updateTableWith(BookShelf& shelf)
{
    const auto name = tableName();
    if (!name) return;
    const std::string t = table();
    markCoreModelInTransaction([&](QMDatabaseConnection& db, bool& rollback) {
        if (!db.executeUpdate({"delete from " + t + " where shelf_id = ?", {QMStoredText(shelf.shelf_id)}})) {
            rollback = true;
            return;
        }
        // Stays 0 when the table is empty, so the first shelf gets modelId 1. The query runs after
        // the delete, so the replaced row no longer counts.
        std::int64_t largest = 0;
        db.executeQuery("select modelId from " + t + " order by modelId DESC limit 1", [&](QMResultSet& rs) {
            if (rs.next()) largest = rs.longLongIntForColumn("modelId");
        });
        shelf.modelId = largest + 1;
        auto insert = QMDataBase::replaceStatement(shelf, *name);
        rollback = !insert || !db.executeUpdate(*insert);
    });
}

bool QMBookShelfDAL::updateTableWithShelves(const ModelList& shelves)
{
    const auto name = tableName();
    if (!name) return false;
    const std::string t = table();
    bool stored = false;
    markCoreModelInTransaction([&](QMDatabaseConnection& db, bool& rollback) {
        // Rollback holds until the whole list is written; a failure at the third shelf also undoes
        // the first two and the index.
        rollback = true;
        if (!db.executeUpdate("create index if not exists book_shelf_shelf_id on " + t + " (shelf_id)")) return;
        std::int64_t largest = 0;
        db.executeQuery("select modelId from " + t + " order by modelId DESC limit 1", [&](QMResultSet& rs) {
            if (rs.next()) largest = rs.longLongIntForColumn("modelId");
        });
        for (const auto& shelf : shelves) {
            if (!shelf) continue;
            if (!db.executeUpdate({"delete from " + t + " where shelf_id = ?", {QMStoredText(shelf->shelf_id)}})) return;
            // With 7 as the largest stored number, three shelves get 8, 9 and 10. Null entries are
            // skipped and use up no number. A shelf listed twice ends at its later place.
            shelf->modelId = ++largest;
            const auto insert = QMDataBase::replaceStatement(*shelf, *name);
            if (!insert || !db.executeUpdate(*insert)) return;
        }
        rollback = false;
        stored = true;
    });
    return stored;
}

void QMBookShelfDAL::alterTableWithBookShelf(const BookShelf& shelf)
{
    // An update leaves the row's id alone, and the id decides the place in the list.
    updateInDataBase({"update " + table() + " set shelf_name = ? where shelf_id = ?",
                      {QMStoredText(shelf.shelf_name), QMStoredText(shelf.shelf_id)}});
}

QMBookShelfDAL::ModelList QMBookShelfDAL::getAllShelfFromTable(std::string_view readerId)
{
    // Reader ids are digits; an empty one names no reader.
    if (readerId.empty()) return {};
    return queryListWithSql({"select * from " + table() + " where reader_id = ? order by id", {readerId}});
}

std::string QMBookShelfDAL::getShelfIdOfDefaultShelf(std::string_view readerId)
{
    if (readerId.empty()) return {};
    // Uses the same order as getAllShelfFromTable, so the result is the first shelf of that list.
    auto shelf = queryWithSql({"select * from " + table() + " where reader_id = ? order by id limit 1", {readerId}});
    return shelf ? QMSafeString(shelf->shelf_id) : std::string();
}
