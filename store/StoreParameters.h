#pragma once
// What the store's own requests send of the logged-in reader: "account" and
// "login_token" when the reader has them (a device without a login sends neither).
// Main queue only.
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"

#include <nlohmann/json.hpp>

#include <string>

inline void addReaderParameters(nlohmann::json& params)
{
    const auto reader = QMUserBase::shareInstance();
    const std::string account = QMSafeString(reader->account);
    const std::string token = QMSafeString(reader->login_token);
    if (!account.empty()) params["account"] = account;
    if (!token.empty()) params["login_token"] = token;
}
