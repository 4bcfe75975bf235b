#pragma once
// A book's catalogue (volumes and chapters) kept in step with the book server, and
// the single chapter text fetch. The four requests answer as signals that deliver
// one value and complete, on the main thread: the volume list, the chapters of one
// volume changed since its last update time, one chapter's text (enciphered and
// stored as the chapter's file), and the upload of the reading record. The two
// merge steps turn the first two answers into rows of the division and chapter
// tables, and refreshCatalogueWithBookId runs the whole refresh: the volume list,
// then volume after volume, each step on the background scheduler.
//
// Only a "100000" answer that holds what its step needs is taken: an answer
// without the list a step reads, or with "330003"/"330008", ends the request with
// an error of kErrorDomain, so the stored catalogue stays as it was. A list that
// is present and empty is what the server says.
//
// Two older chapter-list loaders that no screen reaches stand at the end: a paged one
// (the only use of the instance's fields) and a whole-list one.
//
// No state; call the requests and the refresh on the main thread. The merge steps
// run on any thread (the database serialises them).
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "platform/signal/Signal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TJCatalogueManager {
public:
    static constexpr std::string_view kDivisionListPath = QMServerPaths::kDivisionList;
    static constexpr std::string_view kUpdatedChapterPath = QMServerPaths::kUpdatedChapters;
    static constexpr std::string_view kChapterInfoPath = QMServerPaths::kChapterInfo;
    static constexpr std::string_view kLastReadChapterPath = QMServerPaths::kSetLastReadChapter;

    // Errors of an answer that was received but cannot be taken.
    static constexpr const char* kErrorDomain = "TJCatalogueManager";
    enum ErrorCode : std::int64_t {
        // "330003" or "330008": payload {"code", "envelope"}.
        kErrorRefusedCode = 1,
        // The answer lacks what the step needs: payload {"missing": key}.
        kErrorMissingData = 2,
        // The answer was sound but writing it failed; nothing of it was stored.
        kErrorNotStored = 3,
    };

    // A volume and its chapters changed since the volume's last update time.
    using DivisionChapters = std::pair<std::shared_ptr<QMDivision>, QMEveryChapter::List>;
    // "is_success" as a flag and "last_read_chapter_update_time" (none when missing).
    using RecordResult = std::pair<bool, std::optional<std::int64_t>>;

    // The book's volumes from "division_list", each with book_id := `bookId`. A list
    // that does not name each volume once fails like a missing list: an item that is
    // no object, has no plain division_id (a text of letters, digits, "_" and "-" not
    // starting with "-" nor all zeros, or a number from 1 to 2^31 - 1) or has a
    // division_index that is no integer, or two items of one id.
    static sig::Signal<QMDivision::List> requestBookDivisionWithBookId(const std::string& bookId);
    // The volume's chapters from "chapter_list", asked with its max_update_time. On
    // the answer the same volume record takes the answer's max_update_time and
    // max_chapter_index before it is delivered. An answer needs "chapter_list" and
    // "max_chapter_index" (without it the merge would drop every chapter). An answer
    // is damaged when its max_chapter_index is no integer, is below 0 or lies above
    // both its list's positions and every stored chapter of the book, or when a
    // chapter item lacks a plain chapter_id or a chapter_index from 1 to 2^31 - 1, or
    // shares either with another item, or when a listed chapter lies above its
    // max_chapter_index: the volume, marked chapterAnswerDamaged, keeps what it has,
    // and the signal fails like a missing "chapter_list", so that a refresh ends at
    // that volume and no catalogue is taken with a volume left out.
    static sig::Signal<DivisionChapters> requestDivisionChapterWithDivision(std::shared_ptr<QMDivision> division);
    // One chapter from "chapter_info" (is_valid YES); its text is stored (see
    // storeChapterInfo). An answer about another chapter or book fails like a missing
    // "chapter_info". The row is not written: the caller writes it.
    static sig::Signal<std::shared_ptr<QMEveryChapter>> requestChapterDetailInfo(const std::string& chapterId,
                                                                                 const std::string& bookId);
    // What the first two requests take from an answer's `data` (see above); nothing,
    // with the key that is missing or damaged in `missing`, for an answer they refuse.
    static std::optional<QMDivision::List> divisionsFromData(const nlohmann::json& data, const std::string& bookId,
                                                             std::string& missing);
    static std::optional<DivisionChapters> divisionChaptersFromData(const nlohmann::json& data,
                                                                    const std::shared_ptr<QMDivision>& division,
                                                                    std::string& missing);
    // Uploads the chapter being read.
    static sig::Signal<RecordResult> pullRequestForRecordWithBookId(const std::string& bookId,
                                                                    const std::string& lastReadChapterId);

    // A chapter from an answer's "chapter_info" object, is_valid YES, when the object
    // names the asked chapter (`chapterId`) of the asked book (`bookId`) and carries
    // its text as a text ("txt_content", empty for a locked chapter); nothing, and
    // nothing stored, for any other. A non-empty text (with "\n    " and the author's
    // note when there is one) is enciphered and stored as the chapter's file, replacing
    // a different stored text. isCached := "1" only when the reader may read it
    // (auth_access 1) and its file holds the text. Any thread.
    static std::shared_ptr<QMEveryChapter> storeChapterInfo(const nlohmann::json& chapterInfo, std::string_view bookId,
                                                            std::string_view chapterId);
    // The plain text a chapter's file holds: the text, then the author's note.
    static std::string chapterTextToStore(const QMEveryChapter& chapter);

    // --- merge steps ------------------------------------------------------------
    // The volume-list step: the received volumes replace the book's stored ones, each
    // keeping its stored max_update_time (empty for a volume new to the device);
    // chapters of volumes that are gone are deleted (or, with ChaptersKept, left for
    // the walk's merge of the volumes, which may move them to another volume); the
    // book is renumbered. All in one transaction: false when it failed, and nothing
    // changed.
    enum class DroppedVolumes { ChaptersDeleted, ChaptersKept };
    static bool mergeDivisionList(std::string_view bookId, const QMDivision::List& divisions,
                                  DroppedVolumes dropped = DroppedVolumes::ChaptersDeleted);
    // The kErrorNotStored error of a step whose sound answer to `path` could not be written.
    static sig::Error notStored(std::string_view path);
    // The per-volume step: the changed chapters merged, the volume's valid chapters
    // above its max_chapter_index deleted, the book renumbered, then the volume
    // stored with its new update time (so a refresh that stops before this asks for
    // the same changes again), all in one transaction. A book marked downloaded whose
    // merge left readable chapters without a stored text loses the mark. False, and
    // nothing changed, for a damaged answer or a write that failed.
    static bool mergeDivisionChapters(const QMDivision& division, const QMEveryChapter::List& chapters);
    // The per-volume steps of a whole walk over the book's volumes as one write: every
    // volume's changed chapters merged before anything is removed (a chapter that
    // moves from one volume to another is updated in place, keeping its download mark
    // and text, and is never missing), each volume's valid chapters above its
    // max_chapter_index deleted, the chapters of volumes the book no longer lists
    // deleted, the book renumbered and every volume stored with its new update time.
    // False, and nothing changed, for a damaged answer or a write that failed. With no
    // volume, only the chapters of volumes the book no longer lists go.
    static bool mergeRefreshedVolumes(std::string_view bookId, const std::vector<DivisionChapters>& volumes);
    // The number of the book's valid chapters the reader may read (auth_access 1)
    // that have no stored text (isCached not "1").
    static std::int64_t readableUncachedChapterCount(std::string_view bookId);

    // --- the refresh --------------------------------------------------------------
    struct RefreshEvent {
        QMDivision::List divisions;    // the volumes of the refresh, in order
        std::optional<size_t> volume;  // none: the volume list was merged; else that volume was
    };
    // The whole refresh of a book: the volume list and its step (the chapters of
    // dropped volumes kept), then each volume's changed chapters in turn, and once
    // every volume has answered, their steps as one write (mergeRefreshedVolumes), so
    // that a refresh stopped part way (a kill, a failed answer) leaves every chapter
    // where it was. The steps run on the background scheduler; the requests and the
    // events on the main thread. One event after the volume-list step and, after the
    // one write, one for each volume; completes after the last; ends with the first
    // error, no volume's chapters taken (only the chapters of the volumes the list
    // dropped deleted). Disposing stops it before its next step.
    static sig::Signal<RefreshEvent> refreshCatalogueWithBookId(const std::string& bookId);

    // --- the chapter-list loaders -------------------------------------------------------
    // Read only by the paged loader; the reader sets book_id when it opens a book.
    std::string book_id;
    std::optional<std::string> chapter_id;
    std::int64_t chapter_index = 0;

    using PageSuccess = std::function<void(std::int64_t largestReadIndex, bool needRestore)>;
    using LoaderFailure = std::function<void(const QMRequestFailure& failure)>;
    // One page of the chapter list from chapter_index (CatalogueDataManager's request),
    // written; then `success` with the book's largest read_index and "need_restore".
    void getDataFromServerSuccess(PageSuccess success, LoaderFailure failure) const;
    // The whole chapter list ("chapter_index" "0"): every item valid, read_index its
    // place from 1, written on the loader's serial queue; then `success` with the list
    // on the main thread. A failure reaches `failure` unchanged.
    static void getAllChapterWithBookId(const std::string& bookId,
                                        std::function<void(const QMEveryChapter::List& chapters)> success,
                                        LoaderFailure failure);
};
