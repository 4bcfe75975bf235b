#pragma once
// The demo service in-process over a small library and a fresh state folder, with a
// device login: the base of the tests of the server's calls. A test that wants other
// books sets `library` (and `now`) in its constructor; SetUp opens the service, and
// open() opens it again over the same state, as a restart does.
#include "core/QMEnvelope.h"
#include "server/DemoService.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test {

class DemoServiceTest : public ::testing::Test {
protected:
    using Fields = server::DemoService::Fields;

    // `count` books of two one-line entries each.
    static std::shared_ptr<const server::DemoLibrary> smallLibrary(int count = 3)
    {
        std::vector<server::FortuneSource> sources;
        for (int i = 1; i <= count; ++i)
            sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", "1", "诗", "简介", 3000 + i,
                               "第一句话\n%\n第二句话\n"});
        return std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, {}));
    }

    void SetUp() override { open(); }

    void open()
    {
        service.reset();
        std::string error;
        auto readers = server::ReaderStore::open(sandbox.root() / "server", error);
        ASSERT_TRUE(readers) << error;
        service = std::make_unique<server::DemoService>(library, std::move(readers), [this] { return now; });
    }

    // Registers (or logs in) the device `uuid`: its "account" and "login_token".
    Fields login(const std::string& uuid)
    {
        const server::Envelope reply = service->handle("signup/auto_reg", {{"uuid", uuid}, {"gender", "1"}});
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        return {{"account", reply.data["reader_info"].value("account", "")},
                {"login_token", reply.data.value("login_token", "")}};
    }

    static Fields with(Fields fields, const Fields& more)
    {
        for (const auto& [name, value] : more) fields[name] = value;
        return fields;
    }

    std::shared_ptr<const server::DemoLibrary> library = smallLibrary();
    int64_t now = 1'750'000'000;
    TempSandbox sandbox;
    std::unique_ptr<server::DemoService> service;
};

} // namespace test
