/*
 * Picks each outside kit's key once: the first call of an accessor runs resolve, which takes the
 * environment value if hasKeyForm accepts it and the built-in text otherwise, and keeps the result
 * in a function-local static. A later change of the environment therefore has no effect in the
 * same process. The kind passed by the accessor selects the form check, so the two must stay in
 * step.
 */
#include "core/QMKitKeys.h"

#include <cstdlib>
#include <string_view>

namespace {

bool allOf(std::string_view text, size_t length, bool (*accept)(char))
{
    if (text.size() != length) return false;
    for (char c : text)
        if (!accept(c)) return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

std::string resolve(const char* variable, const char* kind, const char* fallback)
{
    const char* value = std::getenv(variable);
    // The null test comes first because an unset variable gives a null pointer, which must not
    // become a std::string.
    if (value && QMKitKeys::hasKeyForm(kind, value)) return value;
    return fallback;
}

} // namespace

bool QMKitKeys::hasKeyForm(const std::string& kind, const std::string& value)
{
    // The prefix test runs first, so substr(2) never meets a text too short for it, where it would
    // throw.
    if (kind == "wechat") return value.starts_with("wx") && allOf(std::string_view(value).substr(2), 16, isLowerHex);
    if (kind == "wechat_secret") return allOf(value, 32, isLowerHex);
    if (kind == "weibo" || kind == "qq") return allOf(value, 10, isDigit);
    if (kind == "push" || kind == "analytics") return allOf(value, 24, isLowerHex);
    return false;
}

const std::string& kWeChatAppID()
{
    static const std::string key = resolve("FOLVANE_WECHAT_APP_ID", "wechat", "wx5c1f9a03d27be468");
    return key;
}

const std::string& kWeChatAppSecret()
{
    static const std::string key = resolve("FOLVANE_WECHAT_APP_SECRET", "wechat_secret", "3be3bc74314e8b85f3fa83be7625a3bb");
    return key;
}

const std::string& kWeiboAppKey()
{
    static const std::string key = resolve("FOLVANE_WEIBO_APP_KEY", "weibo", "3817460925");
    return key;
}

const std::string& kQQAppID()
{
    static const std::string key = resolve("FOLVANE_QQ_APP_ID", "qq", "1104829376");
    return key;
}

const std::string& kPushAppKey()
{
    static const std::string key = resolve("FOLVANE_PUSH_APP_KEY", "push", "7d00de112429b637e598e7a6");
    return key;
}

const std::string& kAnalyticsAppKey()
{
    static const std::string key = resolve("FOLVANE_ANALYTICS_APP_KEY", "analytics", "583264d75bbd30d167a8011c");
    return key;
}
