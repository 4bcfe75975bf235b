#pragma once
// The paged chapter-list loader: one page of a book's chapter list ("chapter/get_chapter_list",
// a hundred chapters from a position), written to the chapter table. When the server
// says the stored catalogue must be rebuilt ("need_restore"), the page's chapters replace
// the book's in one transaction (an answer without chapters rebuilds nothing). The parsing
// and the rebuild run on a serial queue of the call; other pages' rows are written and
// the blocks called on the main thread. TJCatalogueManager's paged
// loader is its twin and shares the request. Call on the main thread.
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CatalogueDataManager {
public:
    static constexpr std::string_view kChapterListPath = QMServerPaths::kChapterList;
    static constexpr const char* kQueueLabel = "com.data.queue";
    static constexpr const char* kPageCount = "100";

    using Success = std::function<void(const QMEveryChapter::List& chapters, bool needRestore)>;
    using Failure = QMWebInstance::Failure;

    std::string book_id;
    // Sent only when set.
    std::optional<std::string> chapter_id;
    std::int64_t chapter_index = 0;

    // One page from chapter_index of book_id: the chapters written, then `success` with
    // them and the "need_restore" flag. A failure reaches `failure` unchanged; a rebuild
    // that could not be written reaches it as QMRequestFailure::nothing().
    void getDataFromServerSuccess(Success success, Failure failure) const;

    // Runs `task` on a serial queue made for this one call, named `label`; the queue
    // lives until the task has run (a queue that goes away drops what it holds).
    static void runOnSerialQueueMadeForTheCall(const char* label, std::function<void()> task);

    // The records of a chapter list whose every item is a chapter of its own: an object
    // whose ids are of their kinds (the record reads them, see
    // CoreModel::valuesOfTheirKinds) and that names its chapter; nothing for anything
    // else, a list with one other item included. In the list's order.
    static std::optional<QMEveryChapter::List> chaptersOfTheirKinds(const nlohmann::json& list);

    // The request both paged loaders make, with the reader's login parameters.
    static void requestChapterPage(const std::string& bookId, std::int64_t chapterIndex,
                                   const std::optional<std::string>& chapterId, Success success, Failure failure);
};
