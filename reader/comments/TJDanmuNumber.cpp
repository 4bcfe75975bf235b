#include "reader/comments/TJDanmuNumber.h"

#include "core/util/QMSafeString.h"

std::shared_ptr<TJDanmuNumber> TJDanmuNumber::modelWithJSON(const nlohmann::json& dict)
{
    auto number = std::make_shared<TJDanmuNumber>();
    number->paragraph_index = QMSafeString(dict, "paragraph_index");
    number->tsukkomi_num = QMSafeString(dict, "tsukkomi_num");
    return number;
}
