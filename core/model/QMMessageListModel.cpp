#include "core/model/QMMessageListModel.h"

#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

const QMModelClass& QMMessageListModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMMessageListModel>(
        "QMMessageListModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMMessageListModel>& f) {
            f.nested("readerModel", &QMMessageListModel::readerModel, "from_reader_info")
                .text("message_content", &QMMessageListModel::message_content)
                .integer("message_id", &QMMessageListModel::message_id)
                .text("message_type", &QMMessageListModel::message_type)
                .text("sendtime", &QMMessageListModel::sendtime);
        });
    return cls;
}

QMMessageListModel::QMMessageListModel()
    : readerModel(std::make_shared<QMBaseModel>())
{
}

QMMessageListModel::QMMessageListModel(const nlohmann::json& dict)
    : QMMessageListModel()
{
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const nlohmann::json* sender = &kEmpty;
    if (dict.is_object()) {
        auto it = dict.find("from_reader_info");
        if (it != dict.end() && it->is_object()) sender = &*it;
    }
    QMBaseModel& reader = *readerModel;
    reader.account = QMSafeString(*sender, "account");
    reader.avatar_thumb_url = QMSafeString(*sender, "avatar_thumb_url");
    reader.avatar_url = QMSafeString(*sender, "avatar_url");
    reader.base_status = QMSafeString(*sender, "base_status");
    reader.email = QMSafeString(*sender, "email");
    reader.exp_lv = QMSafeString(*sender, "exp_lv");
    reader.exp_value = QMSafeString(*sender, "exp_value");
    reader.gender = QMSafeString(*sender, "gender");
    reader.is_author = QMSafeString(*sender, "is_author");
    reader.is_uploader = QMSafeString(*sender, "is_uploader");
    reader.phone_num = QMSafeString(*sender, "phone_num");
    reader.reader_id = QMSafeString(*sender, "reader_id");
    reader.reader_name = QMSafeString(*sender, "reader_name");
    reader.vip_lv = QMSafeString(*sender, "vip_lv");
    reader.vip_value = QMSafeString(*sender, "vip_value");

    message_content = QMSafeString(dict, "message_content");
    message_type = QMSafeString(dict, "message_type");
    if (dict.is_object())
        if (auto it = dict.find("message_id"); it != dict.end()) message_id = ns::integerValue(*it);
    sendtime = QMSafeString(dict, "sendtime");
}
