#pragma once
// The server calls about one book that the book detail page and its neighbours need:
// the book's information with its newest chapter, uploader and related works; a page of
// the book's fans; putting the book on the reader's shelf; a page of the book's reviews;
// and a page of its fan-support records. Every call carries the reader's account and
// login token when the reader has them. The request client reports a failure to the
// reader itself before the failure block runs; an empty block is not called. No state;
// main queue only (the request client's blocks run there).
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMReView.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "platform/foundation/MainQueueChecker.h"
#include "store/detail/TJRichReader.h"
#include "store/recommend/QMRecommendModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJBookDetailManager {
public:
    static constexpr const char* kInfoPath = QMServerPaths::kBookInfo;
    static constexpr const char* kFansPath = QMServerPaths::kBookFansList;
    static constexpr const char* kFavorPath = QMServerPaths::kFavor;
    static constexpr const char* kReviewPath = QMServerPaths::kReviewList;
    static constexpr const char* kOperatePath = QMServerPaths::kBookOperateList;
    static constexpr std::int64_t kFansPageCount = 15;
    static constexpr std::int64_t kReviewPageCount = 10;
    // The related-works module's title.
    static constexpr const char* kRelatedTitle = "同类作品";

    using BookInfoSuccess = std::function<void(std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> newest,
                                               std::shared_ptr<QMBaseModel> uploader,
                                               std::shared_ptr<QMMainRecommend> related)>;
    // Every request's failure: the client's, or QMRequestFailure::nothing() for an
    // answer that does not hold what was asked.
    using Failure = std::function<void(const QMRequestFailure& failure)>;
    using FansSuccess = std::function<void(std::vector<std::shared_ptr<TJRichReader>> fans, std::int64_t total)>;
    using Success = std::function<void(std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> newest)>;
    // The book, chapter and uploader only for page 0.
    using ReviewSuccess = std::function<void(std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> newest,
                                             std::shared_ptr<QMBaseModel> uploader,
                                             std::vector<std::shared_ptr<QMReView>> reviews)>;
    using RecordsSuccess = std::function<void(std::vector<std::shared_ptr<TJRichReader>> records)>;

    // "book/get_info_by_id". The book carries is_buy and is_inshelf from beside
    // "book_info"; the related module is "同类作品" with a "more" button over a cover
    // strip of the answer's "related_list". An answer whose data is no object, or whose
    // book has no id, fails with nothing.
    static void requestBookInfoFromServerWithBookId(const std::string& bookId, BookInfoSuccess success,
                                                    Failure failuer);
    // "book/get_book_fans_list": a page of 15 fans and the total count (0 when it holds none).
    static void requestFansDataFromServerWithBookId(const std::string& bookId, std::int64_t page, FansSuccess success,
                                                    Failure failuer);
    // "bookshelf/favor": the book from "reader_book_info"."book_info" (with mod_time and
    // is_buy beside it) is stored as its "book_list" row on the reader's first local
    // shelf, with the read time now, and its newest chapter archived. With no local
    // shelf it is stored with an empty shelf id: the server has shelved it, and the next
    // shelf sync files it. An answer without the book fails. When the answer is lost,
    // the book's answer ("book/get_info_by_id", "is_inshelf") tells whether it was shelved.
    static void putBookIntoTheBookShelf(const std::string& bookId, Success success, Failure failuer);
    // "book/get_review_list": a page of 10 reviews.
    static void requestBookCommentDataFromServerWithBookId(const std::string& bookId, std::int64_t page,
                                                           ReviewSuccess success, Failure failuer);
    // "book/get_book_operate_list": a page of fan-support records.
    static void requestFansConsumeDataFromServerWithBookId(const std::string& bookId, std::int64_t page,
                                                           std::int64_t count, RecordsSuccess success, Failure failuer);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookDetailManager"};
};
