/*
 * Fills the shared route table with factories, so that code opening a screen through
 * QMScreenRoutes needs no knowledge of the screen's class. A factory builds a new screen, hands
 * its arguments to the setters and returns it as the common Screen type; showing it is left to the
 * caller. The factories capture nothing, so they stay valid after install returns, and running
 * install again just assigns equal ones. It has to run before the first of these routes is used.
 */
#include "app/routes/AppScreenRoutes.h"

#include "account/QMBindViewController.h"
#include "account/centre/QMFeedbackViewController.h"
#include "community/QMAttentionViewController.h"
#include "community/QMCommentDetailViewController.h"
#include "community/QMMessageCenterViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/TJFootmarkViewController.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMScreenRoutes.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "library/recent/QMRecentlyReadViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "purchase/recharge/QMRechargeViewController.h"
#include "purchase/records/QMRecordViewController.h"
#include "purchase/spend/QMYPViewController.h"
#include "reader/comments/QMCorrectViewController.h"
#include "reader/comments/ShowPostBarViewController.h"
#include "reader/screen/TJReaderController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/detail/TJConsumeViewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/lists/TJBookCategoryViewController.h"

// What these functions build and change is main-queue only.
constexpr ns::MainQueueChecker kAppScreenRoutesQueue{"AppScreenRoutes"};

namespace AppScreenRoutes {

void install()
{
    // This covers the filling only. The factories run later without a check of their own, so
    // whoever calls a route must be on the main queue too.
    kAppScreenRoutesQueue.check();
    using Screen = QMScreenRoutes::Screen;
    // The reference matters: assigning to a copy would leave the shared table as it was.
    auto& routes = QMScreenRoutes::shared();
    routes.feedback = [](long feedType) -> Screen {
        auto feedback = std::make_shared<QMFeedbackViewController>();
        feedback->setFeedType(feedType);
        return feedback;
    };
    routes.bookDetail = [](const std::string& bookId) -> Screen {
        auto detail = std::make_shared<QMBookDetailViewController>();
        detail->setBookID(bookId);
        return detail;
    };
    routes.reader = [](std::shared_ptr<QMBook> book, bool fromCatalogue) -> Screen {
        auto reader = std::make_shared<TJReaderController>();
        // The pointer is moved, not the book: the screen is handed the caller's own object, and a
        // null one is passed on unchecked.
        reader->setBook(std::move(book));
        reader->setIsFromCatalogue(fromCatalogue);
        return reader;
    };
    routes.catalogue = [](std::shared_ptr<QMBook> book, bool inReader,
                          std::weak_ptr<CatalogueDelegate> delegate) -> Screen {
        auto catalogue = std::make_shared<QMCatalogueViewController>();
        catalogue->setBook(std::move(book));
        catalogue->setIsInReader(inReader);
        // Taken and forwarded as a weak pointer, so the route adds no owner to the delegate, which
        // may be gone by the time it is wanted.
        catalogue->setDelegate(std::move(delegate));
        return catalogue;
    };
    routes.moduleBookList = [](const std::string& listId) -> Screen {
        auto list = std::make_shared<QMCategoryBookViewController>();
        // The empty title and type 0 are fixed for this route; only the list's id varies with the
        // caller.
        list->setNavTitle("");
        list->setVcType(0);
        list->setList_id(listId);
        return list;
    };
    routes.homepage = [](const QMBaseModel& reader) -> Screen {
        auto homepage = QMPersonalIndexViewController::create();
        homepage->setReader_id(QMSafeString(reader.reader_id));
        // The type is worked out from the whole reader model rather than passed in, so a caller
        // cannot give one that disagrees with the reader whose id was set above.
        homepage->setPersonalType(personalTypeForReader(reader));
        return homepage;
    };
    routes.reviewArea = [](const std::string& bookId) -> Screen {
        auto area = QMCommentDetailViewController::create();
        area->setBook_id(bookId);
        return area;
    };
    routes.fanSupportRecords = [](const std::string& bookId) -> Screen {
        auto records = std::make_shared<TJConsumeViewController>();
        records->setBook_id(bookId);
        return records;
    };
    routes.paragraphComments = [](const std::string& chapterId, const std::string& paragraphIndex) -> Screen {
        auto comments = ShowPostBarViewController::create();
        comments->setChapter_id(chapterId);
        // The index stays the string the caller gave. Nothing here parses it or checks its range,
        // so a malformed one reaches the screen as it is.
        comments->setParagraph_index(paragraphIndex);
        return comments;
    };
    routes.chapterReport = [](const std::string& chapterInfo) -> Screen {
        auto report = QMCorrectViewController::create();
        report->setChapterInfo(chapterInfo);
        return report;
    };
    routes.rechargeCentre = []() -> Screen { return std::make_shared<QMRechargeViewController>(); };
    routes.monthlyTicketGuide = []() -> Screen { return std::make_shared<QMYPViewController>(); };
    routes.bindPhone = []() -> Screen {
        auto bind = QMBindViewController::create();
        // Set before the screen is returned, so no caller receives one that still lacks its type.
        bind->setVcType(QMBindViewController::kBindPhone);
        return bind;
    };
    routes.recentlyRead = [](std::shared_ptr<std::vector<std::shared_ptr<QMBook>>> readArray) -> Screen {
        auto recent = std::make_shared<QMRecentlyReadViewController>();
        // What moves is a shared pointer to the list, so no books or list entries are copied on
        // the way to the setter.
        recent->setReadArray(std::move(readArray));
        return recent;
    };
    routes.rechargeRecords = []() -> Screen { return std::make_shared<QMRecordViewController>(); };
    routes.footmarks = []() -> Screen { return std::make_shared<TJFootmarkViewController>(); };
    routes.followList = [](bool followers) -> Screen {
        auto list = QMAttentionViewController::create();
        // One flag picks both the type and the title, which keeps them in step: true gives 1 with
        // the followers title, false gives 0 with the following title. Change the two lines
        // together.
        list->setTypes(followers ? 1 : 0);
        list->setNavTitle(followers ? QMAttentionViewController::kFollowersTitle
                                    : QMAttentionViewController::kFollowingTitle);
        return list;
    };
    // Like the other routes without arguments, this makes a fresh screen at each call, so a caller
    // that wants to return to the same one must keep the pointer.
    routes.messageCentre = []() -> Screen { return QMMessageCenterViewController::create(); };
    routes.categoryGrid = []() -> Screen { return std::make_shared<TJBookCategoryViewController>(); };
}

} // namespace AppScreenRoutes
