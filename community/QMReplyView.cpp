/*
 * Stacks the reply lines, and a button for further ones, from a running offset that ends up as the
 * box's height. Setting the data only stores it; refreshView must follow to show it. Each refresh
 * discards the old lines and makes new ones, while the frame image and the button are created once
 * and kept. Taps on a line arrive here through the line's delegate and are handed on to the box's
 * own delegate.
 */
#include "community/QMReplyView.h"

#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"

QMReplyView::QMReplyView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    setClipsToBounds(true);
}

std::shared_ptr<QMReplyView> QMReplyView::create(ui::Rect frame)
{
    kMainQueue.check();
    return std::make_shared<QMReplyView>(frame);
}

void QMReplyView::refreshView()
{
    kMainQueue.check();
    for (const auto& line : m_lines) line->removeFromSuperview();
    m_lines.clear();
    // Taking the button off its superview is also what makes moreBtn() return nothing when the new
    // data needs no button.
    if (m_moreBtn) m_moreBtn->removeFromSuperview();
    m_startY = kTop;

    if (!m_backView) {
        m_backView = std::make_shared<ui::ImageView>(ui::Rect{});
        m_backView->setImage(QMCommunityIcons::replyFrameImage());
        m_backView->setUserInteractionEnabled(false);
    }
    addSubview(m_backView);
    // Kept at the back so that the lines and the button draw over the frame image.
    sendSubviewToBack(m_backView);

    const double width = bounds().size.width;
    auto self = std::static_pointer_cast<QMReplyView>(shared_from_this());
    for (size_t i = 0; i < m_dataArray.size() && i < kShownReplies; ++i) {
        // The line starts with no height and learns it in refreshViewWithmodel, so the offset may
        // be advanced only after that call. The inset of 1 on each side leaves the frame's edges
        // uncovered.
        auto line = QMReplySubView::create(ui::Rect{1, m_startY, width - 2, 0});
        line->setDelegate(std::weak_ptr<QMReplySubViewDelegate>(self));
        addSubview(line);
        line->refreshViewWithmodel(m_dataArray[i]);
        m_startY += line->frame().size.height;
        m_lines.push_back(std::move(line));
    }
    if (m_dataArray.size() > kShownReplies) {
        if (!m_moreBtn) {
            m_moreBtn = ui::Button::create();
            m_moreBtn->setTitle(std::string(kMoreTitle));
            m_moreBtn->setTitleColor(DefaultColor::defaultGreenColor());
            m_moreBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
            m_moreBtn->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::rgb255(232, 241, 230), ui::Size{1, 1}),
                                          ui::ControlStateHighlighted);
            // Weak because the box owns the button, and a strong pointer in its handler would keep
            // the box alive.
            std::weak_ptr<QMReplyView> weak = self;
            m_moreBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
                if (auto box = weak.lock()) box->moreBtnClicked();
            });
        }
        m_moreBtn->setFrame(ui::Rect{1, m_startY, width - 2, kMoreHeight});
        addSubview(m_moreBtn);
        // With three replies whose first two lines are 80 and 60 high, the button starts at 7 + 80
        // + 60 = 147 and ends at 184; the extra point makes the box 185 high.
        m_startY += kMoreHeight + 1;
    }

    ui::Rect frame = this->frame();
    frame.size.height = m_startY;
    setFrame(frame);
    m_backView->setFrame(ui::Rect{0, 0, width, m_startY});
}

void QMReplyView::moreBtnClicked()
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->showMoreReply();
}

void QMReplyView::replyReaderWithModel(const std::shared_ptr<QMReviewComment>& model)
{
    kMainQueue.check();
    if (auto owner = m_delegate.lock()) owner->clickToReply(model);
}
