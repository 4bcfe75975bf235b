/*
 * Points the request clients at a fake server before a test and puts the process-wide settings,
 * device idiom, database and shared reader back after it. The helpers change that same global
 * state, or the fake's routes, so a test calls them before the request they are to affect.
 */
#include "tests/core/net/NetClientTest.h"

#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPathLists.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"

#include <filesystem>

namespace nettest {

NetClientTest::NetClientTest()
{
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    // The database of this test's data root, with the reader table.
    QMDataBase::resetShareInstance();
    QMUserBaseDAL::createTableWithuniqueProperty(std::nullopt);
}

NetClientTest::~NetClientTest()
{
    std::error_code ignored;
    // Removed before the settings are loaded again below, or that load would pick up a test's
    // answer limit.
    std::filesystem::remove(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName, ignored);
    QMDataBase::resetShareInstance();
    (void)QMConfig::load();
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
}

void NetClientTest::limitAnswersTo(std::size_t bytes)
{
    ASSERT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                        "max_answer_bytes = " + std::to_string(bytes) + "\n"));
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(kMaxAnswerBytes(), bytes);
}

void NetClientTest::useTablet()
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
}

void NetClientTest::logIn(const std::string& account, const std::string& loginToken, const std::string& phone,
                          const std::string& email)
{
    auto reader = QMUserBase::shareInstance();
    reader->account = account;
    reader->login_token = loginToken;
    // Clears what an earlier login or token trial in the same test left, so loginToken counts as
    // already taken by the server.
    reader->held_login_token = "";
    reader->refused_login_token = "";
    reader->untaken_login_token = "";
    reader->login_origin = "";
    reader->phone_num = phone;
    reader->email = email;
}

void NetClientTest::serveReadsAsAPublicServer(const std::string& live)
{
    for (const auto& read : QMServerPaths::reads()) {
        const std::string path = read.path;
        const bool own = read.to == QMServerPaths::Answered::OnlyToTheReader;
        // Captured by value, since the handler runs after this call has returned. With live "a", a
        // reader's own read carrying "b" fails, while a public one succeeds.
        server.route(path, [path, own, live](const test::FakeRequest& request) {
            if (own && request.field("login_token") != live) return test::FakeAnswer::failure("200100", "登录已失效");
            return test::FakeAnswer::success({{"ok", path}});
        });
    }
}

std::string NetClientTest::fieldOf(const test::FakeRequest& request, const std::string& name)
{
    // A field sent empty gives "", which keeps it apart from one left out.
    return request.hasField(name) ? request.field(name) : "(not sent)";
}

} // namespace nettest
