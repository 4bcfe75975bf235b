/*
 * Declares how a shelf's fields map to JSON and builds shelves from dictionaries in two ways. The
 * constructor takes whatever it is given and fills gaps with the empty text. The shelfWithJSON
 * path first demands a usable id, then lays the answer over a copy of the held shelf with that id;
 * listedShelfWithJSON runs that path twice to tell a missing name from an empty one.
 */
#include "core/model/BookShelf.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

const QMModelClass& BookShelf::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<BookShelf>("BookShelf", CoreModel::modelClass(), [](QMFieldListBuilder<BookShelf>& f) {
            f.text("shelf_name", &BookShelf::shelf_name)
                .kind({QMValueKind::ShortName})
                .text("shelf_index", &BookShelf::shelf_index)
                .kind({QMValueKind::Count})
                .text("shelf_id", &BookShelf::shelf_id)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .text("reader_id", &BookShelf::reader_id)
                .kind({QMValueKind::PlainId})
                .text("book_limit", &BookShelf::book_limit)
                .kind({QMValueKind::Count});
        });
    return cls;
}

BookShelf::BookShelf(const nlohmann::json& dict)
{
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    setValuesWithJSON(dict, options);
}

BookShelf::BookShelf(std::string_view shelfName, std::string_view shelfID)
    : shelf_name(std::string(shelfName))
    , shelf_id(std::string(shelfID))
{
}

std::shared_ptr<BookShelf> BookShelf::listedShelfWithJSON(const nlohmann::json& dict)
{
    auto shelf = shelfWithJSON(dict);
    if (!shelf) return nullptr;
    // Read again over a shelf of the same id that holds no name.
    auto unnamed = std::make_shared<BookShelf>(std::string_view(), shelf->shelf_id.value_or(""));
    // Only the name is unset; the other fields start as the empty text, as in a new shelf. A name
    // the second reading rejects therefore stays unset.
    unnamed->shelf_name.reset();
    return shelfWithJSON(dict, {unnamed});
}

std::shared_ptr<BookShelf> BookShelf::shelfWithJSON(const nlohmann::json& dict,
                                                    const std::vector<std::shared_ptr<BookShelf>>& held)
{
    // This check must come first, because value() throws on JSON that is not an object.
    if (!dict.is_object()) return nullptr;
    const std::optional<std::string> id = QMPlainId(dict.value("shelf_id", nlohmann::json()));
    if (!id) return nullptr;
    auto shelf = std::make_shared<BookShelf>();
    // The whole record is copied, modelId included. There is no early exit, so with two held
    // shelves of the same id the last one wins.
    for (const auto& stored : held)
        if (stored && QMSafeString(stored->shelf_id) == *id) *shelf = *stored;
    // The held values stay where the answer's are absent or not of their kinds.
    shelf->setValuesWithJSON(dict);
    return shelf;
}
