#include "frame/comment/TJFootMarkCell.h"

#include "core/model/QMBaseModel.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>

namespace {

std::int64_t integerOf(const std::string& text)
{
    return ns::integerValueOfText(text);
}

} // namespace

TJFootMarkCell::TJFootMarkCell(std::string reuseIdentifier)
    : TJBaseCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<TJFootMarkCell> TJFootMarkCell::create(std::string reuseIdentifier)
{
    return std::make_shared<TJFootMarkCell>(std::move(reuseIdentifier));
}

double TJFootMarkCell::textWidth()
{
    return layout::screenWidth() - (layout::isPad() ? 50 : 30);
}

double TJFootMarkCell::measureTextHeight(const std::string& text)
{
    return QMHandle::getSizeWithTitle(text, ui::Size{textWidth(), 0}, 1, static_cast<unsigned>(kFontSize)).height;
}

text::AttributedString TJFootMarkCell::attributedText(const std::string& text)
{
    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(kFontSize);
    text::ParagraphStyle paragraph;
    paragraph.maximumLineHeight = kMaximumLineHeight;
    paragraph.lineBreakMode = text::LineBreakMode::TruncatingTail;
    attributes.paragraphStyle = paragraph;
    return text::AttributedString(text, attributes);
}

void TJFootMarkCell::refreshCellWithModel(const QMBaseModel& model, unsigned long /*topBtnType*/,
                                          const std::optional<std::string>& date, const std::string& contentString,
                                          const std::string& praise, const std::string& step,
                                          unsigned long shareBtnType, bool like, bool unlike,
                                          const std::string& reviewAmountString, const ui::IndexPath& indexPath)
{
    m_indexPath = indexPath;
    const double w = layout::screenWidth();
    const auto& content = contentView();

    // The header always has the follow kind; it hides the button on the reader's own items.
    if (!m_personalView) {
        m_personalView = QMPersonalView::loadFromNib();
        if (!m_personalView) m_personalView = std::make_shared<QMPersonalView>();
        ui::Rect frame = m_personalView->frame();
        frame.size.width = w;
        m_personalView->setFrame(frame);
        m_personalView->setDelegate(std::dynamic_pointer_cast<TJFootMarkCell>(shared_from_this()));
    }
    m_personalView->refreshViewWith(model, QMPersonalView::kButtonFollow, date);
    content->addSubview(m_personalView);

    ui::Rect headerFrame = m_personalView->frame();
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

    if (!m_actionView) {
        m_actionView = QMBtnActionView::create();
        m_actionView->setDelegate(std::dynamic_pointer_cast<TJFootMarkCell>(shared_from_this()));
    }
    ui::Rect barFrame = m_actionView->frame();
    barFrame.origin.y = bounds().size.height - QMBtnActionView::kHeight;
    m_actionView->setFrame(barFrame);
    m_actionView->refreshViewWithPraise(integerOf(praise), integerOf(step), shareBtnType, like, unlike,
                                        integerOf(reviewAmountString));
    content->addSubview(m_actionView);

    m_csize = ui::Size{textWidth(), measureTextHeight(contentString)};
    if (!layout::isPad()) onlyIphoneThisWay();

    if (!m_contentLabel) {
        m_contentLabel = ui::Label::create();
        m_contentLabel->setNumberOfLines(0);
        m_contentLabel->setUserInteractionEnabled(false);
    }
    m_contentLabel->setTextColor(ui::Color::black());
    m_contentLabel->setAttributedText(attributedText(contentString));
    m_contentLabel->setFrame(ui::Rect{layout::isPad() ? TJBaseCell::kPadSideMargin : TJBaseCell::kPhoneSideMargin,
                                      headerFrame.maxY() + kTextTopGap, textWidth(), m_csize.height});
    content->addSubview(m_contentLabel);
    if (m_closeBtn && !m_closeBtn->isHidden()) content->bringSubviewToFront(m_closeBtn);
    setNeedsLayout();
}

void TJFootMarkCell::onlyIphoneThisWay()
{
    if (m_csize.height > kFoldHeight) {
        if (!m_closeBtn) {
            m_closeBtn = ui::Button::create(ui::Rect{0, 0, kFoldButtonSize, kFoldButtonSize});
            // The picture sits in the left half, 15 pt clear of the right edge.
            m_closeBtn->contentEdgeInsets = ui::EdgeInsets{0, 0, 0, 15};
            m_closeBtn->setAccessibilityIdentifier("closeBtn");
            std::weak_ptr<TJFootMarkCell> weak = std::dynamic_pointer_cast<TJFootMarkCell>(shared_from_this());
            m_closeBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
                if (auto self = weak.lock()) self->closeContentLabel();
            });
        }
        m_closeBtn->setHidden(false);
        contentView()->addSubview(m_closeBtn);
    } else if (m_closeBtn) {
        m_closeBtn->setHidden(true);
    }
    if (m_isClosed) {
        if (m_csize.height > kFoldHeight) {
            m_csize.height = kFoldHeight;
            m_closeBtn->setImage(QMCommunityIcons::imageNamed(kOpenImageName));
        }
    } else if (m_closeBtn) {
        m_closeBtn->setImage(QMCommunityIcons::imageNamed(kPutAwayImageName));
    }
}

void TJFootMarkCell::layoutSubviews()
{
    TJBaseCell::layoutSubviews();
    const double height = bounds().size.height;
    if (m_personalView) {
        ui::Rect frame = m_personalView->frame();
        frame.origin.y = m_isExist ? kStripHeight : 0;
        m_personalView->setFrame(frame);
    }
    if (m_actionView) {
        ui::Rect frame = m_actionView->frame();
        frame.origin.y = height - QMBtnActionView::kHeight;
        m_actionView->setFrame(frame);
    }
    if (m_closeBtn)
        m_closeBtn->setCenter(ui::Point{layout::screenWidth() - layout::sideMargin(), height - QMBtnActionView::kHeight - 17.5});
}

void TJFootMarkCell::setAttentionBtnHidden()
{
    if (m_personalView) m_personalView->setAttentionBtnHidden();
}

void TJFootMarkCell::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    if (m_personalView) m_personalView->addBookName(bookName, chapterTitle);
}

void TJFootMarkCell::closeContentLabel()
{
    // The owner records the new state and reloads the row; the next fill applies it.
    m_isClosed = !m_isClosed;
    if (m_closeBtn) m_closeBtn->setImage(QMCommunityIcons::imageNamed(m_isClosed ? kOpenImageName : kPutAwayImageName));
    if (auto owner = m_delegate.lock()) owner->closeBtnFootMarkClicked(m_isClosed, m_indexPath);
}

void TJFootMarkCell::praiseBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->praiseTheFootMarkAtindexPath(m_indexPath);
}

void TJFootMarkCell::stepBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->stepOnFootMarkAtindexPath(m_indexPath);
}

void TJFootMarkCell::answerBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->answerUpStairsFootMarkAtIndexPath(m_indexPath);
}

void TJFootMarkCell::shareBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->shareSomeThingToWXAtIndexPath(m_indexPath);
}

void TJFootMarkCell::jumpToPersonalViewController()
{
    if (auto owner = m_delegate.lock()) owner->gotoPersonalIndexPageFootMarkAtIndexPath(m_indexPath);
}

void TJFootMarkCell::attentionTheReader(bool selected)
{
    auto owner = m_delegate.lock();
    if (!owner) return;
    if (selected)
        owner->attentionReaderFootMarkAtIndexPath(m_indexPath);
    else
        owner->cancelAttentionReaderFootMarkAtIndexPath(m_indexPath);
}
