/*
 * Runs the detail page of one book: it loads the book and its fans, shows them as a four-section
 * table above a bottom bar, and carries out reading, shelving, spending, subscribing and sharing.
 * The two requests are independent: the book's answer fills the models and builds the table on its
 * first success, while the fans' answer touches section 0 alone. The table callbacks read the
 * members anew on every reload, so state is stored first and the rows reloaded after. Request
 * callbacks hold the page weakly, since an answer may come after it is gone. Reading, spending and
 * sharing return early while m_book is null.
 */
#include "store/detail/QMBookDetailViewController.h"

#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/ListTable.h"
#include "frame/share/TJShareCover.h"
#include "frame/share/TJShareBook.h"
#include "frame/share/TJShareInfo.h"
#include "frame/share/TJShareManager.h"
#include "frame/share/TJShareView.h"
#include "platform/ui/ImageLoader.h"

#include "core/TJCacheFlag.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/model/QMUserBase.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/TJBaseView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "purchase/spend/TJConsumeManager.h"
#include "store/TJStoreImages.h"
#include "store/detail/QMBookDetailCell.h"
#include "store/detail/TJBookDetailManager.h"
#include "store/detail/TJFansRankViewController.h"
#include "store/lists/TJMoreCategoryViewController.h"

namespace {

// These identifiers are registered with their classes in loadBookInfo and dequeued in
// cellForRowAtIndexPath, which casts two of the cells to the registered class. An identifier, its
// class and its cast have to change together.
constexpr const char* kRecommendCell = "QMRecommendTableViewCell";
constexpr const char* kDetailCell = "QMBookDetailCell";
constexpr const char* kBaseCell = "TJBaseCell";
constexpr double kTitleRowHeight = 33;
constexpr double kRowHeight = 44;

// Puts one value in the place of "%@": "共%@章" with "12" gives "共12章". An empty value leaves the
// words around it standing.
std::string filled(const char* format, const std::string& value)
{
    return QMFormat(format, {value});
}

// A cell that holds one of the page's own views for its whole life.
std::shared_ptr<ui::TableViewCell> holderCell(const std::shared_ptr<ui::View>& content, const std::string& name)
{
    // The cell is made new on each call and never comes from the reuse queue, so the page's
    // long-lived view cannot turn up inside a recycled cell of another row. The view moves into
    // the newest cell and keeps its own state.
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessibilityIdentifier(name);
    cell->contentView()->addSubview(content);
    return cell;
}

} // namespace

// shared_from_this yields the base controller type, hence the cast down. It works only once a
// shared_ptr owns the page, so this must not be called from a constructor.
std::shared_ptr<QMBookDetailViewController> QMBookDetailViewController::self()
{
    return std::static_pointer_cast<QMBookDetailViewController>(shared_from_this());
}

// Builds the fixed parts and starts the first load. The table is not made here: until a book has
// arrived m_tableView stays null, which is why other methods test it first.
void QMBookDetailViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setRightBtnImage(TJStoreImages::imageNamed(kShareImageName));
    if (auto share = navigationItem()->rightBarButtonItem()) share->view()->setAccessibilityIdentifier(kShareButtonName);
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    // Matches the folded state in which a new BookDetailView starts. The two flags must agree,
    // because the row height is computed from this one and the header's content is laid out from
    // the other.
    m_isClosed = true;

    m_detailBottomView = TJBookDetailBottomView::loadFromResource();
    // The bar takes the bottom kHeight points of the view; the flexible top margin keeps it at the
    // bottom edge when the view's height changes. The table made later leaves the same kHeight
    // free.
    m_detailBottomView->setFrame(
        {0, view()->bounds().size.height - TJBookDetailBottomView::kHeight, layout::screenWidth(), TJBookDetailBottomView::kHeight});
    m_detailBottomView->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleWidth);
    // The page is both delegate and data source of the bar: the bar reports votes, tickets, awards
    // and subscriptions here, and asks here whether the book is original and whether automatic
    // subscription is on.
    m_detailBottomView->delegate = std::static_pointer_cast<TJBookDetailBottomViewDelegate>(self());
    m_detailBottomView->dataSource = std::static_pointer_cast<TJBookDetailBottomViewDataSource>(self());
    m_detailBottomView->viewController = weak_from_this();
    view()->addSubview(m_detailBottomView);

    startLoading();
}

void QMBookDetailViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // Refills the header and the fans row from the models already held, without a new request, so
    // changes made to them while another screen was on top become visible. On the first appearance
    // there may be no table yet.
    if (m_tableView) m_tableView->reloadSections({0}, ui::TableViewRowAnimation::Fade);
}

void QMBookDetailViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    // An operation panel left open in the bar would otherwise still be open when the reader comes
    // back to the page.
    if (m_detailBottomView) m_detailBottomView->closedOperationView();
}

// --- loading --------------------------------------------------------------------------------

void QMBookDetailViewController::startLoading()
{
    loadBookInfo();
    loadFans();
}

// Requests the book, its newest chapter, the uploader and the related books in one call, and
// replaces all four members together. On failure the members and an existing table keep what they
// had.
void QMBookDetailViewController::loadBookInfo()
{
    loadingView()->startAnimating();
    // Hides the failure view left by an earlier attempt, so that a retry shows the loading view
    // alone.
    setFailedViewHidden(true);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    TJBookDetailManager::requestBookInfoFromServerWithBookId(
        m_bookID,
        [weakSelf](std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> newest,
                   std::shared_ptr<QMBaseModel> uploader, std::shared_ptr<QMMainRecommend> related) {
            auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
            if (!self) return;
            self->m_book = std::move(book);
            self->m_chapter = std::move(newest);
            self->m_readerModel = std::move(uploader);
            self->m_recommendModel = std::move(related);
            self->loadingView()->stopAnimating();
            // Only the first success builds the table; later loads reuse it and merely reload,
            // which keeps the table object and its registrations.
            if (!self->m_tableView) {
                const double height = self->view()->bounds().size.height - TJBookDetailBottomView::kHeight;
                auto table = ui::TableView::create({0, 0, layout::screenWidth(), height});
                table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
                table->registerClass<QMRecommendTableViewCell>(kRecommendCell);
                table->registerClass<QMBookDetailCell>(kDetailCell);
                table->registerClass<TJBaseCell>(kBaseCell);
                setUpListTable(
                    *table,
                    std::static_pointer_cast<ui::TableViewDataSource>(self),
                    std::static_pointer_cast<ui::TableViewDelegate>(self),
                    {kTableName, false});
                self->m_tableView = table;
                // Index 0 puts the table beneath the views already there, so the bottom bar stays
                // on top of it.
                self->view()->insertSubview(table, 0);
            }
            // Runs for a new and an existing table alike. It also picks up fans that arrived
            // before the table existed, since loadFans could not reload anything then.
            self->m_tableView->reloadData();
        },
        [weakSelf](const QMRequestFailure& failure) {
            auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
            if (!self) return;
            self->loadingView()->stopAnimating();
            // A failure with kRefusedCode just stops the loading view; any other failure also
            // brings up the view with the retry.
            if (failure.code() != kRefusedCode) self->showLoadFailed();
        });
}

// Fills the fans row. A failure is passed over silently: the page is usable without that row, and
// whatever fans were held before remain.
void QMBookDetailViewController::loadFans()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    TJBookDetailManager::requestFansDataFromServerWithBookId(
        m_bookID, 0,
        [weakSelf](std::vector<std::shared_ptr<TJRichReader>> fans, std::int64_t total) {
            auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
            if (!self) return;
            self->m_fansArray = std::move(fans);
            self->m_totalFansCount = total;
            // The total decides whether section 0 has one row or two, so the whole section is
            // reloaded rather than a single row. Without a table the values simply wait for the
            // reloadData in loadBookInfo.
            if (self->m_tableView) self->m_tableView->reloadSections({0}, ui::TableViewRowAnimation::None);
        },
        {});
}

// The retry handler is set before the view is shown, and it runs startLoading, so the fans are
// requested again along with the book.
void QMBookDetailViewController::showLoadFailed()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    failedView()->clickedRefreshAgain([weakSelf] {
        if (auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock())) self->startLoading();
    });
    setFailedViewHidden(false);
}

// --- table ----------------------------------------------------------------------------------

bool QMBookDetailViewController::showsFans() const
{
    // Goes by the total the server reported, not by the size of m_fansArray. With a total of 0 the
    // row is absent, and section 0 has the header alone.
    return m_totalFansCount >= 1;
}

// Splits the book's tag text at commas, keeping empty pieces and spaces: "a,b" gives {"a", "b"},
// "a," gives {"a", ""}, and an empty text or no book gives {""}. The list therefore always has at
// least one entry.
std::vector<std::string> QMBookDetailViewController::tags() const
{
    std::vector<std::string> list;
    const std::string text = m_book ? QMSafeString(m_book->tag) : std::string();
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // Without a further comma the length is npos, which takes the rest of the text; that last
        // piece is added before the loop ends. For "a,b" the pieces start at 0 and 2.
        list.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return list;
}

int QMBookDetailViewController::numberOfSectionsInTableView(ui::TableView&)
{
    kMainQueue.check();
    // The sections are 0 header and fans, 1 "作品相关", 2 "作品标签", 3 recommendations. The row counts,
    // heights, cells and selection below all rest on this numbering and have to be changed
    // together.
    return 4;
}

int QMBookDetailViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    switch (section) {
    case 0: return showsFans() ? 2 : 1;
    // A title row followed by catalogue, reviews and author or uploader, at rows 1 to 3.
    case 1: return 4;
    case 2: return 2;
    case 3: return 1;
    default: return 0;
    }
}

double QMBookDetailViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    switch (path.section) {
    case 0:
        // Uses the same description and fold state that the header view is filled with; a height
        // worked out from anything else would cut the introduction off or leave a gap below it.
        // Without a book it is the height for a missing description.
        if (path.row == 0) return BookDetailView::heightForDescription(m_book ? m_book->book_description : std::nullopt, m_isClosed);
        return TJFansView::kHeight;
    case 1: return path.row == 0 ? kTitleRowHeight : kRowHeight;
    // The tag row is measured from the same tags() list that fills the view in
    // cellForRowAtIndexPath, so the two stay in step when the book changes.
    case 2: return path.row == 0 ? kTitleRowHeight : TJHotKeyView::calculateWithDataArray(tags(), false);
    case 3: return layout::isPad() ? 228 : 208;
    default: return 0;
    }
}

double QMBookDetailViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // The sections with a header height here must be the ones that get a separator from
    // viewForHeaderInSection.
    return section == 1 || section == 2 ? TJBaseView::kHeight : 0;
}

double QMBookDetailViewController::heightForFooterInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return 0;
}

std::shared_ptr<ui::View> QMBookDetailViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    if (section == 1 || section == 2) return TJBaseView::defaultSeparatedView();
    return nullptr;
}

// Chooses the cell by elimination: the rows with a view or cell of their own return first, then
// the title rows of sections 1 and 2. What reaches the end is section 1, rows 1 to 3, so the order
// of these tests matters.
std::shared_ptr<ui::TableViewCell> QMBookDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path)
{
    kMainQueue.check();
    const double width = layout::screenWidth();
    if (path.section == 0 && path.row == 0) {
        // The header is made once and kept, because it holds the fold state; a new one on each
        // reload would fold the introduction again while m_isClosed still said open.
        if (!m_bookDetailView) {
            m_bookDetailView = BookDetailView::create(ui::Rect{0, 0, width, BookDetailView::kInitialHeight});
            m_bookDetailView->setBackgroundColor(ui::Color::white());
            m_bookDetailView->delegate = std::static_pointer_cast<BookDetailViewDelegate>(self());
        }
        // Runs on every reload of the row, so the header follows changes to m_book, m_chapter and
        // m_readerModel without being told of them separately.
        m_bookDetailView->refreshDetailViewWithBook(m_book, m_chapter, m_readerModel);
        return holderCell(m_bookDetailView, "book_detail_header");
    }
    if (path.section == 0) {
        if (!m_fansView) {
            m_fansView = std::make_shared<TJFansView>(ui::Rect{0, 0, width, TJFansView::kHeight});
            m_fansView->setBackgroundColor(ui::Color::white());
        }
        m_fansView->refreshViewWithArray(m_fansArray, m_totalFansCount);
        return holderCell(m_fansView, kFansRowName);
    }
    if (path.section == 2 && path.row == 1) {
        if (!m_hotKeyView) {
            // The zero height is only a start; the row's height comes from
            // heightForRowAtIndexPath.
            m_hotKeyView = std::make_shared<TJHotKeyView>(ui::Rect{0, 0, view()->bounds().size.width, 0});
            m_hotKeyView->setIsHotKey(false);
        }
        // The page owns the tag view and the view receives this handler, so a strong capture could
        // keep both alive for good.
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        m_hotKeyView->refreshWithTitleArray(tags(), [weakSelf](const std::string& tag) {
            auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
            if (!self) return;
            TJEventAnalytics::tj_event("detail_tag", {{"tag", tag}});
            auto list = std::make_shared<TJMoreCategoryViewController>();
            list->setCategoryType(TJMoreCategoryViewController::kTagType);
            // The tag serves as both the search key and the title of the list, in contrast to a
            // category, whose key is an index that has to be turned into a name.
            list->setCategory_key(tag);
            list->setNavigationTitle(tag);
            if (auto navigation = self->navigationController()) navigation->pushViewController(list, ui::Animated::Yes);
        });
        return holderCell(m_hotKeyView, "book_detail_tags");
    }
    if (path.section == 3) {
        auto cell = std::dynamic_pointer_cast<QMRecommendTableViewCell>(table.dequeueReusableCell(kRecommendCell, path));
        // Set on every use, since a dequeued cell may be a new one or one filled before.
        cell->delegate = std::static_pointer_cast<QMRecommendTableViewCellDelegate>(self());
        cell->refreshRecommendCellWith(m_recommendModel, shared_from_this());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    if (path.row == 0) {
        // The block titles: "作品相关" with its own hairline, "作品标签" on a row that draws one.
        auto cell = table.dequeueReusableCell(kBaseCell, path);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // A recycled title cell still holds the label and perhaps the line from its last use,
        // which would pile up or show in the wrong block. The loop runs over a copy because
        // removing a subview changes the list being read.
        for (const auto& subview : std::vector<ui::View::Ptr>(cell->contentView()->subviews())) subview->removeFromSuperview();
        auto title = ui::Label::create({layout::isPad() ? 25.0 : 15.0, 0, 100, kTitleRowHeight});
        // Raises the text above the middle of the row: 33 / 2 - 5 puts the centre at 11.5 instead
        // of 16.5.
        title->setCenter({title->center().x, kTitleRowHeight / 2 - 5});
        title->setText(path.section == 1 ? kRelatedTitle : kTagsTitle);
        title->setTextColor(DefaultColor::defaultGreenColor());
        title->setFont(UIFontCategory::defaultFontWithSize(13));
        cell->contentView()->addSubview(title);
        if (path.section == 1) {
            auto line = std::make_shared<ui::View>(ui::Rect{0, 32.5, width, 0.5});
            line->setBackgroundColor(DefaultColor::defaultLineColor());
            cell->contentView()->addSubview(line);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QMBookDetailCell>(table.dequeueReusableCell(kDetailCell, path));
    // An empty book stands in when none is held, so the rows below can read their fields without
    // testing for null each time.
    const QMBook book = m_book ? *m_book : QMBook();
    switch (path.row) {
    case 1:
        cell->refreshLeftLabel(kCatalogueRowTitle, filled("共%@章", QMSafeString(book.chapter_amount)));
        cell->setAccessibilityIdentifier(kCatalogueRowName);
        break;
    case 2:
        cell->refreshLeftLabel(kReviewRowTitle, filled("%@条", QMSafeString(book.review_amount)));
        cell->setAccessibilityIdentifier(kReviewRowName);
        break;
    // Row 3: the label depends on whether the book is original, while the name comes from
    // m_readerModel in both cases and is blank without one.
    default:
        cell->refreshLeftLabel(book.isOriginal() ? kOriginalAuthorTitle : kUploaderTitle,
                               m_readerModel ? QMSafeString(m_readerModel->reader_name) : std::string());
        cell->setAccessibilityIdentifier(kAuthorRowName);
        break;
    }
    return cell;
}

void QMBookDetailViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    // Comes before every early return, so that no row stays highlighted, including those that lead
    // nowhere.
    table.deselectRowAtIndexPath(path, true);
    auto navigation = navigationController();
    if (!navigation) return;
    // Row 1 of section 0 exists only while showsFans() holds, so no further test of the total is
    // needed.
    if (path.section == 0 && path.row == 1) {
        TJEventAnalytics::tj_event("detail_fans");
        auto rank = std::make_shared<TJFansRankViewController>();
        rank->setBook_id(m_bookID);
        navigation->pushViewController(rank, ui::Animated::Yes);
        return;
    }
    if (path.section != 1) return;
    switch (path.row) {
    case 1:
        TJEventAnalytics::tj_event("detail_catalog");
        openCatalogue();
        break;
    case 2: {
        // This screen and the homepage are made through QMScreenRoutes, and either route may yield
        // nothing; then the tap is logged but no screen is pushed.
        TJEventAnalytics::tj_event("detail_comment");
        if (auto reviews = QMScreenRoutes::make(QMScreenRoutes::shared().reviewArea, m_bookID))
            navigation->pushViewController(reviews, ui::Animated::Yes);
        break;
    }
    case 3: {
        TJEventAnalytics::tj_event("detail_author");
        const QMBaseModel reader = m_readerModel ? *m_readerModel : QMBaseModel();
        if (auto homepage = QMScreenRoutes::make(QMScreenRoutes::shared().homepage, reader))
            navigation->pushViewController(homepage, ui::Animated::Yes);
        break;
    }
    default: break;
    }
}

// Opens the list of books in this book's own category. The key is category_index; the title is
// looked up from it locally and stays empty when the category is not found.
void QMBookDetailViewController::headerViewRightDidSelected()
{
    kMainQueue.check();
    TJEventAnalytics::tj_event("detail_related");
    auto navigation = navigationController();
    if (!navigation || !m_book) return;
    const std::string category = QMSafeString(m_book->category_index);
    auto list = std::make_shared<TJMoreCategoryViewController>();
    list->setCategoryType(TJMoreCategoryViewController::kCategoryType);
    list->setCategory_key(category);
    list->setNavigationTitle(QMCategoryDAL::queryCategotyNameWithCategoryIndex(category).value_or(""));
    navigation->pushViewController(list, ui::Animated::Yes);
}

// --- reading ------------------------------------------------------------------------------

void QMBookDetailViewController::openCatalogue()
{
    kMainQueue.check();
    if (!m_book) return;
    auto navigation = navigationController();
    if (!navigation) return;
    // The page hands itself to the catalogue along with the book.
    if (auto catalogue = QMScreenRoutes::make(QMScreenRoutes::shared().catalogue, m_book, false, self()))
        qmPushViewController(*navigation, catalogue);
}

void QMBookDetailViewController::startReadBook()
{
    kMainQueue.check();
    if (!m_book) return;
    TJEventAnalytics::tj_event("detail_read");
    // The reading time is kept for shelved books only, and is written to the held model and to the
    // local table so that both agree. The book is archived as the latest read whether it is
    // shelved or not.
    if (m_book->inShelf()) {
        m_book->read_time = QMDateManager::convertDateToString(ns::now(), true);
        QMBookDAL::updateReadTime(m_bookID, QMSafeString(m_book->read_time));
    }
    (void)ArchiveManager::archiveSaveLastestReadBook(m_book);
    pushReader(false);
}

// Opens the reader at the start of a chosen chapter. The position is not passed to the reader: it
// is stored under the book's id, so both saves must be done before pushReader.
void QMBookDetailViewController::selectCatalogueAtIndex(std::int64_t readIndex)
{
    kMainQueue.check();
    if (!m_book) return;
    QMCommonManager::saveCurrentChapter(readIndex, m_bookID);
    // Replaces the page range saved for the previous chapter, which would not belong to the
    // chapter just chosen.
    QMCommonManager::saveCurrentPage(std::string(QMCommonManager::kFirstPageRange), m_bookID);
    pushReader(true);
}

// Works like selectCatalogueAtIndex, except that the bookmark brings its own page range in place
// of the first page.
void QMBookDetailViewController::selectBookmarkAtIndex(std::int64_t chapterIndex, const std::string& range)
{
    kMainQueue.check();
    if (!m_book) return;
    QMCommonManager::saveCurrentChapter(chapterIndex, m_bookID);
    QMCommonManager::saveCurrentPage(range, m_bookID);
    pushReader(true);
}

// Expects m_book to be set, which each caller has checked. The flag tells the reader screen
// whether a position was just picked (true) or the reader came by "立即阅读" (false).
void QMBookDetailViewController::pushReader(bool fromCatalogue)
{
    auto navigation = navigationController();
    if (!navigation) return;
    if (auto reader = QMScreenRoutes::make(QMScreenRoutes::shared().reader, m_book, fromCatalogue))
        navigation->pushViewController(reader, ui::Animated::Yes);
}

void QMBookDetailViewController::openOrClosedMoreIntroduce(bool isClosed)
{
    kMainQueue.check();
    // Must be stored before the reload, which asks heightForRowAtIndexPath for the new height at
    // once. The other way round, the row would keep the height of the old state.
    m_isClosed = isClosed;
    if (m_tableView) m_tableView->reloadRows({{0, 0}}, ui::TableViewRowAnimation::None);
    TJEventAnalytics::tj_event("detail_description", {{"open_state", isClosed ? "关闭" : "开启"}});
}

// --- bottom bar -----------------------------------------------------------------------------

bool QMBookDetailViewController::isAllowedPerformNexOperations()
{
    kMainQueue.check();
    // Answers false until a book is loaded, and after that true for original works alone.
    return m_book && m_book->isOriginal();
}

bool QMBookDetailViewController::subscribeStateIsOpen()
{
    kMainQueue.check();
    // Reads the flag that subscribeForBook(false) sets and closeAutoSubscribeChapter clears. It is
    // kept per book id in the cache, so it does not depend on m_book having loaded.
    return TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, m_bookID);
}

// --- actions ------------------------------------------------------------------------------

std::int64_t QMBookDetailViewController::localShelfBookCount() const
{
    // Adds up the books of each shelf the current reader has in the local tables, without asking
    // the server: shelves of 3 and 5 books give 8.
    std::int64_t total = 0;
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id)))
        total += static_cast<std::int64_t>(QMBookDAL::getBookInShelf(QMSafeString(shelf->shelf_id)).size());
    return total;
}

// Takes over the book and chapter that came back from shelving or subscribing. A null argument
// leaves the present value in place, so a caller with no chapter to offer may pass nullptr.
void QMBookDetailViewController::keepShelvedBook(std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> chapter)
{
    if (book) m_book = std::move(book);
    if (chapter) m_chapter = std::move(chapter);
    if (m_bookDetailView) m_bookDetailView->setStoreBtnDisabled();
}

// Shelves the book on the server, one request at a time. A second tap while one is running is
// dropped before it is logged.
void QMBookDetailViewController::storeBookIntoBookShelf()
{
    kMainQueue.check();
    if (!m_book || m_shelvingUnderWay) return;
    TJEventAnalytics::tj_event(TJEventAnalytics::kDetailShelfAdd);
    // The limit holds for grades 0 and 1, and counts the books already there: with exactly
    // kShelfLimit of them the next is refused. The grade is tested first, so higher grades skip
    // the database count.
    if (QMUserBase::shareInstance()->vipGrade() <= 1 && localShelfBookCount() >= kShelfLimit) {
        QMHandle::showAlertViewWith(kShelfFullToast);
        return;
    }
    // Set only after the limit test, whose early return would otherwise leave it on and block
    // every later attempt. Success and failure both clear it.
    m_shelvingUnderWay = true;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    TJBookDetailManager::putBookIntoTheBookShelf(
        m_bookID,
        [weakSelf](std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> chapter) {
            // The shelf is the reader's whether or not its page still shows: he is told so
            // on the window he sees.
            if (auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock())) {
                self->m_shelvingUnderWay = false;
                self->keepShelvedBook(std::move(book), std::move(chapter));
            }
            QMHandle::showAlertViewWith(kShelvedToast);
        },
        [weakSelf](const QMRequestFailure&) {
            if (auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock())) self->m_shelvingUnderWay = false;
        });
}

// The shared course of votes, monthly tickets and awards: log, show the loading view, send, then
// tell the result and reload. Request starts the call with the two handlers; Toast makes the
// message from whatever values the success handler receives, none for votes and tickets, a ticket
// count for awards. The caller must have checked m_book.
template <class Request, class Toast>
void QMBookDetailViewController::spendOnBook(const char* function, Request request, Toast toast)
{
    TJEventAnalytics::tj_event(TJEventAnalytics::kDetailOperate, {{"function", function}});
    loadingView()->startAnimating();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Stops the loading view if the page is still there and returns the page, or null if it is
    // gone. Both endings go through it, so neither can leave the loading view running.
    auto stop = [weakSelf] {
        auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
        if (self) self->loadingView()->stopAnimating();
        return self;
    };
    request(
        m_book,
        [stop, toast](auto... tickets) {
            // Told whether or not the page still shows; only the page's own counts wait
            // on the page.
            auto self = stop();
            QMHandle::showAlertViewWith(toast(tickets...));
            // The counts shown came from the server, so they are fetched again rather than raised
            // locally. This starts the loading view once more, after stop() has ended it for the
            // spending request.
            if (self) self->startLoading();
        },
        [stop](const QMRequestFailure&) { (void)stop(); });
}

void QMBookDetailViewController::postRecommendedVotesForBookWithNumber(std::int64_t count)
{
    kMainQueue.check();
    if (!m_book) return;
    spendOnBook(
        "投推荐票",
        [count](const auto& book, auto success, auto failure) {
            TJConsumeManager::tjConsumeRecommendBook(book, count, success, failure);
        },
        [] { return std::string("投推荐票成功"); });
}

void QMBookDetailViewController::postMonthlyTicketForBookWithNumber(std::int64_t count)
{
    kMainQueue.check();
    if (!m_book) return;
    spendOnBook(
        "投月票",
        [count](const auto& book, auto success, auto failure) {
            TJConsumeManager::tjConsumeTicketBook(book, count, success, failure);
        },
        [] { return std::string("投月票成功"); });
}

void QMBookDetailViewController::exceptionalForBookWithNumber(std::int64_t amount)
{
    kMainQueue.check();
    if (!m_book) return;
    spendOnBook(
        "打赏",
        [amount](const auto& book, auto success, auto failure) {
            TJConsumeManager::tjConsumeAwardBook(book, amount, success, failure);
        },
        [](std::int64_t tickets) {
            // The award may earn monthly tickets: 0 gives "打赏成功", 2 gives "打赏成功，获得2张月票".
            return tickets < 1 ? std::string("打赏成功") : filled("打赏成功，获得%@张月票", std::to_string(tickets));
        });
}

// Two courses by wholeBook: false switches on automatic subscription, which shelves the book and
// sets a flag; true only asks for the chapters and price and shows them in the bar. In the second
// case the purchase itself waits for confirmSubscribeAllOfBook.
void QMBookDetailViewController::subscribeForBook(bool wholeBook)
{
    kMainQueue.check();
    if (!m_book) return;
    TJEventAnalytics::tj_event(TJEventAnalytics::kDetailOperate, {{"function", "订阅"}});
    // Free books are turned away before either course, so they are neither shelved nor flagged
    // from here.
    if (!m_book->isPaidBook()) {
        QMHandle::showAlertViewWith(kFreeBookToast);
        return;
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    if (!wholeBook) {
        // Automatic subscription shelves the book whatever the shelf holds.
        TJBookDetailManager::putBookIntoTheBookShelf(
            m_bookID,
            [weakSelf, pageBookId = m_bookID](std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> chapter) {
                // The subscription is the reader's, kept and told whether or not the page
                // still shows.
                const std::string bookId = book ? QMSafeString(book->book_id) : pageBookId;
                // This moves book away, which is why its id was read out first. The flag below
                // needs that id even when the page is gone.
                if (auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock()))
                    self->keepShelvedBook(std::move(book), std::move(chapter));
                // Set only after the shelving has succeeded, so a failed request leaves automatic
                // subscription as it was.
                TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, bookId);
                QMHandle::showSuccess(kAutoSubscribeTitle, kAutoSubscribeMessage);
            },
            {});
        return;
    }
    loadingView()->startAnimating();
    TJConsumeManager::tjConsumeSubscribeAllOfBook(
        m_book,
        [weakSelf](std::shared_ptr<QMEveryChapter> first, std::shared_ptr<QMEveryChapter> last, std::int64_t count,
                   std::int64_t price) {
            auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
            // Unlike the automatic course, nothing is told once the page is gone: this answer is
            // only an offer to be shown in the page's own bar.
            if (!self) return;
            self->loadingView()->stopAnimating();
            // No chapters are left to buy, so the reader gets a short message instead of a
            // confirmation with a count of 0.
            if (count == 0) {
                QMHandle::showAlertViewWith(kNothingToSubscribeToast);
                return;
            }
            if (self->m_detailBottomView)
                self->m_detailBottomView->displaySubscribeAllViewWithFirstChapter(first, last, count, price);
        },
        [weakSelf](const QMRequestFailure&) {
            if (auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock()))
                self->loadingView()->stopAnimating();
        });
}

void QMBookDetailViewController::closeAutoSubscribeChapter()
{
    kMainQueue.check();
    // Only clears the local flag; the book stays on the shelf and no request is sent.
    TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kBuyAppend, m_bookID);
}

// The second step of a whole-book subscription, after the offer from subscribeForBook(true) has
// been shown. Success is told even when the page is gone, because the purchase stands regardless.
void QMBookDetailViewController::confirmSubscribeAllOfBook()
{
    kMainQueue.check();
    if (!m_book) return;
    loadingView()->startAnimating();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(
        m_book,
        [weakSelf](std::shared_ptr<QMBook> book, std::int64_t tickets) {
            if (auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock())) {
                self->loadingView()->stopAnimating();
                // The answer brings no chapter, so nullptr keeps the newest one already shown.
                self->keepShelvedBook(std::move(book), nullptr);
            }
            QMHandle::showAlertViewWith(tickets < 1 ? std::string("全本订阅成功")
                                                    : filled("全本订阅成功，获得%@张月票", std::to_string(tickets)));
        },
        [weakSelf](const QMRequestFailure& failure) {
            if (auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock()))
                self->loadingView()->stopAnimating();
            // Not known yet whether the server took it: the reader has been told so; its
            // maker gone, nothing is shown.
            if (QMFailureToTell(failure.outcome())) QMHandle::showAlertViewWith(kSubscribeFailedToast);
        });
}

// --- sharing --------------------------------------------------------------------------------

void QMBookDetailViewController::rightBtnClicked()
{
    kMainQueue.check();
    if (!m_book) return;
    TJEventAnalytics::tj_event(TJEventAnalytics::kDetailShare);
    if (m_shareInfo) return showSharePanel();
    // A tap during a running request is ignored; the panel opens by itself when the answer comes.
    if (m_shareRequestUnderWay) return;
    m_shareRequestUnderWay = true;
    loadingView()->startAnimating();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // NOTE: however the request ends (an error, no value, an answer that is no book's
    // share dictionary) the loading view stops; without a record the next tap asks again.
    auto finished = std::make_shared<bool>(false);
    // Ends the request exactly once. A value is normally followed by completion, so the handlers
    // call this more than once; the shared flag makes the later calls return null. It also returns
    // null when the page is gone, so a non-null result means the caller is first and may use the
    // page.
    auto finish = [weakSelf, finished]() -> std::shared_ptr<QMBookDetailViewController> {
        if (*finished) return nullptr;
        *finished = true;
        auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
        if (!self) return nullptr;
        self->m_shareRequestUnderWay = false;
        self->loadingView()->stopAnimating();
        return self;
    };
    (void)TJRequestManager::manager()
        ->signalPOSTWithMatchString(kShareInfoPath, {{"book_id", m_bookID}})
        .subscribeNext(
            [finish](const nlohmann::json& data) {
                // Called before the data is looked at, so that an answer rejected below has
                // already stopped the loading view and freed the next tap.
                auto self = finish();
                if (!self) return;
                const TJShareBook book(data);
                if (!data.is_object() || !book.namesABook()) return;
                auto info = TJShareInfo::infoWithBook(book);
                ui::Image::Ptr cover;
                // Looks in the disk cache only and does not wait for a download. With no address
                // or no cached cover the bundled share image is used, so the panel opens without
                // delay.
                if (!info->imageURL.empty()) cover = ui::ImageLoader::shared()->imageFromDiskCache(info->imageURL);
                if (!cover) cover = TJStoreImages::imageNamed(kShareCoverImageName);
                info->imageData = TJShareCover::jpegData(cover);
                self->m_shareInfo = std::move(info);
                self->showSharePanel();
            },
            QMFailureShapes::failed([finish](const QMRequestFailure&) { (void)finish(); }), [finish] { (void)finish(); });
}

// Needs m_shareInfo to be set, which both paths in rightBtnClicked ensure.
void QMBookDetailViewController::showSharePanel()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    TJShareView::shareInstance()->showClickedShareType([weakSelf](std::int64_t type) {
        auto self = std::static_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
        if (!self || !self->m_shareInfo) return;
        // Writes the choice into the kept record, so each new choice replaces the last one and the
        // remaining content is shared unchanged.
        self->m_shareInfo->shareType = type;
        TJShareManager::tj_shareInfo(self->m_shareInfo);
    });
}

// --- leaving --------------------------------------------------------------------------------

void QMBookDetailViewController::leftBtnClicked()
{
    kMainQueue.check();
    // Only a book the server described as on no shelf, and that the local shelf does not
    // hold either, loses its stored catalogue: a failed or offline load keeps everything.
    if (m_book && !m_book->inShelf()) {
        // The held m_book may be older than the local table, for instance when the book was
        // shelved elsewhere after this page loaded, so the table is asked as well. A missing local
        // record counts as not shelved.
        const auto stored = QMBookDAL::getBookInfo(m_bookID);
        if (!stored || !stored->inShelf()) {
            // Chapters and divisions are both stored under the book's id and are removed together,
            // so neither is left behind without the other.
            QMChapterDAL::deleteAllChapterWith(m_bookID);
            QMDivisionDAL::deleteBookDivisionWithBookId(m_bookID);
        }
    }
    if (auto navigation = navigationController()) navigation->popViewController(ui::Animated::Yes);
}
