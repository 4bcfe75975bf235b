/*
 * Keeps search keys as rows numbered by search_id within their type. Adding keys first reads the
 * largest number in use and continues from it, while replacing a type's keys starts again at 1.
 * For history, the highest number marks the newest search, which is what its descending read
 * relies on.
 */
#include "core/dal/QMSearchDAL.h"

std::int64_t QMSearchDAL::largestSearchIdFromLocalWithType(std::int64_t searchType)
{
    std::int64_t largest = 0;
    queryWithSql({"select search_id from " + table() + " where search_type = ? order by search_id DESC limit 1",
                  {searchType}},
                 [&](QMResultSet& rs) {
                     if (rs.next()) largest = rs.longLongIntForColumn("search_id");
                 });
    // With a largest id of 7 this gives 8. With no row, largest stays 0 and the result is 1.
    return largest + 1;
}

void QMSearchDAL::updateSearchModelWithString(const std::string& key, std::int64_t searchType)
{
    // The old entry must go before the next id is read: with history ids 1 to 3, repeating the key
    // at 3 frees that number and takes it again, while repeating the key at 1 gives 4. Other types
    // keep their duplicates.
    if (searchType == QMSearch::kTypeHistory)
        updateInDataBase({"delete from " + table() + " where search_key = ? and search_type = ?", {key, searchType}});
    QMSearch search;
    search.search_id = largestSearchIdFromLocalWithType(searchType);
    search.search_key = key;
    search.search_type = searchType;
    updateCoreModel(search);
}

namespace {

// Numbers follow list position: three keys from firstId 5 get 5, 6 and 7.
QMSearchDAL::ModelList searchModels(const std::vector<std::string>& keys, std::int64_t searchType,
                                    std::int64_t firstId)
{
    QMSearchDAL::ModelList searches;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto search = std::make_shared<QMSearch>();
        search->search_id = firstId + static_cast<std::int64_t>(i);
        search->search_key = keys[i];
        search->search_type = searchType;
        searches.push_back(std::move(search));
    }
    return searches;
}

} // namespace

void QMSearchDAL::updateSearchModels(const std::vector<std::string>& keys, std::int64_t searchType)
{
    if (keys.empty()) return;
    updateCoreModelArray(searchModels(keys, searchType, largestSearchIdFromLocalWithType(searchType)));
}

bool QMSearchDAL::replaceKeysWithType(const std::vector<std::string>& keys, std::int64_t searchType)
{
    // Unlike updateSearchModels, an empty key list is passed on rather than skipped.
    return replaceRowsWhere({"search_type = ?", {searchType}}, searchModels(keys, searchType, 1));
}

std::vector<std::string> QMSearchDAL::getAllKeyWithType(std::int64_t searchType)
{
    QMSQLStatement query =
        searchType == QMSearch::kTypeHistory
            ? QMSQLStatement("select search_key from " + table() +
                                 " where search_type = ? order by search_id DESC limit ?",
                             {searchType, kHistoryLimit})
            : QMSQLStatement("select search_key from " + table() + " where search_type = ?", {searchType});
    std::vector<std::string> keys;
    queryWithSql(query, [&](QMResultSet& rs) {
        while (rs.next()) keys.push_back(rs.stringForColumn("search_key").value_or(std::string()));
    });
    return keys;
}

void QMSearchDAL::deleteKeysWithType(std::int64_t searchType)
{
    updateInDataBase({"delete from " + table() + " where search_type = ?", {searchType}});
}
