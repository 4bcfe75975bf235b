#pragma once
// The fixture of the record and table tests: a fresh database in the test's own
// data root with the bundle's table-name map and the book, shelf, volume and
// chapter tables made, plus small builders and readers.
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/db/QMDataBase.h"
#include "core/db/TJCreateTable.h"
#include "core/db/TJTableClass.h"
#include "tests/support/FolvaneTest.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace records {

using json = nlohmann::json;

class RecordsTest : public test::FolvaneTest {
protected:
    RecordsTest()
    {
        TJTableClass::resetShareInstance();
        TJCreateTable::createTableWithClass(QMBook::modelClass(), std::string("book_id"));
        TJCreateTable::createTableWithClass(BookShelf::modelClass(), std::nullopt);
        TJCreateTable::createTableWithClass(QMDivision::modelClass(), std::string("division_id"));
        TJCreateTable::createTableWithClass(QMEveryChapter::modelClass(), std::string("chapter_id"));
    }
    ~RecordsTest() override { TJTableClass::resetShareInstance(); }

    static std::shared_ptr<QMDataBase> db() { return QMDataBase::shareInstance(); }

    // The first column of every row of `query`, as text.
    static std::vector<std::string> column(const QMSQLStatement& query)
    {
        std::vector<std::string> values;
        db()->queryWithSQL(query, [&](QMResultSet& rs) {
            while (rs.next()) values.push_back(rs.stringForColumn(rs.columnName(0)).value_or("NULL"));
        });
        return values;
    }
    static std::int64_t count(const std::string& table)
    {
        std::int64_t n = 0;
        db()->queryWithSQL("select count(*) as n from " + QMQuoteIdentifier(table), [&](QMResultSet& rs) {
            if (rs.next()) n = rs.longLongIntForColumn("n");
        });
        return n;
    }
};

// A chapter as a chapter list carries it (every text present).
inline std::shared_ptr<QMEveryChapter> listedChapter(const std::string& id, std::int64_t index,
                                                     const std::string& title = {}, const json& more = json::object())
{
    json dict = {
        {"chapter_id", id},    {"chapter_index", index}, {"chapter_title", title.empty() ? "title " + id : title},
        {"word_count", "100"}, {"is_valid", 1},          {"is_paid", "0"}};
    for (const auto& [key, value] : more.items()) dict[key] = value;
    return QMEveryChapter::modelWithJSON(dict);
}

// The chapter ids of a list of records, in order.
template <class List>
std::vector<std::string> idsOf(const List& list)
{
    std::vector<std::string> ids;
    for (const auto& record : list) ids.push_back(record->chapter_id.value_or("<none>"));
    return ids;
}

} // namespace records
