/*
 * Describes how a reply is read from the server's JSON and composes the text shown for it. There
 * are two ways in: the constructor, initWithDict and setPropertyWithDict fill an object that
 * exists whatever the input, while modelWithJSON and repliesWithList go through the record
 * mapping, which can turn a value down. Code that needs valid ids should use the second way.
 */
#include "community/QMReviewComment.h"

#include "core/model/QMCommunityRecord.h"
#include "core/util/QMSafeString.h"

const QMModelClass& QMReviewComment::modelClass()
{
    // The table is defined on the first call and the same one is returned from then on. The ids
    // are declared as plain ids and the remaining text fields as free text.
    static const QMModelClass& cls = QMModelClass::define<QMReviewComment>(
        "QMReviewComment", CoreModel::modelClass(), [](QMFieldListBuilder<QMReviewComment>& f) {
            f.nested("replyModel", &QMReviewComment::replyModel, "reader_info")
                .readJSON(community::readerSummary(&QMReviewComment::replyModel))
                .nested("olderModel", &QMReviewComment::olderModel, "old_reader_info")
                .readJSON(community::readerSummary(&QMReviewComment::olderModel))
                .text("reply_id", &QMReviewComment::reply_id)
                .keyKind({QMValueKind::PlainId})
                .text("comment_id", &QMReviewComment::comment_id)
                .keyKind({QMValueKind::PlainId})
                .text("reply_content", &QMReviewComment::reply_content)
                .kind({QMValueKind::FreeText})
                .text("rank", &QMReviewComment::rank)
                .kind({QMValueKind::FreeText})
                .text("ctime", &QMReviewComment::ctime)
                .kind({QMValueKind::FreeText});
        });
    return cls;
}

QMReviewComment::QMReviewComment(const nlohmann::json& dict)
{
    setPropertyWithDict(dict);
}

std::shared_ptr<QMReviewComment> QMReviewComment::initWithDict(const nlohmann::json& dict)
{
    return std::make_shared<QMReviewComment>(dict);
}

void QMReviewComment::setPropertyWithDict(const nlohmann::json& dict)
{
    community::fillRecord(*this, dict);
}

std::shared_ptr<QMReviewComment> QMReviewComment::modelWithJSON(const nlohmann::json& dict)
{
    return community::mapRecord<QMReviewComment>(dict);
}

QMReviewComment::List QMReviewComment::repliesWithList(const nlohmann::json& list)
{
    return community::mapRecords<QMReviewComment>(list);
}

std::string QMReviewComment::replyText() const
{
    // The name is that of the reader being answered, not the author's. For the name "abc" and the
    // content "ok" this gives "回复abc: ok"; without an olderModel it gives "回复: ok".
    const std::string name = olderModel ? QMSafeString(olderModel->reader_name) : std::string();
    return "回复" + name + ": " + QMSafeString(reply_content);
}
