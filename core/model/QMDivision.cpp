/*
 * Builds a book's volumes from the server's list by one field list, which also describes the table
 * row. The list reader filters out elements that are not objects and hands each remaining one to
 * the single reader.
 */
#include "core/model/QMDivision.h"

const QMModelClass& QMDivision::modelClass()
{
    static const QMModelClass& cls =
        QMModelClass::define<QMDivision>("QMDivision", CoreModel::modelClass(), [](QMFieldListBuilder<QMDivision>& f) {
            // chapterAnswerDamaged is not listed, so neither JSON nor storage touches it. The
            // third argument of division_description is its JSON key, which differs from the
            // field's name.
            f.text("book_id", &QMDivision::book_id)
                .keyKind({QMValueKind::PlainId})
                .text("division_id", &QMDivision::division_id)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .integer("division_index", &QMDivision::division_index)
                .kind({QMValueKind::Count})
                .text("division_name", &QMDivision::division_name)
                .kind({QMValueKind::ShortName})
                .text("division_description", &QMDivision::division_description, "description")
                .kind({QMValueKind::FreeText})
                .text("max_update_time", &QMDivision::max_update_time)
                .kind({QMValueKind::FreeText})
                .integer("max_chapter_index", &QMDivision::max_chapter_index)
                .kind({QMValueKind::Count});
        });
    return cls;
}

std::shared_ptr<QMDivision> QMDivision::modelWithJSON(const nlohmann::json& dict)
{
    auto division = std::make_shared<QMDivision>();
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    division->setValuesWithJSON(dict, options);
    return division;
}

QMDivision::List QMDivision::modelArrayWithJSON(const nlohmann::json& array)
{
    List divisions;
    if (!array.is_array()) return divisions;
    // Skipped elements leave no gap: an object, a null and another object give two volumes, in
    // that order.
    for (const auto& item : array)
        if (item.is_object()) divisions.push_back(modelWithJSON(item));
    return divisions;
}
