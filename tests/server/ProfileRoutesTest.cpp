// The demo server's profile calls: nickname, gender, preferences and the avatar (stored,
// served, kept over a restart), QQ and WeChat binding, and the task list with each
// bonus taken once and credited.
#include "core/QMCipher.h"
#include "server/DemoRoutes.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

namespace {

using server::Envelope;
using server::FilePart;

// Sends profile calls as one logged-in reader and reads the outcome back through further calls.
// SetUp() configures the service and fills me with an account and token; call() adds these to each
// request, and info() and tasks() fetch the current state. The pass phrase must be the same on
// both sides, since oauth() enciphers open ids with it before the service reads them. reopen()
// starts again from what was stored but keeps me. A test that receives a new token puts it into me
// before it goes on.
constexpr const char* kProfilePassPhrase = "0123456789abcdef0123456789abcdef";

class ProfileRoutesTest : public test::DemoServiceTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below already use its service. The login
        // comes last, on a service that is fully configured.
        DemoServiceTest::SetUp();
        service->setPassPhrase(kProfilePassPhrase);
        service->setBaseURL("http://127.0.0.1:1");
        me = login("device-1");
    }
    void reopen()
    {
        // The pass phrase and the base URL are handed over again after each open(). The reader
        // does not log in again, so the old token has to be accepted after the restart.
        open();
        service->setPassPhrase(kProfilePassPhrase);
        service->setBaseURL("http://127.0.0.1:1");
    }
    Envelope call(const std::string& path, const Fields& more = {}, const std::vector<FilePart>& files = {})
    {
        return service->handle(path, with(me, more), files);
    }
    Envelope oauth(const std::string& path, const std::string& type, const std::string& openId, const Fields& who)
    {
        // Only the open id is enciphered; the platform name travels as plain text. The caller
        // passes the login, so a second reader can try to bind the same id.
        return service->handle(path, with(who, {{"oauth_type", type}, {"oauth_open_id", QMEncipherText(openId, kProfilePassPhrase)}}));
    }
    // Asks the service anew each time, so a check sees the stored state and not an earlier answer.
    nlohmann::json info() { return service->handle("reader/get_my_info", me).data["reader_info"]; }
    nlohmann::json tasks() { return call("reader/get_task_list").data; }
    static std::string state(const nlohmann::json& task)
    {
        // Joins the two flags into one text: "00" is unfinished, "10" finished with the bonus
        // still open, "11" finished and taken. A missing flag shortens the text and fails the
        // comparison.
        return task.value("is_finished", "") + task.value("is_received_bonus", "");
    }

    // Account and login token of the acting reader. Tests overwrite the token, or the whole login,
    // when later calls must go out under another one.
    Fields me;
};

// A server that changes its tokens' form: each profile answer hands out a token of the
// rotation's form and retires the one the request came with at once.
TEST_F(ProfileRoutesTest, ARotationToAnotherFormRetiresTheOldTokenAtOnce)
{
    // Set after SetUp() has logged in, so the token in me was issued before the change of form.
    service->readerStore().setRotationForm(server::TokenForm::Uuid);
    const Envelope profile = call("reader/get_my_info");
    ASSERT_EQ(profile.code, kResultCodeSuccess);
    const std::string rotated = profile.data.value("login_token", "");
    // A UUID written out has 32 hexadecimal digits and 4 hyphens, 36 characters in all, with the
    // first hyphen after eight digits.
    ASSERT_EQ(rotated.size(), 36u) << rotated;
    EXPECT_EQ(rotated[8], '-');
    EXPECT_NE(rotated, me["login_token"]);
    EXPECT_EQ(call("reader/get_my_info").code, kResultCodeLoginTokenOutTime) << "the old token is retired";
    // From here on only the new token is accepted, so me has to take it over.
    me["login_token"] = rotated;
    EXPECT_EQ(call("reader/get_my_info").code, kResultCodeSuccess);
}

TEST_F(ProfileRoutesTest, EachFieldIsCheckedChangedAndKept)
{
    struct Case {
        Fields fields;
        std::string code;
    };
    // The rows run in order against one reader, and the refused ones follow accepted ones on
    // purpose: the empty name and gender "3" must leave the earlier name and gender "2" in place.
    // A request that changes nothing at all has a code of its own, "300041".
    const std::vector<Case> cases = {
        {{{"reader_name", "八个字的名字呀"}}, std::string(kResultCodeSuccess)},
        {{{"reader_name", "九个字的名字呀呀呀"}}, "300010"},
        {{{"reader_name", ""}}, "300010"},
        {{{"gender", "2"}}, std::string(kResultCodeSuccess)},
        {{{"gender", "3"}}, "300010"},
        {{{"category_prefer", "2,,1"}}, std::string(kResultCodeSuccess)},
        {{}, "300041"},
    };
    for (const auto& c : cases) {
        const Envelope answer = call("reader/mod_my_info", c.fields);
        EXPECT_EQ(answer.code, c.code) << answer.tip;
        if (answer.code == kResultCodeSuccess) {
            EXPECT_TRUE(answer.data["reader_info"].is_object());
        }
    }
    // Reading after a restart shows that the changes were stored and not merely answered.
    reopen();
    const auto kept = info();
    EXPECT_EQ(kept["reader_name"], "八个字的名字呀");
    EXPECT_EQ(kept["gender"], "2");
    // The empty part of "2,,1" is dropped and the order sent is kept, giving "2" before "1".
    EXPECT_EQ(kept["category_prefer"], nlohmann::json::array({"2", "1"}));
}

TEST_F(ProfileRoutesTest, AnAvatarIsStoredAndServedAtTheAddressesItAnswers)
{
    // The data opens with the bytes of a JPEG, but the rest is no picture. The upload is accepted
    // all the same, so the test needs no real image.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture";
    // Name, content type and leading bytes all say PNG here, and the upload is refused.
    EXPECT_EQ(call("reader/mod_my_info", {}, {{"avatar", "photo.png", "image/png", "\x89PNG"}}).code, "300010");
    const Envelope answer = call("reader/mod_my_info", {}, {{"avatar", "photo.jpg", "image/jpeg", jpeg}});
    ASSERT_EQ(answer.code, kResultCodeSuccess) << answer.tip;
    const std::string url = answer.data["reader_info"]["avatar_thumb_url"];
    // One stored picture serves as both the thumbnail and the full size.
    EXPECT_EQ(answer.data["reader_info"]["avatar_url"], url);
    // Fatal, because the next step cuts off the base URL by its length and would yield a
    // meaningless path from any other address.
    ASSERT_TRUE(url.starts_with("http://127.0.0.1:1/avatar/"));
    const std::string path = url.substr(std::string("http://127.0.0.1:1").size());
    // The stored bytes come back unchanged.
    EXPECT_EQ(server::avatarJPEG(*service, path), jpeg);
    // A second upload gets a new address, so no cache serves the old picture.
    const Envelope again = call("reader/mod_my_info", {}, {{"avatar", "photo.jpg", "image/jpeg", jpeg + "2"}});
    EXPECT_NE(again.data["reader_info"]["avatar_thumb_url"], url);
    reopen();
    // The address of the latest upload is what survives the restart, not the first one.
    EXPECT_EQ(info()["avatar_thumb_url"], again.data["reader_info"]["avatar_thumb_url"]);
    // Nothing is returned for paths that climb out of the folder, for a number without an upload,
    // for a file name that is no number, or for the bare folder.
    for (const char* bad : {"/avatar/../readers.json", "/avatar/1/../../x.jpg", "/avatar/99/1.jpg", "/avatar/1/x.jpg", "/avatar/"})
        EXPECT_FALSE(server::avatarJPEG(*service, bad)) << bad;
}

TEST_F(ProfileRoutesTest, BindingTiesAnOpenIdToOneReaderOnly)
{
    EXPECT_EQ(info()["is_bind_qq"], "0");
    const Envelope bound = oauth("reader/oauth_bind", "qq", "qq-1", me);
    ASSERT_EQ(bound.code, kResultCodeSuccess) << bound.tip;
    EXPECT_EQ(bound.data["is_success"], "1");
    EXPECT_EQ(info()["is_bind_qq"], "1");
    // Each platform has its own flag, so binding QQ leaves the WeChat one alone.
    EXPECT_EQ(info()["is_bind_weixin"], "0");

    // The QQ login now reaches this reader.
    const Envelope qqLogin = service->handle("signup/auto_reg", {{"oauth_type", "qq"}, {"oauth_open_id", QMEncipherText("qq-1", kProfilePassPhrase)}});
    ASSERT_EQ(qqLogin.code, kResultCodeSuccess);
    // The login by open id must find the existing account and not register a new one.
    EXPECT_EQ(qqLogin.data["reader_info"]["account"], me.at("account"));
    // The login handed out a token of its own; the calls below go on with that one.
    me["login_token"] = qqLogin.data.value("login_token", "");

    const Fields other = login("device-2");
    const Envelope taken = oauth("reader/oauth_bind", "qq", "qq-1", other);
    EXPECT_EQ(taken.code, "300010");
    EXPECT_EQ(taken.tip, "该QQ号已绑定其他账号");
    // An id is unique per platform: "qq-1" is taken for QQ but still free for WeChat.
    EXPECT_EQ(oauth("reader/oauth_bind", "weixin", "qq-1", other).data["is_success"], "1") << "another platform's id";

    // Unbinding must name the id that is bound. A different one answers "0" and leaves the binding
    // as it was.
    EXPECT_EQ(oauth("reader/oauth_unbind", "qq", "qq-2", me).data["is_success"], "0");
    EXPECT_EQ(info()["is_bind_qq"], "1");
    EXPECT_EQ(oauth("reader/oauth_unbind", "qq", "qq-1", me).data["is_success"], "1");
    EXPECT_EQ(info()["is_bind_qq"], "0");
    // An open id sent in plain text is refused, although the platform is a known one.
    EXPECT_EQ(call("reader/oauth_bind", {{"oauth_type", "qq"}, {"oauth_open_id", "not enciphered"}}).code, "300010");
    // Here the id is enciphered properly, so the refusal comes from the platform.
    EXPECT_EQ(oauth("reader/oauth_bind", "weibo", "w-1", me).code, "300010");
}

TEST_F(ProfileRoutesTest, TasksFollowWhatTheReaderDidAndEachBonusIsTakenOnce)
{
    auto list = tasks();
    // The sizes are fatal checks because the test picks its tasks by position: profile and share
    // are personal tasks 0 and 2, sign-in and posting daily tasks 0 and 1.
    ASSERT_EQ(list["personal_task_list"].size(), 3u);
    ASSERT_EQ(list["daily_task_list"].size(), 4u);
    EXPECT_EQ(state(list["personal_task_list"][0]), "00");
    EXPECT_EQ(state(list["daily_task_list"][0]), "00") << "the sign-in is done by claiming it";
    // The task types are read from the answer, so the test depends on the order of the lists but
    // not on the numbers behind them.
    const std::string signIn = list["daily_task_list"][0]["task_type"];
    const std::string profile = list["personal_task_list"][0]["task_type"];
    const std::string share = list["personal_task_list"][2]["task_type"];
    const std::string post = list["daily_task_list"][1]["task_type"];

    // The count is taken before the claim and compared as a number afterwards, so the test does
    // not depend on how many tickets a reader starts with.
    const std::string tickets = service->handle("reader/get_my_info", me).data["prop_info"]["rest_recommend"];
    const Envelope claimed = call("reader/get_daily_task_bonus", {{"task_type", signIn}});
    ASSERT_EQ(claimed.code, kResultCodeSuccess) << claimed.tip;
    // A reader who never recharged has no VIP grade: one ticket (a low VIP gets three, a
    // high one six, as the recharge centre's rights promise).
    EXPECT_EQ(std::stoi(claimed.data["prop_info"].value("rest_recommend", "")), std::stoi(tickets) + 1);
    EXPECT_EQ(claimed.data["reader_info"]["account"], me.at("account"));
    EXPECT_EQ(call("reader/get_daily_task_bonus", {{"task_type", signIn}}).code, "300010") << "once a day";
    // Claiming the sign-in finishes it and takes its bonus in one step, from "00" straight to
    // "11".
    EXPECT_EQ(state(tasks()["daily_task_list"][0]), "11");
    // Moves the service's clock on by 86400 seconds, one full day, which reopens the daily task.
    now += 86400;
    EXPECT_EQ(state(tasks()["daily_task_list"][0]), "00") << "a new day";

    // The profile task: unfinished, then finished by a name, a gender and a preference.
    EXPECT_EQ(call("reader/get_personal_task_bonus", {{"task_type", profile}}).code, "300010");
    // Sent as three separate changes, so the task has to add up what the reader did over several
    // calls.
    for (const Fields& change : std::vector<Fields>{{{"reader_name", "新名字"}}, {{"gender", "2"}}, {{"category_prefer", "1"}}})
        ASSERT_EQ(call("reader/mod_my_info", change).code, kResultCodeSuccess);
    EXPECT_EQ(state(tasks()["personal_task_list"][0]), "10");
    const Envelope bonus = call("reader/get_personal_task_bonus", {{"task_type", profile}});
    ASSERT_EQ(bonus.code, kResultCodeSuccess) << bonus.tip;
    // Nothing was spent before, so the balance is exactly the starting amount plus the bonus of
    // 20.
    EXPECT_EQ(bonus.data["prop_info"]["rest_qmb"], std::to_string(server::DemoWallet::kStartBalance + 20));
    EXPECT_EQ(call("reader/get_personal_task_bonus", {{"task_type", profile}}).code, "300010");
    EXPECT_EQ(state(tasks()["personal_task_list"][0]), "11");

    // The share task once the share was reported.
    EXPECT_EQ(state(tasks()["personal_task_list"][2]), "00");
    EXPECT_EQ(call("reader/personal_task_shared").code, kResultCodeSuccess);
    EXPECT_EQ(state(tasks()["personal_task_list"][2]), "10");
    ASSERT_EQ(call("reader/get_personal_task_bonus", {{"task_type", share}}).code, kResultCodeSuccess);

    // A daily writing task before and after writing; its experience raises the level.
    EXPECT_EQ(call("reader/get_daily_task_bonus", {{"task_type", post}}).code, "300010");
    // Empty, not a number, unknown and negative task types all get the same refusal as an
    // unfinished task.
    for (const char* bad : {"", "abc", "999", "-1"})
        EXPECT_EQ(call("reader/get_daily_task_bonus", {{"task_type", bad}}).code, "300010") << bad;
    EXPECT_EQ(call("reader/get_personal_task_bonus", {{"task_type", signIn}}).code, "300010") << "not a basic task";
    reopen();
    // The profile bonus stays taken after the restart, so it cannot be claimed a second time.
    EXPECT_EQ(state(tasks()["personal_task_list"][0]), "11") << "kept over a restart";
}

TEST_F(ProfileRoutesTest, ExperienceReachesTheLevelsOfTheMetadata)
{
    // The pairs sit on both sides of a threshold: 99 is still level 1 and 100 is level 2; 499 is
    // level 2 and 500 is level 3. The last two show that level 5 holds from 10000 to 99999.
    const std::vector<std::pair<int64_t, int64_t>> cases = {{0, 1}, {99, 1}, {100, 2}, {499, 2}, {500, 3}, {10000, 5}, {99999, 5}};
    for (const auto& [experience, level] : cases) EXPECT_EQ(server::DemoService::levelForExperience(experience), level) << experience;
    EXPECT_EQ(info()["exp_lv"], "1");
    EXPECT_EQ(info()["exp_value"], "0");

    // The demo account may post; a post of today finishes its daily task.
    const Envelope account = service->handle("signup/login", {{"login_name", "13800138000"}, {"passwd", "reader123"}});
    ASSERT_EQ(account.code, kResultCodeSuccess);
    // Replaces the whole login, so call() and tasks() now act as the demo account and not as the
    // reader from SetUp().
    me = {{"account", account.data["reader_info"].value("account", "")}, {"login_token", account.data.value("login_token", "")}};
    const std::string post = tasks()["daily_task_list"][1]["task_type"];
    EXPECT_EQ(state(tasks()["daily_task_list"][1]), "00");
    ASSERT_EQ(call("bbs/add_bbs", {{"bbs_type", "1"}, {"bbs_title", "标题四字"}, {"bbs_content", "正文四字"}}).code, kResultCodeSuccess);
    // The post alone finishes the task; its bonus still waits to be claimed.
    EXPECT_EQ(state(tasks()["daily_task_list"][1]), "10");
    const Envelope claimed = call("reader/get_daily_task_bonus", {{"task_type", post}});
    ASSERT_EQ(claimed.code, kResultCodeSuccess) << claimed.tip;
    EXPECT_EQ(claimed.data["reader_info"]["exp_value"], "20");
}

} // namespace
