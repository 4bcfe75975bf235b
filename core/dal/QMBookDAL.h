#pragma once
// The book table "book_list" (unique book_id): the shelf's books, their shelf
// membership and local read times. Class operations only; any thread (each waits
// for the database queue). New and replaced rows go through the inherited
// updateCoreModel / updateCoreModelArray (a new modelId on every save).
#include "core/db/CoreModelDAL.h"
#include "core/model/QMBook.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMBookDAL : public CoreModelDAL<QMBookDAL, QMBook> {
public:
    static constexpr std::string_view kClassName = "QMBookDAL";

    // The book's read_time := `time` ("yyyy-MM-dd HH:mm:ss").
    static void updateReadTime(std::string_view bookId, std::string_view time);
    static void deleteBookWith(std::string_view bookId);
    // The stored row's is_inshelf_id := the record's, found by the record's book_id.
    static void updateBookShelfIDWith(const QMBook& book);
    // The stored book, or none.
    static ModelPtr getBookInfo(std::string_view bookId);
    // updateProperty:value:boodId: sets the column `property` of the book to `value`.
    // Only a column of the book record is accepted; any other name is refused
    // (false, nothing runs).
    static bool updateProperty(std::string_view property, std::string_view value, std::string_view boodId);
    // The shelf's books, most recently opened first; never-opened books last.
    static ModelList getBookInShelf(std::string_view shelfId);
    static void deleteAllBooksInShelf(std::string_view shelfId);
    // A shelf's rows rewritten from a fetch, in one transaction: with `deleteFirst`
    // every row of the shelf is deleted, then each book is saved (replacing the row
    // of its book_id; the record at position i gets modelId largest + 1 + i). A kill
    // in between leaves the old rows or the new ones. False when it did not commit
    // (the old rows stay).
    static bool rewriteBooksInShelf(std::string_view shelfId, const ModelList& books, bool deleteFirst);
    // Rewrites every column of the stored row with the record's book_id.
    static void updateBook(const QMBook& book);
    // The shelf's book with the largest / smallest mod_time (text order), or none.
    static ModelPtr getLargeModTimeBookWithShelfId(std::string_view shelfId);
    static ModelPtr getSmallModTimeBookWithShelfId(std::string_view shelfId);
    // Every stored book id.
    static std::vector<std::string> getAllBookInLocal();

    // --- test hook ----------------------------------------------------------
    // Called at fixed points of every shelf rewrite so that a test can stop the
    // process there: Began (transaction open), Deleted (the shelf's rows deleted),
    // RowWritten (the book at `row` saved), Written (before the commit), Committed.
    // Unset in the app; set it only while no rewrite runs.
    enum class RewritePoint { Began, Deleted, RowWritten, Written, Committed };
    using RewriteHook = std::function<void(RewritePoint point, std::size_t row)>;
    static void setRewriteHook(RewriteHook hook);
};
