/*
 * Maps the JSON of purchase answers onto two records. Each class has a field table, built on the
 * first modelClass call and shared afterwards, and a constructor that fills the fields from a JSON
 * object. Dotted paths reach into nested objects, so one flat record serves answers of different
 * shapes, and fields an answer lacks stay empty. The shelf item is kept as raw JSON in book_info,
 * ready for the second record.
 */
#include "purchase/spend/QMSpendAnswer.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMValueKinds.h"

namespace {

constexpr std::string_view kAccessValues[] = {"0", "1"};

} // namespace

const QMModelClass& QMSpendAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMSpendAnswer>(
        "QMSpendAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMSpendAnswer>& f) {
            // NOTE: the count unlocks chapters and the price charges: only whole numbers.
            f.text("chapter_num", &QMSpendAnswer::chapter_num, "buy_info.chapter_num")
                .kind({QMValueKind::Count})
                .text("price", &QMSpendAnswer::price, "buy_info.price")
                .kind({QMValueKind::Count})
                .notStored("first_chapter_info", &QMSpendAnswer::first_chapter_info, "buy_info.first_chapter_info")
                .readJSON(QMObjectReader(&QMSpendAnswer::first_chapter_info))
                .notStored("last_chapter_info", &QMSpendAnswer::last_chapter_info, "buy_info.last_chapter_info")
                .readJSON(QMObjectReader(&QMSpendAnswer::last_chapter_info))
                .notStored("book_info", &QMSpendAnswer::book_info)
                .readJSON(QMObjectReader(&QMSpendAnswer::book_info))
                .text("shelf_id", &QMSpendAnswer::shelf_id)
                .keyKind({QMValueKind::PlainId})
                .notStored("chapter_id_list", &QMSpendAnswer::chapter_id_list)
                .readJSON(QMListReader(&QMSpendAnswer::chapter_id_list))
                .text("auth_access", &QMSpendAnswer::auth_access, "chapter_info.auth_access")
                .kind({QMValueKind::Flag, kAccessValues});
        });
    return cls;
}

QMSpendAnswer::QMSpendAnswer(const nlohmann::json& data)
{
    // Anything but an object leaves the defaults: empty optionals and null JSON values.
    if (data.is_object()) setValuesWithJSON(data);
}

std::vector<std::string> QMSpendAnswer::chapterIds() const
{
    std::vector<std::string> ids;
    // The check matters because nlohmann::json also lets a single value be iterated, as if it were
    // a list of one; a bare id would otherwise pass as a list.
    if (!chapter_id_list.is_array()) return ids;
    // Order and duplicates are kept: a valid id, an object and the same id again give that id
    // twice.
    for (const auto& entry : chapter_id_list)
        if (auto id = QMPlainId(entry)) ids.push_back(std::move(*id));
    return ids;
}

const QMModelClass& QMShelfItemAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMShelfItemAnswer>(
        "QMShelfItemAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMShelfItemAnswer>& f) {
            // The paths start at the shelf item, not at the answer's data. The chapter sits inside
            // the book object, so seen from the data it is book_info.book_info.last_chapter_info.
            f.notStored("book_info", &QMShelfItemAnswer::book_info)
                .readJSON(QMObjectReader(&QMShelfItemAnswer::book_info))
                .notStored("last_chapter_info", &QMShelfItemAnswer::last_chapter_info, "book_info.last_chapter_info")
                .readJSON(QMObjectReader(&QMShelfItemAnswer::last_chapter_info));
        });
    return cls;
}

QMShelfItemAnswer::QMShelfItemAnswer(const nlohmann::json& item)
{
    // A purchase answer without a shelf item hands over null JSON, which leaves both fields null.
    if (item.is_object()) setValuesWithJSON(item);
}
