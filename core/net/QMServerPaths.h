#pragma once
// Every path of the book server the app asks, each written here once. The senders name
// the paths by these constants; each is in one of the two lists of the paths
// (QMServerPathLists.h): the changes of the server's state, each with all the app knows
// of it, and the reads. The path walk's test fails on a path written anywhere else, and
// on a constant here in neither list, so a new one cannot slip by unlisted.
//
// Only the names live here: the lists are compiled once, where they are read, so a new
// entry rebuilds the request clients and not every screen that names a path.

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
// Pages the web view shows, not answers.
inline constexpr const char* kMonthlyTicketPage = "setting/view_yp";
inline constexpr const char* kAboutPage = "setting/view_about";
inline constexpr const char* kGuidePage = "setting/view_guide";
inline constexpr const char* kRechargeCouponList = "recharge/get_recharge_coupon_list";
inline constexpr const char* kRechargeRecordList = "recharge/get_recharge_record_list";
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

} // namespace QMServerPaths
