// A damaged profile answer never logs the reader out: an answer of
// "reader/get_my_info" that does not name the reader's account leaves the stored
// reader as it was, in memory and in the table.
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"

#include "app/AppDelegate.h"
#include "core/QMConfig.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using nlohmann::json;

class DamagedProfileTest : public test::FolvaneTest {
protected:
    DamagedProfileTest()
    {
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        QMDataBase::shareInstance()->creatTable();
    }
    ~DamagedProfileTest() override
    {
        (void)QMConfig::load();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // The reader as a launch leaves him: stored, and copied into the shared record.
    static void storeReader()
    {
        QMUserBase reader;
        reader.account = "reader7";
        reader.login_token = "token7";
        reader.user_code = "code7";
        reader.reader_name = "旧名字";
        reader.rest_qmb = "12";
        QMUserBaseDAL::updateUserBaseWithModel(reader);
        QMUserBase::shareInstance()->setuserBaseWith(reader);
    }

    // Fetches the profile once and runs the loop until its answer was handled (the
    // activity indicator is hidden as the answer arrives, before it is handed on).
    void fetchProfile()
    {
        const auto& changes = app->activityIndicatorChanges;
        const auto hides = [&] { return std::count(changes.begin(), changes.end(), false); };
        const auto before = hides();
        delegate->getPersonalInfoFromServer();
        ASSERT_TRUE(runUntil([&] { return hides() > before; }));
        runUntilIdle();
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>(ui::Window::create());
};

TEST_F(DamagedProfileTest, AnAnswerThatDoesNotNameTheReaderChangesNothingStored)
{
    const json damaged[] = {
        json::object(),
        nullptr,
        json::array(),
        {{"reader_info", nullptr}, {"prop_info", {{"rest_qmb", 0}}}},
        {{"reader_info", json::object()}, {"prop_info", {{"rest_qmb", 0}}}},
        {{"reader_info", {{"account", nullptr}, {"reader_name", nullptr}, {"phone_num", nullptr}}},
         {"prop_info", {{"rest_qmb", nullptr}}}},
        {{"reader_info", {{"account", ""}, {"reader_name", "别人"}}}},
        {{"reader_info", {{"account", "(null)"}, {"reader_name", "别人"}}}},
    };
    for (const json& data : damaged) {
        SCOPED_TRACE(data.dump());
        storeReader();
        server.route("reader/get_my_info", test::FakeAnswer::success(data));
        fetchProfile();
        EXPECT_EQ(server.requestCount("reader/get_my_info"), size_t(&data - damaged) + 1);

        const std::shared_ptr<QMUserBase> readers[] = {QMUserBase::shareInstance(), QMUserBaseDAL::getUserInfomationFromDB()};
        for (const auto& reader : readers) {
            ASSERT_TRUE(reader);
            EXPECT_EQ(reader->account, "reader7");
            EXPECT_EQ(reader->login_token, "token7");
            EXPECT_EQ(reader->reader_name, "旧名字");
            EXPECT_EQ(reader->rest_qmb, "12");
        }
    }
}

TEST_F(DamagedProfileTest, AnAnswerNamingTheReaderIsStoredAndKeepsTheToken)
{
    storeReader();
    server.route("reader/get_my_info",
                 test::FakeAnswer::success({{"reader_info", {{"account", "reader7"}, {"reader_name", nullptr}}},
                                            {"prop_info", {{"rest_qmb", 30}}}}));
    fetchProfile();
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account, "reader7");
    EXPECT_EQ(stored->login_token, "token7");
    EXPECT_EQ(stored->reader_name, "") << "a null member of a whole answer reads as the empty text";
    EXPECT_EQ(stored->rest_qmb, "30");
}

} // namespace
