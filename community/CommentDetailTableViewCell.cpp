/*
 * Fills a reusable list row from either of two models. Both refreshCellWithModel overloads pack
 * their model into an Item and pass it to fill, which stacks the header, an optional title and the
 * text from the top down and stores the index path that later taps report. The row kind, the
 * folded flag and the strip flag are read during fill, so they must be set before it. Taps go to
 * the weakly held owner. A fold tap does not resize the text label here; its new height comes with
 * the next fill.
 */
#include "community/CommentDetailTableViewCell.h"

#include "community/QMBBSModel.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMReView.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"

#include <algorithm>

CommentDetailTableViewCell::CommentDetailTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<CommentDetailTableViewCell> CommentDetailTableViewCell::create(std::string reuseIdentifier)
{
    kMainQueue.check();
    return std::make_shared<CommentDetailTableViewCell>(std::move(reuseIdentifier));
}

// Static, so a row's height can be computed before the row exists; it has to agree with the label
// height that fill sets, or text is cut off or leaves a gap. A text measuring 200 gives 55 for
// kind 0, 120 for another kind while folded and 200 once open. One measuring exactly 120 is not
// folded.
double CommentDetailTableViewCell::textHeight(const std::string& text, unsigned long cellType, bool isClosed)
{
    kMainQueue.check();
    const double h = TJFootMarkCell::measureTextHeight(text);
    if (cellType == kAreaReview) return std::min(h, kAreaTextCap);
    return isClosed && h > kFoldHeight ? kFoldHeight : h;
}

void CommentDetailTableViewCell::refreshCellWithModel(const QMReView& review, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // The Item points into the review for the reader and the time, which holds because fill is
    // done with them before this call returns. The title stays empty, as a review has none.
    fill(Item{review.reader.get(), &review.ctime, {}, QMSafeString(review.review_content), false,
              review.likeAmount(), review.unlikeAmount(), review.liked(), review.unliked(), review.commentAmount()},
         indexPath);
}

void CommentDetailTableViewCell::refreshCellWithModel(const QMBBSModel& post, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    fill(Item{post.reader.get(), &post.ctime, QMSafeString(post.bbs_title), QMSafeString(post.bbs_content), true,
              post.likeAmount(), post.unlikeAmount(), post.liked(), post.unliked(), post.commentAmount()},
         indexPath);
}

void CommentDetailTableViewCell::fill(const Item& item, const ui::IndexPath& indexPath)
{
    // Taps report this path, so a reused row must take the new one or it would act on the item it
    // showed before.
    m_indexPath = indexPath;
    const double m = layout::sideMargin();
    const double textWidth = TJFootMarkCell::textWidth();
    const auto& content = contentView();
    // Works only on a row already held by a shared_ptr, such as one from create.
    auto self = std::dynamic_pointer_cast<CommentDetailTableViewCell>(shared_from_this());

    // 1 to 3. The header with the follow button, the strip above it, the action bar at the foot.
    const ui::Rect headerFrame = m_parts.placeHeader(*content, self, item.reader, *item.ctime, m_isExist);
    // Uses the height the row has now; layoutSubviews passes the height on again once the table
    // has sized the row.
    m_parts.placeActionBar(*content, self, bounds().size.height)
        .refreshViewWithPraise(item.likes, item.unlikes, QMBtnActionView::kReplyType, item.isLike, item.isUnlike,
                               item.comments);

    // 4 and 5. The title of a post row.
    double y = headerFrame.maxY() + kTextTopGap;
    // The row kind decides whether a title shows, not the model type: a post filled into a row of
    // another kind gets no title.
    if (m_cellType == kHomepagePost) {
        if (!m_titleLabel) {
            m_titleLabel = ui::Label::create();
            m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(15));
            m_titleLabel->setNumberOfLines(0);
            m_titleLabel->setUserInteractionEnabled(false);
        }
        const double titleHeight = TJFootMarkCell::measureTextHeight(item.title);
        m_titleLabel->setText(item.title);
        m_titleLabel->setFrame(ui::Rect{m, y, textWidth, titleHeight});
        content->addSubview(m_titleLabel);
        // With a header ending at 60 and a title 18 high, the title starts at 73 and the text at
        // 73 + 18 + 12 = 103. Without a title the text starts at 73.
        y += titleHeight + kTitleGap;
    } else if (m_titleLabel) {
        // A row reused after a post drops the old title from view but keeps the label for the next
        // post.
        m_titleLabel->removeFromSuperview();
    }

    // 6 to 9. The text.
    if (!m_contentLabel) {
        m_contentLabel = ui::Label::create();
        m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(15));
        m_contentLabel->setNumberOfLines(0);
        m_contentLabel->setUserInteractionEnabled(false);
    }
    const double h = TJFootMarkCell::measureTextHeight(item.text);
    double labelHeight = h;
    if (m_cellType == kAreaReview) {
        labelHeight = std::min(h, kAreaTextCap);
        // This kind never folds, yet a reused row may still carry the button from another kind.
        m_parts.hideFoldButton();
        m_contentLabel->setText(item.text);
    } else {
        // The button belongs to the row's own parts, so a strong pointer in its action would make
        // the row keep itself alive.
        std::weak_ptr<CommentDetailTableViewCell> weak = self;
        labelHeight = m_parts.placeFoldButton(*content, h, kFoldHeight, m_isClosed, [weak] {
            if (auto row = weak.lock()) row->closeContentLabel();
        });
        m_contentLabel->setAttributedText(TJFootMarkCell::attributedText(item.text));
    }
    m_contentLabel->setTextColor(m_cellType == kHomepagePost ? DefaultColor::defaultTextColor() : ui::Color::black());
    m_contentLabel->setFrame(ui::Rect{m, y, textWidth, labelHeight});
    content->addSubview(m_contentLabel);
    // Must follow the adding of the text label, which could otherwise cover the button and hide
    // it.
    m_parts.bringFoldButtonToFront(*content);
    setNeedsLayout();
}

void CommentDetailTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewCell::layoutSubviews();
    // The height may differ from the one fill saw, so the parts are laid out again from the
    // current bounds.
    m_parts.layout(bounds().size.height, m_isExist);
}

void CommentDetailTableViewCell::setAttentionBtnHidden()
{
    kMainQueue.check();
    m_parts.setAttentionBtnHidden();
}

void CommentDetailTableViewCell::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    kMainQueue.check();
    m_parts.addBookName(bookName, chapterTitle);
}

void CommentDetailTableViewCell::closeContentLabel()
{
    kMainQueue.check();
    // Flipped before the owner is told, so the owner receives the new state: a tap on a folded row
    // reports false. The owner has to remember it per item, since this flag belongs to the row and
    // is overwritten on reuse.
    m_isClosed = !m_isClosed;
    m_parts.showFolded(m_isClosed);
    if (auto owner = m_delegate.lock()) owner->closeBtnClicked(m_isClosed, m_indexPath);
}

void CommentDetailTableViewCell::praiseBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->praiseTheCommentAtindexPath(m_indexPath);
}

void CommentDetailTableViewCell::stepBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->stepOnCommentAtindexPath(m_indexPath);
}

void CommentDetailTableViewCell::answerBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->answerUpStairsAtIndexPath(m_indexPath);
}

void CommentDetailTableViewCell::jumpToPersonalViewController()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->gotoPersonalIndexPageAtIndexPath(m_indexPath);
}

// True asks the owner to follow the reader and false to stop following; the row changes no state
// of its own. Without a living owner the tap has no effect.
void CommentDetailTableViewCell::attentionTheReader(bool selected)
{
    kMainQueue.check();
    auto owner = m_delegate.lock();
    if (!owner) return;
    if (selected)
        owner->attentionReaderAtIndexPath(m_indexPath);
    else
        owner->cancelAttentionReaderAtIndexPath(m_indexPath);
}
