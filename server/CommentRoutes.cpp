// The paragraph comment calls of the demo server: the per-paragraph counts and the
// short list that the bullet comments fly, one paragraph's comment list with its
// text, posting, liking and disliking a comment, and following the commenters. The
// state lives in CommentStore. The app checks the length of a comment before it
// posts; the server is the authority and refuses empty, over-long and malformed texts.
#include "server/DemoRoutes.h"

#include "server/CommentStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace server {

namespace {

using nlohmann::json;

constexpr std::string_view kCodeFollowSelf = "300032";  // a reader cannot follow itself
constexpr std::string_view kTipServerBusy = "服务器繁忙，请稍后再试";
// Default and cap at once for commentPage, so a call with no usable count gets up to 500 comments,
// in the short list and in the full one alike.
constexpr int64_t kShortListMax = 500;
constexpr int64_t kParagraphListDefault = 10;
// Caps both the list of one paragraph and the list of one reader; each falls back to ten comments
// when the call gives no usable count.
constexpr int64_t kParagraphListMax = 100;

// A whole number of plain digits; nothing for anything else.
std::optional<int64_t> plainNumber(const std::string& text)
{
    // Nine digits at most, so the largest value is 999999999 and from_chars below cannot overflow,
    // which is why its result goes unchecked. A sign, a blank or a point fails the digit test;
    // leading zeros pass, so "007" gives 7.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The fallback stands in for a text that is no plain number; the bounds then pull in numbers that
// lie outside them. With a fallback of 10 and bounds 1 to 100, "250" gives 100 and "0" gives 1,
// but "-5" and a ten-digit number give 10.
int64_t boundedNumber(const std::string& text, int64_t fallback, int64_t low, int64_t high)
{
    return std::clamp(plainNumber(text).value_or(fallback), low, high);
}

// The text without white space (ASCII and the ideographic space) at either end.
std::string trimmedContent(const std::string& text)
{
    std::string_view view = text;
    // Taking off one kind of space can bare the other, so the passes repeat until one removes
    // nothing. With a space, an ideographic space and another space before the text, the last of
    // them goes only in the second pass.
    for (bool changed = true; changed;) {
        changed = false;
        while (!view.empty() && (view.front() == ' ' || view.front() == '\t' || view.front() == '\n' || view.front() == '\r'))
            view.remove_prefix(1), changed = true;
        while (!view.empty() && (view.back() == ' ' || view.back() == '\t' || view.back() == '\n' || view.back() == '\r'))
            view.remove_suffix(1), changed = true;
        if (view.substr(0, 3) == "\u3000") view.remove_prefix(3), changed = true;
        // The ideographic space takes three bytes in UTF-8. The size test has to come first: on a
        // shorter view size() - 3 would wrap around and substr would throw, while substr(0, 3)
        // above simply returns what there is.
        if (view.size() >= 3 && view.substr(view.size() - 3) == "\u3000") view.remove_suffix(3), changed = true;
    }
    return std::string(view);
}

} // namespace

// One comment as the app reads it, seen by the reader `viewerId`.
json tsukkomiInfo(DemoService& service, const DemoComment& comment, const std::string& viewerId)
{
    // Either lookup can come back null; the row is still sent, with an empty book name or chapter
    // title.
    const DemoBook* book = service.library().book(comment.bookId);
    const DemoChapter* chapter = service.library().chapter(comment.chapterId);
    // The writer as every other row shows them; the name the comment kept for a writer
    // the server no longer knows.
    const json readerInfo = communityReaderInfo(service, comment.authorId, viewerId)
                                .value_or(json{{"reader_id", comment.authorId},
                                               {"reader_name", comment.authorName},
                                               {"avatar_thumb_url", ""},
                                               {"gender", comment.authorGender},
                                               {"is_author", "0"},
                                               {"is_uploader", "0"},
                                               {"is_following", "0"},
                                               {"vip_lv", "0"},
                                               {"exp_lv", "1"}});
    // The amounts are the sizes of sets of reader ids, so a reader counts once however often they
    // react. They are the same for whoever asks, whereas is_like and is_unlike are worked out for
    // viewerId.
    return {{"tsukkomi_id", comment.tsukkomiId},
            {"book_id", comment.bookId},
            {"book_name", book ? book->bookName : std::string()},
            {"chapter_id", comment.chapterId},
            {"chapter_title", chapter ? chapter->title : std::string()},
            {"paragraph_index", comment.paragraphIndex},
            {"tsukkomi_content", comment.content},
            {"reader_info", readerInfo},
            {"rank", "0"},
            {"like_amount", int64_t(comment.likedBy.size())},
            {"unlike_amount", int64_t(comment.unlikedBy.size())},
            {"ctime", comment.ctime},
            {"is_like", comment.likedBy.count(viewerId) ? 1 : 0},
            {"is_unlike", comment.unlikedBy.count(viewerId) ? 1 : 0}};
}

namespace {

// Pages count from 0, and both ends are cut to the size of the list. Of 25 items in pages of 10,
// page 2 holds the last five; page 3 begins and ends at 25 and is empty, so a page past the end is
// no error.
template <class T>
std::vector<T> page(const std::vector<T>& items, int64_t pageIndex, int64_t count)
{
    // The product cannot overflow because the callers bound both factors: a page of at most
    // 1000000 times a count of at most 500 is 500000000. Neither may be negative, or the iterators
    // below would leave the list.
    const auto begin = size_t(std::min<int64_t>(int64_t(items.size()), pageIndex * count));
    const auto end = size_t(std::min<int64_t>(int64_t(items.size()), int64_t(begin) + count));
    return std::vector<T>(items.begin() + std::ptrdiff_t(begin), items.begin() + std::ptrdiff_t(end));
}

// A missing chapter, paragraph or comment and an empty reader id share kCodeNotFound, so only the
// text tells them apart.
Envelope chapterNotFound()
{
    return Envelope::failure(kCodeNotFound, "章节不存在");
}

Envelope paragraphNotFound()
{
    return Envelope::failure(kCodeNotFound, "段落不存在");
}

// The paragraph the call names, when the chapter has it.
std::optional<int64_t> paragraphOf(const DemoService::Call& call, const DemoChapter& chapter)
{
    const auto index = plainNumber(call.field("paragraph_index"));
    // Paragraphs count from 1, over the same split of the text that getParagraphTsukkomiList
    // indexes with the number less one. This test is what keeps that index in range.
    if (!index || *index < 1 || *index > int64_t(CommentStore::paragraphs(chapter.text).size())) return std::nullopt;
    return index;
}

// "chapter/get_tsukkomi_num"
Envelope getTsukkomiNum(DemoService& service, const DemoService::Call& call)
{
    const DemoChapter* chapter = service.library().chapter(call.field("chapter_id"));
    if (!chapter) return chapterNotFound();
    // Made an array explicitly: a default json value is null, and a chapter without comments has
    // to answer with an empty list.
    json list = json::array();
    for (const auto& [paragraph, count] : service.areaState<CommentStore>().counts(chapter->chapterId))
        list.push_back({{"paragraph_index", std::to_string(paragraph)}, {"tsukkomi_num", std::to_string(count)}});
    return Envelope::success({{"tsukkomi_num_info", list}});
}

// A page of a chapter's comments, newest first, each made an item by `item`.
template <class Item>
Envelope commentPage(DemoService& service, const DemoService::Call& call, Item item)
{
    const DemoChapter* chapter = service.library().chapter(call.field("chapter_id"));
    if (!chapter) return chapterNotFound();
    const int64_t count = boundedNumber(call.field("count"), kShortListMax, 1, kShortListMax);
    const int64_t pageIndex = boundedNumber(call.field("page"), 0, 0, 1'000'000);
    // The store returns a copy made under its lock, so the total and the page come from the same
    // moment even when another call adds a comment meanwhile.
    const auto all = service.areaState<CommentStore>().comments(chapter->chapterId, std::nullopt);
    json list = json::array();
    for (const auto& comment : page(all, pageIndex, count)) list.push_back(item(comment));
    return Envelope::success({{"total_num", int64_t(all.size())}, {"tsukkomi_list", list}});
}

// "chapter/get_short_tsukkomi_list"
Envelope getShortTsukkomiList(DemoService& service, const DemoService::Call& call)
{
    // Any gender but "1", an empty one included, is sent as 0.
    return commentPage(service, call, [](const auto& comment) {
        return json{{"I", comment.tsukkomiId}, {"C", comment.content}, {"A", ""}, {"G", comment.authorGender == "1" ? 1 : 0}};
    });
}

// "chapter/get_tsukkomi_list": a chapter's comments in full, newest first, in pages.
Envelope getTsukkomiList(DemoService& service, const DemoService::Call& call)
{
    // Capturing by reference is fine here because commentPage calls the lambda before it returns
    // and does not keep it.
    return commentPage(service, call,
                       [&](const auto& comment) { return tsukkomiInfo(service, comment, call.reader->readerId); });
}

// "chapter/get_paragraph_tsukkomi_list"
Envelope getParagraphTsukkomiList(DemoService& service, const DemoService::Call& call)
{
    const DemoChapter* chapter = service.library().chapter(call.field("chapter_id"));
    if (!chapter) return chapterNotFound();
    const auto paragraph = paragraphOf(call, *chapter);
    if (!paragraph) return paragraphNotFound();
    const int64_t count = boundedNumber(call.field("count"), kParagraphListDefault, 1, kParagraphListMax);
    const int64_t pageIndex = boundedNumber(call.field("page"), 0, 0, 1'000'000);
    const auto all = service.areaState<CommentStore>().comments(chapter->chapterId, paragraph);
    json list = json::array();
    for (const auto& comment : page(all, pageIndex, count))
        list.push_back(tsukkomiInfo(service, comment, call.reader->readerId));
    // The text of a paid chapter stays with those who bought it.
    const std::string text = readerMayReadChapter(service, call, *chapter)
                                 ? CommentStore::paragraphs(chapter->text)[size_t(*paragraph - 1)]
                                 : std::string();
    // The amount counts all comments of the paragraph, not just this page. A reader who may not
    // read the chapter still gets the amount and the comments; only paragraph_content is left
    // empty.
    return Envelope::success({{"chapter_info",
                               {{"chapter_id", chapter->chapterId},
                                {"book_id", chapter->bookId},
                                {"chapter_title", chapter->title}}},
                              {"paragraph_content", text},
                              {"paragraph_tsukkomi_amount", int64_t(all.size())},
                              {"tsukkomi_list", list}});
}

// "chapter/add_tsukkomi"
Envelope addTsukkomi(DemoService& service, const DemoService::Call& call)
{
    const DemoChapter* chapter = service.library().chapter(call.field("chapter_id"));
    if (!chapter) return chapterNotFound();
    const auto paragraph = paragraphOf(call, *chapter);
    if (!paragraph) return paragraphNotFound();
    // Trimming comes before counting, so a text of nothing but white space is refused as empty,
    // and blanks around a text do not use up its limit.
    const std::string content = trimmedContent(call.field("tsukkomi_content"));
    // Counts code points, not bytes: "好句" is six bytes but two characters. Malformed UTF-8 gives
    // no number at all, so that case must be answered before the value is read.
    const auto characters = CommentStore::characterCount(content);
    if (!characters) return Envelope::failure(kCodeBadContent, "内容含有无法识别的字符");
    if (*characters == 0) return Envelope::failure(kCodeBadContent, "请输入内容");
    if (*characters > CommentStore::kMaxContentCharacters)
        return Envelope::failure(kCodeBadContent,
                                 "字数不得超过" + std::to_string(CommentStore::kMaxContentCharacters) + "个字");

    // The id and the time are left unset on purpose: CommentStore::add assigns both and hands the
    // finished comment back in `added`, which is filled only when the outcome is Done.
    DemoComment comment;
    // The chapter decides the book, whatever the call says.
    comment.bookId = chapter->bookId;
    comment.chapterId = chapter->chapterId;
    comment.paragraphIndex = *paragraph;
    comment.content = content;
    comment.authorId = call.reader->readerId;
    // The name as it is at posting; tsukkomiInfo falls back on it and on the gender when the
    // writer can no longer be looked up.
    comment.authorName = call.reader->readerName;
    comment.authorGender = call.reader->gender;
    DemoComment added;
    if (service.areaState<CommentStore>().add(comment, service.now(), added) != CommentStore::Outcome::Done)
        return Envelope::failure(kCodeServerError, kTipServerBusy);
    return Envelope::success({{"tsukkomi_info", tsukkomiInfo(service, added, call.reader->readerId)}});
}

Envelope react(DemoService& service, const DemoService::Call& call, bool like)
{
    DemoComment after;
    // A repeated like or dislike also comes back as Done, so sending the call twice gives the same
    // answer and not an error.
    switch (service.areaState<CommentStore>().react(call.field("tsukkomi_id"), call.reader->readerId, like, after)) {
    case CommentStore::Outcome::Done:
        return Envelope::success({{"tsukkomi_info", tsukkomiInfo(service, after, call.reader->readerId)}});
    case CommentStore::Outcome::NotFound:
        return Envelope::failure(kCodeNotFound, "间贴不存在");
    // Drops to the server error after the switch. There is no default label, so a compiler can
    // warn here when Outcome gains a value.
    case CommentStore::Outcome::NotSaved:
        break;
    }
    return Envelope::failure(kCodeServerError, kTipServerBusy);
}

Envelope likeTsukkomi(DemoService& service, const DemoService::Call& call)
{
    return react(service, call, true);
}

Envelope unlikeTsukkomi(DemoService& service, const DemoService::Call& call)
{
    return react(service, call, false);
}

Envelope follow(DemoService& service, const DemoService::Call& call, bool following)
{
    const std::string target = call.field("reader_id");
    if (target.empty()) return Envelope::failure(kCodeNotFound, "读者不存在");
    // CommentStore::follow checks neither for an empty target nor for a reader following
    // themselves, so both have to be refused before it is called.
    if (target == call.reader->readerId) return Envelope::failure(kCodeFollowSelf, "不能关注自己");
    // Following someone already followed, or unfollowing someone not followed, is Done as well and
    // answers with success.
    if (service.areaState<CommentStore>().follow(call.reader->readerId, target, following) != CommentStore::Outcome::Done)
        return Envelope::failure(kCodeServerError, kTipServerBusy);
    return Envelope::success(json::object());
}

Envelope followReader(DemoService& service, const DemoService::Call& call)
{
    return follow(service, call, true);
}

Envelope unfollowReader(DemoService& service, const DemoService::Call& call)
{
    return follow(service, call, false);
}

// "reader/get_reader_tsukkomi_list": the paragraph comments a reader wrote, newest first.
Envelope getReaderTsukkomiList(DemoService& service, const DemoService::Call& call)
{
    const int64_t count = boundedNumber(call.field("count"), kParagraphListDefault, 1, kParagraphListMax);
    const int64_t pageIndex = boundedNumber(call.field("page"), 0, 0, 1'000'000);
    json list = json::array();
    // page returns a vector of its own. If it returned a view instead, the loop would run over the
    // temporary from commentsBy, which is gone once the range is set up.
    for (const auto& comment : page(service.areaState<CommentStore>().commentsBy(call.field("reader_id")), pageIndex, count))
        list.push_back(tsukkomiInfo(service, comment, call.reader->readerId));
    return Envelope::success({{"tsukkomi_list", list}});
}

} // namespace

// Ties each path to its handler. Several handlers read call.reader without a null test, so their
// entries count on Login::Required.
std::vector<DemoService::Route> commentRoutes()
{
    return {
        {"chapter/get_tsukkomi_num", DemoService::Login::Required, &getTsukkomiNum},
        {"chapter/get_short_tsukkomi_list", DemoService::Login::Required, &getShortTsukkomiList},
        {"chapter/get_tsukkomi_list", DemoService::Login::Required, &getTsukkomiList},
        {"chapter/get_paragraph_tsukkomi_list", DemoService::Login::Required, &getParagraphTsukkomiList},
        {"chapter/add_tsukkomi", DemoService::Login::Required, &addTsukkomi},
        {"chapter/like_tsukkomi", DemoService::Login::Required, &likeTsukkomi},
        {"chapter/unlike_tsukkomi", DemoService::Login::Required, &unlikeTsukkomi},
        {"reader/follow", DemoService::Login::Required, &followReader},
        {"reader/unfollow", DemoService::Login::Required, &unfollowReader},
        {"reader/get_reader_tsukkomi_list", DemoService::Login::Required, &getReaderTsukkomiList},
    };
}

} // namespace server
