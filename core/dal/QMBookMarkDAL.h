#pragma once
// The bookmark table "book_mark". Class operations only; any thread (each waits
// for the database queue).
#include "core/db/CoreModelDAL.h"
#include "core/model/QMBookMark.h"

#include <string_view>

class QMBookMarkDAL : public CoreModelDAL<QMBookMarkDAL, QMBookMark> {
public:
    static constexpr std::string_view kClassName = "QMBookMarkDAL";
    static constexpr std::string_view kTableName = "book_mark";

    // Adds a row; the bookmark keeps the modelId it has.
    static void updateTableWith(const QMBookMark& mark);
    // The book's marks of one mode ("1" with bullet comments, "0" without), newest
    // first by the text order of mark_time.
    static ModelList getAllMarkWith(std::string_view bookId, std::string_view barrageOpen);
    static ModelList getMarkWith(std::string_view bookId, std::string_view chapterIndex,
                                 std::string_view barrageOpen);
    // Removes the marks of the mark's page (same book, chapter and range) in both modes.
    static void deleteMark(const QMBookMark& mark);
    static void deleteAllMark(std::string_view bookId);
};
