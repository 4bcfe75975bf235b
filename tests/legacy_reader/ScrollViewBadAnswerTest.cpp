// The earlier reading screen's rows of the bad-answer table: each kind of bad answer to
// the chapter list (asked again on an update of the book), to a chapter purchase
// (automatic subscription on), to a chapter's comment list, to a comment posted from
// the band and to the spending calls of the sheets. The page stays, the catalogue keeps
// its chapters, the comment cache its comments, and nothing stored changes.
#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/model/QMTsukkomi.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "tests/legacy_reader/ScrollViewFixture.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/Toast.h"

#include <gtest/gtest.h>

namespace {

using namespace legacytest;
using nlohmann::json;

class ScrollViewBadAnswerTest : public ScrollViewTest {
protected:
    // The catalogue, the automatic subscription flag and the current chapter are stored before
    // push(), so the screen finds them when it opens. The page check is an EXPECT because ASSERT
    // macros return from the function and cannot be used in a constructor.
    ScrollViewBadAnswerTest()
    {
        storeCatalogue(kChapters);
        TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
        QMCommonManager::saveCurrentChapter(1, kBookId);
        push(book(true));
        EXPECT_TRUE(waitForPage(1));
        pass(1);
    }

    void expectUnchanged(const test::StoredState& before)
    {
        // Compares everything that storedState() records with the snapshot taken before the bad
        // answer, then the parts that live only in the screen: the page shown and the catalogue.
        const auto after = test::storedState();
        EXPECT_TRUE(before == after) << test::describeDifference(before, after);
        ASSERT_TRUE(page());
        EXPECT_EQ(page()->current_index, 1u);
        EXPECT_FALSE(page()->text().empty());
        ASSERT_EQ(screen->catalogueArray().size(), 4u);
        // Position 3 is chapter 4, the locked one. A bad answer taken for a purchase would show up
        // here as something other than "0".
        EXPECT_EQ(screen->catalogueArray()[3]->auth_access, std::optional<std::string>("0"));
    }
};

// Each bad answer is a change of its own: the one before, whose outcome is not known,
// would hold the same change back for as long as a late request may take.
void forgetPendingChanges() { test::eraseChangeJournal(); }

TEST_F(ScrollViewBadAnswerTest, ABadChapterListChangesNothing)
{
    // Sound, this answer would rebuild the catalogue from a new first chapter.
    json item = chapterJSON(1);
    // An id that the stored catalogue does not have, so a rebuild made from this answer could not
    // pass unnoticed.
    item["chapter_id"] = "new1";
    const auto sound = test::FakeAnswer::success({{"need_restore", true}, {"chapter_list", json::array({item})}});
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        const test::StoredState before = test::storedState();
        // The count is read anew in each round, so the wait below ends only on this round's
        // request and not on an earlier one.
        const auto asked = server.requestCount(QMScrollViewController::kChapterListPath);
        server.route(QMScrollViewController::kChapterListPath, test::spoiled(sound, kind));
        // The notification makes the screen ask for the chapter list again, so the route with the
        // spoiled answer has to be in place first.
        ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kBookHaveUpdateNotification, nullptr,
                                                     json{{"book_id", kBookId}});
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kChapterListPath) > asked; }));
        // The request count only shows that the question was asked. This leaves room for the
        // answer to be handled before the state is compared.
        pass(1);
        expectUnchanged(before);
    }
}

TEST_F(ScrollViewBadAnswerTest, ARebuildWithoutAChapterToRebuildWithChangesNothing)
{
    // These answers are successful and do ask for a restore, but give nothing to rebuild from: no
    // chapters, a chapter without an id, and an object where a list belongs.
    for (const json& list : {json::array(), json::array({json{{"chapter_title", "无编号"}}}), json::object()}) {
        SCOPED_TRACE(list.dump());
        const test::StoredState before = test::storedState();
        const auto asked = server.requestCount(QMScrollViewController::kChapterListPath);
        server.route(QMScrollViewController::kChapterListPath,
                     test::FakeAnswer::success({{"need_restore", true}, {"chapter_list", list}}));
        ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kBookHaveUpdateNotification, nullptr,
                                                     json{{"book_id", kBookId}});
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kChapterListPath) > asked; }));
        pass(1);
        expectUnchanged(before);
        // The user must not be told of a restore that did not take place.
        EXPECT_NE(test::toastMessage(), QMScrollViewController::kRestoreToast);
    }
}

TEST_F(ScrollViewBadAnswerTest, ABadPurchaseAnswerChangesNothing)
{
    auto info = chapterJSON(4);
    // The sound answer really unlocks chapter 4 and gives its text address, so each spoiled form
    // of it has something to change if it is wrongly accepted.
    info["auth_access"] = "1";
    info["txt_url"] = textURL(4);
    const auto sound = test::FakeAnswer::success(
        {{"chapter_info", info},
         {"prop_info", {{"rest_qmb", "1"}}},
         {"book_info", {{"book_info", {{"book_id", kBookId}}}, {"mod_time", "1"}, {"is_buy", "0"}}},
         {"shelf_id", "3"}});
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        forgetPendingChanges();
        const test::StoredState before = test::storedState();
        const auto asked = server.requestCount(QMScrollViewController::kBuyChapterPath);
        server.route(QMScrollViewController::kBuyChapterPath, test::spoiled(sound, kind));
        // Chapter 4 is locked and automatic subscription is on for this book, so checking its
        // access sends the purchase without a sheet in between.
        screen->checkAuthAcess(screen->catalogueArray()[3], false);
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kBuyChapterPath) > asked; }));
        pass(1);
        expectUnchanged(before);
    }
}

// The chapter is bought, but a book or shelf id that is no id writes no book row.
TEST_F(ScrollViewBadAnswerTest, APurchaseAnswerNamingNoBookOrShelfWritesNoBookRow)
{
    // The stored row starts with shelf id "31", so the "3" in the answers below would show if it
    // were written over it.
    auto stored = book(true);
    stored->is_inshelf_id = "31";
    QMBookDAL::updateCoreModel(*stored);
    struct Case {
        json bookId, shelfId;
    };
    // Each row spoils a single id and keeps the other one good: the first five have a bad book id,
    // as a negative number, zero, text or a number far too large, and the last three a bad shelf
    // id.
    const std::vector<Case> cases = {{-1, "3"},    {0, "3"},       {"NaN", "3"},     {1e308, "3"},
                                     {"-1", "3"},  {kBookId, -1},  {kBookId, "NaN"}, {kBookId, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookId.dump() + " on " + c.shelfId.dump());
        auto info = chapterJSON(4);
        info["auth_access"] = "1";
        info["txt_url"] = textURL(4);
        server.route(QMScrollViewController::kBuyChapterPath,
                     test::FakeAnswer::success({{"chapter_info", info},
                                                {"prop_info", {{"rest_qmb", "1"}}},
                                                {"book_info", {{"book_info", {{"book_id", c.bookId}}}, {"mod_time", "1"}}},
                                                {"shelf_id", c.shelfId}}));
        const auto asked = server.requestCount(QMScrollViewController::kBuyChapterPath);
        // A new locked chapter is made for each round, so a purchase that succeeded in the round
        // before cannot leave this one already open.
        auto locked = chapterJSON(4);
        locked["txt_url"] = textURL(4);
        screen->checkAuthAcess(std::make_shared<QMEveryChapter>(locked), false);
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kBuyChapterPath) > asked; }));
        pass(1);
        // Still exactly one row, that of the known book: a bad id must neither add a second book
        // nor change the first.
        EXPECT_EQ(QMBookDAL::getAllBookInLocal(), std::vector<std::string>{kBookId});
        EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo(kBookId)->is_inshelf_id), "31");
    }
}

// Builds a comment in the server's form, always on chapter 1, which is the chapter whose cache
// cachedComments() counts.
json comment(const std::string& id, std::int64_t paragraph)
{
    return {{"tsukkomi_id", id},
            {"chapter_id", chapterId(1)},
            {"paragraph_index", paragraph},
            {"tsukkomi_content", "评论" + id},
            {"reader_info", {{"reader_id", "7"}, {"gender", "1"}}}};
}

std::size_t cachedComments(const QMScrollViewController& screen)
{
    // The cache holds one list per paragraph, so the lists are added up. A chapter without an
    // entry gives 0, the same as an entry with empty lists.
    std::size_t held = 0;
    if (const auto* entry = screen.tsukkomiOfChapter(1))
        for (const auto& [paragraph, list] : *entry) held += list.size();
    return held;
}

TEST_F(ScrollViewBadAnswerTest, ABadCommentListLeavesTheCacheAsItWas)
{
    // total_num equals the length of the list, so this single page is complete and nothing is left
    // to ask for.
    const auto sound = test::FakeAnswer::success(
        {{"total_num", 2}, {"tsukkomi_list", json::array({comment("1", 1), comment("2", 2)})}});
    server.route(QMScrollViewController::kTsukkomiListPath, sound);
    screen->getTsukkomiFromServeWithPage(0, "1");
    // Waits for the cache itself and not for the request, because the two comments must be in
    // place before the spoiled answers begin.
    ASSERT_TRUE(waitFor([&] { return cachedComments(*screen) == 2; }));
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        const test::StoredState before = test::storedState();
        const auto asked = server.requestCount(QMScrollViewController::kTsukkomiListPath);
        server.route(QMScrollViewController::kTsukkomiListPath, test::spoiled(sound, kind));
        screen->getTsukkomiFromServeWithPage(0, "1");
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kTsukkomiListPath) > asked; }));
        pass(1);
        expectUnchanged(before);
        EXPECT_EQ(cachedComments(*screen), 2u);
        // Exactly one more request: a spoiled answer must neither be asked for again nor lead on
        // to another page.
        EXPECT_EQ(server.requestCount(QMScrollViewController::kTsukkomiListPath), asked + 1) << "no further page asked for";
    }
}

TEST_F(ScrollViewBadAnswerTest, ABadAnswerToABandCommentAddsNothing)
{
    const auto sound = test::FakeAnswer::success({{"tsukkomi_info", comment("9", 1)}});
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        const test::StoredState before = test::storedState();
        const auto asked = server.requestCount(QMScrollViewController::kAddTsukkomiPath);
        server.route(QMScrollViewController::kAddTsukkomiPath, test::spoiled(sound, kind));
        screen->postComment("好");
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kAddTsukkomiPath) > asked; }));
        pass(1);
        expectUnchanged(before);
        // No comment list is loaded in this test, so the cache starts empty and a single comment
        // taken from a spoiled answer would be seen.
        EXPECT_EQ(cachedComments(*screen), 0u);
    }
}

TEST_F(ScrollViewBadAnswerTest, BadAnswersToTheSpendingCallsOpenNoChapter)
{
    auto reader = QMUserBase::shareInstance();
    reader->rest_qmb = "100";
    reader->rest_yp = "3";
    // One body serves three of the four calls. Taken as sound it would name chapter 4 as bought,
    // which is what the checks below must not find.
    const json purchase = {{"prop_info", {{"rest_qmb", "90"}, {"rest_yp", "4"}}},
                           {"book_info", {{"book_info", {{"book_id", kBookId}}}, {"mod_time", "1"}, {"is_buy", "1"}}},
                           {"shelf_id", "3"},
                           {"chapter_id_list", json::array({chapterId(4)})}};
    const json price = {{"buy_info", {{"chapter_num", "1"}, {"price", "3"}, {"first_chapter_info", chapterJSON(4)},
                                      {"last_chapter_info", chapterJSON(4)}}}};
    // The call is stored as a function so that all rows share one loop. The lambdas refer to the
    // screen of the fixture, which outlives them.
    struct Row {
        const char* path;
        json data;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"book/reward", purchase, [&] { screen->awardMoney(10); }},
        {"book/give_recommend", purchase, [&] { screen->castRecommendVote(1); }},
        {"book/get_price", price, [&] { screen->subscribe(true); }},
        {"book/buy", purchase, [&] { screen->confirmSubcrite(); }},
    };
    for (const auto& row : rows) {
        for (const auto& kind : test::badAnswers()) {
            SCOPED_TRACE(std::string(row.path) + ": " + kind.name);
            // Needed in each round, not once per row, because every spoiled answer leaves its
            // change with an unknown outcome.
            forgetPendingChanges();
            const auto asked = server.requestCount(row.path);
            server.route(row.path, test::spoiled(test::FakeAnswer::success(row.data), kind));
            row.call();
            ASSERT_TRUE(waitFor([&] { return server.requestCount(row.path) > asked; }));
            pass(1);
            ASSERT_TRUE(page());
            EXPECT_EQ(page()->current_index, 1u);
            EXPECT_FALSE(page()->text().empty());
            ASSERT_EQ(screen->catalogueArray().size(), 4u);
            EXPECT_EQ(screen->catalogueArray()[3]->auth_access, std::optional<std::string>("0"));
            // The stored chapter is checked as well as the catalogue in memory, since an unlock
            // could reach one without the other.
            for (const auto& chapter : QMChapterDAL::getAllChatperWith(kBookId, true))
                if (chapter->chapter_index == 4) {
                    EXPECT_EQ(QMSafeString(chapter->auth_access), "0");
                }
            // A failed call must also take the loading view off the screen; a view without a
            // window is no longer shown.
            EXPECT_FALSE(screen->loadingView()->window());
        }
    }
}

} // namespace
