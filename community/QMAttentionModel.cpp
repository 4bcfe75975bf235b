/*
 * Maps one follow-list record onto its fields through a field table that is built once, on first
 * use; both ways of creating a row from JSON end in setPropertyWithDict.
 */
#include "community/QMAttentionModel.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& QMAttentionModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMAttentionModel>(
        "QMAttentionModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMAttentionModel>& f) {
            // Each kind call qualifies the field named just before it, so the order of the chain
            // matters.
            f.text("last_dynamic_ctime", &QMAttentionModel::last_dynamic_ctime)
                .kind({QMValueKind::FreeText})
                .text("last_dynamic_type", &QMAttentionModel::last_dynamic_type)
                .kind({QMValueKind::FreeText})
                .nested("readerModel", &QMAttentionModel::readerModel, "reader_info")
                .readJSON(community::readerSummary(&QMAttentionModel::readerModel));
        });
    return cls;
}

// Member initialisers run first, so readerModel already holds an empty reader before the
// dictionary is read.
QMAttentionModel::QMAttentionModel(const nlohmann::json& dict)
{
    setPropertyWithDict(dict);
}

std::shared_ptr<QMAttentionModel> QMAttentionModel::initWithDic(const nlohmann::json& dict)
{
    return std::make_shared<QMAttentionModel>(dict);
}

void QMAttentionModel::setPropertyWithDict(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
}
