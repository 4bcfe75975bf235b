// A reader's works list against the fake book server: both titles with the same
// request, the rows with their newest chapters, a book without one, two entries of one
// book, answers that carry no list, and a row opening the book's detail page.
#include "community/QMUploadViewController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"
#include "tests/community/CommunityServerFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
constexpr const char* kBookListPath = QMUploadViewController::kBookListPath;

// Without a chapterTitle the entry has no last_chapter_info key at all, rather than a null one.
// With one, the chapter_id is derived from the book's id: "101" gives "1001010000101".
json book(const std::string& id, const std::string& name, std::optional<std::string> chapterTitle)
{
    json entry = {{"book_id", id}, {"book_name", name}, {"author_name", "佚名"}, {"category_index", "1"},
                  {"total_click", "0"}, {"description", "简介"}};
    if (chapterTitle)
        entry["last_chapter_info"] = {{"book_id", id}, {"chapter_id", "1001010000" + id}, {"chapter_title", *chapterTitle},
                                      {"uptime", "2016-01-01 10:00:00"}};
    return entry;
}

class QMUploadViewControllerTest : public test::CommunityServerFixture {
protected:
    // Pushes a fresh list and returns it once its request has been answered and its rows are laid
    // out. Reader and role are set before the push, so the screen has them when it loads.
    std::shared_ptr<QMUploadViewController> open(bool isUploader, const std::string& readerId = "909")
    {
        auto works = std::make_shared<QMUploadViewController>();
        works->setReader_id(readerId);
        works->setIsUploader(isUploader);
        // Counted before the push, because an earlier case of a looping test has asked the same
        // path. In the second case asked is 1 and the wait ends at 2; a plain wait for one request
        // would end at once.
        const size_t asked = server.requestCount(kBookListPath);
        navigation->pushViewController(works, ui::Animated::No);
        window->layoutIfNeeded();
        EXPECT_TRUE(runUntil([&] { return server.requestCount(kBookListPath) > asked; }));
        // The count rises when the server gets the request, not when the screen has used the
        // answer, so the answer is waited for too. The second layout then brings the table up to
        // date with it.
        EXPECT_TRUE(settleRequests());
        runUntilIdle();
        window->layoutIfNeeded();
        return works;
    }

    // Null when the table gives no cell there or one of another class, so callers assert the
    // result before they use it.
    static std::shared_ptr<QMOneBookTableViewCell> row(const QMUploadViewController& works, int index)
    {
        return std::dynamic_pointer_cast<QMOneBookTableViewCell>(works.tableView()->cellForRowAtIndexPath({0, index}));
    }
};

TEST_F(QMUploadViewControllerTest, UploadersAndAuthorsGetTheirTitlesWithTheSameRequest)
{
    server.route(kBookListPath, test::FakeAnswer::success({{"book_list", {book("101", "诗集一", "第一章")}}}));
    const struct {
        bool isUploader;
        const char* title;
    } cases[] = {{true, QMUploadViewController::kUploaderTitle}, {false, QMUploadViewController::kAuthorTitle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto works = open(c.isUploader);
        EXPECT_TRUE(driver->expectText(c.title));
        const auto request = server.lastRequestTo(kBookListPath);
        EXPECT_EQ(request->field("reader_id"), "909");
        EXPECT_EQ(request->field("account"), "reader1");
        EXPECT_EQ(request->field("login_token"), "token1");
        // Asserted rather than expected, since the row height below is asked of row 0.
        ASSERT_EQ(works->dataArray().size(), 1u);
        EXPECT_TRUE(driver->expectText("诗集一"));
        EXPECT_DOUBLE_EQ(works->tableView()->rectForRowAtIndexPath({0, 0}).height(), QMOneBookTableViewCell::rowHeight());
        navigation->popViewController(ui::Animated::No);
    }
}

TEST_F(QMUploadViewControllerTest, EveryEntryIsARowEvenWithoutAChapterOrTwiceTheSameBook)
{
    // The last of the four entries is a string, not an object. It must be dropped without taking
    // its neighbours along, which leaves three rows in the order of the answer.
    server.route(kBookListPath, test::FakeAnswer::success({{"book_list",
                                                    {book("101", "诗集一", "旧的一章"), book("102", "诗集二", std::nullopt),
                                                     book("101", "诗集一", "新的一章"), json("not a book")}}}));
    auto works = open(true);
    ASSERT_EQ(works->dataArray().size(), 3u);
    EXPECT_EQ(works->tableView()->numberOfRowsInSection(0), 3);

    // The book without a newest chapter gets a chapter with every text empty.
    const auto& empty = works->chapterDict().at("102");
    ASSERT_TRUE(empty);
    // An unset field would read "x" here and fail, so the texts must be set and empty, not
    // missing.
    EXPECT_EQ(empty->chapter_title.value_or("x"), "");
    EXPECT_EQ(empty->chapter_id.value_or("x"), "");
    auto second = row(*works, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bookNameLabel()->text(), "诗集二");

    // Both rows of the twice-listed book show the later entry's chapter.
    for (int i : {0, 2}) {
        // chapterDict is keyed by book id, so rows 0 and 2, both book 101, share one chapter: the
        // one stored last.
        auto cell = row(*works, i);
        ASSERT_TRUE(cell);
        EXPECT_NE(cell->updateLabel()->text().find("新的一章"), std::string::npos) << cell->updateLabel()->text();
    }
}

TEST_F(QMUploadViewControllerTest, AnswersWithoutAListLeaveItEmpty)
{
    // A braced list of key and value pairs becomes a JSON object, so book_list in the second case
    // is {"book_id": "101"}: present, but of the wrong type.
    const struct {
        const char* name;
        test::FakeAnswer answer;
    } cases[] = {
        {"no list", test::FakeAnswer::success(json::object())},
        {"a list that is no array", test::FakeAnswer::success({{"book_list", {{"book_id", "101"}}}})},
        {"a refused call", test::FakeAnswer::failure("300003", "没有找到")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(kBookListPath, c.answer);
        // open waits for the request and not for a good answer, so it serves the refused call as
        // well.
        auto works = open(false);
        EXPECT_TRUE(works->dataArray().empty());
        EXPECT_EQ(works->tableView()->numberOfRowsInSection(0), 0);
        navigation->popViewController(ui::Animated::No);
    }
}

TEST_F(QMUploadViewControllerTest, ARowOpensTheBooksDetailPage)
{
    // Both books have the same chapter title and differ in id and name. The second is tapped, so a
    // page opened for the first row's book would report 101 and fail.
    server.route(kBookListPath, test::FakeAnswer::success({{"book_list", {book("101", "诗集一", "第一章"), book("102", "诗集二", "第一章")}}}));
    auto works = open(true);
    ASSERT_TRUE(driver->tap("诗集二"));
    advance(1);
    // The cast gives null while the list is still on top, so the assert also proves that the tap
    // pushed a detail page.
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "102");
    navigation->popViewController(ui::Animated::No);
    settleRequests();
}

} // namespace
