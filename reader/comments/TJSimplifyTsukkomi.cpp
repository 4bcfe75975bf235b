#include "reader/comments/TJSimplifyTsukkomi.h"

#include "core/model/QMTsukkomi.h"

#include "core/util/QMSafeString.h"
#include "platform/foundation/PropertyList.h"

std::shared_ptr<TJSimplifyTsukkomi> TJSimplifyTsukkomi::modelWithJSON(const nlohmann::json& dict)
{
    auto record = std::make_shared<TJSimplifyTsukkomi>();
    record->avatar_thumb_url = QMSafeString(dict, "A");
    record->tsukkomi_id = QMSafeString(dict, "I");
    record->tsukkomi_content = QMSafeString(dict, "C");
    if (dict.is_object()) {
        auto gender = dict.find("G");
        if (gender != dict.end()) record->gender = ns::integerValue(*gender);
    }
    return record;
}

std::shared_ptr<TJSimplifyTsukkomi> TJSimplifyTsukkomi::tsukkomiWithLongModel(const QMTsukkomi& model)
{
    auto record = std::make_shared<TJSimplifyTsukkomi>();
    if (model.reader) {
        record->avatar_thumb_url = model.reader->avatar_thumb_url;
        record->gender = ns::integerValue(nlohmann::json(QMSafeString(model.reader->gender)));
    }
    record->tsukkomi_content = model.tsukkomi_content;
    record->tsukkomi_id = model.tsukkomi_id;
    return record;
}
