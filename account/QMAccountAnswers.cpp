/*
 * Maps the answers' JSON to their fields. Each JSON constructor hands its data to fill, which lets
 * the base class read it through the field list that modelClass declares. The success flag alone
 * has a reader function of its own.
 */
#include "account/QMAccountAnswers.h"

#include "core/model/QMCommunityRecord.h"
#include "core/util/QMValueKinds.h"

namespace {

using nlohmann::json;

// A yes-or-no flag that the server may also send as a JSON bool.
void readSuccess(CoreModel& record, const json* value)
{
    // The cast holds because this reader is registered solely in QMSuccessAnswer's field list.
    auto& field = static_cast<QMSuccessAnswer&>(record).is_success;
    if (!value) return;
    // A JSON true becomes "1", the text succeeded() compares with. Other values go through QMFlag,
    // and one that is no flag leaves the field as it was.
    if (value->is_boolean())
        field = value->get<bool>() ? "1" : "0";
    else if (auto flag = QMFlag(*value, kQMYesNoValues))
        field = std::move(*flag);
}

// Fields read as absent when missing: a fresh record holds none.
void fill(CoreModel& record, const json& data)
{
    // Null, an array or a plain value is replaced by an empty object, so the fields read as
    // missing.
    record.setValuesWithJSON(data.is_object() ? data : json::object());
}

} // namespace

const QMModelClass& QMSuccessAnswer::modelClass()
{
    // The static makes the definition run once, on the first call.
    static const QMModelClass& cls = QMModelClass::define<QMSuccessAnswer>(
        "QMSuccessAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMSuccessAnswer>& f) {
            f.text("is_success", &QMSuccessAnswer::is_success).readJSON(readSuccess);
        });
    return cls;
}

QMSuccessAnswer::QMSuccessAnswer(const json& data)
{
    fill(*this, data);
}

const QMModelClass& QMGiftAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMGiftAnswer>(
        "QMGiftAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMGiftAnswer>& f) {
            // The third argument is the path in the JSON, here inside "gift_info", while the field
            // keeps a flat name. A kind applies to the text declared just before it, so a new
            // field needs its own.
            f.text("user_bonus_qmb", &QMGiftAnswer::user_bonus_qmb, "gift_info.user_bonus_qmb")
                .kind({QMValueKind::Count})
                .text("user_bonus_yp", &QMGiftAnswer::user_bonus_yp, "gift_info.user_bonus_yp")
                .kind({QMValueKind::Count})
                .text("user_bonus_recommend", &QMGiftAnswer::user_bonus_recommend, "gift_info.user_bonus_recommend")
                .kind({QMValueKind::Count})
                .text("rest_qmb", &QMGiftAnswer::rest_qmb, "prop_info.rest_qmb")
                .kind({QMValueKind::Count})
                .text("rest_yp", &QMGiftAnswer::rest_yp, "prop_info.rest_yp")
                .kind({QMValueKind::Count})
                .text("rest_recommend", &QMGiftAnswer::rest_recommend, "prop_info.rest_recommend")
                .kind({QMValueKind::Count});
        });
    return cls;
}

// The two flags differ for {"gift_info": null}: named, yet no gift. An empty object sets both, and
// an answer without the key sets neither.
QMGiftAnswer::QMGiftAnswer(const json& data)
    : hasGift(community::member(data, "gift_info").is_object())
    , namesGift(data.is_object() && data.contains("gift_info"))
{
    fill(*this, data);
}

const QMModelClass& QMVersionAnswer::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMVersionAnswer>(
        "QMVersionAnswer", CoreModel::modelClass(), [](QMFieldListBuilder<QMVersionAnswer>& f) {
            // Free text, since a version such as "2.1.0" is not a whole count.
            f.text("ios_version", &QMVersionAnswer::ios_version).kind({QMValueKind::FreeText});
        });
    return cls;
}

QMVersionAnswer::QMVersionAnswer(const json& data)
{
    fill(*this, data);
}
