#include "purchase/spend/TJConsumeManager.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMOnce.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "purchase/spend/QMSpendAnswer.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

using nlohmann::json;

// The reader's monthly tickets in an answer (0 when it holds none).
std::int64_t ticketsIn(const json& data)
{
    return QMReadBack::holdingIn(data, "rest_yp").value_or(0);
}

std::int64_t ticketsHeld()
{
    return QMReadBack::holdingHeld("rest_yp").value_or(0);
}

void storeReader(const json& data)
{
    auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict(data);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
}

json baseForm(const std::shared_ptr<QMBook>& book)
{
    return {{"book_id", book ? QMSafeString(book->book_id) : std::string()}};
}

void post(const json& form, std::string_view path, std::function<void(const json&)> success,
          TJConsumeManager::Failure failuer)
{
    QMWebInstance::shareInstance()->asynPostWithDict(form, path, std::move(success),
                                                     [failuer = std::move(failuer)](const QMRequestFailure& failure) {
                                                         if (failuer) failuer(failure);
                                                     });
}

using Verdict = QMStateChange::Verdict;

// A spend: sent once; `done` gets the answer's data, or the state `check` read when the
// answer was lost and the state shows the spend made. Without a check, the list's:
// a spend of a holding is judged against the holding noted with it as it was sent.
void spend(const json& form, std::string_view path, QMStateChange::Check check, std::function<void(const json&)> done,
           TJConsumeManager::Failure failuer)
{
    QMStateChange::post(form, path, std::move(check), {std::move(done), std::move(failuer)});
}

// The purchases under way, by book (and chapter), each with the callers waiting for
// its answer. A purchase is no longer under way once its request's blocks are gone,
// answered or dropped, so a lost answer never blocks the next purchase for good. Each
// caller hears exactly one of its success and its failure, once (a drop is reported).
template <class Success>
struct SignatureOf;
template <class Signature>
struct SignatureOf<std::function<Signature>> {
    using type = Signature;
};
template <class Success>
using Caller = QMOnceEither<typename SignatureOf<Success>::type, void(const QMRequestFailure&)>;

template <class Success>
struct Waiting {
    std::vector<Caller<Success>> callers;
};

template <class Success>
std::map<std::string, std::weak_ptr<Waiting<Success>>>& underWay()
{
    // Main queue only; never destroyed, so an answer landing as the process ends finds it.
    static auto* purchases = new std::map<std::string, std::weak_ptr<Waiting<Success>>>();
    return *purchases;
}

// Adds the caller to the purchase of `key` under way and gives null; when none is under
// way, gives a new one that the caller sends.
template <class Success>
std::shared_ptr<Waiting<Success>> joinOrStart(const std::string& key, Success success,
                                              TJConsumeManager::Failure failuer,
                                              const QMSourcePlace& asked = QMSourcePlace::here())
{
    auto& purchases = underWay<Success>();
    std::erase_if(purchases, [](const auto& entry) { return entry.second.expired(); });
    Caller<Success> caller(std::move(success), std::move(failuer), asked);
    if (auto running = purchases[key].lock()) {
        running->callers.push_back(std::move(caller));
        return nullptr;
    }
    auto started = std::make_shared<Waiting<Success>>();
    started->callers.push_back(std::move(caller));
    purchases[key] = started;
    return started;
}

// The callers of a purchase whose answer has landed; the next ask starts a new one.
template <class Success>
std::vector<Caller<Success>> ended(const std::string& key, Waiting<Success>& waiting)
{
    auto& purchases = underWay<Success>();
    if (const auto it = purchases.find(key); it != purchases.end() && it->second.lock().get() == &waiting)
        purchases.erase(it);
    return std::exchange(waiting.callers, {});
}

// Every caller hears the purchase's failure, or that its outcome is not known (the
// reader has been told so).
template <class Success>
void failAll(const std::string& key, Waiting<Success>& waiting, const QMRequestFailure& failure)
{
    for (auto& caller : ended(key, waiting)) caller.second(failure);
}

std::string purchaseKey(const std::string& bookId, const std::string& chapterId)
{
    return chapterId.empty() ? bookId : bookId + "/" + chapterId;
}

void vote(const std::shared_ptr<QMBook>& book, std::int64_t count, std::string_view path,
          TJConsumeManager::Success success, TJConsumeManager::Failure failuer)
{
    json form = baseForm(book);
    form["count"] = QMIntegerString(count);
    spend(form, path, nullptr,
          [success = std::move(success)](const json& data) {
              storeReader(data);
              if (success) success();
          },
          std::move(failuer));
}

} // namespace

void TJConsumeManager::tjConsumeRecommendBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber,
                                              Success success, Failure failuer)
{
    kMainQueue.check();
    vote(book, forNumber, kRecommendPath, std::move(success), std::move(failuer));
}

void TJConsumeManager::tjConsumeTicketBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber,
                                           Success success, Failure failuer)
{
    kMainQueue.check();
    vote(book, forNumber, kTicketPath, std::move(success), std::move(failuer));
}

void TJConsumeManager::tjConsumeAwardBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber,
                                          TicketSuccess success, Failure failuer)
{
    kMainQueue.check();
    json form = baseForm(book);
    form["qmb"] = QMIntegerString(forNumber);
    spend(form, kAwardPath, nullptr,
          [success = std::move(success)](const json& data) {
              const std::int64_t after = ticketsIn(data);
              const std::int64_t before = ticketsHeld();
              storeReader(data);
              if (success) success(after - before);
          },
          std::move(failuer));
}

void TJConsumeManager::tjConsumeSubscribeAllOfBook(const std::shared_ptr<QMBook>& book, PriceSuccess success,
                                                   Failure failuer)
{
    kMainQueue.check();
    post(baseForm(book), kPricePath,
         [book, success = std::move(success), failuer](const json& data) {
             const QMSpendAnswer answer(data);
             // NOTE: the count unlocks chapters (0: nothing left, every paid chapter is
             // the reader's) and fills the purchase sheet, so only a whole number read
             // as such counts; an answer without one, or with a price that is none, is a
             // failure, never "nothing left to buy".
             const auto count = answer.chapterCount();
             const auto price = count && *count >= 1 ? answer.priceAmount() : std::optional<std::int64_t>(0);
             if (!count || !price) {
                 if (failuer) failuer(QMRequestFailure::nothing());
                 return;
             }
             // Nothing left to buy: every paid chapter is the reader's, also when the
             // answer to the purchase that made it so was lost.
             if (*count == 0 && book) QMChapterDAL::setAllChapterPaidWithBookId(QMSafeString(book->book_id));
             std::shared_ptr<QMEveryChapter> first, last;
             if (*count >= 1) {
                 first = QMEveryChapter::modelWithJSON(answer.first_chapter_info);
                 last = QMEveryChapter::modelWithJSON(answer.last_chapter_info);
             }
             if (success) success(first, last, *count, *price);
         },
         failuer);
}

void TJConsumeManager::tjConsumeBuyChapter(const std::string& bookId, const std::string& chapterId,
                                           ChapterBuySuccess success, Failure failuer)
{
    kMainQueue.check();
    const std::string key = purchaseKey(bookId, chapterId);
    const auto started = joinOrStart(key, std::move(success), std::move(failuer));
    if (!started) return;
    const json form = {{"chapter_id", chapterId}};
    // The chapter's access tells whether the purchase was made; once made, the reader's
    // record gives the balance it left.
    QMStateChange::Check check =
        QMStateChange::thenReader(QMStateChange::readCheck(kChapterInfoPath, form, &QMReadBack::chapterAccess));
    spend(
        form, kChapterBuyPath, std::move(check),
        [key, started](const json& data) {
            for (auto& caller : ended(key, *started)) caller.first(data);
        },
        [key, started](const QMRequestFailure& failure) { failAll(key, *started, failure); });
}

namespace {

// The whole-book purchase; `listedOnly`: only the chapters of "chapter_id_list" are
// marked paid, else every chapter of the book. A caller who asks while the book's
// purchase is under way hears its answer.
void confirmWholeBook(const std::shared_ptr<QMBook>& book, bool listedOnly, TJConsumeManager::ListedBuySuccess success,
                      TJConsumeManager::Failure failuer)
{
    const std::string bookId = book ? QMSafeString(book->book_id) : std::string();
    const auto started = joinOrStart(bookId, std::move(success), std::move(failuer));
    if (!started) return;
    // Nothing left to buy says the purchase was made, and every paid chapter is the
    // reader's; once made, the reader's record gives what it left. The price is read as
    // the list reads it back: a read that is lost too tells nothing, with no word of a
    // failure.
    const json form = baseForm(book);
    QMStateChange::Check check = [bookId, byList = QMStateChange::listCheck(TJConsumeManager::kBuyPath, form,
                                                                            nullptr, std::nullopt)](
                                     const QMRequestLogin& maker, QMStateChange::Tell tell) {
        byList(maker, [tell, bookId, maker](Verdict verdict, const json& state) {
            // The chapters stored are his only while he holds the app; at his return the
            // purchase told him opens them.
            if (verdict == Verdict::Done && !bookId.empty() && maker.holdsTheApp())
                QMChapterDAL::setAllChapterPaidWithBookId(bookId);
            tell(verdict, state);
        });
    };
    spend(form, TJConsumeManager::kBuyPath, std::move(check),
         [started, book, bookId, listedOnly](const json& data) {
             const std::int64_t after = ticketsIn(data);
             const std::int64_t before = ticketsHeld();
             storeReader(data);
             const QMSpendAnswer answer(data);
             std::vector<std::string> listed = answer.chapterIds();
             if (!bookId.empty()) {
                 if (!listedOnly)
                     QMChapterDAL::setAllChapterPaidWithBookId(bookId);
                 else
                     for (const auto& id : listed) QMChapterDAL::setChapterPaidWith(bookId, id);
             }
             const json& item = answer.book_info;
             auto rebuilt = TJConsumeManager::bookFromShelfItem(item, answer.shelf_id ? json(*answer.shelf_id) : json());
             // NOTE: an item that names no book, or no shelf, would store a row that is
             // no book's; the stored row stays and the caller keeps the book it had.
             if (rebuilt) TJConsumeManager::storeBoughtBook(*rebuilt, item);
             for (auto& caller : ended(bookId, *started))
                 caller.first(rebuilt ? rebuilt : book, after - before, listed);
         },
         [bookId, started](const QMRequestFailure& failure) { failAll(bookId, *started, failure); });
}

} // namespace

void TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(const std::shared_ptr<QMBook>& book, BuySuccess success,
                                                          Failure failuer)
{
    kMainQueue.check();
    confirmWholeBook(
        book, false,
        [success = std::move(success)](std::shared_ptr<QMBook> bought, std::int64_t tickets, std::vector<std::string>) {
            if (success) success(std::move(bought), tickets);
        },
        std::move(failuer));
}

void TJConsumeManager::tjConsumeConfirmSubscribeListedChaptersOfBook(const std::shared_ptr<QMBook>& book,
                                                                     ListedBuySuccess success, Failure failuer)
{
    kMainQueue.check();
    confirmWholeBook(book, true, std::move(success), std::move(failuer));
}

std::vector<std::string> TJConsumeManager::chapterIdsOf(const json& data)
{
    kMainQueue.check();
    return QMSpendAnswer(data).chapterIds();
}

QMStateChange::Verdict TJConsumeManager::holdingVerdict(const json& data, std::string_view key,
                                                       std::optional<std::int64_t> before, std::int64_t amount)
{
    kMainQueue.check();
    return QMReadBack::holdingSpent(data, key, before, amount);
}

QMStateChange::Verdict TJConsumeManager::chapterAccessVerdict(const json& data)
{
    kMainQueue.check();
    return QMReadBack::chapterAccess(data);
}

std::shared_ptr<QMBook> TJConsumeManager::bookFromShelfItem(const json& item, const json& shelfId)
{
    kMainQueue.check();
    const QMShelfItemAnswer shelfItem(item);
    const json& bookDict = shelfItem.book_info;
    if (!bookDict.is_object()) return nullptr;
    // The row is keyed by the book's id and filed under the shelf's: the record reads
    // both by their kinds, and one that is absent or of no kind names no row.
    auto book = std::make_shared<QMBook>(bookDict);
    book->setValueForKey("is_inshelf_id", shelfId);
    if (!book->valuesOfTheirKinds(bookDict) || QMSafeString(book->book_id).empty() ||
        QMSafeString(book->is_inshelf_id).empty())
        return nullptr;
    book->setTextWithDict("mod_time", item);
    book->setTextWithDict("is_buy", item);
    book->read_time = QMDateManager::convertDateToString(ns::now(), true);
    book->is_inshelf = "1";
    return book;
}

void TJConsumeManager::storeBoughtBook(const QMBook& book, const json& item)
{
    kMainQueue.check();
    // book_id is unique in the table: the one write replaces the earlier row whole.
    QMBook stored = book;
    QMBookDAL::updateCoreModel(stored);
    const json& newest = QMShelfItemAnswer(item).last_chapter_info;
    if (newest.is_object()) {
        auto chapter = QMEveryChapter::modelWithJSON(newest);
        if (chapter) ArchiveManager::archiveSaveLastestChapterWith(chapter, QMSafeString(chapter->book_id));
    }
}
