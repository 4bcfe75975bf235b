/*
 * Turns a path and a caller's parameters into what the HTTP client sends: an address, a JSON
 * object of texts, then form fields. The parameter builders pass the caller's values through
 * textParameters, so everything they return is already text. They differ in the order in which
 * common and caller values are written, and the later write wins.
 */
#include "core/QMRequestFormat.h"

#include "core/QMConfig.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

namespace {

// Plain assignment replaces a key that is already there, so the place of this call decides who
// wins: before the caller's values they override it, after them it overrides them.
void addCommonParameters(nlohmann::json& parameters)
{
    parameters[std::string(QMRequestFormat::kAppVersionKey)] = ns::Bundle::main().version();
    if (ns::Device::current().isPad())
        parameters[std::string(QMRequestFormat::kDeviceKey)] = QMRequestFormat::kDeviceTablet;
}

} // namespace

std::string QMRequestFormat::urlForPath(std::string_view path)
{
    kMainQueue.check();
    std::string url = kServerBaseURL();
    url += '/';
    url += path;
    return url;
}

nlohmann::json QMRequestFormat::textParameters(const nlohmann::json& parameters)
{
    kMainQueue.check();
    nlohmann::json texts = nlohmann::json::object();
    // A null or an array ends here as an empty object, not as null, so the builders can go on
    // adding keys to it.
    if (!parameters.is_object()) return texts;
    for (const auto& [key, value] : parameters.items())
        // A text is sent as it is, even "null": only other values need the
        // null-safe reading.
        texts[key] = value.is_string() ? value.get<std::string>() : QMSafeString(value);
    return texts;
}

nlohmann::json QMRequestFormat::callbackParameters(const nlohmann::json& parameters)
{
    kMainQueue.check();
    nlohmann::json all = textParameters(parameters);
    addCommonParameters(all);
    return all;
}

nlohmann::json QMRequestFormat::callbackParameters(std::string_view account, std::string_view loginToken,
                                                   const nlohmann::json& parameters)
{
    kMainQueue.check();
    // The signal client's parameters, with the common ones written over the caller's.
    nlohmann::json all = signalParameters(account, loginToken, parameters);
    // signalParameters let the caller's values replace the common ones; this second write takes
    // that back. A caller's "app_version" of "1" ends as the bundle version, while a caller's
    // "account" stays.
    addCommonParameters(all);
    return all;
}

nlohmann::json QMRequestFormat::signalParameters(std::string_view account, std::string_view loginToken,
                                                 const nlohmann::json& parameters)
{
    kMainQueue.check();
    nlohmann::json all = nlohmann::json::object();
    if (!account.empty()) all[std::string(kAccountKey)] = account;
    if (!loginToken.empty()) all[std::string(kLoginTokenKey)] = loginToken;
    addCommonParameters(all);
    // Must come last: update overwrites equal keys, which is how the caller's value wins.
    all.update(textParameters(parameters));
    return all;
}

net::FormFields QMRequestFormat::formFields(const nlohmann::json& parameters)
{
    kMainQueue.check();
    net::FormFields fields;
    const nlohmann::json texts = textParameters(parameters); // must outlive the loop over its items
    // get<std::string> throws on a value that is not a string; textParameters has made each one a
    // string.
    for (const auto& [key, value] : texts.items()) fields.emplace_back(key, value.get<std::string>());
    return fields;
}

std::vector<std::string> QMRequestFormat::acceptableContentTypes()
{
    kMainQueue.check();
    return {kAcceptableContentTypes.begin(), kAcceptableContentTypes.end()};
}
