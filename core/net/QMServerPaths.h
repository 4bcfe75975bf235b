#pragma once
// The book server's paths that change its state, each written here once, and the one
// list of them (kStateChanges) with how the app learns what such a request did when its
// answer is lost: the read whose answer tells (the request's client asks it before the
// reader hears anything, QMStateChange), or none when no answer of the server tells
// (the reader is then told that the outcome is not known yet, and a draft is kept).
// Both request clients read the list: a request to a path of it is sent once, and an
// answer they cannot read leaves its outcome unknown, never refused.
//
// Every other path the app sends only reads. A path the app sends that is in neither
// kind fails the path walk's test, so a new one cannot slip by unlisted.
#include <string_view>

namespace QMServerPaths {

// Purchases and spends.
inline constexpr const char* kChapterBuy = "chapter/buy";
inline constexpr const char* kBookBuy = "book/buy";
inline constexpr const char* kReward = "book/reward";
inline constexpr const char* kGiveMonthlyTicket = "book/give_yp";
inline constexpr const char* kGiveRecommendTicket = "book/give_recommend";
inline constexpr const char* kUseGiftCode = "reader/use_gift_code";
inline constexpr const char* kAlipayOrder = "recharge/alipay_order";
inline constexpr const char* kVerifyRecharge = "recharge/verify_recharge";
// Tasks.
inline constexpr const char* kPersonalTaskBonus = "reader/get_personal_task_bonus";
inline constexpr const char* kDailyTaskBonus = "reader/get_daily_task_bonus";
inline constexpr const char* kPersonalTaskShared = "reader/personal_task_shared";
// Shelves.
inline constexpr const char* kAddShelf = "bookshelf/add_shelf";
inline constexpr const char* kRenameShelf = "bookshelf/mod_shelf_name";
inline constexpr const char* kFavor = "bookshelf/favor";
inline constexpr const char* kDeleteShelfBook = "bookshelf/delete_shelf_book";
inline constexpr const char* kMoveToShelf = "bookshelf/move_to_shelf";
inline constexpr const char* kSetLastReadChapter = "bookshelf/set_last_read_chapter";
// Readers: follows, letters, reports, the reader's own record and account.
inline constexpr const char* kFollow = "reader/follow";
inline constexpr const char* kUnfollow = "reader/unfollow";
inline constexpr const char* kSendMessage = "reader/send_message";
inline constexpr const char* kInform = "reader/inform";
inline constexpr const char* kModMyInfo = "reader/mod_my_info";
inline constexpr const char* kOAuthBind = "reader/oauth_bind";
inline constexpr const char* kOAuthUnbind = "reader/oauth_unbind";
inline constexpr const char* kAutoRegister = "signup/auto_reg";
inline constexpr const char* kModifyPassword = "signup/modify_passwd";
inline constexpr const char* kChangeBoundPhone = "signup/change_bind_phone_num";
inline constexpr const char* kFeedback = "setting/app_feedback";
// Writing and rating: reviews, posts, paragraph comments.
inline constexpr const char* kAddReview = "book/add_review";
inline constexpr const char* kAddReviewComment = "book/add_review_comment";
inline constexpr const char* kAddReviewCommentReply = "book/add_review_comment_reply";
inline constexpr const char* kLikeReview = "book/like_review";
inline constexpr const char* kUnlikeReview = "book/unlike_review";
inline constexpr const char* kAddBBS = "bbs/add_bbs";
inline constexpr const char* kAddBBSComment = "bbs/add_bbs_comment";
inline constexpr const char* kAddBBSCommentReply = "bbs/add_bbs_comment_reply";
inline constexpr const char* kLikeBBS = "bbs/like_bbs";
inline constexpr const char* kUnlikeBBS = "bbs/unlike_bbs";
inline constexpr const char* kAddTsukkomi = "chapter/add_tsukkomi";
inline constexpr const char* kLikeTsukkomi = "chapter/like_tsukkomi";
inline constexpr const char* kUnlikeTsukkomi = "chapter/unlike_tsukkomi";

// The reads that tell a lost change's outcome.
inline constexpr const char* kMyInfo = "reader/get_my_info";
inline constexpr const char* kChapterInfo = "chapter/get_chapter_info";
inline constexpr const char* kBookPrice = "book/get_price";
inline constexpr const char* kTaskList = "reader/get_task_list";
inline constexpr const char* kShelfList = "bookshelf/get_shelf_list";
inline constexpr const char* kBookInfo = "book/get_info_by_id";
inline constexpr const char* kHomepageInfo = "reader/get_homepage_info";

struct StateChange {
    const char* path;
    // The read that tells what the change did; null when no answer tells.
    const char* readBack;
};

inline constexpr StateChange kStateChanges[] = {
    {kChapterBuy, kChapterInfo},
    {kBookBuy, kBookPrice},
    {kReward, kMyInfo},
    {kGiveMonthlyTicket, kMyInfo},
    {kGiveRecommendTicket, kMyInfo},
    {kUseGiftCode, kMyInfo},
    // An order only starts a payment; the recharge is told by its verification.
    {kAlipayOrder, nullptr},
    // A receipt is verified again at the next start until the server has taken it.
    {kVerifyRecharge, nullptr},
    {kPersonalTaskBonus, kTaskList},
    {kDailyTaskBonus, kTaskList},
    {kPersonalTaskShared, nullptr},
    {kAddShelf, kShelfList},
    {kRenameShelf, kShelfList},
    {kFavor, kBookInfo},
    {kDeleteShelfBook, kBookInfo},
    {kMoveToShelf, kBookInfo},
    // The reading place is sent again at the next turn of a page.
    {kSetLastReadChapter, nullptr},
    {kFollow, kHomepageInfo},
    {kUnfollow, kHomepageInfo},
    // The server lists only the letters a reader received.
    {kSendMessage, nullptr},
    {kInform, nullptr},
    {kModMyInfo, nullptr},
    {kOAuthBind, nullptr},
    {kOAuthUnbind, nullptr},
    {kAutoRegister, nullptr},
    {kModifyPassword, kMyInfo},
    {kChangeBoundPhone, kMyInfo},
    {kFeedback, nullptr},
    {kAddReview, nullptr},
    {kAddReviewComment, nullptr},
    {kAddReviewCommentReply, nullptr},
    {kLikeReview, nullptr},
    {kUnlikeReview, nullptr},
    {kAddBBS, nullptr},
    {kAddBBSComment, nullptr},
    {kAddBBSCommentReply, nullptr},
    {kLikeBBS, nullptr},
    {kUnlikeBBS, nullptr},
    {kAddTsukkomi, nullptr},
    {kLikeTsukkomi, nullptr},
    {kUnlikeTsukkomi, nullptr},
};

// The list's entry of `path`; null for a path that only reads.
constexpr const StateChange* stateChange(std::string_view path)
{
    for (const auto& change : kStateChanges)
        if (path == change.path) return &change;
    return nullptr;
}

} // namespace QMServerPaths
