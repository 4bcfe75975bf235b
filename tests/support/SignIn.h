#pragma once
// How a test of a signed-in reader starts against its own server, in one place: the
// shared request clients point at the server, the network is Wi-Fi, and the reader in
// memory is logged in under `account` with `token`, every other value of his empty (a
// test sets what more it needs on the reader returned). signOut() puts the clients and
// the reader back. For every test binary: it needs the core alone (SignedInScreenTest
// adds a window for the screen tests).
#include "core/QMConfig.h"
#include "core/model/QMUserBase.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace test {

inline QMUserBase& signIn(std::string_view baseURL, const std::string& account = "reader1",
                          const std::string& token = "token1")
{
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(baseURL)));
    net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
    auto& reader = *QMUserBase::shareInstance();
    reader.setuserBaseWith(QMUserBase());
    reader.account = account;
    reader.login_token = token;
    return reader;
}

// The request clients at the configured server again, and no reader in memory.
inline void signOut()
{
    (void)QMConfig::load();
    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
}

} // namespace test
