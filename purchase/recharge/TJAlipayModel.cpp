/*
 * Writes the order text from a table of keys and fields, then appends the extra parameters.
 */
#include "purchase/recharge/TJAlipayModel.h"

std::string TJAlipayModel::description() const
{
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"partner", &partner},       {"seller_id", &seller},         {"out_trade_no", &tradeNO},
        {"subject", &productName},   {"body", &productDescription},  {"total_fee", &amount},
        {"notify_url", &notifyURL},  {"service", &service},          {"payment_type", &paymentType},
        {"_input_charset", &inputCharset}, {"it_b_pay", &itBPay},    {"show_url", &showUrl},
        {"sign_date", &rsaDate},     {"app_id", &appID},
    };
    std::string text;
    for (const auto& [key, value] : fields) {
        // A field set to an empty string still counts as set and writes its key. Partner "1" and
        // amount "30.00" alone give partner="1"&total_fee="30.00".
        if (!*value) continue;
        if (std::string_view(key) != "partner") text += "&";
        text += std::string(key) + "=\"" + **value + "\"";
    }
    for (const auto& [key, value] : m_extraParams) text += "&" + key + "=\"" + value + "\"";
    return text;
}
