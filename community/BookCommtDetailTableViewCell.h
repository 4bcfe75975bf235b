#pragma once
// The row of one comment in a review or post detail: the author's header with a reply
// button, the comment's text, and below it the reply box with the first replies. A
// 10-pt grey strip separates it from the comment above. It sends nothing itself: every
// tap goes to the weak owner with the row's index path (a tapped reply with its place
// in the comment's reply list). The owner sizes the row by heightForComment. Owns its
// parts, made once and reused by every fill. Main queue only.
#include "community/QMReplyView.h"
#include "community/QMReviewComment.h"
#include "frame/comment/QMPersonalDelegate.h"
#include "frame/comment/QMPersonalView.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class QMBBSComment;
class QMComment;

class QMBookCommtDetailTableViewCellDelegate {
public:
    virtual ~QMBookCommtDetailTableViewCellDelegate() = default;
    virtual void jumpToPersonalIndexPageAtIndexPath(const ui::IndexPath& indexPath) = 0;
    virtual void replyCommentAtIndexPath(const ui::IndexPath& indexPath) = 0;
    // `index`: the tapped reply's place in the comment's reply list.
    virtual void replyToReplyAtIndexPath(const ui::IndexPath& indexPath, size_t index) = 0;
    virtual void showMoreReplyAtIndexPath(const ui::IndexPath& indexPath) = 0;
};

class BookCommtDetailTableViewCell : public ui::TableViewCell, public QMPersonalDelegate, public QMReplyViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "BookCommtDetailTableViewCell";
    static constexpr double kStripHeight = 10;
    static constexpr double kTextX = 55;
    static constexpr double kTextTop = 73;
    static constexpr double kBoxGap = 15;

    explicit BookCommtDetailTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<BookCommtDetailTableViewCell> create(std::string reuseIdentifier = kReuseIdentifier);

    // Fills the row from a review's or a post's comment.
    void refreshCellWithModel(const std::shared_ptr<QMComment>& comment, const ui::IndexPath& indexPath);
    void refreshCellWithModel(const std::shared_ptr<QMBBSComment>& comment, const ui::IndexPath& indexPath);

    // The row height of a comment with that text and those replies: the text measured
    // at the screen width less 70, each shown reply's text at the width less 90.
    static double heightForComment(const std::string& content, const QMReviewComment::List& replies);
    static double heightForComment(const QMComment& comment);
    static double heightForComment(const QMBBSComment& comment);

    void jumpToPersonalViewController() override;
    void answerTheUpStairs() override;
    void showMoreReply() override;
    void clickToReply(const std::shared_ptr<QMReviewComment>& reply) override;

    std::shared_ptr<QMBookCommtDetailTableViewCellDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMBookCommtDetailTableViewCellDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }

    // Nothing before the first fill (the box: before a comment with replies).
    const std::shared_ptr<QMPersonalView>& personalView() const { kMainQueue.check(); return m_personalView; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }
    // The reply box while the row shows one, else nothing.
    std::shared_ptr<QMReplyView> replyView() const { kMainQueue.check(); return m_replyView && m_replyView->superview() ? m_replyView : nullptr; }
    const std::shared_ptr<ui::View>& topView() const { kMainQueue.check(); return m_topView; }
    const std::shared_ptr<ui::View>& downline() const { kMainQueue.check(); return m_downline; }

    void layoutSubviews() override;
    std::string className() const override { return "BookCommtDetailTableViewCell"; }

private:
    void fill(const QMBaseModel& reader, const std::optional<std::string>& ctime, const std::string& content,
              const QMReviewComment::List& replies, const ui::IndexPath& indexPath);

    std::weak_ptr<QMBookCommtDetailTableViewCellDelegate> m_delegate;
    ui::IndexPath m_indexPath;
    // The comment shown: its replies are where a tapped reply is looked up.
    std::shared_ptr<const void> m_model;
    const QMReviewComment::List* m_replies = nullptr;
    std::shared_ptr<QMPersonalView> m_personalView;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<QMReplyView> m_replyView;
    std::shared_ptr<ui::View> m_topView;
    std::shared_ptr<ui::View> m_downline;
    static constexpr ns::MainQueueChecker kMainQueue{"BookCommtDetailTableViewCell"};
};
