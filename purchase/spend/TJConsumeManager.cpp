#include "purchase/spend/TJConsumeManager.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"

namespace {

using nlohmann::json;

std::int64_t integerOf(const json& object, std::string_view key)
{
    return ns::integerValueOfText(QMSafeString(object, key));
}

const json& member(const json& object, std::string_view key)
{
    static const json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The reader's monthly tickets in an answer (0 when it holds none).
std::int64_t ticketsIn(const json& data)
{
    return integerOf(member(data, "prop_info"), "rest_yp");
}

std::int64_t ticketsHeld()
{
    return ns::integerValueOfText(QMSafeString(QMUserBase::shareInstance()->rest_yp));
}

void storeReader(const json& data)
{
    auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict(data);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
}

json baseForm(const std::shared_ptr<QMBook>& book)
{
    const auto reader = QMUserBase::shareInstance();
    return {{"account", QMSafeString(reader->account)},
            {"login_token", QMSafeString(reader->login_token)},
            {"book_id", book ? QMSafeString(book->book_id) : std::string()}};
}

void post(const json& form, std::string_view path, std::function<void(const json&)> success,
          TJConsumeManager::Failure failuer)
{
    QMWebInstance::shareInstance()->asynPostWithDict(form, path, std::move(success),
                                                     [failuer = std::move(failuer)](const QMRequestFailure&) {
                                                         if (failuer) failuer();
                                                     });
}

void vote(const std::shared_ptr<QMBook>& book, std::int64_t count, std::string_view path,
          TJConsumeManager::Success success, TJConsumeManager::Failure failuer)
{
    json form = baseForm(book);
    form["count"] = QMIntegerString(count);
    post(form, path,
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
    vote(book, forNumber, kRecommendPath, std::move(success), std::move(failuer));
}

void TJConsumeManager::tjConsumeTicketBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber,
                                           Success success, Failure failuer)
{
    vote(book, forNumber, kTicketPath, std::move(success), std::move(failuer));
}

void TJConsumeManager::tjConsumeAwardBook(const std::shared_ptr<QMBook>& book, std::int64_t forNumber,
                                          TicketSuccess success, Failure failuer)
{
    json form = baseForm(book);
    form["qmb"] = QMIntegerString(forNumber);
    post(form, kAwardPath,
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
    post(baseForm(book), kPricePath,
         [success = std::move(success), failuer](const json& data) {
             const json& info = member(data, "buy_info");
             // NOTE: an answer without the price leaves nothing known: it is a failure,
             // never "nothing left to buy", which would mark every paid chapter readable.
             if (!info.is_object()) {
                 if (failuer) failuer();
                 return;
             }
             const std::int64_t count = integerOf(info, "chapter_num");
             std::shared_ptr<QMEveryChapter> first, last;
             std::int64_t price = 0;
             if (count >= 1) {
                 first = QMEveryChapter::modelWithJSON(member(info, "first_chapter_info"));
                 last = QMEveryChapter::modelWithJSON(member(info, "last_chapter_info"));
                 price = integerOf(info, "price");
             }
             if (success) success(first, last, count, price);
         },
         failuer);
}

namespace {

// The whole-book purchase; `listedOnly`: only the chapters of "chapter_id_list" are
// marked paid, else every chapter of the book.
void confirmWholeBook(const std::shared_ptr<QMBook>& book, bool listedOnly, TJConsumeManager::ListedBuySuccess success,
                      TJConsumeManager::Failure failuer)
{
    const std::string bookId = book ? QMSafeString(book->book_id) : std::string();
    post(baseForm(book), TJConsumeManager::kBuyPath,
         [success = std::move(success), book, bookId, listedOnly](const json& data) {
             const std::int64_t after = ticketsIn(data);
             const std::int64_t before = ticketsHeld();
             storeReader(data);
             std::vector<std::string> listed = TJConsumeManager::chapterIdsOf(data);
             if (!bookId.empty()) {
                 if (!listedOnly)
                     QMChapterDAL::setAllChapterPaidWithBookId(bookId);
                 else
                     for (const auto& id : listed) QMChapterDAL::setChapterPaidWith(bookId, id);
             }
             const json& item = member(data, "book_info");
             auto rebuilt = TJConsumeManager::bookFromShelfItem(item, QMSafeString(data, "shelf_id"));
             // NOTE: an item that names no book would store a row without an id over
             // nothing; the stored row stays and the caller keeps the book it had.
             if (rebuilt) TJConsumeManager::storeBoughtBook(*rebuilt, item);
             if (success) success(rebuilt ? rebuilt : book, after - before, std::move(listed));
         },
         std::move(failuer));
}

} // namespace

void TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(const std::shared_ptr<QMBook>& book, BuySuccess success,
                                                          Failure failuer)
{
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
    confirmWholeBook(book, true, std::move(success), std::move(failuer));
}

std::vector<std::string> TJConsumeManager::chapterIdsOf(const json& data)
{
    std::vector<std::string> ids;
    const json& list = member(data, "chapter_id_list");
    if (!list.is_array()) return ids;
    for (const auto& id : list) {
        if (!id.is_string() && !id.is_number_integer()) continue;
        if (auto text = QMSafeString(id); !text.empty()) ids.push_back(std::move(text));
    }
    return ids;
}

std::shared_ptr<QMBook> TJConsumeManager::bookFromShelfItem(const json& item, const std::string& shelfId)
{
    const json& bookDict = member(item, "book_info");
    if (!bookDict.is_object() || QMSafeString(bookDict, "book_id").empty()) return nullptr;
    auto book = std::make_shared<QMBook>(bookDict);
    book->mod_time = QMSafeString(item, "mod_time");
    book->is_buy = QMSafeString(item, "is_buy");
    book->read_time = QMDateManager::convertDateToString(ns::now(), true);
    book->is_inshelf = "1";
    book->is_inshelf_id = QMSafeString(shelfId);
    return book;
}

void TJConsumeManager::storeBoughtBook(const QMBook& book, const json& item)
{
    // book_id is unique in the table: the one write replaces the earlier row whole.
    QMBook stored = book;
    QMBookDAL::updateCoreModel(stored);
    const json& newest = member(member(item, "book_info"), "last_chapter_info");
    if (newest.is_object()) {
        auto chapter = QMEveryChapter::modelWithJSON(newest);
        if (chapter) ArchiveManager::archiveSaveLastestChapterWith(chapter, QMSafeString(chapter->book_id));
    }
}
