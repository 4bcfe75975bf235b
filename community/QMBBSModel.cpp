/*
 * Describes a discussion post's JSON fields once and builds the record from that list in two ways,
 * one that takes what it is given and one that may refuse it.
 */
#include "community/QMBBSModel.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& QMBBSModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMBBSModel>(
        "QMBBSModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMBBSModel>& f) {
            // Each kind call belongs to the field named just before it, so a new field must not be
            // put between a field and its kind. The kinds are what a caller checks with
            // valuesOfTheirKinds.
            f.text("bbs_content", &QMBBSModel::bbs_content)
                .kind({QMValueKind::FreeText})
                .text("bbs_id", &QMBBSModel::bbs_id)
                .keyKind({QMValueKind::PlainId})
                .text("bbs_title", &QMBBSModel::bbs_title)
                .kind({QMValueKind::FreeText})
                .text("comment_amount", &QMBBSModel::comment_amount)
                .kind({QMValueKind::Count})
                .text("ctime", &QMBBSModel::ctime)
                .kind({QMValueKind::FreeText})
                .text("is_like", &QMBBSModel::is_like)
                .kind({QMValueKind::BoolFlag})
                .text("is_unlike", &QMBBSModel::is_unlike)
                .kind({QMValueKind::BoolFlag})
                .text("like_amount", &QMBBSModel::like_amount)
                .kind({QMValueKind::Count})
                .text("rank", &QMBBSModel::rank)
                .kind({QMValueKind::FreeText})
                .text("replytime", &QMBBSModel::replytime)
                .kind({QMValueKind::FreeText})
                .text("unlike_amount", &QMBBSModel::unlike_amount)
                .kind({QMValueKind::Count})
                .nested("reader", &QMBBSModel::reader, "reader_info")
                .readJSON(community::readerSummary(&QMBBSModel::reader));
        });
    return cls;
}

QMBBSModel::QMBBSModel(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
}

std::shared_ptr<QMBBSModel> QMBBSModel::initWithDic(const nlohmann::json& dict)
{
    // Does not return null and does not report values of the wrong kind; the detail screen
    // therefore checks the kinds itself before it shows such a record.
    return std::make_shared<QMBBSModel>(dict);
}

std::shared_ptr<QMBBSModel> QMBBSModel::modelWithJSON(const nlohmann::json& dict)
{
    // The result can be null, so callers must test it before use.
    return community::mapRecord<QMBBSModel>(dict);
}
