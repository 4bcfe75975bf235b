/*
 * Turns a paragraph comment from server JSON into a record, in a lenient and a strict way. The
 * constructor, initWithDict and setUpProperty take any value and make missing texts empty.
 * modelWithJSON gives a null pointer for a non-object or a wrong id, and leaves missing texts
 * null. Both read through the one field list in modelClass, from which the key mapper is derived
 * too.
 */
#include "core/model/QMTsukkomi.h"

#include "core/model/QMCommunityRecord.h"
#include "core/util/QMValueKinds.h"

const QMModelClass& QMTsukkomi::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMTsukkomi>(
        "QMTsukkomi", CoreModel::modelClass(), [](QMFieldListBuilder<QMTsukkomi>& f) {
            // The counts and flags are plain numbers and booleans, so a missing one cannot be told
            // from 0 or false; the texts are optional and can show the difference.
            f.text("tsukkomi_id", &QMTsukkomi::tsukkomi_id)
                .keyKind({QMValueKind::PlainId})
                .text("book_id", &QMTsukkomi::book_id)
                .keyKind({QMValueKind::PlainId})
                .text("book_name", &QMTsukkomi::book_name)
                .kind({QMValueKind::ShortName})
                .text("chapter_title", &QMTsukkomi::chapter_title)
                .kind({QMValueKind::ShortName})
                .text("chapter_id", &QMTsukkomi::chapter_id)
                .keyKind({QMValueKind::PlainId})
                .integer("paragraph_index", &QMTsukkomi::paragraph_index)
                .kind({QMValueKind::Count})
                .text("tsukkomi_content", &QMTsukkomi::tsukkomi_content)
                .kind({QMValueKind::FreeText})
                // The author is always made, so rows can read it without checking.
                .nested("reader", &QMTsukkomi::reader, "reader_info")
                .readJSON(community::readerSummary(&QMTsukkomi::reader))
                .text("rank", &QMTsukkomi::rank)
                .kind({QMValueKind::FreeText})
                .integer("like_amount", &QMTsukkomi::like_amount)
                .kind({QMValueKind::Count})
                .integer("unlike_amount", &QMTsukkomi::unlike_amount)
                .kind({QMValueKind::Count})
                .text("ctime", &QMTsukkomi::ctime)
                .kind({QMValueKind::FreeText})
                .boolean("is_like", &QMTsukkomi::is_like)
                .kind({QMValueKind::BoolFlag})
                .boolean("is_unlike", &QMTsukkomi::is_unlike)
                .kind({QMValueKind::BoolFlag});
        });
    return cls;
}

QMTsukkomi::QMTsukkomi(const nlohmann::json& dict)
{
    setUpProperty(dict);
}

std::shared_ptr<QMTsukkomi> QMTsukkomi::initWithDict(const nlohmann::json& dict)
{
    return std::make_shared<QMTsukkomi>(dict);
}

void QMTsukkomi::setUpProperty(const nlohmann::json& dict)
{
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    // Matters when a filled record is filled again: with like_amount at 5 and no such key in the
    // new dict, the count goes to 0 instead of staying 5.
    options.zeroAbsentNumbers = true;
    setValuesWithJSON(dict.is_object() ? dict : nlohmann::json::object(), options);
}

bool QMTsukkomi::valuesOfTheirKinds(const nlohmann::json& dict)
{
    // The static method hides the base's one of the same name, so the call is qualified to reach
    // it; without that it would call itself forever. The empty record is there because the base's
    // check needs an object.
    return QMTsukkomi().CoreModel::valuesOfTheirKinds(dict);
}

const std::map<std::string, std::string>& QMTsukkomi::modelCustomPropertyMapper()
{
    static const std::map<std::string, std::string> mapper = [] {
        std::map<std::string, std::string> renamed;
        // Reading the names off the field list keeps the map in step with it; "reader" gives the
        // entry "reader" to "reader_info".
        for (const QMField& field : modelClass().fields())
            if (field.jsonKey() != field.name()) renamed.emplace(field.name(), field.jsonKey());
        return renamed;
    }();
    return mapper;
}

std::shared_ptr<QMTsukkomi> QMTsukkomi::modelWithJSON(const nlohmann::json& dict)
{
    if (!dict.is_object() || !valuesOfTheirKinds(dict)) return nullptr;
    // Starts from the default constructor, since the one taking a dict would run setUpProperty and
    // turn missing texts into empty ones.
    auto record = std::make_shared<QMTsukkomi>();
    record->setValuesWithJSON(dict);
    // The mapper makes no author of a comment that names none.
    if (!community::member(dict, "reader_info").is_object()) record->reader.reset();
    return record;
}
