#pragma once
// One item of the activity feed as the server sends it: a paragraph comment (kind 0),
// a review (kind 1) or a post (kind 2), with the book it concerns for the first two.
// An item whose "dynamic_type" is none of "tsukkomi", "review" and "bbs" has nothing
// to show or open, so it makes no item at all. Held in memory only. A plain value;
// one thread at a time.
#include "community/QMBBSModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMReView.h"
#include "core/model/QMTsukkomi.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

class QMTrendModel {
public:
    static constexpr std::uint64_t kTsukkomi = 0;
    static constexpr std::uint64_t kReview = 1;
    static constexpr std::uint64_t kBBS = 2;

    // initWithDic: nothing for anything but an object with one of the three kinds, nor
    // for a paragraph comment whose ids are not of their kinds.
    static std::shared_ptr<QMTrendModel> initWithDic(const nlohmann::json& dict);

    // From "book_info" (reviews and paragraph comments; never for a post).
    std::shared_ptr<QMBook> book;
    std::uint64_t type = kTsukkomi;
    // The posted record: the one of `type`, always made (empty when its key is missing).
    std::shared_ptr<QMTsukkomi> tsukkomi;
    std::shared_ptr<QMReView> review;
    std::shared_ptr<QMBBSModel> bbs;
    // From "book_info" → "last_chapter_info"; nothing in the feed reads it.
    std::shared_ptr<QMEveryChapter> lastChapter;

    // The author of the posted record (an empty summary when it has none).
    QMBaseModel reader() const;
    // The posted record's time text.
    std::string ctime() const;
};
