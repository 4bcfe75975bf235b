#include "core/QMRequestFormat.h"

#include "core/QMConfig.h"
#include "frame/util/QMSafeString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

namespace {

void appendPercentEncoded(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-'
            || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
}

char lowercase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

void addCommonParameters(nlohmann::json& parameters)
{
    parameters[std::string(QMRequestFormat::kAppVersionKey)] = ns::Bundle::main().version();
    if (ns::Device::current().isPad())
        parameters[std::string(QMRequestFormat::kDeviceKey)] = QMRequestFormat::kDeviceTablet;
}

} // namespace

std::string QMRequestFormat::urlForPath(std::string_view path)
{
    std::string url = kServerBaseURL();
    url += '/';
    url += path;
    return url;
}

nlohmann::json QMRequestFormat::textParameters(const nlohmann::json& parameters)
{
    nlohmann::json texts = nlohmann::json::object();
    if (!parameters.is_object()) return texts;
    for (const auto& [key, value] : parameters.items())
        // A text is sent as it is, even "null": only other values need the
        // null-safe reading.
        texts[key] = value.is_string() ? value.get<std::string>() : QMSafeString(value);
    return texts;
}

nlohmann::json QMRequestFormat::callbackParameters(const nlohmann::json& parameters)
{
    nlohmann::json all = textParameters(parameters);
    addCommonParameters(all);
    return all;
}

nlohmann::json QMRequestFormat::signalParameters(std::string_view account, std::string_view loginToken,
                                                 const nlohmann::json& parameters)
{
    nlohmann::json all = nlohmann::json::object();
    if (!account.empty()) all[std::string(kAccountKey)] = account;
    if (!loginToken.empty()) all[std::string(kLoginTokenKey)] = loginToken;
    addCommonParameters(all);
    all.update(textParameters(parameters));
    return all;
}

std::string QMRequestFormat::formBody(const nlohmann::json& parameters)
{
    std::string body;
    const nlohmann::json texts = textParameters(parameters); // must outlive the loop over its items
    for (const auto& [key, value] : texts.items()) {
        if (!body.empty()) body += '&';
        appendPercentEncoded(body, key);
        body += '=';
        appendPercentEncoded(body, value.get_ref<const std::string&>());
    }
    return body;
}

bool QMRequestFormat::isAcceptableContentType(std::string_view contentType)
{
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    for (std::string_view acceptable : kAcceptableContentTypes) {
        if (type.size() != acceptable.size()) continue;
        bool same = true;
        for (size_t i = 0; i < type.size() && same; ++i) same = lowercase(type[i]) == acceptable[i];
        if (same) return true;
    }
    return false;
}
