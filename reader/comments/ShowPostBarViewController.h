#pragma once
// The comment list of one paragraph: a title strip with the chapter's title and
// "关闭", the paragraph's text (folded to about three lines on phones until unfolded)
// with its comment count, the comments in pages of 10 with pull-to-refresh and
// load-more, and a comment bar that opens the composer. An empty paragraph shows a
// panel inviting the first comment. Likes, dislikes, follows and shares go through the
// rows; an own comment goes to the front of the list and is announced with
// "post_tsukkomi". The screen hides the navigation and status bars while shown.
// Owns its table, strips, composer and panel, and its observation of
// "attention_flag_changed" for its whole life. Main queue only.
#include "core/model/QMTsukkomi.h"
#include "core/net/QMServerPaths.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/comment/TJFootMarkCellDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "reader/comments/toWriteTsukkomiDelegate.h"

#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QMCommentView;
class QMShowWriteView;

class ShowPostBarViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QMCommentDelegate,
                                  public toWriteTsukkomiDelegate,
                                  public TJFootMarkCellDelegate {
public:
    // Posted after an own comment; the object is the new comment (a QMTsukkomi).
    static constexpr const char* kPostTsukkomiNotification = "post_tsukkomi";

    static constexpr const char* kListPath = QMServerPaths::kParagraphTsukkomiList;
    static constexpr const char* kAddPath = QMServerPaths::kAddTsukkomi;
    static constexpr const char* kLikePath = QMServerPaths::kLikeTsukkomi;
    static constexpr const char* kUnlikePath = QMServerPaths::kUnlikeTsukkomi;
    static constexpr int kPageSize = 10;

    static constexpr const char* kCloseTitle = "关闭";
    static constexpr const char* kCommentBarText = "吐槽这一段";
    static constexpr const char* kCountFormat = "共%@条间贴";
    static constexpr const char* kLoadFailedToast = "网络不好，请稍后尝试";
    static constexpr const char* kShareTitle = "分享至";
    static constexpr const char* kShareMessage = "微信朋友圈";
    static constexpr const char* kOpenImageName = "General_Open";
    static constexpr const char* kPutAwayImageName = "General_PutAway";
    static constexpr const char* kCellIdentifier = "TJTuskkomiCell";

    // Accessibility names (for the UI driver and the demo tour).
    static constexpr const char* kCommentBarName = "postbar-comment";
    static constexpr const char* kFoldButtonName = "postbar-fold";

    static constexpr double kTitleStripHeight = 40;
    static constexpr double kCommentBarHeight = 48;
    // A phone paragraph taller than this folds.
    static constexpr double kFoldThreshold = 50;
    static constexpr double kFoldedHeight = 118;
    // Fold band (35) and count band (33) below the text.
    static constexpr double kParagraphBands = 68;
    static constexpr double kCountBandHeight = 33;
    static constexpr double kParagraphTopGap = 20;
    // Header (65), action bar (36) and gaps (33) around a comment's text.
    static constexpr double kCommentRowExtra = 134;
    static constexpr double kMaximumParagraphLineHeight = 50.0 / 3.0;
    static constexpr double kFoldAnimationDuration = 0.25;

    static std::shared_ptr<ShowPostBarViewController> create();
    ~ShowPostBarViewController() override;

    // Entry, set before the screen loads.
    const std::string& chapter_id() const { kMainQueue.check(); return m_chapterId; }
    void setChapter_id(std::string chapterId) { kMainQueue.check(); m_chapterId = std::move(chapterId); }
    // The paragraph's number within the chapter, decimal, counted from 1.
    const std::string& paragraph_index() const { kMainQueue.check(); return m_paragraphIndex; }
    void setParagraph_index(std::string paragraphIndex) { kMainQueue.check(); m_paragraphIndex = std::move(paragraphIndex); }

    // From the server's list answer.
    const std::string& book_id() const { kMainQueue.check(); return m_bookId; }
    const std::string& chapter_title() const { kMainQueue.check(); return m_chapterTitle; }
    const std::string& text() const { kMainQueue.check(); return m_text; }
    std::int64_t comment_number() const { kMainQueue.check(); return m_commentNumber; }
    const std::vector<std::shared_ptr<QMTsukkomi>>& totleArray() const { kMainQueue.check(); return m_totleArray; }

    // The page the next load-more asks for.
    std::int64_t currentPage() const { kMainQueue.check(); return m_currentPage; }
    bool isClosed() const { kMainQueue.check(); return m_isClosed; }
    bool isAppear() const { kMainQueue.check(); return m_isAppear; }
    // The comment the composer would have sent when its post failed; it comes back
    // into the composer the next time it opens.
    const std::string& draft() const { kMainQueue.check(); return m_draft; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Height of the paragraph view (without the 20-pt gap above it).
    double textHeightForCell();
    // Leaves the screen with the reveal-from-bottom transition.
    void viewDismiss();
    void pullDownBtnClicked();
    void headerRefreshing();
    void footerRefreshing();
    void editCommend();

    // Composer, empty-state panel and rows.
    void postComment(const std::string& text) override;
    void clickToWriteTsukkomi() override;
    void praiseTheFootMarkAtindexPath(const ui::IndexPath& indexPath) override;
    void stepOnFootMarkAtindexPath(const ui::IndexPath& indexPath) override;
    void shareSomeThingToWXAtIndexPath(const ui::IndexPath& indexPath) override;
    void gotoPersonalIndexPageFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void attentionReaderFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void cancelAttentionReaderFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void attentionFlagChanged(const ns::Notification& notification);

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;

    // Views (nothing before the first list answer, except the composer before its
    // first opening and the panel when the first page had comments).
    const std::shared_ptr<ui::TableView>& qmTableView() const { kMainQueue.check(); return m_tableView; }
    const std::shared_ptr<ui::View>& topView() const { kMainQueue.check(); return m_topView; }
    const std::shared_ptr<ui::View>& firstView() const { kMainQueue.check(); return m_firstView; }
    const std::shared_ptr<ui::Label>& numberLabel() const { kMainQueue.check(); return m_numberLabel; }
    const std::shared_ptr<ui::View>& commentBackView() const { kMainQueue.check(); return m_commentBackView; }
    const std::shared_ptr<QMCommentView>& commentView() const { kMainQueue.check(); return m_commentView; }
    const std::shared_ptr<QMShowWriteView>& showWriteView() const { kMainQueue.check(); return m_showWriteView; }
    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { kMainQueue.check(); return m_header; }
    const std::shared_ptr<ui::RefreshFooter>& refreshFooter() const { kMainQueue.check(); return m_footer; }
    const std::shared_ptr<ui::Button>& foldButton() const { kMainQueue.check(); return m_foldButton; }

    std::string className() const override { return "ShowPostBarViewController"; }

private:
    std::shared_ptr<ShowPostBarViewController> self();
    std::weak_ptr<ShowPostBarViewController> weakSelf();
    void requestPage(std::int64_t page);
    void handleListAnswer(std::int64_t page, const nlohmann::json& data);
    void handleListFailure(std::int64_t page);
    void endRefreshing();
    void createControls();
    void createCommentBar();
    void createTopView();
    void createTopViewWithHeight(double height);
    void updateNumberLabel();
    // The comment of a row (row - 1 of the list), or nothing for row 0 and rows gone.
    std::shared_ptr<QMTsukkomi> recordAt(const ui::IndexPath& indexPath) const;
    void likeOrUnlike(const ui::IndexPath& indexPath, const char* path, const char* function);
    void followOrUnfollow(const ui::IndexPath& indexPath, bool follow);
    double measuredHeight(const std::string& text) const;
    static double sideMargin();
    static double textWidth();
    static double screenWidth();
    static double screenHeight();
    // The empty-state panel's top for a paragraph height, and the limit below which
    // a fold keeps it on screen.
    static double panelLimit();

    std::string m_chapterId;
    std::string m_paragraphIndex;
    std::string m_bookId;
    std::string m_chapterTitle;
    std::string m_text;
    std::int64_t m_commentNumber = 0;
    std::vector<std::shared_ptr<QMTsukkomi>> m_totleArray;
    std::int64_t m_currentPage = 0;
    bool m_isClosed = true;
    bool m_isAppear = false;
    std::string m_draft;
    // A post is under way: another send goes nowhere until it ends.
    bool m_posting = false;
    // The comments whose like or dislike is under way.
    std::set<std::shared_ptr<const QMTsukkomi>> m_ratingsUnderWay;

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::RefreshHeader> m_header;
    std::shared_ptr<ui::RefreshFooter> m_footer;
    std::shared_ptr<ui::View> m_topView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::View> m_firstView;
    std::shared_ptr<ui::Label> m_numberLabel;
    std::shared_ptr<ui::Button> m_foldButton;
    std::shared_ptr<ui::View> m_commentBackView;
    std::shared_ptr<QMCommentView> m_commentView;
    std::shared_ptr<QMShowWriteView> m_showWriteView;
    std::shared_ptr<ui::TableViewCell> m_firstCell;
    ns::ObserverToken m_attentionObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"ShowPostBarViewController"};
};
