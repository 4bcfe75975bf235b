#pragma once
// The search-key table (named by the table-name map): hot keys, the reader's
// search history and quick replies, each kept in order by search_id within its
// type. Class operations only; saves of one type come from one thread at a time.
#include "core/db/CoreModelDAL.h"
#include "core/model/QMSearch.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QMSearchDAL : public CoreModelDAL<QMSearchDAL, QMSearch> {
public:
    static constexpr std::string_view kClassName = "QMSearchDAL";
    // History reads are limited to the newest entries.
    static constexpr int kHistoryLimit = 20;

    // The largest search_id of the type plus 1 (1 when the type has no key).
    static std::int64_t largestSearchIdFromLocalWithType(std::int64_t searchType);
    // Adds one key with the next search_id; a history key (type 2) first loses
    // its older entry, so a repeated search moves to the top.
    static void updateSearchModelWithString(const std::string& key, std::int64_t searchType);
    // Adds the keys in list order with consecutive search_ids, in one transaction.
    static void updateSearchModels(const std::vector<std::string>& keys, std::int64_t searchType);
    // History (type 2): the 20 newest, newest first. Other types: all, in table order.
    static std::vector<std::string> getAllKeyWithType(std::int64_t searchType);
    static void deleteKeysWithType(std::int64_t searchType);
    // The type's keys become `keys`, with search_ids from 1, in one transaction: a
    // write that fails part way leaves the old keys. True when committed.
    static bool replaceKeysWithType(const std::vector<std::string>& keys, std::int64_t searchType);
};
