// The shelf management screen (renaming and adding shelves) and the shelf rows, through
// the UI driver against the fake book server.
#include "tests/library/shelf/ShelfScreenFixture.h"

#include "core/QMConfig.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMInputView.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/ShelfTableViewCell.h"
#include "library/shelf/TJBookStroeRecommendCell.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/DroppingProxy.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace shelftest;

namespace {

// Opens the management screen over a given list or from the shelf tab, adds and renames shelves
// through the input pop-up, and compares what the fake server was asked with what the screen, the
// stored shelf table and the toasts then show. Further tests call the functions that judge a shelf
// list after a lost answer, and fill two row cells directly. The server's state is shared with its
// request handlers and is changed under the mutex. Request counts, toasts and stored shelves
// outlast one round of a loop, so tests that loop over server answers take counts first and clear
// the rest.
class ShelfManagementTest : public ShelfScreenFixture {
protected:
    // The management screen pushed over `shelves`, as the shelf tab opens it.
    std::shared_ptr<ManageBookShelfNameViewController> showManagement(std::vector<std::shared_ptr<BookShelf>> shelves)
    {
        // The management screen goes on top of a plain root, so a test can pop it again and the
        // next round of a loop starts from a fresh stack.
        auto root = std::make_shared<SubBaseViewController>();
        show(root);
        auto manage = std::make_shared<ManageBookShelfNameViewController>();
        // Only the vector is handed over; the BookShelf objects stay shared with the caller. A
        // test that keeps its own copy of the vector sees a rename through it, as in
        // list[0]->shelf_name.
        manage->setBookShelfArr(std::move(shelves));
        navigation->pushViewController(manage, ui::Animated::No);
        window->layoutIfNeeded();
        return manage;
    }

    static std::vector<std::shared_ptr<BookShelf>> shelves(size_t count)
    {
        std::vector<std::shared_ptr<BookShelf>> out;
        // Counts from 1, so ids and names match: shelves(2) gives "101" named 书架1 and "102" named
        // 书架2. Nothing is stored here; a test that checks the shelf table has to store them
        // itself.
        for (size_t i = 1; i <= count; ++i)
            out.push_back(std::make_shared<BookShelf>(shelfDict("10" + std::to_string(i), "书架" + std::to_string(i))));
        return out;
    }

    // Types `text` into the open input pop-up and confirms.
    void confirmInput(const std::string& text)
    {
        // Gives the pop-up time to open; the check after it fails here, and not at the typing,
        // when none came up. ASSERT_ macros return from the function they stand in, which is why
        // this helper returns void.
        driver->wait(0.5);
        ASSERT_TRUE(driver->findByClass<QMInputView>());
        // An empty text types nothing and goes straight to the confirm button, which is how a test
        // submits an empty name.
        if (!text.empty()) {
            ASSERT_TRUE(driver->type(text));
        }
        ASSERT_TRUE(driver->tap("确认"));
        driver->wait(0.5);
    }
};

TEST_F(ShelfManagementTest, RowsAndHeightFollowTheNumberOfShelves)
{
    struct Case {
        size_t shelves;
        int rows;
        double height;
        bool addRow;
    };
    // Up to two shelves there is one row more than shelves, the add row: 2 rows of 55 make 110, 3
    // make 165. The third shelf takes the add row's place, so rows and height stay at 3 and 165.
    // With four shelves the row count stays at 3 while the height is 275, five times 55, so the
    // two are checked separately.
    for (const Case c : {Case{1, 2, 110, true}, Case{2, 3, 165, true}, Case{3, 3, 165, false}, Case{4, 3, 275, false}}) {
        SCOPED_TRACE(c.shelves);
        auto manage = showManagement(shelves(c.shelves));
        EXPECT_EQ(manage->qmTableView()->numberOfRowsInSection(0), c.rows);
        EXPECT_DOUBLE_EQ(manage->qmTableView()->frame().height(), c.height);
        EXPECT_EQ(driver->findByText(ManageBookShelfNameViewController::kAddRowTitle) != nullptr, c.addRow);
        EXPECT_TRUE(driver->expectText(ManageBookShelfNameViewController::kTitle));
    }
}

TEST_F(ShelfManagementTest, OnlyTheTopVipGradeMayAddAShelf)
{
    // The grade is changed on the shared user while one and the same screen stays open, so the
    // screen must look at it when the add row is tapped and not when it is made.
    QMUserBase::shareInstance()->vip_lv = "2";
    showManagement(shelves(1));
    ASSERT_TRUE(driver->tap(ManageBookShelfNameViewController::kAddRowTitle));
    driver->wait(0.3);
    EXPECT_TRUE(driver->expectText(ManageBookShelfNameViewController::kNotVipText));
    // The refusal comes before any typing: grade "2" gets the message and no pop-up at all.
    EXPECT_FALSE(driver->findByClass<QMInputView>());

    driver->wait(3);
    QMUserBase::shareInstance()->vip_lv = "3";
    ASSERT_TRUE(driver->tap(ManageBookShelfNameViewController::kAddRowTitle));
    driver->wait(0.5);
    EXPECT_TRUE(driver->findByClass<QMInputView>());
}

TEST_F(ShelfManagementTest, RenamingStoresTheNameAsTypedAndTheShelfTabShowsIt)
{
    server.route("bookshelf/mod_shelf_name", test::FakeAnswer::success());
    showShelf();
    ASSERT_TRUE(showsText("春江花月夜"));
    ASSERT_TRUE(driver->tapName("shelf_title"));
    driver->wait(0.5);
    ASSERT_TRUE(driver->tap(RQTitleView::kShelfManagerName));
    driver->wait(1);
    ASSERT_TRUE(driver->expectText(ManageBookShelfNameViewController::kTitle));

    // An empty name asks nothing.
    ASSERT_TRUE(driver->tapName("shelf_edit_0"));
    confirmInput("");
    EXPECT_TRUE(driver->expectText(ManageBookShelfNameViewController::kEmptyNameText));
    // The empty name is stopped in the app, so the server must not have seen a single rename.
    EXPECT_EQ(server.requestCount("bookshelf/mod_shelf_name"), 0u);
    driver->wait(3);

    ASSERT_TRUE(driver->tapName("shelf_edit_0"));
    // The spaces around the name are the point: the request, the stored shelf and the tab title
    // must all hold them untrimmed.
    confirmInput(" 诗 ");
    ASSERT_TRUE(showsText(" 诗 "));
    const auto request = server.lastRequestTo("bookshelf/mod_shelf_name");
    // The request is dereferenced below, so the test stops here if none was sent.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("shelf_id"), "101");
    EXPECT_EQ(request->field("shelf_name"), " 诗 ");
    EXPECT_EQ(request->field("account"), "fv1");
    const auto stored = QMBookShelfDAL::getAllShelfFromTable("301");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0]->shelf_name, " 诗 ");
    expectScreenshot("shelf-manage", {"收藏", "诗"});

    // Back on the shelf tab the title is the new name.
    navigation->popViewController(ui::Animated::No);
    driver->wait(1);
    // The test hands the tab nothing: going back to it has to be enough for the new name to show.
    EXPECT_EQ(shelf->titleForNavigaitionBar(), " 诗 ");
    EXPECT_TRUE(driver->expectText("诗"));
}

TEST_F(ShelfManagementTest, AFailedRenameChangesNothing)
{
    server.route("bookshelf/mod_shelf_name", test::FakeAnswer::failure("320001", "不行"));
    auto list = shelves(2);
    // The shelves are stored first, because the last check reads the stored name and at(1) throws
    // when there is no second row.
    for (auto& shelf : list) QMBookShelfDAL::updateTableWith(*shelf);
    auto manage = showManagement(list);
    ASSERT_TRUE(driver->tapName("shelf_edit_1"));
    // The number in the button's name counts from 0, so shelf_edit_1 is the second shelf, 书架2.
    EXPECT_EQ(manage->changeIndex(), 1);
    confirmInput("新名字");
    // Waits until the request has arrived, then a second more for the refusal to come back.
    // Without both, the checks below would pass simply because nothing had happened yet.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("bookshelf/mod_shelf_name") == 1; }));
    driver->wait(1);
    EXPECT_EQ(list[1]->shelf_name, "书架2");
    EXPECT_EQ(QMBookShelfDAL::getAllShelfFromTable("301").at(1)->shelf_name, "书架2");
}

TEST_F(ShelfManagementTest, AddingAThirdShelfHidesTheAddRowAndTheShelfTabPicksItUp)
{
    // The answer echoes the typed name under the new id 103, so what shows afterwards comes from a
    // shelf the server named, not from a fixed text.
    server.route("bookshelf/add_shelf", [](const test::FakeRequest& request) {
        return test::FakeAnswer::success(
            {{"shelf_info", shelfDict("103", request.field("shelf_name"))}});
    });
    auto manage = openManagementFromShelf();
    ASSERT_TRUE(manage);

    ASSERT_TRUE(driver->tap(ManageBookShelfNameViewController::kAddRowTitle));
    confirmInput("小说");
    ASSERT_TRUE(showsText("小说"));
    EXPECT_EQ(server.lastRequestTo("bookshelf/add_shelf")->field("shelf_name"), "小说");
    // The tab's two shelves and the new one make three, the number at which the add row goes. Its
    // place is taken by the new shelf, so the height stays 3 times 55, or 165.
    EXPECT_FALSE(driver->findByText(ManageBookShelfNameViewController::kAddRowTitle));
    EXPECT_DOUBLE_EQ(manage->qmTableView()->frame().height(), 165);
    EXPECT_EQ(QMBookShelfDAL::getAllShelfFromTable("301").size(), 3u);

    navigation->popViewController(ui::Animated::No);
    driver->wait(1);
    ASSERT_TRUE(driver->tapName("shelf_title"));
    driver->wait(0.5);
    EXPECT_TRUE(driver->expectText("小说")) << "the shelf list holds the new shelf";
}

// A name not of its kind keeps the name held: the reader's own shelf keeps the name as
// typed when the add answer names it so, and a shelf list naming the stored shelves so
// leaves their stored names. A name of its kind, a tab or line end in it included, is
// taken.
struct ShelfNameCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores only.
    const char* name;
    // Kept as JSON and not as a string, so that a number or a list can be sent where a name
    // belongs.
    nlohmann::json listed;
    bool taken;
};

std::string overLongShelfName()
{
    // A letter and 1,000 combining accents: past the short-name limit.
    std::string name = "a";
    // The accent takes two bytes in UTF-8, so the name is 1,001 code points and 2,001 bytes long
    // but is drawn as a single letter. A limit counting only visible characters would let it
    // through.
    for (int i = 0; i < 1000; ++i) name += "\u0301";
    return name;
}

class ShelfNameOfItsKindTest : public ShelfManagementTest, public ::testing::WithParamInterface<ShelfNameCase> {
protected:
    static json namedShelf(const std::string& id, const json& name)
    {
        // shelfDict is given an empty name first, then the raw JSON value replaces it, whatever
        // its type.
        json shelf = shelfDict(id, "");
        shelf["shelf_name"] = name;
        return shelf;
    }
};

TEST_P(ShelfNameOfItsKindTest, ANameNotOfItsKindKeepsTheNameHeld)
{
    const json listed = GetParam().listed;
    server.route("bookshelf/add_shelf",
                 [listed](const test::FakeRequest&) { return test::FakeAnswer::success({{"shelf_info", namedShelf("103", listed)}}); });
    auto manage = openManagementFromShelf();
    ASSERT_TRUE(manage);
    ASSERT_TRUE(driver->tap(ManageBookShelfNameViewController::kAddRowTitle));
    confirmInput("收藏夹");
    // The add is finished once the third shelf is stored, whichever name it was stored under; the
    // names are compared after that.
    ASSERT_TRUE(runUntil([&] { return QMBookShelfDAL::getAllShelfFromTable("301").size() == 3; }));
    // Keyed by shelf id, so the comparison does not depend on the order in which the table returns
    // its rows.
    const auto storedNames = [] {
        std::map<std::string, std::string> names;
        for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable("301"))
            names[QMSafeString(shelf->shelf_id)] = QMSafeString(shelf->shelf_name);
        return names;
    };
    // get<std::string>() throws on JSON that is no string, so the number and the list give an
    // empty text here. It is not used for them, as their cases are not taken.
    const std::string taken = listed.is_string() ? listed.get<std::string>() : std::string();
    // For the number 7 the typed 收藏夹 is expected; for the name with a tab and a line end, the
    // server's name replaces the typed one.
    const std::string added = GetParam().taken ? taken : "收藏夹";
    EXPECT_EQ(storedNames().at("103"), added);
    ASSERT_EQ(manage->bookShelfArr().size(), 3u);
    EXPECT_EQ(QMSafeString(manage->bookShelfArr().back()->shelf_name), added);
    EXPECT_TRUE(showsText(added));

    {
        // The request handlers read this state under the same mutex, so the whole list is swapped
        // while it is held and no answer can show half of it.
        std::lock_guard lock(mutex);
        state.shelves.clear();
        // All three shelves are now listed under the one name in question, so the two older
        // shelves are put to the test as well as the one just added.
        for (const char* id : {"101", "102", "103"}) state.shelves.push_back(namedShelf(id, listed));
    }
    navigation->popViewController(ui::Animated::No);
    driver->wait(1);
    // Counted before the call, so that the wait below ends on a list request made after this point
    // and not on an earlier one.
    const size_t lists = server.requestCount("bookshelf/get_shelf_list");
    shelf->modelManager()->getShelfFromServerCompleted({}, {});
    ASSERT_TRUE(runUntil([&] { return server.requestCount("bookshelf/get_shelf_list") > lists; }, 10));
    // The count rises when the request arrives, before its answer has been handled. Settling lets
    // the answer reach the store before it is read.
    ASSERT_TRUE(settleRequests());
    // When the name is refused, each shelf keeps what it had: the two names from before and the
    // one typed above. When it is taken, all three carry it.
    const std::vector<std::string> expected =
        GetParam().taken ? std::vector<std::string>{taken, taken, taken} : std::vector<std::string>{"我的书架", "收藏", "收藏夹"};
    EXPECT_EQ(storedNames(), (std::map<std::string, std::string>{{"101", expected[0]}, {"102", expected[1]}, {"103", expected[2]}}));
    std::vector<std::string> held;
    // The shelves held in memory are checked as well as the stored ones, since the two could come
    // to differ.
    for (const auto& kept : shelf->modelManager()->managerShelfArray()) held.push_back(QMSafeString(kept->shelf_name));
    EXPECT_EQ(held, expected);
}

// The name with a NUL is built with its length, 8: six bytes for the two characters, the NUL and
// the x. Built without a length, the string would end at the NUL and be a sound name.
INSTANTIATE_TEST_SUITE_P(
    Names, ShelfNameOfItsKindTest,
    ::testing::Values(ShelfNameCase{"overLong", overLongShelfName(), false},
                      ShelfNameCase{"nulInside", std::string("唐诗\0x", 8), false},
                      ShelfNameCase{"escapeInside", "唐诗\x1b[2J", false},
                      ShelfNameCase{"deleteInside", "唐诗\x7f", false},
                      ShelfNameCase{"c1Inside", "唐诗\u0085", false},
                      ShelfNameCase{"aNumber", 7, false},
                      ShelfNameCase{"aList", json::array({"唐诗"}), false},
                      ShelfNameCase{"tabAndLineEnd", "唐\t诗\n集", true}),
    [](const ::testing::TestParamInfo<ShelfNameCase>& info) { return std::string(info.param.name); });

// An add answered "100000" without a shelf it can read (no "shelf_info", or one whose
// id is no plain id) tells nothing of what the server did: the shelf list is read, and
// shows the server's shelf when it made one (on the screen and in the store), else the
// add failed. Never a silent end.
TEST_F(ShelfManagementTest, AnAddAnswerWithoutAReadableShelfIsToldByTheShelfList)
{
    const std::string failed(QMWebInstance::kNetworkFailureText);
    // The server's request count runs on over all rounds, so this holds the total expected so far:
    // 1 in the first round, 20 in the last.
    size_t asked = 0;
    // Null stands for an answer with no shelf_info at all; the other values are put in as its
    // shelf_id. 9223372036854775808 is one more than a signed 64-bit integer can hold, and is
    // tried as a number and as text.
    for (const json& id : {json(nullptr), json(0), json("0"), json(-1), json("NaN"), json(1e308), json(9223372036854775808ULL),
                           json("9223372036854775808"), json(true), json("")}) {
        // Each id runs twice, as the answer is the same whether or not the server made the shelf.
        // Only the shelf list can tell the two apart.
        for (const bool saves : {true, false}) {
            SCOPED_TRACE(id.dump() + (saves ? " saved" : " not saved"));
            {
                std::lock_guard lock(mutex);
                state.shelves = {shelfDict("101", "书架1")};
            }
            server.route("bookshelf/add_shelf", [this, id, saves](const test::FakeRequest& request) {
                std::lock_guard lock(mutex);
                // The shelf is saved with the sound id 103 while the answer carries the bad one,
                // so the list read afterwards is the only source of a usable id.
                if (saves) state.shelves.push_back(shelfDict("103", request.field("shelf_name")));
                if (id.is_null()) return test::FakeAnswer::success(json::object());
                json info = shelfDict("103", request.field("shelf_name"));
                info["shelf_id"] = id;
                return test::FakeAnswer::success({{"shelf_info", info}});
            });
            auto list = shelves(1);
            // The stored table starts with the same single shelf as the screen and the server, so
            // a second row can only be the added one.
            QMBookShelfDAL::updateTableWith(*list[0]);
            auto manage = showManagement(list);
            // The toasts are counted at the end of each round, so those of the round before have
            // to go first.
            app->toasts.clear();
            const size_t lists = server.requestCount("bookshelf/get_shelf_list");
            ASSERT_TRUE(driver->tap(ManageBookShelfNameViewController::kAddRowTitle));
            confirmInput("小说");
            ++asked;
            ASSERT_TRUE(runUntil([&] { return server.requestCount("bookshelf/add_shelf") == asked; }));
            // The add has arrived by now; settling also covers the shelf list read that its answer
            // sets off.
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(server.requestCount("bookshelf/get_shelf_list"), lists + 1) << "the list tells";
            EXPECT_EQ(manage->bookShelfArr().size(), saves ? 2u : 1u);
            const auto stored = QMBookShelfDAL::getAllShelfFromTable("301");
            ASSERT_EQ(stored.size(), saves ? 2u : 1u);
            if (saves) {
                EXPECT_EQ(stored[1]->shelf_id, "103");
                EXPECT_EQ(stored[1]->shelf_name, "小说");
                EXPECT_TRUE(driver->findByText("小说"));
            }
            const auto toasts = app->toastMessages();
            // A shelf found in the list means no failure is told. Without it, the failure is told
            // exactly once.
            EXPECT_EQ(std::count(toasts.begin(), toasts.end(), failed), saves ? 0 : 1) << ::testing::PrintToString(toasts);
            navigation->popViewController(ui::Animated::No);
            // Without this, the shelf stored in a saved round would still be there in the next
            // one, which expects a single row.
            QMBookShelfDAL::deleteTable();
        }
    }
}

// An add or a rename whose connection closes after the server took it, or whose answer
// comes after the time-out: sent once, and before anything is told the shelf list is
// read. A list holding the change shows it as the answer would have (on the screen and
// in the store, no failure); a list without it is the failure when the server answered
// (the answer cut short), and not known yet when the request may still arrive (the
// connection lost); a list that cannot be read says the result is not known.
TEST_F(ShelfManagementTest, AnAddOrRenameWhoseAnswerIsLostIsToldByTheShelfList)
{
    // The settings are written before the load below, so that the short time-outs are in place
    // when it reads them.
    ASSERT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName, test::kShortTimeOutSettings));
    test::DroppingProxy proxy(server.port());
    // From here on the app talks to the proxy, which passes requests on to the fake server and can
    // lose the answers on their way back.
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    const std::string failed(QMWebInstance::kNetworkFailureText);
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    struct Case {
        const char* name;
        bool saves;     // the server takes the change before its answer is lost
        bool listFails; // the shelf list read after it fails
        bool late;      // its answer is held past the time-out, else dropped
        // Whether the change is expected on the screen and in the store. It differs from saves in
        // the unreadable case: the server has the change, but the app cannot find that out.
        bool shown;
        std::string toast; // empty: no toast at all
        bool cut = false;  // its answer cut short instead of dropped
    };
    // The bare flags stand in the order saves, listFails, late, shown. The toast follows them,
    // then cut, which only the third case sets.
    for (const Case& c : {Case{"saved", true, false, false, true, ""},
                          Case{"not saved, connection lost", false, false, false, false, unknown},
                          Case{"not saved, answer cut", false, false, false, false, failed, true},
                          Case{"list unreadable", true, true, false, false, unknown},
                          Case{"saved, answer late", true, false, true, true, ""}}) {
        SCOPED_TRACE(c.name);
        // Each case sends its changes anew.
        test::eraseChangeJournal();
        // Called right before each change. A late answer is left alone here, because the server's
        // own handler holds it back; otherwise the proxy cuts it short or closes the connection.
        const auto lose = [&](const char* path) {
            if (!c.late) proxy.loseAnswers(path, c.cut ? test::DroppingProxy::Loss::Cut : test::DroppingProxy::Loss::Closed);
        };
        {
            std::lock_guard lock(mutex);
            state.shelves = {shelfDict("101", "我的书架"), shelfDict("102", "收藏")};
            // Set anew in every round, as the value from the case before would otherwise stay in
            // force.
            state.shelfListFails = c.listFails;
        }
        server.route(ManageBookShelfNameViewController::kAddPath, [this, c](const test::FakeRequest& request) {
            json info = shelfDict("103", request.field("shelf_name"));
            std::lock_guard lock(mutex);
            // The shelf is added before the answer is made, so losing the answer does not undo the
            // change on the server.
            if (c.saves) state.shelves.push_back(info);
            const json answer = {{"shelf_info", info}};
            return c.late ? test::timeOutAnswer().make(answer) : test::FakeAnswer::success(answer);
        });
        server.route(ManageBookShelfNameViewController::kRenamePath, [this, c](const test::FakeRequest& request) {
            std::lock_guard lock(mutex);
            // Changes the listed shelf only when the case saves. The request is answered with
            // success either way, so the list alone shows whether the rename took place.
            for (auto& shelf : state.shelves)
                if (c.saves && shelf["shelf_id"] == request.field("shelf_id")) shelf["shelf_name"] = request.field("shelf_name");
            return c.late ? test::timeOutAnswer().make(json::object()) : test::FakeAnswer::success();
        });
        std::vector<std::shared_ptr<BookShelf>> list;
        // Screen, store and server begin with the same two shelves, so any difference at the end
        // comes from this round's add and rename.
        for (const auto& dict : {shelfDict("101", "我的书架"), shelfDict("102", "收藏")}) {
            list.push_back(std::make_shared<BookShelf>(dict));
            QMBookShelfDAL::updateTableWith(*list.back());
        }
        auto manage = showManagement(list);
        app->toasts.clear();
        // The counts run on from case to case, so each is taken here and the checks below look for
        // the increase.
        const size_t lists = server.requestCount(ManageBookShelfNameViewController::kShelfListPath);
        const size_t adds = proxy.requestCount(ManageBookShelfNameViewController::kAddPath);
        const size_t renames = proxy.requestCount(ManageBookShelfNameViewController::kRenamePath);

        lose(ManageBookShelfNameViewController::kAddPath);
        ASSERT_TRUE(driver->tap(ManageBookShelfNameViewController::kAddRowTitle));
        confirmInput("小说");
        // The add, with the list read it causes, is over before the rename begins. Run together,
        // the two list reads could not be told apart.
        ASSERT_TRUE(settleRequests());
        lose(ManageBookShelfNameViewController::kRenamePath);
        ASSERT_TRUE(driver->tapName("shelf_edit_0"));
        confirmInput("新名字");
        ASSERT_TRUE(settleRequests());
        window->layoutIfNeeded();

        // Counted at the proxy, where every request the app sends passes. One more than before
        // means that the lost answer did not make the app send the change again.
        EXPECT_EQ(proxy.requestCount(ManageBookShelfNameViewController::kAddPath), adds + 1);
        EXPECT_EQ(proxy.requestCount(ManageBookShelfNameViewController::kRenamePath), renames + 1);
        EXPECT_EQ(server.requestCount(ManageBookShelfNameViewController::kShelfListPath), lists + 2) << "the list is read once after each";
        EXPECT_EQ(manage->bookShelfArr().size(), c.shown ? 3u : 2u);
        // The list holds the same shelf objects as the screen, so the rename, or its absence, can
        // be read here directly.
        EXPECT_EQ(list[0]->shelf_name, c.shown ? "新名字" : "我的书架");
        EXPECT_EQ(driver->findByText("小说") != nullptr, c.shown);
        EXPECT_EQ(driver->findByText("新名字") != nullptr, c.shown);
        // A shown add makes three shelves, which removes the add row; otherwise there are still
        // two and the row stays.
        EXPECT_EQ(driver->findByText(ManageBookShelfNameViewController::kAddRowTitle) != nullptr, !c.shown);
        const auto stored = QMBookShelfDAL::getAllShelfFromTable("301");
        ASSERT_EQ(stored.size(), c.shown ? 3u : 2u);
        EXPECT_EQ(stored[0]->shelf_name, c.shown ? "新名字" : "我的书架");
        if (c.shown) {
            EXPECT_EQ(stored[2]->shelf_id, "103");
            EXPECT_EQ(stored[2]->shelf_name, "小说");
        }
        const auto toasts = app->toastMessages();
        if (c.toast.empty()) {
            EXPECT_TRUE(toasts.empty()) << ::testing::PrintToString(toasts);
        } else {
            // Two in each failing case: one for the add and one for the rename. The next line
            // makes sure that the other of the two messages was not told as well.
            EXPECT_EQ(std::count(toasts.begin(), toasts.end(), c.toast), 2) << ::testing::PrintToString(toasts);
            EXPECT_EQ(std::count(toasts.begin(), toasts.end(), c.toast == failed ? unknown : failed), 0);
        }
        navigation->popViewController(ui::Animated::No);
        // Takes away the stored shelves, so that the next case does not start with an added shelf
        // or a new name.
        QMBookShelfDAL::deleteTable();
        advance(3);
    }
}

// What a shelf list read after a lost answer says, by the list alone: only a shelf that
// can be told apart speaks, and only a list read whole says that no shelf was added.
TEST_F(ShelfManagementTest, TheShelfListsVerdictOnALostAddOrRename)
{
    using Verdict = QMStateChange::Verdict;
    using Screen = ManageBookShelfNameViewController;
    // Wraps the shelves as the server does. The functions under test get this data directly, with
    // no request and no screen.
    const auto list = [](std::vector<json> shelves) { return json{{"shelf_list", shelves}}; };
    const json mine = shelfDict("101", "我的书架");
    json numericId = shelfDict("103", "小说");
    // An id sent as a number has to count as the same id sent as text: 103 is expected to come out
    // as "103".
    numericId["shelf_id"] = 103;
    json badId = shelfDict("x", "小说");
    badId["shelf_id"] = "NaN";
    json numberName = shelfDict("103", "小说");
    numberName["shelf_name"] = 7;
    json nullName = shelfDict("103", "小说");
    nullName["shelf_name"] = nullptr;

    struct AddCase {
        const char* name;
        json data;
        Verdict verdict;
        std::string addedId;
    };
    for (const AddCase& c : {
             AddCase{"one new shelf of the name", list({mine, shelfDict("103", "小说")}), Verdict::Done, "103"},
             AddCase{"its id a number", list({mine, numericId}), Verdict::Done, "103"},
             AddCase{"none", list({mine, shelfDict("102", "收藏")}), Verdict::NotDone, ""},
             AddCase{"only a known shelf of the name", list({mine, shelfDict("102", "小说")}), Verdict::NotDone, ""},
             AddCase{"a known and a new shelf of the name", list({shelfDict("102", "小说"), shelfDict("103", "小说")}),
                     Verdict::Done, "103"},
             AddCase{"two new shelves of the name", list({shelfDict("103", "小说"), shelfDict("104", "小说")}),
                     Verdict::Unknown, ""},
             AddCase{"a shelf that cannot be told apart", list({mine, badId}), Verdict::Unknown, ""},
             AddCase{"a name that is no text", list({mine, numberName}), Verdict::Unknown, ""},
             // No shelf is named "" (an empty name is refused when typed): one so listed
             // may be the new one, damaged.
             AddCase{"a name that is null", list({mine, nullName}), Verdict::Unknown, ""},
             AddCase{"a name that is empty", list({mine, shelfDict("103", "")}), Verdict::Unknown, ""},
             AddCase{"an item that is no shelf", list({mine, json(7)}), Verdict::Unknown, ""},
             AddCase{"no list", json::object(), Verdict::Unknown, ""},
             AddCase{"a list of another kind", json{{"shelf_list", mine}}, Verdict::Unknown, ""},
             AddCase{"no object", json::array(), Verdict::Unknown, ""},
         }) {
        SCOPED_TRACE(c.name);
        // 101 and 102 are the ids known before the add. With 101 and a 103 named 小说 in the list,
        // one unknown id bears the name, so the add is done. With 103 and 104 both so named, it
        // cannot be said which one is the reader's, so the verdict is unknown.
        const auto [verdict, entry] = Screen::addVerdict(c.data, {"101", "102"}, "小说");
        EXPECT_EQ(verdict, c.verdict);
        // The entry is looked at only when the add is done. Reading it as a shelf shows that it is
        // the right one and that its id is usable.
        if (verdict == Verdict::Done) {
            const auto shelf = BookShelf::shelfWithJSON(entry);
            ASSERT_TRUE(shelf);
            EXPECT_EQ(shelf->shelf_id, c.addedId);
        }
    }

    struct RenameCase {
        const char* name;
        json data;
        Verdict verdict;
    };
    // The renamed shelf with its id as a number, which must still be matched with the text "101".
    json renamedNumber = shelfDict("101", "新名字");
    renamedNumber["shelf_id"] = 101;
    for (const RenameCase& c : {
             RenameCase{"the new name", list({shelfDict("101", "新名字")}), Verdict::Done},
             RenameCase{"the new name, its id a number", list({renamedNumber}), Verdict::Done},
             RenameCase{"the old name", list({mine, shelfDict("102", "新名字")}), Verdict::NotDone},
             RenameCase{"a third name", list({shelfDict("101", "别的")}), Verdict::Unknown},
             RenameCase{"a name that is no text", list({json{{"shelf_id", "101"}, {"shelf_name", 7}}}), Verdict::Unknown},
             RenameCase{"the shelf missing", list({shelfDict("102", "新名字")}), Verdict::Unknown},
             RenameCase{"no list", json::object(), Verdict::Unknown},
         }) {
        SCOPED_TRACE(c.name);
        // The shelf is looked up by its id, not by the name: when 102 bears the new name but 101
        // still has the old one, the rename is not done. A name that is neither old nor new
        // decides nothing.
        EXPECT_EQ(Screen::renameVerdict(c.data, "101", "我的书架", "新名字"), c.verdict);
    }
}

// Rows draw only what they are given.

TEST_F(ShelfManagementTest, ShelfRowTitleBudgetMarksAndReadLine)
{
    const double width = ns::Device::current().screenWidth();
    auto row = std::make_shared<ShelfTableViewCell>();
    auto& cell = *row;
    cell.setFrame({0, 0, width, 114});
    cell.layoutIfNeeded();

    // Has no purchase, origin, category or update fields, so the first refresh shows what the row
    // draws in their place.
    QMBook book(json{{"book_id", "201"}, {"book_name", "短"}, {"total_word_count", "400"}, {"author_name", "某"}});
    cell.refreshCellWithBook(book, std::nullopt, nullptr, false);
    EXPECT_DOUBLE_EQ(cell.novelNameLabel->frame().width(), width - 120) << "no mark: the full budget";
    EXPECT_TRUE(cell.buyImageView->isHidden());
    EXPECT_TRUE(cell.updateImageView->isHidden());
    EXPECT_EQ(cell.readChapterLabel->text(), "未读");
    EXPECT_EQ(cell.readChapterLabel->textColor(), DefaultColor::defaultTextColor());
    // 400 words are 0.04 of 万 (10,000), which one decimal place shows as 0.0. The gap between the
    // slashes is a field the book does not have.
    EXPECT_EQ(cell.authorLabel->text(), "某 著 / /0.0万字");
    EXPECT_EQ(cell.updateLabel->text(), "更新: /");

    book.is_buy = "1";
    book.originate = "1";
    // Now the book is bought and original, a chapter has been read and the update flag is set, so
    // every mark shows at once.
    cell.refreshCellWithBook(book, std::string("第三章"), nullptr, true);
    EXPECT_LT(cell.novelNameLabel->frame().width(), width - 160) << "a short title shrinks to its text";
    EXPECT_FALSE(cell.buyImageView->isHidden());
    EXPECT_FALSE(cell.updateImageView->isHidden());
    // The marks form a chain: the first starts 5 points after the title label, the second 5 points
    // after the first. A wrong title width would move both.
    EXPECT_DOUBLE_EQ(cell.buyImageView->frame().minX(), cell.novelNameLabel->frame().maxX() + 5);
    EXPECT_DOUBLE_EQ(cell.updateImageView->frame().minX(), cell.buyImageView->frame().maxX() + 5);
    EXPECT_EQ(cell.readChapterLabel->text(), "阅读至: 第三章");
    EXPECT_EQ(cell.readChapterLabel->textColor(), DefaultColor::defaultGreenColor());
    ASSERT_TRUE(cell.origaniteImageView);
    EXPECT_TRUE(cell.origaniteImageView->superview());

    // A long title is cut at the budget; a reused row loses the original-work mark.
    book.book_name = std::string(200, 'W');
    book.originate = "0";
    cell.refreshCellWithBook(book, std::nullopt, nullptr, false);
    // The book is still bought but no longer updated, so one mark remains. The title gets 140 less
    // than the row's width, against 120 less with no mark.
    EXPECT_DOUBLE_EQ(cell.novelNameLabel->frame().width(), width - 140);
    EXPECT_DOUBLE_EQ(cell.buyImageView->frame().minX(), cell.novelNameLabel->frame().maxX() + 5);
    // The mark was in the row after the refresh before, so this refresh has to take it out and not
    // merely leave it unset.
    EXPECT_FALSE(cell.origaniteImageView->superview());
}

TEST_F(ShelfManagementTest, RecommendRowTagsAreLaidOutInOrderWithoutNeighbouringColours)
{
    const double width = ns::Device::current().screenWidth();
    auto row = std::make_shared<TJBookStroeRecommendCell>();
    auto& cell = *row;
    cell.setFrame({0, 0, width, 100});
    cell.layoutIfNeeded();
    QMBook book(json{{"book_id", "301"}, {"book_name", "书"}, {"total_favor", "300"}, {"tag", "诗,词,曲"}});
    // The same cell is filled twenty times: the tags must be replaced each time and not pile up,
    // and neighbours must differ in colour on every refresh.
    for (int round = 0; round < 20; ++round) {
        cell.refreshCellWithBook(book);
        ASSERT_EQ(cell.tagViewArray.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(cell.tagViewArray[i]->text(), std::string(i == 0 ? "诗" : i == 1 ? "词" : "曲"));
        // Starts at the second tag, as each one is compared with the tag to its left.
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_NE(cell.tagViewArray[i]->fillColor(), cell.tagViewArray[i - 1]->fillColor());
            EXPECT_GT(cell.tagViewArray[i]->frame().minX(), cell.tagViewArray[i - 1]->frame().maxX());
        }
    }
    // 300 readers are 0.03 of 万, shown as 0.0. The book has no description either, so the row
    // falls back on its fixed text.
    EXPECT_EQ(cell.totleReadLabel->text(), "0.0万人读过");
    EXPECT_EQ(cell.descriptionLabel->displayedText(), TJBookStroeRecommendCell::kEmptyDescription);

    // Tags that would pass the right margin are left out; a new book drops the old tags.
    book.tag = "一,二二二二二二二二二二二二二二二二二二二二二二二二,三";
    cell.refreshCellWithBook(book);
    // The second tag is too wide. The third is as short as the first but is left out too, so the
    // layout stops at the first tag that does not fit.
    EXPECT_EQ(cell.tagViewArray.size(), 1u);
    book.tag = "";
    cell.refreshCellWithBook(book);
    EXPECT_TRUE(cell.tagViewArray.empty());
    // An empty array does not prove that the labels are gone from the row, so those still in the
    // content view are counted as well.
    size_t labelsLeft = 0;
    for (const auto& view : cell.contentView()->subviews())
        if (std::dynamic_pointer_cast<TJRoundLable>(view)) ++labelsLeft;
    EXPECT_EQ(labelsLeft, 0u);
}

} // namespace
