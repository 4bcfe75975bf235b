/*
 * Declares the controller that ties a book's table, header view, review cells, composer and bottom
 * bar together by serving as data source or delegate for them. The book id set by the caller says
 * which book is meant; loaded data is held in m_book, m_dataArray and m_consumeArray, and the
 * section layout is worked out from those arrays rather than stored. Table callbacks read this
 * state, while cell, header and bar callbacks act on it. Because the reviews' section number
 * depends on whether m_consumeArray is empty, that array and the table have to change together.
 */
#pragma once
// The review area of one book ("书评区"): the book's header with its review count, the
// book's latest fan support, and its reviews page by page with praise, step-on, reply,
// follow and the author's homepage; a tap opens a review's detail, the pen button the
// review writer. Under the list stands the book page's bottom bar; the header's read and
// shelf buttons and the bar's tickets, subscription and reward are answered here too.
// Owns its table, header view, bar and composer, and its three notification
// observations; main thread.
#include "community/QMPostCommentDelegate.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMReView.h"
#include "core/net/QMServerPaths.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "store/detail/BookDetailView.h"
#include "store/detail/TJBookDetailBottomView.h"
#include "store/detail/TJRichReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A forward declaration is enough because the class is named here only inside shared_ptr. Code
// that calls methods on the result of commentView() must include the composer's own header.
class QMCommentView;

// Review callbacks name their target by index path, which is good only for the table as it stands
// at the moment of the call. Work that finishes later should hold the QMReView itself, since a
// reload can put another review at the same path.
class QMCommentDetailViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public BookDetailViewDelegate,
                                      public QMPostCommentDelegate,
                                      public QMCommentDelegate,
                                      public TJBookDetailBottomViewDataSource,
                                      public TJBookDetailBottomViewDelegate {
public:
    static constexpr const char* kTitle = "书评区";
    static constexpr const char* kWriteImageName = "nav_write";
    static constexpr const char* kTableName = "review_area_table";
    // The %@ is a placeholder for the count: with 12 reviews the line reads "共12条书评". A
    // translation or rewording has to keep it.
    static constexpr const char* kAmountFormat = "共%@条书评";
    // A C string, so compare it through std::string; == between two char pointers would compare
    // addresses, not the digits.
    static constexpr const char* kClosedCode = "320001";
    static constexpr const char* kReviewPathForTests = QMServerPaths::kReviewList;
    static constexpr const char* kRepliedToast = "回复成功";
    // The figure 50 is written into the text and does not follow kShelfLimit, so a change of the
    // limit has to be made in both places.
    static constexpr const char* kShelfFullToast = "您的书架里面的书籍以及超过50本，想要收藏更多书籍，请开通VIP";
    static constexpr const char* kStoredToast = "已放入书架";
    static constexpr const char* kRecommendedToast = "投推荐票成功";
    static constexpr const char* kTicketToast = "投月票成功";
    static constexpr const char* kAwardToast = "打赏成功";
    // Differs from kAwardToast in carrying a ticket count: for 2 tickets it reads "打赏成功，获得2张月票".
    // kBoughtTicketsFormat stands in the same relation to kBoughtToast.
    static constexpr const char* kAwardTicketsFormat = "打赏成功，获得%@张月票";
    static constexpr const char* kFreeBookToast = "此书是免费书籍";
    static constexpr const char* kNothingToBuyToast = "没有可订阅的章节";
    static constexpr const char* kAutoSubscribeTitle = "您已自动订阅下一章";
    // The price is fixed text, not computed from the chapter or the book, so it must be edited by
    // hand if the rate changes.
    static constexpr const char* kAutoSubscribeMessage = "价格:每1000字/3青芒币  本条信息不重复提醒";
    static constexpr const char* kBoughtToast = "全本订阅成功";
    static constexpr const char* kBoughtTicketsFormat = "全本订阅成功，获得%@张月票";
    static constexpr const char* kBuyFailedToast = "订阅失败";
    // Notifications are matched by this text, so a poster that spells it differently is silently
    // not heard. The same goes for the next name.
    static constexpr const char* kUpdatePostCommentNotification = "update_post_comment";
    static constexpr const char* kReviewDidChangedNotification = "review_did_changed";
    // Equal to kConsumeRows today but a separate constant of a different type; changing one leaves
    // the other at 4.
    static constexpr std::int64_t kConsumeCount = 4;
    static constexpr int kConsumeRows = 4;
    static constexpr std::int64_t kShelfLimit = 50;
    static constexpr double kAmountHeight = 33;
    static constexpr double kSeparatorHeight = 10;

    // Yields the page already held by a shared_ptr. weakSelf() depends on such an owner, so a page
    // built directly through the constructor has to be given one before it is used.
    static std::shared_ptr<QMCommentDetailViewController> create();
    QMCommentDetailViewController();
    ~QMCommentDetailViewController() override;

    // Only stores the id: it starts no request and leaves an already loaded book, its reviews and
    // fan records as they are. Set it before the page loads.
    void setBook_id(std::string bookId) { m_bookId = std::move(bookId); }
    const std::string& book_id() const { return m_bookId; }

    // The header row's height for the book's introduction, folded or open: the header
    // view's own height and the count line under it.
    static double headerRowHeight(const std::optional<std::string>& description, bool isClosed);
    // A review row's height.
    static double reviewRowHeight(const QMReView& review);

    const std::shared_ptr<QMBook>& book() const { return m_book; }
    const std::shared_ptr<QMEveryChapter>& lastestChapter() const { return m_lastestChapter; }
    // Returns a reference to the live list, which changes as pages arrive. Copy the vector to keep
    // a stable set; the copy shares the review objects.
    const std::vector<std::shared_ptr<QMReView>>& dataArray() const { return m_dataArray; }
    const std::vector<std::shared_ptr<TJRichReader>>& consumeArray() const { return m_consumeArray; }
    std::int64_t currentPage() const { return m_currentPage; }
    bool isClosed() const { return m_isClosed; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ui::RefreshHeader>& header() const { return m_header; }
    const std::shared_ptr<ui::RefreshFooter>& footer() const { return m_footer; }
    const std::shared_ptr<BookDetailView>& bookDetailView() const { return m_bookDetailView; }
    const std::shared_ptr<ui::Label>& amountLabel() const { return m_amountLabel; }
    const std::shared_ptr<TJBookDetailBottomView>& detailBottomView() const { return m_detailBottomView; }
    const std::shared_ptr<QMCommentView>& commentView() const { return m_commentView; }
    // The section of the reviews (1, or 2 under fan support).
    int reviewSection() const { return m_consumeArray.empty() ? 1 : 2; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void rightBtnClicked() override;

    // Both refresh entries can go through requestReviewPage, which takes the page number as an
    // argument; m_currentPage is the state that carries the position from one load to the next.
    void headerRefresh();
    void footerRefresh();

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // BookDetailViewDelegate.
    void startReadBook() override;
    void storeBookIntoBookShelf() override;
    // The flag has the same sense as m_isClosed: true means folded. The header row's height
    // depends on it, so the row must be measured again after a change.
    void openOrClosedMoreIntroduce(bool isClosed) override;

    // QMPostCommentDelegate.
    void praiseTheCommentAtindexPath(const ui::IndexPath& indexPath) override;
    void stepOnCommentAtindexPath(const ui::IndexPath& indexPath) override;
    void answerUpStairsAtIndexPath(const ui::IndexPath& indexPath) override;
    void attentionReaderAtIndexPath(const ui::IndexPath& indexPath) override;
    void cancelAttentionReaderAtIndexPath(const ui::IndexPath& indexPath) override;
    void gotoPersonalIndexPageAtIndexPath(const ui::IndexPath& indexPath) override;

    // QMCommentDelegate.
    void postComment(const std::string&) override {}
    // The composer's text is handled here, with its index path and type; the plain postComment
    // above is deliberately empty, so text sent that way is dropped.
    void postCommentContentWith(const std::string& text, const ui::IndexPath& indexPath, unsigned long type) override;

    // The bar.
    bool isAllowedPerformNexOperations() override;
    bool subscribeStateIsOpen() override;
    void postRecommendedVotesForBookWithNumber(std::int64_t count) override;
    void postMonthlyTicketForBookWithNumber(std::int64_t count) override;
    void subscribeForBook(bool wholeBook) override;
    void closeAutoSubscribeChapter() override;
    void confirmSubscribeAllOfBook() override;
    void exceptionalForBookWithNumber(std::int64_t amount) override;

    std::string className() const override { return "QMCommentDetailViewController"; }

private:
    // For callbacks that may outlive the page: lock the result and stop if it is null, rather than
    // capturing this.
    std::weak_ptr<QMCommentDetailViewController> weakSelf();
    void requestReviewPage(std::int64_t page);
    void requestConsumeRecords();
    // Has to be reached on failure as well as success, or the refresh control keeps showing its
    // loading state.
    void endRefreshing();
    void reloadHeaderRow();
    void fillHeader();
    std::shared_ptr<QMReView> reviewAt(const ui::IndexPath& indexPath) const;
    // The server path is a parameter, so ratings that differ only in their endpoint, such as
    // praise and step-on, can share one routine.
    void rateReview(const ui::IndexPath& indexPath, const char* path);
    // Finds its target by object, not by row. If a refresh moves a review from row 3 to row 4
    // while a request is running, the pointer still names the right one, whereas a saved row would
    // not.
    void replaceReview(const std::shared_ptr<QMReView>& old, const nlohmann::json& data);
    void followAuthor(const ui::IndexPath& indexPath, bool follow);
    void addToShelf();
    // The continuation may run after this call has returned, so whatever it captures must still be
    // valid then; a weak reference to the page suits it.
    void putOnShelf(std::function<void()> then);
    void reviewWritten(const ns::Notification& notification);
    void reviewChanged(const ns::Notification& notification);
    void attentionFlagChanged(const ns::Notification& notification);

    std::string m_bookId;
    std::shared_ptr<QMBook> m_book;
    std::shared_ptr<QMEveryChapter> m_lastestChapter;
    std::shared_ptr<QMBaseModel> m_upReader;
    std::vector<std::shared_ptr<QMReView>> m_dataArray;
    // Decides the section layout. While it is empty, the fourth review is at section 1, row 3;
    // once it has a record, the same review is at section 2, row 3, and index paths taken earlier
    // no longer fit.
    std::vector<std::shared_ptr<TJRichReader>> m_consumeArray;
    std::int64_t m_currentPage = 0;
    // The introduction starts out folded, so the first header height is the folded one.
    bool m_isClosed = true;
    std::shared_ptr<QMCommentView> m_commentView;
    // Shares ownership of the review being answered, so it stays alive even if a refresh drops it
    // from m_dataArray while the composer is open.
    std::shared_ptr<QMReView> m_replyTarget;
    // A comment request is under way.
    bool m_commenting = false;
    std::shared_ptr<BookDetailView> m_bookDetailView;
    std::shared_ptr<ui::Label> m_amountLabel;
    std::shared_ptr<TJBookDetailBottomView> m_detailBottomView;
    std::shared_ptr<ui::TableView> m_tableView;
    // The load-more text shows once the area has a review.
    void showFooterText();

    std::shared_ptr<ui::RefreshHeader> m_header;
    std::shared_ptr<ui::RefreshFooter> m_footer;
    // The three tokens are declared last, so they are destroyed first, while the views and arrays
    // above them still exist. Keep them at the end when adding members.
    ns::ObserverToken m_writtenObserver;
    ns::ObserverToken m_changedObserver;
    ns::ObserverToken m_attentionObserver;
};
