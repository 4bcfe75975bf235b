#include "library/shelf/TJShelfModelManager.h"

#include "core/TJCacheFlag.h"
#include "core/app/QMAppServices.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMRequestLogin.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/net/TJRequestManager.h"
#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "library/TJDownloadManager.h"
#include "library/shelf/QMShelfAnswers.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <map>
#include <set>

using nlohmann::json;

namespace {

void call(const TJShelfModelManager::Block& block)
{
    if (block) block();
}

void call(const TJShelfModelManager::Failure& block, const QMRequestFailure& failure)
{
    if (block) block(failure);
}

// The shelf's own failure `code`.
QMRequestFailure shelfFailure(int code, std::string message, nlohmann::json payload = nullptr)
{
    return QMRequestFailure::ofLocal(
        {TJShelfModelManager::kShelfErrorDomain, code, std::move(message), std::move(payload)});
}

double readTime(std::string_view key)
{
    return ns::UserDefaults::standard().doubleForKey(key);
}

void writeTime(std::string_view key, double time)
{
    // Written without forcing a save: the defaults reach the disk when they decide.
    ns::UserDefaults::standard().setDouble(time, key);
}

} // namespace

std::shared_ptr<TJShelfModelManager> TJShelfModelManager::create()
{
    return std::shared_ptr<TJShelfModelManager>(new TJShelfModelManager());
}

// Queries.

TJShelfModelManager::BookPtr TJShelfModelManager::bookInShelfRecommendAtIndex(std::size_t index) const
{
    return index < recommendArray.size() ? recommendArray[index] : nullptr;
}

const std::vector<TJShelfModelManager::BookPtr>* TJShelfModelManager::currentList() const
{
    if (!m_currentShelf) return nullptr;
    const auto found = booklistDict.find(QMSafeString(m_currentShelf->shelf_id));
    return found == booklistDict.end() ? nullptr : &found->second;
}

TJShelfModelManager::BookPtr TJShelfModelManager::currentBookAt(std::size_t index) const
{
    const auto* list = currentList();
    return list && index < list->size() ? (*list)[index] : nullptr;
}

TJShelfModelManager::BookPtr TJShelfModelManager::bookInShelfAtIndex(std::size_t index) const
{
    return currentBookAt(index);
}

TJShelfModelManager::ChapterPtr TJShelfModelManager::chapterOf(const std::map<std::string, ChapterPtr>& map,
                                                               const BookPtr& book)
{
    if (!book) return nullptr;
    const auto found = map.find(QMSafeString(book->book_id));
    return found == map.end() ? nullptr : found->second;
}

TJShelfModelManager::ChapterPtr TJShelfModelManager::lastestChapterInLocalAtIndex(std::size_t index) const
{
    return chapterOf(lastestChapterDict, currentBookAt(index));
}

TJShelfModelManager::ChapterPtr TJShelfModelManager::readChapterInLocalAtIndex(std::size_t index) const
{
    return chapterOf(readChapterDict, currentBookAt(index));
}

TJShelfModelManager::ChapterPtr TJShelfModelManager::updateChapterAtIndex(std::size_t index) const
{
    return chapterOf(updateDict, currentBookAt(index));
}

std::size_t TJShelfModelManager::numberOfBookInCurrentShelf() const
{
    const auto* list = currentList();
    return list ? list->size() : 0;
}

std::vector<TJShelfModelManager::ShelfPtr> TJShelfModelManager::managerShelfArrayExceptBook(const QMBook& book) const
{
    std::vector<ShelfPtr> out;
    const std::string own = QMSafeString(book.is_inshelf_id);
    for (const auto& shelf : shelfArray)
        if (QMSafeString(shelf->shelf_id) != own) out.push_back(shelf);
    return out;
}

// Commands.

void TJShelfModelManager::cleanAllData()
{
    shelfArray.clear();
    m_currentShelf.reset();
    booklistDict.clear();
    lastestChapterDict.clear();
    readChapterDict.clear();
    updateDict.clear();
    carouselArray.clear();
    recommendArray.clear();
}

void TJShelfModelManager::saveUpdateChapter()
{
    for (const auto& [bookId, chapter] : updateDict) ArchiveManager::archiveSaveLastestChapterWith(chapter, bookId);
}

void TJShelfModelManager::receiveShelfAndBookFromLocalCompleted(Block success, Failure failuer)
{
    auto stored = QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id));
    // After a shelf change whose outcome nobody could tell, the stored shelves may not be
    // the server's: its list is asked first, and the stored one stands only while it
    // cannot be had. A change noted pending (from before it was sent, so a kill before
    // its outcome was known leaves it) counts as not known, and the books of every
    // shelf are asked again too.
    const bool pending = QMChangeJournal::anyOf(QMRequestLogin::ofHolder().account, QMChangeEnds::shelfPaths());
    if (pending)
        for (const auto& shelf : stored) saveBookListUpdateTimeWithShelfId(QMSafeString(shelf->shelf_id), 0);
    if (!stored.empty() && (pending || TJCacheFlag::tj_boolForKey(kShelvesUnknownKey))) {
        std::weak_ptr<TJShelfModelManager> weak = weak_from_this();
        getShelfFromServerCompleted(success, [weak, success](const QMRequestFailure&) {
            if (auto self = weak.lock())
                self->loadStoredShelves(
                    QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id)), success);
        });
        return;
    }
    if (stored.empty()) {
        shelfArray.clear();
        getShelfFromServerCompleted(std::move(success), std::move(failuer));
        return;
    }
    loadStoredShelves(std::move(stored), success);
}

void TJShelfModelManager::loadStoredShelves(std::vector<ShelfPtr> stored, const Block& success)
{
    shelfArray = std::move(stored);
    booklistDict.clear();
    for (std::size_t i = 0; i < shelfArray.size(); ++i) {
        const auto& shelf = shelfArray[i];
        const std::string shelfId = QMSafeString(shelf->shelf_id);
        if (i == 0 && !m_currentShelf)
            m_currentShelf = shelf;
        else if (m_currentShelf && QMSafeString(m_currentShelf->shelf_id) == shelfId)
            m_currentShelf = shelf;
        booklistDict[shelfId] = QMBookDAL::getBookInShelf(shelfId);
    }
    updateReadChapter();
    updateLastestChapter();
    call(success);
}

void TJShelfModelManager::updateReadChapter()
{
    readChapterDict.clear();
    for (const auto& [shelfId, books] : booklistDict)
        for (const auto& book : books) {
            const std::string bookId = QMSafeString(book->book_id);
            if (auto chapter = ArchiveManager::archiveGetReadChapterWithKey(bookId)) readChapterDict[bookId] = chapter;
        }
}

void TJShelfModelManager::updateLastestChapter()
{
    lastestChapterDict.clear();
    for (const auto& [shelfId, books] : booklistDict)
        for (const auto& book : books) {
            const std::string bookId = QMSafeString(book->book_id);
            if (auto chapter = ArchiveManager::archiveGetLastestChapterWithKey(bookId))
                lastestChapterDict[bookId] = chapter;
        }
}

void TJShelfModelManager::getShelfFromServerCompleted(Block success, Failure failuer)
{
    std::weak_ptr<TJShelfModelManager> weak = weak_from_this();
    QMWebInstance::shareInstance()->asynPostWithDict(
        json::object(), kShelfListPath,
        [weak, success, failuer](const json& data) {
            if (auto self = weak.lock()) self->receiveShelves(data, success, failuer);
        },
        [failuer](const QMRequestFailure& failure) { call(failuer, failure); });
}

void TJShelfModelManager::receiveShelves(const json& data, const Block& success, const Failure& failuer)
{
    const QMShelfListAnswer answer(data);
    // NOTE: an answer without "shelf_list" is a failed fetch: the stored shelves stay.
    if (!answer.hasList()) {
        call(failuer, shelfFailure(kAnswerUnusable, "no shelf list in the answer"));
        return;
    }
    // What the device holds of each shelf: stored, or shown since (a name not of its kind
    // in the answer keeps the held one).
    std::vector<ShelfPtr> held = shelfArray;
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id)))
        held.push_back(shelf);
    std::vector<ShelfPtr> shelves;
    std::set<std::string> listed;
    for (auto& shelf : answer.shelves(held)) {
        // NOTE: an item that is no shelf, a shelf whose id is none (0, -1, 2^31, ...)
        // and one shelf twice make a list no sound server sends: the answer is a failed
        // fetch, and the stored shelves stay.
        if (!shelf || !listed.insert(QMSafeString(shelf->shelf_id)).second) {
            call(failuer, shelfFailure(kAnswerUnusable, "a shelf list no sound server sends"));
            return;
        }
        shelves.push_back(std::move(shelf));
    }
    // A list that could not be stored whole is a failed fetch: the stored shelves stay.
    if (!QMBookShelfDAL::updateTableWithShelves(shelves)) {
        call(failuer, shelfFailure(kAnswerUnusable, "the shelves could not be stored"));
        return;
    }
    TJCacheFlag::tj_removeValueForKey(kShelvesUnknownKey);
    shelfArray = std::move(shelves);
    m_currentShelf = shelfArray.empty() ? nullptr : shelfArray.front();
    // NOTE: a reader without shelves has nothing to fetch books for: the shelf is
    // shown empty instead of asking for the books of a shelf with no id.
    if (!m_currentShelf) {
        call(success);
        return;
    }
    requestBookListInshelf(QMSafeString(m_currentShelf->shelf_id), "", "prev", success, failuer);
}

void TJShelfModelManager::requestBookListInshelf(std::string_view shelfIdView, std::string_view modTimeView,
                                                 std::string_view direction, Block successBlock, Failure failuerBlock)
{
    const std::string shelfId(shelfIdView);
    const std::string modTime(modTimeView);
    const auto held = booklistDict.find(shelfId);
    const bool hasBooks = held != booklistDict.end() && !held->second.empty();
    if (hasBooks && ns::now() - oldTimeForShelfId(shelfId) < kBookListRefetchInterval) {
        // Reported like a failed request, a moment later, so that the screen's
        // refresh animation has started before it is ended.
        ns::DispatchQueue::main()->after(kSkippedFetchFailureDelay, [failuerBlock] {
            call(failuerBlock, shelfFailure(kFetchSkipped, "the shelf's books are fresh"));
        });
        return;
    }
    std::weak_ptr<TJShelfModelManager> weak = weak_from_this();
    QMWebInstance::shareInstance()->asynPostWithDict(
        json({{"shelf_id", shelfId}, {"last_mod_time", modTime}, {"direction", std::string(direction)}}),
        kShelfBookListPath,
        [weak, shelfId, modTime, successBlock, failuerBlock](const json& data) {
            auto self = weak.lock();
            if (!self) return;
            const QMShelfBookListAnswer answer(data);
            // NOTE: an answer without "book_list" is a failed fetch: the stored shelf stays.
            if (!answer.hasList()) {
                call(failuerBlock, shelfFailure(kAnswerUnusable, "no book list in the answer"));
                return;
            }
            // A rewrite that did not commit left the stored shelf as it was: a failed
            // fetch, and the next one is not held off.
            if (!self->rewriteShelf(shelfId, modTime, answer.book_list)) {
                call(failuerBlock, shelfFailure(kAnswerUnusable, "the shelf's books could not be stored"));
                return;
            }
            call(successBlock);
        },
        [failuerBlock](const QMRequestFailure& failure) { call(failuerBlock, failure); });
}

bool TJShelfModelManager::rewriteShelf(const std::string& shelfId, const std::string& modTime, const json& bookList)
{
    // Only the local reading time survives a rewrite; every other field is the server's,
    // but for a value not of its kind, which keeps what the book held.
    std::map<std::string, std::shared_ptr<QMBook>> heldBooks;
    if (const auto held = booklistDict.find(shelfId); held != booklistDict.end())
        for (const auto& book : held->second)
            if (book) heldBooks[QMSafeString(book->book_id)] = book;

    // NOTE: the list is the shelf's truth, an empty one included: the books it lacks
    // leave the shelf. A list no sound server sends (an item that is no book object or
    // names no book by a plain id, one book twice) is refused whole, so that no book
    // leaves the shelf for a bad item.
    QMBookDAL::ModelList books;
    std::vector<ChapterPtr> latestChapters;
    std::set<std::string> listed;
    for (const auto& entry : bookList) {
        if (!entry.is_object()) return false;
        json item = entry;
        item["is_inshelf_id"] = shelfId;
        item["is_inshelf"] = "1";
        // An item whose values that key or unlock are not of their kinds (the book's
        // record checks them: its last chapter read) is refused, and so is one naming
        // no book by a plain id.
        if (!QMBook::shelfItemOfItsKinds(item)) return false;
        auto book = QMBook::modelWithShelfItem(item);
        const std::string bookId = QMSafeString(book->book_id);
        if (bookId.empty() || !listed.insert(bookId).second) return false;
        const auto known = heldBooks.find(bookId);
        const QMBook* held = known == heldBooks.end() ? nullptr : known->second.get();
        if (held) book->keepHeldWhereTheShelfItemIsNotOfItsKinds(item, *held);
        book->read_time = held ? QMSafeString(held->read_time) : std::string();
        books.push_back(std::move(book));

        // A newest chapter whose ids are not of their kinds names no chapter the server
        // has: the one known stays.
        if (auto latest = QMShelfBookItem(item).latestChapter()) latestChapters.push_back(std::move(latest));
    }
    // NOTE: the shelf's rows are deleted and written again in one transaction: a kill
    // in between would leave the shelf empty, or (once fetched again) every book's
    // local read_time lost.
    const bool replaceAll = modTime.empty() || modTime == "0";
    if (!QMBookDAL::rewriteBooksInShelf(shelfId, books, replaceAll)) return false;
    // The refetch time marks a shelf stored whole, so it is written only now.
    saveBookListUpdateTimeWithShelfId(shelfId, ns::now());
    for (const auto& chapter : latestChapters) receiveLastestChapter(chapter);
    booklistDict[shelfId] = QMBookDAL::getBookInShelf(shelfId);
    return true;
}

void TJShelfModelManager::receiveLastestChapter(const ChapterPtr& chapter)
{
    if (!chapter) return;
    const std::string bookId = QMSafeString(chapter->book_id);
    // NOTE: a chapter that names no book (or names it by junk) cannot be filed under any book.
    if (!QMIsPlainId(bookId)) return;
    if (lastestChapterDict.count(bookId)) {
        updateDict[bookId] = chapter;
        // NOTE: archived at once rather than only at exit, so that a run that ends
        // without a clean termination does not lose the newest chapter it saw.
        ArchiveManager::archiveSaveLastestChapterWith(chapter, bookId);
        return;
    }
    lastestChapterDict[bookId] = chapter;
    ArchiveManager::archiveSaveLastestChapterWith(chapter, bookId);
}

void TJShelfModelManager::headerRefreshingSuccess(Block success, Failure failuerBlock)
{
    const std::string shelfId = m_currentShelf ? QMSafeString(m_currentShelf->shelf_id) : std::string();
    if (shelfId.empty()) {
        call(failuerBlock, shelfFailure(kNothingToAsk, "no current shelf"));
        return;
    }
    requestBookListInshelf(shelfId, "", "prev", std::move(success), std::move(failuerBlock));
}

void TJShelfModelManager::checkBookInSheflUpdated(bool force, Block success, Failure failuer)
{
    const std::string shelfId = m_currentShelf ? QMSafeString(m_currentShelf->shelf_id) : std::string();
    if (shelfId.empty()) {
        call(failuer, shelfFailure(kNothingToAsk, "no current shelf"));
        return;
    }
    if (force) saveBookListUpdateTimeWithShelfId(shelfId, 0);
    requestBookListInshelf(shelfId, "", "prev", std::move(success), std::move(failuer));
}

void TJShelfModelManager::requestCarouselDataSuccessBlock(Block successBlock, Failure failuerBlock)
{
    if (!carouselArray.empty() && ns::now() - oldTImeForCarouselView() < kCarouselRefetchInterval) {
        call(failuerBlock, shelfFailure(kFetchSkipped, "the carousel is fresh"));
        return;
    }
    std::weak_ptr<TJShelfModelManager> weak = weak_from_this();
    QMWebInstance::shareInstance()->asynPostWithDict(
        json({{"carousel_position", 1}}), kCarouselPath,
        [weak, successBlock, failuerBlock](const json& data) {
            auto self = weak.lock();
            if (!self) return;
            auto banners = QMShelfExtrasAnswer(data).banners();
            if (!banners) {
                call(failuerBlock, shelfFailure(kAnswerUnusable, "no carousel list in the answer"));
                return;
            }
            savCarouselUpdateTime(ns::now());
            self->carouselArray = std::move(*banners);
            call(successBlock);
        },
        [failuerBlock](const QMRequestFailure& failure) { call(failuerBlock, failure); });
}

void TJShelfModelManager::getRecommendData(Block success, Failure failuer)
{
    if (!recommendArray.empty() && ns::now() - oldRecommendUpdateTime() < kRecommendRefetchInterval) {
        call(failuer, shelfFailure(kRecommendSkipped, "the recommendations are fresh"));
        return;
    }
    std::weak_ptr<TJShelfModelManager> weak = weak_from_this();
    // The subscription lives until the signal ends; the signal holds its subscriber.
    TJRequestManager::manager()
        ->signalPOSTWithMatchString(kRecommendPath, json::object())
        .subscribeNext(
            [weak, success, failuer](const json& data) {
                auto self = weak.lock();
                if (!self) return;
                auto books = QMShelfExtrasAnswer(data).recommendedBooks();
                // NOTE: "330003" and "330008" arrive here as data without the list:
                // a failed fetch, and the books shown stay.
                if (!books) {
                    call(failuer, shelfFailure(kAnswerUnusable, "no recommendation list in the answer", data));
                    return;
                }
                saveRecommendUpdateTime(ns::now());
                self->recommendArray = std::move(*books);
                call(success);
            },
            QMFailureShapes::failed(failuer));
}

void TJShelfModelManager::deleteBook(const BookPtr& book, Block success, Failure failuer)
{
    const std::string shelfId = m_currentShelf ? QMSafeString(m_currentShelf->shelf_id) : std::string();
    const std::string bookId = book ? QMSafeString(book->book_id) : std::string();
    if (shelfId.empty() || bookId.empty()) {
        call(failuer, shelfFailure(kNothingToAsk, "no current shelf or book"));
        return;
    }
    std::weak_ptr<TJShelfModelManager> weak = weak_from_this();
    QMStateChange::post(
        json({{"shelf_id", shelfId}, {"book_id", bookId}}), kDeleteBookPath, placeCheck(bookId, shelfId, ""),
        {[weak, shelfId, bookId, success, failuer](const json&) {
             auto self = weak.lock();
             if (!self) return;
             // NOTE: a wipe that did not commit leaves the book's rows, so it would be back
             // on the next local load: the reader is told the delete failed, and the
             // shelf, which the server no longer lists it on, is fetched when next shown.
             if (!self->wipeBookLocally(bookId)) {
                 saveBookListUpdateTimeWithShelfId(shelfId, 0);
                 QMAppServices::shared()->showAlertViewWith(kDeleteFailedText);
                 call(failuer, shelfFailure(kAnswerUnusable, std::string(kDeleteFailedText)));
                 return;
             }
             QMAppServices::shared()->showAlertViewWith(kDeleteSuccessText);
             auto& list = self->booklistDict[shelfId];
             list.erase(std::remove_if(list.begin(), list.end(),
                                       [&](const BookPtr& b) { return QMSafeString(b->book_id) == bookId; }),
                        list.end());
             call(success);
         },
         [shelfId, failuer](const QMRequestFailure& failure) {
             if (failure.outcome() == QMChangeOutcome::NotKnown) shelvesUnknown({shelfId});
             call(failuer, failure);
         }});
}

QMStateChange::Verdict TJShelfModelManager::placeVerdict(const json& data, const std::string& before,
                                                         const std::string& after)
{
    return QMReadBack::bookPlace(data, before, after);
}

QMStateChange::Check TJShelfModelManager::placeCheck(const std::string& bookId, const std::string& before,
                                                     const std::string& after)
{
    return QMReadBack::bookPlaceCheck(bookId, before, after);
}

void TJShelfModelManager::shelvesUnknown(const std::vector<std::string>& shelfIds)
{
    TJCacheFlag::tj_cacheBool(true, kShelvesUnknownKey);
    for (const auto& id : shelfIds) saveBookListUpdateTimeWithShelfId(id, 0);
}

namespace {

TJShelfModelManager::WipeHook& wipeHook()
{
    static TJShelfModelManager::WipeHook hook;
    return hook;
}

} // namespace

void TJShelfModelManager::setWipeHook(WipeHook hook)
{
    wipeHook() = std::move(hook);
}

bool TJShelfModelManager::wipeBookLocally(const std::string& bookId)
{
    // A download still running would write the book's rows and files again.
    TJDownloadManager::shareInstance()->removeDownloadBook(bookId);

    // The book's rows go together: a process killed midway leaves them all or none,
    // never a catalogue without its book or marks of a book no longer stored.
    const auto& hook = wipeHook();
    const auto at = [&](WipePoint point) {
        if (hook) hook(point);
    };
    const std::pair<QMSQLStatement, WipePoint> deletions[] = {
        {{"delete from " + QMBookDAL::table() + " where book_id = ?", {bookId}}, WipePoint::BookDeleted},
        {{"delete from " + QMChapterDAL::table() + " where book_id = ?", {bookId}}, WipePoint::ChaptersDeleted},
        {{"delete from " + QMQuoteIdentifier(QMBookMarkDAL::kTableName) + " where book_id = ?", {bookId}}, WipePoint::MarksDeleted},
        {{"delete from " + QMDivisionDAL::table() + " where book_id = ?", {bookId}}, WipePoint::DivisionsDeleted},
    };
    const bool committed = QMDataBase::shareInstance()->inTransaction([&](QMDatabaseConnection& conn, bool& rollback) {
        rollback = true;
        at(WipePoint::Began);
        for (const auto& [statement, point] : deletions) {
            if (!conn.executeUpdate(statement)) return;
            at(point);
        }
        rollback = false;
    });
    // The files go only once the rows are gone: a wipe that did not commit leaves the
    // book whole and readable, and a kill after the commit leaves at most files that
    // no row points to, which the next wipe of the same book removes.
    if (!committed) return false;
    at(WipePoint::Committed);
    QMCommonManager::deleteReadInfoWith(bookId);
    FileManager::deleteBookWithName(bookId);
    ArchiveManager::deleteReadChapter(bookId);
    ArchiveManager::deleteLastestChapter(bookId);
    TJCacheFlag::tj_removerValueForAppend(TJCacheFlag::kBookReadLastTimeAppend, bookId);
    TJCacheFlag::tj_removerValueForAppend(TJCacheFlag::kBuyAppend, bookId);
    at(WipePoint::FilesRemoved);
    return true;
}

void TJShelfModelManager::moveBook(const BookPtr& book, std::string_view targetView, Block success, Failure failuer)
{
    const std::string targetId(targetView);
    const std::string bookId = book ? QMSafeString(book->book_id) : std::string();
    if (targetId.empty() || bookId.empty()) {
        call(failuer, shelfFailure(kNothingToAsk, "no target shelf or book"));
        return;
    }
    const std::string sourceId = m_currentShelf ? QMSafeString(m_currentShelf->shelf_id) : QMSafeString(book->is_inshelf_id);
    std::weak_ptr<TJShelfModelManager> weak = weak_from_this();
    QMStateChange::post(
        json({{"shelf_id", targetId}, {"book_id", bookId}}), kMoveBookPath, placeCheck(bookId, sourceId, targetId),
        {[weak, book, targetId, bookId, success](const json&) {
             auto self = weak.lock();
             if (!self) return;
             if (self->m_currentShelf) {
                 auto& list = self->booklistDict[QMSafeString(self->m_currentShelf->shelf_id)];
                 list.erase(std::remove_if(list.begin(), list.end(),
                                           [&](const BookPtr& b) { return QMSafeString(b->book_id) == bookId; }),
                            list.end());
             }
             book->is_inshelf_id = targetId;
             QMBookDAL::updateBookShelfIDWith(*book);
             self->booklistDict[targetId] = QMBookDAL::getBookInShelf(targetId);
             saveBookListUpdateTimeWithShelfId(targetId, 0);
             call(success);
         },
         [sourceId, targetId, failuer](const QMRequestFailure& failure) {
             if (failure.outcome() == QMChangeOutcome::NotKnown) shelvesUnknown({sourceId, targetId});
             call(failuer, failure);
         }});
}

// Refetch times.

double TJShelfModelManager::oldTimeForShelfId(std::string_view shelfId)
{
    return readTime(TJCacheFlag::bookshelfListUpdateDateKey(shelfId));
}

void TJShelfModelManager::saveBookListUpdateTimeWithShelfId(std::string_view shelfId, double nowTime)
{
    writeTime(TJCacheFlag::bookshelfListUpdateDateKey(shelfId), nowTime);
}

double TJShelfModelManager::oldTImeForCarouselView()
{
    return readTime(TJCacheFlag::kBookshelfCarouselUpdateDate);
}

void TJShelfModelManager::savCarouselUpdateTime(double nowTime)
{
    writeTime(TJCacheFlag::kBookshelfCarouselUpdateDate, nowTime);
}

double TJShelfModelManager::oldRecommendUpdateTime()
{
    return readTime(TJCacheFlag::kBookshelfRecommendUpdateDate);
}

void TJShelfModelManager::saveRecommendUpdateTime(double nowTime)
{
    writeTime(TJCacheFlag::kBookshelfRecommendUpdateDate, nowTime);
}
