#pragma once
// The five ways a logged-in reader spends on one book: recommendation tickets, monthly
// tickets, a reward in the currency, the price of the rest of the book and the purchase
// of the whole book. Each operation sends one request through the block-style client,
// brings the stored reader record (and for a purchase the book's rows) up to date from
// the answer, then calls back once on the main queue. It compares no balance (the
// sheets do that before the reader's choice reaches the caller) and shows nothing (the
// request client reports failures). Main queue only.
//
// Every spend changes the server's state, so it goes out once (QMStateChange): when its
// answer is lost, the server's state is asked first (the balance or tickets for a vote or
// a reward, the chapter's access and the balance for a chapter, the price left for a
// whole book), and a state that shows the spend made is handled as its answer. When the
// state tells nothing, the reader is told that the result is not known and `failuer`
// hears a failure whose outcome is not known (QMRequestFailure::outcome).
//
// A purchase (a chapter, or a whole book) is one request per intent: asked again for the
// same book (and chapter) while its request is under way, it sends nothing and calls the
// new caller back with the same answer when it lands. That is the only state it keeps.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TJConsumeManager {
public:
    static constexpr const char* kRecommendPath = QMServerPaths::kGiveRecommendTicket;
    static constexpr const char* kTicketPath = QMServerPaths::kGiveMonthlyTicket;
    static constexpr const char* kAwardPath = QMServerPaths::kReward;
    static constexpr const char* kPricePath = QMServerPaths::kBookPrice;
    static constexpr const char* kBuyPath = QMServerPaths::kBookBuy;
    static constexpr const char* kChapterBuyPath = QMServerPaths::kChapterBuy;
    // Read after a chapter purchase whose answer was lost: its access tells.
    static constexpr const char* kChapterInfoPath = QMServerPaths::kChapterInfo;
    // The largest chapter count or price an answer may give.
    static constexpr std::int64_t kMaxAmount = kQMLargestAmount;

    using Success = std::function<void()>;
    // Every request's failure: the client's, or QMRequestFailure::nothing() for an answer
    // that does not hold what was asked; a spend whose outcome is not known (the reader
    // has been told so) is a failure whose outcome is not known.
    using Failure = QMRequestFailure::Block;
    // The monthly tickets the spending earned (0 or less: none).
    using TicketSuccess = std::function<void(std::int64_t tickets)>;
    // First and last chapter still to buy (null when none), their count and total price.
    // A count of 0 says every paid chapter is the reader's: the book's chapters are marked
    // bought (a whole-book purchase whose answer was lost ends so, without a charge).
    using PriceSuccess = std::function<void(std::shared_ptr<QMEveryChapter> first, std::shared_ptr<QMEveryChapter> last,
                                            std::int64_t chapterCount, std::int64_t price)>;
    // The book as now stored, and the monthly tickets the purchase earned.
    using BuySuccess = std::function<void(std::shared_ptr<QMBook> book, std::int64_t tickets)>;

    static void tjConsumeRecommendBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber, Success success,
                                       Failure failuer);
    static void tjConsumeTicketBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber, Success success,
                                    Failure failuer);
    static void tjConsumeAwardBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber, TicketSuccess success,
                                   Failure failuer);
    static void tjConsumeSubscribeAllOfBook(const std::shared_ptr<QMBook>& book, PriceSuccess success,
                                            Failure failuer);
    static void tjConsumeConfirmSubscribeAllOfBook(const std::shared_ptr<QMBook>& book, BuySuccess success,
                                                   Failure failuer);
    // "chapter/buy" of one chapter; success gets the answer's data (the caller stores what
    // the purchase changed). A second ask for the same book and chapter while one is under
    // way joins it.
    using ChapterBuySuccess = std::function<void(const nlohmann::json& data)>;
    static void tjConsumeBuyChapter(const std::string& bookId, const std::string& chapterId,
                                    ChapterBuySuccess success, Failure failuer);

    // The same purchase, with only the chapters the answer lists in "chapter_id_list"
    // marked paid (the others keep their state); success also gets those ids.
    using ListedBuySuccess = std::function<void(std::shared_ptr<QMBook> book, std::int64_t tickets,
                                                std::vector<std::string> chapterIds)>;
    static void tjConsumeConfirmSubscribeListedChaptersOfBook(const std::shared_ptr<QMBook>& book,
                                                              ListedBuySuccess success, Failure failuer);

    // The chapter ids of a purchase answer's "chapter_id_list" in order; an entry that
    // is no chapter id names no chapter and is left out.
    static std::vector<std::string> chapterIdsOf(const nlohmann::json& data);

    // What the reader's record read after a spend whose answer was lost says of it: the
    // holding `key` ("rest_qmb", "rest_yp", "rest_recommend"), read by its kind, less than
    // `before` by `amount`, made; equal to `before`, not made; anything else, or a holding
    // that is no whole amount, tells nothing.
    static QMStateChange::Verdict holdingVerdict(const nlohmann::json& data, std::string_view key,
                                                 std::optional<std::int64_t> before, std::int64_t amount);
    // What a chapter's answer read after a purchase whose answer was lost says of it: its
    // "auth_access" "1", bought; "0", not; anything else tells nothing.
    static QMStateChange::Verdict chapterAccessVerdict(const nlohmann::json& data);

    // The book row a purchase answer's shelf item describes: the item's book with the
    // item's mod_time and is_buy, on shelf `shelfId`, read now. Nothing when the book
    // names no row: its id or `shelfId` is absent or not of its kind, as the record
    // reads them (the stored row is then left as it is).
    static std::shared_ptr<QMBook> bookFromShelfItem(const nlohmann::json& item, const nlohmann::json& shelfId);
    // Stores `book` in place of its row and archives its newest chapter from the item.
    static void storeBoughtBook(const QMBook& book, const nlohmann::json& item);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJConsumeManager"};
};
