#include "store/detail/TJBookDetailManager.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "library/shelf/TJShelfModelManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "purchase/spend/TJConsumeManager.h"
#include "store/detail/TJBookDetailAnswer.h"
#include "store/detail/TJFansPage.h"

namespace {

using nlohmann::json;

json form(const std::string& bookId)
{
    json params = {{"book_id", bookId}};
    return params;
}

// The book's shelf and purchase flags as an answer of its own carries them, read by
// the book record's kinds ("1" or "0"; anything else reads as none).
QMBook shelfFlagsOf(const json& data)
{
    QMBook flags;
    flags.setTextWithDict("is_inshelf", data);
    flags.setTextWithDict("is_buy", data);
    return flags;
}

} // namespace

void TJBookDetailManager::requestBookInfoFromServerWithBookId(const std::string& bookId, BookInfoSuccess success,
                                                              Failure failuer)
{
    kMainQueue.check();
    QMWebInstance::shareInstance()->asynGetWithDict(
        form(bookId), kInfoPath,
        [success, failuer](const json& data) {
            const TJBookDetailAnswer answer(data);
            auto book = answer.book();
            if (!book) {
                if (failuer) failuer(QMRequestFailure::nothing());
                return;
            }
            book->setTextWithDict("is_buy", data);
            book->setTextWithDict("is_inshelf", data);
            auto related = std::make_shared<QMMainRecommend>();
            related->moduleTitle = kRelatedTitle;
            related->rightBtnType = QMMainRecommend::kRightMore;
            related->firstModuleType = QMMainRecommend::kFirstStrip;
            related->secondModuleType = QMMainRecommend::kSecondNone;
            for (auto& work : answer.relatedBooks()) related->firstArray.push_back(std::move(work));
            if (success) success(book, answer.newestChapter(), answer.uploader(), related);
        },
        [failuer](const QMRequestFailure& failure) {
            if (failuer) failuer(failure);
        });
}

void TJBookDetailManager::requestFansDataFromServerWithBookId(const std::string& bookId, std::int64_t page,
                                                              FansSuccess success, Failure failuer)
{
    kMainQueue.check();
    json params = form(bookId);
    params["page"] = page;
    params["count"] = kFansPageCount;
    QMWebInstance::shareInstance()->asynGetWithDict(
        params, kFansPath,
        [success, failuer](const json& data) {
            const TJFansPage fans(data);
            // A damaged page is no page, not an empty one: the fans shown stay.
            if (fans.readerListDamaged) {
                if (failuer) failuer(QMRequestFailure::nothing());
                return;
            }
            if (success) success(fans.readers, fans.totalNum());
        },
        [failuer](const QMRequestFailure& failure) {
            if (failuer) failuer(failure);
        });
}

void TJBookDetailManager::putBookIntoTheBookShelf(const std::string& bookId, Success success, Failure failuer)
{
    kMainQueue.check();
    // When the answer is lost, the book's own answer tells whether it is on a shelf now,
    // and its book stands for the shelf entry the answer would have brought.
    QMStateChange::Check check = [bookId](const QMRequestLogin& maker, QMStateChange::Tell tell) {
        const auto read = QMStateChange::readCheck(kInfoPath, form(bookId), &QMReadBack::shelved);
        read(maker, [tell](QMStateChange::Verdict verdict, const json& state) {
            if (verdict != QMStateChange::Verdict::Done) return tell(verdict, state);
            tell(verdict, {{"reader_book_info",
                            {{"book_info", TJBookDetailAnswer(state).book_info},
                             {"is_buy", QMSafeString(shelfFlagsOf(state).is_buy)}}}});
        });
    };
    const auto failed = [failuer](const QMRequestFailure& failure) {
        if (failuer) failuer(failure);
    };
    QMStateChange::post(
        form(bookId), kFavorPath, std::move(check),
        {[success, failuer](const json& data) {
            const TJBookDetailAnswer answer(data);
            const TJBookDetailAnswer shelfEntry = answer.shelfEntry();
            // A book that names none cannot be filed: nothing is stored.
            auto book = shelfEntry.book();
            if (!book) {
                if (failuer) failuer(QMRequestFailure::nothing());
                return;
            }
            // A value not of its kind keeps what the stored book holds (its name).
            if (const auto stored = QMBookDAL::getBookInfo(QMSafeString(book->book_id)))
                book->keepHeldWhereNotOfTheirKinds(shelfEntry.book_info, *stored);
            book->setTextWithDict("mod_time", answer.reader_book_info);
            book->setTextWithDict("is_buy", answer.reader_book_info);
            book->is_inshelf = "1";
            // Empty when the reader has no local shelf yet: the next shelf sync files it.
            book->is_inshelf_id =
                QMBookShelfDAL::getShelfIdOfDefaultShelf(QMSafeString(QMUserBase::shareInstance()->reader_id));
            book->read_time = QMDateManager::convertDateToString(ns::now(), true);
            // One write replaces the row (book_id is unique): a kill cannot leave the book
            // without it.
            QMBookDAL::updateCoreModel(*book);
            auto newest = shelfEntry.newestChapter();
            if (!QMSafeString(newest->book_id).empty())
                ArchiveManager::archiveSaveLastestChapterWith(newest, QMSafeString(newest->book_id));
            if (success) success(book, newest);
        },
         [failed](const QMRequestFailure& failure) {
             // Whether the book is on a shelf now is not known: the shelves are asked again.
             if (failure.outcome() == QMChangeOutcome::NotKnown)
                 TJShelfModelManager::shelvesUnknown(
                     {QMBookShelfDAL::getShelfIdOfDefaultShelf(QMSafeString(QMUserBase::shareInstance()->reader_id))});
             failed(failure);
         }});
}

void TJBookDetailManager::requestBookCommentDataFromServerWithBookId(const std::string& bookId, std::int64_t page,
                                                                     ReviewSuccess success, Failure failuer)
{
    kMainQueue.check();
    json params = form(bookId);
    params["count"] = kReviewPageCount;
    params["page"] = page;
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kReviewPath,
        [success, failuer, page](const json& data) {
            const TJBookDetailAnswer answer(data);
            // A page without its list is a damaged page, not the last one: the list asks
            // for it again rather than pass it by.
            auto reviews = answer.reviews();
            if (!reviews) {
                if (failuer) failuer(QMRequestFailure::nothing());
                return;
            }
            std::shared_ptr<QMBook> book;
            std::shared_ptr<QMEveryChapter> newest;
            std::shared_ptr<QMBaseModel> uploader;
            if (page == 0) {
                // The page opens the reader on this book and shelves it by its id.
                const json info = answer.book_info.is_object() ? answer.book_info : json::object();
                book = std::make_shared<QMBook>(info);
                if (!book->valuesOfTheirKinds(info)) {
                    if (failuer) failuer(QMRequestFailure::nothing());
                    return;
                }
                book->setTextWithDict("is_inshelf", data);
                newest = answer.newestChapter();
                uploader = answer.uploader();
            }
            if (success) success(book, newest, uploader, std::move(*reviews));
        },
        [failuer](const QMRequestFailure& failure) {
            if (failuer) failuer(failure);
        });
}

void TJBookDetailManager::requestFansConsumeDataFromServerWithBookId(const std::string& bookId, std::int64_t page,
                                                                     std::int64_t count, RecordsSuccess success,
                                                                     Failure failuer)
{
    kMainQueue.check();
    json params = form(bookId);
    params["count"] = count;
    params["page"] = page;
    QMWebInstance::shareInstance()->asynGetWithDict(
        params, kOperatePath,
        [success, failuer](const json& data) {
            // A page without its list is a damaged page, not an empty one.
            auto records = TJBookDetailAnswer(data).supportRecords();
            if (!records) {
                if (failuer) failuer(QMRequestFailure::nothing());
                return;
            }
            if (success) success(std::move(*records));
        },
        [failuer](const QMRequestFailure& failure) {
            if (failuer) failuer(failure);
        });
}
