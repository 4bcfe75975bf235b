#include "core/model/QMMessageListModel.h"

#include "core/util/QMValueKinds.h"

namespace {

// "1" a system message, "2" a letter from another reader.
constexpr std::string_view kMessageTypes[] = {"1", "2"};

} // namespace

const QMModelClass& QMMessageListModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMMessageListModel>(
        "QMMessageListModel", CoreModel::modelClass(), [](QMFieldListBuilder<QMMessageListModel>& f) {
            f.nested("readerModel", &QMMessageListModel::readerModel, "from_reader_info")
                .text("message_content", &QMMessageListModel::message_content)
                .kind({QMValueKind::Text})
                .integer("message_id", &QMMessageListModel::message_id)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .text("message_type", &QMMessageListModel::message_type)
                .keyKind({QMValueKind::Flag, kMessageTypes})
                .text("sendtime", &QMMessageListModel::sendtime)
                .kind({QMValueKind::FreeText});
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
    // Only the reader fields: the sender's other fields keep a fresh summary's values.
    for (std::string_view name : QMReaderFields::kNames) readerModel->setTextWithDict(name, *sender);

    // The id first: it names the stored message whose values a damaged one keeps.
    setFieldWithDict("message_id", dict);
    for (std::string_view name : {"message_content", "message_type", "sendtime"}) setTextWithDict(name, dict);
}
