#pragma once
// One of the reader's named shelves as the device keeps it in "book_shelf" (no
// unique column: QMBookShelfDAL keeps one row per shelf id). Which books sit on a
// shelf is kept in the book table, not here. A plain value; one thread at a time.
#include "core/db/CoreModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BookShelf : public CoreModel {
    QM_MODEL_CLASS
    // Every field the empty text.
    BookShelf() = default;
    // initWithBookShelfDic: every field from its key through the null-safe text
    // rules (a missing key gives the empty text).
    explicit BookShelf(const nlohmann::json& dict);
    // A shelf from a server dictionary ("shelf_list" items, "shelf_info"), read by kind:
    // nothing when its "shelf_id" is no plain id (no row may be keyed by it); every other
    // field takes its value when it is of its kind, else keeps the value of the shelf of
    // that id in `held` (the empty text when none is held).
    static std::shared_ptr<BookShelf> shelfWithJSON(const nlohmann::json& dict,
                                                    const std::vector<std::shared_ptr<BookShelf>>& held = {});
    // A shelf as the server lists it, over no held shelf: a name not of its kind leaves
    // none (no name), where shelfWithJSON would give the empty text.
    static std::shared_ptr<BookShelf> listedShelfWithJSON(const nlohmann::json& dict);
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
