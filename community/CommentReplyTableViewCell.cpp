/*
 * Shows one reply in a sub view that is made at the first fill and reused by later ones; a tap
 * comes back from it through replyReaderWithModel and goes on to the weakly held owner.
 */
#include "community/CommentReplyTableViewCell.h"

#include "platform/foundation/Device.h"

CommentReplyTableViewCell::CommentReplyTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<CommentReplyTableViewCell> CommentReplyTableViewCell::create()
{
    kMainQueue.check();
    return std::make_shared<CommentReplyTableViewCell>();
}

void CommentReplyTableViewCell::refreshCellWithModel(const std::shared_ptr<QMReviewComment>& reply)
{
    kMainQueue.check();
    if (!m_replyView) {
        // The width is taken once: a screen 375 wide gives 305.
        m_replyView = QMReplySubView::create(ui::Rect{0, 0, ns::Device::current().screenWidth() - 70, 0});
        // Set here because shared_from_this does not work yet in the constructor.
        m_replyView->setDelegate(std::static_pointer_cast<CommentReplyTableViewCell>(shared_from_this()));
        contentView()->addSubview(m_replyView);
    }
    m_replyView->refreshViewWithmodel(reply);
}

void CommentReplyTableViewCell::replyReaderWithModel(const std::shared_ptr<QMReviewComment>& model)
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->selectedReply(model);
}
