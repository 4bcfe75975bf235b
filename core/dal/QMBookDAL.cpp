/*
 * Reads and changes the rows of the book table, mostly with one bound statement per method. The
 * exception is rewriteBooksInShelf, which prepares the statements for a whole shelf first and then
 * runs them in a single transaction, calling the test hook on the way. Values are bound as
 * parameters; the one column name that a caller supplies is checked against the record class
 * before it enters the statement text.
 */
#include "core/dal/QMBookDAL.h"

namespace {

QMBookDAL::RewriteHook& rewriteHook()
{
    // A function-local static is built on first use, so the hook exists whatever the order in
    // which other globals are initialised.
    static QMBookDAL::RewriteHook hook;
    return hook;
}

} // namespace

void QMBookDAL::setRewriteHook(RewriteHook hook)
{
    rewriteHook() = std::move(hook);
}

// Null entries of the list are skipped. With deleteFirst and an empty list the shelf simply ends
// up empty.
bool QMBookDAL::rewriteBooksInShelf(std::string_view shelfId, const ModelList& books, bool deleteFirst)
{
    if (!tableName()) return false;
    auto db = QMDataBase::shareInstance();
    const std::int64_t base = largestModelIdFromLocal();
    // Held by reference and not copied, so replacing the hook during a rewrite would change it
    // under the running transaction.
    const auto& hook = rewriteHook();
    std::vector<QMSQLStatementList> rows(books.size());
    for (std::size_t i = 0; i < books.size(); ++i) {
        if (!books[i]) continue;
        // The number follows the position in the list, so a null entry leaves a gap: for [A, null,
        // C] the records get base and base + 2. They keep these numbers even when the transaction
        // is rolled back.
        books[i]->modelId = base + static_cast<std::int64_t>(i);
        rows[i] = db->sqlForUpdateCoreModel(*books[i]);
    }
    const bool committed = db->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        // Rollback is assumed from the start and withdrawn only after the last write, so each
        // early return below undoes the whole rewrite.
        rollback = true;
        if (hook) hook(RewritePoint::Began, 0);
        if (deleteFirst) {
            if (!conn.executeUpdate({"delete from " + table() + " where is_inshelf_id = ?", {shelfId}})) return;
            if (hook) hook(RewritePoint::Deleted, 0);
        }
        for (std::size_t i = 0; i < books.size(); ++i) {
            if (!books[i]) continue;
            for (const auto& statement : rows[i])
                if (!conn.executeUpdate(statement)) return;
            if (hook) hook(RewritePoint::RowWritten, i);
        }
        if (hook) hook(RewritePoint::Written, books.size());
        rollback = false;
    });
    // Reported outside the block, since the commit happens only after the block has returned.
    if (committed && hook) hook(RewritePoint::Committed, books.size());
    return committed;
}

void QMBookDAL::updateReadTime(std::string_view bookId, std::string_view time)
{
    updateInDataBase({"update " + table() + " set read_time = ? where book_id = ?", {time, bookId}});
}

void QMBookDAL::deleteBookWith(std::string_view bookId)
{
    updateInDataBase({"delete from " + table() + " where book_id = ?", {bookId}});
}

void QMBookDAL::updateBookShelfIDWith(const QMBook& book)
{
    // QMStoredText gives a missing text the same form the record writers store, so the comparison
    // can still match; a bound null would equal no row.
    updateInDataBase({"update " + table() + " set is_inshelf_id = ? where book_id = ?",
                      {QMStoredText(book.is_inshelf_id), QMStoredText(book.book_id)}});
}

QMBookDAL::ModelPtr QMBookDAL::getBookInfo(std::string_view bookId)
{
    return queryWithSql({"select * from " + table() + " where book_id = ?", {bookId}});
}

bool QMBookDAL::updateProperty(std::string_view property, std::string_view value, std::string_view boodId)
{
    // The column name reaches the statement text, so it must be one of the record's.
    const QMModelClass* cls = recordClass();
    // An identifier cannot be bound as a parameter, so the check against the record's columns
    // decides what may enter the text; the quoting below then keeps it a single name.
    if (!cls || !cls->column(property)) return false;
    updateInDataBase(
        {"update " + table() + " set " + QMQuoteIdentifier(property) + " = ? where book_id = ?", {value, boodId}});
    // True means that the column was accepted; it does not say that a row with this book id was
    // found.
    return true;
}

QMBookDAL::ModelList QMBookDAL::getBookInShelf(std::string_view shelfId)
{
    // Text order equals time order here because the "yyyy-MM-dd HH:mm:ss" form has fixed widths
    // and puts the largest unit first.
    return queryListWithSql(
        {"select * from " + table() + " where is_inshelf_id = ? order by read_time DESC", {shelfId}});
}

void QMBookDAL::deleteAllBooksInShelf(std::string_view shelfId)
{
    updateInDataBase({"delete from " + table() + " where is_inshelf_id = ?", {shelfId}});
}

void QMBookDAL::updateBook(const QMBook& book)
{
    if (auto name = tableName())
        QMDataBase::shareInstance()->updateSqlFromItem(book, {"book_id = ?", {QMStoredText(book.book_id)}}, *name);
}

QMBookDAL::ModelPtr QMBookDAL::getLargeModTimeBookWithShelfId(std::string_view shelfId)
{
    return queryWithSql(
        {"select * from " + table() + " where is_inshelf_id = ? order by mod_time DESC limit 1", {shelfId}});
}

QMBookDAL::ModelPtr QMBookDAL::getSmallModTimeBookWithShelfId(std::string_view shelfId)
{
    return queryWithSql(
        {"select * from " + table() + " where is_inshelf_id = ? order by mod_time ASC limit 1", {shelfId}});
}

std::vector<std::string> QMBookDAL::getAllBookInLocal()
{
    std::vector<std::string> ids;
    if (!tableName()) return ids;
    // A row without a book_id yields an empty string, so the result has one entry per row read.
    queryWithSql("select book_id from " + table(), [&](QMResultSet& rs) {
        while (rs.next()) ids.push_back(rs.stringForColumn("book_id").value_or(std::string()));
    });
    return ids;
}
