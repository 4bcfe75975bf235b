/*
 * Describes a review and builds it from server JSON by two routes. The constructor, initWithDict
 * and setPropertyWithDict all end in community::fillRecord, while modelWithJSON goes through
 * community::mapRecord. The field list in modelClass gives each value its key and kind, and the
 * author comes from "reader_info".
 */
#include "core/model/QMReView.h"

#include "core/model/QMCommunityRecord.h"

const QMModelClass& QMReView::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMReView>(
        "QMReView", CoreModel::modelClass(), [](QMFieldListBuilder<QMReView>& f) {
            // The amounts and the like flags are held as texts here, whereas QMTsukkomi holds its
            // own as integers and booleans, so code moved between the two records must convert
            // them.
            f.text("review_id", &QMReView::review_id)
                .keyKind({QMValueKind::PlainId})
                .text("book_id", &QMReView::book_id)
                .keyKind({QMValueKind::PlainId})
                .text("book_name", &QMReView::book_name)
                .kind({QMValueKind::ShortName})
                .text("review_content", &QMReView::review_content)
                .kind({QMValueKind::FreeText})
                .text("ctime", &QMReView::ctime)
                .kind({QMValueKind::FreeText})
                .text("comment_amount", &QMReView::comment_amount)
                .kind({QMValueKind::Count})
                .text("like_amount", &QMReView::like_amount)
                .kind({QMValueKind::Count})
                .text("unlike_amount", &QMReView::unlike_amount)
                .kind({QMValueKind::Count})
                .text("is_like", &QMReView::is_like)
                .kind({QMValueKind::BoolFlag})
                .text("is_unlike", &QMReView::is_unlike)
                .kind({QMValueKind::BoolFlag})
                .text("rank", &QMReView::rank)
                .kind({QMValueKind::FreeText})
                .nested("reader", &QMReView::reader, "reader_info")
                .readJSON(community::readerSummary(&QMReView::reader));
        });
    return cls;
}

QMReView::QMReView(const nlohmann::json& dict)
{
    setPropertyWithDict(dict);
}

std::shared_ptr<QMReView> QMReView::initWithDict(const nlohmann::json& dict)
{
    return std::make_shared<QMReView>(dict);
}

// Fills the record in place, so it also serves a record that already exists, not just the
// constructor.
void QMReView::setPropertyWithDict(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
}

std::shared_ptr<QMReView> QMReView::modelWithJSON(const nlohmann::json& dict)
{
    return community::mapRecord<QMReView>(dict);
}
