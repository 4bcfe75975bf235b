/*
 * Maps the fields of a community answer onto one record, leaving the nested objects and lists as
 * raw JSON for the screens to read. Two fields get readers of their own: reader_list, which also
 * reports damage through readerListDamaged, and is_success, which is read as a yes-or-no flag.
 */
#include "community/QMCommunityAnswer.h"

#include "core/model/QMAnswerFields.h"

const QMModelClass& QMCommunityAnswer::modelClass()
{
    // The static is initialised on the first call, so the field table is built once and shared by
    // later calls.
    static const QMModelClass& cls = QMModelClass::define<QMCommunityAnswer>(
        "QMCommunityAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMCommunityAnswer>& f) {
            f.notStored("reader_info", &QMCommunityAnswer::reader_info)
                .kind({QMValueKind::Object})
                .notStored("review_info", &QMCommunityAnswer::review_info)
                .kind({QMValueKind::Object})
                .notStored("reply_info", &QMCommunityAnswer::reply_info)
                .kind({QMValueKind::Object})
                .notStored("comment_info", &QMCommunityAnswer::comment_info)
                .kind({QMValueKind::Object})
                .notStored("reader_list", &QMCommunityAnswer::reader_list)
                .kind({QMValueKind::List})
                .readJSON(QMListReader(&QMCommunityAnswer::reader_list, &QMCommunityAnswer::readerListDamaged))
                .notStored("dynamic_list", &QMCommunityAnswer::dynamic_list)
                .kind({QMValueKind::List})
                .notStored("bbs_list", &QMCommunityAnswer::bbs_list)
                .kind({QMValueKind::List})
                .notStored("message_list", &QMCommunityAnswer::message_list)
                .kind({QMValueKind::List})
                .notStored("book_list", &QMCommunityAnswer::book_list)
                .kind({QMValueKind::List})
                .text("is_success", &QMCommunityAnswer::is_success)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .readJSON(QMYesNoReader(&QMCommunityAnswer::is_success));
        });
    return cls;
}

QMCommunityAnswer::QMCommunityAnswer(const nlohmann::json& data)
{
    // Without an object no field is read, and an untouched reader_list would look merely left out;
    // the flag tells a screen that the readers are unknown, not none.
    if (data.is_object())
        setValuesWithJSON(data);
    else
        readerListDamaged = true;
}
