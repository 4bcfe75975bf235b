#pragma once
// One book review ("书评详情") or one discussion-area post ("帖子详情", `isBBS`) in full:
// the header row with praise, step-on, follow, fold and reply, then its comments page
// by page, each with its first replies. Comments and replies go through the composer
// after the posting gate; "查看更多回复" opens the reply list; the share button sends a
// picture of the screen to the WeChat timeline; "举报" opens the report form. Every new
// header record is handed to the weak `bookDelegate`; leaving the display in review
// mode posts "review_did_changed". Owns its table, rows and composer; main thread.
#include "community/BookCommtDetailTableViewCell.h"
#include "community/QMBBSComment.h"
#include "community/QMBBSModel.h"
#include "community/QMComment.h"
#include "core/model/QMReView.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/comment/TJFootMarkCellDelegate.h"

#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QMCommentView;

class QMBookCommentDetailViewControllerDelegate {
public:
    virtual ~QMBookCommentDetailViewControllerDelegate() = default;
    virtual void recodeReviewModel(const std::shared_ptr<QMReView>& review) = 0;
    virtual void recodeBBSModel(const std::shared_ptr<QMBBSModel>& post) = 0;
};

class QMBookCommentDetailViewController : public SubBaseViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public TJFootMarkCellDelegate,
                                          public QMBookCommtDetailTableViewCellDelegate,
                                          public QMCommentDelegate {
public:
    static constexpr const char* kReviewTitle = "书评详情";
    static constexpr const char* kBBSTitle = "帖子详情";
    static constexpr const char* kReportTitle = "举报";
    static constexpr const char* kFieldText = "发表精彩回复";
    static constexpr const char* kFieldName = "detail_field";
    static constexpr const char* kShareName = "detail_share";
    static constexpr const char* kShareImageName = "Found_Forward";
    static constexpr const char* kShareTitle = "分享至";
    static constexpr const char* kShareMessage = "微信朋友圈";
    static constexpr const char* kNoMoreToast = "没有更多数据";
    static constexpr const char* kRepliedToast = "回复成功";
    static constexpr const char* kReviewDidChangedNotification = "review_did_changed";
    static constexpr long kReportFeedType = 2;
    static constexpr std::int64_t kPageSize = 10;
    // Composer kinds: a comment on the review or post, a reply to a comment.
    static constexpr unsigned long kCommentType = 0;
    static constexpr unsigned long kReplyType = 1;

    // The calls of one mode.
    struct Paths {
        const char* list;
        const char* like;
        const char* unlike;
        const char* comment;
        const char* reply;
        const char* idKey;
        const char* infoKey;
        const char* listKey;
    };
    static const Paths kReviewPaths;
    static const Paths kBBSPaths;

    static std::shared_ptr<QMBookCommentDetailViewController> create();
    ~QMBookCommentDetailViewController() override;

    bool isBBS() const { return m_isBBS; }
    void setIsBBS(bool isBBS) { m_isBBS = isBBS; }
    const std::string& review_id() const { return m_reviewId; }
    void setReview_id(std::string id) { m_reviewId = std::move(id); }
    const std::string& bbs_id() const { return m_bbsId; }
    void setBbs_id(std::string id) { m_bbsId = std::move(id); }
    std::shared_ptr<QMBookCommentDetailViewControllerDelegate> bookDelegate() const { return m_bookDelegate.lock(); }
    void setBookDelegate(std::weak_ptr<QMBookCommentDetailViewControllerDelegate> d) { m_bookDelegate = std::move(d); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void rightBtnClicked() override;

    void headerRefresh();
    void footerRefresh();
    void getCommentDetailDataWithPage(std::int64_t page);
    // The bottom field: a comment on the review or post.
    void editCommend();
    void shareComment();

    // The header row.
    void praiseTheFootMarkAtindexPath(const ui::IndexPath& indexPath) override;
    void stepOnFootMarkAtindexPath(const ui::IndexPath& indexPath) override;
    void answerUpStairsFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void attentionReaderFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void cancelAttentionReaderFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void gotoPersonalIndexPageFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void closeBtnFootMarkClicked(bool isClosed, const ui::IndexPath& indexPath) override;
    // The comment rows.
    void jumpToPersonalIndexPageAtIndexPath(const ui::IndexPath& indexPath) override;
    void replyCommentAtIndexPath(const ui::IndexPath& indexPath) override;
    void replyToReplyAtIndexPath(const ui::IndexPath& indexPath, size_t index) override;
    void showMoreReplyAtIndexPath(const ui::IndexPath& indexPath) override;
    // The composer.
    void postCommentContentWith(const std::string& text, const ui::IndexPath& indexPath, unsigned long type) override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

    // The header row's height for a text, a title (posts) and the folded state.
    static double headerHeight(const std::string& text, const std::optional<std::string>& title, bool isClosed);

    const std::shared_ptr<QMReView>& review() const { return m_review; }
    const std::shared_ptr<QMBBSModel>& bbsModel() const { return m_bbsModel; }
    size_t commentCount() const { return m_isBBS ? m_bbsComments.size() : m_comments.size(); }
    const std::vector<std::shared_ptr<QMComment>>& comments() const { return m_comments; }
    const std::vector<std::shared_ptr<QMBBSComment>>& bbsComments() const { return m_bbsComments; }
    std::int64_t currentPage() const { return m_currentPage; }
    bool allowRefresh() const { return m_allowRefresh; }
    bool isClosed() const { return m_isClosed; }
    const std::shared_ptr<QMBaseModel>& olderModel() const { return m_olderModel; }
    const std::shared_ptr<QMCommentView>& commentView() const { return m_commentView; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const ui::RefreshHeader::Ptr& header() const { return m_header; }
    const ui::RefreshFooter::Ptr& footer() const { return m_footer; }

    std::string className() const override { return "QMBookCommentDetailViewController"; }

private:
    const Paths& paths() const { return m_isBBS ? kBBSPaths : kReviewPaths; }
    std::weak_ptr<QMBookCommentDetailViewController> weakSelf();
    bool hasHeader() const { return m_isBBS ? m_bbsModel != nullptr : m_review != nullptr; }
    std::shared_ptr<QMBaseModel> headerAuthor() const;
    std::string headerId() const;
    void endRefreshing();
    void showPage(std::int64_t page, const nlohmann::json& data);
    // Replaces the header record from an answer's "review_info" / "bbs_info" and tells
    // the opener.
    void takeHeaderRecord(const nlohmann::json& data);
    void reloadHeader();
    void likeOrUnlike(const char* path);
    void followOrUnfollow(bool follow);
    void openComposer(const std::string& readerName, const ui::IndexPath& indexPath, unsigned long type);
    void attentionFlagChanged(const ns::Notification& notification);
    std::shared_ptr<QMBaseModel> commentReader(size_t index) const;
    QMReviewComment::List* replyList(size_t index);
    void pushHomepage(const std::shared_ptr<QMBaseModel>& reader);

    bool m_isBBS = false;
    std::string m_reviewId;
    std::string m_bbsId;
    std::weak_ptr<QMBookCommentDetailViewControllerDelegate> m_bookDelegate;
    std::shared_ptr<QMReView> m_review;
    std::shared_ptr<QMBBSModel> m_bbsModel;
    std::vector<std::shared_ptr<QMComment>> m_comments;
    std::vector<std::shared_ptr<QMBBSComment>> m_bbsComments;
    std::int64_t m_currentPage = 0;
    bool m_allowRefresh = true;
    bool m_isClosed = true;
    std::shared_ptr<QMBaseModel> m_olderModel;
    // The comment a reply being written goes to, fixed when the composer opens.
    std::shared_ptr<void> m_replyTarget;
    // A comment or reply request is under way.
    bool m_posting = false;
    std::shared_ptr<QMCommentView> m_commentView;
    std::shared_ptr<ui::TableView> m_tableView;
    ui::RefreshHeader::Ptr m_header;
    ui::RefreshFooter::Ptr m_footer;
    ns::ObserverToken m_attentionObserver;
};
