/*
 * Turns one JSON entry of the activity feed into an item holding a paragraph comment, a review or
 * a post, and drops entries it can't use. The factory reads the kind, checks that kind's ids,
 * builds the matching record and stores its number in type. The two readers later use type to find
 * that record again, so type and the filled pointer must agree.
 */
#include "community/QMTrendModel.h"

#include "core/model/QMCommunityRecord.h"
#include "core/util/QMSafeString.h"

std::shared_ptr<QMTrendModel> QMTrendModel::initWithDic(const nlohmann::json& dict)
{
    if (!dict.is_object()) return nullptr;
    const std::string kind = QMSafeString(community::member(dict, "dynamic_type"));
    auto item = std::make_shared<QMTrendModel>();
    // Each row opens its piece by its ids: ids of no kind make no row.
    if (kind == "review") {
        const auto& info = community::member(dict, "review_info");
        if (!QMReView().valuesOfTheirKinds(info)) return nullptr;
        item->type = kReview;
        item->review = QMReView::initWithDict(info);
    } else if (kind == "bbs") {
        const auto& info = community::member(dict, "bbs_info");
        if (!QMBBSModel().valuesOfTheirKinds(info)) return nullptr;
        item->type = kBBS;
        item->bbs = QMBBSModel::initWithDic(info);
        // A post leaves here, so its book and lastChapter stay null.
        return item;
    } else if (kind == "tsukkomi") {
        const auto& info = community::member(dict, "tsukkomi_info");
        if (!QMTsukkomi::valuesOfTheirKinds(info)) return nullptr;
        item->type = kTsukkomi;
        item->tsukkomi = QMTsukkomi::initWithDict(info);
    } else {
        return nullptr;
    }
    const auto& bookInfo = community::member(dict, "book_info");
    // A missing or malformed "book_info" still gives a book, built from an empty object, so
    // reviews and paragraph comments have a non-null book.
    item->book = std::make_shared<QMBook>(bookInfo.is_object() ? bookInfo : nlohmann::json::object());
    const auto& last = community::member(bookInfo, "last_chapter_info");
    item->lastChapter = std::make_shared<QMEveryChapter>(last.is_object() ? last : nlohmann::json::object());
    return item;
}

// Returns a copy, so the caller may keep it after the item is gone. A record without an author
// gives a default summary instead of null.
QMBaseModel QMTrendModel::reader() const
{
    std::shared_ptr<QMBaseModel> author;
    if (type == kReview && review) author = review->reader;
    if (type == kBBS && bbs) author = bbs->reader;
    if (type == kTsukkomi && tsukkomi) author = tsukkomi->reader;
    return author ? *author : QMBaseModel();
}

std::string QMTrendModel::ctime() const
{
    if (type == kReview && review) return QMSafeString(review->ctime);
    if (type == kBBS && bbs) return QMSafeString(bbs->ctime);
    if (type == kTsukkomi && tsukkomi) return QMSafeString(tsukkomi->ctime);
    return {};
}
