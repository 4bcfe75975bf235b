#pragma once
// The demo server's paragraph comments and follows: every comment with its chapter,
// paragraph, author and the readers who liked or disliked it, and who follows whom.
// Kept in "comments.json" under the server's data folder, rewritten atomically
// (owner-only) after every change; a change that cannot be saved is not kept. On a
// first start (no file) the first chapters of the first demo books get a few
// paragraphs of comments, so bullet comments fly at once, and the first book's second
// chapter gets more than a thousand. Locks itself; any thread.
#include "server/DemoService.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct DemoComment {
    std::string tsukkomiId;
    std::string bookId;
    std::string chapterId;
    int64_t paragraphIndex = 0; // from 1 over the chapter's non-empty lines
    std::string content;
    std::string authorId;
    std::string authorName;
    std::string authorGender; // "1" boy
    std::string ctime;        // "yyyy-MM-dd HH:mm:ss"
    std::set<std::string> likedBy;
    std::set<std::string> unlikedBy;
};

// A reader of the demo community: the seeded comments' authors. Each follows every
// reader of the server. What they recharged and the experience they earned before this
// server give their VIP grade and level; their author marks come from their works and
// their latest action from what they wrote, so no answer can tell another story.
struct DemoCommunityReader {
    const char* readerId;
    const char* name;
    const char* gender;    // "1" boy
    int64_t rechargedYuan; // in all, at least a hundredth of what they spent
    int64_t experience;
};

class CommentStore {
public:
    static const std::vector<DemoCommunityReader>& demoReaders();
    static const DemoCommunityReader* demoReader(std::string_view readerId);

    static constexpr const char* kFileName = "comments.json";
    // The longest comment, in characters; the app's composer has the same limit.
    static constexpr size_t kMaxContentCharacters = 50;
    // How many of the first demo books get comments at the first start.
    static constexpr size_t kSeededBooks = 2;
    // How many comments the first book's second chapter gets at the first start.
    static constexpr int64_t kBusyChapterComments = 1200;

    explicit CommentStore(DemoService& service);

    // A chapter's non-empty lines, as the reader numbers its paragraphs (from 1).
    static std::vector<std::string> paragraphs(const std::string& chapterText);
    // Characters of well-formed UTF-8 text; nothing for text that is not.
    static std::optional<size_t> characterCount(std::string_view text);

    // Paragraph number -> number of comments, for one chapter.
    std::map<int64_t, int64_t> counts(const std::string& chapterId) const;
    // The comments of a chapter (or of one paragraph when `paragraphIndex` is set),
    // newest first.
    std::vector<DemoComment> comments(const std::string& chapterId, std::optional<int64_t> paragraphIndex) const;
    std::optional<DemoComment> comment(const std::string& tsukkomiId) const;

    enum class Outcome { Done, NotFound, NotSaved };
    // Adds a comment (its id and time given here); the stored comment on success.
    Outcome add(DemoComment comment, int64_t now, DemoComment& added);
    // Marks the comment liked (or disliked) by the reader; repeating changes nothing.
    Outcome react(const std::string& tsukkomiId, const std::string& readerId, bool like, DemoComment& after);
    Outcome follow(const std::string& readerId, const std::string& targetId, bool following);
    bool isFollowing(const std::string& readerId, const std::string& targetId) const;
    // Whom the reader follows, and who follows the reader (the demo readers, who follow
    // everyone, are not in the store), by reader id.
    std::vector<std::string> following(const std::string& readerId) const;
    std::vector<std::string> followers(const std::string& readerId) const;
    // Every comment the reader wrote, newest first.
    std::vector<DemoComment> commentsBy(const std::string& readerId) const;
    // The newest comment of each reader who wrote one.
    std::vector<DemoComment> latestCommentOfEachAuthor() const;

private:
    struct State {
        std::vector<DemoComment> comments; // oldest first
        std::map<std::string, std::set<std::string>> follows;
        int64_t nextId = 1;
    };

    void load(const DemoService& service);
    void seed(const DemoService& service);
    bool save(const State& state) const;

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    State state_;
};

} // namespace server
