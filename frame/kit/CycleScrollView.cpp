/*
 * Lays picture buttons side by side in a paging scroll view and moves its offset along them, by
 * timer or by finger. The offset is the record of the current page: a timer step and the end of a
 * swipe both divide it by the width and pass the page to the dots. The scroll view is made in
 * create() and not in the constructor, and setImageArray() needs it. Starting, stopping and
 * dragging all work on the same timer by moving its fire date.
 */
#include "frame/kit/CycleScrollView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/NSTimerAddition.h"
#include "frame/kit/TJImageCache.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/base/Image.h"

#include <cmath>

std::shared_ptr<CycleScrollView> CycleScrollView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto carousel = std::make_shared<CycleScrollView>(Key{}, frame);
    // A view joins the tree only once it is owned, so the scroll view goes in here.
    auto& scrollView = carousel->scrollView;
    scrollView = ui::ScrollView::create(carousel->bounds());
    // The carousel owns the scroll view, so the link back is weak; a strong one would keep both
    // alive for good.
    scrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(carousel));
    scrollView->setContentOffset({0, 0});
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    carousel->addSubview(scrollView);
    return carousel;
}

std::shared_ptr<CycleScrollView> CycleScrollView::create(ui::Rect frame, double animationDuration)
{
    kMainQueue.check();
    auto carousel = create(frame);
    // Only stores the period; nothing moves until startAnimating() reads it.
    carousel->animationDuration = animationDuration;
    return carousel;
}

CycleScrollView::CycleScrollView(Key, ui::Rect frame)
    : ui::View(frame)
{
}

CycleScrollView::~CycleScrollView()
{
    // The loop would otherwise keep a timer that has nothing left to move.
    if (animationTimer) animationTimer->invalidate();
}

void CycleScrollView::setImageArray(std::vector<std::string> imageArray)
{
    kMainQueue.check();
    m_imageArray = std::move(imageArray);
    configContentViews();
}

void CycleScrollView::configContentViews()
{
    kMainQueue.check();
    // A local list, because removing a page changes the scroll view's own children during the
    // loop.
    auto pages = scrollView->subviews();
    for (auto& page : pages) page->removeFromSuperview();

    const double width = bounds().size.width;
    const double height = bounds().size.height;
    auto placeholder = ui::Image::imageNamed(kPlaceholderImageName);
    std::weak_ptr<CycleScrollView> weakSelf = std::static_pointer_cast<CycleScrollView>(shared_from_this());
    for (size_t i = 0; i < m_imageArray.size(); ++i) {
        auto page = ui::Button::create({static_cast<double>(i) * width, 0, width, height});
        TJImageCache::tj_setBackgroundImageWithURL(page, m_imageArray[i], ui::ControlStateNormal, placeholder);
        page->addTarget(weakSelf, ui::ControlEventTouchUpInside, [weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->contentViewTapAction(static_cast<ui::Button&>(sender));
        });
        // The tag carries the page index to contentViewTapAction(), which subtracts the base
        // again: the third picture gets 102 and is reported as 2.
        page->setTag(kPageTagBase + static_cast<int>(i));
        page->adjustsImageWhenHighlighted = false;
        scrollView->addSubview(page);
    }
    // With three pages of width 320 the content is 960 wide, so the last page rests at offset 640.
    scrollView->setContentSize({width * static_cast<double>(m_imageArray.size()), height});

    if (pageControl) pageControl->removeFromSuperview();
    pageControl = ui::PageControl::create(
        {0, height - kPageControlHeight, ns::Device::current().screenWidth(), kPageControlHeight});
    pageControl->setBackgroundColor(ui::Color::clear());
    pageControl->currentPageIndicatorTintColor = DefaultColor::defaultGreenColor();
    pageControl->pageIndicatorTintColor = ui::Color::white(1, 0.5);
    pageControl->setNumberOfPages(static_cast<int>(m_imageArray.size()));
    pageControl->setCurrentPage(0);
    // The dots go on the carousel and not in the scroll view, so they stay put while the pages
    // move under them.
    addSubview(pageControl);
}

void CycleScrollView::startAnimating()
{
    kMainQueue.check();
    if (animationDuration > 0 && !animationTimer) {
        std::weak_ptr<CycleScrollView> weakSelf = std::static_pointer_cast<CycleScrollView>(shared_from_this());
        animationTimer = ns::Timer::scheduledTimer(animationDuration, ns::Repeats::Yes, [weakSelf](ns::Timer& timer) {
            if (auto self = weakSelf.lock())
                self->animationTimerDidFired(timer);
            else
                timer.invalidate();
        });
        // The resume below replaces this pause at once, so a first start and a later one both wait
        // a full period.
        NSTimerAddition::pauseTimer(*animationTimer);
    }
    if (animationTimer) NSTimerAddition::resumeTimerAfterTimeInterval(*animationTimer, animationDuration);
}

void CycleScrollView::stopAniamting()
{
    kMainQueue.check();
    // Paused and not invalidated: NSTimerAddition ignores an invalid timer, so a later start could
    // not revive it.
    if (animationTimer) NSTimerAddition::pauseTimer(*animationTimer);
}

void CycleScrollView::animationTimerDidFired(ns::Timer&)
{
    kMainQueue.check();
    const double width = bounds().size.width;
    const auto pages = static_cast<double>(m_imageArray.size());
    // No pages or no width: there is nowhere to go.
    if (pages < 1 || width <= 0) return;
    const double x = scrollView->contentOffset().x;
    // At or past the last page, as when a shorter list was set while the offset stayed, it jumps
    // to the first without animation. A single page takes this branch too.
    if (x >= width * (pages - 1)) {
        scrollView->setContentOffset({0, 0}, false);
        if (pageControl) pageControl->setCurrentPage(0);
        return;
    }
    // Counts from the page whose left edge was last passed. With width 320, offset 0 leads to page
    // 1 at 320, and an offset of 400 between pages gives 1 + 1, so page 2 at 640.
    const double next = std::trunc(x / width) + 1;
    scrollView->setContentOffset({next * width, 0}, true);
    if (pageControl) pageControl->setCurrentPage(static_cast<int>(next));
}

void CycleScrollView::contentViewTapAction(ui::Button& sender)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->didSelectedAtIndex(static_cast<long>(sender.tag()) - kPageTagBase);
}

void CycleScrollView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    kMainQueue.check();
    if (animationTimer) NSTimerAddition::pauseTimer(*animationTimer);
}

void CycleScrollView::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    kMainQueue.check();
    if (animationTimer) NSTimerAddition::resumeTimerAfterTimeInterval(*animationTimer, animationDuration);
}

void CycleScrollView::scrollViewDidEndDecelerating(ui::ScrollView& view)
{
    kMainQueue.check();
    const double width = bounds().size.width;
    // The division below needs a positive width, and before the first configContentViews() there
    // are no dots to set.
    if (width <= 0 || !pageControl) return;
    pageControl->setCurrentPage(static_cast<int>(std::trunc(view.contentOffset().x / width)));
}
