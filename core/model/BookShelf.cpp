#include "core/model/BookShelf.h"

const QMModelClass& BookShelf::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<BookShelf>("BookShelf", CoreModel::modelClass(), [](QMFieldListBuilder<BookShelf>& f) {
            f.text("shelf_name", &BookShelf::shelf_name)
                .text("shelf_index", &BookShelf::shelf_index)
                .text("shelf_id", &BookShelf::shelf_id)
                .text("reader_id", &BookShelf::reader_id)
                .text("book_limit", &BookShelf::book_limit);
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
