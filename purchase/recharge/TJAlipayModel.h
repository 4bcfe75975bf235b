#pragma once
// An Alipay order record that writes itself as the kit's order text: one pair
// `key="value"` per field that is set, in a fixed order, joined by "&", then the
// extra parameters. Values are not escaped. Plain value; any thread.
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TJAlipayModel {
public:
    std::optional<std::string> partner;
    std::optional<std::string> seller;
    std::optional<std::string> tradeNO;
    std::optional<std::string> productName;
    std::optional<std::string> productDescription;
    std::optional<std::string> amount;
    std::optional<std::string> notifyURL;
    std::optional<std::string> service;
    std::optional<std::string> paymentType;
    std::optional<std::string> inputCharset;
    std::optional<std::string> itBPay;
    std::optional<std::string> showUrl;
    std::optional<std::string> rsaDate;
    std::optional<std::string> appID;

    // Further keys and values, in their own order; nothing makes them in this build.
    const std::vector<std::pair<std::string, std::string>>& extraParams() const { return m_extraParams; }

    // The order text. Every pair but a "partner" one starts with "&", so a record
    // without a partner gives a text that begins with "&".
    std::string description() const;

private:
    std::vector<std::pair<std::string, std::string>> m_extraParams;
};
