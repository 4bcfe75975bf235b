#pragma once
// The data side of the shelf tab: the reader's shelves, the books of each shelf, the
// latest known / last read / pending-update chapter of each book, the shelf carousel
// and the recommended books. It answers the screen from memory, fills memory from the
// local stores first and keeps it in step with the book server under refetch
// throttles (a shelf's books every 300 s, the carousel and the recommendations every
// 3600 s, each only while the list in memory is not empty); it deletes a book from a
// shelf with a full local wipe of the book and moves a book to another shelf.
//
// Owns its maps and lists; no views. Created by the shelf tab controller and held by
// it in a std::shared_ptr (requests in flight hold only a weak reference). Main thread
// only: every callback runs there.
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMCarousel.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TJShelfModelManager : public std::enable_shared_from_this<TJShelfModelManager> {
public:
    using BookPtr = std::shared_ptr<QMBook>;
    using ShelfPtr = std::shared_ptr<BookShelf>;
    using ChapterPtr = std::shared_ptr<QMEveryChapter>;
    // A success callback takes no argument; a failure callback the failure: the
    // request's, or the shelf's own (kShelfErrorDomain: an answer it cannot use, a fetch
    // skipped because its list is fresh, nothing to ask for). An empty one is not called.
    using Block = std::function<void()>;
    using Failure = QMRequestFailure::Block;

    // A shelf's books are fetched again after this many seconds.
    static constexpr double kBookListRefetchInterval = 300.0;
    // The carousel and the recommendations are fetched again after this many seconds.
    static constexpr double kCarouselRefetchInterval = 3600.0;
    static constexpr double kRecommendRefetchInterval = 3600.0;
    // A skipped book-list fetch reports its failure this many seconds later.
    static constexpr double kSkippedFetchFailureDelay = 0.3;

    static constexpr std::string_view kShelfListPath = QMServerPaths::kShelfList;
    static constexpr std::string_view kShelfBookListPath = QMServerPaths::kShelfBookList;
    static constexpr std::string_view kCarouselPath = QMServerPaths::kCarousel;
    static constexpr std::string_view kRecommendPath = QMServerPaths::kShelfRecommendList;
    static constexpr std::string_view kDeleteBookPath = QMServerPaths::kDeleteShelfBook;
    static constexpr std::string_view kMoveBookPath = QMServerPaths::kMoveToShelf;
    // Set while a shelf change's outcome is not known: the next load asks the server's
    // shelves before the stored ones.
    static constexpr std::string_view kShelvesUnknownKey = "bookshelf_list_unknown";
    static constexpr std::string_view kDeleteSuccessText = "删除成功";
    // The server took the book off the shelf but its local rows could not be deleted.
    static constexpr std::string_view kDeleteFailedText = "删除失败";
    // The domain of the shelf's own failures, and their codes: an answer that lacks its
    // list or could not be stored, a fetch skipped because its list is fresh (the
    // recommendations within the hour, a shelf's books within 300 s, the carousel), no
    // current shelf or book to ask for.
    static constexpr const char* kShelfErrorDomain = "TJShelfModelManager";
    static constexpr int kAnswerUnusable = 1;
    static constexpr int kFetchSkipped = 2;
    static constexpr int kRecommendSkipped = kFetchSkipped;
    static constexpr int kNothingToAsk = 3;

    static std::shared_ptr<TJShelfModelManager> create();

    // The points a book's local wipe passes: its four row deletions run inside one
    // transaction (Began to DivisionsDeleted), then the commit, then the files and
    // flags outside the database are removed. A hook sees each point (the kill tests
    // stop the process there); empty by default.
    enum class WipePoint { Began, BookDeleted, ChaptersDeleted, MarksDeleted, DivisionsDeleted, Committed, FilesRemoved };
    using WipeHook = std::function<void(WipePoint point)>;
    static void setWipeHook(WipeHook hook);

    // Queries: answers from memory, no side effects.
    std::vector<ShelfPtr> managerShelfArray() const { return shelfArray; }
    std::vector<QMCarousel> managerCarouselArray() const { return carouselArray; }
    std::size_t managerRecommendArrayNumber() const { return recommendArray.size(); }
    // The recommended book at `index`; none out of range.
    BookPtr bookInShelfRecommendAtIndex(std::size_t index) const;
    // The book at `index` of the current shelf's list; none out of range.
    BookPtr bookInShelfAtIndex(std::size_t index) const;
    ChapterPtr lastestChapterInLocalAtIndex(std::size_t index) const;
    ChapterPtr readChapterInLocalAtIndex(std::size_t index) const;
    ChapterPtr updateChapterAtIndex(std::size_t index) const;
    std::size_t numberOfBookInCurrentShelf() const;
    bool haveMoreThanOneShelf() const { return shelfArray.size() >= 2; }
    // The shelves other than the book's own, in shelf order (the targets of a move).
    std::vector<ShelfPtr> managerShelfArrayExceptBook(const QMBook& book) const;
    ShelfPtr currentShelf() const { return m_currentShelf; }
    void setCurrentShelf(ShelfPtr shelf) { m_currentShelf = std::move(shelf); }

    // Commands.
    void cleanAllData();
    // Archives every pending update as its book's latest chapter (updateDict is kept).
    void saveUpdateChapter();
    // Loads shelves, books and chapter maps from the local stores; with no stored
    // shelf it fetches the shelves from the server instead.
    void receiveShelfAndBookFromLocalCompleted(Block success, Failure failuer);
    // Fetches the shelves, stores them and fetches the first shelf's books.
    void getShelfFromServerCompleted(Block success, Failure failuer);
    // Reload readChapterDict / lastestChapterDict from the archives for every book in memory.
    void updateReadChapter();
    void updateLastestChapter();
    // The throttled fetch and rewrite of one shelf's books.
    void requestBookListInshelf(std::string_view shelfId, std::string_view modTime, std::string_view direction,
                                Block successBlock, Failure failuerBlock);
    // The same fetch for the current shelf (pull to refresh).
    void headerRefreshingSuccess(Block success, Failure failuerBlock);
    // The same fetch for the current shelf; `force` first clears its stored time.
    void checkBookInSheflUpdated(bool force, Block success, Failure failuer);
    void requestCarouselDataSuccessBlock(Block successBlock, Failure failuerBlock);
    void getRecommendData(Block success, Failure failuer);
    // Removes `book` from the current shelf on the server, then wipes it locally. Both
    // changes are sent once; a lost answer is told by the book's place on the server
    // (placeCheck), and when that cannot be read either the reader is told the outcome is
    // not known and the shelves are asked again at the next load (shelvesUnknown).
    void deleteBook(const BookPtr& book, Block success, Failure failuer);
    // Moves `book` to the shelf `shelfId` on the server, then locally.
    void moveBook(const BookPtr& book, std::string_view shelfId, Block success, Failure failuer);

    // What the book's own answer ("is_inshelf", "is_inshelf_id") says of a change that
    // takes it from the shelf `before` to `after` (empty: off every shelf): there, Done;
    // still at `before`, NotDone; anything else or a place not of its kind, Unknown.
    static QMStateChange::Verdict placeVerdict(const nlohmann::json& data, const std::string& before,
                                               const std::string& after);
    static QMStateChange::Check placeCheck(const std::string& bookId, const std::string& before,
                                           const std::string& after);
    // A shelf change (add, rename, favour, move, remove) whose outcome is not known: the
    // next load reads the shelf list from the server, and the shelves `shelfIds` their
    // books.
    static void shelvesUnknown(const std::vector<std::string>& shelfIds = {});

    // The refetch times: seconds since 1970 in the system user defaults (0 when absent).
    static double oldTimeForShelfId(std::string_view shelfId);
    static void saveBookListUpdateTimeWithShelfId(std::string_view shelfId, double nowTime);
    static double oldTImeForCarouselView();
    static void savCarouselUpdateTime(double nowTime);
    static double oldRecommendUpdateTime();
    static void saveRecommendUpdateTime(double nowTime);

    // The maps and lists themselves, for the screen's own reading.
    const std::map<std::string, std::vector<BookPtr>>& booklist() const { return booklistDict; }
    const std::map<std::string, ChapterPtr>& lastestChapters() const { return lastestChapterDict; }
    const std::map<std::string, ChapterPtr>& readChapters() const { return readChapterDict; }
    const std::map<std::string, ChapterPtr>& updates() const { return updateDict; }

    TJShelfModelManager(const TJShelfModelManager&) = delete;
    TJShelfModelManager& operator=(const TJShelfModelManager&) = delete;

private:
    TJShelfModelManager() = default;

    // The current shelf's list in memory, or none.
    const std::vector<BookPtr>* currentList() const;
    BookPtr currentBookAt(std::size_t index) const;
    static ChapterPtr chapterOf(const std::map<std::string, ChapterPtr>& map, const BookPtr& book);

    void receiveShelves(const nlohmann::json& data, const Block& success, const Failure& failuer);
    // The stored shelves and their books into memory.
    void loadStoredShelves(std::vector<ShelfPtr> stored, const Block& success);
    // Stores the shelf's books from an answer; false (nothing stored changed) when
    // the rows could not be written.
    [[nodiscard]] bool rewriteShelf(const std::string& shelfId, const std::string& modTime,
                                    const nlohmann::json& bookList);
    void receiveLastestChapter(const ChapterPtr& chapter);
    // Deletes the book's rows in one transaction, then its files and flags; false when
    // the rows stayed (the files then stay too).
    [[nodiscard]] bool wipeBookLocally(const std::string& bookId);

    std::vector<ShelfPtr> shelfArray;
    ShelfPtr m_currentShelf;
    std::map<std::string, std::vector<BookPtr>> booklistDict;
    std::map<std::string, ChapterPtr> lastestChapterDict;
    std::map<std::string, ChapterPtr> readChapterDict;
    std::map<std::string, ChapterPtr> updateDict;
    std::vector<QMCarousel> carouselArray;
    std::vector<BookPtr> recommendArray;
};
