#pragma once
// The one seam through which a screen opens a screen of another subsystem: one entry per
// destination, each taking what that screen needs and making it, ready to push. The
// application fills them at start-up (AppScreenRoutes); tests fill recording stand-ins
// or the real screens. An entry not filled makes nothing, and the caller then opens
// nothing. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class ViewController;
}
class CatalogueDelegate;
class QMBaseModel;
class QMBook;

struct QMScreenRoutes {
    using Screen = std::shared_ptr<ui::ViewController>;

    // The feedback form of a kind (2: the report form).
    std::function<Screen(long feedType)> feedback;
    // A book's detail page.
    std::function<Screen(const std::string& bookId)> bookDetail;
    // The reading screen over a book, at its saved chapter and page; fromCatalogue: the
    // place was just picked in a catalogue.
    std::function<Screen(std::shared_ptr<QMBook> book, bool fromCatalogue)> reader;
    // A book's catalogue and bookmarks; a pick goes to the delegate. inReader: opened from
    // a reading screen.
    std::function<Screen(std::shared_ptr<QMBook> book, bool inReader, std::weak_ptr<CatalogueDelegate> delegate)>
        catalogue;
    // A module's book list (a carousel's list).
    std::function<Screen(const std::string& listId)> moduleBookList;
    // A reader's homepage, of the kind the summary's author and uploader flags give.
    std::function<Screen(const QMBaseModel& reader)> homepage;
    // A book's review area.
    std::function<Screen(const std::string& bookId)> reviewArea;
    // A book's fan-support records.
    std::function<Screen(const std::string& bookId)> fanSupportRecords;
    // The paragraph comments of one paragraph (its number as text) of a chapter.
    std::function<Screen(const std::string& chapterId, const std::string& paragraphIndex)> paragraphComments;
    // The chapter error report, with the chapter's description in front of the text.
    std::function<Screen(const std::string& chapterInfo)> chapterReport;
    // The recharge centre.
    std::function<Screen()> rechargeCentre;
    // How monthly tickets are earned.
    std::function<Screen()> monthlyTicketGuide;
    // The binding of a safe phone number.
    std::function<Screen()> bindPhone;
    // The books read lately, from the list given (shared with the opener, which may
    // fill it later).
    std::function<Screen(std::shared_ptr<std::vector<std::shared_ptr<QMBook>>> readArray)> recentlyRead;
    // The records of the reader's recharges.
    std::function<Screen()> rechargeRecords;
    // The reader's own footmarks.
    std::function<Screen()> footmarks;
    // The readers the reader follows, or (followers) those following the reader.
    std::function<Screen(bool followers)> followList;
    // The message centre.
    std::function<Screen()> messageCentre;
    // The store's category grid.
    std::function<Screen()> categoryGrid;

    static QMScreenRoutes& shared();

    // The screen the route makes, or nothing when the route is not filled.
    template <class Route, class... Args>
    static Screen make(const Route& route, Args&&... args)
    {
        kMainQueue.check();
        return route ? route(std::forward<Args>(args)...) : nullptr;
    }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMScreenRoutes"};
};
