// Server JSON into the readers of a reader's homepage: the homepage record and the
// items of the lists of their paragraph comments, reviews and posts, read as the
// homepage and the footmarks read them; a review's or a post's comments with their
// replies, as the review area reads them; and a follow list's rows. The first byte chooses the reader; the rest
// is the JSON text, read through the envelope as an answer's `data` is. The promise:
// no crash, the homepage record always has its reader, and every text reads.
#include "community/QMAttentionModel.h"
#include "community/QMBBSComment.h"
#include "community/QMBBSModel.h"
#include "community/QMComment.h"
#include "community/QMReviewComment.h"
#include "community/QMCommunityAnswer.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMPersonalIndex.h"
#include "core/model/QMReView.h"
#include "core/model/QMTsukkomi.h"
#include "core/util/QMSafeString.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzJSON.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using json = nlohmann::json;

std::size_t sink = 0;
void read(const std::optional<std::string>& text) { sink += QMSafeString(text).size(); }
void read(const std::shared_ptr<QMBaseModel>& reader)
{
    if (reader) read(reader->reader_name);
}

void homepage(const json& data)
{
    const QMPersonalIndex index = QMPersonalIndex::initWithDict(data);
    if (!index.reader) fuzz::fail("a homepage record without its reader");
    read(index.reader->reader_id);
    read(index.track_amount);
    read(index.following_amount);
    read(index.followed_amount);
    read(index.upload_amount);
}

// A page of the list under `key`, each item by the mapper and by the record's own
// constructor (the footmarks build them both ways).
template <class Each>
void list(const json& data, const char* key, Each each)
{
    const auto& items = community::member(data, key);
    if (!items.is_array()) return;
    for (const auto& item : items) each(item);
}

void tsukkomis(const json& data)
{
    list(data, "tsukkomi_list", [](const json& item) {
        for (const auto& record : {QMTsukkomi::modelWithJSON(item), QMTsukkomi::initWithDict(item)}) {
            if (!record) continue;
            read(record->tsukkomi_id);
            read(record->tsukkomi_content);
            read(record->book_name);
            read(record->chapter_title);
            read(record->reader);
        }
    });
}

void reviews(const json& data)
{
    list(data, "review_list", [](const json& item) {
        for (const auto& record : {QMReView::modelWithJSON(item), QMReView::initWithDict(item)}) {
            if (!record) continue;
            read(record->review_id);
            read(record->review_content);
            read(record->like_amount);
            read(record->reader);
        }
    });
}

void posts(const json& data)
{
    list(data, "bbs_list", [](const json& item) {
        for (const auto& record : {QMBBSModel::modelWithJSON(item), QMBBSModel::initWithDic(item)}) {
            if (!record) continue;
            read(record->bbs_id);
            read(record->bbs_title);
            read(record->bbs_content);
            read(record->reader);
        }
    });
}

void readReplies(const QMReviewComment::List& replies)
{
    for (const auto& reply : replies) {
        if (!reply) continue;
        read(reply->reply_id);
        read(reply->reply_content);
        read(reply->replyModel);
        read(reply->olderModel);
    }
}

// A page of comments under `key`, each with its replies, by the mapper and as the
// review area builds them.
template <class Comment>
void commentsWithReplies(const json& data, const char* key)
{
    list(data, key, [](const json& item) {
        for (const auto& record : {Comment::modelWithJSON(item), Comment::commentWithReplies(item)}) {
            if (!record) continue;
            read(record->comment_id);
            read(record->comment_content);
            read(record->reader);
            readReplies(record->replyArray);
        }
        readReplies(QMReviewComment::repliesWithList(community::member(item, Comment::kReplyListKey)));
    });
}

// A review's comments and a post's.
void comments(const json& data)
{
    commentsWithReplies<QMComment>(data, "review_comment_list");
    commentsWithReplies<QMBBSComment>(data, "bbs_comment_list");
}

void follows(const json& data)
{
    list(data, "reader_list", [](const json& item) {
        const auto row = QMAttentionModel::initWithDic(item);
        if (!row->readerModel) fuzz::fail("a follow list's row without its reader");
        read(row->last_dynamic_ctime);
        read(row->last_dynamic_type);
        read(row->readerModel);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto answer = fuzz::answerData(rest);
    if (!answer) return 0;
    // The screens' answer record: a success flag of its values, the rest as given.
    const QMCommunityAnswer record(*answer);
    if (record.is_success && *record.is_success != "0" && *record.is_success != "1")
        fuzz::fail("a success flag of no kind", *record.is_success);
    void (*const readers[])(const json&) = {homepage, tsukkomis, reviews, posts, comments, follows};
    readers[data[0] % std::size(readers)](*answer);
    return 0;
}
