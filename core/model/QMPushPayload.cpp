/*
 * Reads a push payload into a message type and a book id through a field list that gives each a
 * kind.
 */
#include "core/model/QMPushPayload.h"

namespace {

// Has to cover the cases of kind(): a type added to that switch must be listed here too.
constexpr std::string_view kPushMessageTypes[] = {"1", "2", "3"};

} // namespace

const QMModelClass& QMPushPayload::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMPushPayload>(
        "QMPushPayload", CoreModel::modelClass(), [](QMFieldListBuilder<QMPushPayload>& f) {
            f.text("msg_type", &QMPushPayload::msg_type)
                .kind({QMValueKind::Flag, kPushMessageTypes})
                .text("book_id", &QMPushPayload::book_id)
                .kind({QMValueKind::PlainId});
        });
    return cls;
}

QMPushPayload::QMPushPayload(const nlohmann::json& payload)
{
    if (payload.is_object()) setValuesWithJSON(payload);
}
