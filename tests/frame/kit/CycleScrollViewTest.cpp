/*
 * Checks an image carousel that turns its pages on a timer, and the helpers that pause and resume
 * such a timer. Each fixture test starts from a carousel of three 320-point pages with a
 * five-second period, moves time with advance() and then reads the scroll offset and the current
 * dot. The two are read apart because the dot changes at the tick, while the offset arrives only
 * after the animated scroll. Pausing shows as a fire date in the far future, resuming as one
 * counted from now. The last test stands outside the fixture and brings its own clock.
 */
#include "frame/kit/CycleScrollView.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/NSTimerAddition.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Timer.h"
#include "platform/net/Reachability.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingCycleDelegate : public CycleDelegate {
public:
    // Keeps the indexes in call order, so comparing the whole list catches a missing, wrong or
    // repeated call.
    void didSelectedAtIndex(long index) override { selected.push_back(index); }
    std::vector<long> selected;
};

class Carousel : public test::FolvaneTest {
protected:
    Carousel()
    {
        // The carousel is as wide as this screen and sits at its origin, so page i rests at offset
        // 320 * i and window points serve as carousel points.
        ns::Device::current().setScreen(320, 568, 2);
        net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
        carousel = CycleScrollView::create({0, 0, 320, 160}, 5);
        window->addSubview(carousel);
        carousel->setImageArray(addresses(3));
        window->layoutIfNeeded();
    }
    ~Carousel() override
    {
        carousel.reset();
        driver.reset();
        window.reset();
        // The key window is shared by the whole process, so it is cleared lest the next test start
        // with this one's.
        ui::Window::resetKeyWindow();
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    }

    std::vector<std::string> addresses(int count) const
    {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i) list.push_back(server.baseURL() + "/banner/" + std::to_string(i) + ".png");
        return list;
    }
    double offset() const { return carousel->scrollView->contentOffset().x; }
    int page() const { return carousel->pageControl->currentPage(); }
    // Searches the subviews instead of reading carousel->pageControl, so a row of dots left behind
    // by an earlier image list is found too.
    std::vector<std::shared_ptr<ui::PageControl>> pageControls() const
    {
        std::vector<std::shared_ptr<ui::PageControl>> found;
        for (auto& view : carousel->subviews())
            if (auto dots = std::dynamic_pointer_cast<ui::PageControl>(view)) found.push_back(dots);
        return found;
    }

    // Declared ahead of the views: the constructor body already needs baseURL(), and members are
    // destroyed in reverse order, so the server outlives them.
    test::FakeBookServer server;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<render::UIDriver> driver;
    std::shared_ptr<CycleScrollView> carousel;
};

} // namespace

TEST_F(Carousel, BuildsOnePageButtonPerAddressAndTheDots)
{
    const auto& pages = carousel->scrollView->subviews();
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto button = std::dynamic_pointer_cast<ui::Button>(pages[i]);
        ASSERT_TRUE(button);
        // Tags are the page index plus 100, which is why viewWithTag(101) finds the second page in
        // the next test.
        EXPECT_EQ(button->tag(), 100 + i);
        EXPECT_EQ(button->frame(), (ui::Rect{320.0 * i, 0, 320, 160}));
        EXPECT_FALSE(button->adjustsImageWhenHighlighted);
    }
    EXPECT_EQ(carousel->scrollView->contentSize(), (ui::Size{960, 160}));
    EXPECT_TRUE(carousel->scrollView->isPagingEnabled());
    EXPECT_FALSE(carousel->scrollView->showsHorizontalScrollIndicator());

    auto dots = carousel->pageControl;
    // The dots fill the bottom 20 points of the 160-point carousel, hence y = 140.
    EXPECT_EQ(dots->frame(), (ui::Rect{0, 140, 320, 20}));
    EXPECT_EQ(dots->numberOfPages(), 3);
    EXPECT_EQ(dots->currentPage(), 0);
    EXPECT_EQ(dots->currentPageIndicatorTintColor, DefaultColor::defaultGreenColor());
    EXPECT_EQ(dots->pageIndicatorTintColor, ui::Color::white(1, 0.5));
    EXPECT_EQ(carousel->subviews().back(), dots) << "the dots lie on top of the pages";
}

TEST_F(Carousel, PagesShowThePlaceholderThenTheirPicture)
{
    server.route("banner/1.png", test::FakeAnswer::raw(ui::Image::solidColor(ui::Color::rgba(1, 0, 0), {4, 4})->pngData().value())
                                     .withContentType("image/png"));
    auto second = std::dynamic_pointer_cast<ui::Button>(carousel->scrollView->viewWithTag(101));
    ASSERT_TRUE(second);
    // The fixture set its list before the route above existed, so the list is set again to ask for
    // the picture. The button is then looked up afresh, as the one found earlier may have been
    // replaced.
    carousel->setImageArray(addresses(3));
    second = std::dynamic_pointer_cast<ui::Button>(carousel->scrollView->viewWithTag(101));
    auto background = second->backgroundImageForState(ui::ControlStateNormal);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->name(), "general_image");
    // Asks for an image as well as another name, so a button with no background does not count as
    // loaded.
    runUntil([&] {
        auto image = second->backgroundImageForState(ui::ControlStateNormal);
        return image && image->name() != "general_image";
    });
}

TEST_F(Carousel, AdvancesEveryPeriodAndJumpsBackFromTheLastPage)
{
    carousel->startAnimating();
    advance(4.9);
    EXPECT_EQ(offset(), 0);

    advance(0.1);
    EXPECT_EQ(page(), 1) << "the dots move with the tick";
    advance(0.5); // the animated scroll
    EXPECT_EQ(offset(), 320);

    // Time stands at 5.5 s here, so these two steps reach 11 s and pass the tick due at 10 s. The
    // 4.5 s and 0.5 s further down reach 16 s and pass the one due at 15 s.
    advance(5);
    advance(0.5);
    EXPECT_EQ(offset(), 640);
    EXPECT_EQ(page(), 2);

    // From the last page the next tick jumps to the first without animation.
    advance(4.5);
    advance(0.5);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(carousel->scrollView->hasAnimations());
}

TEST_F(Carousel, ATickBetweenPagesGoesToTheNextWholePage)
{
    carousel->startAnimating();
    // The tick must aim at the next page boundary, 320, and not add a page width to where it
    // stands, which would give 420.
    carousel->scrollView->setContentOffset({100, 0});
    advance(5);
    advance(0.5);
    EXPECT_EQ(offset(), 320);
    EXPECT_EQ(page(), 1);
}

TEST_F(Carousel, StartingAgainPutsTheNextAdvanceAFullPeriodAway)
{
    carousel->startAnimating();
    auto timer = carousel->animationTimer;
    advance(3);
    // Restarting at 3 s moves the next tick from 5 s to 8 s. Had the old date stood, the dots
    // would already have moved by 7.9 s.
    carousel->startAnimating();
    EXPECT_EQ(carousel->animationTimer, timer) << "one timer for the carousel's life";
    advance(4.9); // 7.9 s after the first start
    EXPECT_EQ(page(), 0);
    advance(0.1);
    EXPECT_EQ(page(), 1);
}

TEST_F(Carousel, StopPausesAndStartResumes)
{
    carousel->startAnimating();
    advance(2);
    carousel->stopAniamting();
    advance(30);
    EXPECT_EQ(page(), 0);
    // NSTimerAddition leaves the date of an invalid timer alone, so a stop that invalidated the
    // timer could not be undone by moving its date.
    EXPECT_TRUE(carousel->animationTimer->isValid()) << "a paused timer stays scheduled";
    carousel->startAnimating();
    advance(5);
    EXPECT_EQ(page(), 1);
}

TEST_F(Carousel, WithoutADurationThereIsNoTimer)
{
    // Set before the first start, because that is when the timer would be made.
    carousel->animationDuration = 0;
    carousel->startAnimating();
    EXPECT_EQ(carousel->animationTimer, nullptr);
    advance(60);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(page(), 0);
}

TEST_F(Carousel, ADragPausesTheAdvanceUntilAFullPeriodAfterTheFingerLifts)
{
    carousel->startAnimating();
    advance(4.8);
    // The drag takes 0.3 s across the moment the tick was due (5 s).
    ASSERT_TRUE(driver->drag({300, 80}, {20, 80}, 0.3, 10));
    // 4.8 s of waiting plus the 0.3 s drag.
    const double lifted = 5.1;
    advance(0.5); // the page snap
    EXPECT_EQ(offset(), 320);
    EXPECT_EQ(page(), 1) << "the dots follow the page the drag settled on";

    // The snap ended at 5.6 s and the next tick is due at 5.1 + 5 = 10.1 s. This step is 4.45 s
    // and stops at 10.05 s; the 0.1 s after it crosses the tick.
    advance(lifted + 5 - 5.6 - 0.05);
    EXPECT_EQ(page(), 1) << "no advance before a full period after the lift";
    advance(0.1);
    EXPECT_EQ(page(), 2);
}

TEST_F(Carousel, AFingerOnThePagesHoldsTheTimer)
{
    carousel->startAnimating();
    // The touches are sent one by one because driver->drag would also lift the finger, and the
    // state in between is what matters here.
    window->sendTouchBegan({300, 80});
    window->sendTouchMoved({250, 80});
    window->sendTouchMoved({200, 80});
    ASSERT_TRUE(carousel->scrollView->isDragging());
    EXPECT_EQ(carousel->animationTimer->fireDate(), ns::Timer::distantFuture);
    // Longer than two periods, so a timer still running would have moved the dots to page 2.
    advance(12);
    EXPECT_EQ(page(), 0) << "no advance while the finger is down";
    window->sendTouchEnded({200, 80});
    EXPECT_EQ(carousel->animationTimer->fireDate(), ns::now() + 5);
}

TEST_F(Carousel, ASecondImageListLeavesOneRowOfDots)
{
    carousel->scrollView->setContentOffset({640, 0});
    // Page 2 does not exist in a list of two, so the new list has to bring the dots back to 0.
    carousel->pageControl->setCurrentPage(2);
    carousel->setImageArray(addresses(2));
    ASSERT_EQ(pageControls().size(), 1u);
    EXPECT_EQ(pageControls()[0], carousel->pageControl);
    EXPECT_EQ(carousel->pageControl->numberOfPages(), 2);
    EXPECT_EQ(carousel->pageControl->currentPage(), 0);
    EXPECT_EQ(carousel->scrollView->subviews().size(), 2u);
    EXPECT_EQ(offset(), 640) << "the offset is left where it was";

    // The tick after that sees the offset past the last page and starts over.
    carousel->startAnimating();
    // Two pages end at 640 and the last one starts at 320, so the kept offset of 640 counts as
    // past the end and the tick goes to 0.
    advance(5);
    EXPECT_EQ(offset(), 0);
}

TEST_F(Carousel, ATapOnAPageTellsTheDelegateItsIndex)
{
    auto recorder = std::make_shared<RecordingCycleDelegate>();
    carousel->delegate = recorder;
    carousel->scrollView->setContentOffset({640, 0});
    window->layoutIfNeeded();
    // With the offset at 640 this point lies at 800 in the content, inside the third page (640 to
    // 960), and above the dots, which begin at y = 140.
    ASSERT_TRUE(driver->tapAt({160, 60}));
    EXPECT_EQ(recorder->selected, std::vector<long>{2});

    carousel->delegate.reset();
    EXPECT_TRUE(driver->tapAt({160, 60})) << "no delegate: nothing happens";
}

TEST_F(Carousel, AnEmptyListNeverMoves)
{
    carousel->setImageArray({});
    carousel->startAnimating();
    advance(20);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(carousel->pageControl->numberOfPages(), 0);
}

TEST_F(Carousel, TheTimerEndsWithTheCarousel)
{
    carousel->startAnimating();
    // A weak pointer, so that the test itself does not keep the timer alive.
    std::weak_ptr<ns::Timer> timer = carousel->animationTimer;
    carousel->removeFromSuperview();
    carousel.reset();
    auto alive = timer.lock();
    // The timer may still be held elsewhere, but then it must have been invalidated.
    EXPECT_TRUE(!alive || !alive->isValid());
    advance(10); // nothing left to fire
}

TEST(TimerAddition, MovesTheFireDateOfValidTimersOnly)
{
    auto clock = std::make_shared<ns::ManualClock>();
    ns::setClock(clock);
    // The clock stands still from here on, so ns::now() gives one value in all the checks below.
    clock->advance(1000);
    ns::Timer timer(5, ns::Repeats::Yes, [](ns::Timer&) {});
    NSTimerAddition::pauseTimer(timer);
    EXPECT_EQ(timer.fireDate(), ns::Timer::distantFuture);
    NSTimerAddition::resumeTimer(timer);
    EXPECT_EQ(timer.fireDate(), ns::now());
    NSTimerAddition::resumeTimerAfterTimeInterval(timer, 2.5);
    EXPECT_EQ(timer.fireDate(), ns::now() + 2.5);
    timer.invalidate();
    NSTimerAddition::pauseTimer(timer);
    // Still the date set before the invalidation: the pause did not move it to the far future.
    EXPECT_EQ(timer.fireDate(), ns::now() + 2.5);
    // Takes the local clock out again, since the setting outlasts this test.
    ns::setClock(nullptr);
}
