// The personal information screen against the fake book server: its rows and headers
// for a table of readers, each row's action, binding and unbinding QQ and WeChat
// (cancelled, refused, stored), and the avatar picked, scaled, uploaded and shown.
#include "account/QMBindViewController.h"
#include "account/QMNicknameViewController.h"
#include "account/QMReaderGenderViewController.h"
#include "account/TJPersonalInformationViewController.h"
#include "account/TJPreferencesController.h"
#include "core/net/QMStateChange.h"
#include "frame/kit/TJTableHeaderView.h"
#include "platform/ui/base/GraphicsContext.h"
#include "tests/account/ProfileFixture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using test::FakeAnswer;
using Row = TJPersonalInformationCell::Row;

// Path of the WeChat code exchange. The fixture routes it for every test; the WeChat test replaces
// the route to make the exchange fail.
constexpr const char* kTokenPath = "sns/oauth2/access_token";

// Adds helpers that find rows by title. Indexes shift with what the reader has bound, so a test
// that fixed them would break with another reader.
class PersonalInformationTest : public profiletest::ProfileFixture {
protected:
    PersonalInformationTest()
    {
        server.route(kTokenPath, [](const test::FakeRequest& request) {
            // The open id is built from the code sent, so a test can tell that the right code was
            // exchanged: "wechat-demo-code" comes back as "wx-wechat-demo-code". The answer is raw
            // JSON, without the envelope of the book server's answers.
            return FakeAnswer::raw(json{{"access_token", "t"}, {"openid", "wx-" + request.field("code")}}.dump())
                .withContentType("application/json");
        });
    }

    // Starts from a blank root and pushes a new screen on each call, so a loop that changes the
    // reader first gets rows built from that reader.
    std::shared_ptr<TJPersonalInformationViewController> open()
    {
        show(std::make_shared<ui::ViewController>());
        auto screen = std::make_shared<TJPersonalInformationViewController>();
        navigation->pushViewController(screen, ui::Animated::No);
        runUntilIdle();
        return screen;
    }
    static std::vector<std::string> titles(const std::vector<Row>& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.title);
        return out;
    }
    // The title of the header shown over `section`, or nothing.
    std::optional<std::string> headerText(const std::shared_ptr<TJPersonalInformationViewController>& screen, int section)
    {
        // Asks the screen for the header directly, so the section need not be scrolled into view.
        auto& table = *screen->tableView();
        auto header = std::dynamic_pointer_cast<TJTableHeaderView>(screen->viewForHeaderInSection(table, section));
        if (!header) return std::nullopt;
        return header->titleLabel->text();
    }
    // Null when the cell is of another class. Callers scroll first where the row may lie off the
    // screen.
    std::shared_ptr<TJPersonalInformationCell> cellAt(const std::shared_ptr<TJPersonalInformationViewController>& screen, int section, int row)
    {
        return std::dynamic_pointer_cast<TJPersonalInformationCell>(screen->tableView()->cellForRowAtIndexPath({section, row}));
    }
    // Looks the title up in the screen's rows, scrolls there and taps the cell through the driver.
    // Titles must match exactly, so "QQ" (bound) and "绑定QQ" (not bound) are told apart. A title
    // that is not found fails the test by name.
    void tapRow(const std::shared_ptr<TJPersonalInformationViewController>& screen, const std::string& title)
    {
        const auto& sections = screen->dataArray();
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s].size(); ++r)
                if (sections[s][r].title == title) {
                    screen->tableView()->scrollToRowAtIndexPath({int(s), int(r)}, ui::TableViewScrollPosition::Middle, false);
                    runUntilIdle();
                    auto cell = cellAt(screen, int(s), int(r));
                    // A fatal assertion leaves only this helper; the calling test goes on, so a
                    // later check may fail as well.
                    ASSERT_TRUE(cell) << title;
                    ASSERT_TRUE(driver->tapView(cell)) << title;
                    runUntilIdle();
                    return;
                }
        FAIL() << "no row " << title;
    }
    // False both when no such alert is up and when it has no such button; the callers assert on
    // it.
    bool confirmAlert(const std::string& text, const std::string& button = "确定")
    {
        auto alert = alertSaying(text);
        return alert && alert->tapButtonWithTitle(button);
    }
    // The open id must travel enciphered. If it can't be deciphered, the marker text makes the
    // comparison fail and shows why.
    std::string decipheredOpenId(const test::FakeRequest& request)
    {
        return QMDecipherText(request.field("oauth_open_id"), server.passPhrase()).value_or("<not enciphered>");
    }
};

TEST_F(PersonalInformationTest, RowsAndHeadersFollowTheReader)
{
    // An unset header means that the section must show none, which is different from an empty
    // title.
    struct Case {
        const char* name;
        std::string phone, email, qq, weixin, prefer;
        std::vector<std::string> info, binds, platforms;
        std::optional<std::string> bindHeader, platformHeader;
        std::string preferText;
    };
    const std::string bindBoth = "为保护您的账号安全，请绑定手机号或邮箱";
    const std::string platformBoth = "为防止账号丢失，您可以绑定QQ或微信账号";
    // Phone goes with QQ and e-mail with WeChat, so four readers cover each pair with none, either
    // one and both bound. The preferences show that an unknown number is skipped: "1,9,2" gives
    // two names and "9" alone gives empty text, while an empty preference reads "未确定".
    const std::vector<Case> cases = {
        {"neither", "", "", "0", "0", "", {"账户名", "书龄", "昵称", "性别", "偏好"}, {"绑定手机号", "绑定邮箱"}, {"绑定QQ", "绑定微信"},
         bindBoth, platformBoth, "未确定"},
        {"phone", "13800138000", "", "1", "0", "1,9,2", {"账户名", "手机号", "QQ", "书龄", "昵称", "性别", "偏好"}, {"绑定邮箱"}, {"绑定微信"},
         "您已绑定手机号，您还可以同时绑定邮箱", "您已绑定QQ号，您还可以同时绑定微信账号", "诗词、格言"},
        {"e-mail", "", "a@example.com", "0", "1", "9", {"账户名", "邮箱", "微信", "书龄", "昵称", "性别", "偏好"}, {"绑定手机号"}, {"绑定QQ"},
         "您已绑定邮箱，您还可以同时绑定手机号", "您已绑定微信账号，您还可以同时绑定QQ号", ""},
        {"both", "13800138000", "a@example.com", "1", "1", "3", {"账户名", "手机号", "邮箱", "QQ", "微信", "书龄", "昵称", "性别", "偏好"}, {}, {},
         std::nullopt, std::nullopt, "古风"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setReader([&](QMUserBase& r) {
            r.phone_num = c.phone;
            r.email = c.email;
            r.is_bind_qq = c.qq;
            r.is_bind_weixin = c.weixin;
            r.category_prefer = c.prefer;
        });
        auto screen = open();
        const auto& rows = screen->dataArray();
        // The avatar, the reader's details, the account bindings and the platform bindings. The
        // count stays four for the reader with everything bound, whose last two sections are
        // empty.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(titles(rows[1]), c.info);
        EXPECT_EQ(titles(rows[2]), c.binds);
        EXPECT_EQ(titles(rows[3]), c.platforms);
        EXPECT_EQ(headerText(screen, 2), c.bindHeader);
        EXPECT_EQ(headerText(screen, 3), c.platformHeader);
        // A section without a header keeps a height of 0.01, not the 44 of a shown one.
        EXPECT_DOUBLE_EQ(screen->heightForHeaderInSection(*screen->tableView(), 2), c.bindHeader ? 44 : 0.01);
        EXPECT_EQ(rows[1].back(), (Row{"偏好", c.preferText, false}));
        // Row 1 is the phone only when one is bound. For the other readers the expression gives
        // false and the check passes without testing anything.
        EXPECT_EQ(rows[1][1].title == "手机号" ? rows[1][1].arrowHidden : false, false) << "a bound phone shows an arrow";
        // These three rows open nothing when tapped, so they must not show an arrow.
        for (const auto& row : rows[1]) {
            if (row.title == "邮箱" || row.title == "账户名" || row.title == "书龄") {
                EXPECT_TRUE(row.arrowHidden) << row.title;
            }
        }
        // The age and the nickname come from the fixture's reader, as no case sets them.
        EXPECT_TRUE(driver->expectText("2年"));
        EXPECT_TRUE(driver->expectText("青芒读者"));
    }
}

// Values as long as their kinds allow (a nickname of 1,000 characters, an e-mail of 254)
// are drawn within their own rows, cut with "…", never over the rows' titles; a short
// value shows whole.
TEST_F(PersonalInformationTest, WideValuesStayWithinTheirRows)
{
    std::string nickname;
    for (int i = 0; i < 1000; ++i) nickname += "昵";
    // 64 + 1 + 185 + 4 characters make 254; the assertion below guards the sum if a part is
    // changed.
    const std::string email = std::string(64, 'a') + "@" + std::string(185, 'b') + ".com";
    ASSERT_EQ(email.size(), 254u);
    // The e-mail is the account name too, so the account row is tested with a wide value as well
    // as the e-mail row.
    setReader([&](QMUserBase& r) {
        r.reader_name = nickname;
        r.email = email;
        r.account = email;
    });
    auto screen = open();
    const auto& sections = screen->dataArray();
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s].size(); ++r) {
            SCOPED_TRACE(sections[s][r].title);
            // Each row is brought into view before it is measured, because the list may be longer
            // than the screen.
            screen->tableView()->scrollToRowAtIndexPath({int(s), int(r)}, ui::TableViewScrollPosition::Middle, false);
            runUntilIdle();
            auto cell = cellAt(screen, int(s), int(r));
            ASSERT_TRUE(cell);
            // Forces pending layout, so the frames compared below are final.
            cell->layoutIfNeeded();
            EXPECT_TRUE(driver->expectText(sections[s][r].title));
            // A row without a value has nothing that could run over its title.
            if (!cell->contentLabel->text().empty()) {
                EXPECT_GE(cell->contentLabel->frame().minX(), cell->titleLabel->frame().maxX())
                    << "the value starts after its title";
            }
            // Reported one by one without stopping, so a single run lists the problems of every
            // row.
            for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
        }
    EXPECT_TRUE(driver->expectText("2年")) << "a short value shows whole";
}

TEST_F(PersonalInformationTest, GenderShowsItsTextAndPlaceholder)
{
    // Each entry holds the stored gender, the text shown and the name of the avatar placeholder.
    // Only "1" gives the male pair; "2", "0" and an empty value all give the female one.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"1", "男", "gender_boy_60"}, {"2", "女", "gender_girl_60"}, {"0", "女", "gender_girl_60"}, {"", "女", "gender_girl_60"}};
    for (const auto& [gender, text, placeholder] : cases) {
        SCOPED_TRACE(gender);
        // The capture is spelled out because a structured binding can't be captured by its plain
        // name before C++20.
        setReader([&gender = gender](QMUserBase& r) { r.gender = gender; });
        auto screen = open();
        const auto& info = screen->dataArray()[1];
        // Found by title, since its index depends on how many bindings are listed above it.
        const auto row = std::find_if(info.begin(), info.end(), [](const Row& r) { return r.title == "性别"; });
        ASSERT_NE(row, info.end());
        EXPECT_EQ(row->content, text);
        auto avatar = cellAt(screen, 0, 0);
        // Cell and button are checked together, because the lines below dereference both.
        ASSERT_TRUE(avatar && avatar->photoButton());
        ASSERT_TRUE(avatar->photoButton()->imageForState(ui::ControlStateNormal));
        EXPECT_EQ(avatar->photoButton()->imageForState(ui::ControlStateNormal)->name(), placeholder);
        EXPECT_DOUBLE_EQ(avatar->photoButton()->frame().size.width, 60);
        EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), {0, 0}), 100);
    }
}

TEST_F(PersonalInformationTest, EachRowLeadsWhereItSays)
{
    // With a phone and no e-mail the screen has both a "手机号" row to change and a "绑定邮箱" row to
    // bind, so both uses of the bind screen can be reached.
    setReader([](QMUserBase& r) {
        r.phone_num = "13800138000";
        r.email = "";
    });
    // An empty alert means the row acts at once; bindType is set only where the bind screen is
    // expected.
    struct Case {
        std::string title;
        std::string alert; // the confirmation first, if any
        std::string screen;
        std::optional<std::uint64_t> bindType;
    };
    // The last two rows expect the personal information screen itself, which means that tapping
    // them leads nowhere.
    const std::vector<Case> cases = {
        {"手机号", "您确定要更换手机号吗？", "QMBindViewController", QMBindViewController::kChangePhone},
        {"昵称", "", "QMNicknameViewController", std::nullopt},
        {"性别", "", "QMReaderGenderViewController", std::nullopt},
        {"偏好", "", "TJPreferencesController", std::nullopt},
        {"绑定邮箱", "", "QMBindViewController", QMBindViewController::kBindEmail},
        {"账户名", "", "TJPersonalInformationViewController", std::nullopt},
        {"书龄", "", "TJPersonalInformationViewController", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Cleared for each case, so the event list checked at the end holds this row's tap and no
        // earlier one.
        kits::Analytics::reset();
        auto screen = open();
        tapRow(screen, c.title);
        if (!c.alert.empty()) {
            EXPECT_EQ(navigation->topViewController(), screen) << "nothing before the confirmation";
            ASSERT_TRUE(confirmAlert(c.alert));
            runUntilIdle();
        }
        // Gives a push time to finish before the top screen is read.
        passTime(1);
        ASSERT_TRUE(navigation->topViewController());
        EXPECT_EQ(navigation->topViewController()->className(), c.screen);
        if (c.bindType) {
            auto bind = std::dynamic_pointer_cast<QMBindViewController>(navigation->topViewController());
            ASSERT_TRUE(bind);
            // Changing the phone and binding an e-mail open the same class, so only the type tells
            // them apart.
            EXPECT_EQ(bind->vcType(), *c.bindType);
        }
        if (auto gender = std::dynamic_pointer_cast<QMReaderGenderViewController>(navigation->topViewController())) {
            // The gender screen must start from the reader's present value, here the fixture's
            // "1".
            EXPECT_EQ(gender->genderString(), "1");
        }
        // The tap is logged under the row's title, also for the rows that open nothing.
        EXPECT_EQ(eventLists("mine_avatar"), std::vector<std::string>{c.title});
    }
    // The phone change is asked first; "取消" leaves the screen as it is.
    auto screen = open();
    tapRow(screen, "手机号");
    ASSERT_TRUE(confirmAlert("您确定要更换手机号吗？", "取消"));
    passTime(1);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(PersonalInformationTest, BindingQQIsStoredAndRedrawsTheRows)
{
    server.route("reader/oauth_bind", FakeAnswer::success({{"is_success", "1"}}));
    // The login kit's answer is fixed before the tap, since the kit is asked as soon as the alert
    // is confirmed.
    kits::QQKit::setLoginAnswer(kits::QQKit::LoginAnswer::Granted, "qq-open-1");
    auto screen = open();
    tapRow(screen, "绑定QQ");
    ASSERT_TRUE(confirmAlert("绑定QQ"));
    ASSERT_TRUE(waitForRequests("reader/oauth_bind", 1));
    const auto request = server.lastRequestTo("reader/oauth_bind");
    EXPECT_EQ(request->field("oauth_type"), "qq");
    // The request carries the open id from the login kit in enciphered form, and the account shows
    // whose binding it is.
    EXPECT_EQ(decipheredOpenId(*request), "qq-open-1");
    EXPECT_EQ(request->field("account"), "reader-1");
    // The server has the request before the app has handled the answer, so the flag is waited for
    // instead of read at once.
    ASSERT_TRUE(passTimeUntil([&] { return QMUserBase::shareInstance()->is_bind_qq == "1"; }));
    // A bound platform moves: its bind row leaves section 3 and a plain "QQ" row joins the details
    // in section 1.
    EXPECT_EQ(titles(screen->dataArray()[3]), std::vector<std::string>{"绑定微信"});
    EXPECT_NE(std::find(titles(screen->dataArray()[1]).begin(), titles(screen->dataArray()[1]).end(), "QQ"),
              titles(screen->dataArray()[1]).end());
    EXPECT_EQ(headerText(screen, 3), "您已绑定QQ号，您还可以同时绑定微信账号");
    EXPECT_TRUE(driver->expectText("已绑定"));
    // Stored, so the flag outlives a restart.
    EXPECT_EQ(storedReader()->is_bind_qq, "1");

    // Unbinding asks, authorises again and clears the flag.
    server.route("reader/oauth_unbind", FakeAnswer::success({{"is_success", "1"}}));
    // The same screen is used on purpose: the "QQ" row exists only because the binding above
    // redrew the list.
    tapRow(screen, "QQ");
    ASSERT_TRUE(confirmAlert("您确定要解除绑定QQ号吗？"));
    ASSERT_TRUE(waitForRequests("reader/oauth_unbind", 1));
    // Unbinding writes "0" instead of emptying the flag, and section 3 offers both platforms
    // again.
    ASSERT_TRUE(passTimeUntil([&] { return QMUserBase::shareInstance()->is_bind_qq == "0"; }));
    EXPECT_EQ(storedReader()->is_bind_qq, "0");
    EXPECT_EQ(titles(screen->dataArray()[3]), (std::vector<std::string>{"绑定QQ", "绑定微信"}));
}

// The binding is sent from the login kit's answer, after the confirmation's tap has
// ended: a second binding asked for meanwhile (row, alert, login) still sends nothing.
TEST_F(PersonalInformationTest, ABindingAskedAgainWhileOneIsUnderWaySendsNothing)
{
    // The refusal keeps the "绑定QQ" row in place, so it can be tapped again. The delay of 1.5
    // seconds holds the first request open while the second binding is asked for.
    server.route("reader/oauth_bind",
                 FakeAnswer::success({{"is_success", "0"}}).withDelay(std::chrono::milliseconds(1500)));
    kits::QQKit::setLoginAnswer(kits::QQKit::LoginAnswer::Granted, "qq-open-1");
    auto screen = open();
    tapRow(screen, "绑定QQ");
    ASSERT_TRUE(confirmAlert("绑定QQ"));
    ASSERT_TRUE(waitForRequests("reader/oauth_bind", 1));
    tapRow(screen, "绑定QQ");
    ASSERT_TRUE(confirmAlert("绑定QQ"));
    // Three seconds outlast the delay, so a count still at one shows that the second binding was
    // dropped and not merely put off.
    passTime(3);
    settleRequests();
    EXPECT_EQ(server.requestCount("reader/oauth_bind"), 1u);
    // Once the answer came, the next binding is a new intent and goes out.
    tapRow(screen, "绑定QQ");
    ASSERT_TRUE(confirmAlert("绑定QQ"));
    EXPECT_TRUE(waitForRequests("reader/oauth_bind", 2));
    // The second answer is delayed by 1.5 seconds too; waiting it out keeps it from arriving after
    // the test has ended.
    passTime(2);
    settleRequests();
}

TEST_F(PersonalInformationTest, IsSuccessReadsAsAFlagFromTextNumberOrBoolean)
{
    struct Case {
        json isSuccess;
        bool bound;
    };
    // Text, number and boolean are each tried in both values. JSON keeps 1.0 as a floating-point
    // number, apart from the integer 1, and it does not count as the flag; nor do 2 and "01".
    const std::vector<Case> cases = {
        {"1", true}, {1, true}, {true, true},
        {"0", false}, {0, false}, {false, false}, {"no", false},
        // Flags as words and whole numbers in another form are none of the flag's values.
        {"true", false}, {"yes", false}, {1.0, false}, {2, false}, {"01", false},
    };
    kits::QQKit::setLoginAnswer(kits::QQKit::LoginAnswer::Granted, "qq-open-1");
    // A fresh reader binds QQ, the server answering the flag given.
    const auto bindAnswered = [&](const json& isSuccess) {
        // Without a fresh reader, a case that bound QQ would leave the next one without a "绑定QQ"
        // row to tap.
        setReader([](QMUserBase&) {});
        // An earlier case's toast would otherwise satisfy the toast checks that follow.
        test::clearToast();
        server.route("reader/oauth_bind", FakeAnswer::success({{"is_success", isSuccess}}));
        // Requests are not cleared between cases, so the count is taken before the tap and one
        // more is waited for.
        const size_t sent = server.requestCount("reader/oauth_bind");
        auto screen = open();
        tapRow(screen, "绑定QQ");
        ASSERT_TRUE(confirmAlert("绑定QQ"));
        ASSERT_TRUE(waitForRequests("reader/oauth_bind", sent + 1));
        settleRequests();
        passTime(0.5);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isSuccess.dump());
        bindAnswered(c.isSuccess);
        // A refused binding leaves the flag unset; it is not written as "0".
        EXPECT_EQ(QMUserBase::shareInstance()->is_bind_qq.value_or(""), c.bound ? "1" : "");
        if (!c.bound) {
            EXPECT_TRUE(sawToast("绑定失败"));
        }
    }
    // An answer without the flag, or with one that is no text, number or boolean, is no
    // answer of the binding's own: its outcome is not known, never told as a failure or a
    // success.
    for (const json& notAFlag : {json(nullptr), json::array({1}), json::object()}) {
        SCOPED_TRACE(notAFlag.dump());
        // An answer that can't be read gets a text of its own. The failure text must be absent as
        // well, because the binding may have gone through on the server.
        bindAnswered(notAFlag);
        EXPECT_EQ(QMUserBase::shareInstance()->is_bind_qq.value_or(""), "");
        EXPECT_TRUE(sawToast(std::string(QMStateChange::kUnknownOutcomeText)));
        EXPECT_FALSE(toastShows("绑定失败"));
    }
    // Unbinding reads it the same way.
    setReader([](QMUserBase& r) { r.is_bind_qq = "1"; });
    // The boolean form is enough here, as the forms themselves were tried with binding.
    server.route("reader/oauth_unbind", FakeAnswer::success({{"is_success", true}}));
    auto screen = open();
    tapRow(screen, "QQ");
    ASSERT_TRUE(confirmAlert("您确定要解除绑定QQ号吗？"));
    EXPECT_TRUE(passTimeUntil([&] { return QMUserBase::shareInstance()->is_bind_qq == "0"; }));
}

TEST_F(PersonalInformationTest, CancelledFailedOrRefusedBindingsChangeNothing)
{
    using Answer = kits::QQKit::LoginAnswer;
    // Without a reply the case must end at the login, so the test expects no request at all; with
    // one it expects exactly one.
    struct Case {
        const char* name;
        Answer answer;
        std::string openId;
        std::optional<FakeAnswer> reply; // the server's answer; none: nothing is sent
        std::string toast;
    };
    // A granted login with an empty open id counts as a failed authorisation. A plain "0" shows
    // the general failure text, while a refusal with a code shows the server's own message.
    const std::vector<Case> cases = {
        {"cancelled", Answer::Cancelled, "", std::nullopt, "用户中途取消"},
        {"failed", Answer::Failed, "", std::nullopt, "QQ授权失败"},
        {"no open id", Answer::Granted, "", std::nullopt, "QQ授权失败"},
        {"no network", Answer::NoNetwork, "", std::nullopt, "网络出错"},
        {"refused", Answer::Granted, "qq-open-1", FakeAnswer::success({{"is_success", "0"}}), "绑定失败"},
        {"refused code", Answer::Granted, "qq-open-1", FakeAnswer::failure("300010", "该QQ号已绑定其他账号"), "该QQ号已绑定其他账号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log makes the request count below belong to this case alone.
        server.clearRequests();
        test::clearToast();
        kits::QQKit::setLoginAnswer(c.answer, c.openId);
        // Cases without a reply set no route, since their login ends before anything is sent.
        if (c.reply) server.route("reader/oauth_bind", *c.reply);
        auto screen = open();
        tapRow(screen, "绑定QQ");
        ASSERT_TRUE(confirmAlert("绑定QQ"));
        EXPECT_TRUE(sawToast(c.toast));
        // Lets requests still on their way arrive before they are counted; without it a count of
        // zero could simply be too early.
        settleRequests();
        EXPECT_EQ(server.requestCount("reader/oauth_bind"), c.reply ? 1u : 0u);
        EXPECT_EQ(QMUserBase::shareInstance()->is_bind_qq.value_or(""), "");
        EXPECT_EQ(titles(screen->dataArray()[3]), (std::vector<std::string>{"绑定QQ", "绑定微信"}));
    }
    // Unbinding a bound QQ and cancelling the authorisation keeps the binding.
    setReader([](QMUserBase& r) { r.is_bind_qq = "1"; });
    kits::QQKit::setLoginAnswer(Answer::Cancelled, "");
    auto screen = open();
    tapRow(screen, "QQ");
    ASSERT_TRUE(confirmAlert("您确定要解除绑定QQ号吗？"));
    EXPECT_TRUE(sawToast("用户中途取消"));
    EXPECT_EQ(server.requestCount("reader/oauth_unbind"), 0u);
    EXPECT_EQ(QMUserBase::shareInstance()->is_bind_qq, "1");
}

TEST_F(PersonalInformationTest, WeChatBindsWithItsOpenIdOrFailsItsAuthorisation)
{
    server.route("reader/oauth_bind", FakeAnswer::success({{"is_success", "1"}}));
    auto screen = open();
    tapRow(screen, "绑定微信");
    ASSERT_TRUE(confirmAlert("绑定微信"));
    ASSERT_TRUE(waitForRequests("reader/oauth_bind", 1));
    EXPECT_EQ(server.lastRequestTo("reader/oauth_bind")->field("oauth_type"), "weixin");
    // This value shows the whole path: the login kit's code went to the token route, and the open
    // id that came back was enciphered and sent.
    EXPECT_EQ(decipheredOpenId(*server.lastRequestTo("reader/oauth_bind")), "wx-wechat-demo-code");
    ASSERT_TRUE(passTimeUntil([&] { return QMUserBase::shareInstance()->is_bind_weixin == "1"; }));
    EXPECT_EQ(storedReader()->is_bind_weixin, "1");

    // An exchange that names nobody is an authorisation failure: nothing is sent.
    server.route(kTokenPath, FakeAnswer::raw(R"({"access_token":"t","openid":""})"));
    server.route("reader/oauth_unbind", FakeAnswer::success({{"is_success", "1"}}));
    tapRow(screen, "微信");
    ASSERT_TRUE(confirmAlert("您确定要解除绑定微信账号吗？"));
    EXPECT_TRUE(sawToast("微信授权失败"));
    // The unbind route is ready to answer with success, so a kept binding can only come from the
    // authorisation having failed first.
    EXPECT_EQ(server.requestCount("reader/oauth_unbind"), 0u);
    EXPECT_EQ(QMUserBase::shareInstance()->is_bind_weixin, "1");
}

TEST_F(PersonalInformationTest, APickedAvatarIsScaledUploadedAndShown)
{
    // The test server hands out this thumbnail itself, so the screen can really load and draw the
    // new avatar.
    const std::string thumb = server.baseURL() + "/t.png";
    server.route("reader/mod_my_info",
                 FakeAnswer::success({{"reader_info", {{"avatar_url", "http://127.0.0.1:1/a.jpg"}, {"avatar_thumb_url", thumb}}}}));
    // The server's thumbnail, larger than the circle: red inside a 60-pixel blue frame.
    const auto framed = ui::ImageRenderer::render({300, 300}, 1, [](ui::GraphicsContext& g) {
        // The blue square is painted first and the red one over its middle, from 60 to 240, which
        // leaves a 60-pixel frame on each side.
        g.fillRect({0, 0, 300, 300}, ui::Color::rgba(0, 0, 1));
        g.fillRect({60, 60, 180, 180}, ui::Color::rgba(1, 0, 0));
    });
    server.route("t.png", FakeAnswer::raw(*framed->pngData()).withContentType("image/png"));
    auto screen = open();
    ASSERT_TRUE(driver->tapName(TJPersonalInformationCell::kAvatarName));
    // Tapping the avatar is logged before a source is chosen.
    EXPECT_EQ(eventLists("mine_avatar"), std::vector<std::string>{"修改头像"});
    auto choice = alertSaying("头像选择");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->message(), "请选择图片来源");
    ASSERT_TRUE(choice->tapButtonWithTitle("相册"));
    passTime(1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing);
    // The album choice must open the library with editing on, as the square cut checked below
    // depends on it.
    EXPECT_EQ(picker->sourceType, ui::ImagePickerControllerSourceType::PhotoLibrary);

    // A wide picture is cut to a square by the editing, then scaled to 600 wide.
    picker->pickImage(ui::Image::solidColor(ui::Color::rgba(1, 0, 0), {1200, 900}));
    passTime(1);
    EXPECT_FALSE(navigation->presentedViewController());
    // The picker is gone by the time the upload is checked; the upload starts without a further
    // tap.
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
    const auto upload = server.lastRequestTo("reader/mod_my_info");
    ASSERT_EQ(upload->files.size(), 1u);
    EXPECT_EQ(upload->files[0].name, "avatar");
    EXPECT_EQ(upload->files[0].filename, "photo.jpg");
    EXPECT_EQ(upload->files[0].contentType, "image/jpeg");
    // The bytes received are decoded, so the size is that of the picture really sent: 1200 by 900
    // is cut to 900 by 900 and scaled to 600 by 600.
    const auto sent = ui::Image::fromData(upload->files[0].bytes);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->pixelWidth(), 600);
    EXPECT_EQ(sent->pixelHeight(), 600);
    EXPECT_EQ(upload->field("account"), "reader-1");

    // The avatar row's content is the thumbnail's address from the answer, so waiting for it
    // covers upload, answer and redraw of the rows.
    ASSERT_TRUE(passTimeUntil([&] { return screen->dataArray()[0][0].content == thumb; }));
    EXPECT_EQ(QMUserBase::shareInstance()->avatar_url, "http://127.0.0.1:1/a.jpg");
    // The address is written to the stored reader as well as to the shared one.
    EXPECT_EQ(storedReader()->avatar_thumb_url, thumb);
    passTime(1);
    EXPECT_FALSE(screen->loadingView()->superview()) << "the panel stopped";

    // The new picture fills the 60-point circle against the arrow, shrunk to it.
    auto cell = cellAt(screen, 0, 0);
    ASSERT_TRUE(cell && cell->photoButton());
    // The row has the address before the picture is loaded. A width of 300 pixels tells the
    // server's thumbnail from the placeholder shown until then.
    ASSERT_TRUE(passTimeUntil([&] {
        auto image = cell->photoButton()->imageForState(ui::ControlStateNormal);
        return image && image->pixelWidth() == 300;
    }));
    const auto probe = test::PixelProbe::ofWindow(*window);
    // Turned into window coordinates, because the probe reads colours from the whole window.
    const auto circle = cell->photoButton()->convertRectToView(cell->photoButton()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(circle.size.width, 60);
    // The circle's right edge must touch the arrow's left edge.
    EXPECT_DOUBLE_EQ(circle.origin.x + 60, cell->arrawImageView->convertRectToView(cell->arrawImageView->bounds(), nullptr).origin.x);
    const ui::Color red = ui::Color::rgba(1, 0, 0), blue = ui::Color::rgba(0, 0, 1);
    // The picture shrinks from 300 pixels to 60 points, a fifth, so its 60-pixel frame becomes 12
    // points. A probe 5 points in must be blue and one 16 points in red. Drawn at full size, the
    // circle would show a single colour from the middle or the corner, and some probes would fail.
    const std::vector<std::pair<ui::Point, ui::Color>> probes = {
        {{circle.midX(), circle.midY()}, red},
        {{circle.minX() + 5, circle.midY()}, blue}, // the frame, 12 points once shrunk
        {{circle.maxX() - 5, circle.midY()}, blue},
        {{circle.midX(), circle.maxY() - 5}, blue},
        {{circle.minX() + 16, circle.midY()}, red},
    };
    for (const auto& [point, colour] : probes)
        EXPECT_TRUE(test::PixelProbe::near(probe.colorAt(point), colour)) << test::PixelProbe::describe(probe.colorAt(point));
    // Outside the circle's corner the row is white.
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({circle.minX() + 2, circle.minY() + 2}), ui::Color::white()));
}

TEST_F(PersonalInformationTest, AnUneditedPictureKeepsItsProportions)
{
    server.route("reader/mod_my_info", FakeAnswer::success({{"reader_info", {{"avatar_url", "a"}, {"avatar_thumb_url", "t"}}}}));
    auto screen = open();
    auto picker = std::make_shared<ui::ImagePickerController>();
    // The delegate method is called directly, so no editing step cuts the picture to a square.
    // 1200 by 600 is halved to 600 by 300, with the proportions kept.
    screen->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, {ui::Image::solidColor(ui::Color::white(), {1200, 600}), nullptr});
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
    const auto sent = ui::Image::fromData(server.lastRequestTo("reader/mod_my_info")->files.at(0).bytes);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->pixelWidth(), 600);
    EXPECT_EQ(sent->pixelHeight(), 300);
}

TEST_F(PersonalInformationTest, ARefusedOrFailedUploadStopsThePanelAndChangesNothing)
{
    // Three ways to fail: a refusal with a message, an envelope with another code and empty data,
    // and a plain HTTP error without a body.
    const std::vector<std::pair<const char*, FakeAnswer>> cases = {
        {"refused", FakeAnswer::failure("300010", "头像须为JPEG图片")},
        {"330003 as data", FakeAnswer::envelope("330003", "", json::object())},
        {"server error", FakeAnswer::raw("").withStatus(500)},
    };
    // Set once for all cases: a case that changed the avatar would fail its own checks and show up
    // in the later ones too.
    setReader([](QMUserBase& r) { r.avatar_thumb_url = "old"; });
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        server.clearRequests();
        server.route("reader/mod_my_info", answer);
        auto screen = open();
        auto picker = std::make_shared<ui::ImagePickerController>();
        screen->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, {ui::Image::solidColor(ui::Color::white(), {600, 600}), nullptr});
        // Checked right after the call, with no time passed, so the panel must go up at once and
        // not when the request is answered.
        EXPECT_TRUE(screen->loadingView()->superview());
        EXPECT_TRUE(driver->expectText("正在上传头像"));
        ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
        // The request's arrival does not mean its answer was handled, so the panel's removal is
        // waited for before the values are compared.
        EXPECT_TRUE(passTimeUntil([&] { return !screen->loadingView()->superview(); }));
        EXPECT_EQ(QMUserBase::shareInstance()->avatar_thumb_url, "old");
        // The row is checked beside the shared reader, since either could change without the
        // other.
        EXPECT_EQ(screen->dataArray()[0][0].content, "old");
    }
}

TEST_F(PersonalInformationTest, CancellingThePickerOrLackingACameraSendsNothing)
{
    auto screen = open();
    ASSERT_TRUE(driver->tapName(TJPersonalInformationCell::kAvatarName));
    ASSERT_TRUE(alertSaying("头像选择")->tapButtonWithTitle("相册"));
    passTime(1);
    // Leaving the picker by its own button must close it without starting an upload.
    ASSERT_TRUE(driver->tap("取消"));
    passTime(1);
    EXPECT_FALSE(navigation->presentedViewController());

    // No camera: the alert says so and no picker opens.
    ASSERT_TRUE(driver->tapName(TJPersonalInformationCell::kAvatarName));
    ASSERT_TRUE(alertSaying("头像选择")->tapButtonWithTitle("拍照"));
    auto alert = alertSaying("暂无权限拍照");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "温馨提示");
    ASSERT_TRUE(alert->tapButtonWithTitle("确定"));
    passTime(1);
    EXPECT_FALSE(navigation->presentedViewController());

    // With a camera the shutter takes the picture.
    server.route("reader/mod_my_info", FakeAnswer::success({{"reader_info", {{"avatar_url", "a"}, {"avatar_thumb_url", "t"}}}}));
    // The screen is not opened again, so the camera's presence has to be looked up at each choice
    // and not kept from the first one.
    writeConfig("camera_available = yes\n");
    ASSERT_TRUE(driver->tapName(TJPersonalInformationCell::kAvatarName));
    ASSERT_TRUE(alertSaying("头像选择")->tapButtonWithTitle("拍照"));
    passTime(1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType, ui::ImagePickerControllerSourceType::Camera);
    ASSERT_TRUE(driver->tap("拍摄"));
    EXPECT_TRUE(waitForRequests("reader/mod_my_info", 1));
    // The log was never cleared in this test, so a total of one also shows that the cancelled
    // album and the missing camera sent nothing.
    EXPECT_EQ(server.requestCount("reader/mod_my_info"), 1u);
}

} // namespace
