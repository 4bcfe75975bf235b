/*
 * Adds a white panel, a fold arrow and a tap button to the base header. The base class keeps the
 * title and the top band, while this class supplies the title's frame and hangs the arrow on its
 * end. The fold state is not stored here: the caller passes it in with each refresh or animation.
 */
#include "library/shelf/TJEventTableHeaderView.h"

#include "frame/kit/ScreenLayout.h"
#include "library/shelf/TJShelfImages.h"

#include <algorithm>

namespace {

constexpr double kPanelTop = 10;
constexpr double kPanelBottom = 0.5;
constexpr double kEventTitleHeight = 15;
constexpr double kTitleMaxWidth = 200;

} // namespace

TJEventTableHeaderView::TJEventTableHeaderView(std::string reuseIdentifier)
    : TJTableHeaderView(std::move(reuseIdentifier))
{
    backView = ui::View::create();
    backView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(backView);
    // The title lies on the panel, so the panel goes under it.
    contentView()->bringSubviewToFront(titleLabel);
    arrowImageView = ui::ImageView::create(TJShelfImages::imageNamed(kPutAwayImageName));
    contentView()->addSubview(arrowImageView);
    // Added last so that it lies above the panel, title and arrow and receives the taps.
    backButton = ui::Button::create();
    backButton->setAccessibilityIdentifier("recommend_fold");
    contentView()->addSubview(backButton);
}

sig::Signal<std::shared_ptr<ui::Control>> TJEventTableHeaderView::clickSignal()
{
    kMainQueue.check();
    // The signal is kept after the first call, so later callers share it instead of adding another
    // one to the button.
    if (!m_clickSignal) m_clickSignal = backButton->signalForControlEvents(ui::ControlEventTouchUpInside);
    return *m_clickSignal;
}

void TJEventTableHeaderView::refreshHeaderViewWithTopColor(std::optional<ui::Color> topColor, const std::string& title,
                                                          bool arrowState)
{
    kMainQueue.check();
    TJTableHeaderView::refreshHeaderViewWithTopColor(topColor, title);
    arrowImageView->setImage(TJShelfImages::imageNamed(arrowState ? kPutAwayImageName : kOpenImageName));
    // A new title may have another width, and the arrow's position follows the title's right edge.
    setNeedsLayout();
}

void TJEventTableHeaderView::appendAnimationWithState(bool state)
{
    kMainQueue.check();
    // The block holds the arrow view itself and not this header, so it stays valid if the header
    // goes away first.
    auto arrow = arrowImageView;
    ui::View::animate(0.25, [arrow, state] {
        arrow->setImage(TJShelfImages::imageNamed(state ? kPutAwayImageName : kOpenImageName));
    });
}

ui::Rect TJEventTableHeaderView::titleFrame(ui::Size content) const
{
    const double left = layout::sideMargin();
    const double width = std::min(kTitleMaxWidth, titleLabel->sizeThatFits({kTitleMaxWidth, kEventTitleHeight}).width);
    const double panelHeight = std::max(0.0, content.height - kPanelTop - kPanelBottom);
    // Centres the title in the panel and not in the whole header: content 50.5 high gives a panel
    // of 40 and a title top of 10 + (40 - 15) / 2 = 22.5.
    return {left, kPanelTop + (panelHeight - kEventTitleHeight) / 2, width, kEventTitleHeight};
}

void TJEventTableHeaderView::layoutSubviews()
{
    kMainQueue.check();
    TJTableHeaderView::layoutSubviews();
    const ui::Size content = contentView()->bounds().size;
    const ui::Rect panel{0, kPanelTop, content.width, std::max(0.0, content.height - kPanelTop - kPanelBottom)};
    backView->setFrame(panel);
    backButton->setFrame({0, panel.minY() + kPanelTop, content.width, std::max(0.0, panel.height() - kPanelTop)});
    // Read after the base pass, since this class does not set the title's frame itself. With a
    // title top of 22.5 the middle is 30, which puts the 17-high arrow at 21.5.
    const ui::Rect title = titleLabel->frame();
    arrowImageView->setFrame({title.maxX() + 10, title.midY() - kArrowSide / 2, kArrowSide, kArrowSide});
}
