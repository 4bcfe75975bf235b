// The community's records from server dictionaries: one table of dictionaries, each
// read by initWithDict and by the mapper, which must agree; numbers, JSON null, "null"
// and "(null)", a missing or non-dictionary "reader_info", reply lists, and values
// that are no dictionary at all.
#include "community/QMAttentionModel.h"
#include "community/QMBBSComment.h"
#include "community/QMBBSModel.h"
#include "community/QMComment.h"
#include "community/QMReviewComment.h"
#include "core/model/QMReView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nlohmann::json;

struct Case {
    const char* name;
    json dict;
    // What the text under "like_amount" / "comment_content" / ... reads as.
    std::string text;
    // The author's id and name.
    std::string readerId;
    std::string readerName;
};

// The value `v` under every free-text key of every record, sound ids, counts and
// flags beside it, and a reader summary `reader`.
json dictWith(const json& v, const json& reader)
{
    json dict = {{"review_id", "9101"}, {"review_content", v}, {"like_amount", "4"}, {"is_like", "1"},
                 {"bbs_id", "9201"},    {"bbs_title", v},      {"bbs_content", v}, {"replytime", v},
                 {"comment_id", "9301"}, {"comment_content", v}, {"reply_id", "9401"}, {"reply_content", v},
                 {"ctime", v},     {"rank", v},           {"last_dynamic_type", v}, {"last_dynamic_ctime", v}};
    if (!reader.is_discarded()) dict["reader_info"] = reader;
    return dict;
}

const json kAuthor = {{"reader_id", "7"}, {"reader_name", "小七"}, {"gender", "1"}, {"vip_lv", 3}};

std::vector<Case> cases()
{
    return {
        {"Text", dictWith("好书", kAuthor), "好书", "7", "小七"},
        {"Number", dictWith(12, kAuthor), "12", "7", "小七"},
        {"Null", dictWith(nullptr, kAuthor), "", "7", "小七"},
        {"NullText", dictWith("null", kAuthor), "", "7", "小七"},
        {"ParenNullText", dictWith("(null)", kAuthor), "", "7", "小七"},
        {"NoReader", dictWith("好书", json(json::value_t::discarded)), "好书", "", ""},
        {"ReaderNotADictionary", dictWith("好书", json::array({1, 2})), "好书", "", ""},
        {"ReaderAText", dictWith("好书", "7"), "好书", "", ""},
        {"ReaderNull", dictWith("好书", nullptr), "好书", "", ""},
        {"NoKeysAtAll", json::object(), "", "", ""},
    };
}

TEST(QMCommunityRecordsTest, EveryRecordReadsTheTableAndTheMapperAgrees)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QMReView review(c.dict);
        EXPECT_EQ(review.review_content, c.text);
        EXPECT_EQ(review.like_amount, c.dict.empty() ? "" : "4");
        EXPECT_EQ(review.is_like, c.dict.empty() ? "" : "1");
        EXPECT_EQ(review.review_id, c.dict.empty() ? "" : "9101");
        EXPECT_EQ(review.book_id, "") << "a missing key is the empty text";
        ASSERT_TRUE(review.reader);
        EXPECT_EQ(review.reader->reader_id, c.readerId);
        EXPECT_EQ(review.reader->reader_name, c.readerName);

        const QMBBSModel post(c.dict);
        EXPECT_EQ(post.bbs_title, c.text);
        EXPECT_EQ(post.replytime, c.text);
        ASSERT_TRUE(post.reader);
        EXPECT_EQ(post.reader->reader_id, c.readerId);

        const QMComment comment(c.dict);
        EXPECT_EQ(comment.comment_content, c.text);
        EXPECT_EQ(comment.ctime, c.text);
        EXPECT_EQ(comment.comment_id, c.dict.empty() ? "" : "9301");
        ASSERT_TRUE(comment.reader);
        EXPECT_EQ(comment.reader->reader_name, c.readerName);
        const QMBBSComment bbsComment(c.dict);
        EXPECT_EQ(bbsComment.rank, c.text);
        EXPECT_EQ(bbsComment.reader->reader_id, c.readerId);

        const QMReviewComment reply(c.dict);
        EXPECT_EQ(reply.reply_content, c.text);
        EXPECT_EQ(reply.reply_id, c.dict.empty() ? "" : "9401");
        ASSERT_TRUE(reply.replyModel && reply.olderModel);
        EXPECT_EQ(reply.replyModel->reader_id, c.readerId);
        EXPECT_EQ(reply.olderModel->reader_id, "") << "no \"old_reader_info\" in the table";

        const QMAttentionModel row(c.dict);
        EXPECT_EQ(row.last_dynamic_type, c.text);
        EXPECT_EQ(row.readerModel->reader_id, c.readerId);

        // The mapper builds the same records from the same field lists.
        auto mapped = QMReView::modelWithJSON(c.dict);
        ASSERT_TRUE(mapped);
        EXPECT_EQ(mapped->archiveObject(), review.archiveObject());
        EXPECT_EQ(QMBBSModel::modelWithJSON(c.dict)->archiveObject(), post.archiveObject());
        EXPECT_EQ(QMComment::modelWithJSON(c.dict)->archiveObject(), comment.archiveObject());
        EXPECT_EQ(QMBBSComment::modelWithJSON(c.dict)->archiveObject(), bbsComment.archiveObject());
        EXPECT_EQ(QMReviewComment::modelWithJSON(c.dict)->archiveObject(), reply.archiveObject());
    }
    // The number 3 of the summary reads as its text.
    EXPECT_EQ(QMReView(cases()[0].dict).reader->vip_lv, "3");
}

TEST(QMCommunityRecordsTest, ValuesThatAreNoDictionaryGiveEmptyRecordsOrNone)
{
    for (const json& bad : {json(), json(5), json("review"), json::array({json::object()})}) {
        SCOPED_TRACE(bad.dump());
        const QMReView review(bad);
        EXPECT_EQ(review.review_id, "");
        ASSERT_TRUE(review.reader);
        EXPECT_EQ(review.reader->reader_name, "");
        EXPECT_EQ(QMBBSModel(bad).bbs_title, "");
        EXPECT_FALSE(QMReView::modelWithJSON(bad));
        EXPECT_FALSE(QMBBSModel::modelWithJSON(bad));
        EXPECT_FALSE(QMComment::commentWithReplies(bad));
        EXPECT_FALSE(QMBBSComment::commentWithReplies(bad));
        EXPECT_TRUE(QMReviewComment::repliesWithList(bad).empty() || bad.is_array());
    }
}

TEST(QMCommunityRecordsTest, ACommentTakesItsRepliesFromItsOwnKindOfList)
{
    json replies = json::array();
    for (int i = 1; i <= 5; ++i)
        replies.push_back({{"reply_id", std::to_string(i)},
                           {"comment_id", "9301"},
                           {"reply_content", "回复" + std::to_string(i)},
                           {"reader_info", {{"reader_id", std::to_string(900 + i)}, {"reader_name", "甲"}}},
                           {"old_reader_info", {{"reader_id", "900"}, {"reader_name", "乙"}}}});
    // A damaged element is left out; the rest keep the server's order.
    json damaged = replies;
    damaged.insert(damaged.begin() + 2, "not a reply");
    damaged.push_back(nullptr);

    const json review = {{"comment_id", "9301"}, {"review_comment_reply_list", damaged}, {"bbs_comment_reply_list", json::array()}};
    auto comment = QMComment::commentWithReplies(review);
    ASSERT_TRUE(comment);
    ASSERT_EQ(comment->replyArray.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(comment->replyArray[i]->reply_id, std::to_string(i + 1));
    EXPECT_EQ(comment->replyArray[0]->replyText(), "回复乙: 回复1");
    EXPECT_EQ(comment->replyArray[0]->comment_id, "9301");
    // A post's comment reads its own list, not the review's.
    auto onPost = QMBBSComment::commentWithReplies(review);
    ASSERT_TRUE(onPost);
    EXPECT_TRUE(onPost->replyArray.empty());
    const json post = {{"comment_id", "9302"}, {"bbs_comment_reply_list", replies}};
    EXPECT_EQ(QMBBSComment::commentWithReplies(post)->replyArray.size(), 5u);

    // No list, a list that is no list: no replies. Refilling a comment empties its replies.
    EXPECT_TRUE(QMComment::commentWithReplies(json{{"comment_id", "9303"}})->replyArray.empty());
    EXPECT_TRUE(QMComment::commentWithReplies(json{{"review_comment_reply_list", "x"}})->replyArray.empty());
    comment->setPropertyWithDict(review);
    EXPECT_TRUE(comment->replyArray.empty());

    // An answered reader without a name leaves nothing between "回复" and the colon.
    EXPECT_EQ(QMReviewComment(json{{"reply_content", "好"}}).replyText(), "回复: 好");
}

// Every id of every comment record, and the reader of a follow-list row, against its
// kind: a bad one makes no record (and so no row, reply or request keyed by it) and
// reads as no id; a sound one is taken.
TEST(QMCommunityRecordsTest, AnIdNotOfItsKindMakesNoRecord)
{
    using Read = std::function<std::string(const json&)>;
    using Taken = std::function<bool(const json&)>;
    const auto text = [](const std::optional<std::string>& t) { return t.value_or("<null>"); };
    const struct {
        const char* record;
        const char* path; // "a.b": b of the object under a
        Taken taken;
        Read read;
    } fields[] = {
        {"QMComment", "comment_id", [](const json& d) { return QMComment::modelWithJSON(d) != nullptr; },
         [&](const json& d) { return text(QMComment(d).comment_id); }},
        {"QMComment", "review_id", [](const json& d) { return QMComment::commentWithReplies(d) != nullptr; },
         [&](const json& d) { return text(QMComment(d).review_id); }},
        {"QMComment", "reader_info.reader_id", [](const json& d) { return QMComment::modelWithJSON(d) != nullptr; },
         [&](const json& d) { return text(QMComment(d).reader->reader_id); }},
        {"QMBBSComment", "comment_id", [](const json& d) { return QMBBSComment::modelWithJSON(d) != nullptr; },
         [&](const json& d) { return text(QMBBSComment(d).comment_id); }},
        {"QMBBSComment", "bbs_id", [](const json& d) { return QMBBSComment::commentWithReplies(d) != nullptr; },
         [&](const json& d) { return text(QMBBSComment(d).bbs_id); }},
        {"QMReviewComment", "reply_id", [](const json& d) { return QMReviewComment::modelWithJSON(d) != nullptr; },
         [&](const json& d) { return text(QMReviewComment(d).reply_id); }},
        {"QMReviewComment", "comment_id",
         [](const json& d) { return QMReviewComment::repliesWithList(json::array({d})).size() == 1; },
         [&](const json& d) { return text(QMReviewComment(d).comment_id); }},
        {"QMReviewComment", "old_reader_info.reader_id",
         [](const json& d) { return QMReviewComment::modelWithJSON(d) != nullptr; },
         [&](const json& d) { return text(QMReviewComment(d).olderModel->reader_id); }},
        {"QMBBSModel", "bbs_id", [](const json& d) { return QMBBSModel::modelWithJSON(d) != nullptr; },
         [&](const json& d) { return text(QMBBSModel(d).bbs_id); }},
        {"QMReView", "review_id", [](const json& d) { return QMReView::modelWithJSON(d) != nullptr; },
         [&](const json& d) { return text(QMReView(d).review_id); }},
        {"QMAttentionModel", "reader_info.reader_id", [](const json& d) { return QMAttentionModel().valuesOfTheirKinds(d); },
         [&](const json& d) { return text(QMAttentionModel(d).readerModel->reader_id); }},
    };
    const struct {
        json value;
        const char* read; // nullptr: refused
    } values[] = {
        {"90002", "90002"}, {90002, "90002"}, {"+90002", nullptr}, {"090002", nullptr}, {"90002.0", nullptr},
        {"0x1", nullptr},   {"a/b", nullptr}, {"5/../../x", nullptr}, {"0", nullptr},    {"9223372036854775808", nullptr},
    };
    for (const auto& f : fields) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(f.record) + " " + f.path + " = " + v.value.dump());
            json dict = {{"comment_id", "9301"},
                         {"review_id", "9101"},
                         {"bbs_id", "9201"},
                         {"reply_id", "9401"},
                         {"reader_info", {{"reader_id", "7"}, {"reader_name", "小七"}}},
                         {"old_reader_info", {{"reader_id", "8"}, {"reader_name", "小八"}}}};
            const std::string path = f.path;
            if (const auto dot = path.find('.'); dot != std::string::npos)
                dict[path.substr(0, dot)][path.substr(dot + 1)] = v.value;
            else
                dict[path] = v.value;
            EXPECT_EQ(f.taken(dict), v.read != nullptr);
            EXPECT_EQ(f.read(dict), v.read ? v.read : "");
        }
    }
}

// A list leaves out the replies it cannot key and keeps the others in order; a
// comment with no id at all is still a comment (its id reads as empty).
TEST(QMCommunityRecordsTest, AReplyListLeavesOutTheRepliesOfNoKind)
{
    const auto reply = [](const json& id) {
        return json{{"reply_id", id}, {"comment_id", "9301"}, {"reader_info", {{"reader_id", "7"}}}};
    };
    const auto replies = QMReviewComment::repliesWithList(
        json::array({reply("1"), reply("+2"), reply("3"), reply("a/b"), reply(4)}));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0]->reply_id, "1");
    EXPECT_EQ(replies[1]->reply_id, "3");
    EXPECT_EQ(replies[2]->reply_id, "4");
    auto bare = QMComment::modelWithJSON(json{{"comment_content", "好"}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->comment_id, "");
}

} // namespace
