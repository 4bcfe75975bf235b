// The reader's rows of the bad-answer table: each kind of bad answer to the catalogue
// refresh a reopened book makes (its volume list and a volume's chapter list) and to
// the chapter fetch of a book whose catalogue is stored without texts (no answer
// within the time-out among them). A bad refresh
// leaves the stored chapter on the pages; a bad chapter fetch shows the failed panel,
// whose retry then loads the chapter. Nothing stored changes but what opening a book
// itself writes.
#include "tests/reader/screen/ReaderScreenFixture.h"

#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJChapterFile.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/LoadingFailedView.h"
#include "library/TJCatalogueManager.h"
#include "platform/foundation/Sandbox.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/TJDanmuData.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace readertest {
namespace {

using nlohmann::json;

constexpr const char* kVolumeListPath = "book/get_division_list";
constexpr const char* kChapterListPath = "chapter/get_updated_chapter_by_division_id";
constexpr const char* kChapterTextPath = "chapter/get_chapter_info";
constexpr std::string_view kCountsPath = TJDanmuData::kTsukkomiNumPath;
constexpr std::string_view kShortListPath = TJDanmuData::kShortTsukkomiListPath;

struct ReaderRow {
    const char* path;
    test::BadAnswer kind;
};

class ReaderBadAnswerTest : public ReaderScreenTest {
protected:
    ReaderBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // The catalogue the server gives now: the stored three chapters and a fourth one,
    // newer, so that any part of an answer taken shows.
    static json soundData(const std::string& path, const test::FakeRequest& request)
    {
        if (path == kVolumeListPath)
            return {{"division_list",
                     {{{"division_id", kDivisionId},
                       {"book_id", kBookId},
                       {"division_index", 1},
                       {"division_name", "第1卷"},
                       {"max_update_time", "2024-02-01 10:00:00"},
                       {"max_chapter_index", 4}}}}};
        if (path == kChapterListPath) {
            json fourth = chapterJSON(4);
            fourth["uptime"] = "2024-02-01 10:00:00";
            return {{"max_update_time", "2024-02-01 10:00:00"},
                    {"max_chapter_index", 4},
                    {"chapter_list", {chapterJSON(1), chapterJSON(2), chapterJSON(3), fourth}}};
        }
        if (path == kCountsPath)
            return {{"tsukkomi_num_info",
                     {{{"paragraph_index", "1"}, {"tsukkomi_num", "2"}}, {{"paragraph_index", "3"}, {"tsukkomi_num", "1"}}}}};
        if (path == kShortListPath) {
            json list = json::array();
            for (int i = 1; i <= 3; ++i)
                list.push_back({{"A", ""}, {"I", std::to_string(i)}, {"C", "第" + std::to_string(i) + "条弹幕"}, {"G", 1}});
            return {{"total_num", 3}, {"tsukkomi_list", list}};
        }
        const int index = request.field("chapter_id").empty() ? 0 : request.field("chapter_id").back() - '0';
        json info = chapterJSON(index);
        info["txt_content"] = chapterText(index);
        info["txt_content"] = chapterText(index);
        info["author_say"] = "";
        return {{"chapter_info", info}};
    }

    // Every request of `path` answered `kind` of its sound answer.
    void spoil(const std::string& path, const test::BadAnswer& kind)
    {
        server.route(path, [path, kind](const test::FakeRequest& request) {
            return kind.make(soundData(path, request));
        });
    }

    // Opens the book from the shelf, reads until its pages show and leaves: the
    // catalogue and the first chapters are stored.
    void readOnce()
    {
        auto reader = push(shelfBook());
        ASSERT_TRUE(waitForPages(reader));
        passTime(1.5);
        navigation->popViewController(ui::Animated::No);
        passTime(1.5);
        server.clearRequests();
    }

    // Only the catalogue is stored, no chapter text.
    void storeCatalogueOnly()
    {
        bool done = false;
        auto subscription = TJCatalogueManager::refreshCatalogueWithBookId(kBookId).subscribeNext(
            [](const TJCatalogueManager::RefreshEvent&) {}, [&](const sig::Error&) { done = true; }, [&] { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        server.clearRequests();
    }

    // Opens the book from the shelf (or from its catalogue, which refreshes nothing) and
    // waits until it asked `path` and the answers are in; the stored state from before.
    test::StoredState openAsking(const std::string& path, bool fromCatalogue = false)
    {
        const test::StoredState before = test::storedState();
        opened = push(shelfBook(), fromCatalogue);
        EXPECT_TRUE(passTimeUntil([&] { return server.requestCount(path) > 0; }));
        passTime(1.5);
        return before;
    }

    bool failedPanelShown() const { return opened->failedView()->superview() != nullptr; }

    // What opening a book writes whatever the answers (its position, its reading time
    // and record) is no part of the comparison: the catalogue rows and the chapter
    // files are. A sound volume list before a bad answer writes the volume rows again
    // as they were, under new row numbers.
    static test::StoredState comparable(test::StoredState state)
    {
        test::StoredState kept;
        kept.tables["book_chapter"] = state.tables["book_chapter"];
        for (const auto& row : state.tables["division_table"]) {
            json volume = json::parse(row);
            volume.erase("id");
            volume.erase("modelId");
            kept.tables["division_table"].push_back(volume.dump());
        }
        for (auto& [name, bytes] : state.files)
            if (name.find("bookCache") != std::string::npos) kept.files[name] = bytes;
        return kept;
    }
    static void expectUnchanged(const test::StoredState& before)
    {
        const test::StoredState was = comparable(before), is = comparable(test::storedState());
        EXPECT_TRUE(was == is) << "changed: " << test::describeDifference(was, is);
    }

    std::shared_ptr<TJReaderController> opened;
};

// The control rows: sound answers are taken, so the rows below show what a bad one
// leaves undone.
TEST_F(ReaderBadAnswerTest, ASoundRefreshOnReopeningStoresTheNewChapter)
{
    readOnce();
    for (const char* path : {kVolumeListPath, kChapterListPath})
        server.route(path, [path](const test::FakeRequest& request) {
            return test::FakeAnswer::success(soundData(path, request));
        });
    const test::StoredState before = openAsking(kChapterListPath);
    ASSERT_TRUE(waitForPages(opened));
    EXPECT_FALSE(comparable(before) == comparable(test::storedState()));
}

TEST_F(ReaderBadAnswerTest, ASoundChapterFetchStoresTheChapter)
{
    storeCatalogueOnly();
    const test::StoredState before = openAsking(kChapterTextPath);
    ASSERT_TRUE(waitForPages(opened));
    EXPECT_TRUE(TJChapterFile::exists(kBookId, chapterId(1)));
    EXPECT_FALSE(comparable(before) == comparable(test::storedState()));
}

// Opened from the catalogue, as the rows below are.
TEST_F(ReaderBadAnswerTest, SoundBulletCommentAnswersFlyAndAreCounted)
{
    readOnce();
    QMCommonManager::saveBarrageFlag(true);
    for (const std::string& path : {std::string(kCountsPath), std::string(kShortListPath)})
        server.route(path, [path](const test::FakeRequest& request) {
            return test::FakeAnswer::success(soundData(path, request));
        });
    const test::StoredState before = openAsking(std::string(kShortListPath), true);
    ASSERT_TRUE(waitForPages(opened));
    ASSERT_TRUE(opened->danmuManager());
    EXPECT_EQ(opened->danmuManager()->dataArray().size(), 3u);
    EXPECT_EQ(opened->pageController()->danmuDict().count(chapterId(1)), 1u);
    EXPECT_FALSE(comparable(before) == comparable(test::storedState())) << "the chapter's comment total is stored";
}

// A purchase answer whose book or shelf id is no id (0, -1, "NaN", 1e308 ...) still
// buys the chapter asked for, but writes no book row from it: neither a row of that
// id nor the book's own row on that shelf. Nor does it unlock a chapter it names in
// place of the one asked for.
TEST_F(ReaderBadAnswerTest, APurchaseAnswerNamingNoBookOrShelfWritesNoBookRow)
{
    auto stored = shelfBook();
    QMBookDAL::updateCoreModel(*stored);
    auto reader = push(shelfBook());
    ASSERT_TRUE(waitForPages(reader));
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, kBookId);
    struct Case {
        json bookId, shelfId;
        bool written;
    };
    const std::vector<Case> cases = {
        {-1, "9", false},     {0, "9", false},      {"NaN", "9", false},    {1e308, "9", false},  {"-1", "9", false},
        {"1e308", "9", false}, {"", "9", false},     {kBookId, -1, false},   {kBookId, 0, false},  {kBookId, "NaN", false},
        {kBookId, 1e308, false}, {kBookId, "-1", false}, {kBookId, nullptr, false}, {kBookId, "9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookId.dump() + " on " + c.shelfId.dump());
        auto chapter = QMEveryChapter::modelWithJSON(chapterJSON(2));
        chapter->auth_access = "0";
        chapter->is_paid = "1";
        chapter->unit_qmb = "5";
        chapter->read_index = 2;
        QMChapterDAL::updateCoreModel(*chapter);
        QMUserBase::shareInstance()->rest_qmb = "20";
        json info = chapterJSON(2);
        info["auth_access"] = "1";
        json answer = {{"chapter_info", info},
                       {"prop_info", {{"rest_qmb", "15"}}},
                       {"book_info", {{"book_info", {{"book_id", c.bookId}, {"book_name", kBookName}}},
                                      {"mod_time", "1"}, {"is_buy", "0"}}}};
        if (!c.shelfId.is_null()) answer["shelf_id"] = c.shelfId;
        server.route("chapter/buy", test::FakeAnswer::success(answer));
        std::optional<TJBuyResult> result;
        reader->checkChapterBuyPermissions(chapter, true, [&](TJBuyResult r) { result = r; });
        ASSERT_TRUE(driver->waitUntil([&] { return result.has_value(); }, 5));
        EXPECT_EQ(*result, TJBuyResult::Bought);
        EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
        EXPECT_EQ(QMBookDAL::getAllBookInLocal(), std::vector<std::string>{kBookId});
        EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo(kBookId)->is_inshelf_id), c.written ? "9" : "1");
    }

    // An answer about another chapter unlocks the one asked for, not the one it names.
    auto asked = QMEveryChapter::modelWithJSON(chapterJSON(2));
    asked->auth_access = "0";
    asked->read_index = 2;
    QMChapterDAL::updateCoreModel(*asked);
    auto other = QMEveryChapter::modelWithJSON(chapterJSON(3));
    other->auth_access = "0";
    other->read_index = 3;
    QMChapterDAL::updateCoreModel(*other);
    json named = chapterJSON(3);
    named["auth_access"] = "1";
    server.route("chapter/buy", test::FakeAnswer::success({{"chapter_info", named}, {"prop_info", {{"rest_qmb", "15"}}}}));
    QMUserBase::shareInstance()->rest_qmb = "20";
    std::optional<TJBuyResult> result;
    reader->checkChapterBuyPermissions(asked, true, [&](TJBuyResult r) { result = r; });
    ASSERT_TRUE(driver->waitUntil([&] { return result.has_value(); }, 5));
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(2))->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId(3))->auth_access), "0");
}

class ReaderCatalogueBadAnswerTest : public ReaderBadAnswerTest, public ::testing::WithParamInterface<ReaderRow> {};

TEST_P(ReaderCatalogueBadAnswerTest, AReopenedBookShowsItsStoredChapter)
{
    readOnce();
    spoil(GetParam().path, GetParam().kind);
    const test::StoredState before = openAsking(GetParam().path);
    ASSERT_TRUE(waitForPages(opened));
    EXPECT_FALSE(failedPanelShown());
    EXPECT_TRUE(driver->findByText("第1章开篇之句。") || driver->findByText(chapterTitle(1)))
        << ::testing::PrintToString(driver->visibleTexts());
    expectUnchanged(before);
}

class ReaderChapterBadAnswerTest : public ReaderBadAnswerTest, public ::testing::WithParamInterface<test::BadAnswer> {};

TEST_P(ReaderChapterBadAnswerTest, AChapterFetchShowsTheFailedPanelAndItsRetryLoadsTheChapter)
{
    storeCatalogueOnly();
    spoil(kChapterTextPath, GetParam());
    const test::StoredState before = openAsking(kChapterTextPath);
    ASSERT_TRUE(passTimeUntil([&] { return failedPanelShown(); }));
    EXPECT_TRUE(driver->findByText(LoadingFailedView::kRetryText));
    expectUnchanged(before);

    routeBook();
    ASSERT_TRUE(driver->tap(LoadingFailedView::kRetryText));
    ASSERT_TRUE(waitForPages(opened));
}

class ReaderBulletCommentBadAnswerTest : public ReaderBadAnswerTest,
                                         public ::testing::WithParamInterface<ReaderRow> {};

// The other request of the two fails plainly, so that only the bad answer could
// have changed what is stored. The book opens from its catalogue: a catalogue refresh
// would write the chapters' comment totals too, at a time of its own.
TEST_P(ReaderBulletCommentBadAnswerTest, ThePagesShowWithoutCountsOrFlyingComments)
{
    readOnce();
    QMCommonManager::saveBarrageFlag(true);
    spoil(GetParam().path, GetParam().kind);
    const test::StoredState before = openAsking(GetParam().path, true);
    ASSERT_TRUE(waitForPages(opened));
    EXPECT_FALSE(failedPanelShown());
    ASSERT_TRUE(opened->danmuManager()) << "the bullet comments' overlay is there";
    EXPECT_TRUE(opened->danmuManager()->dataArray().empty());
    const auto counts = opened->pageController()->danmuDict().find(chapterId(1));
    EXPECT_TRUE(counts == opened->pageController()->danmuDict().end() || counts->second.empty());
    expectUnchanged(before);
}

std::vector<ReaderRow> catalogueRows()
{
    std::vector<ReaderRow> all;
    for (const char* path : {kVolumeListPath, kChapterListPath})
        for (const auto& kind : test::badAnswers()) all.push_back({path, kind});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReaderCatalogueBadAnswerTest, ::testing::ValuesIn(catalogueRows()),
                         [](const auto& info) {
                             return std::string(info.param.path == std::string(kVolumeListPath) ? "volumeList_"
                                                                                                : "chapterList_")
                                    + info.param.kind.name;
                         });
std::vector<ReaderRow> bulletCommentRows()
{
    std::vector<ReaderRow> all;
    for (const std::string_view path : {kCountsPath, kShortListPath})
        for (const auto& kind : test::badAnswers()) all.push_back({path.data(), kind});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReaderBulletCommentBadAnswerTest, ::testing::ValuesIn(bulletCommentRows()),
                         [](const auto& info) {
                             return std::string(info.param.path == kCountsPath ? "counts_" : "shortList_")
                                    + info.param.kind.name;
                         });
INSTANTIATE_TEST_SUITE_P(Kinds, ReaderChapterBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound envelope about another chapter than the one asked for: its record would be
// written over the asked chapter's row.
test::BadAnswer aboutAnother(const char* name, const char* key, json value)
{
    return {name, [key, value](const json& data) {
                json other = data;
                other["chapter_info"][key] = value;
                return test::FakeAnswer::success(other);
            }};
}

INSTANTIATE_TEST_SUITE_P(OtherRecord, ReaderChapterBadAnswerTest,
                         ::testing::Values(aboutAnother("bookIdAList", "book_id", json::array({1, "x"})),
                                           aboutAnother("anotherBook", "book_id", "b999"),
                                           aboutAnother("noBookId", "book_id", nullptr),
                                           aboutAnother("anotherChapter", "chapter_id", chapterId(2)),
                                           aboutAnother("chapterIdAList", "chapter_id", json::array({1, "x"}))),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace readertest
