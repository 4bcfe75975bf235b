#include "core/model/QMUserBase.h"

#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/util/QMSafeString.h"
#include "server/TokenForm.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SourceText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using nlohmann::json;

namespace {

class QMUserBaseTest : public test::FolvaneTest {
protected:
    QMUserBaseTest()
    {
        QMDataBase::resetShareInstance();
        QMUserBaseDAL::createTableWithuniqueProperty(std::nullopt);
    }
    ~QMUserBaseTest() override { QMDataBase::resetShareInstance(); }

    static size_t rowCount()
    {
        size_t rows = 0;
        QMUserBaseDAL::queryWithSql("select count(*) as n from " + QMUserBaseDAL::table(),
                                    [&](QMResultSet& rs) {
                                        if (rs.next()) rows = size_t(rs.longLongIntForColumn("n"));
                                    });
        return rows;
    }

    // A registration or login answer as the server sends it.
    static json serverDictionary()
    {
        return {
            {"reader_info",
             {{"account", "dev_1"},       {"avatar_thumb_url", "http://a/t.jpg"}, {"avatar_url", "http://a/f.jpg"},
              {"base_status", 1},         {"exp_lv", 3},                          {"exp_value", "120"},
              {"gender", "2"},            {"is_author", "0"},                     {"is_uploader", 1},
              {"phone_num", nullptr},     {"reader_id", 1001},                    {"reader_name", "书友"},
              {"vip_lv", 0},              {"vip_value", "0"},                     {"book_age", "2"},
              {"is_bind", "0"},           {"is_bind_qq", "1"},                    {"is_bind_weixin", "0"},
              {"category_prefer", {1, 2}}}},
            {"prop_info", {{"rest_qmb", 50}, {"rest_yp", "1"}, {"rest_recommend", 2}}},
            {"track_amount", 3},
            {"following_amount", "4"},
            {"followed_amount", 5},
            {"one_more_task", "1"},
            {"login_token", kToken},
            {"user_code", kUserCode},
        };
    }

    // A token and a user code of the kinds the server issues.
    static constexpr const char* kToken = "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f";
    static constexpr const char* kUserCode = "a3c9e1f07b2d4e68";
};

TEST_F(QMUserBaseTest, FieldsAreTheReadersTextsInOrderWithModelIdLast)
{
    const auto& fields = QMUserBase::modelClass().fields();
    ASSERT_EQ(fields.size(), 34u);
    EXPECT_EQ(fields.front().name(), "account");
    EXPECT_EQ(fields[28].name(), "user_code");
    EXPECT_EQ(fields[29].name(), "held_login_token") << "the app's own, after the reader's";
    EXPECT_EQ(fields[30].name(), "untaken_login_token") << "the app's own, after the reader's";
    EXPECT_EQ(fields[31].name(), "login_origin") << "the app's own, after the reader's";
    EXPECT_EQ(fields[32].name(), "refused_login_token") << "the app's own, after the reader's";
    EXPECT_EQ(fields.back().name(), "modelId");
    size_t renamed = 0;
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(fields[i].kind(), QMFieldKind::Text) << fields[i].name();
        if (fields[i].jsonKey() != fields[i].name()) ++renamed;
    }
    EXPECT_EQ(renamed, 23u);
    EXPECT_EQ(QMUserBaseDAL::tableName(), "userbase_table");
}

TEST_F(QMUserBaseTest, MapperReadsKeyPathsAndTransformsValues)
{
    const auto record = QMUserBase::modelWithJSON(serverDictionary());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->account, "dev_1");
    EXPECT_EQ(record->base_status, "1") << "a number becomes its text";
    EXPECT_EQ(record->reader_id, "1001");
    EXPECT_EQ(record->is_uploader, "1");
    EXPECT_EQ(record->rest_qmb, "50");
    EXPECT_EQ(record->rest_recommend, "2");
    EXPECT_EQ(record->track_amount, "3");
    EXPECT_EQ(record->following_amount, "4");
    EXPECT_EQ(record->category_prefer, "1,2");
    EXPECT_EQ(record->login_token, kToken);
    EXPECT_EQ(record->user_code, kUserCode);
    EXPECT_FALSE(record->phone_num) << "a null leaves the field absent";
    EXPECT_EQ(record->email, "") << "a missing key gives the empty text";

    json bare = {{"reader_info", {{"account", "a"}}}};
    const auto thin = QMUserBase::modelWithJSON(bare);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->email, "");
    EXPECT_EQ(thin->login_token, "");
    EXPECT_EQ(thin->rest_qmb, "");
    EXPECT_FALSE(thin->category_prefer) << "a missing list leaves category_prefer absent";

    for (const json& notAnObject : {json(nullptr), json::array(), json("text")})
        EXPECT_FALSE(QMUserBase::modelWithJSON(notAnObject));
}

TEST_F(QMUserBaseTest, ProfileAnswerUpdatesOnlyWhatItMentions)
{
    QMUserBase reader = *QMUserBase::modelWithJSON(serverDictionary());

    reader.setModelValueWithDict({{"reader_info", {{"reader_name", "a"}}}, {"prop_info", {{"rest_qmb", 5}}}});
    EXPECT_EQ(reader.reader_name, "a");
    EXPECT_EQ(reader.rest_qmb, "5");
    EXPECT_EQ(reader.login_token, kToken) << "an answer without login_token keeps the token";
    EXPECT_EQ(reader.account, "dev_1");

    reader.setModelValueWithDict({{"reader_info", {{"category_prefer", {7, 8}}}}});
    EXPECT_EQ(reader.category_prefer, "1,2") << "only the top-level list counts";
    reader.setModelValueWithDict({{"category_prefer", {7, 8}}});
    EXPECT_EQ(reader.category_prefer, "7,8");
    reader.setModelValueWithDict({{"category_prefer", nullptr}});
    EXPECT_EQ(reader.category_prefer, "7,8");

    // A member in both objects takes the reader_info value; the answer's own counters
    // replace both; empty tokens and codes are not taken.
    reader.setModelValueWithDict({{"prop_info", {{"gender", "1"}, {"track_amount", "9"}}},
                                  {"reader_info", {{"gender", "2"}, {"email", nullptr}, {"unknown", "x"}}},
                                  {"track_amount", 10},
                                  {"login_token", ""},
                                  {"user_code", nullptr},
                                  {"one_more_task", nullptr}});
    EXPECT_EQ(reader.gender, "2");
    EXPECT_EQ(reader.track_amount, "10");
    EXPECT_EQ(reader.login_token, kToken);
    EXPECT_EQ(reader.user_code, kUserCode);
    EXPECT_EQ(reader.email, "") << "a null becomes the empty text";
    EXPECT_EQ(reader.one_more_task, "1") << "a null is no flag: the flag stays";

    reader.modelId = 4;
    reader.setModelValueWithDict({{"reader_info", {{"modelId", 99}}}});
    EXPECT_EQ(reader.modelId, 4) << "only the reader's texts are set";
}

// A profile, purchase, spend or binding answer may hand out a new token and user code
// (the server may retire the old token at once), in its own members or in
// "reader_info": the token is tried beside the held one, whatever its form; the
// server's answer to it decides (a success keeps it, "200100" brings the held one back).
// A value that is no token at all keeps the held one and tries nothing.
TEST_F(QMUserBaseTest, AProfileAnswerTriesANewTokenBesideTheHeldOne)
{
    const json noTokens[] = {"", "null", "(null)", std::string(10000, 'a'), "a b", "t\n1", std::string("t\0" "1", 3),
                             true, json::array({"x"}), json::object(), nullptr};
    const json fittingDamage[] = {"-1", "0", "NaN", "../../x", "undefined", -1, 0, 2147483648LL};
    for (server::TokenForm form : server::kTokenForms) {
        const std::string name(server::tokenFormName(form));
        const std::string token = server::tokenOfForm(form, 1), code = server::tokenOfForm(form, 2);
        json login = serverDictionary();
        login["login_token"] = token;
        login["user_code"] = code;
        const auto sound = QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::Device);
        ASSERT_TRUE(sound) << name << ": a login takes the server's token as given";
        EXPECT_EQ(sound->login_token, token) << name;
        EXPECT_EQ(sound->user_code, code) << name;
        EXPECT_EQ(QMSafeString(sound->held_login_token), "") << name << ": a login tries nothing";

        const std::string rotated = server::tokenOfForm(form, 3), rotatedCode = server::tokenOfForm(form, 4);
        for (const json& answer : {json{{"login_token", rotated}, {"user_code", rotatedCode}},
                                   json{{"reader_info", {{"login_token", rotated}, {"user_code", rotatedCode}}}}}) {
            QMUserBase reader = *sound;
            reader.setModelValueWithDict(answer);
            EXPECT_EQ(reader.login_token, rotated) << name << " " << answer.dump();
            EXPECT_EQ(reader.held_login_token, token) << name << " " << answer.dump();
            EXPECT_EQ(reader.user_code, rotatedCode) << name << " " << answer.dump();
            EXPECT_FALSE(reader.loginTokenAccepted(token)) << name << ": the held token's success decides nothing";
            EXPECT_TRUE(reader.loginTokenAccepted(rotated)) << name;
            EXPECT_EQ(QMSafeString(reader.held_login_token), "") << name;
            EXPECT_FALSE(reader.loginTokenRefused(rotated)) << name << ": accepted, its expiry is the reader's";
        }
        for (const json& damaged : noTokens) {
            QMUserBase reader = *sound;
            reader.setModelValueWithDict(
                {{"login_token", damaged}, {"user_code", damaged}, {"reader_info", {{"login_token", damaged}}}});
            EXPECT_EQ(reader.login_token, token) << name << " took " << damaged.dump().substr(0, 40);
            EXPECT_EQ(QMSafeString(reader.held_login_token), "") << name << " tried " << damaged.dump().substr(0, 40);
            EXPECT_EQ(reader.user_code, code) << name << " took " << damaged.dump().substr(0, 40);
        }
        for (const json& damaged : fittingDamage) {
            QMUserBase reader = *sound;
            reader.setModelValueWithDict({{"login_token", damaged}});
            const std::string tried = QMSafeString(reader.login_token);
            EXPECT_NE(tried, token) << name << ": " << damaged.dump() << " is the server's to refuse";
            EXPECT_TRUE(reader.loginTokenRefused(tried)) << name << " " << damaged.dump();
            EXPECT_EQ(reader.login_token, token) << name << ": refused, the held token is back";
            EXPECT_EQ(QMSafeString(reader.held_login_token), "") << name;
        }
    }
}

// The trial's steps: the held token stays through a run of new ones, a new one that is
// the held one ends the trial, an expiry to a token no longer held sends again without
// changing anything, and one to the held token with nothing on trial is the reader's.
TEST_F(QMUserBaseTest, ATokenOnTrialKeepsTheLastAcceptedOneBesideIt)
{
    QMUserBase reader = *QMUserBase::modelWithJSON(serverDictionary());
    reader.tryLoginToken("second");
    reader.tryLoginToken("third");
    EXPECT_EQ(reader.login_token, "third");
    EXPECT_EQ(reader.held_login_token, kToken);
    EXPECT_TRUE(reader.loginTokenRefused("second")) << "no longer held: sent again";
    EXPECT_EQ(reader.login_token, "third");
    EXPECT_TRUE(reader.loginTokenRefused("third"));
    EXPECT_EQ(reader.login_token, kToken);
    EXPECT_FALSE(reader.loginTokenRefused(kToken)) << "the held token expired: the reader's login did";
    EXPECT_FALSE(reader.loginTokenRefused("")) << "a request without a token says nothing of one";

    reader.tryLoginToken("fourth");
    reader.tryLoginToken(kToken);
    EXPECT_EQ(reader.login_token, kToken);
    EXPECT_EQ(QMSafeString(reader.held_login_token), "") << "handed the held one back: nothing on trial";

    // The trial is stored with the record, and no answer sets the field.
    reader.tryLoginToken("fifth");
    QMUserBaseDAL::updateUserBaseWithModel(reader);
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->login_token, "fifth");
    EXPECT_EQ(stored->held_login_token, kToken);
    reader.setModelValueWithDict({{"held_login_token", "x"}, {"reader_info", {{"held_login_token", "y"}}}});
    EXPECT_EQ(reader.held_login_token, kToken);
    json login = serverDictionary();
    login["held_login_token"] = "z";
    EXPECT_EQ(QMUserBase::modelWithJSON(login)->held_login_token, "");
}

// `count` characters of Base64url, varied as a signature's are.
std::string userBaseSignatureText(size_t count, size_t seed)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    for (size_t i = 0; i < count; ++i) text += alphabet[(i * 7 + seed * 13 + i / 5) % alphabet.size()];
    return text;
}

// A token handed out anew by an answer about the reader is the server's, whatever its
// form: each rotation to another form is taken (the held token kept beside it, below).
TEST_F(QMUserBaseTest, ARotationToAnotherFormIsTaken)
{
    const std::string jwt =
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9." + userBaseSignatureText(83, 1) + "." + userBaseSignatureText(342, 2);
    ASSERT_EQ(jwt.size(), 463u);
    const struct {
        std::string held;
        json handedOut;
        std::string taken;
    } rotations[] = {
        {"tok123456", jwt, jwt},
        {"5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f", std::string(70, 'c') , std::string(70, 'c')},
        {"5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f", "9a1e" + std::string(62, '0') + "beef", "9a1e" + std::string(62, '0') + "beef"},
        {"20261215093012", "3f2504e0-4f89-41d3-9a0c-0305e82c3301", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"},
        {"20261215093012", "dGhpcyBpcyBhIHRva2Vu+/==", "dGhpcyBpcyBhIHRva2Vu+/=="},
        {"tok123456", "v2:a1b2~c3d4%2Fe5f6.N:x", "v2:a1b2~c3d4%2Fe5f6.N:x"},
        {"tok123456", 1004005380423060606LL, "1004005380423060606"},
    };
    for (const auto& r : rotations) {
        QMUserBase reader = *QMUserBase::modelWithJSON(serverDictionary());
        reader.login_token = r.held;
        reader.setModelValueWithDict({{"login_token", r.handedOut}});
        EXPECT_EQ(reader.login_token, r.taken) << r.held << " -> " << r.handedOut.dump().substr(0, 40);
        EXPECT_EQ(reader.held_login_token, r.held) << r.held << " -> " << r.handedOut.dump().substr(0, 40);
    }
}

TEST_F(QMUserBaseTest, OnlyAnswersNamingTheReaderCountAsALoginOrAProfile)
{
    const json login = {{"reader_info", {{"account", "dev_1"}}}, {"login_token", kToken}};
    ASSERT_TRUE(QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::Device));
    EXPECT_EQ(QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::Device)->account, "dev_1");
    for (const json& damaged : {json::object(), json(nullptr), json{{"reader_info", {{"account", "dev_1"}}}},
                                json{{"reader_info", {{"account", nullptr}}}, {"login_token", kToken}},
                                json{{"reader_info", {{"account", "(null)"}}}, {"login_token", kToken}},
                                json{{"reader_info", {{"account", "dev_1"}}}, {"login_token", ""}},
                                // A token that is no token is no login either.
                                json{{"reader_info", {{"account", "dev_1"}}}, {"login_token", {1, "x"}}},
                                json{{"reader_info", {{"account", "dev_1"}}}, {"login_token", "a b"}},
                                json{{"reader_info", {{"account", "dev_1"}}}, {"login_token", std::string(100000, 'x')}},
                                json{{"reader_info", {{"account", "dev_1"}}}, {"login_token", "t\x01"}}})
        EXPECT_FALSE(QMUserBase::loginRecordWithJSON(damaged, QMLoginOrigin::Device)) << damaged.dump();

    // A login's counts that are not counts read as missing ones.
    const auto counted = QMUserBase::loginRecordWithJSON(
        {{"reader_info", {{"account", "dev_1"}, {"exp_lv", -1}, {"reader_name", {1}}}},
         {"prop_info", {{"rest_qmb", "NaN"}, {"rest_yp", 1.5}, {"rest_recommend", "7"}}},
         {"login_token", kToken}},
        QMLoginOrigin::Device);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->exp_lv, "");
    EXPECT_EQ(counted->reader_name, "");
    EXPECT_EQ(counted->rest_qmb, "");
    EXPECT_EQ(counted->rest_yp, "");
    EXPECT_EQ(counted->rest_recommend, "7");

    EXPECT_TRUE(QMUserBase::profileNamesReader({{"reader_info", {{"account", "dev_1"}}}}));
    for (const json& damaged : {json::object(), json::array(), json{{"reader_info", nullptr}},
                                json{{"reader_info", {{"account", nullptr}}}}, json{{"reader_info", {{"account", ""}}}},
                                json{{"prop_info", {{"account", "dev_1"}}}}})
        EXPECT_FALSE(QMUserBase::profileNamesReader(damaged)) << damaged.dump();
}

TEST_F(QMUserBaseTest, AProfileAnswerNeverBlanksTheAccount)
{
    QMUserBase reader;
    reader.account = "dev_1";
    reader.login_token = "t1";
    reader.setModelValueWithDict({{"reader_info", {{"account", nullptr}, {"reader_name", "甲"}}}});
    EXPECT_EQ(reader.account, "dev_1");
    EXPECT_EQ(reader.reader_name, "甲");
    reader.setModelValueWithDict({{"reader_info", {{"account", ""}}}, {"login_token", nullptr}});
    EXPECT_EQ(reader.account, "dev_1");
    EXPECT_EQ(reader.login_token, "t1");
}

// An answer about another reader (a damaged account or reader id of their kinds)
// changes nothing of the signed-in one; the same account and id, or none, do not stop it.
TEST_F(QMUserBaseTest, AProfileAnswerAboutAnotherReaderIsNotTaken)
{
    const QMUserBase sound = *QMUserBase::modelWithJSON(serverDictionary());
    ASSERT_FALSE(QMSafeString(sound.account).empty());
    ASSERT_FALSE(QMSafeString(sound.reader_id).empty());
    struct Row {
        json readerInfo;
        bool taken;
    } rows[] = {
        {{{"account", "2147483648"}, {"reader_name", "乙"}}, false},
        {{{"reader_id", "2147483647"}, {"reader_name", "乙"}}, false},
        {{{"account", QMSafeString(sound.account)}, {"reader_id", QMSafeString(sound.reader_id)}, {"reader_name", "乙"}}, true},
        {{{"reader_name", "乙"}}, true},
        {{{"account", nullptr}, {"reader_id", "NaN"}, {"reader_name", "乙"}}, true},
    };
    for (const Row& row : rows) {
        QMUserBase reader = sound;
        reader.setModelValueWithDict({{"reader_info", row.readerInfo}, {"prop_info", {{"rest_qmb", "7"}}}});
        EXPECT_EQ(reader.account, sound.account) << row.readerInfo.dump();
        EXPECT_EQ(reader.reader_id, sound.reader_id) << row.readerInfo.dump();
        EXPECT_EQ(reader.reader_name == "乙", row.taken) << row.readerInfo.dump();
        EXPECT_EQ(reader.rest_qmb == "7", row.taken) << row.readerInfo.dump();
    }
}

// Every field that later requests send, or that counts and charges, keeps its value
// when an answer's is not of its kind: from a profile answer, and a login without an
// account of its kind is no login.
TEST_F(QMUserBaseTest, AValueNotOfItsFieldsKindKeepsTheField)
{
    const json notAnAccount = {std::string(100000, 'x'), true, false, 1.5, json::array({"a"}), "a b", "t\x01", "(null)"};
    // A damaged value that fits the token's kind ("-1", "NaN", 1.5) is tried beside the
    // held one (see AProfileAnswerTriesANewTokenBesideTheHeldOne); these are no tokens.
    const json notAToken = {std::string(100000, 'x'), true, false, json::array({"a"}), "a b", "t\x01", "(null)"};
    const json notAnId = {"-1", "0", "NaN", "1e308", "9223372036854775808", "", "007", "12a", -1, 0, 1e308,
                          9223372036854775808ULL, true, 1.5};
    const json notACount = {"-1", "NaN", "1e308", "9223372036854775808", "", "1.5", -1, 1e308, 9223372036854775808ULL,
                            true, 1.5, json::object()};
    const json notAGender = {"NaN", "3", "", -1, 7, true, 1e308};
    const json notAYesNo = {"NaN", "2", "", -1, true, 1e308};
    // The author flag is read as an integer, the bindings as bools: "2" is an author, "NaN"
    // no binding; only what is no such value keeps the field.
    const json notAnIntegerFlag = {"NaN", "", "yes", 1.5, 1e308, json::array()};
    const json notABoolFlag = {"", "(null)", json::array(), json::object()};
    const json notAnIdList = {json{"NaN", "NaN"}, json{0}, json{-1}, json{9223372036854775808ULL}, json{"1e308"}, json::array({json::array({1})}),
                              json{true}, "NaN", "1,,2", 5, true};
    struct Row {
        const char* field;
        const char* group; // "" for the answer's own member
        const json& values;
    };
    const Row rows[] = {
        {"account", "reader_info", notAnAccount},         {"login_token", "", notAToken},
        {"reader_id", "reader_info", notAnId},         {"gender", "reader_info", notAGender},
        {"category_prefer", "", notAnIdList},          {"exp_lv", "reader_info", notACount},
        {"exp_value", "reader_info", notACount},       {"vip_lv", "reader_info", notACount},
        {"rest_qmb", "prop_info", notACount},          {"rest_yp", "prop_info", notACount},
        {"rest_recommend", "prop_info", notACount},    {"following_amount", "", notACount},
        {"is_author", "reader_info", notAnIntegerFlag}, {"is_bind_qq", "reader_info", notABoolFlag},
        {"one_more_task", "", notAYesNo},
    };
    // Every field has its kind, so that a field added later cannot go unchecked.
    for (const QMField& field : QMUserBase::modelClass().fields()) {
        if (field.kind() == QMFieldKind::Text) {
            EXPECT_TRUE(QMUserBase::valueRule(field.name())) << field.name();
        }
    }

    const QMUserBase sound = *QMUserBase::modelWithJSON(serverDictionary());
    for (const Row& row : rows) {
        const QMField* field = QMUserBase::modelClass().field(row.field);
        ASSERT_TRUE(field) << row.field;
        for (const json& value : row.values) {
            json answer = *row.group ? json{{row.group, {{row.field, value}}}} : json{{row.field, value}};
            QMUserBase reader = sound;
            reader.setModelValueWithDict(answer);
            const std::string kept = field->text(reader).value_or("(absent)");
            EXPECT_TRUE(field->text(reader) == field->text(sound))
                << row.field << " took " << kept.substr(0, 40) << " from " << answer.dump().substr(0, 80);
        }
    }

    for (const json& account : notAnAccount) {
        const json login = {{"reader_info", {{"account", account}}}, {"login_token", kToken}};
        EXPECT_FALSE(QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::Device)) << login.dump().substr(0, 80);
        EXPECT_FALSE(QMUserBase::profileNamesReader(login)) << login.dump().substr(0, 80);
    }
    // Logins read the token by the same kind: one that is no token is no login.
    for (const json& token : {json(std::string(100000, 'x')), json(true), json::array({"a"}), json("a b"), json("t\x01"),
                              json("(null)")}) {
        const json login = {{"reader_info", {{"account", "dev_1"}}}, {"login_token", token}};
        EXPECT_FALSE(QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::Device)) << login.dump().substr(0, 80);
    }
    // A login naming a reader id that is no plain id names no reader of the server's.
    ASSERT_TRUE(QMUserBase::loginRecordWithJSON({{"reader_info", {{"account", "dev_1"}, {"reader_id", 42}}}, {"login_token", kToken}}, QMLoginOrigin::Device));
    for (const json& id : notAnId) {
        const json login = {{"reader_info", {{"account", "dev_1"}, {"reader_id", id}}}, {"login_token", kToken}};
        EXPECT_FALSE(QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::Device)) << login.dump().substr(0, 80);
    }
}

TEST_F(QMUserBaseTest, CopyReplacesEveryFieldAndSharedRecordIsOne)
{
    EXPECT_EQ(QMUserBase::shareInstance(), QMUserBase::shareInstance());
    QMUserBase target = *QMUserBase::modelWithJSON(serverDictionary());
    target.modelId = 3;
    QMUserBase source;
    source.account = "b";
    source.modelId = 8;
    target.setuserBaseWith(source);
    EXPECT_EQ(target.account, "b");
    EXPECT_FALSE(target.login_token) << "absent fields are copied too";
    EXPECT_EQ(target.modelId, 8);
    target.setuserBaseWith(target);
    EXPECT_EQ(target.account, "b");
}

TEST_F(QMUserBaseTest, StoringKeepsOneRowAndReadsItBack)
{
    EXPECT_FALSE(QMUserBaseDAL::getUserInfomationFromDB()) << "an empty table gives nothing";

    QMUserBase first = *QMUserBase::modelWithJSON(serverDictionary());
    QMUserBaseDAL::updateUserBaseWithModel(first);
    EXPECT_EQ(first.modelId, 1);
    QMUserBase second = first;
    second.account = "dev_2";
    second.phone_num.reset();
    QMUserBaseDAL::updateUserBaseWithModel(second);
    QMUserBaseDAL::updateUserBaseWithModel(second);
    EXPECT_EQ(rowCount(), 1u);

    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->modelId, 1);
    EXPECT_EQ(stored->account, "dev_2");
    EXPECT_EQ(stored->category_prefer, "1,2");
    EXPECT_EQ(stored->rest_qmb, "50");
    EXPECT_EQ(stored->email, "");
    EXPECT_EQ(QMSafeString(stored->phone_num), "") << "a missing text reads back as empty";
    for (const QMField& field : QMUserBase::modelClass().fields()) {
        if (field.kind() == QMFieldKind::Text && field.name() != "phone_num") {
            EXPECT_EQ(field.text(*stored), field.text(second)) << field.name();
        }
    }
}

// The stored reader row as builds before this one wrote it: the same columns in the
// same order, and every value reads back as it stands, those no answer of today would
// give included (a row is the app's own).
TEST_F(QMUserBaseTest, ARowStoredByAnEarlierBuildReadsBack)
{
    const std::vector<std::string> columns = {
        "id",          "account",        "avatar_thumb_url", "avatar_url",     "base_status",      "email",
        "exp_lv",      "exp_value",      "gender",           "is_author",      "is_uploader",      "phone_num",
        "reader_id",   "reader_name",    "vip_lv",           "vip_value",      "rest_qmb",         "rest_yp",
        "rest_recommend", "track_amount", "following_amount", "followed_amount", "one_more_task",  "book_age",
        "is_bind",     "is_bind_qq",     "is_bind_weixin",   "category_prefer", "login_token",     "user_code",
        "modelId"};
    // The table grew by the app's own fields of a token on trial, of one not yet taken,
    // of where the record was made and of a held token refused; a row without them is one
    // with nothing on trial, whose token was taken, made where no one knows, none refused.
    std::vector<std::string> grown = columns;
    grown.insert(grown.end() - 1, {"held_login_token", "untaken_login_token", "login_origin", "refused_login_token"});
    ASSERT_EQ(QMDataBase::shareInstance()->executeQueryColumnsInTable("userbase_table"), grown);

    std::string names;
    std::string values;
    for (size_t i = 1; i + 1 < columns.size(); ++i) {
        names += (i > 1 ? "," : "") + columns[i];
        values += (i > 1 ? ",'" : "'") + columns[i] + "-v'";
    }
    ASSERT_TRUE(QMDataBase::shareInstance()->updateInDatabsaeWithSQL("insert into userbase_table (" + names +
                                                                     ",modelId) values (" + values + ",1)"));
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->modelId, 1);
    for (size_t i = 1; i + 1 < columns.size(); ++i) {
        const QMField* field = QMUserBase::modelClass().field(columns[i]);
        ASSERT_TRUE(field) << columns[i];
        EXPECT_EQ(field->text(*stored), columns[i] + "-v");
    }
    EXPECT_EQ(QMSafeString(stored->held_login_token), "");
    EXPECT_FALSE(stored->loginTokenNeverTaken()) << "a reader an earlier build stored is the server's";
    EXPECT_EQ(QMSafeString(stored->login_origin), "");
    EXPECT_FALSE(stored->deviceLoginMayReplace()) << "an earlier build's reader with a phone logs in by hand";
    EXPECT_FALSE(stored->heldLoginTokenRefused());
}

// A held token the server refused is kept refused with the record (a restart reads it
// back) while it is the held one, and the mark goes with it: the trial settled either
// way, or the refused token handed out anew.
TEST_F(QMUserBaseTest, AHeldTokenRefusedStaysRefusedWhileItIsHeld)
{
    enum class Then { NewTokenTaken, NewTokenRefused, RefusedOneHandedOutAgain, AnotherHandedOut };
    for (const Then then : {Then::NewTokenTaken, Then::NewTokenRefused, Then::RefusedOneHandedOutAgain,
                            Then::AnotherHandedOut}) {
        SCOPED_TRACE(static_cast<int>(then));
        QMUserBase reader = *QMUserBase::loginRecordWithJSON(serverDictionary(), QMLoginOrigin::Device);
        reader.untaken_login_token = "";
        EXPECT_FALSE(reader.refuseHeldLoginToken()) << "nothing on trial: no held token to refuse";
        reader.tryLoginToken("c2ln.eyJhbGciOiJIUzI1NiJ9.e30");
        EXPECT_TRUE(reader.refuseHeldLoginToken());
        EXPECT_FALSE(reader.refuseHeldLoginToken()) << "refused once";
        QMUserBaseDAL::updateUserBaseWithModel(reader);
        QMUserBase restarted = *QMUserBaseDAL::getUserInfomationFromDB();
        EXPECT_TRUE(restarted.heldLoginTokenRefused()) << "forgotten at a restart";
        switch (then) {
        case Then::NewTokenTaken: EXPECT_TRUE(restarted.loginTokenAccepted("c2ln.eyJhbGciOiJIUzI1NiJ9.e30")); break;
        case Then::NewTokenRefused: EXPECT_TRUE(restarted.loginTokenRefused("c2ln.eyJhbGciOiJIUzI1NiJ9.e30")); break;
        case Then::RefusedOneHandedOutAgain: restarted.tryLoginToken(kToken); break;
        case Then::AnotherHandedOut: restarted.tryLoginToken("0a9d2c7b1e4f5f2b9c0e7a1d4c3b8e6f"); break;
        }
        EXPECT_EQ(restarted.heldLoginTokenRefused(), then == Then::AnotherHandedOut)
            << "the held token is the one refused, still";
        if (then != Then::AnotherHandedOut) {
            EXPECT_EQ(QMSafeString(restarted.refused_login_token), "");
        }
    }
}

// A login answer's record is the server's reader only once a success of the reader's own
// carried its token (or the one on trial beside it); a profile answer's record, and no
// answer's member, says anything of it. The mark is stored with the record.
TEST_F(QMUserBaseTest, ALoginsTokenIsTakenByTheFirstSuccessThatCarriedIt)
{
    json login = serverDictionary();
    login["untaken_login_token"] = "x";
    EXPECT_FALSE(QMUserBase::modelWithJSON(login)->loginTokenNeverTaken()) << "a profile answer is no login";
    QMUserBase reader = *QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::Device);
    EXPECT_TRUE(reader.loginTokenNeverTaken());
    EXPECT_EQ(reader.untaken_login_token, kToken) << "no answer sets the field";
    reader.setModelValueWithDict({{"untaken_login_token", ""}, {"reader_info", {{"untaken_login_token", ""}}}});
    EXPECT_TRUE(reader.loginTokenNeverTaken());
    QMUserBaseDAL::updateUserBaseWithModel(reader);
    ASSERT_TRUE(QMUserBaseDAL::getUserInfomationFromDB());
    EXPECT_TRUE(QMUserBaseDAL::getUserInfomationFromDB()->loginTokenNeverTaken()) << "a restart changes nothing";

    // Where the record was made is the app's own word too, and outlives a restart.
    login["login_origin"] = "device";
    login["reader_info"]["login_origin"] = "device";
    QMUserBase byHand = *QMUserBase::loginRecordWithJSON(login, QMLoginOrigin::ByHand);
    EXPECT_EQ(byHand.login_origin, "hand") << "no answer sets the field";
    byHand.setModelValueWithDict(login);
    EXPECT_EQ(byHand.login_origin, "hand");
    QMUserBaseDAL::updateUserBaseWithModel(byHand);
    EXPECT_EQ(QMUserBaseDAL::getUserInfomationFromDB()->login_origin, "hand");
    EXPECT_EQ(QMUserBase::modelWithJSON(login)->login_origin, "") << "a profile answer is no login";

    EXPECT_FALSE(reader.loginTokenTaken("")) << "a request without a token proves nothing";
    EXPECT_FALSE(reader.loginTokenTaken("other"));
    // A new token handed out and refused brings the login's token back, still not taken.
    reader.tryLoginToken("second");
    EXPECT_FALSE(reader.loginTokenNeverTaken()) << "a 200100 to a token on trial goes back to the held one";
    EXPECT_TRUE(reader.loginTokenRefused("second"));
    EXPECT_TRUE(reader.loginTokenNeverTaken());
    for (const char* carried : {kToken, "second"}) {
        QMUserBase tried = reader;
        tried.tryLoginToken("second");
        EXPECT_TRUE(tried.loginTokenTaken(carried)) << carried;
        EXPECT_FALSE(tried.loginTokenTaken(carried)) << carried << ": taken once";
        EXPECT_TRUE(tried.loginTokenRefused("second")) << carried;
        EXPECT_FALSE(tried.loginTokenNeverTaken()) << carried;
    }
}

// Every replacement of the shared reader in the app's sources takes a record a login
// answer made (loginRecordWithJSON, which marks its token not yet taken) or the stored
// row read back: a record built any other way from an answer would count as one the
// server had taken, and its phone would make an expiry ask for a login by hand. Each
// login record names where it was made, as written: the device's own only where the
// source asks with the device's identifier (its registration and silent logins), since
// the device's silent login replaces such a record alone.
TEST(QMUserBaseWalkTest, TheSharedReaderIsReplacedOnlyByALoginsRecordOrTheStoredRow)
{
    const std::filesystem::path root = test::sourceDir();
    size_t walked = 0;
    size_t byTheDevice = 0, byHand = 0;
    for (const char* folder : {"core", "frame", "library", "purchase", "store", "reader", "account", "community",
                               "legacy_reader", "app"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".cpp") continue;
            const test::SourceText source = test::SourceText::ofFile(entry.path());
            const std::string& code = source.code();
            for (const test::Call& call : source.callsOf("loginRecordWithJSON")) {
                if (call.declaration) continue;
                const std::string where = entry.path().lexically_relative(root).string() + ":" +
                                          std::to_string(source.lineAt(call.at));
                ASSERT_EQ(call.arguments.size(), 2u) << where;
                const std::string origin =
                    code.substr(call.arguments[1].begin, call.arguments[1].end - call.arguments[1].begin);
                if (std::regex_match(origin, std::regex(R"(\s*QMLoginOrigin::Device\s*)"))) {
                    ++byTheDevice;
                    EXPECT_NE(code.find("QMUUIDCenter::getUUID"), std::string::npos)
                        << where << ": a record of the device's own from a request without the device's identifier";
                } else {
                    ++byHand;
                    EXPECT_TRUE(std::regex_match(origin, std::regex(R"(\s*QMLoginOrigin::ByHand\s*)")))
                        << where << ": the origin is \"" << origin << "\", not written as one";
                }
            }
            for (const test::Call& call : source.callsOf("setuserBaseWith")) {
                if (call.declaration) continue;
                const std::string where = entry.path().lexically_relative(root).string() + ":" +
                                          std::to_string(source.lineAt(call.at));
                ASSERT_EQ(call.arguments.size(), 1u) << where;
                ++walked;
                std::smatch name;
                const std::string argument =
                    code.substr(call.arguments[0].begin, call.arguments[0].end - call.arguments[0].begin);
                ASSERT_TRUE(std::regex_match(argument, name, std::regex(R"(\s*\*?\s*(\w+)\s*)"))) << where;
                // The last assignment of that name before the call says where the record came from.
                const std::regex made("\\b" + name[1].str() + R"(\s*=\s*([\w:]+)\s*\()");
                const std::string before = code.substr(0, call.at);
                std::string maker;
                for (auto m = std::sregex_iterator(before.begin(), before.end(), made); m != std::sregex_iterator();
                     ++m)
                    maker = (*m)[1];
                EXPECT_TRUE(maker == "QMUserBase::loginRecordWithJSON" ||
                            maker == "QMUserBaseDAL::getUserInfomationFromDB")
                    << where << ": the reader is replaced by a record made by \"" << maker << "\"";
            }
        }
    }
    EXPECT_GE(walked, 5u) << "the registration, the two logins, the silent login and the start-up";
    EXPECT_EQ(byTheDevice, 3u) << "the registration, the guide's silent login and the client's";
    EXPECT_GE(byHand, 1u) << "the change of account";
}

TEST_F(QMUserBaseTest, AFailedWriteKeepsTheStoredReader)
{
    QMUserBase reader = *QMUserBase::modelWithJSON(serverDictionary());
    QMUserBaseDAL::updateUserBaseWithModel(reader);
    // A trigger that refuses every new row makes the next write fail.
    ASSERT_TRUE(QMDataBase::shareInstance()->updateInDatabsaeWithSQL(
        "create trigger refuse before insert on userbase_table begin select raise(abort, 'refused'); end"));
    QMUserBase other = reader;
    other.account = "other";
    QMUserBaseDAL::updateUserBaseWithModel(other);
    const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account, "dev_1");
}

} // namespace
