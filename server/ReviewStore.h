#pragma once
// The demo server's book reviews and discussion posts with their comments and replies,
// and who praised or stepped on each. Made at start from the demo library: the first
// books get a review with comments over several pages (some with three replies, one
// with more than ten) and one without comments, and each discussion area more than a
// page of posts, with different numbers of comments (the first post of the general
// area has comments, the second none). Kept in memory for the server's run. Locks itself; any
// thread.
#include "server/DemoService.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

struct DemoReply {
    std::string replyId;
    std::string commentId;
    std::string content;
    std::string authorId;
    std::string oldAuthorId; // the reader it answers
    std::string ctime;
};

struct DemoPieceComment {
    std::string commentId;
    std::string pieceId; // the review or post
    std::string content;
    std::string authorId;
    std::string ctime;
    std::vector<DemoReply> replies; // oldest first
};

// A review (of a book) or a post (of the discussion area).
struct DemoPiece {
    std::string pieceId;
    bool isPost = false;
    std::string bookId; // reviews
    std::string title;  // posts
    std::string bbsType = "1"; // posts: "1" the general discussion area, "2" the book-famine help area
    std::string content;
    std::string authorId;
    std::string ctime;
    std::set<std::string> likedBy;
    std::set<std::string> unlikedBy;
    std::vector<DemoPieceComment> comments; // newest first
};

class ReviewStore {
public:
    // The longest comment or reply, in characters; the composer has the same limit.
    static constexpr size_t kMaxContentCharacters = 150;
    static constexpr size_t kSeededBooks = 2;
    static constexpr size_t kSeededComments = 25;
    static constexpr size_t kLongReplies = 12;
    // Posts seeded in each discussion area besides the first two of the general area.
    static constexpr size_t kSeededAreaPosts = 11;

    explicit ReviewStore(DemoService& service);

    std::optional<DemoPiece> piece(const std::string& pieceId, bool isPost) const;
    // Every review of a book (newest first), or every post.
    std::vector<DemoPiece> pieces(bool isPost, const std::string& bookId = {}) const;
    std::optional<DemoPieceComment> comment(const std::string& commentId, bool isPost) const;
    // Every review (or post) the reader wrote, newest first.
    std::vector<DemoPiece> piecesBy(const std::string& authorId, bool isPost) const;

    // Marks the piece praised (or stepped on) by the reader; repeating changes nothing.
    std::optional<DemoPiece> react(const std::string& pieceId, bool isPost, const std::string& readerId, bool like);
    // Adds a comment at the top of the piece; the stored comment, or nothing for an
    // unknown piece.
    std::optional<DemoPieceComment> addComment(const std::string& pieceId, bool isPost, const std::string& authorId,
                                               const std::string& content, int64_t now);
    // Adds a review of `bookId` (or a post of area `bbsType`, with its title) at the
    // top; the stored piece.
    DemoPiece addPiece(bool isPost, const std::string& bookId, const std::string& title, const std::string& authorId,
                       const std::string& content, int64_t now, const std::string& bbsType = "1");
    std::optional<DemoReply> addReply(const std::string& commentId, bool isPost, const std::string& authorId,
                                      const std::string& oldAuthorId, const std::string& content, int64_t now);

private:
    DemoPiece* find(const std::string& pieceId, bool isPost);
    DemoPieceComment* findComment(const std::string& commentId, bool isPost);
    void seed(const DemoService& service);

    mutable std::mutex mutex_;
    std::vector<DemoPiece> pieces_;
    // Ids of comments, replies and new pieces: plain ids as the server hands out, above
    // every seeded piece's.
    int64_t nextId_ = 100000;
};

} // namespace server
