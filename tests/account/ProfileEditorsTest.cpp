// The nickname, gender and reading-preference editors against the fake book server:
// what each sends as its one field, what it stores from the answer, when it sends
// nothing, and that an answer without the reader's record changes nothing.
#include "account/QMNicknameViewController.h"
#include "account/QMReaderGenderViewController.h"
#include "account/TJPersonalInformationViewController.h"
#include "account/TJPreferCollectionCell.h"
#include "account/TJPreferencesController.h"
#include "frame/kit/DefaultColor.h"
#include "tests/account/ProfileFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nlohmann::json;
using test::FakeAnswer;

// Each test opens one editor over a plain root screen, acts on it, and then looks at three places:
// the requests the server got, the shared reader in memory and the stored copy. A finished save is
// recognised by the editor popping back to the root, a failed one by the editor still being on
// top.
class ProfileEditorsTest : public profiletest::ProfileFixture {
protected:
    template <class Screen>
    std::shared_ptr<Screen> open()
    {
        // A new root and a new navigation for each call, so rounds of a loop do not pile up
        // screens. The root is kept because `poppedBack()` compares against it, which is why
        // `open` must come first.
        root = std::make_shared<ui::ViewController>();
        show(root);
        auto screen = std::make_shared<Screen>();
        navigation->pushViewController(screen, ui::Animated::No);
        runUntilIdle();
        return screen;
    }
    // Lets time pass until the root is on top again; false means that the editor never closed.
    bool poppedBack()
    {
        return passTimeUntil([&] { return navigation->topViewController() == root; });
    }
    // Wraps the fields the way the server's answer holds the reader's record.
    static json readerInfo(const json& fields) { return {{"reader_info", fields}}; }

    std::shared_ptr<ui::ViewController> root;
};

TEST_F(ProfileEditorsTest, TheNicknameIsSentUpToEightCharacters)
{
    // The answered name matches none of the typed ones, so finding the typed name stored below
    // proves that the answer's name is not used.
    server.route("reader/mod_my_info", FakeAnswer::success(readerInfo({{"reader_name", "ignored"}})));
    struct Case {
        std::string typed;
        bool sent;
        std::string alert;
    };
    // The limit is tested on both sides. The first name has 8 characters and is sent; the second
    // counts 2 + 6 = 8 and is sent too; the third has 9 and is refused with the alert. An empty
    // alert text means that the screen is expected to close, whether or not a request was sent.
    const std::vector<Case> cases = {
        {"八个字的新名字呀", true, ""},
        {"𠀀七个字的名字", true, ""}, // a character beyond the basic plane counts two
        {"九个字的新名字呀呀", false, "内容字数不得超出8个字"},
        {"青芒读者", false, ""}, // unchanged: back at once
        {" 空格 ", true, ""},
        {std::string(100000, 'a'), false, "内容字数不得超出8个字"}, // pasted: refused before sending
    };
    for (const auto& c : cases) {
        // Cuts the trace to 40 bytes for the sake of the 100000-letter case. The Chinese names fit
        // whole, the longest being 9 characters of 3 bytes, 27 in all.
        SCOPED_TRACE(c.typed.substr(0, 40));
        // The empty change puts back the fixture's own reader. Without it a name saved by an
        // earlier case would be the starting text of the next, and the unchanged case would no
        // longer be unchanged.
        setReader([](QMUserBase&) {});
        server.clearRequests();
        auto screen = open<QMNicknameViewController>();
        EXPECT_EQ(screen->nicknameTextField()->text(), "青芒读者");
        screen->nicknameTextField()->setText(c.typed);
        screen->rightBtnClicked();
        settleRequests();
        if (!c.alert.empty()) {
            auto alert = alertSaying(c.alert);
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->alertTitle(), "温馨提示");
            // Closing the alert must leave the editor open, so that the reader can shorten the
            // name.
            alert->tapButtonWithTitle("确定");
            passTime(1);
            EXPECT_EQ(navigation->topViewController(), screen);
        } else {
            EXPECT_TRUE(poppedBack());
        }
        // Separates the two ways of closing: a changed name costs one request, the unchanged one
        // none.
        EXPECT_EQ(server.requestCount("reader/mod_my_info"), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(server.lastRequestTo("reader/mod_my_info")->field("reader_name"), c.typed);
            EXPECT_FALSE(server.lastRequestTo("reader/mod_my_info")->hasField("gender"));
            EXPECT_EQ(QMUserBase::shareInstance()->reader_name, c.typed) << "as typed, not trimmed";
            EXPECT_EQ(storedReader()->reader_name, c.typed);
        }
    }
}

// The nickname's sender reads nothing of the answer: a success is the change made,
// whatever its data holds (nothing, the record, the reader's whole record).
TEST_F(ProfileEditorsTest, ANicknameAnsweredSuccessIsTakenWhateverItsDataHolds)
{
    // The data ranges from none at all to a record with fields beyond the name, and each answer
    // must lead to the same stored name.
    const std::vector<std::pair<const char*, FakeAnswer>> answers = {
        {"nothing", FakeAnswer::success()},
        {"an empty object", FakeAnswer::success(json::object())},
        {"the record", FakeAnswer::success(readerInfo({{"reader_name", "新名字"}}))},
        {"the whole record",
         FakeAnswer::success({{"reader_info", {{"reader_name", "新名字"}}}, {"prop_info", {{"rest_qmb", "5"}}},
                              {"login_token", "token1"}})},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        setReader([](QMUserBase&) {});
        server.route("reader/mod_my_info", answer);
        // Toasts gather in the app over the whole loop, so they are cleared for each answer; the
        // check below then speaks of this save alone.
        app->toasts.clear();
        auto screen = open<QMNicknameViewController>();
        screen->nicknameTextField()->setText("新名字");
        screen->rightBtnClicked();
        EXPECT_TRUE(poppedBack());
        EXPECT_EQ(QMUserBase::shareInstance()->reader_name, "新名字");
        EXPECT_EQ(storedReader()->reader_name, "新名字");
        EXPECT_TRUE(app->toastMessages().empty()) << ::testing::PrintToString(app->toastMessages());
    }
}

TEST_F(ProfileEditorsTest, TheTooLongAlertHoldsTheKeyboardUntilItIsDismissed)
{
    auto screen = open<QMNicknameViewController>();
    ASSERT_TRUE(screen->nicknameTextField()->isFirstResponder());
    // Typing adds to the text already there: 4 characters of the old name and 7 new ones make 11,
    // over the limit of 8.
    ASSERT_TRUE(driver->type("九个字的新名字"));
    ASSERT_TRUE(driver->tap(QMNicknameViewController::kConfirmTitle));
    auto alert = alertSaying("内容字数不得超出8个字");
    ASSERT_TRUE(alert);
    EXPECT_FALSE(driver->type("呀")) << "typing reached the field behind the alert";
    EXPECT_EQ(screen->nicknameTextField()->text(), "青芒读者九个字的新名字");
    ASSERT_TRUE(alert->tapButtonWithTitle("确定"));
    // With the alert gone the keyboard reaches the field again, and one deletion takes 11
    // characters down to 10. The text also shows that the character typed behind the alert was not
    // kept for later.
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_EQ(screen->nicknameTextField()->text(), "青芒读者九个字的新名");
}

TEST_F(ProfileEditorsTest, TheConfirmButtonNeedsText)
{
    auto screen = open<QMNicknameViewController>();
    ASSERT_TRUE(screen->confirmButton());
    // The initial text is put in by the screen and not typed, so the button's state must not
    // depend on a first edit.
    EXPECT_TRUE(screen->confirmButton()->isEnabled()) << "for the initial text too";
    EXPECT_TRUE(screen->nicknameTextField()->isFirstResponder());
    // Clearing empties the field in one step, while the deletion further down empties it one
    // character at a time; both must disable the button.
    ASSERT_TRUE(driver->tapName(QMNicknameViewController::kClearName));
    EXPECT_EQ(screen->nicknameTextField()->text(), "");
    EXPECT_FALSE(screen->confirmButton()->isEnabled());
    ASSERT_TRUE(driver->type("新"));
    EXPECT_TRUE(screen->confirmButton()->isEnabled());
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_FALSE(screen->confirmButton()->isEnabled());
    EXPECT_TRUE(driver->expectText("不支持非法词汇和特殊符号"));
}

TEST_F(ProfileEditorsTest, TheGenderRowsMarkTheReadersOwnAndSendTheOther)
{
    // `checked` is the row that should carry the mark. With -1 it equals neither row 0 nor row 1,
    // so the loop expects both rows unmarked, as for gender "0" and the empty one.
    struct Case {
        std::string gender;
        int checked; // -1: none
    };
    for (const Case& c : std::vector<Case>{{"1", 0}, {"2", 1}, {"0", -1}, {"", -1}}) {
        SCOPED_TRACE(c.gender);
        setReader([&](QMUserBase& r) { r.gender = c.gender; });
        auto screen = open<QMReaderGenderViewController>();
        for (int row = 0; row < 2; ++row) {
            auto cell = screen->tableView()->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->textLabel()->text(), row == 0 ? "男" : "女");
            EXPECT_EQ(cell->accessoryView() != nullptr, row == c.checked) << row;
        }
        EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), {0, 0}), 55);
    }

    // The marked row does nothing; the other sends its code and stores the answer's.
    setReader([](QMUserBase& r) { r.gender = "1"; });
    server.route("reader/mod_my_info", FakeAnswer::success(readerInfo({{"gender", "2"}})));
    auto screen = open<QMReaderGenderViewController>();
    ASSERT_TRUE(driver->tap("男"));
    // Time is given for a request to go out before counting zero; an immediate count would pass
    // even if one was about to be sent.
    settleRequests();
    passTime(1);
    EXPECT_EQ(server.requestCount("reader/mod_my_info"), 0u);
    EXPECT_EQ(navigation->topViewController(), screen);
    ASSERT_TRUE(driver->tap("女"));
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
    EXPECT_EQ(server.lastRequestTo("reader/mod_my_info")->field("gender"), "2");
    EXPECT_TRUE(poppedBack());
    EXPECT_EQ(QMUserBase::shareInstance()->gender, "2");
    EXPECT_EQ(storedReader()->gender, "2");

    // A reader with no gender sends either row.
    setReader([](QMUserBase& r) { r.gender = "0"; });
    // The change sent just above is still counted, so it is removed before waiting for one new
    // request. The route still answers "2", which is why only the sent field is checked here and
    // not what gets stored.
    server.clearRequests();
    open<QMReaderGenderViewController>();
    ASSERT_TRUE(driver->tap("男"));
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
    EXPECT_EQ(server.lastRequestTo("reader/mod_my_info")->field("gender"), "1");
}

TEST_F(ProfileEditorsTest, ASecondTapWhileAChangeIsUnderWaySendsNothing)
{
    struct Case {
        const char* name;
        std::function<void()> tap; // on the screen opened by `open`
        std::function<std::shared_ptr<ui::ViewController>()> open;
    };
    // The lambdas below hold this variable by reference and read it when they are called. It must
    // therefore be filled by `open` before any `tap` of the same case runs.
    std::shared_ptr<ui::ViewController> screen;
    const std::vector<Case> cases = {
        {"nickname",
         [&] { std::static_pointer_cast<QMNicknameViewController>(screen)->rightBtnClicked(); },
         [&] {
             auto nickname = open<QMNicknameViewController>();
             nickname->nicknameTextField()->setText("新名字");
             return std::shared_ptr<ui::ViewController>(nickname);
         }},
        {"gender", [&] { ASSERT_TRUE(driver->tap("女")); }, [&] { return std::shared_ptr<ui::ViewController>(open<QMReaderGenderViewController>()); }},
        {"preferences",
         [&] { std::static_pointer_cast<TJPreferencesController>(screen)->rightBtnClicked(); },
         [&] { return std::shared_ptr<ui::ViewController>(open<TJPreferencesController>()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gender "1" makes the tapped row the other one, so that it has something to send.
        setReader([](QMUserBase& r) { r.gender = "1"; });
        server.clearRequests();
        // A refusal held back a moment, then a success.
        server.route("reader/mod_my_info", FakeAnswer::failure("300010", "昵称不可用").withDelay(std::chrono::milliseconds(500)));
        screen = c.open();
        // No time passes between the two taps, so the second arrives while the delayed answer to
        // the first is still awaited. One request in total shows that it was dropped.
        c.tap();
        c.tap();
        passTime(1);
        settleRequests();
        EXPECT_EQ(server.requestCount("reader/mod_my_info"), 1u);
        EXPECT_EQ(navigation->topViewController(), screen);
        // The refusal must let the screen send again, otherwise the next taps would do nothing and
        // the count would stay at 1. The answer holds both a gender and a preference list, so the
        // same route suits each of these editors.
        server.route("reader/mod_my_info",
                     FakeAnswer::success(readerInfo({{"gender", "2"}, {"category_prefer", json::array()}})).withDelay(std::chrono::milliseconds(500)));
        c.tap();
        c.tap();
        EXPECT_TRUE(poppedBack());
        // The screen has closed by now; settling first gives a stray request of the second tap the
        // chance to be counted. The total of 2 is one for the refused round and one for this one.
        settleRequests();
        EXPECT_EQ(server.requestCount("reader/mod_my_info"), 2u);
    }
}

TEST_F(ProfileEditorsTest, AnAnswerWithoutTheReadersRecordChangesNothing)
{
    // The record is missing in three ways: the data has no `reader_info`, it has one that is null,
    // or the answer is a plain failure. The nickname editor closes on any success, so its staying
    // open below shows that the first two codes do not count as one.
    const std::vector<std::pair<const char*, FakeAnswer>> answers = {
        {"330003", FakeAnswer::envelope("330003", "", json::object())},
        {"330008", FakeAnswer::envelope("330008", "", json{{"reader_info", nullptr}})},
        {"refused", FakeAnswer::failure("300010", "昵称不能为空")},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        setReader([](QMUserBase& r) {
            r.gender = "1";
            r.category_prefer = "1,2";
        });
        // The same answer serves the three editors of a round. The requests are cleared once per
        // round, so the waits below count 1, 2 and 3.
        server.route("reader/mod_my_info", answer);
        server.clearRequests();

        auto nickname = open<QMNicknameViewController>();
        nickname->nicknameTextField()->setText("新名字");
        nickname->rightBtnClicked();
        ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
        settleRequests();
        passTime(1);
        EXPECT_EQ(navigation->topViewController(), nickname);

        auto gender = open<QMReaderGenderViewController>();
        // The reader was given gender "1", so this row is the one that sends.
        ASSERT_TRUE(driver->tap("女"));
        ASSERT_TRUE(waitForRequests("reader/mod_my_info", 2));
        settleRequests();
        passTime(1);
        EXPECT_EQ(navigation->topViewController(), gender);

        auto preferences = open<TJPreferencesController>();
        preferences->rightBtnClicked();
        ASSERT_TRUE(waitForRequests("reader/mod_my_info", 3));
        settleRequests();
        passTime(1);
        EXPECT_EQ(navigation->topViewController(), preferences);

        // Checks the reader in memory and the stored copy alike, since a failed save that touched
        // just one of them would leave the two apart.
        for (const auto& reader : {QMUserBase::shareInstance(), storedReader()}) {
            EXPECT_EQ(reader->reader_name, "青芒读者");
            EXPECT_EQ(reader->gender, "1");
            EXPECT_EQ(reader->category_prefer, "1,2");
        }
    }
}

// A gender or a preference list that is not of its kind is a failed save: the stored
// values stay (they are sent again with later changes) and the screen stays open.
TEST_F(ProfileEditorsTest, AnAnswerValueNotOfItsKindChangesNothing)
{
    // Covers text that is no number, a code outside the two rows' "1" and "2", empty text,
    // numbers, a boolean, and a valid code wrapped in a list, which must not be unwrapped.
    const json genders = {"NaN", "3", "", -1, 1e308, true, json::array({"2"})};
    // Bad items inside a list, bad plain texts and an object. 9223372036854775808 is 2^63, one
    // more than a signed 64-bit integer holds. In the last line the literal is split so that the
    // zero escape does not swallow the "2" as an octal digit, and the length 3 keeps the bytes
    // after the zero: "1", zero, "2". A parser that stopped at the zero would take it for a valid
    // "1".
    const json preferences = {json{"NaN", "NaN"}, json{0},    json{-1},        json{9223372036854775808ULL}, json{"1e308"},
                              json{true},         "NaN",      "1,x",           json::array({json::array({1})}), json::object({{"1", 1}}),
                              json{std::string("1\0" "2", 3)}, "1,\n2"};
    // `sent` is the answered value as text, printed with a failure to tell which entry of the
    // table caused it.
    const auto check = [&](const std::string& sent) {
        for (const auto& reader : {QMUserBase::shareInstance(), storedReader()}) {
            EXPECT_EQ(reader->gender, "1") << sent;
            EXPECT_EQ(reader->category_prefer, "1,2") << sent;
        }
    };
    for (const json& gender : genders) {
        // Set anew for each value, so that a value wrongly stored in one round cannot disturb the
        // next.
        setReader([](QMUserBase& r) {
            r.gender = "1";
            r.category_prefer = "1,2";
        });
        server.route("reader/mod_my_info", FakeAnswer::success(readerInfo({{"gender", gender}})));
        server.clearRequests();
        auto screen = open<QMReaderGenderViewController>();
        // The request itself is a proper change to "2"; only the answer is wrong. The stored "1"
        // thus shows that the editor does not fall back on what it sent.
        ASSERT_TRUE(driver->tap("女"));
        ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
        settleRequests();
        passTime(1);
        EXPECT_EQ(navigation->topViewController(), screen) << gender.dump();
        check(gender.dump());
    }
    for (const json& list : preferences) {
        setReader([](QMUserBase& r) {
            r.gender = "1";
            r.category_prefer = "1,2";
        });
        server.route("reader/mod_my_info", FakeAnswer::success(readerInfo({{"category_prefer", list}})));
        server.clearRequests();
        auto screen = open<TJPreferencesController>();
        // Sends the list "1,2" as it stands, since confirming needs no change first.
        screen->rightBtnClicked();
        ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
        settleRequests();
        passTime(1);
        EXPECT_EQ(navigation->topViewController(), screen) << list.dump();
        check(list.dump());
    }
}

TEST_F(ProfileEditorsTest, PreferencesAreToggledInTheOrderChosen)
{
    // Holds two entries to drop: 9, beyond the three categories, and the empty one between the
    // commas. What remains keeps its order, giving "2,1" and not a sorted "1,2".
    setReader([](QMUserBase& r) { r.category_prefer = "2,9,,1"; });
    auto screen = open<TJPreferencesController>();
    ASSERT_EQ(screen->dataArray().size(), 3u);
    EXPECT_EQ(screen->preferText(), "2,1") << "an index the table lacks is dropped";
    // Fetches the cell anew at each use, so the checks after a tap see the tile as it is then.
    // Items count from 0 and preferences from 1: preference 2 is tile 1.
    auto tile = [&](int item) {
        return std::dynamic_pointer_cast<TJPreferCollectionCell>(screen->collectionView()->cellForItemAtIndexPath({0, item}));
    };
    ASSERT_TRUE(tile(0) && tile(1) && tile(2));
    EXPECT_TRUE(tile(0)->isChosen());
    EXPECT_TRUE(tile(1)->isChosen());
    EXPECT_FALSE(tile(2)->isChosen());
    // A chosen tile has a green border of 1, one not chosen a border of 0.5.
    EXPECT_DOUBLE_EQ(tile(0)->bottomView()->borderWidth(), 1.0);
    EXPECT_EQ(tile(0)->bottomView()->borderColor(), DefaultColor::defaultGreenColor());
    EXPECT_DOUBLE_EQ(tile(2)->bottomView()->borderWidth(), 0.5);
    // Two tiles share a width of 375 less 40 for the spacing, which gives 167.5 each.
    EXPECT_DOUBLE_EQ(tile(0)->frame().size.width, (375 - 40) / 2.0);
    EXPECT_DOUBLE_EQ(tile(0)->frame().size.height, 66);

    // Tapping a chosen tile removes it; tapping it again appends it at the end.
    ASSERT_TRUE(driver->tap("格言"));
    EXPECT_EQ(screen->preferText(), "1");
    EXPECT_FALSE(tile(1)->isChosen());
    // The list goes from "1" to "1,3" with this tap and to "1,3,2" with the next. Preference 2
    // stood first at the start and now comes last, so the order is that of choosing and not of the
    // tiles.
    ASSERT_TRUE(driver->tap("古风"));
    ASSERT_TRUE(driver->tap("格言"));
    EXPECT_EQ(screen->preferText(), "1,3,2");
    EXPECT_TRUE(tile(1)->isChosen());

    // The answer gives the preferences as a list of texts, while the reader keeps them joined by
    // commas, in the same order.
    server.route("reader/mod_my_info", FakeAnswer::success(readerInfo({{"category_prefer", {"1", "3", "2"}}})));
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
    EXPECT_EQ(server.lastRequestTo("reader/mod_my_info")->field("category_prefer"), "1,3,2");
    EXPECT_TRUE(poppedBack());
    EXPECT_EQ(storedReader()->category_prefer, "1,3,2");
    // The names shown follow the stored order too: 1, 3, 2.
    EXPECT_EQ(TJPersonalInformationViewController::preferenceText(storedReader()->category_prefer), "诗词、古风、格言");
}

TEST_F(ProfileEditorsTest, AnEmptyChoiceIsSavedAndBackSavesNothing)
{
    setReader([](QMUserBase& r) { r.category_prefer = "1"; });
    auto screen = open<TJPreferencesController>();
    // Takes away the only preference, but on the screen alone; going back drops the change, and
    // the reader keeps "1".
    ASSERT_TRUE(driver->tap("诗词"));
    ASSERT_TRUE(driver->tapName("back"));
    passTime(1);
    EXPECT_EQ(server.requestCount("reader/mod_my_info"), 0u);
    EXPECT_EQ(QMUserBase::shareInstance()->category_prefer, "1");

    server.route("reader/mod_my_info", FakeAnswer::success(readerInfo({{"category_prefer", json::array()}})));
    screen = open<TJPreferencesController>();
    // The new screen starts from the reader's "1" again, so this tap empties the choice. Had the
    // abandoned change been kept, the same tap would have added the preference instead.
    ASSERT_TRUE(driver->tap("诗词"));
    screen->rightBtnClicked();
    ASSERT_TRUE(waitForRequests("reader/mod_my_info", 1));
    // An empty choice must still be sent as a field with an empty value. Presence is checked apart
    // from the value, so that a field left out is not mistaken for an empty one.
    EXPECT_TRUE(server.lastRequestTo("reader/mod_my_info")->hasField("category_prefer"));
    EXPECT_EQ(server.lastRequestTo("reader/mod_my_info")->field("category_prefer"), "");
    EXPECT_TRUE(poppedBack());
    // The answer's empty list is a valid value and is stored as empty text, unlike the malformed
    // lists, which leave the old value in place.
    EXPECT_EQ(storedReader()->category_prefer, "");
    EXPECT_EQ(TJPersonalInformationViewController::preferenceText(QMUserBase::shareInstance()->category_prefer), "未确定");
}

} // namespace
