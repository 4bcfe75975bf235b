/*
 * Stores, lists and removes bookmarks in one table with a fixed name. A page is identified by
 * book, chapter and offset range together, while barrage_open separates the two modes when marks
 * are listed.
 */
#include "core/dal/QMBookMarkDAL.h"

namespace {

std::string markTable()
{
    // The name comes from the constant, so these statements do not depend on a lookup of the table
    // name.
    return QMQuoteIdentifier(QMBookMarkDAL::kTableName);
}

} // namespace

void QMBookMarkDAL::updateTableWith(const QMBookMark& mark)
{
    QMDataBase::shareInstance()->updateInDatabsaeWithItem(mark, kTableName);
}

QMBookMarkDAL::ModelList QMBookMarkDAL::getAllMarkWith(std::string_view bookId, std::string_view barrageOpen)
{
    return queryListWithSql({"select * from " + markTable() + " where book_id = ? and barrage_open = ? order by mark_time DESC",
                             {bookId, barrageOpen}});
}

QMBookMarkDAL::ModelList QMBookMarkDAL::getMarkWith(std::string_view bookId, std::string_view chapterIndex,
                                                    std::string_view barrageOpen)
{
    // No order is requested, so callers must not rely on the sequence of the marks, unlike with
    // getAllMarkWith.
    return queryListWithSql({"select * from " + markTable() + " where book_id = ? and chapter_index = ? and barrage_open = ?",
                             {bookId, chapterIndex, barrageOpen}});
}

void QMBookMarkDAL::deleteMark(const QMBookMark& mark)
{
    // barrage_open is left out of the condition on purpose of the match: one call removes the
    // page's marks in both modes.
    updateInDataBase({"delete from " + markTable() + " where book_id = ? and chapter_index = ? and offset_range = ?",
                      {QMStoredText(mark.book_id), QMStoredText(mark.chapter_index), QMStoredText(mark.offset_range)}});
}

void QMBookMarkDAL::deleteAllMark(std::string_view bookId)
{
    updateInDataBase({"delete from " + markTable() + " where book_id = ?", {bookId}});
}
