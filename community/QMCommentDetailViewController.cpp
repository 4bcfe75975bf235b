/*
 * Runs a book's review area: a header row for the book, an optional section of support records and
 * the paged reviews, with a bar of book actions below. Loading starts two separate requests, and
 * each answer redraws the table from m_book, m_consumeArray and m_dataArray. Rows can move while a
 * request is out, so answers find their review again by its object or id rather than by the row
 * tapped. Changes made on other screens arrive as notifications. Request callbacks do not keep the
 * screen alive; results that concern the reader's account are told even when the screen has gone.
 */
#include "community/QMCommentDetailViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/CommentDetailTableViewCell.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "community/QMPostCommentViewController.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMCounts.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJBaseView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "purchase/spend/TJConsumeManager.h"
#include "store/detail/TJBookDetailManager.h"
#include "store/detail/TJConsumeCell.h"

#include <algorithm>

namespace {

constexpr const char* kHeaderCell = "QMCommentDetailHeaderCell";

} // namespace

std::shared_ptr<QMCommentDetailViewController> QMCommentDetailViewController::create()
{
    return std::make_shared<QMCommentDetailViewController>();
}

QMCommentDetailViewController::QMCommentDetailViewController() = default;

QMCommentDetailViewController::~QMCommentDetailViewController() = default;

std::weak_ptr<QMCommentDetailViewController> QMCommentDetailViewController::weakSelf()
{
    // Needs a shared_ptr that already owns the screen, so it cannot be used in the constructor;
    // create() sees to that.
    return std::static_pointer_cast<QMCommentDetailViewController>(shared_from_this());
}

double QMCommentDetailViewController::headerRowHeight(const std::optional<std::string>& description, bool isClosed)
{
    // Has to agree with fillHeader, which puts the count line directly under the book view. The
    // header cell clips to its bounds, so a height that is too small would cut the count line off.
    return BookDetailView::heightForDescription(description, isClosed) + kAmountHeight;
}

double QMCommentDetailViewController::reviewRowHeight(const QMReView& review)
{
    const double text =
        CommentDetailTableViewCell::textHeight(QMSafeString(review.review_content), CommentDetailTableViewCell::kAreaReview, true);
    // Only the text part is capped; the fixed parts add 65 + 36 + 33 = 134. A text measuring 40,
    // if under the cap, gives a row of 174, and a text beyond the cap gives the cap plus 134
    // however long it is.
    return std::min(text, CommentDetailTableViewCell::kAreaTextCap) + 65 + 36 + 33;
}

void QMCommentDetailViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    m_isClosed = true;
    setNavigationBarTitle(kTitle);
    setRightBtnImage(QMCommunityIcons::imageNamed(kWriteImageName));

    const double w = layout::screenWidth();
    const double h = view()->bounds().size.height;
    auto self = std::static_pointer_cast<QMCommentDetailViewController>(shared_from_this());
    auto weak = weakSelf();

    // The table stops where the bar begins, so the last review is not covered by it.
    m_tableView = ui::TableView::create(ui::Rect{0, 0, w, h - TJBookDetailBottomView::kHeight}, ui::TableViewStyle::Plain);
    // The navigation controller sizes the view after it loads: the list and the bar keep
    // to its bottom edge.
    m_tableView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier(kTableName);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    m_tableView->registerClass(kHeaderCell, [] {
        auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kHeaderCell);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setClipsToBounds(true);
        return cell;
    });
    m_tableView->registerClass(TJConsumeCell::kReuseIdentifier, [] { return std::make_shared<TJConsumeCell>(); });
    m_tableView->registerClass(CommentDetailTableViewCell::kReuseIdentifier,
                               [] { return CommentDetailTableViewCell::create(); });
    // This form of shared_ptr shares the screen's existing ownership and only points at another
    // base of it. A new shared_ptr made from the bare `this` would start a second owner count and
    // destroy the screen twice.
    m_tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)));
    m_tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)));
    view()->addSubview(m_tableView);
    // The screen holds the header and footer, and they hold these callbacks. A strong pointer
    // captured here would close that ring and the screen would never be freed.
    m_header = ui::RefreshHeader::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->headerRefresh();
    });
    m_footer = ui::RefreshFooter::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->footerRefresh();
    });

    m_detailBottomView = TJBookDetailBottomView::loadFromResource();
    m_detailBottomView->setFrame(ui::Rect{0, h - TJBookDetailBottomView::kHeight, w, TJBookDetailBottomView::kHeight});
    m_detailBottomView->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleWidth);
    m_detailBottomView->delegate =
        std::shared_ptr<TJBookDetailBottomViewDelegate>(self, static_cast<TJBookDetailBottomViewDelegate*>(this));
    m_detailBottomView->dataSource =
        std::shared_ptr<TJBookDetailBottomViewDataSource>(self, static_cast<TJBookDetailBottomViewDataSource*>(this));
    m_detailBottomView->viewController = std::static_pointer_cast<ui::ViewController>(self);
    view()->addSubview(m_detailBottomView);

    // The two answers may come in either order: each replaces its own part of the data and reloads
    // the whole table, so neither waits for the other.
    requestReviewPage(0);
    requestConsumeRecords();

    // These three keep m_dataArray in step with the other screens: a new review is put in front, a
    // changed one is swapped in place, and a follow change is written to each review by that
    // author.
    auto& center = ns::NotificationCenter::defaultCenter();
    m_writtenObserver = center.addObserver(kUpdatePostCommentNotification, [weak](const ns::Notification& n) {
        if (auto screen = weak.lock()) screen->reviewWritten(n);
    });
    m_changedObserver = center.addObserver(kReviewDidChangedNotification, [weak](const ns::Notification& n) {
        if (auto screen = weak.lock()) screen->reviewChanged(n);
    });
    m_attentionObserver =
        center.addObserver(QMFollowRule::kAttentionFlagChangedNotification, [weak](const ns::Notification& n) {
            if (auto screen = weak.lock()) screen->attentionFlagChanged(n);
        });
}

void QMCommentDetailViewController::viewWillAppear(bool animated)
{
    SubBaseViewController::viewWillAppear(animated);
    // Draws the header row again on each appearance, so changes made to m_book while another
    // screen was on top show without a new request.
    reloadHeaderRow();
}

void QMCommentDetailViewController::viewWillDisappear(bool animated)
{
    SubBaseViewController::viewWillDisappear(animated);
    if (m_detailBottomView) m_detailBottomView->closedOperationView();
}

void QMCommentDetailViewController::rightBtnClicked()
{
    auto navigation = navigationController();
    if (!navigation) return;
    auto writer = QMPostCommentViewController::create();
    // The writer gets the book id and no way back to this screen; the finished review is picked up
    // from the notification in reviewWritten.
    writer->setBook_id(m_bookId);
    navigation->pushViewController(writer, ui::Animated::Yes);
}

// --- loading ----------------------------------------------------------------------------

void QMCommentDetailViewController::headerRefresh()
{
    // Page 0 replaces the reviews and the book instead of adding to them.
    requestReviewPage(0);
}

void QMCommentDetailViewController::footerRefresh()
{
    // m_currentPage is the next page to ask for, not the last one shown. With pages 0 and 1 on
    // screen it is 2, and if page 2 fails it stays 2, so the next pull asks for the same page.
    requestReviewPage(m_currentPage);
}

void QMCommentDetailViewController::endRefreshing()
{
    // An answer does not know whether the header, the footer or a bar action asked for it, so both
    // controls are ended together.
    ui::endListRefreshing(m_header, m_footer);
}

void QMCommentDetailViewController::showFooterText()
{
    // An area without reviews says so in its count line; a load-more text under it
    // would promise what is not there.
    if (m_footer) m_footer->setHidden(m_dataArray.empty());
}

// Loads one page of reviews. Page 0 also brings the book with its newest chapter and uploader,
// which is why the bar's actions ask for it after a vote, ticket or award: the header is renewed
// along with the list.
void QMCommentDetailViewController::requestReviewPage(std::int64_t page)
{
    auto weak = weakSelf();
    TJBookDetailManager::requestBookCommentDataFromServerWithBookId(
        m_bookId, page,
        [weak, page](std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> newest,
                     std::shared_ptr<QMBaseModel> uploader, std::vector<std::shared_ptr<QMReView>> reviews) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->endRefreshing();
            // The counter moves on only when a page has come: a failed page is asked
            // again, and a list started again from page 0 goes on with page 1.
            screen->m_currentPage = page + 1;
            // The book, newest chapter and uploader are taken from page 0 alone; later pages only
            // add rows. A page 1 of 4 reviews after a page 0 of 10 leaves 14 rows and the same
            // header.
            if (page == 0) {
                screen->m_dataArray.clear();
                screen->m_book = std::move(book);
                screen->m_lastestChapter = std::move(newest);
                screen->m_upReader = std::move(uploader);
            }
            // Empty entries are dropped here, so the row count equals the number of reviews that
            // can really be drawn.
            for (auto& review : reviews)
                if (review) screen->m_dataArray.push_back(std::move(review));
            screen->showFooterText();
            if (screen->m_tableView) screen->m_tableView->reloadData();
        },
        [weak](const QMRequestFailure& failure) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->endRefreshing();
            // Any other failure leaves the list and the page counter as they were. With this code
            // the screen closes itself.
            if (QMSafeString(failure.code()) != kClosedCode) return;
            // Popping removes whatever is on top. If the reader has opened another screen
            // meanwhile, that one would be closed instead of this one, hence the comparison.
            if (auto navigation = screen->navigationController();
                navigation && navigation->topViewController() == screen)
                navigation->popViewController(ui::Animated::Yes);
        });
}

void QMCommentDetailViewController::requestConsumeRecords()
{
    auto weak = weakSelf();
    // The failure handler is empty: the records shown before, or the layout without them, simply
    // stay.
    TJBookDetailManager::requestFansConsumeDataFromServerWithBookId(
        m_bookId, 0, kConsumeCount,
        [weak](std::vector<std::shared_ptr<TJRichReader>> records) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->m_consumeArray.clear();
            for (auto& record : records)
                if (record) screen->m_consumeArray.push_back(std::move(record));
            // Going from no records to some adds a section and moves the reviews down by one, so
            // the whole table is reloaded rather than single rows.
            if (screen->m_tableView) screen->m_tableView->reloadData();
        },
        {});
}

// --- table ------------------------------------------------------------------------------

int QMCommentDetailViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Without records their section is left out altogether, not shown empty. The reviews therefore
    // have no fixed section number; use reviewSection() wherever an index path is built or tested.
    return m_consumeArray.empty() ? 2 : 3;
}

int QMCommentDetailViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section == 0) return 1;
    if (section == reviewSection()) return static_cast<int>(m_dataArray.size());
    // From kConsumeRows records on, the last row is no record but the entry to the full list, so
    // one record fewer than kConsumeRows is shown. With fewer records each row is a record and
    // there is no such entry.
    return std::min(static_cast<int>(m_consumeArray.size()), kConsumeRows);
}

// Fills the two header views, which are made once and kept in members. The book view is refreshed
// first because the count line is placed by the height it has afterwards.
void QMCommentDetailViewController::fillHeader()
{
    const double w = layout::screenWidth();
    if (!m_bookDetailView) {
        m_bookDetailView = BookDetailView::create(ui::Rect{0, 0, w, 320});
        m_bookDetailView->setBackgroundColor(ui::Color::white());
        m_bookDetailView->delegate = std::shared_ptr<BookDetailViewDelegate>(
            std::static_pointer_cast<QMCommentDetailViewController>(shared_from_this()),
            static_cast<BookDetailViewDelegate*>(this));
    }
    m_bookDetailView->refreshDetailViewWithBook(m_book, m_lastestChapter, m_upReader);
    const double headerHeight = m_bookDetailView->frame().size.height;
    if (!m_amountLabel) {
        m_amountLabel = ui::Label::create(ui::Rect{0, headerHeight, w, kAmountHeight});
        m_amountLabel->setTextAlignment(text::TextAlignment::Center);
        m_amountLabel->setTextColor(DefaultColor::defaultGreenColor());
        m_amountLabel->setFont(UIFontCategory::defaultFontWithSize(11));
        m_amountLabel->setBackgroundColor(ui::Color::white());
        auto line = ui::View::create(ui::Rect{0, kAmountHeight - 0.5, w, 0.5});
        line->setBackgroundColor(DefaultColor::defaultLineColor());
        m_amountLabel->addSubview(line);
    }
    // Set on each call, not just at creation: another book or a folded description changes the
    // height above, and the count line has to follow it.
    m_amountLabel->setFrame(ui::Rect{0, headerHeight, w, kAmountHeight});
    // Before the first page has come there is no book, and the format is filled with an empty
    // text.
    m_amountLabel->setText(QMFormat(kAmountFormat, {m_book ? QMSafeString(m_book->review_amount) : std::string()}));
}

std::shared_ptr<ui::TableViewCell> QMCommentDetailViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        auto cell = tableView.dequeueReusableCell(kHeaderCell, indexPath);
        fillHeader();
        // The views belong to the screen, not to the cell, so whichever header cell the table
        // hands out receives the same two.
        cell->contentView()->addSubview(m_bookDetailView);
        cell->contentView()->addSubview(m_amountLabel);
        return cell;
    }
    if (indexPath.section == reviewSection()) {
        auto cell = std::static_pointer_cast<CommentDetailTableViewCell>(
            tableView.dequeueReusableCell(CommentDetailTableViewCell::kReuseIdentifier, indexPath));
        // Cells are reused, so type, delegate and content are set on every pass, not only for new
        // cells.
        cell->setCellType(CommentDetailTableViewCell::kAreaReview);
        cell->setIsExist(true);
        cell->setDelegate(std::shared_ptr<QMPostCommentDelegate>(
            std::static_pointer_cast<QMCommentDetailViewController>(shared_from_this()),
            static_cast<QMPostCommentDelegate*>(this)));
        // The index path goes into the cell because its taps return as delegate calls carrying
        // one; praise, reply, follow and homepage all look their review up through reviewAt.
        if (auto review = reviewAt(indexPath)) cell->refreshCellWithModel(*review, indexPath);
        return cell;
    }
    auto cell = std::static_pointer_cast<TJConsumeCell>(tableView.dequeueReusableCell(TJConsumeCell::kReuseIdentifier, indexPath));
    const auto row = static_cast<size_t>(indexPath.row);
    // This row exists only when the list was cut at kConsumeRows. It gets no record and, unlike
    // the record rows, shows a selection because it can be tapped.
    if (indexPath.row >= kConsumeRows - 1) {
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
        cell->refreshCellWithModel(nullptr, true, false);
    } else {
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // Compares with all records held, not with the rows shown. With two records in two record
        // rows, row 0 passes true as the last argument and row 1 passes false; when the list is
        // cut, the record above the closing row still passes true.
        const bool lastRecord = row + 1 == m_consumeArray.size();
        cell->refreshCellWithModel(row < m_consumeArray.size() ? m_consumeArray[row] : nullptr, false, !lastRecord);
    }
    return cell;
}

double QMCommentDetailViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        // Until the book arrives the row is measured with no description; the reload after page 0
        // measures it again.
        const std::optional<std::string> description = m_book ? m_book->book_description : std::nullopt;
        return headerRowHeight(description, m_isClosed);
    }
    if (indexPath.section == reviewSection()) {
        auto review = reviewAt(indexPath);
        // A row without a review gets no height, matching cellForRowAtIndexPath, which leaves such
        // a cell unfilled.
        return review ? reviewRowHeight(*review) : 0;
    }
    return TJConsumeCell::kHeight;
}

double QMCommentDetailViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // The gap stands above section 1 only while there are support records. viewForHeaderInSection
    // tests the same condition; change both together, or there will be space without a view or a
    // view without space.
    return !m_consumeArray.empty() && section == 1 ? kSeparatorHeight : 0;
}

std::shared_ptr<ui::View> QMCommentDetailViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (!m_consumeArray.empty() && section == 1) return TJBaseView::defaultSeparatedView();
    return nullptr;
}

void QMCommentDetailViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Comes before the early returns, so no branch leaves a row marked.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto navigation = navigationController();
    if (!navigation || indexPath.section == 0) return;
    if (indexPath.section == reviewSection()) {
        auto review = reviewAt(indexPath);
        if (!review) return;
        auto detail = QMBookCommentDetailViewController::create();
        // The detail gets just the id and loads the review itself. What the reader changes there
        // comes back through the notification handled in reviewChanged.
        detail->setReview_id(QMSafeString(review->review_id));
        detail->setIsBBS(false);
        navigation->pushViewController(detail, ui::Animated::Yes);
        return;
    }
    // Matches the row that cellForRowAtIndexPath draws as the entry to the full list; taps on
    // record rows do nothing. If no screen is registered for the route, nothing is pushed.
    if (indexPath.row == kConsumeRows - 1) {
        if (auto list = QMScreenRoutes::make(QMScreenRoutes::shared().fanSupportRecords, m_bookId))
            navigation->pushViewController(list, ui::Animated::Yes);
    }
}

void QMCommentDetailViewController::reloadHeaderRow()
{
    // Called from viewWillAppear and from callbacks, so the table may not be ready; a row can only
    // be reloaded in a table that already has its sections.
    if (m_tableView && m_tableView->numberOfSections() > 0)
        m_tableView->reloadRows({ui::IndexPath{0, 0}}, ui::TableViewRowAnimation::None);
}

void QMCommentDetailViewController::openOrClosedMoreIntroduce(bool isClosed)
{
    // Stored before the reload, because the reload asks heightForRowAtIndexPath for the row and
    // that reads m_isClosed.
    m_isClosed = isClosed;
    reloadHeaderRow();
}

// --- reviews ----------------------------------------------------------------------------

std::shared_ptr<QMReView> QMCommentDetailViewController::reviewAt(const ui::IndexPath& indexPath) const
{
    // An index path kept by a cell can outlive the list it was made for: row 12 is out of range
    // once a new page 0 has left 10 reviews. Callers get nothing then and have to test for it.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return nullptr;
    return m_dataArray[static_cast<size_t>(indexPath.row)];
}

// Finds the row by object, not by id. A row that reviewChanged has swapped in the meantime is a
// different object even with the same id, so a late answer does not overwrite it.
void QMCommentDetailViewController::replaceReview(const std::shared_ptr<QMReView>& old, const nlohmann::json& data)
{
    // The review may have moved since the request left (a new page 0): find it again.
    const auto it = std::find(m_dataArray.begin(), m_dataArray.end(), old);
    if (it == m_dataArray.end()) return;
    // An answer without its record, with one whose ids are not of their kinds or with
    // another review's keeps the row as it was (drawn again: its bar marked the tap).
    const nlohmann::json info = QMCommunityAnswer(data).review_info;
    if (info.is_object() && !info.empty())
        if (auto review = QMReView::modelWithJSON(info); review && review->review_id == old->review_id)
            *it = std::move(review);
    // The row is worked out from where the review stands now. Tapped at row 3, with two reviews
    // put in front since, it is row 5 that gets drawn.
    if (m_tableView)
        m_tableView->reloadRows({ui::IndexPath{reviewSection(), static_cast<int>(it - m_dataArray.begin())}},
                                ui::TableViewRowAnimation::None);
}

// Praise and step-on differ only in the path. The callbacks keep the review itself rather than its
// index path, since the row may have another number by the time the answer comes.
void QMCommentDetailViewController::rateReview(const ui::IndexPath& indexPath, const char* path)
{
    auto review = reviewAt(indexPath);
    if (!review) return;
    const nlohmann::json params = {{"review_id", QMSafeString(review->review_id)}};
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, path,
        [weak, review](const nlohmann::json& data) {
            if (auto screen = weak.lock()) screen->replaceReview(review, data);
        },
        [weak, review](const QMRequestFailure&) {
            // The row's bar marked the tap already: show the review as it stands.
            auto screen = weak.lock();
            if (!screen || !screen->m_tableView) return;
            const auto it = std::find(screen->m_dataArray.begin(), screen->m_dataArray.end(), review);
            if (it != screen->m_dataArray.end())
                screen->m_tableView->reloadRows(
                    {ui::IndexPath{screen->reviewSection(), static_cast<int>(it - screen->m_dataArray.begin())}},
                    ui::TableViewRowAnimation::None);
        });
}

void QMCommentDetailViewController::praiseTheCommentAtindexPath(const ui::IndexPath& indexPath)
{
    rateReview(indexPath, QMServerPaths::kLikeReview);
}

void QMCommentDetailViewController::stepOnCommentAtindexPath(const ui::IndexPath& indexPath)
{
    rateReview(indexPath, QMServerPaths::kUnlikeReview);
}

void QMCommentDetailViewController::answerUpStairsAtIndexPath(const ui::IndexPath& indexPath)
{
    auto review = reviewAt(indexPath);
    // While a comment is under way no second one is written.
    if (!review || m_commenting) return;
    // One composer serves all rows, so the name, index path and type are set again on each
    // opening; otherwise it would show those of the review answered before.
    if (!m_commentView) {
        m_commentView = QMCommentView::create();
        m_commentView->setDelegate(std::shared_ptr<QMCommentDelegate>(
            std::static_pointer_cast<QMCommentDetailViewController>(shared_from_this()),
            static_cast<QMCommentDelegate*>(this)));
        m_commentView->setAnswerComment(true);
    }
    // Holds the review, not its row: the list can be reloaded while the reader is writing, and the
    // comment must still go to the review that was chosen.
    m_replyTarget = review;
    m_commentView->setReader_name(review->reader ? QMSafeString(review->reader->reader_name) : std::string());
    m_commentView->setIndexPath(indexPath);
    m_commentView->setType(0);
    m_commentView->show();
}

void QMCommentDetailViewController::postCommentContentWith(const std::string& text, const ui::IndexPath&, unsigned long)
{
    // Checked before anything changes: when the gate refuses, m_commenting is still unset and the
    // target is kept, so the reader can send again.
    if (!checkAccountBoundBeforePosting(shared_from_this())) return;
    // The review chosen when the composer opened, wherever it stands now.
    const auto review = m_replyTarget;
    // m_commenting is tested here as well as at opening, because a composer already on screen
    // could otherwise send a second comment while the first is under way.
    if (!review || m_commenting) return;
    // From here on both callbacks must clear the flag. A return added before the request is sent
    // would leave it set, and no further comment could be written on this screen.
    m_commenting = true;
    const nlohmann::json params = {{"review_id", QMSafeString(review->review_id)},
                                   {"comment_content", text}};
    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, QMServerPaths::kAddReviewComment,
        [weak, review](const nlohmann::json& data) {
            // The comment is the reader's: told whether or not this screen still shows.
            QMHandle::showAlertViewWith(kRepliedToast);
            auto screen = weak.lock();
            if (!screen) return;
            screen->m_commenting = false;
            // The answer carries the review's new record, so the row is renewed from it without
            // asking for the page again.
            screen->replaceReview(review, data);
        },
        [weak](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->m_commenting = false;
        });
}

void QMCommentDetailViewController::followAuthor(const ui::IndexPath& indexPath, bool follow)
{
    auto review = reviewAt(indexPath);
    if (!review || !review->reader) return;
    // Read before the request leaves, so the call gets the state the reader saw when tapping.
    const bool shownAsFollowed = review->reader->isFollowing();
    auto weak = weakSelf();
    // Success draws nothing here: is_following is written in attentionFlagChanged, which covers
    // every row of the same author. The failure branch reloads the whole table because the row may
    // have moved.
    followOrUnfollowReader(QMSafeString(review->reader->reader_id), follow, shownAsFollowed, [weak](const std::optional<QMRequestFailure>& failure) {
        const bool ok = !failure;
        // A refused request puts the row's button (flipped at the tap) back.
        if (auto screen = weak.lock(); screen && !ok && screen->m_tableView) screen->m_tableView->reloadData();
    });
}

void QMCommentDetailViewController::attentionReaderAtIndexPath(const ui::IndexPath& indexPath)
{
    followAuthor(indexPath, true);
}

void QMCommentDetailViewController::cancelAttentionReaderAtIndexPath(const ui::IndexPath& indexPath)
{
    followAuthor(indexPath, false);
}

void QMCommentDetailViewController::gotoPersonalIndexPageAtIndexPath(const ui::IndexPath& indexPath)
{
    auto review = reviewAt(indexPath);
    auto navigation = navigationController();
    if (!review || !navigation) return;
    // A copy, with an empty record standing in for a missing author, so the two calls below need
    // no null test.
    const QMBaseModel author = review->reader ? *review->reader : QMBaseModel();
    auto homepage = QMPersonalIndexViewController::create();
    homepage->setReader_id(QMSafeString(author.reader_id));
    homepage->setPersonalType(personalTypeForReader(author));
    navigation->pushViewController(homepage, ui::Animated::Yes);
}

void QMCommentDetailViewController::reviewWritten(const ns::Notification& notification)
{
    auto review = notification.objectAs<QMReView>();
    // A review written for another book (from that book's area, opened over this one)
    // belongs to that area only.
    if (!review || QMSafeString(review->book_id) != m_bookId) return;
    if (QMSafeString(review->review_id).empty()) {
        // A success whose answer held no review: show what the server has instead of an
        // empty row, and store no count that may be wrong.
        requestReviewPage(0);
        return;
    }
    // The list gets its own copy, so it does not share an object with whoever posted the
    // notification. The new review goes first.
    m_dataArray.insert(m_dataArray.begin(), std::make_shared<QMReView>(*review));
    showFooterText();
    if (m_book) {
        // The count is kept as text: 9 becomes "10". The record and the database get the same
        // value, so the stored book agrees with the header without a request.
        m_book->review_amount = std::to_string(QMAddCounts(m_book->reviewAmount(), 1));
        QMBookDAL::updateProperty("review_amount", QMSafeString(m_book->review_amount), m_bookId);
    }
    if (m_tableView) {
        // The reload has to come before the scroll: until then the table does not know the new
        // row, and in an area that was empty row 0 would not exist for it.
        m_tableView->reloadData();
        // The reader sees the review just written: it is brought into view.
        m_tableView->scrollToRowAtIndexPath({reviewSection(), 0}, ui::TableViewScrollPosition::None, false);
    }
    // The label is a member outside the cell, so it is set directly and is right even if the
    // header row has not been drawn again.
    if (m_amountLabel)
        m_amountLabel->setText(QMFormat(kAmountFormat, {m_book ? QMSafeString(m_book->review_amount) : std::string()}));
}

void QMCommentDetailViewController::reviewChanged(const ns::Notification& notification)
{
    auto review = notification.objectAs<QMReView>();
    if (!review) return;
    const std::string id = QMSafeString(review->review_id);
    // Stops at the first row with this id. A review that is on no loaded page changes nothing
    // here; it comes with its current state when its page is loaded.
    for (size_t i = 0; i < m_dataArray.size(); ++i) {
        if (!m_dataArray[i] || QMSafeString(m_dataArray[i]->review_id) != id) continue;
        // A copy again, for the same reason as in reviewWritten. Being a new object, it also makes
        // replaceReview ignore answers to requests sent for the old one.
        m_dataArray[i] = std::make_shared<QMReView>(*review);
        if (m_tableView)
            m_tableView->reloadRows({ui::IndexPath{reviewSection(), static_cast<int>(i)}}, ui::TableViewRowAnimation::None);
        return;
    }
}

void QMCommentDetailViewController::attentionFlagChanged(const ns::Notification& notification)
{
    const std::string readerId = QMFollowRule::readerIdOf(notification);
    if (readerId.empty()) return;
    // A notification without the flag counts as not followed. The order of the tests matters:
    // reading a missing key from a const nlohmann::json is undefined, so contains() has to come
    // first.
    const bool followed = notification.userInfo.is_object() && notification.userInfo.contains(QMFollowRule::kFlagKey) &&
                          QMFlagValue(notification.userInfo[QMFollowRule::kFlagKey]);
    // One author can have several reviews in the list, each with its own author record, so the
    // loop does not stop at the first match. The records are changed in place; the review objects
    // stay the same and answers under way still find them.
    for (auto& review : m_dataArray)
        if (review && review->reader && QMSafeString(review->reader->reader_id) == readerId)
            review->reader->is_following = followed ? "1" : "0";
    if (m_tableView) m_tableView->reloadData();
}

// --- book actions -----------------------------------------------------------------------

void QMCommentDetailViewController::startReadBook()
{
    auto navigation = navigationController();
    if (!m_book || !navigation) return;
    // Only a book on the shelf gets a new reading time. It is set before the archive call that
    // follows, so the book saved as last read already carries it.
    if (m_book->inShelf()) {
        m_book->read_time = QMDateManager::convertDateToString(ns::now(), true);
        QMBookDAL::updateReadTime(m_bookId, QMSafeString(m_book->read_time));
    }
    (void)ArchiveManager::archiveSaveLastestReadBook(m_book);
    // If no reader screen is registered nothing opens, but the reading time and the last read book
    // have been saved by then.
    if (auto reader = QMScreenRoutes::make(QMScreenRoutes::shared().reader, m_book, false))
        navigation->pushViewController(reader, ui::Animated::Yes);
}

void QMCommentDetailViewController::storeBookIntoBookShelf()
{
    const auto reader = QMUserBase::shareInstance();
    // Grades above 1 have no limit, so their shelves are not counted at all.
    if (reader->vipGrade() <= 1) {
        std::int64_t count = 0;
        // The limit applies to all shelves together: shelves of 12 and 8 books count as 20.
        for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(QMSafeString(reader->reader_id)))
            if (shelf) count += static_cast<std::int64_t>(QMBookDAL::getBookInShelf(QMSafeString(shelf->shelf_id)).size());
        // Reaching the limit already refuses, so kShelfLimit is the largest number of books held,
        // not the first one too many.
        if (count >= kShelfLimit) {
            QMHandle::showAlertViewWith(kShelfFullToast);
            return;
        }
    }
    auto weak = weakSelf();
    putOnShelf([weak] {
        QMHandle::showAlertViewWith(kStoredToast);
        if (auto screen = weak.lock()) screen->reloadHeaderRow();
    });
}

// Puts the book on the shelf and runs `then` only after success; the failure handler is empty, so
// a failed request ends silently here. `then` is called without a test and must not be empty,
// since an empty std::function throws.
void QMCommentDetailViewController::putOnShelf(std::function<void()> then)
{
    auto weak = weakSelf();
    TJBookDetailManager::putBookIntoTheBookShelf(
        m_bookId,
        [weak, then = std::move(then)](std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> newest) {
            if (auto screen = weak.lock()) {
                // An answer may come without a book or chapter; what the screen already holds is
                // kept then, so the header does not go blank.
                if (book) screen->m_book = std::move(book);
                if (newest) screen->m_lastestChapter = std::move(newest);
                if (screen->m_bookDetailView) screen->m_bookDetailView->setStoreBtnDisabled();
            }
            // The shelf is the reader's: what follows it is told whether or not this
            // screen still shows.
            then();
        },
        {});
}

bool QMCommentDetailViewController::isAllowedPerformNexOperations()
{
    // Answers false until page 0 has brought the book.
    return m_book && m_book->isOriginal();
}

bool QMCommentDetailViewController::subscribeStateIsOpen()
{
    // Kept per book id in the local cache, so it can be answered before the book has loaded.
    // subscribeForBook sets the flag and closeAutoSubscribeChapter clears it.
    return TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, m_bookId);
}

void QMCommentDetailViewController::postRecommendedVotesForBookWithNumber(std::int64_t count)
{
    // Tested before the spinner starts: a return after startAnimating without a request would
    // leave it turning, as only the two callbacks stop it. The ticket, award and purchase methods
    // keep the same order.
    if (!m_book) return;
    loadingView()->startAnimating();
    auto weak = weakSelf();
    TJConsumeManager::tjConsumeRecommendBook(
        m_book, count,
        [weak] {
            // Told whether or not this screen still shows.
            auto screen = weak.lock();
            if (screen) screen->loadingView()->stopAnimating();
            QMHandle::showAlertViewWith(kRecommendedToast);
            if (!screen) return;
            // Votes renew the book and reviews only; tickets and awards also load the support
            // records again.
            screen->requestReviewPage(0);
        },
        [weak](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->loadingView()->stopAnimating();
        });
}

void QMCommentDetailViewController::postMonthlyTicketForBookWithNumber(std::int64_t count)
{
    if (!m_book) return;
    loadingView()->startAnimating();
    auto weak = weakSelf();
    TJConsumeManager::tjConsumeTicketBook(
        m_book, count,
        [weak] {
            // Told whether or not this screen still shows.
            auto screen = weak.lock();
            if (screen) screen->loadingView()->stopAnimating();
            QMHandle::showAlertViewWith(kTicketToast);
            if (!screen) return;
            // Two requests because the data comes from two calls: page 0 renews the book in the
            // header, the other one the section of support records.
            screen->requestReviewPage(0);
            screen->requestConsumeRecords();
        },
        [weak](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->loadingView()->stopAnimating();
        });
}

void QMCommentDetailViewController::exceptionalForBookWithNumber(std::int64_t amount)
{
    if (!m_book) return;
    loadingView()->startAnimating();
    auto weak = weakSelf();
    TJConsumeManager::tjConsumeAwardBook(
        m_book, amount,
        [weak](std::int64_t tickets) {
            // Told whether or not this screen still shows.
            auto screen = weak.lock();
            if (screen) screen->loadingView()->stopAnimating();
            // An award can earn tickets. With 0 the plain text is shown; with 3 the number goes
            // into the ticket text.
            QMHandle::showAlertViewWith(tickets < 1 ? std::string(kAwardToast)
                                                    : withNumber(kAwardTicketsFormat, tickets));
            if (!screen) return;
            screen->requestReviewPage(0);
            screen->requestConsumeRecords();
        },
        [weak](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->loadingView()->stopAnimating();
        });
}

// Two ways to subscribe: automatic, which shelves the book and sets a flag, and the whole book,
// which first fetches an offer and buys only in confirmSubscribeAllOfBook. A free book ends both
// before anything is requested.
void QMCommentDetailViewController::subscribeForBook(bool wholeBook)
{
    if (!m_book) return;
    if (!m_book->isPaidBook()) {
        QMHandle::showAlertViewWith(kFreeBookToast);
        return;
    }
    auto weak = weakSelf();
    if (!wholeBook) {
        // Automatic subscription shelves the book whatever the shelf holds.
        putOnShelf([bookId = m_bookId] {
            TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, bookId);
            QMHandle::showSuccess(kAutoSubscribeTitle, kAutoSubscribeMessage);
        });
        return;
    }
    loadingView()->startAnimating();
    TJConsumeManager::tjConsumeSubscribeAllOfBook(
        m_book,
        [weak](std::shared_ptr<QMEveryChapter> first, std::shared_ptr<QMEveryChapter> last, std::int64_t chapterCount,
               std::int64_t price) {
            auto screen = weak.lock();
            // Unlike the other answers this one says nothing when the screen has gone: an offer is
            // of use only in this screen's bar.
            if (!screen) return;
            screen->loadingView()->stopAnimating();
            // Comes after the spinner has stopped, so both outcomes end it. With no chapters left
            // to buy there is no offer to show.
            if (chapterCount == 0) {
                QMHandle::showAlertViewWith(kNothingToBuyToast);
                return;
            }
            if (screen->m_detailBottomView)
                screen->m_detailBottomView->displaySubscribeAllViewWithFirstChapter(first, last, chapterCount, price);
        },
        [weak](const QMRequestFailure&) {
            if (auto screen = weak.lock()) screen->loadingView()->stopAnimating();
        });
}

void QMCommentDetailViewController::closeAutoSubscribeChapter()
{
    // Clears only the flag; the book stays on the shelf where the automatic subscription put it.
    TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kBuyAppend, m_bookId);
}

// Second step of buying the whole book, after the offer from subscribeForBook has been shown in
// the bar.
void QMCommentDetailViewController::confirmSubscribeAllOfBook()
{
    if (!m_book) return;
    loadingView()->startAnimating();
    auto weak = weakSelf();
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(
        m_book,
        [weak](std::shared_ptr<QMBook> book, std::int64_t tickets) {
            if (auto screen = weak.lock()) {
                screen->loadingView()->stopAnimating();
                // The book from the answer replaces the held one if there is one; the store button
                // is disabled either way.
                if (book) screen->m_book = std::move(book);
                if (screen->m_bookDetailView) screen->m_bookDetailView->setStoreBtnDisabled();
            }
            // Told whether or not this screen still shows.
            QMHandle::showAlertViewWith(tickets < 1 ? std::string(kBoughtToast)
                                                    : withNumber(kBoughtTicketsFormat, tickets));
        },
        [weak](const QMRequestFailure& failure) {
            // The spinner stops for every failure, while the toast is shown only for those that
            // QMFailureToTell lets through.
            if (auto screen = weak.lock()) screen->loadingView()->stopAnimating();
            // Not known yet whether the server took it: the reader has been told so; its
            // maker gone, nothing is shown.
            if (QMFailureToTell(failure.outcome())) QMHandle::showAlertViewWith(kBuyFailedToast);
        });
}
