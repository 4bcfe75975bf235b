// The entries of the lists of the server's paths: compiled here alone, so that a new one
// rebuilds the request clients that read them and not every source that names a path.
#include "core/net/QMServerPathLists.h"

#include "core/net/QMServerPaths.h"

namespace QMServerPaths {

// Every path that only reads.
constexpr Read kReads[] = {
    {kMyInfo, Answered::OnlyToTheReader},
    {kChapterInfo, Answered::EachReaderHisOwn},
    {kBookPrice, Answered::EachReaderHisOwn},
    {kTaskList, Answered::OnlyToTheReader},
    {kShelfList, Answered::OnlyToTheReader},
    {kBookInfo, Answered::EachReaderHisOwn},
    {kHomepageInfo, Answered::ToAnyVisitor},
    {kLogin, Answered::ToAnyVisitor},
    {kAutoLogin, Answered::ToAnyVisitor},
    {kSendVerifyCode, Answered::ToAnyVisitor},
    {kMetaData, Answered::ToAnyVisitor},
    {kVersion, Answered::ToAnyVisitor},
    {kMonthlyTicketPage, Answered::ToAnyVisitor},
    {kAboutPage, Answered::ToAnyVisitor},
    {kGuidePage, Answered::ToAnyVisitor},
    {kRechargeCouponList, Answered::ToAnyVisitor},
    {kRechargeRecordList, Answered::OnlyToTheReader},
    {kConsumeMost, Answered::ToAnyVisitor},
    {kDynamicList, Answered::ToAnyVisitor},
    {kFollowingList, Answered::ToAnyVisitor},
    {kFollowedList, Answered::ToAnyVisitor},
    {kMessageList, Answered::OnlyToTheReader},
    {kUpBookList, Answered::ToAnyVisitor},
    {kReaderTsukkomiList, Answered::ToAnyVisitor},
    {kReaderReviewList, Answered::ToAnyVisitor},
    {kReaderBBSList, Answered::ToAnyVisitor},
    {kReviewList, Answered::ToAnyVisitor},
    {kReviewCommentList, Answered::ToAnyVisitor},
    {kReviewCommentReplyList, Answered::ToAnyVisitor},
    {kBBSList, Answered::ToAnyVisitor},
    {kBBSCommentList, Answered::ToAnyVisitor},
    {kBBSCommentReplyList, Answered::ToAnyVisitor},
    {kShareInfo, Answered::ToAnyVisitor},
    {kBookFansList, Answered::ToAnyVisitor},
    {kBookOperateList, Answered::ToAnyVisitor},
    {kDivisionList, Answered::ToAnyVisitor},
    {kUpdatedChapters, Answered::EachReaderHisOwn},
    {kChapterList, Answered::EachReaderHisOwn},
    {kTsukkomiList, Answered::ToAnyVisitor},
    {kTsukkomiNum, Answered::ToAnyVisitor},
    {kShortTsukkomiList, Answered::ToAnyVisitor},
    {kParagraphTsukkomiList, Answered::ToAnyVisitor},
    {kShelfBookList, Answered::OnlyToTheReader},
    {kShelfRecommendList, Answered::ToAnyVisitor},
    {kCarousel, Answered::ToAnyVisitor},
    {kIndexList, Answered::ToAnyVisitor},
    {kRankBookList, Answered::ToAnyVisitor},
    {kSearchKeys, Answered::ToAnyVisitor},
    {kSearchBookList, Answered::ToAnyVisitor},
    {kBookList, Answered::ToAnyVisitor},
    {kModuleMoreList, Answered::ToAnyVisitor},
    {kTagBookList, Answered::ToAnyVisitor},
    {kCategoryBookList, Answered::ToAnyVisitor},
    {kFilterBookList, Answered::ToAnyVisitor},
    {kFilterSearchBookList, Answered::ToAnyVisitor},
};

constexpr StateChange kStateChanges[] = {
    {kChapterBuy, kChapterInfo, Finds::ChapterOpen, "chapter_info", "", Stores::ChapterOpenAndReader},
    {kBookBuy, kBookPrice, Finds::NothingToBuy, "book_info", "", Stores::BookBoughtAndReader, Again::Sent, false,
     "全本订阅成功"},
    {kReward, kBookOperateList, Finds::SupportRecord, kReaderRecord, "", Stores::ReaderRecord, Again::HeldUntilKnown,
     false, "打赏成功"},
    {kGiveMonthlyTicket, kBookOperateList, Finds::SupportRecord, kReaderRecord, "", Stores::ReaderRecord,
     Again::HeldUntilKnown, false, "投月票成功"},
    // The book's support records list no recommendation ticket, and the reader's count of
    // them is moved by the daily grants too.
    {kGiveRecommendTicket, nullptr, Finds::Nothing, kReaderRecord, "", Stores::Nothing, Again::HeldUntilKnown, false,
     "投推荐票成功"},
    // No read of the server names the codes a reader used; the server takes a code once.
    {kUseGiftCode, nullptr, Finds::Nothing, kReaderRecord},
    // An order only starts a payment; the recharge is told by its verification.
    {kAlipayOrder, nullptr, Finds::Nothing, kAnswerText},
    // A receipt whose answer was lost stays unfinished in the store's queue: the next tap
    // on the payment row offers to verify it again (its screen tells the outcome).
    {kVerifyRecharge, nullptr, Finds::Nothing, kReaderRecord},
    {kPersonalTaskBonus, kTaskList, Finds::TaskClaimed, kReaderRecord, "", Stores::ReaderRecord},
    {kDailyTaskBonus, kTaskList, Finds::TaskClaimed, kReaderRecord, "", Stores::ReaderRecord},
    {kPersonalTaskShared, nullptr, Finds::Nothing, kEnvelopeOnly},
    {kAddShelf, kShelfList, Finds::ShelfAdded, "shelf_info", "", Stores::Nothing, Again::HeldUntilKnown},
    {kRenameShelf, kShelfList, Finds::ShelfRenamed, kEnvelopeOnly},
    {kFavor, kBookInfo, Finds::BookShelved, "reader_book_info", "", Stores::Nothing, Again::Sent, false, "已放入书架"},
    {kDeleteShelfBook, kBookInfo, Finds::BookPlaced, kEnvelopeOnly, "", Stores::Nothing, Again::Sent, false, "删除成功"},
    {kMoveToShelf, kBookInfo, Finds::BookPlaced, kEnvelopeOnly},
    // The reading place is sent again at the next turn of a page. Its answer's time may
    // be missing: the place is kept all the same.
    {kSetLastReadChapter, nullptr, Finds::Nothing, kEnvelopeOnly, "is_success last_read_chapter_update_time",
     Stores::Nothing, Again::Sent, true},
    {kFollow, kHomepageInfo, Finds::Followed, kEnvelopeOnly, "", Stores::Nothing, Again::Sent, false, "关注成功"},
    {kUnfollow, kHomepageInfo, Finds::Followed, kEnvelopeOnly, "", Stores::Nothing, Again::Sent, false, "取消关注成功"},
    // The server lists only the letters a reader received.
    {kSendMessage, nullptr, Finds::Nothing, kEnvelopeOnly},
    {kInform, nullptr, Finds::Nothing, "is_success"},
    // The nickname's sender reads nothing of the answer, the others read its record's
    // members where they are; the server may answer with the reader's whole record.
    {kModMyInfo, nullptr, Finds::Nothing, kEnvelopeOnly, kReadersWholeRecord},
    {kOAuthBind, nullptr, Finds::Nothing, "is_success"},
    {kOAuthUnbind, nullptr, Finds::Nothing, "is_success"},
    {kAutoRegister, nullptr, Finds::Nothing, "reader_info login_token"},
    // A password reset logs in anew: the record read after it cannot tell.
    {kModifyPassword, nullptr, Finds::Nothing, "reader_info login_token"},
    {kChangeBoundPhone, kMyInfo, Finds::PhoneBound, "is_success", "", Stores::ReaderRecord, Again::Sent, false,
     "更换成功"},
    // An address bound to an account that has none: its sender reads the record back by
    // the address it asked for (a phone or an e-mail).
    {kCheckBind, nullptr, Finds::Nothing, "reader_info", "", Stores::Nothing, Again::Sent, false, "绑定成功"},
    {kFeedback, nullptr, Finds::Nothing, kEnvelopeOnly},
    {kAddReview, nullptr, Finds::Nothing, "review_info"},
    {kAddReviewComment, nullptr, Finds::Nothing, "review_info|comment_info"},
    {kAddReviewCommentReply, nullptr, Finds::Nothing, "reply_info"},
    {kLikeReview, nullptr, Finds::Nothing, "review_info"},
    {kUnlikeReview, nullptr, Finds::Nothing, "review_info"},
    {kAddBBS, nullptr, Finds::Nothing, kEnvelopeOnly, "bbs_info"},
    {kAddBBSComment, nullptr, Finds::Nothing, "bbs_info|comment_info"},
    {kAddBBSCommentReply, nullptr, Finds::Nothing, "reply_info"},
    {kLikeBBS, nullptr, Finds::Nothing, "bbs_info"},
    {kUnlikeBBS, nullptr, Finds::Nothing, "bbs_info"},
    {kAddTsukkomi, nullptr, Finds::Nothing, "tsukkomi_info"},
    {kLikeTsukkomi, nullptr, Finds::Nothing, "tsukkomi_info"},
    {kUnlikeTsukkomi, nullptr, Finds::Nothing, "tsukkomi_info"},
};

std::span<const StateChange> stateChanges()
{
    return kStateChanges;
}

std::span<const Read> reads()
{
    return kReads;
}

const StateChange* stateChange(std::string_view path)
{
    for (const auto& change : kStateChanges)
        if (path == change.path) return &change;
    return nullptr;
}

// The changes any visitor may make, whatever token the request carries. Every other
// change is made for the reader the request's token names.
constexpr const char* kChangesOfAnyVisitor[] = {kAutoRegister, kModifyPassword, kFeedback};

bool answeredOnlyToTheReader(std::string_view path)
{
    for (const auto& read : kReads)
        if (path == read.path) return read.to == Answered::OnlyToTheReader;
    if (!stateChange(path)) return false;
    for (const char* change : kChangesOfAnyVisitor)
        if (path == change) return false;
    return true;
}

const char* tokenTrialRead()
{
    return kShelfList;
}

bool answeredToEachReaderHisOwn(std::string_view path)
{
    for (const auto& read : kReads)
        if (path == read.path) return read.to == Answered::EachReaderHisOwn;
    return false;
}

} // namespace QMServerPaths
