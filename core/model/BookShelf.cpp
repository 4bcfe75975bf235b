#include "core/model/BookShelf.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

#include <utility>

namespace {

constexpr std::pair<std::string_view, QMValueRule> kShelfRules[] = {
    {"shelf_name", {QMValueKind::ShortName}},
    {"shelf_index", {QMValueKind::Count}},
    {"reader_id", {QMValueKind::PlainId}},
    {"book_limit", {QMValueKind::Count}},
};

} // namespace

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

std::shared_ptr<BookShelf> BookShelf::shelfWithJSON(const nlohmann::json& dict,
                                                    const std::vector<std::shared_ptr<BookShelf>>& held)
{
    if (!dict.is_object()) return nullptr;
    const std::optional<std::string> id = QMPlainId(dict.value("shelf_id", nlohmann::json()));
    if (!id) return nullptr;
    auto shelf = std::make_shared<BookShelf>();
    for (const auto& stored : held)
        if (stored && QMSafeString(stored->shelf_id) == *id) *shelf = *stored;
    shelf->shelf_id = *id;
    for (const auto& [name, rule] : kShelfRules) {
        const QMField* field = modelClass().field(name);
        const auto member = dict.find(std::string(name));
        if (member == dict.end()) continue;
        if (std::optional<std::string> text = QMValueText(rule, *member)) field->text(*shelf) = std::move(*text);
    }
    return shelf;
}
