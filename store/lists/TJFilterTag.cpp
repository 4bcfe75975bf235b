/*
 * Maps a tag's JSON object onto its name through a field list that is built once, on first use,
 * and then shared.
 */
#include "store/lists/TJFilterTag.h"

const QMModelClass& TJFilterTag::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<TJFilterTag>(
        "TJFilterTag", CoreModel::modelClass(), [](QMFieldListBuilder<TJFilterTag>& f) {
            f.text("tag_name", &TJFilterTag::tag_name).kind({QMValueKind::ShortName});
        });
    return cls;
}

TJFilterTag::TJFilterTag(const nlohmann::json& item)
{
    if (item.is_object()) setValuesWithJSON(item);
}
