/*
 * Merges fetched volumes into the chapter table, numbers the chapters for reading, and answers
 * lookups and counts by book, volume and position. updateShortChapterArray opens a transaction,
 * mergeShortChapterArrayOn works on the connection it is given, and mergeCommitted reports once
 * the commit is through. Bulk writes use Prepared, which binds record fields directly to a
 * statement parsed once. The short update leaves read_index alone, so renumberBookOn has to run
 * after a merge before queries by read index reflect the new order. The merge hook is shared
 * between threads and guarded by a mutex.
 */
#include "core/dal/QMChapterDAL.h"

#include "core/util/QMValueKinds.h"
#include "core/db/QMDatabaseConnection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Guards hookStorage, which is reached only through setMergeHook and currentHook.
std::mutex& hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMChapterDAL::MergeHook& hookStorage()
{
    static QMChapterDAL::MergeHook hook;
    return hook;
}

// Returns a copy, so the hook is called without the mutex held. A hook that itself calls
// setMergeHook therefore does not deadlock, and a running merge keeps the hook it started with.
QMChapterDAL::MergeHook currentHook()
{
    std::lock_guard lock(hookMutex());
    return hookStorage();
}

void report(const std::string& sql, const char* message)
{
    // Only writes a line to stderr; the callers pass the failure on through their return value or
    // by leaving the rollback flag set.
    std::fprintf(stderr, "QMChapterDAL: %s in \"%s\"\n", message, sql.c_str());
}

// A statement prepared once and run many times inside one database block, so that
// a merge of thousands of chapters pays for parsing once per statement kind.
// Throws SQLite::Exception when the text cannot be prepared.
class Prepared {
public:
    Prepared(SQLite::Database& db, std::string sql)
        : m_sql(std::move(sql))
        , m_statement(db, m_sql)
    {
    }

    // Runs the statement with `params` to its end; false (reported) on failure.
    bool run(const QMSQLParams& params) { return bind(params) && step(); }

    // Runs the statement with the record's `fields` bound in order (a missing text
    // as "(null)", as every record writer stores it); false on failure. The
    // record's texts are bound in place: it must not change during the call.
    // Binds `fields` of `record` in order and runs; a text of `keptWhenEmpty` that is
    // missing or empty binds null, for the statement to keep what the row holds.
    bool runRecord(const CoreModel& record, const std::vector<const QMField*>& fields,
                   const QMField* keptWhenEmpty = nullptr)
    {
        // SQLite refuses new bindings on a statement that has been stepped and not reset. Clearing
        // the bindings as well keeps a value of the previous row from leaking into this one.
        m_statement.reset();
        m_statement.clearBindings();
        // SQLite treats a parameter that was never bound as null, so too few values would
        // otherwise be written without an error.
        if (m_statement.getBindParameterCount() != static_cast<int>(fields.size())) {
            report(m_sql, "wrong number of bound values");
            return false;
        }
        // SQLite numbers its parameters from 1, not 0.
        int index = 1;
        for (const QMField* field : fields) {
            switch (field->kind()) {
            case QMFieldKind::Text: {
                // Kept as a reference, because bindNoCopy leaves SQLite pointing at this very text
                // until the statement has run; a local copy would be gone by then.
                const auto& text = field->text(record);
                if (field == keptWhenEmpty && (!text || text->empty()))
                    m_statement.bind(index);
                else
                    m_statement.bindNoCopy(index, text ? *text : missingText());
                break;
            }
            case QMFieldKind::Integer: m_statement.bind(index, field->integer(record)); break;
            case QMFieldKind::Bool: m_statement.bind(index, field->boolean(record) ? 1 : 0); break;
            case QMFieldKind::Real: m_statement.bind(index, field->real(record)); break;
            default: m_statement.bind(index); break;
            }
            ++index;
        }
        return step();
    }

    // Runs the query with `params`, handing each row to `row`; false on failure.
    template <class RowFn>
    bool query(const QMSQLParams& params, RowFn&& row)
    {
        // Each row is handed over in place and is valid only during the callback, since the next
        // step overwrites it. The callers copy out what they keep.
        if (!bind(params)) return false;
        while (true) {
            const int rc = m_statement.tryExecuteStep();
            if (rc == SQLITE_ROW) {
                row(m_statement);
                continue;
            }
            if (rc == SQLITE_DONE) return true;
            report(m_sql, m_statement.getErrorMsg());
            return false;
        }
    }

private:
    static const std::string& missingText()
    {
        // Static so that the text bound without copying stays at one address for as long as SQLite
        // may read it.
        static const std::string text = QMStoredText(std::nullopt);
        return text;
    }

    bool step()
    {
        while (true) {
            const int rc = m_statement.tryExecuteStep();
            // Rows are passed over, since run and runRecord only need to know whether the
            // statement reached its end.
            if (rc == SQLITE_ROW) continue;
            if (rc == SQLITE_DONE) return true;
            report(m_sql, m_statement.getErrorMsg());
            return false;
        }
    }

    bool bind(const QMSQLParams& params)
    {
        m_statement.reset();
        m_statement.clearBindings();
        if (m_statement.getBindParameterCount() != static_cast<int>(params.size())) {
            report(m_sql, "wrong number of bound values");
            return false;
        }
        QMBindParams(m_statement, params); // `params` outlives the step
        return true;
    }

    // Declared before m_statement because members are built in declaration order and the statement
    // is prepared from this text.
    std::string m_sql;
    SQLite::Statement m_statement;
};

std::string textColumn(SQLite::Statement& row, int index)
{
    return row.getColumn(index).getString();
}

// The statements that create the lookup indexes.
QMSQLStatementList indexStatements(const std::string& table)
{
    // Serves the merge's range read, which fixes book_id and bounds chapter_index, as well as
    // lists of one book ordered by position. IF NOT EXISTS makes repeated calls harmless.
    return {"CREATE INDEX IF NOT EXISTS " + QMQuoteIdentifier(QMChapterDAL::kBookIndexName) + " ON " + table +
            " (book_id, chapter_index)"};
}

bool createIndexesOn(QMDatabaseConnection& db, const std::string& table)
{
    // Runs on the caller's connection, inside its open transaction, and stops at the first failure
    // so that the caller can roll back.
    for (const auto& statement : indexStatements(table))
        if (!db.executeUpdate(statement)) return false;
    return true;
}

// A number as an SQL literal would give it: an integer, else a finite decimal.
std::optional<QMSQLValue> numberValue(std::string_view text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    std::int64_t integer = 0;
    // The whole text must be consumed. "12" becomes the integer 12; for "12.5" the integer parse
    // stops at the point, so the second attempt gives the decimal 12.5. "12a" and the empty text
    // give nothing. An integer too large for 64 bits falls through and is taken as a decimal.
    if (auto [ptr, ec] = std::from_chars(begin, end, integer); ec == std::errc() && ptr == end && begin != end)
        return QMSQLValue(integer);
    double real = 0;
    if (auto [ptr, ec] = std::from_chars(begin, end, real);
        ec == std::errc() && ptr == end && begin != end && std::isfinite(real))
        return QMSQLValue(real);
    return std::nullopt;
}

} // namespace

void QMChapterDAL::setMergeHook(MergeHook hook)
{
    std::lock_guard lock(hookMutex());
    hookStorage() = std::move(hook);
}

void QMChapterDAL::createIndexes()
{
    if (!tableName()) return;
    for (const auto& statement : indexStatements(table())) updateInDataBase(statement);
}

// --- whole rows and the merge ----------------------------------------------

namespace {

// The chapter's columns in the order of its whole-row write.
const std::vector<const QMField*>& rowFields()
{
    // Built once and then reused by the row writers. The order has to agree with the columns in
    // the text of QMDataBase::replaceStatement, because runRecord compares only the number of
    // values and would not notice two swapped columns.
    static const std::vector<const QMField*> fields = [] {
        std::vector<const QMField*> list;
        for (const QMField& field : QMEveryChapter::modelClass().fields())
            if (field.isStorable()) list.push_back(&field);
        return list;
    }();
    return fields;
}

// The values of the short update, in its order (the last is the row's id).
const std::vector<const QMField*>& shortFields()
{
    static const std::vector<const QMField*> fields = [] {
        std::vector<const QMField*> list;
        const QMModelClass& cls = QMEveryChapter::modelClass();
        // These ten names match the ten question marks of sqlUpdateShortChapter one by one.
        // chapter_id stands twice: first as the value that is set, last as the one in the where
        // clause. A column added to the statement must be added here at the same place.
        for (const char* name : {"chapter_id", "book_id", "division_id", "chapter_index", "chapter_title", "word_count",
                                 "tsukkomi_amount", "is_valid", "is_paid", "chapter_id"})
            list.push_back(cls.field(name));
        return list;
    }();
    return fields;
}

// The short update's title: a title the answer gave none of its kind for (read as empty)
// keeps the stored one.
const QMField* keptTitle()
{
    static const QMField* field = QMEveryChapter::modelClass().field("chapter_title");
    return field;
}

} // namespace

QMSQLStatement QMChapterDAL::sqlUpdateShortChapter(const QMEveryChapter& chapter)
{
    QMSQLParams params;
    // Binds by the same rules as Prepared::runRecord does with shortFields and keptTitle. The
    // merge takes only the text of this statement and binds through runRecord, so both places have
    // to change together.
    for (const QMField* field : shortFields()) {
        const auto* text = field->kind() == QMFieldKind::Text ? &field->text(chapter) : nullptr;
        if (field == keptTitle() && (!*text || (*text)->empty()))
            params.emplace_back(nullptr);
        else if (text)
            params.emplace_back(QMStoredText(*text));
        else if (field->kind() == QMFieldKind::Bool)
            params.emplace_back(field->boolean(chapter));
        else
            params.emplace_back(field->integer(chapter));
    }
    // coalesce takes its first value that is not null, so a null title leaves the stored one,
    // while a given title replaces it.
    return {"update " + table() +
                " set chapter_id = ?, book_id = ?, division_id = ?, chapter_index = ?, "
                "chapter_title = coalesce(?, chapter_title), "
                "word_count = ?, tsukkomi_amount = ?, is_valid = ?, is_paid = ? where chapter_id = ?",
            std::move(params)};
}

void QMChapterDAL::updateShortChapterArray(const ModelList& chapters, std::string_view bookId,
                                           std::string_view divisionId)
{
    check();
    // A list without a single record returns before a transaction is opened.
    if (std::none_of(chapters.begin(), chapters.end(), [](const auto& chapter) { return chapter != nullptr; })) return;
    if (!tableName()) return;
    const bool committed = QMDataBase::shareInstance()->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        // The merge may already have written rows when it fails, so a false result has to undo
        // them all.
        rollback = !mergeShortChapterArrayOn(conn, chapters, bookId, divisionId);
    });
    if (committed) mergeCommitted(divisionId, chapters.size());
}

void QMChapterDAL::mergeCommitted(std::string_view divisionId, std::size_t rows)
{
    // Kept apart from mergeShortChapterArrayOn, which runs before the commit and so cannot know
    // whether it succeeds.
    if (const MergeHook hook = currentHook()) hook(MergePoint::Committed, divisionId, rows);
}

// Runs inside a transaction that the caller has opened and must roll back on false, as some rows
// may be written by then. With removals given, the ids of dropped chapters are added to it and
// their rows stay for the caller to delete.
bool QMChapterDAL::mergeShortChapterArrayOn(QMDatabaseConnection& conn, const ModelList& chapters,
                                            std::string_view bookId, std::string_view divisionId,
                                            std::vector<std::string>* removals)
{
    check();
    ModelList list;
    for (const auto& chapter : chapters)
        if (chapter) list.push_back(chapter);
    // An empty list covers no positions, so it removes nothing; it does not mean that the volume
    // has become empty.
    if (list.empty()) return true;
    const auto name = tableName();
    if (!name) return true;

    // The range is taken from the records and not from their order: positions 5, 7 and 6 give 5 to
    // 7.
    std::int64_t lo = list.front()->chapter_index;
    std::int64_t hi = lo;
    std::unordered_set<std::int64_t> positions;
    for (const auto& chapter : list) {
        // The caller's own records are changed here; whatever book and volume they carried is
        // replaced by the arguments.
        chapter->book_id = std::string(bookId);
        chapter->division_id = std::string(divisionId);
        lo = std::min(lo, chapter->chapter_index);
        hi = std::max(hi, chapter->chapter_index);
        positions.insert(chapter->chapter_index);
    }

    const MergeHook hook = currentHook();
    const std::string t = table();
    // Only the statement text is taken from the first record. The values are bound anew for each
    // row, so one text serves the whole list.
    const std::string replaceSQL = QMDataBase::replaceStatement(*list.front(), *name)->sql;
    const std::string updateSQL = sqlUpdateShortChapter(*list.front()).sql;

    // Done before the range read, which uses the index, and on the same connection, so a rollback
    // also takes back an index created here.
    if (!createIndexesOn(conn, t)) return false;
    if (hook) hook(MergePoint::Began, divisionId, 0);
    // Preparing a statement can throw; the catch below turns that into the same false as a failed
    // write, so the caller has one way to handle both.
    try {
        SQLite::Database& db = conn.database();
        // Every stored chapter of the book in the range of positions the list
        // covers, read once before anything changes. Rows of chapters the list
        // does not hold are left alone by the writes below, so this one read
        // also finds what is to be removed afterwards.
        struct Stored {
            std::string id;
            bool inVolume;
            std::int64_t position;
        };
        std::vector<Stored> stored;
        Prepared range(db,
                       "select chapter_id, division_id, chapter_index from " + t +
                           " where book_id = ? and chapter_index >= ? and chapter_index <= ?");
        // Compares each stored volume with the one being merged as it was before the writes. After
        // them, a chapter that moved here would look as if it had been here all along.
        if (!range.query({bookId, lo, hi}, [&](SQLite::Statement& row) {
                stored.push_back(
                    {textColumn(row, 0), textColumn(row, 1) == divisionId, row.getColumn(2).getInt64()});
            }))
            return false;

        // A listed chapter the book holds already, in this volume or in another it
        // moves from, takes the short update and keeps what the device knows of it
        // (its download mark, access, reading place); any other is written whole
        // (replacing its id wherever it stood).
        std::unordered_set<std::string> present;
        for (const auto& row : stored) present.insert(row.id);
        std::unordered_set<std::string> listed;
        Prepared update(db, updateSQL);
        Prepared replace(db, replaceSQL);
        // Finds chapters of the book that the range read missed. A chapter stored at position 40
        // and now listed at 6 lies outside a range of 5 to 7, yet it must take the short update to
        // keep its local state.
        Prepared held(db, "select 1 from " + t + " where chapter_id = ? and book_id = ?");
        for (size_t i = 0; i < list.size(); ++i) {
            const QMEveryChapter& chapter = *list[i];
            // Put into the stored form so that it compares equal to the ids read from the table,
            // also for a record without an id.
            std::string id = QMStoredText(chapter.chapter_id);
            if (!present.count(id)) {
                bool found = false;
                if (!held.query({id, bookId}, [&](SQLite::Statement&) { found = true; })) return false;
                if (found) present.insert(id);
            }
            const bool ok = present.count(id) ? update.runRecord(chapter, shortFields(), keptTitle())
                                              : replace.runRecord(chapter, rowFields());
            if (!ok) return false;
            // If the list holds the same id again, the second record takes the short update
            // without another lookup.
            present.insert(id);
            listed.insert(std::move(id));
            if (hook) hook(MergePoint::RowWritten, divisionId, i);
        }

        // Removed: the volume's chapters in the range that the list lacks, and
        // every other chapter of the book at a listed position (chapters listed
        // together at one position all stay); or only named, when the caller
        // removes them itself.
        Prepared removeById(db, "delete from " + t + " where chapter_id = ?");
        // Suppose the list has A at 5 and B at 7. A stored chapter of this volume at 6 goes,
        // because it is in range and not listed. One of another volume at 5 goes, because its
        // position is taken; one of another volume at 6 stays. A chapter of this volume at 9 was
        // never read and also stays.
        for (const auto& row : stored) {
            if (listed.count(row.id) || !(row.inVolume || positions.count(row.position))) continue;
            if (removals)
                removals->push_back(row.id);
            else if (!removeById.run({row.id}))
                return false;
        }
        if (hook) hook(MergePoint::Written, divisionId, list.size());
        return true;
    } catch (const std::exception& error) {
        report("merge of one volume", error.what());
        return false;
    }
}

// Writes whole rows, so unlike the merge it also replaces what the device has recorded about a
// chapter with the values in the record. All records go in one transaction, and nothing changes
// when one of them fails.
void QMChapterDAL::updateCoreModelArray(const ModelList& chapters)
{
    check();
    const auto name = tableName();
    if (!name) return;
    const QMEveryChapter* first = nullptr;
    for (const auto& chapter : chapters)
        if (chapter && !first) first = chapter.get();
    // The first record that is not null supplies the statement text; without one there is nothing
    // to write.
    if (!first) return;
    const std::string replaceSQL = QMDataBase::replaceStatement(*first, *name)->sql;
    QMDataBase::shareInstance()->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        // Stays set if preparing throws or a row fails; only the complete loop clears it.
        rollback = true;
        try {
            Prepared replace(conn.database(), replaceSQL);
            for (const auto& chapter : chapters)
                if (chapter && !replace.runRecord(*chapter, rowFields())) return;
            rollback = false;
        } catch (const std::exception& error) {
            report(replaceSQL, error.what());
        }
    });
}

// Deletes and inserts in one transaction, so a failure leaves the old chapters in place. A list
// without records just deletes the book's chapters and still returns true.
bool QMChapterDAL::replaceAllChapterWith(std::string_view bookId, const ModelList& chapters)
{
    check();
    const auto name = tableName();
    if (!name) return false;
    const QMEveryChapter* first = nullptr;
    for (const auto& chapter : chapters)
        if (chapter && !first) first = chapter.get();
    const std::string deleteSQL = "delete from " + table() + " where book_id = ?";
    // Empty only when there is no record, and in that case it is never prepared.
    const std::string replaceSQL = first ? QMDataBase::replaceStatement(*first, *name)->sql : std::string();
    return QMDataBase::shareInstance()->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        rollback = true;
        try {
            Prepared removeBook(conn.database(), deleteSQL);
            if (!removeBook.run({bookId})) return;
            if (first) {
                Prepared replace(conn.database(), replaceSQL);
                for (const auto& chapter : chapters)
                    if (chapter && !replace.runRecord(*chapter, rowFields())) return;
            }
            rollback = false;
        } catch (const std::exception& error) {
            report(replaceSQL, error.what());
        }
    });
}

void QMChapterDAL::updateCoreModel(QMEveryChapter& chapter)
{
    check();
    QMDataBase::shareInstance()->updateInDatabsaeWithSQLS(QMDataBase::shareInstance()->sqlForUpdateCoreModel(chapter));
}

void QMChapterDAL::updateBookReadIndexWithBookId(std::string_view bookId, const std::vector<std::string>& divisionIdArr)
{
    check();
    if (!tableName()) return;
    QMDataBase::shareInstance()->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        // Numbers written before a failure are undone, so the book does not end up half
        // renumbered.
        rollback = !renumberBookOn(conn, bookId, divisionIdArr);
    });
}

// Gives the valid chapters of the listed volumes the numbers 1, 2, 3 and so on, volume by volume
// in the order of divisionIdArr. With two chapters in the first volume and one in the second, the
// second volume's chapter gets 3. It needs an open transaction, which the caller rolls back on
// false.
bool QMChapterDAL::renumberBookOn(QMDatabaseConnection& conn, std::string_view bookId,
                                  const std::vector<std::string>& divisionIdArr)
{
    if (!tableName()) return false;
    const std::string t = table();
    if (!createIndexesOn(conn, t)) return false;
    try {
        SQLite::Database& db = conn.database();
        // The book's valid chapters by position, read once and grouped by volume.
        std::unordered_map<std::string, std::vector<std::pair<std::string, std::int64_t>>> byVolume;
        // Marks the volumes that take part. Chapters of a volume not listed are skipped below and
        // keep the number they have.
        for (const auto& id : divisionIdArr) byVolume.try_emplace(id);
        // Sorted once for the whole book; since rows are appended as they arrive, each volume's
        // list is in position order without sorting again.
        Prepared book(db,
                      "select chapter_id, division_id, read_index from " + t +
                          " where book_id = ? and is_valid = 1 order by chapter_index ASC");
        if (!book.query({bookId}, [&](SQLite::Statement& row) {
                auto volume = byVolume.find(textColumn(row, 1));
                if (volume != byVolume.end()) volume->second.emplace_back(textColumn(row, 0), row.getColumn(2).getInt64());
            }))
            return false;
        Prepared number(db, "update " + t + " set read_index = ? where chapter_id = ?");
        std::int64_t next = 1;
        for (const auto& divisionId : divisionIdArr) {
            // A chapter that already has its number is left alone: same result,
            // and a renumbering after a small merge writes only what moved.
            for (auto& [id, readIndex] : byVolume[divisionId]) {
                // If the third of four chapters has gone, the rest hold 1, 2 and 4; the first two
                // are skipped and only the last is written, as 3.
                if (readIndex != next && !number.run({next, id})) return false;
                readIndex = next++; // a volume listed twice numbers its chapters again
            }
        }
        // Has no book condition, so it covers the invalid chapters of all books. 0 lies outside
        // the numbering, which starts at 1, and the second condition avoids rewriting rows that
        // are 0 already.
        return conn.executeUpdate("update " + t + " set read_index = 0 where is_valid = 0 and read_index <> 0");
    } catch (const std::exception& error) {
        report("renumbering of one book", error.what());
        return false;
    }
}

// --- deletions -------------------------------------------------------------

void QMChapterDAL::deleteAllChapterWith(std::string_view bookId)
{
    updateInDataBase({"delete from " + table() + " where book_id = ?", {bookId}});
}

void QMChapterDAL::deleteChapterInDivision(std::string_view divisionId, std::string_view bookId)
{
    updateInDataBase(sqlDeleteChapterInDivision(divisionId, bookId));
}

QMSQLStatement QMChapterDAL::sqlDeleteChapterInDivision(std::string_view divisionId, std::string_view bookId)
{
    return {"delete from " + table() + " where book_id = ? and division_id = ?", {bookId, divisionId}};
}

void QMChapterDAL::deleteMoreChapterInDivisionId(std::string_view divisionId, std::string_view bookId,
                                                 std::int64_t maxChapterIndex)
{
    if (!tableName()) return;
    updateInDataBase(sqlDeleteMoreChapterInDivisionId(divisionId, bookId, maxChapterIndex));
}

QMSQLStatement QMChapterDAL::sqlDeleteMoreChapterInDivisionId(std::string_view divisionId, std::string_view bookId,
                                                              std::int64_t maxChapterIndex)
{
    // The limit itself is kept: with 40 as the maximum, valid chapters from 41 on are deleted.
    // Invalid rows stay whatever their position.
    return {"delete from " + table() + " where book_id = ? and division_id = ? and is_valid = 1 and chapter_index > ?",
            {bookId, divisionId, maxChapterIndex}};
}

// --- flags and counts written ------------------------------------------------

void QMChapterDAL::setChapterCachedWith(std::string_view bookId, std::string_view chapterId)
{
    // Sets only the mark in the row; getNotCachedChapterWith leaves the chapter out from then on,
    // and resetAllCacheFlag undoes it for all books.
    updateInDataBase(
        {"update " + table() + " set isCached = '1' where book_id = ? and chapter_id = ?", {bookId, chapterId}});
}

void QMChapterDAL::setChapterPaidWith(std::string_view bookId, std::string_view chapterId)
{
    updateInDataBase(
        {"update " + table() + " set auth_access = '1' where book_id = ? and chapter_id = ?", {bookId, chapterId}});
}

void QMChapterDAL::setAllChapterPaidWithBookId(std::string_view bookId)
{
    // Touches only rows whose is_paid is 1; the others keep their auth_access as it is.
    updateInDataBase({"update " + table() + " set auth_access = '1' where book_id = ? and is_paid = '1'", {bookId}});
}

// With isTotle the amount replaces the count, otherwise it is added. For a stored count of 10 and
// the amount "3" the result is 3 in the first case and 13 in the second.
bool QMChapterDAL::updateTsukkomiAmount(std::string_view amount, std::string_view chapterId, bool isTotle)
{
    if (isTotle) {
        // The total is a number; other text would make the count a non-number.
        auto number = numberValue(amount);
        if (!number) return false;
        return QMDataBase::shareInstance()->updateInDatabsaeWithSQL(
            {"update " + table() + " set tsukkomi_amount = ?  where chapter_id = ?", {*number, chapterId}});
    }
    const std::int64_t step = QMTextInteger(amount);
    // The addition happens inside the statement, so no separate read is needed and no change made
    // between a read and a write can be lost.
    return QMDataBase::shareInstance()->updateInDatabsaeWithSQL(
        {"update " + table() + " set tsukkomi_amount = tsukkomi_amount + ?  where chapter_id = ?", {step, chapterId}});
}

void QMChapterDAL::resetAllCacheFlag()
{
    updateInDataBase("update " + table() + " set isCached = '0'");
}

void QMChapterDAL::updateChapterIsVaildFlag()
{
    // Leaves read_index as it is, so chapters that were invalid keep the 0 from an earlier
    // renumbering until the book is numbered again.
    updateInDataBase("update " + table() + " set is_valid = 1");
}

// --- queries ---------------------------------------------------------------

QMChapterDAL::ModelList QMChapterDAL::getAllChatperWith(std::string_view bookId, bool ascending)
{
    // The flag only selects between two fixed words, so no text from the caller becomes part of
    // the statement.
    return queryListWithSql({"select * from " + table() +
                                 " where book_id = ? and is_valid = 1 order by chapter_index " +
                                 (ascending ? "ASC" : "DESC"),
                             {bookId}});
}

QMChapterDAL::ModelList QMChapterDAL::getDivisionChapter(std::string_view divisionId, std::string_view bookId)
{
    return queryListWithSql({"select * from " + table() +
                                 " where book_id = ? and division_id = ? and is_valid = 1 order by chapter_index ASC",
                             {bookId, divisionId}});
}

QMChapterDAL::ModelList QMChapterDAL::getNotCachedChapterWith(std::string_view bookId)
{
    // "order by id" is the order the rows were written, whichever index the
    // statement uses.
    return queryListWithSql(
        {"select * from " + table() + " where book_id = ? and isCached <> '1' and is_valid = 1 order by id", {bookId}});
}

QMChapterDAL::ModelPtr QMChapterDAL::getChapterWithBookIdChapterIndex(std::string_view bookId,
                                                                      std::int64_t chapterIndex)
{
    // Does not ask for is_valid, so an invalid chapter at this position can be returned, unlike in
    // the lookup by read index.
    return queryWithSql(
        {"select * from " + table() + " where book_id = ? and chapter_index = ?", {bookId, chapterIndex}});
}

QMChapterDAL::ModelPtr QMChapterDAL::getChapterWithBookId(std::string_view bookId, std::string_view chapterId)
{
    return queryWithSql({"select * from " + table() + " where book_id = ? and chapter_id = ?", {bookId, chapterId}});
}

QMChapterDAL::ModelPtr QMChapterDAL::getChapterWithBookIdReadIndex(std::string_view bookId, std::int64_t readIndex)
{
    return queryWithSql(
        {"select * from " + table() + " where book_id = ? and is_valid = 1 and read_index = ?", {bookId, readIndex}});
}

QMChapterDAL::ModelList QMChapterDAL::getChapterWithBookIdAfterReadIndex(std::string_view bookId,
                                                                         std::int64_t readIndex)
{
    // Has no is_valid condition of its own. It relies on renumberBookOn giving invalid chapters 0,
    // which is never greater than a readIndex of 0 or more.
    return queryListWithSql(
        {"select * from " + table() + " where book_id = ? and read_index > ? order by read_index ASC",
         {bookId, readIndex}});
}

bool QMChapterDAL::checkChapterIsExists(std::string_view chapterId)
{
    bool exists = false;
    if (!tableName()) return false;
    queryWithSql({"select chapter_id from " + table() + " where chapter_id = ?", {chapterId}}, [&](QMResultSet& rs) {
        // A row whose id is empty counts as not existing. The search goes by chapter id alone, in
        // whatever book it stands.
        if (rs.next()) exists = !rs.stringForColumn("chapter_id").value_or(std::string()).empty();
    });
    return exists;
}

namespace {

std::int64_t countColumn(const QMSQLStatement& query)
{
    std::int64_t count = 0;
    QMChapterDAL::queryWithSql(query, [&](QMResultSet& rs) {
        // The value is read by name, so a query passed here must call its result "count". Without
        // a row the result is 0.
        if (rs.next()) count = rs.longLongIntForColumn("count");
    });
    return count;
}

} // namespace

std::int64_t QMChapterDAL::getChapterTotalCountWithBookId(std::string_view bookId)
{
    if (!tableName()) return 0;
    return countColumn({"select count(*) as count from " + table() + " where book_id = ? and is_valid = 1", {bookId}});
}

std::uint64_t QMChapterDAL::getTotalCountWithBookId(std::string_view bookId)
{
    if (!tableName()) return 0;
    // Word counts are texts: each is read as an integer, a text that is no number as 0.
    const std::int64_t sum = countColumn(
        {"select sum(cast(word_count as integer)) as count from " + table() + " where book_id = ? and is_valid = 1",
         {bookId}});
    // A negative sum is cut to 0, because converting it to an unsigned number would give a huge
    // count.
    return sum > 0 ? static_cast<std::uint64_t>(sum) : 0;
}

std::int64_t QMChapterDAL::largestReadIndexOfBook(std::string_view bookId)
{
    if (!tableName()) return 0;
    std::int64_t largest = 0;
    // Covers all rows of the book, valid or not. The answer is 0 when the book has no rows or none
    // has been numbered yet.
    queryWithSql(
        {"select read_index from " + table() + " where book_id = ? order by read_index DESC limit 1", {bookId}},
        [&](QMResultSet& rs) {
            if (rs.next()) largest = rs.longLongIntForColumn("read_index");
        });
    return largest;
}

// Adds up the words that come before a chapter. The volumes must end with the one that holds the
// chapter: those before it count in full, the last one only up to the position. With 3000 words in
// the first volume, and chapters of 1500 and 800 words at positions 3 and 4 of the second,
// chapterIndex 4 gives 4500. An empty list gives 0.
std::uint64_t QMChapterDAL::getWordCountWithChapterIndex(std::int64_t chapterIndex,
                                                         const std::vector<std::string>& divisionIdArr,
                                                         std::string_view bookid)
{
    if (!tableName()) return 0;
    const std::string t = table();
    std::uint64_t total = 0;
    for (size_t i = 0; i < divisionIdArr.size(); ++i) {
        const bool last = i + 1 == divisionIdArr.size();
        // The comparison is strict, so the chapter at chapterIndex itself is not counted. Validity
        // is not asked for here, unlike in getTotalCountWithBookId, so the two figures can differ
        // in what they include.
        const std::int64_t sum = last ? countColumn({"select sum(cast(word_count as integer)) as count from " + t +
                                                         " where book_id = ? and division_id = ? and chapter_index < ?",
                                                     {bookid, divisionIdArr[i], chapterIndex}})
                                      : countColumn({"select sum(cast(word_count as integer)) as count from " + t +
                                                         " where book_id = ? and division_id = ?",
                                                     {bookid, divisionIdArr[i]}});
        if (sum > 0) total += static_cast<std::uint64_t>(sum);
    }
    return total;
}
