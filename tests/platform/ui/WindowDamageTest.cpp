// What a window's frame draws: only what changed since the last one (Window::takeDamage),
// where a changed view showed and where it shows now; nothing for what changed out of the
// window, out of sight or under an opaque view drawn over it. Frames a canvas draws so
// show the window as a whole picture of it does, and the tests' check of every picture
// catches a view that changes its drawing without a word.
#include "platform/foundation/Timer.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowCanvas.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UITest.h"
#include "tests/support/PixelProbe.h"

#include <functional>
#include <string>
#include <vector>

using namespace ui;

namespace {

// How far past a view's own rectangle its damage may reach: the ink a drawing may spill
// (two points) and the pixel it is rounded out to.
constexpr double kReach = 3;

class WindowDamage : public test::UITest {
protected:
    WindowDamage()
    {
        root = View::create(window->bounds());
        root->setBackgroundColor(Color::white());
        window->addSubview(root);
        (void)window->takeDamage();
    }

    // Whether `damage` holds each of `areas`, and lies within them (each with its reach).
    static std::string differs(const std::vector<Rect>& damage, const std::vector<Rect>& areas)
    {
        std::string problems;
        for (const auto& area : areas) {
            bool held = false;
            for (const auto& rect : damage) held = held || rect.unite(area) == rect;
            if (!held) problems += " " + describe(area) + " not drawn;";
        }
        for (const auto& rect : damage) {
            bool within = false;
            for (const auto& area : areas) within = within || area.insetBy(-kReach, -kReach).unite(rect) == area.insetBy(-kReach, -kReach);
            if (!within) problems += " " + describe(rect) + " drawn for nothing;";
        }
        return problems;
    }
    static std::string describe(const Rect& r)
    {
        return "(" + std::to_string(int(r.minX())) + "," + std::to_string(int(r.minY())) + " " +
               std::to_string(int(r.width())) + "x" + std::to_string(int(r.height())) + ")";
    }

    // A black square at `frame` on the root.
    View::Ptr square(Rect frame)
    {
        auto view = View::create(frame);
        view->setBackgroundColor(Color::black());
        root->addSubview(view);
        return view;
    }

    View::Ptr root;
};

} // namespace

// Each change draws where the view showed at the last frame and where it shows now, and
// nothing else; what changed nothing draws nothing.
TEST_F(WindowDamage, AFrameDrawsWhereAChangedViewShowedAndWhereItShows)
{
    auto box = square({10, 10, 40, 40});
    auto inner = View::create({30, 30, 20, 20}); // reaching past its superview, which does not clip
    box->addSubview(inner);
    (void)square({0, 600, 5, 5}); // drawn after it
    EXPECT_EQ(differs(window->takeDamage(), {{10, 10, 40, 40}, {40, 40, 20, 20}, {0, 600, 5, 5}}), "") << "added";
    EXPECT_FALSE(window->hasDamage());
    EXPECT_TRUE(window->takeDamage().empty());

    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<Rect> drawn;
    } cases[] = {
        {"moved", [&] { box->setCenter({200, 300}); }, {{10, 10, 40, 40}, {40, 40, 20, 20}, {180, 280, 40, 40}, {210, 310, 20, 20}}},
        {"its own drawing", [&] { box->setNeedsDisplay(); }, {{180, 280, 40, 40}}},
        {"a colour", [&] { box->setBackgroundColor(Color::white()); }, {{180, 280, 40, 40}}},
        {"the same colour", [&] { box->setBackgroundColor(Color::white()); }, {}},
        {"translucent", [&] { box->setAlpha(0.5); }, {{180, 280, 40, 40}, {210, 310, 20, 20}}},
        {"clipping what it holds", [&] { box->setClipsToBounds(true); }, {{180, 280, 40, 40}, {210, 310, 20, 20}}},
        {"brought to the front", [&] { root->bringSubviewToFront(box); }, {{180, 280, 40, 40}}},
        {"already in front", [&] { root->bringSubviewToFront(box); }, {}},
        {"hidden", [&] { box->setHidden(true); }, {{180, 280, 40, 40}}},
        {"shown", [&] { box->setHidden(false); }, {{180, 280, 40, 40}}},
        {"taken away", [&] { box->removeFromSuperview(); }, {{180, 280, 40, 40}}},
        {"changed out of the window", [&] { box->setCenter({100, 100}); inner->setNeedsDisplay(); }, {}},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(differs(window->takeDamage(), c.drawn), "") << c.what;
    }
}

// The carousel of a tab that left the window, or that is hidden, moves on by its timer with
// no frame drawn and none asked; back in the window or shown, it shows where its timer took
// it. In the window, each move draws the carousel and asks for the frames of its slide.
TEST_F(WindowDamage, ATimerOfAViewTakenOutOfItsWindowAsksForNoFrame)
{
    auto tab = View::create(window->bounds());
    root->addSubview(tab);
    auto carousel = ScrollView::create({0, 0, 375, 110});
    carousel->setContentSize({375 * 3, 110});
    carousel->setPagingEnabled(true);
    for (int i = 0; i < 3; ++i) {
        auto page = View::create({375.0 * i, 0, 375, 110});
        page->setBackgroundColor(i % 2 ? Color::black() : Color::white());
        carousel->addSubview(page);
    }
    tab->addSubview(carousel);
    auto timer = ns::Timer::scheduledTimer(5, ns::Repeats::Yes, [&](ns::Timer&) {
        const double next = carousel->contentOffset().x + 375;
        carousel->setContentOffset({next >= 375 * 3 ? 0 : next, 0}, next < 375 * 3);
    });
    (void)window->takeDamage();

    const auto overSixSeconds = [&] {
        std::vector<Rect> damage;
        const size_t frames = Animator::shared().framesAsked();
        for (int i = 0; i < 6 * 60; ++i) {
            advance(1.0 / 60);
            for (const auto& rect : window->takeDamage()) damage.push_back(rect);
        }
        return std::make_pair(damage, Animator::shared().framesAsked() - frames);
    };
    const auto [seen, seenFrames] = overSixSeconds();
    EXPECT_EQ(carousel->contentOffset().x, 375);
    EXPECT_EQ(differs(seen, {{0, 0, 375, 110}}), "") << "in the window";
    EXPECT_GE(seenFrames, 10u) << "its slide asks for frames";

    tab->removeFromSuperview();
    (void)window->takeDamage();
    const auto [unseen, unseenFrames] = overSixSeconds();
    EXPECT_EQ(carousel->contentOffset().x, 750) << "its timer runs on";
    EXPECT_TRUE(unseen.empty()) << "out of the window it draws " << differs(unseen, {});
    EXPECT_EQ(unseenFrames, 0u) << "out of the window it asks for frames";

    root->addSubview(tab);
    EXPECT_EQ(differs(window->takeDamage(), {window->bounds()}), "") << "back in the window";
    EXPECT_EQ(carousel->contentOffset().x, 750) << "where its timer took it";

    // Its tab hidden, kept in the window: the same. Over twelve seconds its timer jumps it
    // back to the first page, then slides it to the second (black).
    tab->setHidden(true);
    (void)window->takeDamage();
    size_t woken = 0;
    const size_t framesBefore = Animator::shared().framesAsked();
    for (int i = 0; i < 12 * 60; ++i) {
        advance(1.0 / 60);
        if (window->hasDamage()) ++woken;
        (void)window->takeDamage();
    }
    EXPECT_EQ(carousel->contentOffset().x, 375) << "its timer runs on";
    EXPECT_EQ(woken, 0u) << "turns a timer under a hidden tab gave the window something to draw";
    EXPECT_EQ(Animator::shared().framesAsked() - framesBefore, 0u) << "under a hidden tab it asks for frames";

    tab->setHidden(false);
    EXPECT_EQ(differs(window->takeDamage(), {window->bounds()}), "") << "shown again";
    EXPECT_TRUE(test::PixelProbe::near(test::PixelProbe::ofWindow(*window).colorAt({100, 50}), Color::black()))
        << "shown where its timer took it";
    timer->invalidate();
}

// A view moving under an opaque sheet drawn over it draws nothing and asks for no frame,
// whether it moved there or came into being there; one that reaches out from under the
// sheet, or on its way will, is in sight and draws where it crosses.
TEST_F(WindowDamage, WhatAnOpaqueViewDrawnOverItHidesDrawsNothing)
{
    auto mover = square({0, 500, 40, 40});
    auto sheet = View::create({0, 400, 375, 267});
    sheet->setBackgroundColor(Color::white());
    window->addSubview(sheet);
    (void)window->takeDamage();

    View::animate(2, 0, AnimationOptions::linear(), [&] { mover->setCenter({300, 520}); });
    advance(1.0 / 60);
    EXPECT_FALSE(Animator::inSight(*mover)) << "its whole way lies under the sheet";
    const size_t frames = Animator::shared().framesAsked();
    for (int i = 0; i < 30; ++i) advance(1.0 / 60);
    EXPECT_EQ(Animator::shared().framesAsked(), frames);
    (void)square({100, 600, 20, 20});
    const auto under = window->takeDamage();
    EXPECT_TRUE(under.empty()) << "a view come into being under the sheet:" << differs(under, {});

    // Its way out from under the sheet: in sight, drawn where it crosses.
    View::animate(1, 0, AnimationOptions::linear(), [&] { mover->setCenter({300, 200}); });
    EXPECT_TRUE(Animator::inSight(*mover));
    (void)window->takeDamage();
    advance(0.5);
    advance(1.0 / 60);
    const auto damage = window->takeDamage();
    ASSERT_FALSE(damage.empty());
    for (const auto& rect : damage) EXPECT_LE(rect.minY(), 400 + kReach) << describe(rect) << " under the sheet drawn";
    EXPECT_GE(Animator::shared().framesAsked(), frames + 2);

    // The sheet taken away: what was under it is drawn, and moves in sight again.
    advance(0.6);
    mover->setCenter({300, 520});
    View::animate(2, 0, AnimationOptions::linear(), [&] { mover->setCenter({20, 520}); });
    advance(1.0 / 60);
    EXPECT_FALSE(Animator::inSight(*mover));
    (void)window->takeDamage();
    sheet->removeFromSuperview();
    EXPECT_EQ(differs(window->takeDamage(), {{0, 400, 375, 267}}), "");
    runUntilIdle();
    EXPECT_TRUE(Animator::inSight(*mover));
    const size_t before = Animator::shared().framesAsked();
    advance(1.0 / 60);
    EXPECT_EQ(Animator::shared().framesAsked(), before + 1);
}

// A canvas drawing frame after frame only what changed shows, after each, what a whole
// picture of the window shows: moves, a change of drawing order, a fade half way, a
// scroll, a view taken away.
TEST_F(WindowDamage, FramesDrawnFromWhatChangedShowTheWindowAsAWholePictureDoes)
{
    render::WindowCanvas canvas(window);
    auto a = square({20, 20, 100, 100});
    auto b = square({60, 60, 100, 100});
    b->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    auto list = ScrollView::create({0, 300, 375, 200});
    list->setContentSize({375, 1000});
    for (int i = 0; i < 10; ++i) {
        auto row = View::create({0, 100.0 * i, 375, 100});
        row->setBackgroundColor(i % 2 ? Color::rgba(0, 0, 1, 1) : Color::rgba(0, 1, 0, 1));
        list->addSubview(row);
    }
    root->addSubview(list);
    auto spinner = ActivityIndicatorView::create();
    spinner->setCenter({300, 100});
    root->addSubview(spinner);
    spinner->startAnimating();
    const double scale = ns::Device::current().scale();
    const auto agrees = [&](const char* what) {
        canvas.drawFrame(scale);
        const auto frame = canvas.picture();
        const auto whole = render::Renderer::captureWindow(*window);
        ASSERT_TRUE(frame && whole);
        EXPECT_TRUE(test::PixelProbe::samePixels(*frame, *whole)) << what;
    };
    agrees("the first frame");
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a square moved", [&] { a->setCenter({200, 150}); }},
        {"brought over the other", [&] { root->bringSubviewToFront(a); }},
        {"a fade half way", [&] { View::animate(1, [&] { b->setAlpha(0); }); advance(0.5); }},
        {"the fade's end", [&] { advance(0.6); }},
        {"a scroll under way", [&] { list->setContentOffset({0, 450}, true); advance(0.1); }},
        {"the scroll's end", [&] { advance(0.5); }},
        {"a square taken away", [&] { a->removeFromSuperview(); }},
    };
    for (const auto& step : steps) {
        step.change();
        agrees(step.what);
    }
}

namespace {

// A view whose drawing follows a colour it keeps, changed without a word.
class Forgetful : public View {
public:
    using View::View;
    Color fill = Color::black();
    void draw(GraphicsContext& context, Rect rect) override { context.fillRect(rect, fill); }
};

} // namespace

// The tests' check of every picture: a view whose drawing changed without asking to be
// drawn again is reported, with where and what shows there; asked, nothing is reported.
TEST_F(WindowDamage, AViewThatChangesItsDrawingWithoutAWordIsReported)
{
    std::vector<std::string> reports;
    render::WindowCanvas::checkFramesAgainstWholePictures([&](const std::string& report) { reports.push_back(report); });
    auto view = std::make_shared<Forgetful>(Rect{50, 50, 30, 30});
    root->addSubview(view);
    (void)test::PixelProbe::ofWindow(*window);
    view->fill = Color::white();
    view->setNeedsDisplay();
    (void)test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(reports.empty()) << reports.front();
    view->fill = Color::black();
    (void)test::PixelProbe::ofWindow(*window);
    test::failTestsOnStaleFrames();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("(50, 50, 30 x 30)"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("View"), std::string::npos) << reports[0];
}
