// The shelf management calls of the demo server: renaming a shelf and adding one. A
// reader keeps at most three shelves; the app checks that too, but the server is the
// authority. Names are kept as they were typed (spaces included); an empty one is refused.
#include "server/DemoRoutes.h"

#include <algorithm>
#include <string>

namespace server {

namespace {

using nlohmann::json;

// The most shelves a reader may have.
constexpr size_t kMaxShelfCount = 3;
constexpr std::string_view kCodeShelfLimit = "300021"; // the reader has the most shelves already
constexpr std::string_view kCodeBadShelfName = "300022"; // a shelf name must not be empty

json shelfInfo(const DemoReader& reader, const DemoShelf& shelf)
{
    return {{"shelf_id", shelf.shelfId},
            {"shelf_name", shelf.shelfName},
            {"shelf_index", shelf.shelfIndex},
            {"reader_id", reader.readerId},
            {"book_limit", shelf.bookLimit}};
}

Envelope modShelfName(DemoService& service, const DemoService::Call& call)
{
    const std::string shelfId = call.field("shelf_id");
    const std::string name = call.field("shelf_name");
    if (name.empty()) return Envelope::failure(kCodeBadShelfName, "书架名不能为空");
    return service.changeReader(call, [&](DemoReader& reader) {
        DemoShelf* shelf = findShelf(reader, shelfId);
        if (!shelf) return Envelope::failure(kCodeNotFound, "书架不存在");
        shelf->shelfName = name;
        return Envelope::success(json::object());
    });
}

// The new shelf's id is the reader id followed by the first free number, like the
// first shelf's ("<reader id>1").
Envelope addShelf(DemoService& service, const DemoService::Call& call)
{
    const std::string name = call.field("shelf_name");
    if (name.empty()) return Envelope::failure(kCodeBadShelfName, "书架名不能为空");
    return service.changeReader(call, [&](DemoReader& reader) {
        if (reader.shelves.size() >= kMaxShelfCount) return Envelope::failure(kCodeShelfLimit, "最多只能有3个书架");
        size_t number = reader.shelves.size() + 1;
        while (findShelf(reader, reader.readerId + std::to_string(number))) ++number;
        DemoShelf shelf{reader.readerId + std::to_string(number), name, std::to_string(reader.shelves.size() + 1),
                        ReaderStore::kShelfBookLimit, {}};
        reader.shelves.push_back(shelf);
        return Envelope::success({{"shelf_info", shelfInfo(reader, shelf)}});
    });
}

} // namespace

std::vector<DemoService::Route> shelfScreenRoutes()
{
    return {
        {"bookshelf/mod_shelf_name", DemoService::Login::Required, &modShelfName},
        {"bookshelf/add_shelf", DemoService::Login::Required, &addShelf},
    };
}

} // namespace server
