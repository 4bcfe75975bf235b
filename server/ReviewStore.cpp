#include "server/ReviewStore.h"

#include "server/CommentStore.h"

#include <algorithm>

namespace server {

namespace {

constexpr const char* kReviewTexts[] = {
    "读完第一卷，文字干净，节奏舒缓，适合睡前慢慢看。",
    "开头有些慢，但越往后越有味道，推荐给喜欢古典意境的朋友。",
};
constexpr const char* kCommentTexts[] = {
    "同意楼主的看法", "写得很中肯", "我也是这么觉得的", "第二卷更精彩", "收藏了，慢慢看",
    "说到心坎里了", "有不同意见，不过尊重", "这本书值得一读",
};
constexpr const char* kReplyTexts[] = {"对，就是这样", "哈哈有同感", "我再去读一遍", "说得好"};
constexpr const char* kPostTitles[] = {"今天读到一段好文字", "推荐一本冷门好书", "聊聊最喜欢的配角", "有没有一起追更的"};
constexpr const char* kHelpTitles[] = {"书荒求推荐", "求一本温暖的小说", "有类似的书吗", "求完结好书"};

} // namespace

ReviewStore::ReviewStore(DemoService& service)
{
    seed(service);
}

void ReviewStore::seed(const DemoService& service)
{
    const auto& readers = CommentStore::demoReaders();
    const int64_t now = service.now();
    auto who = [&](size_t i) { return std::string(readers[i % readers.size()].readerId); };
    auto time = [&](int64_t minutesAgo) { return DemoLibrary::timeText(now - minutesAgo * 60); };

    // A piece with `count` comments, newest first: the first has kLongReplies replies,
    // every third one three, the second one.
    auto withComments = [&](DemoPiece piece, size_t count) {
        for (size_t c = 0; c < count; ++c) {
            DemoPieceComment comment;
            comment.commentId = std::to_string(nextId_++);
            comment.pieceId = piece.pieceId;
            comment.content = kCommentTexts[c % std::size(kCommentTexts)];
            comment.authorId = who(c + 1);
            comment.ctime = time(int64_t(10 + c * 30));
            const size_t replies = c == 0 ? kLongReplies : c == 1 ? 1 : c % 3 == 0 ? 3 : 0;
            for (size_t r = 0; r < replies; ++r) {
                DemoReply reply;
                reply.replyId = std::to_string(nextId_++);
                reply.commentId = comment.commentId;
                reply.content = kReplyTexts[r % std::size(kReplyTexts)];
                reply.authorId = who(c + r + 2);
                reply.oldAuthorId = r == 0 ? comment.authorId : who(c + r + 1);
                reply.ctime = time(int64_t(9 + c * 30 - r));
                comment.replies.push_back(std::move(reply));
            }
            piece.comments.push_back(std::move(comment));
        }
        pieces_.push_back(std::move(piece));
    };

    const auto& books = service.library().books();
    for (size_t b = 0; b < books.size() && b < kSeededBooks; ++b) {
        for (size_t k = 0; k < 2; ++k) {
            DemoPiece review;
            review.pieceId = std::to_string(9100 + b * 10 + k);
            review.bookId = books[b].bookId;
            // The first review is long enough to fold behind its fold button.
            review.content = kReviewTexts[k];
            if (k == 0)
                for (int more = 0; more < 6; ++more) review.content += kReviewTexts[more % 2];
            review.authorId = who(b + k);
            review.ctime = time(int64_t(2000 + k * 60));
            withComments(std::move(review), k == 0 ? kSeededComments : 0);
        }
    }
    for (size_t k = 0; k < 2; ++k) {
        DemoPiece post;
        post.pieceId = std::to_string(9200 + k);
        post.isPost = true;
        post.title = k == 0 ? "大家最近在读什么？" : "新人报到";
        post.content = k == 0 ? "来分享一下最近在读的书吧，说说喜欢的理由。" : "刚来，请多关照，有什么好书推荐吗？";
        post.authorId = who(k + 2);
        post.ctime = time(int64_t(3000 + k * 60));
        withComments(std::move(post), k == 0 ? 12 : 0);
    }
    // More than a page of posts in each area, posted an hour apart, with comment counts
    // that put them in another order by replies than by time.
    for (size_t k = 0; k < kSeededAreaPosts * 2; ++k) {
        DemoPiece post;
        const bool help = k % 2 == 1;
        post.pieceId = std::to_string(9210 + k);
        post.isPost = true;
        post.bbsType = help ? "2" : "1";
        post.title = std::string(help ? kHelpTitles[k / 2 % std::size(kHelpTitles)] : kPostTitles[k / 2 % std::size(kPostTitles)]) +
                     "（" + std::to_string(k / 2 + 1) + "）";
        post.content = help ? "求推荐几本好书，最好是已经完结的，谢谢大家！" : "随便聊聊最近读到的好句子，欢迎大家一起来分享。";
        post.authorId = who(k);
        post.ctime = time(int64_t(3200 + k * 60));
        withComments(std::move(post), (k * 7) % 11);
    }
}

DemoPiece* ReviewStore::find(const std::string& pieceId, bool isPost)
{
    for (auto& piece : pieces_)
        if (piece.pieceId == pieceId && piece.isPost == isPost) return &piece;
    return nullptr;
}

DemoPieceComment* ReviewStore::findComment(const std::string& commentId, bool isPost)
{
    for (auto& piece : pieces_) {
        if (piece.isPost != isPost) continue;
        for (auto& comment : piece.comments)
            if (comment.commentId == commentId) return &comment;
    }
    return nullptr;
}

std::optional<DemoPiece> ReviewStore::piece(const std::string& pieceId, bool isPost) const
{
    std::lock_guard lock(mutex_);
    if (auto* found = const_cast<ReviewStore*>(this)->find(pieceId, isPost)) return *found;
    return std::nullopt;
}

std::vector<DemoPiece> ReviewStore::pieces(bool isPost, const std::string& bookId) const
{
    std::lock_guard lock(mutex_);
    std::vector<DemoPiece> found;
    for (const auto& piece : pieces_)
        if (piece.isPost == isPost && (isPost || piece.bookId == bookId)) found.push_back(piece);
    return found;
}

std::vector<DemoPiece> ReviewStore::piecesBy(const std::string& authorId, bool isPost) const
{
    std::lock_guard lock(mutex_);
    std::vector<DemoPiece> found;
    for (const auto& piece : pieces_)
        if (piece.isPost == isPost && piece.authorId == authorId) found.push_back(piece);
    std::stable_sort(found.begin(), found.end(), [](const DemoPiece& a, const DemoPiece& b) { return a.ctime > b.ctime; });
    return found;
}

std::optional<DemoPieceComment> ReviewStore::comment(const std::string& commentId, bool isPost) const
{
    std::lock_guard lock(mutex_);
    if (auto* found = const_cast<ReviewStore*>(this)->findComment(commentId, isPost)) return *found;
    return std::nullopt;
}

std::optional<DemoPiece> ReviewStore::react(const std::string& pieceId, bool isPost, const std::string& readerId, bool like)
{
    std::lock_guard lock(mutex_);
    DemoPiece* piece = find(pieceId, isPost);
    if (!piece) return std::nullopt;
    (like ? piece->likedBy : piece->unlikedBy).insert(readerId);
    return *piece;
}

std::optional<DemoPieceComment> ReviewStore::addComment(const std::string& pieceId, bool isPost,
                                                        const std::string& authorId, const std::string& content,
                                                        int64_t now)
{
    std::lock_guard lock(mutex_);
    DemoPiece* piece = find(pieceId, isPost);
    if (!piece) return std::nullopt;
    DemoPieceComment comment;
    comment.commentId = std::to_string(nextId_++);
    comment.pieceId = pieceId;
    comment.content = content;
    comment.authorId = authorId;
    comment.ctime = DemoLibrary::timeText(now);
    piece->comments.insert(piece->comments.begin(), comment);
    return comment;
}

DemoPiece ReviewStore::addPiece(bool isPost, const std::string& bookId, const std::string& title,
                                const std::string& authorId, const std::string& content, int64_t now,
                                const std::string& bbsType)
{
    std::lock_guard lock(mutex_);
    DemoPiece piece;
    piece.bbsType = bbsType;
    piece.pieceId = std::to_string(nextId_++);
    piece.isPost = isPost;
    piece.bookId = isPost ? std::string() : bookId;
    piece.title = isPost ? title : std::string();
    piece.content = content;
    piece.authorId = authorId;
    piece.ctime = DemoLibrary::timeText(now);
    pieces_.insert(pieces_.begin(), piece);
    return piece;
}

std::optional<DemoReply> ReviewStore::addReply(const std::string& commentId, bool isPost, const std::string& authorId,
                                               const std::string& oldAuthorId, const std::string& content, int64_t now)
{
    std::lock_guard lock(mutex_);
    DemoPieceComment* comment = findComment(commentId, isPost);
    if (!comment) return std::nullopt;
    DemoReply reply;
    reply.replyId = std::to_string(nextId_++);
    reply.commentId = commentId;
    reply.content = content;
    reply.authorId = authorId;
    reply.oldAuthorId = oldAuthorId.empty() ? comment->authorId : oldAuthorId;
    reply.ctime = DemoLibrary::timeText(now);
    comment->replies.push_back(reply);
    return reply;
}

} // namespace server
