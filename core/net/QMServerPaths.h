#pragma once
// Every path of the book server the app asks, each written here once: the paths that
// change the server's state and the one list of them (kStateChanges), one entry a change
// that says all the app knows of it: the read that finds the change itself in the
// server's state when its answer is lost (the request's client asks it before the reader
// hears anything, QMStateChange), or none (the reader is then told that the outcome is
// not known yet, and a draft is kept); what its own answer carries; what it stores when
// found made later; whether it may be sent again while noted; whether it is sent without
// a tap; and what the reader is told when it is found made at a later start. Both request
// clients read the list: a request to a path of it is sent once, and an answer they
// cannot read, or a success that is not the change's own, leaves its outcome unknown,
// never refused nor told as done.
//
// Every other path only reads, and is in the list of reads (kReads). The senders name
// the paths by these constants; the path walk's test fails on a path written anywhere
// else, and on a constant here in neither list, so a new one cannot slip by unlisted.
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
inline constexpr const char* kCheckBind = "signup/check_bind";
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
// The logins and the code request: the app sends them again itself, and a second one
// does no harm.
inline constexpr const char* kLogin = "signup/login";
inline constexpr const char* kAutoLogin = "signup/auto_login";
inline constexpr const char* kSendVerifyCode = "signup/send_verify_code";
// The other reads.
inline constexpr const char* kMetaData = "meta/get_meta_data";
inline constexpr const char* kVersion = "setting/get_version";
// A page the web view shows, not an answer.
inline constexpr const char* kMonthlyTicketPage = "setting/view_yp";
inline constexpr const char* kRechargeCouponList = "recharge/get_recharge_coupon_list";
inline constexpr const char* kConsumeMost = "reader/get_consume_most";
inline constexpr const char* kDynamicList = "reader/get_dynamic_list";
inline constexpr const char* kFollowingList = "reader/get_following_list";
inline constexpr const char* kFollowedList = "reader/get_followed_list";
inline constexpr const char* kMessageList = "reader/get_message_list";
inline constexpr const char* kUpBookList = "reader/get_up_book_list";
inline constexpr const char* kReaderTsukkomiList = "reader/get_reader_tsukkomi_list";
inline constexpr const char* kReaderReviewList = "reader/get_reader_review_list";
inline constexpr const char* kReaderBBSList = "reader/get_reader_bbs_list";
inline constexpr const char* kReviewList = "book/get_review_list";
inline constexpr const char* kReviewCommentList = "book/get_review_comment_list";
inline constexpr const char* kReviewCommentReplyList = "book/get_review_comment_reply_list";
inline constexpr const char* kBBSList = "bbs/get_bbs_list";
inline constexpr const char* kBBSCommentList = "bbs/get_bbs_comment_list";
inline constexpr const char* kBBSCommentReplyList = "bbs/get_bbs_comment_reply_list";
inline constexpr const char* kShareInfo = "book/get_share_info";
inline constexpr const char* kBookFansList = "book/get_book_fans_list";
inline constexpr const char* kBookOperateList = "book/get_book_operate_list";
inline constexpr const char* kDivisionList = "book/get_division_list";
inline constexpr const char* kUpdatedChapters = "chapter/get_updated_chapter_by_division_id";
inline constexpr const char* kChapterList = "chapter/get_chapter_list";
inline constexpr const char* kTsukkomiList = "chapter/get_tsukkomi_list";
inline constexpr const char* kTsukkomiNum = "chapter/get_tsukkomi_num";
inline constexpr const char* kShortTsukkomiList = "chapter/get_short_tsukkomi_list";
inline constexpr const char* kParagraphTsukkomiList = "chapter/get_paragraph_tsukkomi_list";
inline constexpr const char* kShelfBookList = "bookshelf/get_shelf_book_list";
inline constexpr const char* kShelfRecommendList = "bookshelf/get_bookself_reommend_list";
inline constexpr const char* kCarousel = "bookcity/get_carousel";
inline constexpr const char* kIndexList = "bookcity/get_index_list";
inline constexpr const char* kRankBookList = "bookcity/get_rank_book_list";
inline constexpr const char* kSearchKeys = "bookcity/get_search_keys";
inline constexpr const char* kSearchBookList = "bookcity/get_search_book_list";
inline constexpr const char* kBookList = "book/get_book_list";
inline constexpr const char* kModuleMoreList = "bookcity/get_module_more_list";
inline constexpr const char* kTagBookList = "bookcity/get_tag_book_list";
inline constexpr const char* kCategoryBookList = "bookcity/get_category_book_list";
inline constexpr const char* kFilterBookList = "bookcity/get_filter_book_list";
inline constexpr const char* kFilterSearchBookList = "bookcity/get_filter_search_book_list";

// Whom the server gives a path's answer. Most reads (the store's lists, rankings, search,
// a book, a chapter that is free, another reader's page, the logins) it answers whatever
// token the request carries, or none; a reader's own (his record, shelves, tasks,
// messages) only to the token it takes. Only a success of the latter shows that the
// server takes the token the request carried (a new one on trial, QMLoginTokenTrial).
enum class Answered {
    Unsaid, // no read of the list: the path walk's test fails on one
    ToAnyVisitor,
    OnlyToTheReader,
};

struct Read {
    const char* path;
    Answered to;
};

// Every path that only reads.
inline constexpr Read kReads[] = {
    {kMyInfo, Answered::OnlyToTheReader},
    {kChapterInfo, Answered::ToAnyVisitor},
    {kBookPrice, Answered::ToAnyVisitor},
    {kTaskList, Answered::OnlyToTheReader},
    {kShelfList, Answered::OnlyToTheReader},
    {kBookInfo, Answered::ToAnyVisitor},
    {kHomepageInfo, Answered::ToAnyVisitor},
    {kLogin, Answered::ToAnyVisitor},
    {kAutoLogin, Answered::ToAnyVisitor},
    {kSendVerifyCode, Answered::ToAnyVisitor},
    {kMetaData, Answered::ToAnyVisitor},
    {kVersion, Answered::ToAnyVisitor},
    {kMonthlyTicketPage, Answered::ToAnyVisitor},
    {kRechargeCouponList, Answered::ToAnyVisitor},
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
    {kUpdatedChapters, Answered::ToAnyVisitor},
    {kChapterList, Answered::ToAnyVisitor},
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

// How the read-back of a change finds the change itself in the server's state. A count
// that anything else may move (a holding a grant, another device or another change of
// the app's own moves too) shows no change: such a change finds nothing.
enum class Finds {
    Nothing,       // no read shows the change itself: a lost outcome stays not known
    ChapterOpen,   // the chapter's answer: open to the reader
    NothingToBuy,  // the book's price answer: no chapter left to buy
    SupportRecord, // the book's support records: one of the reader's, of its kind and amount, since its send
    TaskClaimed,   // the task list: the task's bonus received
    ShelfAdded,    // the shelf list: one shelf of the name not known at its send
    ShelfRenamed,  // the shelf list: the shelf bears the name
    BookShelved,   // the book's answer: on a shelf
    BookPlaced,    // the book's answer: on the shelf asked for (none for a removal)
    Followed,      // the reader's homepage: followed (unfollowed for an unfollow)
    PhoneBound,    // the reader's record: the phone asked for bound
};

// What a change found made after its sender was told it was not known stores.
enum class Stores {
    Nothing,
    ReaderRecord,          // the reader's record read with it (holdings, the bound phone)
    ChapterOpenAndReader,  // the chapter marked bought, and the reader's record
    BookBoughtAndReader,   // every paid chapter of the book marked bought, and the reader's record
};

// How a change is asked again while its outcome is not known.
enum class Again {
    // The server makes it at most once (a code used, a chapter bought, a reader followed, a
    // book shelved): sent again on the reader's tap whatever is noted, its answer tells.
    Sent,
    // The server would make it twice (a spend of a holding): held back until its outcome is
    // known or its request can no longer arrive, then sent.
    HeldUntilKnown,
};

struct StateChange {
    const char* path;
    // The read that finds the change in the server's state; null when none does.
    const char* readBack;
    Finds finds;
    // The members of its answer's data that its sender reads (space apart; "a|b": either,
    // for a change whose senders read one or the other), each of its kind: one named
    // "..._info" an object, any other a text or a number. A success envelope without one
    // of them is no answer of this change (another path's, or the code alone) and leaves
    // the outcome unknown: it is read back like a lost answer; their values are the
    // server's word, never compared with what the app held.
    // kEnvelopeOnly for a change whose sender reads nothing of the data (or names each
    // member it reads as possibly missing): its answer is its own unless it carries a
    // member that marks another change's answer (a reader's record in place of a rename's
    // answer), bar those named in `mayCarry`.
    const char* answer;
    const char* mayCarry = "";
    Stores stores = Stores::Nothing;
    Again again = Again::Sent;
    // Sent without a tap of the reader's (a reading place uploaded): a lost answer is told
    // to no one, its outcome stored quietly.
    bool tapless = false;
    // What the reader is told when it is found made once its sender has gone (at the next
    // start): the text its sender tells on success; null for one told to no one then.
    const char* doneText = nullptr;
};

// The answer of a change whose sender reads nothing of the data: a rename, a book's
// removal or move, a follow, a letter, a share, a feedback, a post. The envelope is all
// there is to tell them by.
inline constexpr const char* kEnvelopeOnly = "";
// The member of a reader's record that a spend, a claim or a verified recharge answers
// with: the holdings it left.
inline constexpr const char* kReaderRecord = "prop_info";
// The reader's whole record, as a change of it may be answered: the reader, the
// holdings and the login token (a server may hand out a new one with every record).
inline constexpr const char* kReadersWholeRecord = "reader_info prop_info login_token";
// Members that answers of many kinds carry (a flag of success): they mark no change's
// answer as another's.
inline constexpr const char* kMarkingNone = "is_success";
// The answer of a change whose data is one text (an order to pay), not an object.
inline constexpr const char* kAnswerText = "(text)";

// A member the answers name that must be an object (else a text or a number).
constexpr bool namesAnObject(std::string_view member)
{
    return member.size() > 5 && member.substr(member.size() - 5) == "_info";
}

inline constexpr StateChange kStateChanges[] = {
    {kChapterBuy, kChapterInfo, Finds::ChapterOpen, "chapter_info", "", Stores::ChapterOpenAndReader},
    {kBookBuy, kBookPrice, Finds::NothingToBuy, "book_info", "", Stores::BookBoughtAndReader, Again::Sent, false,
     "全本订阅成功"},
    {kReward, kBookOperateList, Finds::SupportRecord, kReaderRecord, "", Stores::ReaderRecord, Again::HeldUntilKnown,
     false, "打赏成功"},
    {kGiveMonthlyTicket, kBookOperateList, Finds::SupportRecord, kReaderRecord, "", Stores::ReaderRecord,
     Again::HeldUntilKnown, false, "投月票成功"},
    // The book's support records list no recommendation ticket, and the reader's count of
    // them is moved by the daily grants too.
    {kGiveRecommendTicket, nullptr, Finds::Nothing, kReaderRecord, "", Stores::Nothing, Again::HeldUntilKnown},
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
    {kDeleteShelfBook, kBookInfo, Finds::BookPlaced, kEnvelopeOnly},
    {kMoveToShelf, kBookInfo, Finds::BookPlaced, kEnvelopeOnly},
    // The reading place is sent again at the next turn of a page. Its answer's time may
    // be missing: the place is kept all the same.
    {kSetLastReadChapter, nullptr, Finds::Nothing, kEnvelopeOnly, "is_success last_read_chapter_update_time",
     Stores::Nothing, Again::Sent, true},
    {kFollow, kHomepageInfo, Finds::Followed, kEnvelopeOnly},
    {kUnfollow, kHomepageInfo, Finds::Followed, kEnvelopeOnly},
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
    {kChangeBoundPhone, kMyInfo, Finds::PhoneBound, "is_success", "", Stores::ReaderRecord},
    // An address bound to an account that has none: its sender reads the record back by
    // the address it asked for (a phone or an e-mail).
    {kCheckBind, nullptr, Finds::Nothing, "reader_info"},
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

// The list's entry of `path`; null for a path that only reads.
constexpr const StateChange* stateChange(std::string_view path)
{
    for (const auto& change : kStateChanges)
        if (path == change.path) return &change;
    return nullptr;
}

// The changes any visitor may make, whatever token the request carries: a registration,
// a password reset by a code, a feedback. Every other change is made for the reader the
// request's token names.
inline constexpr const char* kChangesOfAnyVisitor[] = {kAutoRegister, kModifyPassword, kFeedback};

// Whether the server gives a success of `path` only to the reader whose token it takes:
// a read listed so, or a change made for the reader. False for a path of neither list.
constexpr bool answeredOnlyToTheReader(std::string_view path)
{
    for (const auto& read : kReads)
        if (path == read.path) return read.to == Answered::OnlyToTheReader;
    if (!stateChange(path)) return false;
    for (const char* change : kChangesOfAnyVisitor)
        if (path == change) return false;
    return true;
}

} // namespace QMServerPaths
