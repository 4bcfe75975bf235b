/*
 * Lays out and sizes the row, and passes its taps on. Both refreshCellWithModel overloads reduce
 * their own comment type to the same few values and hand them to fill, which builds missing
 * subviews, reuses the existing ones and asks for a layout pass that places the bottom line. The
 * header and the reply box call back into the cell, which forwards to the owner with the index
 * path stored by the last fill. The static height functions use no cell state, so a row can be
 * sized before any cell exists.
 */
#include "community/BookCommtDetailTableViewCell.h"

#include "community/QMBBSComment.h"
#include "community/QMComment.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"

#include <algorithm>

namespace {

// Offers a height of 10000, so the width is what makes the text wrap.
double measured(const std::string& text, double width)
{
    return QMHandle::getSizeWithTitle(text, ui::Size{width, 10000}, 1, 15).height;
}

} // namespace

BookCommtDetailTableViewCell::BookCommtDetailTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<BookCommtDetailTableViewCell> BookCommtDetailTableViewCell::create(std::string reuseIdentifier)
{
    kMainQueue.check();
    return std::make_shared<BookCommtDetailTableViewCell>(std::move(reuseIdentifier));
}

// Adds up the row from fixed gaps and measured texts. Only the first two replies are measured; a
// third or later one adds a flat 38 in total. With three replies the fixed part is 73 + 18 + 82 +
// 60 + 38 = 271, plus the heights of the content and two replies. These numbers must change
// together with the positions set in fill.
double BookCommtDetailTableViewCell::heightForComment(const std::string& content, const QMReviewComment::List& replies)
{
    kMainQueue.check();
    const double w = layout::screenWidth();
    double height = measured(content, w - 70) + kTextTop + 18;
    // An entry in the list may be null; it is then measured with the text of a default reply
    // instead of being dereferenced.
    auto reply = [&](size_t i) { return replies[i] ? measured(replies[i]->replyText(), w - 90) : measured(QMReviewComment().replyText(), w - 90); };
    if (!replies.empty()) height += 82 + reply(0);
    if (replies.size() >= 2) height += 60 + reply(1);
    if (replies.size() >= 3) height += 38;
    return height;
}

double BookCommtDetailTableViewCell::heightForComment(const QMComment& comment)
{
    kMainQueue.check();
    return heightForComment(QMSafeString(comment.comment_content), comment.replyArray);
}

double BookCommtDetailTableViewCell::heightForComment(const QMBBSComment& comment)
{
    kMainQueue.check();
    return heightForComment(QMSafeString(comment.comment_content), comment.replyArray);
}

// A null comment fills the row from a static empty one, which outlives the call, so m_replies
// never points at a temporary.
void BookCommtDetailTableViewCell::refreshCellWithModel(const std::shared_ptr<QMComment>& comment,
                                                        const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    static const QMComment kEmpty;
    const QMComment& shown = comment ? *comment : kEmpty;
    // Holding the comment keeps alive the list that m_replies points into, so the two must be set
    // together. For a null comment this stays null, and clickToReply then does nothing.
    m_model = comment;
    m_replies = &shown.replyArray;
    fill(shown.reader ? *shown.reader : QMBaseModel(), shown.ctime, QMSafeString(shown.comment_content),
         shown.replyArray, indexPath);
}

// Works as the overload above; m_model is a pointer to void so that it can hold either comment
// type.
void BookCommtDetailTableViewCell::refreshCellWithModel(const std::shared_ptr<QMBBSComment>& comment,
                                                        const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    static const QMBBSComment kEmpty;
    const QMBBSComment& shown = comment ? *comment : kEmpty;
    m_model = comment;
    m_replies = &shown.replyArray;
    fill(shown.reader ? *shown.reader : QMBaseModel(), shown.ctime, QMSafeString(shown.comment_content),
         shown.replyArray, indexPath);
}

void BookCommtDetailTableViewCell::fill(const QMBaseModel& reader, const std::optional<std::string>& ctime,
                                        const std::string& content, const QMReviewComment::List& replies,
                                        const ui::IndexPath& indexPath)
{
    m_indexPath = indexPath;
    const double w = layout::screenWidth();
    const auto& host = contentView();
    // Needs the cell to be owned by a shared_ptr already, as create makes it. The subviews get
    // only weak references, so cell and subviews don't keep each other alive.
    auto self = std::dynamic_pointer_cast<BookCommtDetailTableViewCell>(shared_from_this());

    if (!m_personalView) {
        m_personalView = QMPersonalView::loadFromNib();
        // Without a loaded nib a plain view stands in, since the lines below use the pointer
        // unchecked.
        if (!m_personalView) m_personalView = std::make_shared<QMPersonalView>();
        m_personalView->setDelegate(std::weak_ptr<QMPersonalDelegate>(self));
    }
    ui::Rect headerFrame = m_personalView->frame();
    headerFrame.origin = ui::Point{0, kStripHeight};
    headerFrame.size.width = w;
    m_personalView->setFrame(headerFrame);
    m_personalView->refreshViewWith(reader, QMPersonalView::kButtonReply, ctime);
    host->addSubview(m_personalView);

    if (!m_contentLabel) {
        m_contentLabel = ui::Label::create();
        m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(15));
        m_contentLabel->setNumberOfLines(0);
        m_contentLabel->setUserInteractionEnabled(false);
    }
    const double textWidth = w - 60 - layout::sideMargin();
    m_contentLabel->setText(content);
    m_contentLabel->setFrame(ui::Rect{kTextX, kTextTop, textWidth, measured(content, textWidth)});
    host->addSubview(m_contentLabel);

    if (!replies.empty()) {
        if (!m_replyView) m_replyView = QMReplyView::create(ui::Rect{});
        // Placed from the label's frame, so the label must be laid out first: a text 40 high ends
        // at 73 + 40 = 113 and the box starts at 128.
        m_replyView->setFrame(ui::Rect{kTextX, m_contentLabel->frame().maxY() + kBoxGap, textWidth, 0});
        m_replyView->setDelegate(std::weak_ptr<QMReplyViewDelegate>(self));
        m_replyView->setDataArray(replies);
        host->addSubview(m_replyView);
        m_replyView->refreshView();
    } else if (m_replyView) {
        // A reused cell may still show the previous comment's box. It is only detached, so
        // replyView reports nothing while the object stays ready for a later fill.
        m_replyView->removeFromSuperview();
    }

    if (!m_topView) {
        m_topView = ui::View::create(ui::Rect{0, 0, w, kStripHeight});
        m_topView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
        // The hairline ends at 9.5 + 0.5 = 10, the lower edge of the strip.
        auto line = ui::View::create(ui::Rect{0, 9.5, w, 0.5});
        line->setBackgroundColor(DefaultColor::defaultLineColor());
        m_topView->addSubview(line);
    }
    host->addSubview(m_topView);

    if (!m_downline) {
        m_downline = ui::View::create();
        m_downline->setBackgroundColor(DefaultColor::defaultLineColor());
    }
    host->addSubview(m_downline);
    // The bottom line has no frame yet after its creation; layoutSubviews gives it one.
    setNeedsLayout();
}

void BookCommtDetailTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewCell::layoutSubviews();
    // Follows the row's current height, so it is set again at each layout: in a row 200 high the
    // line sits at 199.5. Layout may come before the first fill, when there is no line.
    if (m_downline) m_downline->setFrame(ui::Rect{0, bounds().size.height - 0.5, layout::screenWidth(), 0.5});
}

void BookCommtDetailTableViewCell::jumpToPersonalViewController()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->jumpToPersonalIndexPageAtIndexPath(m_indexPath);
}

void BookCommtDetailTableViewCell::answerTheUpStairs()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->replyCommentAtIndexPath(m_indexPath);
}

void BookCommtDetailTableViewCell::showMoreReply()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->showMoreReplyAtIndexPath(m_indexPath);
}

// Turns the tapped reply into its position in the full list, not just among the replies on show.
// Without an owner or a comment the tap is dropped.
void BookCommtDetailTableViewCell::clickToReply(const std::shared_ptr<QMReviewComment>& reply)
{
    kMainQueue.check();
    auto owner = m_delegate.lock();
    if (!owner || !m_replies || !m_model) return;
    // The reply's place in the comment's current list, found by identity.
    const auto& list = *m_replies;
    auto it = std::find(list.begin(), list.end(), reply);
    // A reply that isn't in the current list, such as one from a comment shown earlier, has no
    // valid index to report.
    if (it == list.end()) return;
    owner->replyToReplyAtIndexPath(m_indexPath, static_cast<size_t>(it - list.begin()));
}
