/*
 * Keeps the paragraph comments with their likes and dislikes, and who follows whom, in memory and
 * in one JSON file. The constructor loads that file, or seeds demo comments when it cannot be
 * read. A later change copies state_ under mutex_, alters the copy, writes it out and only then
 * moves it into state_, so a failed write leaves memory as it was. Queries take the same lock and
 * return copies. Comments stand in the order they were added, and the newest-first lists walk them
 * from the back. Static helpers split a chapter into numbered paragraphs and count characters, so
 * that a caller can check its input before it changes anything.
 */
#include "server/CommentStore.h"

#include "platform/foundation/Sandbox.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace server {

namespace {

using nlohmann::json;

// The result is a view into the caller's text and lives no longer than that text does.
std::string_view trimmed(std::string_view line)
{
    // Returns how many bytes of white space stand at the chosen end: 1 for an ASCII blank, 3 for
    // the ideographic space, 0 for none. The loops below cut off that many and stop at 0, which an
    // empty view gives too.
    auto isSpace = [](std::string_view text, bool front) -> size_t {
        static constexpr std::string_view kIdeographicSpace = "\u3000";
        if (text.empty()) return 0;
        const char c = front ? text.front() : text.back();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') return 1;
        if (text.size() >= 3 && (front ? text.substr(0, 3) : text.substr(text.size() - 3)) == kIdeographicSpace) return 3;
        return 0;
    };
    while (size_t n = isSpace(line, true)) line.remove_prefix(n);
    while (size_t n = isSpace(line, false)) line.remove_suffix(n);
    return line;
}

// A missing member or one of another type reads as empty, where get on the wrong type would throw
// and stop the whole load.
std::string stringOr(const json& item, const char* key)
{
    auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Member by member: a braced list of pairs builds each pair as an array first and copies
// it into the object, and the store writes every comment it holds at every change (over
// a thousand once seeded).
json commentToJSON(const DemoComment& comment)
{
    json item = json::object();
    item["tsukkomi_id"] = comment.tsukkomiId;
    item["book_id"] = comment.bookId;
    item["chapter_id"] = comment.chapterId;
    item["paragraph_index"] = comment.paragraphIndex;
    item["tsukkomi_content"] = comment.content;
    item["author_id"] = comment.authorId;
    item["author_name"] = comment.authorName;
    item["author_gender"] = comment.authorGender;
    item["ctime"] = comment.ctime;
    // The sets of reader ids become JSON arrays. commentFromJSON inserts them back one by one, so
    // an id listed twice in the file counts once.
    item["liked_by"] = comment.likedBy;
    item["unliked_by"] = comment.unlikedBy;
    return item;
}

std::optional<DemoComment> commentFromJSON(const json& item)
{
    if (!item.is_object()) return std::nullopt;
    DemoComment comment;
    comment.tsukkomiId = stringOr(item, "tsukkomi_id");
    comment.bookId = stringOr(item, "book_id");
    comment.chapterId = stringOr(item, "chapter_id");
    comment.content = stringOr(item, "tsukkomi_content");
    comment.authorId = stringOr(item, "author_id");
    comment.authorName = stringOr(item, "author_name");
    comment.authorGender = stringOr(item, "author_gender");
    comment.ctime = stringOr(item, "ctime");
    if (auto it = item.find("paragraph_index"); it != item.end() && it->is_number_integer())
        comment.paragraphIndex = it->get<int64_t>();
    for (const char* key : {"liked_by", "unliked_by"}) {
        auto it = item.find(key);
        if (it == item.end() || !it->is_array()) continue;
        auto& set = std::string_view(key) == "liked_by" ? comment.likedBy : comment.unlikedBy;
        for (const auto& id : *it)
            if (id.is_string()) set.insert(id.get<std::string>());
    }
    // The id, the chapter and the paragraph are what a comment is found by, so an entry lacking
    // one of them is dropped. Missing texts, names or times are accepted as empty. A dropped entry
    // also disappears from the file at the next save.
    if (comment.tsukkomiId.empty() || comment.chapterId.empty() || comment.paragraphIndex < 1) return std::nullopt;
    return comment;
}

// Used in turn, and the turn runs on from one chapter to the next. With 14 texts and 15 comments
// to a chapter, the last comment of the first chapter repeats the first text and the next chapter
// starts at the second.
constexpr const char* kSeedTexts[] = {
    "开篇就很有味道", "这一句写得真好", "前排围观", "读到这里停了很久", "意境太美了",
    "小时候背过这首", "这里的用字很妙", "打卡，慢慢读", "有画面感", "好句，收藏了",
    "想起了故乡", "反复读了三遍", "这段要细品", "作者功力深厚",
};
// Comments per paragraph of a seeded chapter: enough for all four lanes to fill.
constexpr int kSeedPerParagraph[] = {6, 4, 3, 2};
// Who writes the seeded comments, by index into the demo readers, in turn: over the
// 15 comments of each of the two seeded chapters the first reader writes 6 and the
// second 5, so that one homepage lists more than a page of ten and another exactly ten.
constexpr size_t kSeedAuthors[] = {0, 1, 0, 1, 0, 2, 1, 0, 3, 1, 0, 4, 1, 0, 2};

} // namespace

// The list is built once, on first use, and lives until the program ends, so references and
// pointers into it stay valid. kSeedAuthors names its entries by position: reordering them changes
// who writes the seeded comments.
const std::vector<DemoCommunityReader>& CommentStore::demoReaders()
{
    // Spending in the big spenders' ranking needs as much recharged (a hundred of the
    // currency to the yuan): both VIP grades and readers without one; and levels from
    // the second to the fourth (each has written hundreds of comments), the busiest
    // writers the highest.
    static const std::vector<DemoCommunityReader> readers = {
        {"90001", "书虫小甲", "1", 158, 2600},
        {"90002", "青灯夜读", "2", 128, 2150},
        {"90003", "路过的猫", "2", 328, 620},
        {"90004", "长安少年", "1", 68, 180},
        {"90005", "半盏清茶", "2", 24, 130},
    };
    return readers;
}

// Null for an id that is not a demo reader; otherwise a pointer into the static list, which the
// caller does not own.
const DemoCommunityReader* CommentStore::demoReader(std::string_view readerId)
{
    for (const auto& reader : demoReaders())
        if (readerId == reader.readerId) return &reader;
    return nullptr;
}

CommentStore::CommentStore(DemoService& service)
    : path_(service.dataDirectory() / kFileName)
{
    // Neither load nor seed takes the mutex: they run inside the constructor, before another
    // thread can reach the object.
    load(service);
}

// Blank lines get no number: "a\n\n b" gives "a" as paragraph 1 and "b" as paragraph 2. Stored
// comments keep these numbers, so a change to the splitting or trimming would move them to other
// paragraphs.
std::vector<std::string> CommentStore::paragraphs(const std::string& chapterText)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= chapterText.size()) {
        size_t end = chapterText.find('\n', start);
        // The last line has no newline after it. Ending it at the size puts start one past the
        // size, which ends the loop.
        if (end == std::string::npos) end = chapterText.size();
        const std::string_view line = trimmed(std::string_view(chapterText).substr(start, end - start));
        if (!line.empty()) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// No value means malformed text, while 0 means empty text; callers have to tell the two apart.
std::optional<size_t> CommentStore::characterCount(std::string_view text)
{
    // Well-formed UTF-8 only: no stray continuation bytes, overlong forms, surrogates,
    // code points above U+10FFFF or sequences cut short.
    size_t count = 0;
    // The count goes up in the loop header, so the `continue` of the ASCII branch is counted too.
    // The index is moved on in the body, by the length of each sequence.
    for (size_t i = 0; i < text.size(); ++count) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t point = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            point = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            point = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            point = byte & 0x07;
        } else {
            // A continuation byte where a sequence should begin (0x80 to 0xBF), or a byte from
            // 0xF8 up.
            return std::nullopt;
        }
        // Must come before the inner loop, which reads up to length - 1 bytes past the lead byte.
        if (i + length > text.size()) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each further byte adds six bits. For the ideographic space, E3 80 80, the lead byte
            // gives 0x3, then 0xC0, then 0x3000.
            point = (point << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length; entries 0 and 1 are
        // not reached. The bytes C0 AF decode to 0x2F, which is below 0x80 and would have fitted
        // in one byte, so they are refused as overlong.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
        i += length;
    }
    return count;
}

void CommentStore::load(const DemoService& service)
{
    const auto text = ns::readFile(path_);
    if (!text) {
        seed(service);
        return;
    }
    // With exceptions turned off, a broken text gives a discarded value, which fails the object
    // test below like any other wrong type.
    const json stored = json::parse(*text, nullptr, false);
    // Unlike a file that cannot be read, one with the wrong content is not replaced by seeded
    // comments. The store starts empty, and the file stays as it is until the next change is saved
    // over it.
    if (!stored.is_object()) {
        std::fprintf(stderr, "folvane-server: %s is not a comments file; starting without comments\n",
                     path_.string().c_str());
        return;
    }
    // Entries are judged one at a time, so a bad one costs only itself and the rest still load.
    if (auto it = stored.find("comments"); it != stored.end() && it->is_array())
        for (const auto& item : *it)
            if (auto comment = commentFromJSON(item)) state_.comments.push_back(std::move(*comment));
    if (auto it = stored.find("follows"); it != stored.end() && it->is_object())
        for (const auto& [readerId, targets] : it->items()) {
            if (!targets.is_array()) continue;
            for (const auto& target : targets)
                if (target.is_string()) state_.follows[readerId].insert(target.get<std::string>());
        }
    if (auto it = stored.find("next_id"); it != stored.end() && it->is_number_integer())
        state_.nextId = std::max<int64_t>(1, it->get<int64_t>());
    // Never hand out an id twice, whatever the file says.
    for (const auto& comment : state_.comments) {
        const std::string& id = comment.tsukkomiId;
        // Only ids of plain digits can equal one made by to_string. Fewer than 18 of them fit an
        // int64_t with room for the added one, so stoll cannot throw. With a stored next_id of 5
        // and a comment "40", the next id is 41.
        if (!id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            id.size() < 18)
            state_.nextId = std::max<int64_t>(state_.nextId, int64_t(std::stoll(id)) + 1);
    }
}

// Fills a state of its own and adopts it at the end. The order of insertion stands for age
// throughout the store, so the older comments of the busy chapter have to be pushed first.
void CommentStore::seed(const DemoService& service)
{
    State state;
    const auto& books = service.library().books();
    const int64_t now = service.now();
    size_t text = 0;
    size_t author = 0;
    // Counts the comments of the second loop, each dated an hour later than the one before: the
    // first lies 40 hours back, the fifteenth 26.
    int64_t seeded = 0;
    // The busy chapter: more comments than two pages of the full list hold, spread over
    // its paragraphs, older than the few below.
    if (!books.empty() && !books.front().divisions.empty() && books.front().divisions.front().chapters.size() > 1) {
        // The second chapter of the first book, hence the test for more than one; the loop further
        // down takes the first chapter of each book it seeds.
        const DemoChapter& chapter = books.front().divisions.front().chapters[1];
        const auto paragraphCount = int64_t(paragraphs(chapter.text).size());
        // The test on paragraphCount keeps the remainder below from dividing by zero when the
        // chapter has no text.
        for (int64_t i = 0; paragraphCount > 0 && i < kBusyChapterComments; ++i) {
            const DemoCommunityReader& who = demoReaders()[size_t(i) % demoReaders().size()];
            DemoComment comment;
            comment.tsukkomiId = std::to_string(state.nextId++);
            comment.bookId = chapter.bookId;
            comment.chapterId = chapter.chapterId;
            // Goes round the paragraphs, counting from 1: with three of them the comments fall on
            // 1, 2, 3, 1, 2 and so on.
            comment.paragraphIndex = 1 + i % paragraphCount;
            comment.content = kSeedTexts[size_t(i) % std::size(kSeedTexts)];
            comment.authorId = who.readerId;
            comment.authorName = who.name;
            comment.authorGender = who.gender;
            // A minute apart, ending well before the others' days.
            comment.ctime = DemoLibrary::timeText(now - 3600 * 24 * 7 - 60 * (kBusyChapterComments - i));
            state.comments.push_back(std::move(comment));
        }
    }
    for (size_t b = 0; b < books.size() && b < kSeededBooks; ++b) {
        if (books[b].divisions.empty() || books[b].divisions.front().chapters.empty()) continue;
        const DemoChapter& chapter = books[b].divisions.front().chapters.front();
        const size_t paragraphCount = paragraphs(chapter.text).size();
        // A chapter shorter than the table gets fewer comments: with two paragraphs, 6 + 4 = 10.
        // The turns of texts and authors then simply go on in the next book.
        for (size_t p = 0; p < std::size(kSeedPerParagraph) && p < paragraphCount; ++p) {
            for (int i = 0; i < kSeedPerParagraph[p]; ++i) {
                // The inner remainder goes round the table of authors; the outer one keeps the
                // index valid should the list of demo readers become shorter than the table
                // expects.
                const DemoCommunityReader& who = demoReaders()[kSeedAuthors[author++ % std::size(kSeedAuthors)] % demoReaders().size()];
                DemoComment comment;
                comment.tsukkomiId = std::to_string(state.nextId++);
                comment.bookId = chapter.bookId;
                comment.chapterId = chapter.chapterId;
                comment.paragraphIndex = int64_t(p + 1);
                comment.content = kSeedTexts[text++ % std::size(kSeedTexts)];
                comment.authorId = who.readerId;
                comment.authorName = who.name;
                comment.authorGender = who.gender;
                // Spread over the last days, oldest first.
                comment.ctime = DemoLibrary::timeText(now - 3600 * (40 - seeded++));
                state.comments.push_back(std::move(comment));
            }
        }
    }
    // Kept in memory even when the file cannot be written: the next change tries again.
    (void)save(state);
    state_ = std::move(state);
}

// Writes the state it is given, not state_, so that a change can be on disk before it is adopted.
// It takes no lock itself; the methods that change the store call it while holding mutex_.
bool CommentStore::save(const State& state) const
{
    json stored = json::object();
    // The assignment yields the new member, so the loop fills the array in place inside `stored`.
    json& comments = stored["comments"] = json::array();
    for (const auto& comment : state.comments) comments.push_back(commentToJSON(comment));
    json& follows = stored["follows"] = json::object();
    for (const auto& [readerId, targets] : state.follows) follows[readerId] = targets;
    stored["next_id"] = state.nextId;
    // The replace handler writes U+FFFD for bytes that are not UTF-8. The default handler would
    // throw, and one bad string would then block every later save.
    return ns::writeFileAtomically(path_, stored.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

// Paragraphs without comments have no entry, and the map yields the rest in ascending order.
std::map<int64_t, int64_t> CommentStore::counts(const std::string& chapterId) const
{
    std::lock_guard lock(mutex_);
    std::map<int64_t, int64_t> counts;
    for (const auto& comment : state_.comments)
        if (comment.chapterId == chapterId) ++counts[comment.paragraphIndex];
    return counts;
}

// Without a paragraph index the whole chapter matches. The reverse walk gives the newest first
// without sorting by time.
std::vector<DemoComment> CommentStore::comments(const std::string& chapterId, std::optional<int64_t> paragraphIndex) const
{
    std::lock_guard lock(mutex_);
    std::vector<DemoComment> found;
    for (auto it = state_.comments.rbegin(); it != state_.comments.rend(); ++it)
        if (it->chapterId == chapterId && (!paragraphIndex || it->paragraphIndex == *paragraphIndex))
            found.push_back(*it);
    return found;
}

std::vector<DemoComment> CommentStore::commentsBy(const std::string& readerId) const
{
    std::lock_guard lock(mutex_);
    std::vector<DemoComment> found;
    for (auto it = state_.comments.rbegin(); it != state_.comments.rend(); ++it)
        if (it->authorId == readerId) found.push_back(*it);
    return found;
}

std::optional<DemoComment> CommentStore::comment(const std::string& tsukkomiId) const
{
    std::lock_guard lock(mutex_);
    for (const auto& comment : state_.comments)
        if (comment.tsukkomiId == tsukkomiId) return comment;
    return std::nullopt;
}

CommentStore::Outcome CommentStore::add(DemoComment comment, int64_t now, DemoComment& added)
{
    std::lock_guard lock(mutex_);
    // The next id is raised in the copy only, so a failed save does not use up a number.
    State state = state_;
    comment.tsukkomiId = std::to_string(state.nextId++);
    comment.ctime = DemoLibrary::timeText(now);
    // A new comment starts without reactions, whatever the caller passed in.
    comment.likedBy.clear();
    comment.unlikedBy.clear();
    // Copied rather than moved, because `comment` is still needed for `added` once the save has
    // succeeded.
    state.comments.push_back(comment);
    if (!save(state)) return Outcome::NotSaved;
    state_ = std::move(state);
    added = std::move(comment);
    return Outcome::Done;
}

CommentStore::Outcome CommentStore::react(const std::string& tsukkomiId, const std::string& readerId, bool like,
                                          DemoComment& after)
{
    std::lock_guard lock(mutex_);
    State state = state_;
    auto found = std::find_if(state.comments.begin(), state.comments.end(),
                              [&](const DemoComment& comment) { return comment.tsukkomiId == tsukkomiId; });
    if (found == state.comments.end()) return Outcome::NotFound;
    // The two sets are kept apart: a like leaves an earlier dislike by the same reader in place,
    // and the other way round.
    auto& readers = like ? found->likedBy : found->unlikedBy;
    // A reader already in the set changes nothing, so the comment is handed back as it stands and
    // the file is not written.
    if (!readers.insert(readerId).second) {
        after = *found;
        return Outcome::Done;
    }
    // Taken before the move below gives away the vector that `found` points into. It is therefore
    // filled even when the save fails, and counts only when the outcome is Done.
    after = *found;
    if (!save(state)) return Outcome::NotSaved;
    state_ = std::move(state);
    return Outcome::Done;
}

CommentStore::Outcome CommentStore::follow(const std::string& readerId, const std::string& targetId, bool following)
{
    std::lock_guard lock(mutex_);
    State state = state_;
    // The index operator adds an empty entry for a reader who follows nobody yet, but only in the
    // copy.
    auto& targets = state.follows[readerId];
    const bool changed = following ? targets.insert(targetId).second : targets.erase(targetId) > 0;
    // Drops an entry that an unfollow emptied or the lookup above just made. `targets` dangles
    // after this, so `changed` has to be worked out before and the set not touched again.
    if (targets.empty()) state.follows.erase(readerId);
    if (!changed) return Outcome::Done;
    if (!save(state)) return Outcome::NotSaved;
    state_ = std::move(state);
    return Outcome::Done;
}

bool CommentStore::isFollowing(const std::string& readerId, const std::string& targetId) const
{
    std::lock_guard lock(mutex_);
    auto it = state_.follows.find(readerId);
    // Uses find because the index operator would insert an entry, which a const method cannot do.
    return it != state_.follows.end() && it->second.count(targetId) != 0;
}

std::vector<std::string> CommentStore::following(const std::string& readerId) const
{
    std::lock_guard lock(mutex_);
    auto it = state_.follows.find(readerId);
    if (it == state_.follows.end()) return {};
    // In the order of the stored set, not in the order in which the reader followed them.
    return std::vector<std::string>(it->second.begin(), it->second.end());
}

std::vector<std::string> CommentStore::followers(const std::string& readerId) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    // Only the direction from follower to target is stored, so finding followers means looking
    // through every reader's set.
    for (const auto& [follower, targets] : state_.follows)
        if (targets.count(readerId)) found.push_back(follower);
    return found;
}

std::vector<DemoComment> CommentStore::latestCommentOfEachAuthor() const
{
    std::lock_guard lock(mutex_);
    std::vector<DemoComment> found;
    std::set<std::string> authors;
    // Walking back from the newest, an author's id goes into the set only the first time, which is
    // at their latest comment. For writers A, B, A from oldest to newest, the result is the third
    // comment and then the second.
    for (auto it = state_.comments.rbegin(); it != state_.comments.rend(); ++it)
        if (authors.insert(it->authorId).second) found.push_back(*it);
    return found;
}

} // namespace server
