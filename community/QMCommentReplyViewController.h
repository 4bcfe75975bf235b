#pragma once
// "全部回复": one comment of a review or a post with all its replies, a page of ten at a
// time, in a framed box under the comment; the reader replies to the comment from the
// bottom field or to any reply by tapping it (through the composer, after the posting
// gate). Replies written here join this screen's own list, not the shared comment's.
// Owns its views and composer; main thread.
#include "community/CommentReplyTableViewCell.h"
#include "community/QMReviewComment.h"
#include "core/net/QMServerPaths.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/comment/QMPersonalDelegate.h"

#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>

class QMBBSComment;
class QMComment;
class QMCommentView;
class QMPersonalView;

class QMCommentReplyViewController : public SubBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QMCommentReplyDelegate,
                                     public QMPersonalDelegate,
                                     public QMCommentDelegate {
public:
    static constexpr const char* kTitle = "全部回复";
    static constexpr const char* kReviewListPath = QMServerPaths::kReviewCommentReplyList;
    static constexpr const char* kBBSListPath = QMServerPaths::kBBSCommentReplyList;
    static constexpr const char* kReviewReplyPath = QMServerPaths::kAddReviewCommentReply;
    static constexpr const char* kBBSReplyPath = QMServerPaths::kAddBBSCommentReply;
    static constexpr const char* kNoMoreToast = "没有更多数据";
    static constexpr const char* kRepliedToast = "回复成功";
    static constexpr const char* kFieldName = "reply_field";
    static constexpr std::int64_t kPageSize = 10;

    static std::shared_ptr<QMCommentReplyViewController> create();

    void setComment(std::shared_ptr<QMComment> comment);
    void setComment(std::shared_ptr<QMBBSComment> comment);
    bool isBBS() const { return m_isBBS; }
    void setIsBBS(bool isBBS) { m_isBBS = isBBS; }

    void viewDidLoad() override;

    // Asks for one page of replies, or, once the list has ended, says so and asks nothing.
    void getDataFromServer(const std::string& commentId, std::int64_t page);
    void footerRereshing();
    // Sizes the reply table, the box and the scroll content to the list.
    void setupFrames();
    // The bottom field: a reply to the comment's author.
    void editCommend();

    void selectedReply(const std::shared_ptr<QMReviewComment>& reply) override;
    void jumpToPersonalViewController() override;
    void postCommentContentWith(const std::string& text, const ui::IndexPath& indexPath, unsigned long type) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(m_replyArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

    // The height of a reply's row: its "回复…: …" text at the screen width less 90, plus 60.
    static double rowHeightForReply(const QMReviewComment& reply);

    const QMReviewComment::List& replyArray() const { return m_replyArray; }
    std::int64_t currentPage() const { return m_currentPage; }
    bool allowRefresh() const { return m_allowRefresh; }
    const std::shared_ptr<QMBaseModel>& olderModel() const { return m_olderModel; }
    const std::shared_ptr<QMCommentView>& commentView() const { return m_commentView; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::ImageView>& backView() const { return m_backView; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const ui::RefreshFooter::Ptr& footer() const { return m_footer; }
    const std::shared_ptr<QMPersonalView>& personalView() const { return m_personalView; }

    std::string className() const override { return "QMCommentReplyViewController"; }

private:
    struct Shown {
        std::shared_ptr<QMBaseModel> reader;
        std::optional<std::string> ctime;
        std::string content;
        std::string commentId;
    };
    Shown shown() const;
    std::weak_ptr<QMCommentReplyViewController> weakSelf();
    void showPage(std::int64_t page, const nlohmann::json& data);
    void openComposer();

    std::shared_ptr<QMComment> m_comment;
    std::shared_ptr<QMBBSComment> m_bbsComment;
    bool m_isBBS = false;
    QMReviewComment::List m_replyArray;
    std::int64_t m_currentPage = 0;
    bool m_allowRefresh = true;
    std::shared_ptr<QMBaseModel> m_olderModel;
    // A reply request is under way.
    bool m_posting = false;
    std::shared_ptr<QMCommentView> m_commentView;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<QMPersonalView> m_personalView;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<ui::ImageView> m_backView;
    std::shared_ptr<ui::TableView> m_tableView;
    ui::RefreshFooter::Ptr m_footer;
};
