/*
 * Reads and deletes the stored volumes of one book, with the ids bound as statement arguments. The
 * two id lists build their own SQL and share one helper that turns rows into strings; the update
 * times and the full records go through the inherited query calls directly.
 */
#include "core/dal/QMDivisionDAL.h"

#include "core/util/QMSafeString.h"

void QMDivisionDAL::deleteBookDivisionWithBookId(std::string_view bookId)
{
    deleteTableWhere({"book_id = ?", {bookId}});
}

namespace {

// Keeps the order of the query's rows. A null division_id becomes an empty string, so the list has
// one entry per row.
std::vector<std::string> divisionIds(const QMSQLStatement& query)
{
    std::vector<std::string> ids;
    QMDivisionDAL::queryWithSql(query, [&](QMResultSet& rs) {
        while (rs.next()) ids.push_back(rs.stringForColumn("division_id").value_or(std::string()));
    });
    return ids;
}

} // namespace

std::vector<std::string> QMDivisionDAL::getAllDivisionIdWithBookId(std::string_view bookId)
{
    if (!tableName()) return {};
    return divisionIds(
        {"select division_id from " + table() + " where book_id = ? order by division_index ASC", {bookId}});
}

// The inner select finds the volume's division_index: with volumes at 0, 1 and 2, asking for the
// one at 1 gives the ids at 0 and 1. An unknown volume makes it NULL, and a comparison with NULL
// matches no row. bookId is bound twice, in placeholder order.
std::vector<std::string> QMDivisionDAL::getDivisionIdWithBookId(std::string_view bookId, std::string_view divisionId)
{
    if (!tableName()) return {};
    const std::string t = table();
    return divisionIds({"select division_id from " + t +
                            " where book_id = ? and division_index <= (select division_index from " + t +
                            " where division_id = ? and book_id = ?) order by division_index ASC",
                        {bookId, divisionId, bookId}});
}

std::map<std::string, std::string> QMDivisionDAL::getMaxUpdateTimeWithBookId(std::string_view bookId)
{
    std::map<std::string, std::string> times;
    if (!tableName()) return times;
    queryWithSql({"select division_id, max_update_time from " + table() + " where book_id = ?", {bookId}},
                 [&](QMResultSet& rs) {
                     // The map sorts by id text, not by volume order; a repeated id keeps the time
                     // of the row read last.
                     while (rs.next())
                         times[rs.stringForColumn("division_id").value_or(std::string())] =
                             QMSafeString(rs.stringForColumn("max_update_time"));
                 });
    return times;
}

QMDivisionDAL::ModelList QMDivisionDAL::getAllDivisionWithBookId(std::string_view bookId)
{
    return queryListWithSql({"select * from " + table() + " where book_id = ? order by division_index ASC", {bookId}});
}
