#include "community/CommentDetailTableViewCell.h"

#include "community/QMBBSModel.h"
#include "core/model/QMBaseModel.h"
#include "core/model/QMReView.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/TJFootMarkCell.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>

namespace {

std::int64_t integerOf(const std::string& text)
{
    return ns::integerValueOfText(text);
}

} // namespace

CommentDetailTableViewCell::CommentDetailTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<CommentDetailTableViewCell> CommentDetailTableViewCell::create(std::string reuseIdentifier)
{
    return std::make_shared<CommentDetailTableViewCell>(std::move(reuseIdentifier));
}

double CommentDetailTableViewCell::textHeight(const std::string& text, unsigned long cellType, bool isClosed)
{
    const double h = TJFootMarkCell::measureTextHeight(text);
    if (cellType == kAreaReview) return std::min(h, kAreaTextCap);
    return isClosed && h > kFoldHeight ? kFoldHeight : h;
}

void CommentDetailTableViewCell::refreshCellWithModel(const QMReView& review, const ui::IndexPath& indexPath)
{
    fill(Item{review.reader.get(), &review.ctime, {}, QMSafeString(review.review_content), false,
              QMSafeString(review.like_amount), QMSafeString(review.unlike_amount), QMSafeString(review.is_like),
              QMSafeString(review.is_unlike), QMSafeString(review.comment_amount)},
         indexPath);
}

void CommentDetailTableViewCell::refreshCellWithModel(const QMBBSModel& post, const ui::IndexPath& indexPath)
{
    fill(Item{post.reader.get(), &post.ctime, QMSafeString(post.bbs_title), QMSafeString(post.bbs_content), true,
              QMSafeString(post.like_amount), QMSafeString(post.unlike_amount), QMSafeString(post.is_like),
              QMSafeString(post.is_unlike), QMSafeString(post.comment_amount)},
         indexPath);
}

void CommentDetailTableViewCell::fill(const Item& item, const ui::IndexPath& indexPath)
{
    m_indexPath = indexPath;
    const double w = layout::screenWidth();
    const double m = layout::sideMargin();
    const double textWidth = TJFootMarkCell::textWidth();
    const auto& content = contentView();
    auto self = std::dynamic_pointer_cast<CommentDetailTableViewCell>(shared_from_this());

    // 1. The header: the author with the follow button.
    if (!m_personalView) {
        m_personalView = QMPersonalView::loadFromNib();
        if (!m_personalView) m_personalView = std::make_shared<QMPersonalView>();
        ui::Rect frame = m_personalView->frame();
        frame.size.width = w;
        m_personalView->setFrame(frame);
        m_personalView->setDelegate(std::weak_ptr<QMPersonalDelegate>(self));
    }
    static const QMBaseModel kNobody(nlohmann::json::object());
    m_personalView->refreshViewWith(item.reader ? *item.reader : kNobody, QMPersonalView::kButtonFollow, *item.ctime);
    content->addSubview(m_personalView);

    // 2. The strip above the header, or none.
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

    // 3. The action bar at the foot.
    if (!m_actionView) {
        m_actionView = QMBtnActionView::create();
        m_actionView->setDelegate(std::weak_ptr<QMBtnActionDelegate>(self));
    }
    ui::Rect barFrame = m_actionView->frame();
    barFrame.origin.y = bounds().size.height - QMBtnActionView::kHeight;
    m_actionView->setFrame(barFrame);
    m_actionView->refreshViewWithPraise(integerOf(item.likes), integerOf(item.unlikes), QMBtnActionView::kReplyType,
                                        integerOf(item.isLike) != 0, integerOf(item.isUnlike) != 0,
                                        integerOf(item.comments));
    content->addSubview(m_actionView);

    // 4 and 5. The title of a post row.
    double y = headerFrame.maxY() + kTextTopGap;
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
        y += titleHeight + kTitleGap;
    } else if (m_titleLabel) {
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
        if (m_closeBtn) m_closeBtn->setHidden(true);
        m_contentLabel->setText(item.text);
    } else {
        if (h > kFoldHeight) {
            if (!m_closeBtn) {
                m_closeBtn = ui::Button::create(ui::Rect{0, 0, kFoldButtonSize, kFoldButtonSize});
                m_closeBtn->contentEdgeInsets = ui::EdgeInsets{0, 0, 0, 15};
                m_closeBtn->setAccessibilityIdentifier("closeBtn");
                std::weak_ptr<CommentDetailTableViewCell> weak = self;
                m_closeBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
                    if (auto row = weak.lock()) row->closeContentLabel();
                });
            }
            m_closeBtn->setHidden(false);
            content->addSubview(m_closeBtn);
        } else if (m_closeBtn) {
            m_closeBtn->setHidden(true);
        }
        if (m_isClosed) {
            if (h > kFoldHeight) {
                m_closeBtn->setImage(QMCommunityIcons::imageNamed(kOpenImageName));
                labelHeight = kFoldHeight;
            }
        } else if (m_closeBtn) {
            m_closeBtn->setImage(QMCommunityIcons::imageNamed(kPutAwayImageName));
        }
        m_contentLabel->setAttributedText(TJFootMarkCell::attributedText(item.text));
    }
    m_contentLabel->setTextColor(m_cellType == kHomepagePost ? DefaultColor::defaultTextColor() : ui::Color::black());
    m_contentLabel->setFrame(ui::Rect{m, y, textWidth, labelHeight});
    content->addSubview(m_contentLabel);
    if (m_closeBtn && !m_closeBtn->isHidden()) content->bringSubviewToFront(m_closeBtn);
    setNeedsLayout();
}

void CommentDetailTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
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
    if (m_closeBtn) m_closeBtn->setCenter(ui::Point{layout::screenWidth() - layout::sideMargin(), height - QMBtnActionView::kHeight - 17.5});
}

void CommentDetailTableViewCell::setAttentionBtnHidden()
{
    if (m_personalView) m_personalView->setAttentionBtnHidden();
}

void CommentDetailTableViewCell::addBookName(const std::string& bookName, const std::string& chapterTitle)
{
    if (m_personalView) m_personalView->addBookName(bookName, chapterTitle);
}

void CommentDetailTableViewCell::closeContentLabel()
{
    m_isClosed = !m_isClosed;
    if (m_closeBtn) m_closeBtn->setImage(QMCommunityIcons::imageNamed(m_isClosed ? kOpenImageName : kPutAwayImageName));
    if (auto owner = m_delegate.lock()) owner->closeBtnClicked(m_isClosed, m_indexPath);
}

void CommentDetailTableViewCell::praiseBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->praiseTheCommentAtindexPath(m_indexPath);
}

void CommentDetailTableViewCell::stepBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->stepOnCommentAtindexPath(m_indexPath);
}

void CommentDetailTableViewCell::answerBtnClick()
{
    if (auto owner = m_delegate.lock()) owner->answerUpStairsAtIndexPath(m_indexPath);
}

void CommentDetailTableViewCell::jumpToPersonalViewController()
{
    if (auto owner = m_delegate.lock()) owner->gotoPersonalIndexPageAtIndexPath(m_indexPath);
}

void CommentDetailTableViewCell::attentionTheReader(bool selected)
{
    auto owner = m_delegate.lock();
    if (!owner) return;
    if (selected)
        owner->attentionReaderAtIndexPath(m_indexPath);
    else
        owner->cancelAttentionReaderAtIndexPath(m_indexPath);
}
