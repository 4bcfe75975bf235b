#pragma once
// The chapter table "book_chapter" (unique chapter_id): a book's catalogue rows and
// the two procedures the catalogue rests on, the merge of one volume's changed
// chapters and the renumbering of the reading order (read_index). Class operations
// only; any thread (each waits for the database queue). This class never assigns
// a modelId: whole rows keep the one the record carries.
//
// Each merge and each renumbering is one transaction, so a crash or a failing
// statement leaves the volume (the book's numbering) wholly as it was or wholly
// merged.
#include "core/db/CoreModelDAL.h"
#include "core/model/QMEveryChapter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMChapterDAL : public CoreModelDAL<QMChapterDAL, QMEveryChapter> {
public:
    static constexpr std::string_view kClassName = "QMChapterDAL";
    // The index the catalogue statements find a book's chapters by position with
    // (it changes no stored value).
    static constexpr std::string_view kBookIndexName = "book_chapter_book_index";

    // --- whole rows and the merge -------------------------------------------
    // updateShortChapterArray:bookId:divisionId: merges one volume's changed
    // chapters `chapters` (as received; each gets book_id and division_id set).
    // Within the range of chapter_index the list covers: a listed chapter the book
    // holds (in this volume, or in another it moves from) takes the list's short
    // fields (see sqlUpdateShortChapter; an empty title, what a title not of its
    // kind reads as, keeps the stored one) and keeps the rest (cached flag, access,
    // read_index, text); a listed chapter the book does not hold is written whole,
    // replacing a row with its id wherever it stood; a
    // stored chapter of the volume in the range that the list lacks is removed; any
    // other chapter of the book at a listed position, in any volume, is removed
    // (chapters listed together at one position all stay). An empty list changes
    // nothing. One transaction.
    static void updateShortChapterArray(const ModelList& chapters, std::string_view bookId,
                                        std::string_view divisionId);
    // The same merge on `conn`, inside a transaction the caller holds (with further
    // writes of its own); false when a write failed, and the caller rolls back. Once
    // the caller's transaction committed, it calls mergeCommitted. With `removals`,
    // the chapters to remove are added there instead, for a caller that merges
    // several volumes and removes only what none of them lists (a chapter moving
    // between them is never removed).
    static bool mergeShortChapterArrayOn(QMDatabaseConnection& conn, const ModelList& chapters,
                                         std::string_view bookId, std::string_view divisionId,
                                         std::vector<std::string>* removals = nullptr);
    static void mergeCommitted(std::string_view divisionId, std::size_t rows);
    // The deletion of deleteMoreChapterInDivisionId as a statement.
    static QMSQLStatement sqlDeleteMoreChapterInDivisionId(std::string_view divisionId, std::string_view bookId,
                                                           std::int64_t maxChapterIndex);
    // The update of the short fields (chapter_id, book_id, division_id,
    // chapter_index, chapter_title, word_count, tsukkomi_amount, is_valid, is_paid)
    // of the row with the chapter's id.
    static QMSQLStatement sqlUpdateShortChapter(const QMEveryChapter& chapter);
    // Every chapter written whole ("REPLACE INTO"), all in one transaction; each
    // keeps its modelId.
    static void updateCoreModelArray(const ModelList& chapters);
    // Every chapter of the book removed and `chapters` written whole in their place,
    // in one transaction (a rebuilt catalogue is either wholly old or wholly new); true
    // when committed.
    static bool replaceAllChapterWith(std::string_view bookId, const ModelList& chapters);
    // One chapter written whole; it keeps its modelId.
    static void updateCoreModel(QMEveryChapter& chapter);
    // updateBookReadIndexWithBookId:divisionIdArr: numbers the valid chapters of the
    // volumes `divisionIdArr`, in that order and by chapter_index within a volume,
    // 1, 2, 3...; every invalid chapter (of every book) gets 0; valid chapters of
    // volumes not listed keep their number. One transaction.
    static void updateBookReadIndexWithBookId(std::string_view bookId, const std::vector<std::string>& divisionIdArr);
    // The same numbering on `conn`, inside a transaction the caller holds: false when a
    // statement failed (the caller rolls back).
    static bool renumberBookOn(QMDatabaseConnection& conn, std::string_view bookId,
                               const std::vector<std::string>& divisionIdArr);

    // --- deletions ----------------------------------------------------------
    static void deleteAllChapterWith(std::string_view bookId);
    // deleteChapterInDivision:bookId:
    static void deleteChapterInDivision(std::string_view divisionId, std::string_view bookId);
    static QMSQLStatement sqlDeleteChapterInDivision(std::string_view divisionId, std::string_view bookId);
    // deleteMoreChapterInDivisionId:bookId:maxChapterIndex: removes the volume's
    // valid chapters above the server's highest position.
    static void deleteMoreChapterInDivisionId(std::string_view divisionId, std::string_view bookId,
                                              std::int64_t maxChapterIndex);

    // --- flags and counts written ------------------------------------------
    // setChapterCachedWith:chapter: isCached := "1".
    static void setChapterCachedWith(std::string_view bookId, std::string_view chapterId);
    // setChapterPaidWith:chapterId: auth_access := "1" (after buying one chapter).
    static void setChapterPaidWith(std::string_view bookId, std::string_view chapterId);
    // auth_access := "1" for every paid chapter of the book (after buying it whole).
    static void setAllChapterPaidWithBookId(std::string_view bookId);
    // updateTsukkomiAmount:chapterId:isTotle: with `isTotle` the count becomes
    // `amount`, which must be a number (anything else changes nothing: false);
    // without it the count grows by the leading integer of `amount`.
    static bool updateTsukkomiAmount(std::string_view amount, std::string_view chapterId, bool isTotle);
    // isCached := "0" for every chapter of every book.
    static void resetAllCacheFlag();
    // is_valid := 1 for every chapter of every book.
    static void updateChapterIsVaildFlag();

    // --- queries ------------------------------------------------------------
    // getAllChatperWith:orderBy: the book's valid chapters by chapter_index,
    // ascending when `ascending`.
    static ModelList getAllChatperWith(std::string_view bookId, bool ascending);
    // getDivisionChapter:bookId: the volume's valid chapters by chapter_index.
    static ModelList getDivisionChapter(std::string_view divisionId, std::string_view bookId);
    // The book's valid chapters without a stored text, in the order their rows were
    // written (a merge writes new rows in the server's order).
    static ModelList getNotCachedChapterWith(std::string_view bookId);
    // getChapterWithBookId:chapterIndex:
    static ModelPtr getChapterWithBookIdChapterIndex(std::string_view bookId, std::int64_t chapterIndex);
    // getChapterWithBookId:chapterId:
    static ModelPtr getChapterWithBookId(std::string_view bookId, std::string_view chapterId);
    // getChapterWithBookId:readIndex: the valid chapter at that place of the reading order.
    static ModelPtr getChapterWithBookIdReadIndex(std::string_view bookId, std::int64_t readIndex);
    // getChapterWithBookId:afterReadIndex: the chapters after that place, in order.
    static ModelList getChapterWithBookIdAfterReadIndex(std::string_view bookId, std::int64_t readIndex);
    // checkChapterIsExists: a row with that (non-empty) id is stored.
    static bool checkChapterIsExists(std::string_view chapterId);
    // The number of the book's valid chapters.
    static std::int64_t getChapterTotalCountWithBookId(std::string_view bookId);
    // The words of the book's valid chapters (texts that are not numbers count 0).
    static std::uint64_t getTotalCountWithBookId(std::string_view bookId);
    // The book's largest read_index; 0 without chapters.
    static std::int64_t largestReadIndexOfBook(std::string_view bookId);
    // getWordCountWithChapterIndex:divisionIdArr:bookid: the words before position
    // `chapterIndex`: every chapter (valid or not) of the volumes of `divisionIdArr`
    // but the last, plus the last volume's chapters below that position.
    static std::uint64_t getWordCountWithChapterIndex(std::int64_t chapterIndex,
                                                      const std::vector<std::string>& divisionIdArr,
                                                      std::string_view bookid);

    // Creates the lookup index when missing; the merge and the renumbering call it.
    static void createIndexes();

    // --- test hook ----------------------------------------------------------
    // Called at fixed points of every merge so that a test can stop the process
    // there: Began (transaction open, nothing written), RowWritten (after the
    // listed chapter at `row` was written), Written (everything run, before the
    // commit) and Committed. Unset in the app; set it only while no merge runs.
    enum class MergePoint { Began, RowWritten, Written, Committed };
    using MergeHook = std::function<void(MergePoint point, std::string_view divisionId, std::size_t row)>;
    static void setMergeHook(MergeHook hook);
};
