/*
 * Fills one comment row and turns taps on it into calls to the row's owner. A fill stores the
 * index path, has the shared row parts build the header and action bar, then places the text. The
 * strip flag is read both in the fill and in layout, so it has to be set before the fill. Taps
 * come back from the parts and go out with the stored path through a weak pointer, so they do
 * nothing once the owner is gone.
 */
#include "community/QMPostBarTableViewCell.h"

#include "core/model/QMTsukkomi.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"

QMPostBarTableViewCell::QMPostBarTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<QMPostBarTableViewCell> QMPostBarTableViewCell::create(std::string reuseIdentifier)
{
    kMainQueue.check();
    return std::make_shared<QMPostBarTableViewCell>(std::move(reuseIdentifier));
}

double QMPostBarTableViewCell::measureTextHeight(const std::string& text)
{
    kMainQueue.check();
    // The same measure as every community row: 15 pt at the screen width less the margins.
    return TJFootMarkCell::measureTextHeight(text);
}

void QMPostBarTableViewCell::refreshCellWithModel(const QMTsukkomi& model, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Taps report the path of the last fill, so an owner that shifts rows has to refill them for
    // later taps to name the right row.
    m_indexPath = indexPath;
    const auto& content = contentView();
    // The parts get the row itself as the target of their taps. shared_from_this needs a row
    // already held by a shared_ptr, as create() makes it; it throws on one that is not.
    auto self = std::dynamic_pointer_cast<QMPostBarTableViewCell>(shared_from_this());

    m_parts.placeHeader(*content, self, model.reader.get(), model.ctime, m_isExist);
    m_parts.placeActionBar(*content, self, bounds().size.height)
        .refreshViewWithPraise(model.like_amount, model.unlike_amount, QMBtnActionView::kShareType, model.is_like,
                               model.is_unlike, 0);

    const std::string text = QMSafeString(model.tsukkomi_content);
    if (!m_contentLabel) {
        m_contentLabel = ui::Label::create();
        m_contentLabel->setNumberOfLines(0);
        m_contentLabel->setUserInteractionEnabled(false);
    }
    // Text, font and frame are set again on each fill because a reused row still holds those of
    // its previous comment. With the strip the text starts at 78, without it at 68.
    m_contentLabel->setText(text);
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    m_contentLabel->setFrame(ui::Rect{layout::isPad() ? 25.0 : 15.0, m_isExist ? kTextTop : kFirstTextTop,
                                      TJFootMarkCell::textWidth(), measureTextHeight(text)});
    content->addSubview(m_contentLabel);
    setNeedsLayout();
}

// The height may have changed since the fill, so the parts are placed again from the current
// bounds. The text label keeps the frame of the last fill, so a changed strip flag needs a refill
// to move it.
void QMPostBarTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewCell::layoutSubviews();
    m_parts.layout(bounds().size.height, m_isExist);
}

void QMPostBarTableViewCell::setAttentionBtnHidden()
{
    kMainQueue.check();
    m_parts.setAttentionBtnHidden();
}

void QMPostBarTableViewCell::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    kMainQueue.check();
    m_parts.addBookName(bookName, chapterTitle);
}

void QMPostBarTableViewCell::praiseBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->praiseTheTsukkomiAtindexPath(m_indexPath);
}

void QMPostBarTableViewCell::stepBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->stepOnTsukkomiAtindexPath(m_indexPath);
}

void QMPostBarTableViewCell::shareBtnClick()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->shareToOtherAPPAtIndexPath(m_indexPath);
}

void QMPostBarTableViewCell::attentionTheReader(bool selected)
{
    kMainQueue.check();
    auto owner = m_delegate.lock();
    if (!owner) return;
    // The flag picks the request: true asks the owner to follow the reader, false to stop
    // following.
    if (selected)
        owner->attentionTsukkomiReaderAtIndexPath(m_indexPath);
    else
        owner->cancelAttentionTsukkomiReaderAtIndexPath(m_indexPath);
}

void QMPostBarTableViewCell::jumpToPersonalViewController()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->gotoTsukkomiPersonalIndexPageAtIndexPath(m_indexPath);
}
