#include "platform/render/HeadlessHost.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowHost.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "tests/platform/render/RenderTest.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ui::Color;
using ui::View;

// Writes down the touches it hears (with the point in window coordinates), and would show
// them: each asks for it to be drawn again.
class TouchLog : public View {
public:
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const ui::Touch& t) override { record("began", t); }
    void touchesMoved(const ui::Touch& t) override { record("moved", t); }
    void touchesEnded(const ui::Touch& t) override { record("ended", t); }
    void touchesCancelled(const ui::Touch& t) override { record("cancelled", t); }

private:
    void record(const char* what, const ui::Touch& t)
    {
        events.push_back(std::string(what) + " " + std::to_string(int(t.locationInWindow.x)) + "," +
                         std::to_string(int(t.locationInWindow.y)));
        setNeedsDisplay();
    }
};

// A text input that keeps what it was typed, and would show it.
class Field : public View, public ui::TextInput {
public:
    using View::View;
    std::string text;
    int returns = 0;
    bool canBecomeFirstResponder() const override { return true; }
    void insertWellFormedText(const std::string& t) override
    {
        text += t;
        setNeedsDisplay();
    }
    void deleteBackward() override
    {
        // One UTF-8 character: continuation bytes, then the lead byte.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
        setNeedsDisplay();
    }
    bool hasText() const override { return !text.empty(); }
    void returnKeyPressed() override { ++returns; }
    void moveCaret(ui::CaretMove) override {}
};

class HostTest : public test::RenderTest {};

TEST_F(HostTest, HeadlessHostWritesTheWindowAsPng)
{
    auto root = View::create();
    root->setBackgroundColor(Color::rgba(0, 0, 1));
    window->setRootView(root);
    render::HeadlessHost host(window);
    auto image = host.capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    auto path = ns::Sandbox::dataRoot() / "shot.png";
    ASSERT_TRUE(host.saveScreenshot(path));
    auto back = ui::Image::fromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelHeight(), 1334);
    EXPECT_EQ(back->pixelAt(10, 10).blue, 1);

    EXPECT_FALSE(render::HeadlessHost(nullptr).capture());
}

// The SDL host with SDL's dummy video driver: no display, the same event path.
class WindowHostTest : public test::RenderTest {
protected:
    WindowHostTest()
    {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        m_savedDriver = driver ? std::optional<std::string>(driver) : std::nullopt;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    ~WindowHostTest() override
    {
        if (m_savedDriver) setenv("SDL_VIDEODRIVER", m_savedDriver->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }

    static SDL_Event mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    static SDL_Event key(SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        return e;
    }

    // A touch pad above a text field, on a white root.
    std::pair<std::shared_ptr<TouchLog>, std::shared_ptr<Field>> padAndField()
    {
        auto root = View::create();
        root->setBackgroundColor(Color::white());
        window->setRootView(root);
        auto pad = std::make_shared<TouchLog>(ui::Rect{0, 0, 200, 200});
        root->addSubview(pad);
        auto field = std::make_shared<Field>(ui::Rect{0, 300, 200, 40});
        root->addSubview(field);
        return {pad, field};
    }

    // Frames of the clock, each with the loop run as the app runs it (its waits, in which
    // a resting host wakes for what changed, among it).
    void framesOfTheLoop(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock->advance(render::WindowHost::kFrameInterval);
            // Past the wake the clock's move left (which ends a wait at once), into a wait.
            int asked = 0;
            loop->runUntil([&] { return ++asked > 8; });
        }
    }

    // Frames of the clock until `host`'s timer rests (a few at most); whether it does.
    bool rests(render::WindowHost& host)
    {
        for (int i = 0; i < 10 && !host.resting(); ++i) advance(render::WindowHost::kFrameInterval);
        return host.resting();
    }

    // The window as a host's first frame shows it (nothing when no host opens).
    std::shared_ptr<const ui::Image> firstFrame()
    {
        auto host = render::WindowHost::open(window, "folvane");
        if (!host) return nullptr;
        host->redraw();
        return host->shownFrame();
    }
    // The pixel of `frame` at a point of the window.
    static Color pointOf(const ui::Image& frame, double x, double y)
    {
        const double scale = frame.pixelWidth() / 375.0;
        return frame.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }

private:
    std::optional<std::string> m_savedDriver;
};

TEST_F(WindowHostTest, MouseBecomesTouchesAndKeysReachTheFirstResponder)
{
    auto [pad, field] = padAndField();

    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();

    // Through SDL's queue and the run loop timer, as the app runs it.
    host->start();
    for (auto e : {mouse(SDL_MOUSEBUTTONDOWN, 10, 20), mouse(SDL_MOUSEMOTION, 30, 40), mouse(SDL_MOUSEBUTTONUP, 50, 60)})
        ASSERT_GE(SDL_PushEvent(&e), 0);
    advance(render::WindowHost::kFrameInterval * 2);
    EXPECT_EQ(pad->events, (std::vector<std::string>{"began 10,20", "moved 30,40", "ended 50,60"}));
    EXPECT_GE(host->redrawCount(), 1);

    // Motion without the button down is no touch; another button is ignored.
    pad->events.clear();
    SDL_Event hover{};
    hover.type = SDL_MOUSEMOTION;
    host->handleEvent(hover);
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    right.button.button = SDL_BUTTON_RIGHT;
    host->handleEvent(right);
    EXPECT_TRUE(pad->events.empty());

    // Losing the focus mid-touch cancels it.
    host->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    host->handleEvent(focus);
    EXPECT_EQ(pad->events, (std::vector<std::string>{"began 10,10", "cancelled 10,10"}));

    // Typing goes to the first responder.
    ASSERT_TRUE(field->becomeFirstResponder());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "书签", sizeof text.text.text);
    host->handleEvent(text);
    host->handleEvent(key(SDLK_BACKSPACE));
    host->handleEvent(key(SDLK_RETURN));
    EXPECT_EQ(field->text, "书");
    EXPECT_EQ(field->returns, 1);

    // Closing the window tells the app once and stops the timer.
    int closes = 0;
    host->setCloseHandler([&] { ++closes; });
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    host->handleEvent(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    host->handleEvent(quit);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(host->isClosed());
    int redraws = host->redrawCount();
    advance(1);
    EXPECT_EQ(host->redrawCount(), redraws);
}

TEST_F(WindowHostTest, AFloodOfKeysIsHandedOverAFrameAtATimeAndATapBehindItIsAnswered)
{
    auto [pad, field] = padAndField();
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    ASSERT_TRUE(field->becomeFirstResponder());

    // Keys come faster than a frame takes them (a long text typed key by key), more of
    // them than SDL's own queue holds (65,535), then a tap and a Return. (SDL says 0 for
    // an event its filter took, the host's way in.)
    constexpr int kKeys = 100000;
    for (int i = 0; i < kKeys; ++i) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        SDL_strlcpy(text.text.text, i % 2 ? "k" : "字", sizeof text.text.text);
        ASSERT_GE(SDL_PushEvent(&text), 0) << "key " << i << " was dropped: " << SDL_GetError();
    }
    for (auto e : {mouse(SDL_MOUSEBUTTONDOWN, 10, 20), mouse(SDL_MOUSEBUTTONUP, 10, 20), key(SDLK_RETURN)})
        ASSERT_GE(SDL_PushEvent(&e), 0);

    host->start();
    const int frames = kKeys / render::WindowHost::kMostEventsPerFrame + 2;
    long handledBefore = 0;
    int turns = 0;
    while (pad->events.empty() && turns < 10 * frames) {
        const int redraws = host->redrawCount();
        advance(render::WindowHost::kFrameInterval);
        ++turns;
        const long handled = host->eventsHandled() - handledBefore;
        handledBefore = host->eventsHandled();
        EXPECT_LE(handled, render::WindowHost::kMostEventsPerFrame) << "turn " << turns;
        EXPECT_GT(host->redrawCount(), redraws) << "the window draws between the frames' keys, turn " << turns;
    }
    EXPECT_LE(turns, frames) << "the tap behind the keys waits only for them";
    ASSERT_EQ(pad->events, (std::vector<std::string>{"began 10,20", "ended 10,20"}));
    advance(render::WindowHost::kFrameInterval);
    EXPECT_EQ(field->returns, 1);
    // Every key arrived, in order.
    std::string typed;
    for (int i = 0; i < kKeys; ++i) typed += i % 2 ? "k" : "字";
    EXPECT_EQ(field->text, typed);
}

// A window standing still costs nothing: once its first frame is drawn, a second of
// frames goes by with no turn of the host's timer and no drawing.
TEST_F(WindowHostTest, AStillWindowTakesNoTurnsAndDrawsNothing)
{
    padAndField();
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    host->start();
    for (int i = 0; i < 3; ++i) advance(render::WindowHost::kFrameInterval);
    const int drawn = host->redrawCount();
    EXPECT_GE(drawn, 1) << "the first frame";
    size_t turns = 0;
    for (int i = 0; i < 60; ++i) {
        clock->advance(render::WindowHost::kFrameInterval);
        turns += loop->runUntilIdle();
    }
    EXPECT_EQ(turns, 0u) << "the loop ran the host's timer in a still second";
    EXPECT_EQ(host->redrawCount(), drawn) << "a still window drew again";

    // Nor does work that changes nothing the window shows wake a turn or draw: a timer that
    // reads the window (a probe), or one that moves a view taken out of the window (the
    // carousel of a tab that left it).
    auto gone = View::create({0, 400, 50, 50});
    gone->setBackgroundColor(Color::black());
    window->addSubview(gone);
    framesOfTheLoop(1);
    EXPECT_EQ(host->redrawCount(), drawn + 1) << "the view shown";
    gone->removeFromSuperview();
    framesOfTheLoop(2);
    ASSERT_TRUE(host->resting());
    const int before = host->redrawCount();
    EXPECT_EQ(before, drawn + 2) << "the view taken away";
    int looks = 0;
    auto look = ns::Timer::scheduledTimer(
        render::WindowHost::kFrameInterval, ns::Repeats::Yes, [&](ns::Timer&) { looks += window->subviews().size() > 0; },
        loop);
    auto move = ns::Timer::scheduledTimer(
        render::WindowHost::kFrameInterval, ns::Repeats::Yes,
        [&](ns::Timer&) { gone->setCenter({gone->center().x + 1, gone->center().y}); }, loop);
    framesOfTheLoop(60);
    EXPECT_GE(looks, 30);
    EXPECT_GE(gone->center().x, 50.0);
    EXPECT_TRUE(host->resting()) << "work that changed nothing shown woke the window";
    EXPECT_EQ(host->redrawCount(), before) << "work that changed nothing shown drew";
    look->invalidate();
    move->invalidate();
}

// A resting host takes a turn and draws again for whatever changes what shows (an event
// from the display that a view shows, a view marked for display, work the loop ran that
// moved a view), each through the loop as the app runs it, then rests again; work that
// changes nothing shown draws nothing.
TEST_F(WindowHostTest, ARestingWindowWakesForAnEventAMarkedViewOrTheLoopsWork)
{
    const auto made = padAndField();
    const auto& pad = made.first;
    const auto& field = made.second;
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    host->start();
    ASSERT_TRUE(rests(*host));
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> seen;
    };
    const Case cases[] = {
        {"a tap",
         [&] {
             for (auto e : {mouse(SDL_MOUSEBUTTONDOWN, 10, 20), mouse(SDL_MOUSEBUTTONUP, 10, 20)})
                 ASSERT_GE(SDL_PushEvent(&e), 0);
         },
         [&] { return pad->events.size() == 2; }},
        {"a view marked for display", [&] { field->setNeedsDisplay(); }, [] { return true; }},
        {"work the loop ran", [&] { loop->post([&] { pad->setFrame({0, 0, 100, 100}); }); },
         [&] { return pad->frame().width() == 100; }},
    };
    for (const auto& c : cases) {
        const int drawn = host->redrawCount();
        c.change();
        EXPECT_TRUE(runUntil([&] { return c.seen() && host->redrawCount() > drawn; })) << c.what;
        EXPECT_TRUE(rests(*host)) << c.what << ": it rests again";
    }
    const int drawn = host->redrawCount();
    bool ran = false;
    loop->post([&] { ran = true; });
    EXPECT_TRUE(runUntil([&] { return ran; }));
    EXPECT_TRUE(rests(*host));
    EXPECT_EQ(host->redrawCount(), drawn) << "work that changed nothing shown drew";
}

// While the window rests the loop sleeps in SDL's wait for as long as nothing is due (an
// hour here: the manual clock stands still). Work posted from another thread (a reader's
// timer handing its UI work to the main queue) wakes it, and so does an event the
// display sends from another thread.
TEST_F(WindowHostTest, WorkOrAnEventFromAnotherThreadWakesTheSleepingLoop)
{
    const auto pad = padAndField().first;
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    host->start();
    ASSERT_TRUE(rests(*host));
    bool ran = false;
    std::thread poster([&] {
        loop->post([&] {
            ran = true;
            pad->setNeedsDisplay();
            loop->stop();
        });
    });
    loop->run();
    poster.join();
    EXPECT_TRUE(ran);
    // What the work did is drawn (by hand here: the loop's next wait would wake a turn
    // for it, whose timer the manual clock never brings); the window rests on.
    const int drawn = host->redrawCount();
    host->pump();
    EXPECT_GT(host->redrawCount(), drawn);
    ASSERT_TRUE(host->resting());

    int closes = 0;
    host->setCloseHandler([&] {
        ++closes;
        loop->stop();
    });
    std::thread closer([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    loop->run();
    closer.join();
    EXPECT_EQ(closes, 1);
}

// The host draws every frame into the one canvas it keeps: each shows the window as it
// is then, nothing left of the frame before, and a translucent view blends once.
TEST_F(WindowHostTest, EachFrameShowsTheWindowAsItIsNow)
{
    auto root = View::create();
    root->setBackgroundColor(Color::white());
    window->setRootView(root);
    auto red = View::create({10, 10, 50, 50});
    red->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(red);
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    EXPECT_FALSE(host->shownFrame());

    host->redraw();
    auto frame = host->shownFrame();
    ASSERT_TRUE(frame);
    const double scale = frame->pixelWidth() / 375.0;
    const auto at = [&](double x, double y) {
        return frame->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    expectColor(at(30, 30), Color::rgba(1, 0, 0));
    expectColor(at(100, 100), Color::white());

    red->removeFromSuperview();
    auto half = View::create({80, 80, 40, 40});
    half->setBackgroundColor(Color::black());
    half->setAlpha(0.5);
    auto inner = View::create({-20, 0, 20, 20});
    inner->setBackgroundColor(Color::black());
    half->addSubview(inner);
    root->addSubview(half);
    host->redraw();
    frame = host->shownFrame();
    ASSERT_TRUE(frame);
    expectColor(at(30, 30), Color::white());
    expectColor(at(100, 100), Color::white(0.5), 3.0 / 255);
    expectColor(at(70, 90), Color::white(0.5), 3.0 / 255);
    expectColor(at(70, 110), Color::white());
}

// A small view among others that changes shows its change in the next frame, and
// where a view was before it moved or hid shows what lies under it: the frame is the
// window as it is now, whatever was drawn before it (a label set again with a text,
// colour and width it showed before is laid out from what is kept).
TEST_F(WindowHostTest, AChangeToOneSmallViewAmongOthersShowsInTheNextFrame)
{
    auto root = View::create();
    root->setBackgroundColor(Color::white());
    window->setRootView(root);
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (int i = 0; i < 3; ++i) {
        auto label = ui::Label::create({10, 10 + 40.0 * i, 120, 30});
        label->setFont(ui::Font::systemFontOfSize(20));
        label->setText("字字字字");
        root->addSubview(label);
        labels.push_back(label);
    }
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    // The pixels of `r` that are ink of `ink` (far from the white ground and near the colour).
    const auto inkIn = [&](ui::Rect r, Color ink) {
        host->redraw();
        const auto frame = host->shownFrame();
        if (!frame) return -1;
        const double scale = frame->pixelWidth() / 375.0;
        int count = 0;
        for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
            for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
                const Color c = frame->pixelAt(x, y);
                const double far = std::abs(c.red - ink.red) + std::abs(c.green - ink.green) + std::abs(c.blue - ink.blue);
                if (c.red + c.green + c.blue < 2.4 && far < 0.6) ++count;
            }
        return count;
    };
    const Color black = Color::black(), red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1);
    const ui::Rect middle{10, 50, 120, 30};
    const int drawn = inkIn(middle, black);
    ASSERT_GT(drawn, 20);

    struct Step {
        const char* what;
        std::function<void()> change;
        ui::Rect where;
        Color ink;
        bool inked;
    };
    const Step steps[] = {
        {"recoloured", [&] { labels[1]->setTextColor(red); }, middle, red, true},
        {"recoloured: no black left", [] {}, middle, black, false},
        {"coloured back", [&] { labels[1]->setTextColor(black); }, middle, red, false},
        {"a shorter text: the end it left", [&] { labels[1]->setText("字"); }, {40, 50, 90, 30}, black, false},
        {"the longer text again", [&] { labels[1]->setText("字字字字"); }, {40, 50, 90, 30}, black, true},
        {"narrowed to one character", [&] { labels[1]->setFrame({10, 50, 24, 30}); }, {40, 50, 90, 30}, black, false},
        {"moved: where it was", [&] { labels[1]->setFrame({10, 200, 120, 30}); }, middle, black, false},
        {"moved: where it is", [] {}, {10, 200, 120, 30}, black, true},
        {"hidden", [&] { labels[1]->setHidden(true); }, {10, 200, 120, 30}, black, false},
        {"the others stay", [&] { labels[2]->setTextColor(blue); }, {10, 10, 120, 30}, black, true},
        {"the last recoloured", [] {}, {10, 90, 120, 30}, blue, true},
    };
    for (const auto& step : steps) {
        step.change();
        const int ink = inkIn(step.where, step.ink);
        if (step.inked) EXPECT_GT(ink, 20) << step.what;
        else EXPECT_EQ(ink, 0) << step.what;
    }
}

// What the display holds is each frame whole: a frame sends it only the part that
// differs from the frame before (what lies outside stays as the display held it), and
// after a window event (the window resized or shown again, its pixels perhaps lost) the
// next frame sends all of it.
TEST_F(WindowHostTest, TheDisplayHoldsEachFrameWhole)
{
    auto root = View::create();
    root->setBackgroundColor(Color::white());
    window->setRootView(root);
    auto label = ui::Label::create({10, 100, 200, 30});
    label->setFont(ui::Font::systemFontOfSize(20));
    label->setText("字字字字");
    root->addSubview(label);
    auto square = View::create({40, 300, 60, 60});
    square->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(square);
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    SDL_Surface* display = SDL_GetWindowSurface(host->sdlWindow());
    ASSERT_TRUE(display) << SDL_GetError();
    const auto& device = ns::Device::current();
    const auto fit = render::WindowHost::fitScreen({device.screenWidth(), device.screenHeight()},
                                                   {double(display->w), double(display->h)});
    const int left = static_cast<int>(std::lround(fit.picture.minX())), top = static_cast<int>(std::lround(fit.picture.minY()));
    const auto shown = [&](int x, int y) {
        Uint8 r = 0, g = 0, b = 0;
        const auto* row = static_cast<const Uint8*>(display->pixels) + (top + y) * display->pitch;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[left + x], display->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    // The pixels where the display differs from the frame just drawn.
    const auto differing = [&] {
        host->redraw();
        const auto frame = host->shownFrame();
        if (!frame) return -1;
        int count = 0;
        for (int y = 0; y < frame->pixelHeight(); ++y)
            for (int x = 0; x < frame->pixelWidth(); ++x) {
                const Color c = frame->pixelAt(x, y);
                const std::array<int, 3> drawn{static_cast<int>(std::lround(c.red * 255)),
                                               static_cast<int>(std::lround(c.green * 255)),
                                               static_cast<int>(std::lround(c.blue * 255))};
                if (shown(x, y) != drawn) ++count;
            }
        return count;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first frame", [] {}},
        {"a label recoloured", [&] { label->setTextColor(Color::rgba(0, 0, 1)); }},
        {"a square moved", [&] { square->setFrame({200, 500, 60, 60}); }},
        {"nothing changed", [] {}},
        {"a label and a square far apart", [&] {
             label->setText("字");
             square->setBackgroundColor(Color::black());
         }},
        {"the square at the window's last row", [&] { square->setFrame({300, device.screenHeight() - 20, 75, 20}); }},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(differing(), 0) << step.what;
    }

    // Only what changed is sent: a pixel the display holds outside it stays.
    const Uint32 green = SDL_MapRGB(display->format, 0, 255, 0);
    SDL_Rect corner{left, top, 4, 4};
    SDL_FillRect(display, &corner, green);
    label->setTextColor(Color::rgba(1, 0, 0));
    EXPECT_EQ(differing(), 16) << "the frame sent what had not changed";
    EXPECT_EQ(shown(0, 0), (std::array<int, 3>{0, 255, 0}));

    // A window event: the whole picture again.
    host->start();
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(host->sdlWindow());
    ASSERT_GE(SDL_PushEvent(&exposed), 0);
    advance(render::WindowHost::kFrameInterval * 2);
    EXPECT_EQ(shown(0, 0), (std::array<int, 3>{255, 255, 255})) << "the frame after a window event sent only a part";
}

TEST_F(WindowHostTest, TheWheelScrollsTheScrollViewUnderThePointer)
{
    auto root = View::create();
    window->setRootView(root);
    // The dummy driver keeps the pointer at the window's corner: cover it.
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 375, 300});
    scroll->setContentSize({375, 2000});
    root->addSubview(scroll);
    auto inner = View::create(ui::Rect{0, 0, 100, 100}); // a plain view inside still scrolls its scroll view
    scroll->addSubview(inner);

    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2; // towards the user: the content moves up
    host->handleEvent(wheel);
    EXPECT_GT(scroll->contentOffset().y, 0);
    const double down = scroll->contentOffset().y;
    wheel.wheel.y = 1;
    host->handleEvent(wheel);
    EXPECT_LT(scroll->contentOffset().y, down);
}

// While a window is open the general pasteboard is the desktop's clipboard (SDL's,
// which is the display's where it has one): a copied link reaches other programs, and
// the paste key (Ctrl+V, Shift+Insert) takes what they copied in at the caret, as text.
TEST_F(WindowHostTest, ThePasteKeyTakesTheDesktopsClipboardInAtTheCaret)
{
    auto root = View::create();
    window->setRootView(root);
    auto field = ui::TextField::create({20, 100, 300, 40});
    root->addSubview(field);
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();

    ns::Pasteboard::general().setString("https://share.example/b1");
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "https://share.example/b1") << "the copy reached the desktop's clipboard";
    SDL_free(copied);

    ASSERT_EQ(SDL_SetClipboardText("别处复制"), 0);
    field->setText("ab");
    ASSERT_TRUE(field->becomeFirstResponder());
    host->handleEvent(key(SDLK_LEFT));
    SDL_Event paste = key(SDLK_v);
    paste.key.keysym.mod = KMOD_LCTRL;
    host->handleEvent(paste);
    EXPECT_EQ(field->text(), "a别处复制b") << "pasted at the caret";
    SDL_Event insert = key(SDLK_INSERT);
    insert.key.keysym.mod = KMOD_LSHIFT;
    host->handleEvent(insert);
    EXPECT_EQ(field->text(), "a别处复制别处复制b");

    // Other programs write a character beyond the basic plane as two three-byte surrogate
    // halves: from the clipboard or a key's text it comes in as its one character, which
    // one Backspace takes; a stray byte comes in as U+FFFD.
    field->setText("a");
    ASSERT_EQ(SDL_SetClipboardText("\xED\xA0\xBD\xED\xB8\x80\xFF"), 0);
    host->handleEvent(paste);
    EXPECT_EQ(field->text(), "a\U0001F600\uFFFD");
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "\xED\xA0\xBD\xED\xB8\x80", sizeof typed.text.text);
    host->handleEvent(typed);
    EXPECT_EQ(field->text(), "a\U0001F600\uFFFD\U0001F600");
    for (int i = 0; i < 3; ++i) host->handleEvent(key(SDLK_BACKSPACE));
    EXPECT_EQ(field->text(), "a");

    // Closed, the window leaves the pasteboard to the process.
    host.reset();
    ns::Pasteboard::general().setString("kept");
    EXPECT_EQ(ns::Pasteboard::general().string().value_or(""), "kept");
}

// A resized window shows the whole screen scaled to fit, its shape kept, on a plain
// margin, and a press lands on what shows under it: larger, smaller, wider, taller.
TEST_F(WindowHostTest, AResizedWindowShowsTheWholeScreenAndAPressLandsOnWhatShowsUnderIt)
{
    auto root = View::create();
    root->setBackgroundColor(Color::white());
    window->setRootView(root);
    // A red corner at the screen's bottom right, under a touch pad of the whole screen.
    auto corner = View::create({345, 637, 30, 30});
    corner->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(corner);
    auto pad = std::make_shared<TouchLog>(ui::Rect{0, 0, 375, 667});
    root->addSubview(pad);

    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    struct Case {
        int width, height;
    };
    for (const auto& c : std::vector<Case>{{500, 889}, {300, 500}, {800, 667}, {375, 1000}, {375, 667}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SDL_SetWindowSize(host->sdlWindow(), c.width, c.height);
        host->pump();
        host->redraw();
        const auto fit = render::WindowHost::fitScreen({375, 667}, {double(c.width), double(c.height)});
        EXPECT_NEAR(fit.picture.width() / fit.picture.height(), 375.0 / 667, 0.01) << "the shape is kept";
        EXPECT_TRUE(std::abs(fit.picture.width() - c.width) < 1 || std::abs(fit.picture.height() - c.height) < 1)
            << "the picture fills the window one way";

        // What the window shows: the red corner at the picture's bottom right, the margin plain.
        SDL_Surface* display = SDL_GetWindowSurface(host->sdlWindow());
        ASSERT_TRUE(display) << SDL_GetError();
        ASSERT_EQ(display->w, c.width);
        const auto pixel = [&](int x, int y) {
            Uint8 r = 0, g = 0, b = 0;
            const auto* row = static_cast<const Uint8*>(display->pixels) + y * display->pitch;
            SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], display->format, &r, &g, &b);
            return Uint32(r) << 16 | Uint32(g) << 8 | b;
        };
        const int right = int(fit.picture.maxX()) - 3, bottom = int(fit.picture.maxY()) - 3;
        EXPECT_EQ(pixel(right, bottom), 0xFF0000u) << "the screen's corner is drawn in the window's";
        EXPECT_EQ(pixel(int(fit.picture.midX()), int(fit.picture.midY())), 0xFFFFFFu);
        if (fit.picture.minX() >= 2) {
            EXPECT_EQ(pixel(0, c.height / 2), 0u) << "a plain margin at the side";
        }
        if (fit.picture.minY() >= 2) {
            EXPECT_EQ(pixel(c.width / 2, 0), 0u) << "a plain margin above";
        }

        // A press where the corner shows lands on the corner; one on the margin on nothing.
        pad->events.clear();
        host->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, right, bottom));
        host->handleEvent(mouse(SDL_MOUSEBUTTONUP, right, bottom));
        ASSERT_EQ(pad->events.size(), 2u);
        const std::string at = pad->events[0].substr(pad->events[0].find(' ') + 1);
        const int x = std::stoi(at), y = std::stoi(at.substr(at.find(',') + 1));
        EXPECT_TRUE(x >= 345 && x <= 375 && y >= 637 && y <= 667) << pad->events[0];
        if (fit.picture.minX() >= 2) {
            pad->events.clear();
            host->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 0, c.height / 2));
            host->handleEvent(mouse(SDL_MOUSEBUTTONUP, 0, c.height / 2));
            EXPECT_TRUE(pad->events.empty()) << "a press on the margin touches nothing";
        }
    }
}

} // namespace

// A view that fills its bounds blue and counts how often it was drawn.
class CountedView : public View {
public:
    using View::View;
    int draws = 0;
    void draw(ui::GraphicsContext& context, ui::Rect) override
    {
        ++draws;
        context.fillRect(bounds(), Color::rgba(0, 0, 1));
    }
};

// The display hiding the window (minimised, hidden, wholly covered by other windows):
// nothing in it is in sight, so a spinner asks for no frame and the host draws nothing;
// shown again, the window is drawn and sent whole and the spinner turns again.
TEST_F(WindowHostTest, AWindowTheDisplayHidesDrawsNothingAndAsksForNoFrame)
{
    padAndField();
    auto spinner = ui::ActivityIndicatorView::create();
    spinner->setCenter({100, 500});
    window->addSubview(spinner);
    spinner->startAnimating();
    auto host = render::WindowHost::open(window, "folvane");
    ASSERT_TRUE(host) << SDL_GetError();
    host->start();
    framesOfTheLoop(3);
    const auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(host->sdlWindow());
        return e;
    };
    const auto cover = [](int covered) {
        SDL_Event e{};
        e.type = render::WindowHost::coverEventType();
        e.user.code = covered;
        return e;
    };
    const struct {
        const char* what;
        SDL_Event hide, show;
        ui::Window::Display hidden;
    } cases[] = {
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED),
         ui::Window::Display::Minimized},
        {"hidden", windowEvent(SDL_WINDOWEVENT_HIDDEN), windowEvent(SDL_WINDOWEVENT_SHOWN), ui::Window::Display::Minimized},
        {"wholly covered by another window", cover(1), cover(0), ui::Window::Display::Covered},
    };
    for (auto c : cases) {
        ASSERT_GE(SDL_PushEvent(&c.hide), 0);
        framesOfTheLoop(2);
        EXPECT_EQ(window->display(), c.hidden) << c.what;
        const int drawn = host->redrawCount();
        const size_t frames = ui::Animator::shared().framesAsked();
        framesOfTheLoop(60);
        EXPECT_EQ(host->redrawCount(), drawn) << c.what << ": drawn while the display hides it";
        EXPECT_EQ(ui::Animator::shared().framesAsked(), frames) << c.what << ": frames asked for a spinner out of sight";
        EXPECT_TRUE(host->resting()) << c.what;

        ASSERT_GE(SDL_PushEvent(&c.show), 0);
        framesOfTheLoop(3);
        EXPECT_EQ(window->display(), ui::Window::Display::Shown) << c.what;
        EXPECT_GT(host->redrawCount(), drawn) << c.what << ": shown again, drawn again";
        EXPECT_GT(ui::Animator::shared().framesAsked(), frames) << c.what << ": the spinner turns again";
    }
}

// A frame costs what it shows: a view wholly under an opaque view drawn after it is not
// drawn at all (the tab frame under a full-screen overlay), and the picture is the same.
// Whatever lets it show through (a translucent cover or background, rounded corners, a
// hidden cover, a cover that does not reach, a cover below it, a turned cover, a cover
// in motion) has it drawn as before.
TEST_F(WindowHostTest, AViewWhollyUnderAnOpaqueViewIsNotDrawnAndOneThatShowsIs)
{
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1), white = Color::white();
    struct Case {
        const char* what;
        std::function<void(View& cover)> shape;
        bool coverFirst = false;
        bool drawn;
        ui::Point probe; // in points
        Color seen;
        double tolerance = 2.0 / 255;
    };
    const Case cases[] = {
        {"wholly under an opaque cover", [](View&) {}, false, false, {60, 60}, red},
        {"under a translucent cover", [](View& c) { c.setAlpha(0.5); }, false, true, {60, 60},
         Color::rgba(0.5, 0, 0.5), 3.0 / 255},
        {"under a cover of a translucent colour",
         [](View& c) { c.setBackgroundColor(Color::rgba(1, 0, 0, 0.5)); }, false, true, {60, 60},
         Color::rgba(0.5, 0, 0.5), 3.0 / 255},
        {"at the corner of a rounded cover", [](View& c) { c.setCornerRadius(30); }, false, true, {21, 21}, blue},
        {"under a hidden cover", [](View& c) { c.setHidden(true); }, false, true, {60, 60}, blue},
        {"a cover that falls short by a point", [](View& c) { c.setFrame({20, 20, 99, 100}); }, false, true,
         {119.5, 60}, blue},
        {"a cover drawn before it", [](View&) {}, true, true, {60, 60}, blue},
        {"a turned cover", [](View& c) { c.setTransform(ui::AffineTransform::rotation(0.3)); }, false, true,
         {21, 21}, blue},
        {"under a cover setting out on a slide (it may have moved on when drawn)",
         [](View& c) { View::animate(10, [&] { c.setFrame({21, 20, 100, 100}); }); }, false, true, {60, 60}, red},
    };
    for (const auto& c : cases) {
        auto root = View::create();
        root->setBackgroundColor(white);
        window->setRootView(root);
        auto counted = std::make_shared<CountedView>(ui::Rect{20, 20, 100, 100});
        auto cover = View::create({20, 20, 100, 100});
        cover->setBackgroundColor(red);
        c.shape(*cover);
        if (c.coverFirst) root->addSubview(cover);
        root->addSubview(counted);
        if (!c.coverFirst) root->addSubview(cover);
        const auto frame = firstFrame();
        ASSERT_TRUE(frame) << SDL_GetError();
        EXPECT_EQ(counted->draws > 0, c.drawn) << c.what;
        SCOPED_TRACE(c.what);
        expectColor(pointOf(*frame, c.probe.x, c.probe.y), c.seen, c.tolerance);
    }
}

// Covers in subtle places: an opaque view inside a translucent group covers nothing
// outside it; a subview reaching out from under the cover is drawn (its superview does
// not clip), and one that reaches out but is clipped is not; a cover off the
// pixel grid leaves the edge pixels it partly covers to what lies under it; covers that
// meet hide together; a picture of a covered view alone shows it whole.
TEST_F(WindowHostTest, WhatACoverHidesIsJudgedByWhatReachesThePixels)
{
    const Color red = Color::rgba(1, 0, 0), white = Color::white();
    auto root = View::create();
    root->setBackgroundColor(white);
    window->setRootView(root);

    // Each counted view with the cover placed over it, side by side.
    auto inGroup = std::make_shared<CountedView>(ui::Rect{0, 0, 40, 40});
    auto group = View::create({0, 0, 40, 40});
    group->setAlpha(0.5);
    auto groupCover = View::create({0, 0, 40, 40});
    groupCover->setBackgroundColor(red);
    group->addSubview(groupCover);
    root->addSubview(inGroup);
    root->addSubview(group);

    auto reaching = std::make_shared<CountedView>(ui::Rect{60, 0, 40, 40});
    auto reach = View::create({30, 30, 20, 20}); // out past the cover's right and bottom
    reach->setBackgroundColor(Color::rgba(0, 1, 0));
    reaching->addSubview(reach);
    root->addSubview(reaching);
    auto clipped = std::make_shared<CountedView>(ui::Rect{120, 0, 40, 40});
    clipped->setClipsToBounds(true);
    auto clippedReach = View::create({30, 30, 20, 20});
    clippedReach->setBackgroundColor(Color::rgba(0, 1, 0));
    clipped->addSubview(clippedReach);
    root->addSubview(clipped);
    auto wide = View::create({60, 0, 100, 40});
    wide->setBackgroundColor(red);
    root->addSubview(wide);

    auto offGrid = std::make_shared<CountedView>(ui::Rect{200.25, 0.25, 40, 40});
    root->addSubview(offGrid);
    auto offGridCover = View::create({200.25, 0.25, 40, 40});
    offGridCover->setBackgroundColor(red);
    root->addSubview(offGridCover);

    // Under two covers that meet: hidden. A view whose own subviews cover its bounds is
    // not filled, but they and its border are drawn.
    auto underTwo = std::make_shared<CountedView>(ui::Rect{0, 100, 100, 40});
    root->addSubview(underTwo);
    for (double x : {0.0, 50.0}) {
        auto half = View::create({x, 100, 50, 40});
        half->setBackgroundColor(red);
        root->addSubview(half);
    }
    auto filledByItsOwn = std::make_shared<CountedView>(ui::Rect{120, 100, 100, 40});
    filledByItsOwn->setBorderWidth(2);
    filledByItsOwn->setBorderColor(Color::black());
    auto inside = std::make_shared<CountedView>(ui::Rect{0, 0, 100, 40});
    filledByItsOwn->addSubview(inside);
    auto insideCover = View::create({0, 0, 100, 40});
    insideCover->setBackgroundColor(red);
    filledByItsOwn->addSubview(insideCover);
    root->addSubview(filledByItsOwn);

    const auto frame = firstFrame();
    ASSERT_TRUE(frame) << SDL_GetError();
    const auto at = [&](double x, double y) { return pointOf(*frame, x, y); };
    EXPECT_EQ(underTwo->draws, 0);
    expectColor(at(49, 120), red);
    expectColor(at(51, 120), red);
    EXPECT_EQ(filledByItsOwn->draws, 0);
    EXPECT_EQ(inside->draws, 0);
    expectColor(at(170, 120), red);
    expectColor(at(120.5, 120), Color::black());
    EXPECT_EQ(inGroup->draws, 1);
    expectColor(at(20, 20), Color::rgba(0.5, 0, 0.5), 3.0 / 255);
    // Its own content lies under the cover; its subview out past it is drawn.
    EXPECT_EQ(reaching->draws, 0);
    expectColor(at(105, 45), Color::rgba(0, 1, 0));
    EXPECT_EQ(clipped->draws, 0);
    expectColor(at(145, 20), red);
    expectColor(at(165, 45), white);
    EXPECT_EQ(offGrid->draws, 1);
    // The edge pixel the cover leaves partly open shows the blue under it (the cover over
    // the white ground alone would leave as much green as blue); inside, only the cover.
    const Color edge = pointOf(*frame, 200.25, 20);
    EXPECT_LT(edge.green + 0.05, edge.blue);
    expectColor(at(220, 20), red);

    // A picture of a covered view alone shows it whole.
    const auto alone = render::Renderer::capture(*clipped, 1);
    ASSERT_TRUE(alone);
    EXPECT_EQ(clipped->draws, 1);
    expectColor(alone->pixelAt(10, 10), Color::rgba(0, 0, 1));
}
