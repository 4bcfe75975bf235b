// The homepage tab lists' praise, step-on and reply, one table of kind by action
// against the fake book server: each sends its own path with the row's id and takes
// the row's new record from its own answer key.
#include "frame/comment/QMCommentView.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/TJPersonalIndexController.h"
#include "community/TJSubPersonalIndexController.h"
#include "core/util/QMSafeString.h"
#include "tests/community/CommunityServerFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// One item of a tab list; `likes` marks the record an answer brings.
json homepageRowItem(int kind, int id, const std::string& likes)
{
    // Row ids are a base per kind plus `id`: row 1 is 6001, 7001 or 8001, the ids the case table
    // expects. `likes` must be numeric text, because kind 0 sends its amounts as numbers while
    // reviews and posts send them as strings.
    const json author = {{"reader_id", "9009"}, {"reader_name", "读者9009"}, {"gender", "1"}, {"is_following", "0"}};
    if (kind == 0)
        return {{"tsukkomi_id", std::to_string(6000 + id)},  {"tsukkomi_content", "这一段写得真好"}, {"like_amount", std::stoi(likes)},
                {"unlike_amount", 0}, {"is_like", 0}, {"is_unlike", 0}, {"ctime", "2016-01-01 10:00:00"},
                {"reader_info", author}};
    if (kind == 1)
        return {{"review_id", std::to_string(7000 + id)}, {"review_content", "短评"}, {"like_amount", likes}, {"unlike_amount", "0"},
                {"is_like", "0"}, {"is_unlike", "0"}, {"comment_amount", "0"}, {"ctime", "2016-01-01 10:00:00"},
                {"reader_info", author}};
    return {{"bbs_id", std::to_string(8000 + id)}, {"bbs_title", "帖子标题"}, {"bbs_content", "帖子正文"}, {"like_amount", likes},
            {"unlike_amount", "0"}, {"is_like", "0"}, {"is_unlike", "0"}, {"comment_amount", "0"},
            {"ctime", "2016-01-01 10:00:00"}, {"reader_info", author}};
}

std::string homepageRowLikes(const TJSubPersonalIndexController::Row& row)
{
    // Reads the count from whichever record the row holds. A row with none gives an empty string,
    // which equals no marker, so the wait in the test fails instead of passing by accident.
    if (row.tsukkomi) return std::to_string(row.tsukkomi->like_amount);
    if (row.review) return QMSafeString(row.review->like_amount);
    return row.post ? QMSafeString(row.post->like_amount) : "";
}

using HomepageRowActionsTest = test::CommunityServerFixture;

TEST_F(HomepageRowActionsTest, EachKindAndActionSendsItsPathAndReadsItsAnswerKey)
{
    using Page = TJSubPersonalIndexController;
    using Homepage = QMPersonalIndexViewController;
    const char* listKeys[] = {"tsukkomi_list", "review_list", "bbs_list"};
    const char* listPaths[] = {Page::kTsukkomiListPath, Page::kReviewListPath, Page::kBBSListPath};
    // Both rows of each list start with 1 like, the value row 0 must still have after every
    // action.
    for (int kind = 0; kind < 3; ++kind)
        server.route(listPaths[kind], test::FakeAnswer::success(
                                          {{listKeys[kind], {homepageRowItem(kind, 0, "1"), homepageRowItem(kind, 1, "1")}}}));
    server.route(Homepage::kHomepagePath,
                 test::FakeAnswer::success({{"reader_info", {{"reader_id", "9009"}, {"reader_name", "读者9009"}}},
                                            {"upload_amount", "0"}}));

    enum class Action { Praise, StepOn, Reply };
    // One line per request expected. Paths, id fields and answer keys are written out here, so a
    // change in what the screen sends fails the test. Lines of one kind stand together, because
    // the loop below switches tabs only when it meets a kind whose rows are not loaded yet.
    const struct {
        int kind;
        Action action;
        const char* path;
        const char* idField;
        const char* id; // of row 1
        const char* answerKey;
    } cases[] = {
        {0, Action::Praise, "chapter/like_tsukkomi", "tsukkomi_id", "6001", "tsukkomi_info"},
        {0, Action::StepOn, "chapter/unlike_tsukkomi", "tsukkomi_id", "6001", "tsukkomi_info"},
        {1, Action::Praise, "book/like_review", "review_id", "7001", "review_info"},
        {1, Action::StepOn, "book/unlike_review", "review_id", "7001", "review_info"},
        {1, Action::Reply, "book/add_review_comment", "review_id", "7001", "review_info"},
        {2, Action::Praise, "bbs/like_bbs", "bbs_id", "8001", "bbs_info"},
        {2, Action::StepOn, "bbs/unlike_bbs", "bbs_id", "8001", "bbs_info"},
        {2, Action::Reply, "bbs/add_bbs_comment", "bbs_id", "8001", "bbs_info"},
    };

    auto homepage = Homepage::create();
    homepage->setReader_id("9009");
    homepage->setPersonalType(Homepage::kPersonal);
    navigation->pushViewController(homepage, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(runUntil([&] { return homepage->tabs() != nullptr; }));
    const char* titles[] = {"间贴", "书评", "帖子"};
    // Raised before each use, so the eight cases carry 41 to 48. None equals the starting 1 or an
    // earlier case's number, so a row can reach its marker only through the current answer.
    int marker = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto page = std::dynamic_pointer_cast<Page>(homepage->tabs()->dataArray()[size_t(c.kind)]);
        ASSERT_TRUE(page);
        // True only for the first case of a kind. Kind 0 loads with the homepage and needs no tap;
        // reviews and posts load once their tab is tapped, and later cases find the two rows in
        // place.
        if (page->rows().size() != 2) {
            if (c.kind > 0) {
                ASSERT_TRUE(driver->tap(titles[c.kind]));
            }
            ASSERT_TRUE(runUntil([&] { return page->rows().size() == 2; }));
        }
        // The answer carries the row's new record under its key only.
        const std::string likes = std::to_string(++marker);
        // The marker travels in `like_amount` whatever the action is, so a step-on or a reply is
        // recognised by the same field as a praise.
        server.route(c.path, test::FakeAnswer::success({{c.answerKey, homepageRowItem(c.kind, 1, likes)}}));
        const ui::IndexPath row{0, 1};
        switch (c.action) {
        // Paragraph comments have their own praise and step-on methods; reviews and posts share
        // one pair, which has to pick the path by the page's kind.
        case Action::Praise:
            c.kind == 0 ? page->praiseTheTsukkomiAtindexPath(row) : page->praiseTheCommentAtindexPath(row);
            break;
        case Action::StepOn:
            c.kind == 0 ? page->stepOnTsukkomiAtindexPath(row) : page->stepOnCommentAtindexPath(row);
            break;
        case Action::Reply:
            // A reply takes two steps: this call asks for the composer, and the text written there
            // is what gets sent.
            page->answerUpStairsAtIndexPath(row);
            writeInComposer("说得好");
            break;
        }
        // Waits on the row and not on the request, as the row changes only after the answer has
        // been read from its key. Once it holds, the request has surely been recorded for the
        // checks below.
        ASSERT_TRUE(runUntil([&] { return homepageRowLikes(page->rows()[1]) == likes; }))
            << "the row keeps " << homepageRowLikes(page->rows()[1]);
        const auto sent = server.lastRequestTo(c.path);
        ASSERT_TRUE(sent);
        // Acting on row 1 makes the id telling: a mix-up with the first row would send 6000, 7000
        // or 8000 instead.
        EXPECT_EQ(sent->field(c.idField), c.id);
        if (c.action == Action::Reply) {
            EXPECT_EQ(sent->field("comment_content"), "说得好");
        }
        // Catches an answer written to the wrong row or to both rows.
        EXPECT_EQ(homepageRowLikes(page->rows()[0]), "1") << "the other row stays";
        advance(2); // the reply's toast goes
    }
}

} // namespace
