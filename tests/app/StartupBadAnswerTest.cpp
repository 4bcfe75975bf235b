// The start-up's rows of the bad-answer table: each kind of bad answer to the two
// requests every start makes for a logged-in reader, the profile and the public
// metadata, and a profile that does not come within the time-out. The reader stays logged in as he was, and nothing stored changes.
#include "tests/support/BadAnswers.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"

#include "app/AppDelegate.h"
#include "core/QMConfig.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMLVDAL.h"
#include "core/dal/QMSearchDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

struct StartupRow {
    const char* path;
    test::BadAnswer kind;
};

constexpr const char* kMetadataPath = "meta/get_meta_data";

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

class StartupFixture : public test::FolvaneTest {
protected:
    StartupFixture()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        QMDataBase::shareInstance()->creatTable();
        QMUserBase reader;
        reader.account = "reader7";
        reader.login_token = "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f";
        reader.reader_name = "旧名字";
        reader.rest_qmb = "12";
        QMUserBaseDAL::updateUserBaseWithModel(reader);
        QMUserBase::shareInstance()->setuserBaseWith(reader);
    }
    ~StartupFixture() override
    {
        settleRequests();
        (void)QMConfig::load();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    }

    // Makes the request of `path` as a start does and waits for its answer to be handled.
    void request(const std::string& path)
    {
        const size_t asked = server.requestCount(path);
        if (path == "reader/get_my_info")
            delegate->getPersonalInfoFromServer();
        else
            delegate->getPublicDataFromServer();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(path) == asked + 1; }));
        ASSERT_TRUE(settleRequests());
        runUntilIdle();
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>(ui::Window::create());
};

class StartupBadAnswerTest : public StartupFixture, public ::testing::WithParamInterface<StartupRow> {};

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
    EXPECT_EQ(reader->login_token, "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f");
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
class StartupSoundAnswerTest : public StartupFixture {};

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

// Sound envelopes whose values are damaged, each a row: a token or a count that is not
// of its kind, metadata whose leaves are empty. What the answer holds of that kind is
// ignored: the reader keeps his token and balances, the tables and the share address
// stay.
struct DamagedRow {
    const char* name;
    const char* path;
    json data;
};

class StartupDamagedAnswerTest : public StartupFixture, public ::testing::WithParamInterface<DamagedRow> {
protected:
    StartupDamagedAnswerTest()
    {
        auto reader = QMUserBase::shareInstance();
        reader->exp_lv = "3";
        reader->rest_yp = "2";
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        // Metadata stored by a sound answer (with levels, which the sound row lacks).
        json meta = soundData("meta/get_meta_data");
        meta["exp_lv_list"] = {{{"lv_index", "1"}, {"lv_name", "书童"}, {"reach_value", "100"}}};
        server.route("meta/get_meta_data", test::FakeAnswer::success(meta));
        request("meta/get_meta_data");
    }

    // A profile answer that names the reader stores the record again, as one row under
    // a new row number: the row's values are what must stay.
    static test::StoredState comparable(test::StoredState state)
    {
        state.tables.erase("sqlite_sequence");
        for (auto& row : state.tables["userbase_table"]) {
            json values = json::parse(row);
            values.erase("id");
            row = values.dump();
        }
        return state;
    }
};

TEST_P(StartupDamagedAnswerTest, TakesNothingNotOfItsKind)
{
    const DamagedRow& row = GetParam();
    ASSERT_EQ(QMLVDAL::queryAllCoreModels().size(), 1u);
    ASSERT_EQ(TJUserDefaults::shareInstance().tj_valueForKey(TJUserDefaults::kShareUrl), "https://share.example/app");
    server.route(row.path, test::FakeAnswer::success(row.data));
    const test::StoredState before = test::storedState();
    request(row.path);
    const test::StoredState after = comparable(test::storedState());
    EXPECT_TRUE(comparable(before) == after) << "changed: " << test::describeDifference(comparable(before), after);
    auto reader = QMUserBase::shareInstance();
    EXPECT_EQ(reader->login_token, "5f2b9c0e7a1d4c3b8e6f0a9d2c7b1e4f");
    EXPECT_EQ(reader->rest_qmb, "12");
    EXPECT_EQ(reader->rest_yp, "2");
    EXPECT_EQ(reader->exp_lv, "3");
}

// Each list of the metadata replaces its rows in one write: when writing the new rows
// fails part way (a trigger refuses them), the old rows are all still there.
TEST_F(StartupFixture, AListWhoseNewRowsCannotBeWrittenKeepsItsOldRows)
{
    json first = soundData(kMetadataPath);
    first["exp_lv_list"] = {{{"lv_index", "1"}, {"lv_name", "书童"}, {"reach_value", "100"}}};
    json second = {{"category_list", {{{"category_type_name", "女生"},
                                       {"category_detail", {{{"category_index", "2"}, {"category_name", "言情"}}}}}}},
                   {"quick_reply_list", {"真好"}},
                   {"exp_lv_list", {{{"lv_index", "2"}, {"lv_name", "秀才"}, {"reach_value", "200"}}}},
                   {"hot_key_list", {{{"search_key", "都市"}}}},
                   {"url_list", {{"share_url", "https://share.example/app"}}}};
    const struct {
        const char* what;
        std::string table;
        const char* searchType; // the kind of search rows, in the table of both kinds
    } cases[] = {
        {"categories", QMCategoryDAL::table(), nullptr},
        {"levels", QMLVDAL::table(), nullptr},
        {"quick replies", QMSearchDAL::table(), "3"},
        {"hot keys", QMSearchDAL::table(), "1"},
    };
    // The stored rows of the case's list.
    auto rowsOf = [](const auto& c) {
        std::vector<std::string> rows = test::storedState().tables[c.table.substr(1, c.table.size() - 2)];
        if (c.searchType)
            std::erase_if(rows, [&](const std::string& row) { return json::parse(row)["search_type"] != c.searchType; });
        return rows;
    };
    auto db = QMDataBase::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route(kMetadataPath, test::FakeAnswer::success(first));
        request(kMetadataPath);
        const auto before = rowsOf(c);
        ASSERT_FALSE(before.empty());
        const std::string when = c.searchType ? std::string("new.search_type = ") + c.searchType : "1";
        ASSERT_TRUE(db->updateInDatabsaeWithSQL("create trigger refuse_rows before insert on " + c.table + " when " +
                                                when + " begin select raise(abort, 'refused'); end"));
        server.route(kMetadataPath, test::FakeAnswer::success(second));
        request(kMetadataPath);
        ASSERT_TRUE(db->updateInDatabsaeWithSQL("drop trigger refuse_rows"));
        EXPECT_EQ(rowsOf(c), before);
    }
}

// A profile answer naming the reader, with `prop` in its "prop_info" and `extra` at its top.
json profile(json prop, json extra = json::object())
{
    json answer = {{"reader_info", {{"account", "reader7"}, {"reader_name", "旧名字"}}}, {"prop_info", std::move(prop)}};
    for (auto& [key, value] : extra.items()) answer[key] = value;
    return answer;
}

json metadataWithLeaves(const json& leaf)
{
    return {{"category_list",
             {{{"category_type_name", leaf}, {"category_detail", {{{"category_index", leaf}, {"category_name", leaf}}}}}}},
            {"quick_reply_list", json::array({leaf})},
            {"exp_lv_list", {{{"lv_index", leaf}, {"lv_name", leaf}, {"reach_value", leaf}}}},
            {"hot_key_list", {{{"search_key", leaf}}}},
            {"url_list", {{"share_url", leaf}}}};
}

// Metadata whose categories and levels all carry `index`, with names of their own.
json metadataWithIndexes(const json& index)
{
    json categories = json::array(), levels = json::array();
    for (const char* name : {"玄幻", "仙侠", "都市", "历史"}) {
        categories.push_back({{"category_index", index}, {"category_name", name}});
        levels.push_back({{"lv_index", index}, {"lv_name", name}, {"reach_value", "10"}});
    }
    return {{"category_list", {{{"category_type_name", "男生"}, {"category_detail", categories}}}},
            {"exp_lv_list", levels},
            {"url_list", {{"share_url", "https://share.example/app"}}}};
}

const char* kProfile = "reader/get_my_info";
const char* kMetadata = "meta/get_meta_data";

INSTANTIATE_TEST_SUITE_P(
    Values, StartupDamagedAnswerTest,
    ::testing::Values(
        DamagedRow{"tokenAList", kProfile, profile(json::object(), {{"login_token", json::array({1, "x"})}})},
        DamagedRow{"tokenAnObject", kProfile, profile(json::object(), {{"login_token", {{"a", 1}}}})},
        // A number is a token of the server's (tried beside the held one); a space is none.
        DamagedRow{"tokenWithASpace", kProfile, profile(json::object(), {{"login_token", "ab cd"}})},
        DamagedRow{"tokenTooLong", kProfile, profile(json::object(), {{"login_token", std::string(kQMLongestToken + 1, 'x')}})},
        DamagedRow{"tokenWithALineBreak", kProfile, profile(json::object(), {{"login_token", "ab\ncd"}})},
        DamagedRow{"balanceNaN", kProfile, profile({{"rest_qmb", "NaN"}})},
        DamagedRow{"balance1e308", kProfile, profile({{"rest_qmb", "1e308"}})},
        DamagedRow{"balance1e308Number", kProfile, profile({{"rest_qmb", 1e308}})},
        DamagedRow{"balanceMinusOne", kProfile, profile({{"rest_qmb", -1}})},
        DamagedRow{"balanceEmpty", kProfile, profile({{"rest_qmb", ""}})},
        DamagedRow{"balanceNull", kProfile, profile({{"rest_qmb", nullptr}})},
        DamagedRow{"balanceText", kProfile, profile({{"rest_qmb", "abc"}})},
        DamagedRow{"balanceBeyondInt64", kProfile, profile({{"rest_qmb", 9223372036854775808ULL}})},
        DamagedRow{"ticketsAFraction", kProfile, profile({{"rest_yp", 1.5}})},
        DamagedRow{"levelMinusOne", kProfile, profile({{"exp_lv", -1}})},
        DamagedRow{"metadataNullLeaves", kMetadata, metadataWithLeaves(nullptr)},
        DamagedRow{"metadataEmptyLeaves", kMetadata, metadataWithLeaves("")},
        DamagedRow{"metadataListLeaves", kMetadata, metadataWithLeaves(json::array({1, "x"}))},
        DamagedRow{"metadataUrlListNull", kMetadata, {{"url_list", nullptr}}},
        DamagedRow{"metadataIndexZero", kMetadata, metadataWithIndexes(0)},
        DamagedRow{"metadataIndexZeroText", kMetadata, metadataWithIndexes("0")},
        DamagedRow{"metadataIndexMinusOne", kMetadata, metadataWithIndexes(-1)},
        DamagedRow{"metadataIndexNaN", kMetadata, metadataWithIndexes("NaN")},
        DamagedRow{"metadataIndex1e308", kMetadata, metadataWithIndexes(1e308)},
        DamagedRow{"metadataIndexBeyondInt64", kMetadata, metadataWithIndexes(9223372036854775808ULL)},
        // Each index once: a list naming one twice is no sound list.
        DamagedRow{"metadataIndexRepeated", kMetadata, metadataWithIndexes("2")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
