// The start-up's rows of the bad-answer table: each kind of bad answer to the two
// requests every start makes for a logged-in reader, the profile and the public
// metadata, and a profile that does not come within the time-out. The reader stays logged in as he was, and nothing stored changes.
#include "tests/support/BadAnswers.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"

#include "core/QMConfig.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "frame/app/AppDelegate.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

struct StartupRow {
    const char* path;
    test::BadAnswer kind;
};

// Sound answers that differ from what is stored, so that any part of them taken shows.
json soundData(const std::string& path)
{
    if (path == "reader/get_my_info")
        return {{"reader_info", {{"account", "reader7"}, {"reader_name", "新名字"}}}, {"prop_info", {{"rest_qmb", 30}}}};
    return {{"category_list",
             {{{"category_type_name", "男生"}, {"category_detail", {{{"category_index", "1"}, {"category_name", "玄幻"}}}}}}},
            {"quick_reply_list", {"写得好"}},
            {"hot_key_list", {{{"search_key", "仙侠"}}}},
            {"url_list", {{"share_url", "https://share.example/app"}}}};
}

class StartupBadAnswerTest : public test::FolvaneTest, public ::testing::WithParamInterface<StartupRow> {
protected:
    StartupBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        QMDataBase::shareInstance()->creatTable();
        QMUserBase reader;
        reader.account = "reader7";
        reader.login_token = "token7";
        reader.reader_name = "旧名字";
        reader.rest_qmb = "12";
        QMUserBaseDAL::updateUserBaseWithModel(reader);
        QMUserBase::shareInstance()->setuserBaseWith(reader);
    }
    ~StartupBadAnswerTest() override
    {
        settleRequests();
        (void)QMConfig::load();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // Makes the request of `path` as a start does and waits for its answer to be handled.
    void request(const std::string& path)
    {
        if (path == "reader/get_my_info")
            delegate->getPersonalInfoFromServer();
        else
            delegate->getPublicDataFromServer();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(path) == 1; }));
        ASSERT_TRUE(settleRequests());
        runUntilIdle();
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>(ui::Window::create());
};

TEST_P(StartupBadAnswerTest, LeavesTheReaderAndEverythingStoredAsTheyWere)
{
    const StartupRow& row = GetParam();
    server.route(row.path, row.kind.make(soundData(row.path)));
    const test::StoredState before = test::storedState();
    request(row.path);
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
    auto reader = QMUserBase::shareInstance();
    EXPECT_EQ(reader->account, "reader7");
    EXPECT_EQ(reader->login_token, "token7");
    EXPECT_EQ(reader->reader_name, "旧名字");
}

std::vector<StartupRow> rows()
{
    std::vector<StartupRow> all;
    for (const char* path : {"reader/get_my_info", "meta/get_meta_data"})
        for (const auto& kind : test::badAnswers()) all.push_back({path, kind});
    all.push_back({"reader/get_my_info", test::timeOutAnswer()});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StartupBadAnswerTest, ::testing::ValuesIn(rows()), [](const auto& info) {
    const std::string path = info.param.path;
    return std::string(path.starts_with("reader/") ? "profile_" : "metadata_") + info.param.kind.name;
});

// The control rows: the same requests with sound answers change what is stored.
class StartupSoundAnswerTest : public StartupBadAnswerTest {};

TEST_F(StartupSoundAnswerTest, SoundAnswersAreStored)
{
    for (const char* path : {"reader/get_my_info", "meta/get_meta_data"}) {
        SCOPED_TRACE(path);
        server.route(path, test::FakeAnswer::success(soundData(path)));
        const test::StoredState before = test::storedState();
        request(path);
        EXPECT_FALSE(before == test::storedState());
    }
    EXPECT_EQ(QMUserBase::shareInstance()->reader_name, "新名字");
}

} // namespace
