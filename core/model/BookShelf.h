#pragma once
// One of the reader's named shelves as the device keeps it in "book_shelf" (no
// unique column: QMBookShelfDAL keeps one row per shelf id). Which books sit on a
// shelf is kept in the book table, not here. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class BookShelf : public CoreModel {
    QM_MODEL_CLASS
    // Every field the empty text.
    BookShelf() = default;
    // initWithBookShelfDic: every field from its key through the null-safe text
    // rules (a missing key gives the empty text).
    explicit BookShelf(const nlohmann::json& dict);
    // initWithBookShelfName:shelfID:, the rest empty.
    BookShelf(std::string_view shelfName, std::string_view shelfID);

    std::optional<std::string> shelf_name = std::string();
    // The server's position of the shelf; stored, not shown.
    std::optional<std::string> shelf_index = std::string();
    std::optional<std::string> shelf_id = std::string();
    std::optional<std::string> reader_id = std::string();
    // The server's book limit; stored, not shown.
    std::optional<std::string> book_limit = std::string();
};
