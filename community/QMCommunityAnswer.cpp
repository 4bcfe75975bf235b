#include "community/QMCommunityAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMCommunityAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMCommunityAnswer>(
        "QMCommunityAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMCommunityAnswer>& f) {
            f.notStored("reader_info", &QMCommunityAnswer::reader_info)
                .notStored("review_info", &QMCommunityAnswer::review_info)
                .notStored("reply_info", &QMCommunityAnswer::reply_info)
                .notStored("comment_info", &QMCommunityAnswer::comment_info)
                .notStored("reader_list", &QMCommunityAnswer::reader_list)
                .notStored("dynamic_list", &QMCommunityAnswer::dynamic_list)
                .notStored("bbs_list", &QMCommunityAnswer::bbs_list)
                .notStored("message_list", &QMCommunityAnswer::message_list)
                .notStored("book_list", &QMCommunityAnswer::book_list)
                .text("is_success", &QMCommunityAnswer::is_success)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .readJSON(QMYesNoReader(&QMCommunityAnswer::is_success));
        });
    return cls;
}

QMCommunityAnswer::QMCommunityAnswer(const nlohmann::json& data)
{
    if (data.is_object()) setValuesWithJSON(data);
}
