// The review and post calls of the demo server: a book's reviews page by page, new
// reviews and posts, a review's or a post's comments
// page by page with their first replies, praise and step-on, comments and replies, and
// every reply of one comment; the discussion areas' post lists and the activity feed. The server is the authority on the posting gate: a
// reader without a bound phone or e-mail (every device reader of the demo) is refused
// a comment or a reply. The state lives in ReviewStore.
#include "server/DemoRoutes.h"

#include "server/CallFields.h"
#include "server/CommentStore.h"
#include "server/ReviewStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace server {

namespace {

using nlohmann::json;

// The refusal shared by addComment, addReply, addReview and addPost for a reader isBound() turns
// down.
constexpr std::string_view kCodeNotBound = "300033";
constexpr std::string_view kTipNotBound = "为了保证您的账号安全，发帖前需要绑定安全手机";
// Replies shown under each comment of a list page: enough to tell "查看更多回复".
constexpr size_t kListedReplies = 3;

// Pages count from 0: page 2 with a count of 10 covers the entries 20 to 29.
int64_t requestedPage(const DemoService::Call& call) { return shortNumberField(call, "page", 0); }
// The lower bound of 1 keeps a page from being empty by request: a count of 0 is served as 1.
int64_t requestedCount(const DemoService::Call& call) { return std::clamp<int64_t>(shortNumberField(call, "count", kDefaultPageCount), 1, kMaxPageCount); }

// A reader communityReaderInfo knows nothing of is still sent as an object with the id and an
// empty name, so "reader_info" is never missing from an answer.
json readerInfo(DemoService& service, const std::string& readerId, const std::string& viewerId)
{
    return communityReaderInfo(service, readerId, viewerId).value_or(json{{"reader_id", readerId}, {"reader_name", ""}});
}

// One piece as the viewer sees it: "is_like" and "is_unlike" depend on `viewerId`, the amounts do
// not. The shared keys come first, then those of a post or of a review.
json pieceInfo(DemoService& service, const DemoPiece& piece, const std::string& viewerId)
{
    json info = {{"comment_amount", std::to_string(piece.comments.size())},
                 {"ctime", piece.ctime},
                 {"is_like", piece.likedBy.count(viewerId) ? "1" : "0"},
                 {"is_unlike", piece.unlikedBy.count(viewerId) ? "1" : "0"},
                 {"like_amount", std::to_string(piece.likedBy.size())},
                 {"unlike_amount", std::to_string(piece.unlikedBy.size())},
                 {"rank", "0"},
                 {"reader_info", readerInfo(service, piece.authorId, viewerId)}};
    if (piece.isPost) {
        info["bbs_id"] = piece.pieceId;
        info["bbs_title"] = piece.title;
        info["bbs_content"] = piece.content;
        // Takes the first comment's time, or the post's own when it has none. postList sorts by
        // the same rule, so change both together or the shown times will not match the order.
        info["replytime"] = piece.comments.empty() ? piece.ctime : piece.comments.front().ctime;
    } else {
        // The book may not be found in the library; the review is then still sent, with an empty
        // book name.
        const DemoBook* book = service.library().book(piece.bookId);
        info["review_id"] = piece.pieceId;
        info["book_id"] = piece.bookId;
        info["book_name"] = book ? book->bookName : std::string();
        info["review_content"] = piece.content;
    }
    return info;
}

// Looks up two readers, the reply's author and its `oldAuthorId`; either one may come back with an
// empty name through readerInfo.
json replyInfo(DemoService& service, const DemoReply& reply, const std::string& viewerId)
{
    return {{"reply_id", reply.replyId},
            {"comment_id", reply.commentId},
            {"reply_content", reply.content},
            {"rank", "0"},
            {"ctime", reply.ctime},
            {"reader_info", readerInfo(service, reply.authorId, viewerId)},
            {"old_reader_info", readerInfo(service, reply.oldAuthorId, viewerId)}};
}

// Carries only the first replies of the comment: of five, three are sent, and the client gets the
// rest through replyList with the comment's id. The keys of the piece id and of the reply list
// depend on `isPost`, the others are common.
json commentInfo(DemoService& service, const DemoPieceComment& comment, bool isPost, const std::string& viewerId)
{
    json replies = json::array();
    for (size_t i = 0; i < comment.replies.size() && i < kListedReplies; ++i)
        replies.push_back(replyInfo(service, comment.replies[i], viewerId));
    json info = {{"comment_id", comment.commentId},
                 {"comment_content", comment.content},
                 {"rank", "0"},
                 {"ctime", comment.ctime},
                 {"reader_info", readerInfo(service, comment.authorId, viewerId)},
                 {isPost ? "bbs_comment_reply_list" : "review_comment_reply_list", replies}};
    info[isPost ? "bbs_id" : "review_id"] = comment.pieceId;
    return info;
}

// Used both to read the piece's id from a call and to write it into an answer, so requests and
// answers keep the same key.
const char* idKey(bool isPost) { return isPost ? "bbs_id" : "review_id"; }
const char* infoKey(bool isPost) { return isPost ? "bbs_info" : "review_info"; }

Envelope notFound(bool isPost)
{
    return Envelope::failure(kCodeNotFound, isPost ? "帖子不存在" : "书评不存在");
}

// The text of a comment or reply, or the refusal.
std::optional<Envelope> badContent(const std::string& content)
{
    // An empty result means the bytes could not be counted as characters, so it has to be tested
    // before the count is read. The limit here is in characters, while badLength counts UTF-16
    // units.
    const auto characters = CommentStore::characterCount(content);
    if (!characters) return Envelope::failure(kCodeBadContent, "内容含有无法识别的字符");
    if (*characters == 0) return Envelope::failure(kCodeBadContent, "请输入内容");
    if (*characters > ReviewStore::kMaxContentCharacters)
        return Envelope::failure(kCodeBadContent, "字数不得超过" + std::to_string(ReviewStore::kMaxContentCharacters) + "个字");
    return std::nullopt;
}

// Device readers have neither a phone nor an e-mail until they bind one: the server
// refuses their posts.
bool isBound(const DemoReader& reader)
{
    return !reader.phone.empty() || !reader.email.empty();
}

// Serves reviews and posts alike; `isPost` picks the store's kind and the keys. With 25 comments,
// page 2 and a count of 10 the loop sends the entries 20 to 24. A page past the end is no failure:
// it gives an empty list beside the piece's information.
Envelope commentList(DemoService& service, const DemoService::Call& call, bool isPost)
{
    const auto piece = service.areaState<ReviewStore>().piece(call.field(idKey(isPost)), isPost);
    if (!piece) return notFound(isPost);
    const std::string& me = call.reader->readerId;
    const int64_t page = requestedPage(call);
    const int64_t count = requestedCount(call);
    json list = json::array();
    for (int64_t i = page * count; i < int64_t(piece->comments.size()) && i < (page + 1) * count; ++i)
        list.push_back(commentInfo(service, piece->comments[size_t(i)], isPost, me));
    return Envelope::success({{infoKey(isPost), pieceInfo(service, *piece, me)},
                              {isPost ? "bbs_comment_list" : "review_comment_list", list}});
}

// Praise and step-on differ only in `like`. The answer is built from the piece the store hands
// back, so it needs no second lookup.
Envelope react(DemoService& service, const DemoService::Call& call, bool isPost, bool like)
{
    const auto piece = service.areaState<ReviewStore>().react(call.field(idKey(isPost)), isPost, call.reader->readerId, like);
    if (!piece) return notFound(isPost);
    return Envelope::success({{infoKey(isPost), pieceInfo(service, *piece, call.reader->readerId)}});
}

// The checks run from the reader to the text to the piece, and nothing is stored until the first
// two have passed. A reader who is not bound gets that refusal even when the text is bad too.
Envelope addComment(DemoService& service, const DemoService::Call& call, bool isPost)
{
    if (!isBound(*call.reader)) return Envelope::failure(kCodeNotBound, kTipNotBound);
    const std::string content = call.field("comment_content");
    if (auto refused = badContent(content)) return *refused;
    const std::string pieceId = call.field(idKey(isPost));
    const auto comment = service.areaState<ReviewStore>().addComment(pieceId, isPost, call.reader->readerId, content, service.now());
    if (!comment) return notFound(isPost);
    // Read after the comment was added, so that "comment_amount" in the answer can count it.
    const auto piece = service.areaState<ReviewStore>().piece(pieceId, isPost);
    return Envelope::success({{infoKey(isPost), pieceInfo(service, *piece, call.reader->readerId)},
                              {"comment_info", commentInfo(service, *comment, isPost, call.reader->readerId)}});
}

// Finds the comment by its own id and the kind of piece, without the piece's id. This is the way
// to the replies commentInfo leaves out.
Envelope replyList(DemoService& service, const DemoService::Call& call, bool isPost)
{
    const auto comment = service.areaState<ReviewStore>().comment(call.field("comment_id"), isPost);
    if (!comment) return Envelope::failure(kCodeNotFound, "评论不存在");
    const int64_t page = requestedPage(call);
    const int64_t count = requestedCount(call);
    json list = json::array();
    for (int64_t i = page * count; i < int64_t(comment->replies.size()) && i < (page + 1) * count; ++i)
        list.push_back(replyInfo(service, comment->replies[size_t(i)], call.reader->readerId));
    return Envelope::success({{isPost ? "bbs_comment_reply_list" : "review_comment_reply_list", list}});
}

// Same gate and text rules as addComment, but the text comes in "reply_content" and the target is
// a comment. "old_reader_id" is passed to the store unchecked by this method, and an empty result
// is answered as a missing comment.
Envelope addReply(DemoService& service, const DemoService::Call& call, bool isPost)
{
    if (!isBound(*call.reader)) return Envelope::failure(kCodeNotBound, kTipNotBound);
    const std::string content = call.field("reply_content");
    if (auto refused = badContent(content)) return *refused;
    const auto reply = service.areaState<ReviewStore>().addReply(call.field("comment_id"), isPost, call.reader->readerId,
                                               call.field("old_reader_id"), content, service.now());
    if (!reply) return Envelope::failure(kCodeNotFound, "评论不存在");
    return Envelope::success({{"reply_info", replyInfo(service, *reply, call.reader->readerId)}});
}

constexpr std::string_view kCodeNoBook = "320001";
// The minimum holds for titles as well as for contents. The tips in addReview and addPost spell
// these limits out as text, so a changed limit needs its tip changed too.
constexpr size_t kMinPieceUnits = 4;
constexpr size_t kMaxPieceUnits = 1000;
constexpr size_t kMaxTitleUnits = 30;

// A text's length as the writers count it (UTF-16 units), or nothing for bytes that
// are no UTF-8.
std::optional<size_t> utf16Units(const std::string& text)
{
    // The loop below judges characters by their first byte alone, which only works on well-formed
    // UTF-8, so malformed text has to leave here.
    if (!CommentStore::characterCount(text)) return std::nullopt;
    size_t units = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a character already counted.
        if ((c & 0xC0) == 0x80) continue;
        // A first byte from 0xF0 up starts a four-byte character, which takes two UTF-16 units;
        // every other character takes one. An "a", a Chinese character of three bytes and an emoji
        // of four give 1 + 1 + 2 = 4. `c` must be unsigned, or the comparison would fail where
        // char is signed.
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Both limits are inclusive: with `most` at 30, lengths of 4 and 30 pass while 3 and 31 are
// refused. One tip serves for too short and too long, so it should name both ends.
std::optional<Envelope> badLength(const std::string& text, size_t most, const std::string& tip)
{
    const auto units = utf16Units(text);
    if (!units) return Envelope::failure(kCodeBadContent, "内容含有无法识别的字符");
    if (*units < kMinPieceUnits || *units > most) return Envelope::failure(kCodeBadContent, tip);
    return std::nullopt;
}

// A book's reviews, ten a page, newest first; page 0 also the book, whether it is on
// the reader's shelves and its uploader.
Envelope reviewList(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNoBook, "书籍不存在");
    const std::string& me = call.reader->readerId;
    // `false` asks the store for reviews, not posts. The whole list is fetched whatever the page,
    // because its last entry is needed for the uploader below.
    const auto reviews = service.areaState<ReviewStore>().pieces(false, book->bookId);
    const int64_t page = requestedPage(call);
    const int64_t count = requestedCount(call);
    json list = json::array();
    for (int64_t i = page * count; i < int64_t(reviews.size()) && i < (page + 1) * count; ++i)
        list.push_back(pieceInfo(service, reviews[size_t(i)], me));
    json answer = {{"review_list", list}};
    // These keys are sent with the first page only, so a client has to keep them while it loads
    // further pages.
    if (page == 0) {
        bool onShelf = false;
        // Looks through all of the reader's shelves; once the book is found the flag stays set, so
        // being on one shelf is enough.
        for (const auto& shelf : call.reader->shelves)
            for (const auto& entry : shelf.books) onShelf = onShelf || entry.bookId == book->bookId;
        answer["book_info"] = service.bookInfo(*book);
        answer["is_inshelf"] = onShelf ? "1" : "0";
        // The list runs newest first, so its last entry is the oldest review, and that review's
        // author is sent as the uploader. Without reviews the key is left out.
        if (!reviews.empty()) answer["up_reader_info"] = readerInfo(service, reviews.back().authorId, me);
    }
    return Envelope::success(answer);
}

// A book's feed of monthly tickets and rewards, newest first, page by page: the same
// as its figures count.
Envelope operateList(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    // A call without a reader is served with an empty viewer id instead of being dereferenced.
    const std::string viewer = call.reader ? call.reader->readerId : std::string();
    const auto feed = bookSupportFeed(service, *book, viewer);
    const int64_t page = requestedPage(call);
    const int64_t count = requestedCount(call);
    json list = json::array();
    // The same window as in the other lists, written as start plus count: page 1 with a count of
    // 10 sends the entries 10 to 19.
    for (int64_t n = page * count; n < int64_t(feed.size()) && n < page * count + count; ++n) list.push_back(feed[size_t(n)]);
    return Envelope::success({{"consume_list", list}});
}

// The book is looked up before the text is checked, so an unknown book is reported first. The
// review is stored under the library's own id for the book, with an empty title.
Envelope addReview(DemoService& service, const DemoService::Call& call)
{
    if (!isBound(*call.reader)) return Envelope::failure(kCodeNotBound, kTipNotBound);
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNoBook, "书籍不存在");
    const std::string content = call.field("review_content");
    if (auto refused = badLength(content, kMaxPieceUnits, "发表的书评应该在4-1000字之间")) return *refused;
    const auto review = service.areaState<ReviewStore>().addPiece(false, book->bookId, {}, call.reader->readerId, content, service.now());
    return Envelope::success({{"review_info", pieceInfo(service, review, call.reader->readerId)}});
}

Envelope addPost(DemoService& service, const DemoService::Call& call)
{
    if (!isBound(*call.reader)) return Envelope::failure(kCodeNotBound, kTipNotBound);
    const std::string type = call.field("bbs_type");
    // Only the two areas postList can show are accepted; a post stored under another type would
    // appear in neither.
    if (type != "1" && type != "2") return Envelope::failure(kCodeBadContent, "讨论区不存在");
    const std::string title = call.field("bbs_title");
    const std::string content = call.field("bbs_content");
    // The title is checked before the content, so when both are bad the reader sees the title's
    // tip.
    if (auto refused = badLength(title, kMaxTitleUnits, "标题应该在4-30字之间")) return *refused;
    if (auto refused = badLength(content, kMaxPieceUnits, "内容应该在4-1000字之间")) return *refused;
    // The counterpart of the call in addReview: `true` makes it a post, the book id stays empty,
    // and the title and the area are filled instead.
    const auto post = service.areaState<ReviewStore>().addPiece(true, {}, title, call.reader->readerId, content, service.now(), type);
    return Envelope::success({{"bbs_info", pieceInfo(service, post, call.reader->readerId)}});
}

// "reader/get_reader_review_list" and "reader/get_reader_bbs_list": the reviews or posts
// a reader wrote, newest first.
Envelope readerPieces(DemoService& service, const DemoService::Call& call, bool isPost)
{
    // "reader_id" names the author, who need not be the caller. The pieces are drawn for the
    // caller, so the praise flags are the caller's own.
    const auto pieces = service.areaState<ReviewStore>().piecesBy(call.field("reader_id"), isPost);
    const int64_t page = requestedPage(call);
    const int64_t count = requestedCount(call);
    json list = json::array();
    for (int64_t i = page * count; i < int64_t(pieces.size()) && i < (page + 1) * count; ++i)
        list.push_back(pieceInfo(service, pieces[size_t(i)], call.reader->readerId));
    return Envelope::success({{isPost ? "bbs_list" : "review_list", list}});
}

// One area's posts ("bbs_type" 1 or 2), a page at a time, in one of three orders:
// "1" newest reply first, "2" newest post first, "3" most comments first.
Envelope postList(DemoService& service, const DemoService::Call& call)
{
    const std::string type = call.field("bbs_type");
    if (type != "1" && type != "2") return Envelope::failure(kCodeBadContent, "讨论区不存在");
    const std::string order = call.field("order");
    std::vector<DemoPiece> posts;
    // Filtering and sorting come before the page is cut, as the entries of a page depend on the
    // order of the whole area.
    for (auto& post : service.areaState<ReviewStore>().pieces(true))
        if (post.bbsType == type) posts.push_back(std::move(post));
    // Only comments count as a reply here; a reply to a comment does not move the post up.
    auto replied = [](const DemoPiece& p) { return p.comments.empty() ? p.ctime : p.comments.front().ctime; };
    std::stable_sort(posts.begin(), posts.end(), [&](const DemoPiece& a, const DemoPiece& b) {
        // Equal comment counts fall through to the last line: posts with 2, 5 and 2 comments come
        // out as the 5 first, then the two others, newest first.
        if (order == "3" && a.comments.size() != b.comments.size()) return a.comments.size() > b.comments.size();
        // Any order but "2" and "3" lands here, so a missing or unknown value sorts like "1". This
        // and the next line need `ctime` values that compare in the order of time.
        if (order != "2" && order != "3" && replied(a) != replied(b)) return replied(a) > replied(b);
        return a.ctime > b.ctime;
    });
    const int64_t page = requestedPage(call);
    const int64_t count = requestedCount(call);
    json list = json::array();
    for (int64_t i = page * count; i < int64_t(posts.size()) && i < (page + 1) * count; ++i)
        list.push_back(pieceInfo(service, posts[size_t(i)], call.reader->readerId));
    return Envelope::success({{"bbs_list", list}});
}

// The activity feed, a page at a time (see communityFeed).
Envelope dynamicList(DemoService& service, const DemoService::Call& call)
{
    // The feed is built anew for each call, so a piece added between two requests shifts the later
    // pages by one entry.
    const std::string& me = call.reader->readerId;
    const auto feed = communityFeed(service);
    const int64_t page = requestedPage(call);
    const int64_t count = requestedCount(call);
    auto& reviews = service.areaState<ReviewStore>();
    json list = json::array();
    for (int64_t i = page * count; i < int64_t(feed.size()) && i < (page + 1) * count; ++i) {
        const DemoFeedEntry& entry = feed[size_t(i)];
        const DemoBook* book = service.library().book(entry.bookId);
        if (entry.type == "tsukkomi") {
            const auto comment = service.areaState<CommentStore>().comment(entry.tsukkomiId);
            // The page is cut from the feed before this check, so a skipped entry is not replaced
            // and the page may hold fewer items than asked for. Clients should not take a short
            // page for the last one.
            if (!comment || !book) continue;
            list.push_back({{"dynamic_type", "tsukkomi"},
                            {"tsukkomi_info", tsukkomiInfo(service, *comment, me)},
                            {"book_info", service.bookInfo(*book)}});
            continue;
        }
        // A feed entry that is no paragraph comment is a post or a review. Its type goes out
        // unchanged as "dynamic_type", and the piece's key follows from `isPost`.
        const bool isPost = entry.type == "bbs";
        const auto piece = reviews.piece(entry.pieceId, isPost);
        if (!piece) continue;
        json item = {{"dynamic_type", entry.type}, {infoKey(isPost), pieceInfo(service, *piece, me)}};
        // communityFeed gives posts an empty book id, so "book_info" is meant for reviews and is
        // added only when the library finds the book.
        if (book) item["book_info"] = service.bookInfo(*book);
        list.push_back(std::move(item));
    }
    return Envelope::success({{"dynamic_list", list}});
}

// Binds the kind of piece at compile time. Each use is a plain function with the two parameters a
// route's handler takes, so one method can serve a review path and a post path.
template <Envelope (*F)(DemoService&, const DemoService::Call&, bool), bool IsPost>
Envelope mode(DemoService& service, const DemoService::Call& call)
{
    return F(service, call, IsPost);
}

// Does the same for react, which needs two flags and so does not fit mode().
template <bool IsPost, bool Like>
Envelope reaction(DemoService& service, const DemoService::Call& call)
{
    return react(service, call, IsPost, Like);
}

} // namespace

// The reviews, posts and paragraph comments of the community (each reader's newest
// paragraph comment), newest first whatever their kind: what the community did lately.
std::vector<DemoFeedEntry> communityFeed(DemoService& service)
{
    std::vector<DemoFeedEntry> feed;
    auto& reviews = service.areaState<ReviewStore>();
    // Reviews are gathered book by book, so only those of books in the library enter the feed.
    // Paragraph comments are held to the same rule by the check further down; posts belong to no
    // book and all enter.
    for (const auto& book : service.library().books())
        for (const auto& review : reviews.pieces(false, book.bookId))
            feed.push_back({"review", review.ctime, review.authorId, review.pieceId, book.bookId, {}});
    for (const auto& post : reviews.pieces(true)) feed.push_back({"bbs", post.ctime, post.authorId, post.pieceId, {}, {}});
    for (const auto& comment : service.areaState<CommentStore>().latestCommentOfEachAuthor())
        if (service.library().book(comment.bookId))
            feed.push_back({"tsukkomi", comment.ctime, comment.authorId, {}, comment.bookId, comment.tsukkomiId});
    // Being stable, the sort leaves entries of the same time in the order they were gathered:
    // reviews, then posts, then paragraph comments.
    std::stable_sort(feed.begin(), feed.end(), [](const DemoFeedEntry& a, const DemoFeedEntry& b) { return a.ctime > b.ctime; });
    return feed;
}

// The feed runs newest first, so the first entry by this reader is the latest one; a reader with
// none gets nothing. The whole feed is built for one answer, so calling this for many readers
// repeats that work.
std::optional<DemoFeedEntry> latestAction(DemoService& service, const std::string& readerId)
{
    for (auto& entry : communityFeed(service))
        if (entry.authorId == readerId) return std::move(entry);
    return std::nullopt;
}

// All of these require a login, and the handlers depend on it: except for operateList they use
// `call.reader` without testing it. A route opened to callers without a login needs that test
// first.
std::vector<DemoService::Route> reviewRoutes()
{
    using L = DemoService::Login;
    return {
        {"book/get_review_list", L::Required, &reviewList},
        {"book/add_review", L::Required, &addReview},
        {"book/get_book_operate_list", L::Required, &operateList},
        {"bbs/add_bbs", L::Required, &addPost},
        {"bbs/get_bbs_list", L::Required, &postList},
        {"reader/get_dynamic_list", L::Required, &dynamicList},
        {"book/get_review_comment_list", L::Required, &mode<commentList, false>},
        {"bbs/get_bbs_comment_list", L::Required, &mode<commentList, true>},
        {"book/like_review", L::Required, &reaction<false, true>},
        {"book/unlike_review", L::Required, &reaction<false, false>},
        {"bbs/like_bbs", L::Required, &reaction<true, true>},
        {"bbs/unlike_bbs", L::Required, &reaction<true, false>},
        {"book/add_review_comment", L::Required, &mode<addComment, false>},
        {"bbs/add_bbs_comment", L::Required, &mode<addComment, true>},
        {"book/get_review_comment_reply_list", L::Required, &mode<replyList, false>},
        {"bbs/get_bbs_comment_reply_list", L::Required, &mode<replyList, true>},
        {"book/add_review_comment_reply", L::Required, &mode<addReply, false>},
        {"bbs/add_bbs_comment_reply", L::Required, &mode<addReply, true>},
        {"reader/get_reader_review_list", L::Required, &mode<readerPieces, false>},
        {"reader/get_reader_bbs_list", L::Required, &mode<readerPieces, true>},
    };
}

} // namespace server
