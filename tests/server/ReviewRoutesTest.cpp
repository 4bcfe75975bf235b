// The demo server's review and post detail calls straight through DemoService: the
// seeded reviews and posts with comments over several pages, the first replies under
// each comment and the whole reply list, praise and step-on, the posting gate the
// server keeps, unknown ids and the login.
#include "server/ReviewStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using nlohmann::json;
using server::Envelope;
using server::ReviewStore;

namespace {

// Sends review and post requests through the service as a logged-in reader and checks the code,
// the tip and the data that come back. Reviews and posts follow the same pattern under different
// paths and keys, so several tests try both. The posting routes refuse these readers, so tests
// that need new comments or reviews write to a ReviewStore directly. The later tests add a book
// from the library and page through its reviews. The ids used are fixed by the seeding, and a
// change there has to be followed here.
class ReviewRoutesTest : public test::DemoServiceTest {
protected:
    std::string firstReviewId() const
    {
        return std::to_string(9100); // the first book's review with comments
    }

    Envelope call(const char* path, const Fields& me, const Fields& more)
    {
        return service->handle(path, with(me, more));
    }
};

TEST_F(ReviewRoutesTest, AReviewsCommentsComeInPagesWithTheirFirstReplies)
{
    const auto me = login("device-1");
    std::vector<size_t> sizes;
    json first;
    // Pages count from zero. The last one lies past the end and must still succeed with an empty
    // list: 25 comments at ten a page give 10, 10, 5 and 0.
    for (const char* page : {"0", "1", "2", "3"}) {
        const Envelope reply =
            call("book/get_review_comment_list", me, {{"review_id", firstReviewId()}, {"page", page}, {"count", "10"}});
        ASSERT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        EXPECT_EQ(reply.data["review_info"].value("review_id", ""), firstReviewId());
        // The amount is the review's total and stays the same on each page, whatever number of
        // comments that page carries.
        EXPECT_EQ(reply.data["review_info"].value("comment_amount", ""), std::to_string(ReviewStore::kSeededComments));
        EXPECT_FALSE(reply.data["review_info"]["reader_info"].value("reader_name", "").empty());
        sizes.push_back(reply.data["review_comment_list"].size());
        // Only page 0 fills this, since it is no longer null afterwards. The test also keeps the
        // empty last page from being indexed.
        if (first.is_null()) first = reply.data["review_comment_list"][0];
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 5, 0}));
    // The first comment has more than ten replies: three come with the list, all with
    // the reply list, ten a page.
    ASSERT_EQ(first["review_comment_reply_list"].size(), 3u);
    EXPECT_FALSE(first["review_comment_reply_list"][0]["old_reader_info"].value("reader_name", "").empty());
    const std::string commentId = first.value("comment_id", "");
    const Envelope page0 = call("book/get_review_comment_reply_list", me, {{"comment_id", commentId}, {"page", "0"}, {"count", "10"}});
    const Envelope page1 = call("book/get_review_comment_reply_list", me, {{"comment_id", commentId}, {"page", "1"}, {"count", "10"}});
    EXPECT_EQ(page0.data["review_comment_reply_list"].size(), 10u);
    // This holds while kLongReplies lies between 10 and 20, because a page carries at most the ten
    // asked for.
    EXPECT_EQ(page1.data["review_comment_reply_list"].size(), ReviewStore::kLongReplies - 10);

    // The post and the empty review answer in their own keys.
    const Envelope post = call("bbs/get_bbs_comment_list", me, {{"bbs_id", "9200"}, {"page", "0"}});
    ASSERT_EQ(post.code, kResultCodeSuccess);
    EXPECT_EQ(post.data["bbs_info"].value("bbs_title", ""), "大家最近在读什么？");
    // The request sends no count, so ten is the page size the server falls back to.
    EXPECT_EQ(post.data["bbs_comment_list"].size(), 10u);
    EXPECT_TRUE(post.data["bbs_comment_list"][0].contains("bbs_comment_reply_list"));
    const Envelope empty = call("book/get_review_comment_list", me, {{"review_id", "9101"}, {"page", "0"}});
    EXPECT_TRUE(empty.data["review_comment_list"].empty());
}

TEST_F(ReviewRoutesTest, PraiseAndStepOnAnswerTheNewRecord)
{
    const auto me = login("device-1");
    const auto other = login("device-2");
    Envelope reply = call("book/like_review", me, {{"review_id", firstReviewId()}});
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    EXPECT_EQ(reply.data["review_info"].value("like_amount", ""), "1");
    EXPECT_EQ(reply.data["review_info"].value("is_like", ""), "1");
    reply = call("book/like_review", me, {{"review_id", firstReviewId()}});
    EXPECT_EQ(reply.data["review_info"].value("like_amount", ""), "1") << "praising again changes nothing";
    reply = call("book/unlike_review", other, {{"review_id", firstReviewId()}});
    EXPECT_EQ(reply.data["review_info"].value("unlike_amount", ""), "1");
    // The amounts are shared by all readers, but is_like depends on who asks: the first reader's
    // praise must not show as this reader's own.
    EXPECT_EQ(reply.data["review_info"].value("is_like", ""), "0") << "as the other reader sees it";
    reply = call("bbs/like_bbs", me, {{"bbs_id", "9201"}});
    EXPECT_EQ(reply.data["bbs_info"].value("like_amount", ""), "1");
    EXPECT_NE(call("bbs/like_bbs", me, {{"bbs_id", firstReviewId()}}).code, kResultCodeSuccess) << "a review is no post";
}

TEST_F(ReviewRoutesTest, UnboundReadersMayNotPostAndUnknownIdsAreRefused)
{
    const auto me = login("device-1");
    // The four routes that write a comment or a reply, for reviews and for posts, must all stop at
    // the same gate.
    for (const auto& [path, fields] : std::vector<std::pair<const char*, Fields>>{
             {"book/add_review_comment", {{"review_id", firstReviewId()}, {"comment_content", "评论"}}},
             {"bbs/add_bbs_comment", {{"bbs_id", "9200"}, {"comment_content", "评论"}}},
             {"book/add_review_comment_reply", {{"comment_id", "c1"}, {"reply_content", "回复"}}},
             {"bbs/add_bbs_comment_reply", {{"comment_id", "c1"}, {"reply_content", "回复"}}}}) {
        const Envelope reply = call(path, me, fields);
        EXPECT_NE(reply.code, kResultCodeSuccess) << path;
        // Comparing the exact tip shows that the phone binding caused the refusal and not, for
        // instance, an id that was not found.
        EXPECT_EQ(reply.tip, "为了保证您的账号安全，发帖前需要绑定安全手机") << path;
    }
    EXPECT_NE(call("book/get_review_comment_list", me, {{"review_id", "nope"}}).code, kResultCodeSuccess);
    EXPECT_NE(call("book/get_review_comment_reply_list", me, {{"comment_id", "nope"}}).code, kResultCodeSuccess);
    // The review id is valid, so 200100 can only come from the missing login.
    EXPECT_EQ(service->handle("book/get_review_comment_list", {{"review_id", firstReviewId()}}).code, "200100");
}

TEST_F(ReviewRoutesTest, TheStoreAddsCommentsAtTheTopAndRepliesAtTheEnd)
{
    // Calling the store directly passes by the gate in the posting routes, which would refuse
    // these writes.
    ReviewStore store(*service);
    // The flag chooses between reviews (false) and posts (true). The same id 9101 is found here
    // but refused with true at the end of the test.
    const auto comment = store.addComment("9101", false, "90001", "新评论", now);
    ASSERT_TRUE(comment);
    EXPECT_EQ(store.piece("9101", false)->comments.front().commentId, comment->commentId);
    const auto reply = store.addReply(comment->commentId, false, "90002", "", "新回复", now);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->oldAuthorId, "90001") << "a reply naming no one answers the comment's author";
    // The flag has to match the kind of piece the comment hangs on; a known comment id is not
    // enough.
    EXPECT_FALSE(store.addReply(comment->commentId, true, "90002", "", "x", now)) << "a review's comment is no post's";
    EXPECT_FALSE(store.addComment("9101", true, "90001", "x", now));
}

} // namespace

namespace {

// Inherits the login and call helpers and adds the library's first book, which has two seeded
// reviews and lies on a new reader's shelf.
class ReviewListRoutesTest : public ReviewRoutesTest {
protected:
    std::string firstBookId() const { return service->library().books().front().bookId; }
};

TEST_F(ReviewListRoutesTest, ABooksReviewsComeWithTheBookOnPageZeroOnly)
{
    const auto me = login("device-1");
    // This is the service's own store, taken by reference, so reviews added here appear in the
    // answers of the routes.
    auto& reviews = service->areaState<ReviewStore>();
    // Eleven more reviews bring the book to 13, enough to spill over a page of ten and leave
    // three. They all carry the same time, so the newest-first order between them has to come from
    // the order of adding. The numbers run from 0 to 10, which makes 第10篇书评 the first one listed.
    for (int i = 0; i < 11; ++i)
        reviews.addPiece(false, firstBookId(), {}, "w" + std::to_string(i), "第" + std::to_string(i) + "篇书评", now);
    const Envelope page0 = call("book/get_review_list", me, {{"book_id", firstBookId()}, {"page", "0"}, {"count", "10"}});
    ASSERT_EQ(page0.code, kResultCodeSuccess) << page0.tip;
    ASSERT_EQ(page0.data["review_list"].size(), 10u);
    EXPECT_EQ(page0.data["review_list"][0].value("review_content", ""), "第10篇书评") << "newest first";
    EXPECT_EQ(page0.data["book_info"].value("book_id", ""), firstBookId());
    EXPECT_EQ(page0.data["book_info"].value("review_amount", ""), "13") << "two seeded and eleven written";
    EXPECT_TRUE(page0.data["book_info"].contains("last_chapter_info"));
    EXPECT_EQ(page0.data.value("is_inshelf", ""), "1") << "a new reader's shelf starts with the library's first books";
    EXPECT_TRUE(page0.data.contains("up_reader_info"));

    const Envelope page1 = call("book/get_review_list", me, {{"book_id", firstBookId()}, {"page", "1"}, {"count", "10"}});
    EXPECT_EQ(page1.data["review_list"].size(), 3u);
    EXPECT_FALSE(page1.data.contains("book_info"));
    const Envelope past = call("book/get_review_list", me, {{"book_id", firstBookId()}, {"page", "5"}});
    EXPECT_TRUE(past.data["review_list"].empty());

    EXPECT_EQ(call("book/get_review_list", me, {{"book_id", "no-such-book"}, {"page", "0"}}).code, "320001");
    const Envelope support = call("book/get_book_operate_list", me, {{"book_id", firstBookId()}, {"page", "0"}, {"count", "4"}});
    ASSERT_EQ(support.code, kResultCodeSuccess);
    // An empty array passes too: the answer must hold a list even when there is nothing to show.
    EXPECT_TRUE(support.data["consume_list"].is_array());
    EXPECT_NE(call("book/get_book_operate_list", me, {{"book_id", "no-such-book"}}).code, kResultCodeSuccess);
    // The last book stands for one that is not on the shelf, which needs a library larger than the
    // shelf a new reader starts with.
    const std::string last = service->library().books().back().bookId;
    EXPECT_EQ(call("book/get_review_list", me, {{"book_id", last}, {"page", "0"}}).data.value("is_inshelf", ""), "0");
}

TEST_F(ReviewListRoutesTest, NewReviewsAndPostsMeetTheGateTheServerKeeps)
{
    const auto me = login("device-1");
    const Envelope review =
        call("book/add_review", me, {{"book_id", firstBookId()}, {"review_content", "四个字的书评"}});
    EXPECT_EQ(review.code, "300033");
    EXPECT_EQ(review.tip, "为了保证您的账号安全，发帖前需要绑定安全手机");
    const Envelope post =
        call("bbs/add_bbs", me, {{"bbs_type", "1"}, {"bbs_title", "标题四字"}, {"bbs_content", "正文四字"}});
    EXPECT_EQ(post.code, "300033");
    // The list is read after both refusals, so a review stored in spite of the error code would
    // raise the amount above the two seeded ones.
    const Envelope list = call("book/get_review_list", me, {{"book_id", firstBookId()}, {"page", "0"}});
    EXPECT_EQ(list.data["book_info"].value("review_amount", ""), "2") << "nothing was added";
    EXPECT_NE(service->handle("book/add_review", {{"book_id", firstBookId()}, {"review_content", "四个字的"}}).code,
              kResultCodeSuccess)
        << "a login is needed";
}

} // namespace

// The seeded reviews read as readers wrote them: no sentence said twice, in one review
// or across them, and each seeded book's first review long enough to fold.
TEST_F(ReviewListRoutesTest, SeededReviewsNeverRepeatASentence)
{
    const auto me = login("device-1");
    // One set serves all the books, so a sentence repeated in another review or under another book
    // is caught as well.
    std::set<std::string> sentences;
    const auto& books = service->library().books();
    // The second bound keeps the index valid if the library holds fewer books than are meant to be
    // seeded.
    for (size_t b = 0; b < ReviewStore::kSeededBooks && b < books.size(); ++b) {
        const Envelope reply = call("book/get_review_list", me, {{"book_id", books[b].bookId}, {"page", "0"}, {"count", "10"}});
        ASSERT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        size_t longest = 0;
        for (const auto& review : reply.data["review_list"]) {
            const std::string text = review.value("review_content", "");
            longest = std::max(longest, text.size());
            // The loop has no step of its own; the body moves from to the end of the sentence it
            // has just read. An empty text is skipped.
            for (size_t from = 0; from < text.size();) {
                size_t end = text.find("。", from);
                // Offsets are in bytes, and the full stop takes three in UTF-8. In 你好。好 it is
                // found at 6, so the first sentence ends at 9 and keeps its stop. No other stop
                // follows, so the rest runs to the end at 12.
                end = end == std::string::npos ? text.size() : end + std::string("。").size();
                // insert reports false in second when the sentence is already in the set, and the
                // message then shows the repeated sentence.
                EXPECT_TRUE(sentences.insert(text.substr(from, end - from)).second) << text.substr(from, end - from);
                from = end;
            }
        }
        // size() counts bytes and a Chinese character takes three in UTF-8, so 150 characters are
        // 450 bytes. The longest review is measured, so one long review per book is enough.
        EXPECT_GT(longest, 150u * 3) << "a review of more than 150 characters folds";
    }
}
