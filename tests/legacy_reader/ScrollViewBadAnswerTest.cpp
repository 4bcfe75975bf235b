// The earlier reading screen's rows of the bad-answer table: each kind of bad answer to
// the chapter list (asked again on an update of the book) and to a chapter purchase
// (automatic subscription on). The page stays, the catalogue keeps its chapters and
// nothing stored changes.
#include "tests/legacy_reader/ScrollViewFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace {

using namespace legacytest;
using nlohmann::json;

class ScrollViewBadAnswerTest : public ScrollViewTest {
protected:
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
        const auto after = test::storedState();
        EXPECT_TRUE(before == after) << test::describeDifference(before, after);
        ASSERT_TRUE(page());
        EXPECT_EQ(page()->current_index, 1u);
        EXPECT_FALSE(page()->text().empty());
        ASSERT_EQ(screen->catalogueArray().size(), 4u);
        EXPECT_EQ(screen->catalogueArray()[3]->auth_access, std::optional<std::string>("0"));
    }
};

TEST_F(ScrollViewBadAnswerTest, ABadChapterListChangesNothing)
{
    // Sound, this answer would rebuild the catalogue from a new first chapter.
    json item = chapterJSON(1);
    item["chapter_id"] = "new1";
    const auto sound = test::FakeAnswer::success({{"need_restore", true}, {"chapter_list", json::array({item})}});
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        const test::StoredState before = test::storedState();
        const auto asked = server.requestCount(QMScrollViewController::kChapterListPath);
        server.route(QMScrollViewController::kChapterListPath, test::spoiled(sound, kind));
        ns::NotificationCenter::defaultCenter().post(QMScrollViewController::kBookHaveUpdateNotification, nullptr,
                                                     json{{"book_id", kBookId}});
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kChapterListPath) > asked; }));
        pass(1);
        expectUnchanged(before);
    }
}

TEST_F(ScrollViewBadAnswerTest, ARebuildWithoutAChapterToRebuildWithChangesNothing)
{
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
        EXPECT_NE(toastMessage(), QMScrollViewController::kRestoreToast);
    }
}

TEST_F(ScrollViewBadAnswerTest, ABadPurchaseAnswerChangesNothing)
{
    auto info = chapterJSON(4);
    info["auth_access"] = "1";
    info["txt_url"] = textURL(4);
    const auto sound = test::FakeAnswer::success(
        {{"chapter_info", info},
         {"prop_info", {{"rest_qmb", "1"}}},
         {"book_info", {{"book_info", {{"book_id", kBookId}}}, {"mod_time", "1"}, {"is_buy", "0"}}},
         {"shelf_id", "3"}});
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        const test::StoredState before = test::storedState();
        const auto asked = server.requestCount(QMScrollViewController::kBuyChapterPath);
        server.route(QMScrollViewController::kBuyChapterPath, test::spoiled(sound, kind));
        screen->checkAuthAcess(screen->catalogueArray()[3], false);
        ASSERT_TRUE(waitFor([&] { return server.requestCount(QMScrollViewController::kBuyChapterPath) > asked; }));
        pass(1);
        expectUnchanged(before);
    }
}

} // namespace
