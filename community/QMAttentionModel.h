#pragma once
// One row of a follow list (an item of "reader_list"): the listed reader's summary,
// always present, and the time and kind ("bbs", "review" or "tsukkomi") of that
// reader's latest community action, both empty when there is none. Held in memory
// only; one thread at a time.
#include "core/db/CoreModel.h"
#include "core/model/QMBaseModel.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QMAttentionModel : public CoreModel {
    QM_MODEL_CLASS
    QMAttentionModel() = default;
    // initWithDic: the row filled by setPropertyWithDict.
    explicit QMAttentionModel(const nlohmann::json& dict);
    static std::shared_ptr<QMAttentionModel> initWithDic(const nlohmann::json& dict);
    // Every field from `dict` (anything but an object reads as an empty one).
    void setPropertyWithDict(const nlohmann::json& dict);

    // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> last_dynamic_ctime;
    std::optional<std::string> last_dynamic_type;
    // From "reader_info".
    std::shared_ptr<QMBaseModel> readerModel = std::make_shared<QMBaseModel>();
};
