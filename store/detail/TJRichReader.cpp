#include "store/detail/TJRichReader.h"

#include "core/util/QMSafeString.h"

TJRichReader::TJRichReader(const nlohmann::json& dict)
{
    if (!dict.is_object()) return;
    const auto reader = dict.find("reader_info");
    readerModel = std::make_shared<QMBaseModel>(reader != dict.end() && reader->is_object() ? *reader
                                                                                            : nlohmann::json::object());
    week_consume_qmb = QMSafeString(dict, "week_consume_qmb");
    month_consume_qmb = QMSafeString(dict, "month_consume_qmb");
    total_consume_qmb = QMSafeString(dict, "total_consume_qmb");
    operate_type = QMSafeString(dict, "operate_type");
    num = QMSafeString(dict, "num");
    operate_time = QMSafeString(dict, "operate_time");
    book_total_qmb = QMSafeString(dict, "book_total_qmb");
}
