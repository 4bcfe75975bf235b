#pragma once
// One row of the reply list: a reply line (QMReplySubView) as wide as the list's
// box; a tap on it is passed to the weak owner with the reply. Main queue only.
#include "community/QMReplySubView.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class QMCommentReplyDelegate {
public:
    virtual ~QMCommentReplyDelegate() = default;
    virtual void selectedReply(const std::shared_ptr<QMReviewComment>& reply) = 0;
};

class CommentReplyTableViewCell : public ui::TableViewCell, public QMReplySubViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "CommentReplyTableViewCell";

    explicit CommentReplyTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                       std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<CommentReplyTableViewCell> create();

    void refreshCellWithModel(const std::shared_ptr<QMReviewComment>& reply);
    void replyReaderWithModel(const std::shared_ptr<QMReviewComment>& model) override;

    std::shared_ptr<QMCommentReplyDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMCommentReplyDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    // Nothing before the first fill.
    const std::shared_ptr<QMReplySubView>& replyView() const { kMainQueue.check(); return m_replyView; }

    std::string className() const override { return "CommentReplyTableViewCell"; }

private:
    std::weak_ptr<QMCommentReplyDelegate> m_delegate;
    std::shared_ptr<QMReplySubView> m_replyView;
    static constexpr ns::MainQueueChecker kMainQueue{"CommentReplyTableViewCell"};
};
