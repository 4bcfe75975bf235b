#include "community/QMPostBarTableViewCell.h"

#include "core/util/QMSafeString.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "reader/comments/QMTsukkomi.h"

QMPostBarTableViewCell::QMPostBarTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<QMPostBarTableViewCell> QMPostBarTableViewCell::create(std::string reuseIdentifier)
{
    return std::make_shared<QMPostBarTableViewCell>(std::move(reuseIdentifier));
}

double QMPostBarTableViewCell::measureTextHeight(const std::string& text)
{
    // The same measure as every community row: 15 pt at the screen width less the margins.
    return TJFootMarkCell::measureTextHeight(text);
}

void QMPostBarTableViewCell::refreshCellWithModel(const QMTsukkomi& model, const ui::IndexPath& indexPath)
{
    m_indexPath = indexPath;
    const double w = layout::screenWidth();
    const auto& content = contentView();

    if (!m_personalView) {
        m_personalView = QMPersonalView::loadFromNib();
        if (!m_personalView) m_personalView = std::make_shared<QMPersonalView>();
        m_personalView->setDelegate(std::dynamic_pointer_cast<QMPostBarTableViewCell>(shared_from_this()));
    }
    ui::Rect headerFrame = m_personalView->frame();
    headerFrame.size.width = w;
    m_personalView->setFrame(headerFrame);
    static const QMBaseModel kNobody(nlohmann::json::object());
    m_personalView->refreshViewWith(model.reader ? *model.reader : kNobody, QMPersonalView::kButtonFollow, model.ctime);
    content->addSubview(m_personalView);

    if (!m_actionView) {
        m_actionView = QMBtnActionView::create();
        m_actionView->setDelegate(std::dynamic_pointer_cast<QMPostBarTableViewCell>(shared_from_this()));
    }
    ui::Rect barFrame = m_actionView->frame();
    barFrame.origin.y = bounds().size.height - QMBtnActionView::kHeight;
    m_actionView->setFrame(barFrame);
    m_actionView->refreshViewWithPraise(model.like_amount, model.unlike_amount, QMBtnActionView::kShareType, model.is_like,
                                        model.is_unlike, 0);
    content->addSubview(m_actionView);

    const std::string text = QMSafeString(model.tsukkomi_content);
    if (!m_contentLabel) {
        m_contentLabel = ui::Label::create();
        m_contentLabel->setNumberOfLines(0);
        m_contentLabel->setUserInteractionEnabled(false);
    }
    m_contentLabel->setText(text);
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    m_contentLabel->setFrame(ui::Rect{layout::isPad() ? 25.0 : 15.0, m_isExist ? kTextTop : kFirstTextTop,
                                      TJFootMarkCell::textWidth(), measureTextHeight(text)});
    content->addSubview(m_contentLabel);

    if (m_isExist) {
        if (!m_topView) {
            m_topView = ui::View::create(ui::Rect{0, 0, w, kStripHeight});
            m_topView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
            auto line = ui::View::create(ui::Rect{0, 9.5, w, 0.5});
            line->setBackgroundColor(DefaultColor::defaultLineColor());
            m_topView->addSubview(line);
        }
        content->addSubview(m_topView);
        headerFrame.origin.y = kStripHeight;
    } else {
        if (m_topView) m_topView->removeFromSuperview();
        headerFrame.origin.y = 0;
    }
    m_personalView->setFrame(headerFrame);
    setNeedsLayout();
}

void QMPostBarTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    if (m_personalView) {
        ui::Rect frame = m_personalView->frame();
        frame.origin.y = m_isExist ? kStripHeight : 0;
        m_personalView->setFrame(frame);
    }
    if (m_actionView) {
        ui::Rect frame = m_actionView->frame();
        frame.origin.y = bounds().size.height - QMBtnActionView::kHeight;
        m_actionView->setFrame(frame);
    }
}

void QMPostBarTableViewCell::setAttentionBtnHidden()
{
    if (m_personalView) m_personalView->setAttentionBtnHidden();
}

void QMPostBarTableViewCell::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    if (m_personalView) m_personalView->addBookName(bookName, chapterTitle);
}

void QMPostBarTableViewCell::praiseBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->praiseTheTsukkomiAtindexPath(m_indexPath);
}

void QMPostBarTableViewCell::stepBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->stepOnTsukkomiAtindexPath(m_indexPath);
}

void QMPostBarTableViewCell::shareBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->shareToOtherAPPAtIndexPath(m_indexPath);
}

void QMPostBarTableViewCell::attentionTheReader(bool selected)
{
    auto owner = m_delegate.lock();
    if (!owner) return;
    if (selected)
        owner->attentionTsukkomiReaderAtIndexPath(m_indexPath);
    else
        owner->cancelAttentionTsukkomiReaderAtIndexPath(m_indexPath);
}

void QMPostBarTableViewCell::jumpToPersonalViewController()
{
    if (auto owner = m_delegate.lock()) owner->gotoTsukkomiPersonalIndexPageAtIndexPath(m_indexPath);
}
