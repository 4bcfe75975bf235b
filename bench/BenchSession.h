#pragma once
// What the benches that drive the app's own roads against the fake book server share:
// a temporary data root (removed afterwards), and a signed-in reader whose requests go
// to the server, with a fresh database. A bench derives from it and holds its server,
// which then goes before the database and the root do.
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FakeBookServer.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

class BenchSession {
public:
    // A data root under /tmp named after `name`.
    explicit BenchSession(const std::string& name)
    {
        std::string pattern = "/tmp/folvane-bench-" + name + "-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        root = made;
        ns::Sandbox::setDataRoot(root);
    }
    ~BenchSession()
    {
        QMDataBase::resetShareInstance();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;

    // Sends the reader's requests to `server` and opens a fresh database.
    static void signIn(const test::FakeBookServer& server)
    {
        if (!QMConfig::load(std::optional<std::string_view>(server.baseURL()))) std::abort();
        QMUserBase::shareInstance()->account = "bench";
        QMUserBase::shareInstance()->login_token = "token";
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
    }

    std::filesystem::path root;
};

} // namespace bench
