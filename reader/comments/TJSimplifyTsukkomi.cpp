#include "reader/comments/TJSimplifyTsukkomi.h"

#include "core/model/QMReaderFields.h"
#include "core/model/QMTsukkomi.h"
#include "core/util/QMValueKinds.h"

const QMModelClass& TJSimplifyTsukkomi::modelClass()
{
    // chapter_id is the app's own (the list's chapter), never read from an item.
    static const QMModelClass& cls = QMModelClass::define<TJSimplifyTsukkomi>(
        "TJSimplifyTsukkomi", CoreModel::modelClass(), [](QMFieldListBuilder<TJSimplifyTsukkomi>& f) {
            f.text("avatar_thumb_url", &TJSimplifyTsukkomi::avatar_thumb_url, "A")
                .kind({QMValueKind::Address})
                .text("tsukkomi_id", &TJSimplifyTsukkomi::tsukkomi_id, "I")
                .keyKind({QMValueKind::PlainId})
                .text("tsukkomi_content", &TJSimplifyTsukkomi::tsukkomi_content, "C")
                .kind({QMValueKind::FreeText})
                .integer("gender", &TJSimplifyTsukkomi::gender, "G")
                .kind({QMValueKind::Flag, QMReaderFields::kGenders});
        });
    return cls;
}

std::shared_ptr<TJSimplifyTsukkomi> TJSimplifyTsukkomi::modelWithJSON(const nlohmann::json& dict)
{
    auto record = std::make_shared<TJSimplifyTsukkomi>();
    // A missing value, or one not of its kind, reads as "".
    record->setValuesWithJSON(dict, {QMJSONOptions::Missing::EmptyText, QMJSONOptions::Missing::EmptyText});
    return record;
}

std::shared_ptr<TJSimplifyTsukkomi> TJSimplifyTsukkomi::tsukkomiWithLongModel(const QMTsukkomi& model)
{
    auto record = std::make_shared<TJSimplifyTsukkomi>();
    if (model.reader) {
        record->avatar_thumb_url = model.reader->avatar_thumb_url;
        // The reader's gender was read by its kind: one of the genders or "".
        record->gender = model.reader->genderValue();
    }
    record->tsukkomi_content = model.tsukkomi_content;
    record->tsukkomi_id = model.tsukkomi_id;
    return record;
}
