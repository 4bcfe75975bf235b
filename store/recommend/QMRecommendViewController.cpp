/*
 * Builds the title bar and the paging view, then keeps the scroll offset, the bar's indicator and
 * the pages' loading in step. The offset is the sole record of the page on show, and
 * currentIndex() derives the index from it. Segment taps, finished swipes, direct calls and the
 * retry panel all end in checkIsNeedRequestAgainWithIndex(), which asks a page to load while it
 * has no rows. Titles, pages and offsets share one order, so index i means the same page
 * everywhere.
 */
#include "store/recommend/QMRecommendViewController.h"

#include "platform/foundation/Device.h"

#include <cmath>

const std::vector<std::string>& QMRecommendViewController::headerTitles()
{
    kMainQueue.check();
    static const std::vector<std::string> titles = {"精选", "男频", "同人"};
    return titles;
}

void QMRecommendViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    const auto& device = ns::Device::current();
    const double width = device.screenWidth();
    const double pageHeight = device.screenHeight() - kTitleBarTop - kTabBarHeight - kTitleBarHeight;
    // The controller must already be owned by a shared_ptr here. Both views it owns get it back as
    // a weak delegate, which avoids an ownership cycle.
    auto self = std::static_pointer_cast<QMRecommendViewController>(shared_from_this());

    headerView = std::make_shared<QMSameCategoryHeaderView>(ui::Rect{0, kTitleBarTop, width, kTitleBarHeight});
    headerView->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    headerView->sdelegate = std::weak_ptr<SelectBtnDelegate>(self);
    view()->addSubview(headerView);
    headerView->transferArray(headerTitles());

    scrollView = ui::ScrollView::create({0, kTitleBarTop + kTitleBarHeight, width, pageHeight});
    scrollView->setPagingEnabled(true);
    scrollView->setBounces(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    scrollView->setAccessibilityIdentifier("recommend_pages");
    scrollView->setContentSize({width * 3, pageHeight});
    view()->addSubview(scrollView);

    const std::vector<std::shared_ptr<QMRecommendBaseController>> pages = {
        std::make_shared<QMPerfectViewController>(), std::make_shared<QMMaleChannelViewController>(),
        std::make_shared<QMFemaleChannelViewController>()};
    // Entry i is the type of pages[i], and both follow headerTitles(). Reordering one list means
    // reordering all three, and a fourth page also needs a wider content size than width * 3.
    const std::int64_t types[] = {QMRecommendBaseController::kFeaturedType, QMRecommendBaseController::kMaleType,
                                  QMRecommendBaseController::kFanFictionType};
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto& page = pages[i];
        // The type is set before the first view() call below, so whatever a page does while making
        // its view can already read it.
        page->setUrlTYpe(types[i]);
        addChildViewController(page);
        page->view()->setFrame({static_cast<double>(i) * width, 0, width, pageHeight});
        scrollView->addSubview(page->view());
        vcArray.push_back(page);
    }
}

int QMRecommendViewController::currentIndex() const
{
    kMainQueue.check();
    const double width = ns::Device::current().screenWidth();
    if (!scrollView || width <= 0) return 0;
    // Rounds to the nearest page: at a width of 375, an offset of 560 gives 1 and 570 gives 2.
    return static_cast<int>(std::lround(scrollView->contentOffset().x / width));
}

void QMRecommendViewController::adjustCurrentVCOrderWithIndex(int index)
{
    kMainQueue.check();
    // vcArray stays empty until viewDidLoad() has made both views, so this test also keeps an
    // early call away from null pointers.
    if (index < 0 || index >= static_cast<int>(vcArray.size())) return;
    scrollView->setContentOffset({index * ns::Device::current().screenWidth(), 0}, false);
    headerView->updateMoveViewFrameWithIndex(index, true);
    checkIsNeedRequestAgainWithIndex(index);
}

void QMRecommendViewController::selectBtn(const std::shared_ptr<ui::Button>& button)
{
    kMainQueue.check();
    if (!button) return;
    const int index = button->tag() - QMSameCategoryHeaderView::kButtonTagBase;
    if (index < 0 || index >= static_cast<int>(vcArray.size())) return;
    // Unlike adjustCurrentVCOrderWithIndex(), a segment tap leaves the indicator alone here.
    scrollView->setContentOffset({index * ns::Device::current().screenWidth(), 0}, false);
    checkIsNeedRequestAgainWithIndex(index);
}

void QMRecommendViewController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    kMainQueue.check();
    const int index = currentIndex();
    headerView->updateMoveViewFrameWithIndex(index, true);
    checkIsNeedRequestAgainWithIndex(index);
}

void QMRecommendViewController::checkIsNeedRequestAgainWithIndex(int index)
{
    kMainQueue.check();
    if (index < 0 || index >= static_cast<int>(vcArray.size())) return;
    const auto& page = vcArray[static_cast<size_t>(index)];
    // A page whose load brought no rows is asked again the next time it is shown.
    if (!page->dataArray.empty()) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    page->loadPage([weak] {
        if (auto self = std::static_pointer_cast<QMRecommendViewController>(weak.lock())) self->setFailedViewHidden(true);
    });
}

void QMRecommendViewController::requestAgain()
{
    kMainQueue.check();
    setFailedViewHidden(false);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    failedView()->clickedRefreshAgain([weak] {
        // The index is read at the tap, not when the panel appears, because the user may have
        // changed page in between.
        if (auto self = std::static_pointer_cast<QMRecommendViewController>(weak.lock()))
            self->checkIsNeedRequestAgainWithIndex(self->currentIndex());
    });
}
