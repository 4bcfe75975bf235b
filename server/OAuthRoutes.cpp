#include "server/DemoRoutes.h"

#include <nlohmann/json.hpp>

namespace server {

// A WeChat login's code for the reader's open id, as WeChat's token endpoint answers:
// plain JSON, with "errcode" instead of a token for a request it refuses. The open id
// follows from the code, so that the same code stands for the same reader.
std::string weChatTokenAnswer(const std::map<std::string, std::string>& query)
{
    auto field = [&](const char* name) {
        const auto found = query.find(name);
        return found == query.end() ? std::string() : found->second;
    };
    const std::string code = field("code");
    if (field("grant_type") != "authorization_code" || field("appid").empty() || field("secret").empty())
        return nlohmann::json{{"errcode", 40013}, {"errmsg", "invalid appid"}}.dump();
    if (code.empty()) return nlohmann::json{{"errcode", 40029}, {"errmsg", "invalid code"}}.dump();
    return nlohmann::json{{"access_token", "demo-token-" + code},
                          {"expires_in", 7200},
                          {"refresh_token", "demo-refresh-" + code},
                          {"openid", "demo-open-" + code},
                          {"scope", "snsapi_userinfo"}}
        .dump();
}

} // namespace server
