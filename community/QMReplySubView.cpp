/*
 * Draws one reply and works out how tall it must be. The subviews are made once, on the first
 * fill; later fills only change their text and frames, so a line can be reused for another reply.
 * Each fill goes from top to bottom: name, time beside it, text below, then the line's own height,
 * which the button and hairline finally take. A tap passes the reply of the latest fill to the
 * delegate.
 */
#include "community/QMReplySubView.h"

#include "community/QMReviewComment.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"

QMReplySubView::QMReplySubView(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<QMReplySubView> QMReplySubView::create(ui::Rect frame)
{
    kMainQueue.check();
    return std::make_shared<QMReplySubView>(frame);
}

// Runs from the first fill and not from the constructor, because shared_from_this needs an object
// already held by a shared_ptr. The order of adding is the stacking order: the button goes in
// first, beneath the labels, and the labels refuse touches so that taps on text reach it.
void QMReplySubView::build()
{
    std::weak_ptr<QMReplySubView> weak = std::static_pointer_cast<QMReplySubView>(shared_from_this());
    m_backBtn = ui::Button::create();
    m_backBtn->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::rgb255(246, 251, 245), ui::Size{1, 1}));
    m_backBtn->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::rgb255(232, 241, 230), ui::Size{1, 1}),
                                  ui::ControlStateHighlighted);
    m_backBtn->setAccessibilityIdentifier("reply_line");
    // The line owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and keep the line alive.
    m_backBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->backBtnClicked();
    });
    addSubview(m_backBtn);

    m_nameLabel = ui::Label::create();
    m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_nameLabel->setTextColor(DefaultColor::defaultGreenColor());
    m_nameLabel->setUserInteractionEnabled(false);
    addSubview(m_nameLabel);

    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(9));
    m_timeLabel->setTextColor(DefaultColor::defaultTextColor());
    m_timeLabel->setUserInteractionEnabled(false);
    addSubview(m_timeLabel);

    m_contentLabel = ui::Label::create();
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setUserInteractionEnabled(false);
    addSubview(m_contentLabel);

    m_downline = ui::View::create();
    m_downline->setBackgroundColor(DefaultColor::defaultBoarderColor());
    addSubview(m_downline);
}

void QMReplySubView::refreshViewWithmodel(const std::shared_ptr<QMReviewComment>& model)
{
    kMainQueue.check();
    if (!m_backBtn) build();
    m_model = model;
    // The width must be set before the fill, since every box below is measured from it; only the
    // height is an outcome.
    const double width = bounds().size.width;
    // A null model is drawn from a default reply, which replaces the previous reply's text.
    // m_model is then null too, and a tap passes that null on.
    const QMReviewComment empty;
    const QMReviewComment& reply = model ? *model : empty;

    const std::string time = QMHandle::convertTimeString(reply.ctime);
    const ui::Size timeSize = QMHandle::getSizeWithTitle(time, ui::Size{10000, 11}, 0, 9);

    // The name is as wide as its one line, but no wider than the line leaves beside the
    // time: a longer name ends in "…" within the box, with its time after it.
    const std::string name = reply.replyModel ? QMSafeString(reply.replyModel->reader_name) : std::string();
    // Taken off are the left inset of 10, the gap of 10 before the time, the time itself and 9 at
    // the right. At width 300 with a time 50 wide, the name gets up to 221: it ends at 231 and the
    // time runs from 241 to 291.
    const double room = std::max(0.0, width - 10 - 10 - timeSize.width - 9);
    const double nameWidth = QMHandle::oneLineWidthUpTo(name, room, 13);
    m_nameLabel->setText(name);
    m_nameLabel->setFrame(ui::Rect{10, kNameTop, nameWidth, kNameHeight});

    m_timeLabel->setText(time);
    m_timeLabel->setFrame(ui::Rect{m_nameLabel->frame().maxX() + 10, m_nameLabel->frame().midY() - 11.0 / 2,
                                   timeSize.width, 11});

    const std::string text = reply.replyText();
    const double textWidth = std::max(0.0, width - 18);
    const double textHeight = QMHandle::getSizeWithTitle(text, ui::Size{textWidth, 10000}, 1, 15).height;
    m_contentLabel->setText(text);
    m_contentLabel->setFrame(ui::Rect{9, m_nameLabel->frame().maxY() + kGap, textWidth, textHeight});

    // With text 20 high: the name ends at 30, the text runs from 45 to 65, and the line is 80
    // high.
    const double height = m_contentLabel->frame().maxY() + kGap;
    ui::Rect frame = this->frame();
    frame.size.height = height;
    setFrame(frame);
    m_backBtn->setFrame(ui::Rect{0, 0.5, width, height - 0.5});
    m_downline->setFrame(ui::Rect{0, height - 0.5, width, 0.5});
    // Each fill shows the hairline again, so setLineHidden has to be called after the fill; before
    // the first one it has no effect.
    m_downline->setHidden(false);
}

void QMReplySubView::setLineHidden()
{
    kMainQueue.check();
    if (m_downline) m_downline->setHidden(true);
}

void QMReplySubView::backBtnClicked()
{
    kMainQueue.check();
    // The delegate is held weakly, so a tap after it has gone does nothing.
    if (auto owner = m_delegate.lock()) owner->replyReaderWithModel(m_model);
}
