#pragma once
// What the page engine needs from its owner, the reading screen: every server
// request, purchase decision, record comparison and bar update goes through these
// fourteen operations, in this order. The engine itself talks to no server.
//
// An owner that does not answer an operation still ends it: the default calls the
// failure block (with unansweredError()), a purchase decision ends Failed, a record
// comparison finds no cloud record and a count request hears no counts; the retry
// panel has no sound default, so every owner shows it. The owner calls every block
// once, on the main thread; blocks hold the engine weakly, so calling one after the
// engine is gone does nothing.
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/Range.h"
#include "core/net/QMRequestFailure.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TJDanmuNumber;

// How a purchase decision ended.
enum class TJBuyResult {
    NoMoney,       // the balance is too low
    Bought,        // the record may now be read
    Failed,        // the purchase failed
    NoPermission,  // no automatic purchase: show the chapter locked
    MakerLeft,     // its reader no longer holds the app: the loading ends, nothing shown
};

// One chapter's paragraph comment counts: 1-based paragraph index as decimal text to
// its count record.
using TJDanmuNumberDict = std::map<std::string, std::shared_ptr<TJDanmuNumber>>;

class TJPageControllerDelegate {
public:
    using DivisionListBlock = std::function<void(const QMDivision::List& divisions)>;
    using DivisionBlock = std::function<void(const std::shared_ptr<QMDivision>& division)>;
    using ChapterBlock = std::function<void(const std::shared_ptr<QMEveryChapter>& chapter)>;
    using FailureBlock = QMRequestFailure::Block;
    using BuyResultBlock = std::function<void(TJBuyResult result)>;
    // Whether a cloud record exists, its chapter_id and its time as text.
    using ReadRecordBlock = std::function<void(bool hasRecord, const std::string& chapterId, const std::string& time)>;
    using DanmuCountBlock = std::function<void(const TJDanmuNumberDict& counts)>;
    using RetryBlock = std::function<void()>;

    // Kinds of operation view the engine asks for.
    static constexpr std::uint64_t kOperationViewChapterPurchase = 5;

    virtual ~TJPageControllerDelegate() = default;

    // What the default of an operation its owner does not answer fails with.
    static QMRequestFailure unansweredError()
    {
        return QMRequestFailure::ofLocal(
            {"TJPageControllerDelegate", 0, "TJPageControllerDelegate: the owner does not answer this step", {}});
    }

    // 1. Fetch the book's volume list, store it, and answer with the received volumes
    //    in the server's order; any failure goes to `failuer`.
    virtual void updateDivisionComplete(DivisionListBlock /*complete*/, FailureBlock failuer)
    {
        if (failuer) failuer(unansweredError());
    }
    // 2. Fetch and merge one volume's changed chapters (the merge off the main
    //    thread), store the volume, then answer with the updated volume.
    virtual void catalogueHaveNewChapterWithDivisionId(std::shared_ptr<QMDivision> /*division*/,
                                                       DivisionBlock /*chapterCount*/, FailureBlock failuer)
    {
        if (failuer) failuer(unansweredError());
    }
    // 3. Fetch one chapter, store its enciphered text and its row (with the
    //    read_index of the chapter asked for), then answer with the fetched record.
    virtual void checkChapterContent(std::shared_ptr<QMEveryChapter> /*chapter*/, ChapterBlock /*cache*/,
                                     FailureBlock failuer)
    {
        if (failuer) failuer(unansweredError());
    }
    // 4. Decide (and perform) the purchase of a chapter without access; `isCurrentRead`
    //    is true when it is the stored current chapter.
    virtual void checkChapterBuyPermissions(std::shared_ptr<QMEveryChapter> /*chapter*/, bool /*isCurrentRead*/,
                                            BuyResultBlock complete)
    {
        if (complete) complete(TJBuyResult::Failed);
    }
    // 5. Compare the local and the cloud reading record.
    virtual void compareReadRecordComplete(ReadRecordBlock complete)
    {
        if (complete) complete(false, {}, {});
    }
    // 6. A page cell was made: refresh the top bar (title and progress).
    virtual void updateTopBarTitle(const std::string& /*title*/, std::int64_t /*chapterIndex*/,
                                   const std::string& /*divisionId*/, ns::Range /*currentRange*/)
    {
    }
    // 7. A drag of the table ended, or a tap turned a page: hide menus and panels.
    virtual void hideAllOperationViews() {}
    // 8. Show the operation view of `type` (always kOperationViewChapterPurchase).
    virtual void showOperationViewWithType(std::uint64_t /*type*/) {}
    // 9. A page of a readable chapter is about to show: hide the purchase view.
    virtual void hideOperateionView() {}
    // 10. The middle of a page was tapped in tap mode: show or hide the bars.
    virtual void showTopAndBottomBarTools() {}
    // 11. Loading failed and the table is off the screen: show the retry panel and run
    //     `retry` when the reader asks.
    virtual void showTryAgainActionViewBlock(RetryBlock retry) = 0;
    // 12. Fetch the paragraph comment counts of a chapter.
    virtual void updateDanmuDataWithChapterId(const std::string& /*chapterId*/, DanmuCountBlock complete)
    {
        if (complete) complete({});
    }
    // 13. A page of `chapter` is about to show while bullet comments are on.
    virtual void didMoveToReadChapter(std::shared_ptr<QMEveryChapter> /*chapter*/) {}
    // 14. Declared for the owner; the engine never calls it.
    virtual void readChapterRecordError() {}
};
