#pragma once
// A search key: a hot key from the server (type 1), an entry of the reader's own
// search history (type 2) or a quick reply for comments (type 3). Stored in the
// search-key table the name map gives. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <cstdint>
#include <optional>
#include <string>

class QMSearch : public CoreModel {
    QM_MODEL_CLASS
    static constexpr std::int64_t kTypeHotKey = 1;
    static constexpr std::int64_t kTypeHistory = 2;
    static constexpr std::int64_t kTypeQuickReply = 3;

    // Order within its type; larger is newer.
    std::int64_t search_id = 0;
    std::optional<std::string> search_key;
    std::int64_t search_type = 0;
};
