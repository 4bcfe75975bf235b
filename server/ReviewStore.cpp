/*
 * Holds reviews and posts together in one vector, told apart by isPost, with each piece owning its
 * comments and each comment its replies. The constructor fills it with sample data; after that
 * every public call takes mutex_, searches the vector from the front and hands out copies, so
 * callers never touch shared state once the lock is gone. Order is mostly kept by position:
 * seeding appends from newer to older, later pieces and comments go in at the front, and replies
 * go at the back. One counter numbers comments, replies and added pieces.
 */
#include "server/ReviewStore.h"

#include "server/CommentStore.h"

#include <algorithm>

namespace server {

namespace {

// Each seeded book's reviews: a long one that folds behind its fold button, its text
// going on sentence after sentence, and a short one.
struct SeededReviews {
    const char* longer;
    const char* shorter;
};
// Matched to books by position: entry 0 goes to the library's first book, whichever that is.
// Neighbouring literals without a comma between them join into one text, so a stray comma would
// shift the fields.
constexpr SeededReviews kReviewTexts[] = {
    {"读完第一卷，文字干净，节奏舒缓，适合睡前慢慢看。选篇不求全，却几乎篇篇耐读，熟悉的名句之外，"
     "还有不少从前没留意过的小诗。每首后面附的注释很克制，只讲字词和背景，不替读者下结论，这一点我很喜欢。"
     "有几首读到一半忍不住念出声来，才发现平仄的起伏本身就是一种音乐。唯一的遗憾是偶尔一页只放一首短诗，"
     "翻得有点快。总的来说适合放在枕边，每晚读两三首，一个月下来心里会安静不少。",
     "选本经典，注释简洁，通勤路上读几首正好。"},
    {"开头有些慢，但越往后越有味道，推荐给喜欢古典意境的朋友。宋诗不像唐诗那样张扬，更多是日常里的一点感触："
     "一场雨、一次送别、一杯淡茶。刚开始我还嫌它说理太多，读到三十几首才慢慢明白，这种平淡恰恰是它的好处。"
     "同一位诗人的作品排在一起，读下来能看出一个人前后心境的变化。建议不要一口气读完，挑个安静的下午，"
     "一首一首地读，读完再回头看看题目，常有新的发现。",
     "有几首以前没读过，意外地喜欢，已经抄在本子上了。"},
};
// Comments on another reader's review or post (nobody comments on their own with these).
constexpr const char* kCommentTexts[] = {
    "同意楼主的看法", "写得很中肯", "我也是这么觉得的", "第二卷更精彩", "收藏了，慢慢看",
    "说到心坎里了", "有不同意见，不过尊重", "这本书值得一读", "楼主的注释读得很细", "看完想去重读一遍",
    "这段评论比书还好看", "被你说动了，加入书架", "我倒觉得开头最好", "枕边书加一", "一起慢慢读",
    "这几首我也背过", "谢谢推荐，刚读完", "原来还有这层意思", "读得好认真", "每晚读两首正合适",
    "同感，越读越静", "第一次注意到这首", "说得太好了", "抄下来了", "慢读才有味道",
};
// Replies in a comment's thread: each thread says each at most once.
constexpr const char* kReplyTexts[] = {
    "对，就是这样", "哈哈有同感", "我再去读一遍", "说得好", "原来如此", "受教了",
    "我也喜欢这一段", "有道理", "回头找来看看", "这个角度没想到", "同去同去", "确实耐读",
    "你也在读这本？", "谢谢指点", "我投了推荐票", "下次一起讨论", "这句我也抄了", "嗯，慢慢品",
    "看法不太一样，不过挺有意思", "被你说服了", "读到深夜了", "好久没读得这么安静", "收藏这条回复", "赞同楼上",
};
// The discussion areas' posts, each with its own title and body: the general area's
// and the book-famine help area's, taking turns from the newest.
struct SeededPost {
    const char* title;
    const char* body;
};
// Entry i becomes seeded post 2 * i, and its help counterpart post 2 * i + 1, so posts of one area
// lie two hours apart: entry 0 is 3200 minutes old, entry 1 is 3320.
constexpr SeededPost kGeneralPosts[] = {
    {"今天读到一段好文字", "睡前翻到“海内存知己，天涯若比邻”，想起很久没联系的老同学，明天给他打个电话。"},
    {"推荐一本冷门好书", "《菜根谭》评论不多，其实很耐读，一条几十个字，坐地铁的时候读两条刚好。"},
    {"聊聊最喜欢的配角", "读《论语》最喜欢子路，冲动又真诚，每次被孔子数落完还是照样直来直去。"},
    {"完结感言", "《汉语拾珠》两册都已完结，谢谢一路读下来的书友。想从头再读的，每天两章，读完在这里聊聊。"},
    {"背诗的小窍门", "我把喜欢的诗抄在便利贴上贴在冰箱门口，每天开冰箱读一遍，一个月背下来二十多首。"},
    {"东坡和稼轩更喜欢谁", "同样是豪放，苏轼读着旷达，辛弃疾读着悲壮，大家更偏爱哪一位？说说理由。"},
    {"书签功能真好用", "以前总忘记读到哪一页，现在每次打开都接着上次的地方，连段落都不会错。"},
    {"读书笔记分享", "《道德经》第八章“上善若水”，我的理解是少争少抢，反而走得更远，欢迎补充。"},
    {"晚上读书眼睛累怎么办", "试了夜间模式，再把字号调大一号，读一个小时也不觉得酸，推荐给熬夜党。"},
    {"间贴里看到的神评论", "有人在“床前明月光”下面贴了一句“我家床前只有手机光”，笑了好久。"},
    {"一年读完一百本可能吗", "给自己定了个小目标，短篇和诗集也算的话，大家觉得靠谱吗？"},
};
constexpr SeededPost kHelpPosts[] = {
    {"书荒求推荐", "最近把收藏夹都看完了，求几本已经完结的，古风或者诗词类都可以。"},
    {"求一本温暖的小说", "这段时间心情不太好，想看点让人安心的故事，不要虐的。"},
    {"有类似《菜根谭》的书吗", "喜欢这种一条一条的格言小品，随时能拿起来也能放下，求同类。"},
    {"求完结好书", "不想再追连载了，只看完本，篇幅长一点也没关系。"},
    {"适合给孩子读的诗集", "孩子上二年级，想找一本注释浅显、篇幅不长的古诗选，有推荐吗？"},
    {"求讲唐代历史的书", "读唐诗读出了兴趣，想了解诗人们所处的年代，最好通俗一点。"},
    {"通勤路上读什么好", "每天地铁四十分钟，想找能随时断开的书，短篇或者散文都行。"},
    {"有没有读起来很安静的书", "不要情节太紧张的，想找那种读完心里很平静的。"},
    {"求李煜词的好版本", "想找一本注释详细的南唐二主词，站里这本怎么样？读过的说说。"},
    {"想入门宋词从哪本开始", "完全零基础，看到站里有好几本词选，该先读哪一本？"},
    {"求谚语和俗语合集", "写作文总想用几句老话，求一本收录多、查起来方便的。"},
};
// The seeding loop indexes both arrays by k / 2 with no wrap-around; with 11 posts an area, k runs
// to 21 and the index to 10, so a shorter array would be read past its end.
static_assert(std::size(kGeneralPosts) >= ReviewStore::kSeededAreaPosts && std::size(kHelpPosts) >= ReviewStore::kSeededAreaPosts,
              "every seeded post has a title and body of its own");
static_assert(std::size(kReviewTexts) >= ReviewStore::kSeededBooks, "every seeded book has reviews of its own");
// Reply texts are taken in turn by a counter that runs on across threads. A thread uses at most
// kLongReplies neighbouring texts, so it cannot wrap back to one of its own while the array is at
// least that long.
static_assert(std::size(kReplyTexts) >= ReviewStore::kLongReplies, "a thread never says a reply twice");

} // namespace

ReviewStore::ReviewStore(DemoService& service)
{
    // Needs no lock, as no other thread can reach the object before its constructor ends. The
    // service must already be able to give its library and time here; no reference to it is kept.
    seed(service);
}

void ReviewStore::seed(const DemoService& service)
{
    const auto& readers = CommentStore::demoReaders();
    // Read once, so all seeded ages count back from the same moment and their order cannot shift
    // while seeding runs.
    const int64_t now = service.now();
    auto who = [&](size_t i) { return std::string(readers[i % readers.size()].readerId); };
    auto time = [&](int64_t minutesAgo) { return DemoLibrary::timeText(now - minutesAgo * 60); };

    // Another reader than `not`, the i-th of them in turn.
    auto other = [&](size_t i, const std::string& not_) {
        // At least two different readers are needed: with none left after the exclusion, the
        // remainder below would divide by zero.
        std::vector<std::string> others;
        for (const auto& reader : readers)
            if (not_ != reader.readerId) others.push_back(reader.readerId);
        return others[i % others.size()];
    };
    // A piece with `count` comments by others than its writer, newest first: the first
    // has kLongReplies replies, every third one three, the second one; each reply
    // answers the comment or the reply before it, never by the reader it answers.
    size_t replyText = 0;
    // Takes the piece by value, completes it and appends it to pieces_, also when count is 0. The
    // calls must therefore run from newer to older pieces within a book's reviews and within the
    // posts.
    auto withComments = [&](DemoPiece piece, size_t count) {
        for (size_t c = 0; c < count; ++c) {
            DemoPieceComment comment;
            // Ids follow creation order: the first seeded comment is 100000, its twelve replies
            // are 100001 to 100012, and the next comment is 100013.
            comment.commentId = std::to_string(nextId_++);
            comment.pieceId = piece.pieceId;
            comment.content = kCommentTexts[c % std::size(kCommentTexts)];
            comment.authorId = other(c, piece.authorId);
            // Comments are 60, 90, 120 and so on minutes old, so appending them gives newest
            // first. The piece must be older than its last comment: 25 comments reach back 780
            // minutes, well within a review's 2000.
            const int64_t commentAge = int64_t(60 + c * 30);
            comment.ctime = time(commentAge);
            const size_t replies = c == 0 ? kLongReplies : c == 1 ? 1 : c % 3 == 0 ? 3 : 0;
            for (size_t r = 0; r < replies; ++r) {
                DemoReply reply;
                reply.replyId = std::to_string(nextId_++);
                reply.commentId = comment.commentId;
                reply.content = kReplyTexts[replyText++ % std::size(kReplyTexts)];
                // Chains the thread: the first reply answers the comment's writer, each later one
                // the writer of the reply just before it. This reads back(), so the new reply must
                // not be stored yet.
                reply.oldAuthorId = r == 0 ? comment.authorId : comment.replies.back().authorId;
                reply.authorId = other(c + r + 1, reply.oldAuthorId);
                // After the comment, two minutes apart, and all before now.
                reply.ctime = time(commentAge - 2 * int64_t(r + 1));
                comment.replies.push_back(std::move(reply));
            }
            piece.comments.push_back(std::move(comment));
        }
        pieces_.push_back(std::move(piece));
    };

    const auto& books = service.library().books();
    // A library with fewer books simply gets fewer reviews; the second bound keeps b inside
    // kReviewTexts.
    for (size_t b = 0; b < books.size() && b < kSeededBooks; ++b) {
        for (size_t k = 0; k < 2; ++k) {
            DemoPiece review;
            // Fixed ids, 9100 and 9101 for the first book, 9110 and 9111 for the second. They stay
            // below the counter's start, so added pieces cannot collide with them.
            review.pieceId = std::to_string(9100 + b * 10 + k);
            review.bookId = books[b].bookId;
            // The first review is long enough to fold behind its fold button.
            review.content = k == 0 ? kReviewTexts[b].longer : kReviewTexts[b].shorter;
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
        // Among the newest of the community's pieces (older than their comments): the
        // activity feed opens with them.
        post.ctime = time(int64_t(420 + k * 60));
        // Twelve comments reach back 390 minutes, just inside this post's 420; a fourteenth would
        // be 450 minutes old and so older than the post.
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
        const SeededPost& seeded = help ? kHelpPosts[k / 2] : kGeneralPosts[k / 2];
        post.title = seeded.title;
        post.content = seeded.body;
        post.authorId = who(k);
        post.ctime = time(int64_t(3200 + k * 60));
        // Since 7 and 11 share no factor, the eleven posts of each area get every count from 0 to
        // 10 once. The general area runs 0, 3, 6, 9, 1 and so on, the help area 7, 10, 2, 5, 8.
        withComments(std::move(post), (k * 7) % 11);
    }
}

// The caller must hold mutex_. The pointer leads into pieces_ and is good only until that vector
// changes, so it must not outlive the lock. The kind has to match too: a review's id asked for as
// a post finds nothing.
DemoPiece* ReviewStore::find(const std::string& pieceId, bool isPost)
{
    for (auto& piece : pieces_)
        if (piece.pieceId == pieceId && piece.isPost == isPost) return &piece;
    return nullptr;
}

// Same locking and pointer rules as find, with the comment's own vector counting as well. Pieces
// of the other kind are skipped whole.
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
    // The cast only reuses the non-const lookup; nothing is changed through it. The copy is made
    // before the lock is released.
    if (auto* found = const_cast<ReviewStore*>(this)->find(pieceId, isPost)) return *found;
    return std::nullopt;
}

// Returns stored order without sorting. For posts bookId is ignored, and both discussion areas
// come back together.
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
    // Stored order is newest first only within one book or among posts, so a reader's reviews of
    // several books need sorting: 9101, 2060 minutes old, is stored before 9110 by the same
    // reader, 2000 minutes old. Times compare as text, and equal ones keep their stored order.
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
    // The pointer reaches the stored piece, so the insert below lasts; the returned copy already
    // includes it.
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
    // Going in at the front keeps comments newest first. The stored one is a copy, which leaves
    // the local to be returned.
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
    // Only the field belonging to the kind is kept: a post drops any bookId passed in, a review
    // any title.
    piece.bookId = isPost ? std::string() : bookId;
    piece.title = isPost ? title : std::string();
    piece.content = content;
    piece.authorId = authorId;
    piece.ctime = DemoLibrary::timeText(now);
    // The front place is what makes pieces() list it first; ctime is not consulted there. This
    // moves every stored piece, so pointers from find are no longer valid afterwards.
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
    // An empty oldAuthorId means the reply answers the comment itself, so the comment's writer is
    // filled in.
    reply.oldAuthorId = oldAuthorId.empty() ? comment->authorId : oldAuthorId;
    reply.ctime = DemoLibrary::timeText(now);
    // Appended, unlike comments and pieces, because a thread reads from oldest to newest.
    comment->replies.push_back(reply);
    return reply;
}

} // namespace server
