#include "platform/render/WindowHost.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/render/WindowCanvas.h"
#include "platform/render/X11Window.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#if defined(FOLVANE_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>
#endif

namespace render {

namespace {

#if defined(FOLVANE_ADDRESS_SANITIZER)
// The shared objects loaded now, by path.
std::set<std::string> loadedObjects()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string>*>(found)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}
#endif

// What SDL loads for the window (the display's client libraries) it unloads again when
// the video ends. In a sanitizer build those stay loaded to the process's end: the leak
// check at exit reads an unloaded library's globals no more, so what the driver holds for
// its life looks leaked, from frames of no module that a suppression could name.
class KeepLoadedForTheLeakCheck {
public:
#if defined(FOLVANE_ADDRESS_SANITIZER)
    KeepLoadedForTheLeakCheck()
        : m_before(loadedObjects())
    {
    }
    void keepWhatCameSince() const
    {
        for (const std::string& name : loadedObjects())
            if (!m_before.contains(name))
                if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
    }

private:
    std::set<std::string> m_before;
#else
    void keepWhatCameSince() const {}
#endif
};

} // namespace

struct WindowHost::Queue {
    std::mutex lock;
    std::deque<SDL_Event> arrived; // under the lock
    std::deque<SDL_Event> waiting; // main thread
    // Where an arrival wakes a resting host: its loop and itself (under the lock).
    std::shared_ptr<ns::RunLoop> loop;
    std::weak_ptr<WindowHost> host;
    // The host's timer rests (set and cleared on the main thread), and an arrival has
    // posted its wake-up that has yet to run (any thread).
    std::atomic<bool> resting{false};
    std::atomic<bool> wakePosted{false};
};

namespace {
// The event with which work for the loop wakes SDL's wait: SDL's own queue holds it until
// the wait takes it, so a wake that comes before the wait is not slept through.
Uint32 wakeEventType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}
} // namespace

Uint32 WindowHost::coverEventType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Sleeps for the host's run loop in SDL's wait for the display's next event, bounded by
// the loop's next due timer; the loop's work wakes it with an event of the host's own.
class WindowHost::Sleeper : public ns::RunLoopWaiter {
public:
    explicit Sleeper(std::weak_ptr<WindowHost> host) : m_host(std::move(host)) {}

    void wait(ns::TimeInterval seconds) override
    {
        if (auto host = m_host.lock(); host && host->wakeIfWanted()) return;
        // SDL counts whole milliseconds: rounded up, so that the timer is due when it returns.
        const double ms = std::clamp(std::ceil(seconds * 1000), 1.0, double(std::numeric_limits<int>::max()));
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        // The wake-ups have served; the next wake pushes one again. Work that came before
        // the flag clears was in the loop before its wake, and the loop looks for it now.
        SDL_FlushEvent(wakeEventType());
        m_pending = false;
        if (auto host = m_host.lock()) host->wakeIfWanted();
    }

    void wake() override
    {
        if (m_pending.exchange(true)) return;
        SDL_Event event{};
        event.type = wakeEventType();
        if (SDL_PushEvent(&event) != 1) m_pending = false;
    }

private:
    std::weak_ptr<WindowHost> m_host;
    std::atomic<bool> m_pending{false};
};

namespace {
// What SDL allocated for an event the app does not keep (a dropped file's name).
void releaseEvent(const SDL_Event& event)
{
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
}
} // namespace

bool WindowHost::displayAvailable()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::shared_ptr<WindowHost> WindowHost::open(std::shared_ptr<ui::Window> window, const std::string& title)
{
    if (!window) return nullptr;
    auto host = std::make_shared<WindowHost>(Key{}, std::move(window));
    if (!host->create(title)) return nullptr;
    return host;
}

WindowHost::WindowHost(Key, std::shared_ptr<ui::Window> window)
    : m_window(std::move(window)), m_queue(std::make_unique<Queue>()), m_canvas(std::make_unique<WindowCanvas>(m_window))
{
}

WindowHost::~WindowHost()
{
    stop();
    SDL_EventFilter filter = nullptr;
    void* queue = nullptr;
    if (SDL_GetEventFilter(&filter, &queue) && filter == &WindowHost::takeEvent && queue == m_queue.get())
        SDL_SetEventFilter(nullptr, nullptr);
    takeArrivals();
    for (const auto& event : m_queue->waiting) releaseEvent(event);
    if (m_sdlWindow) {
        ns::Pasteboard::general().setClipboard(nullptr);
        SDL_StopTextInput();
        SDL_DestroyWindow(m_sdlWindow);
    }
    if (m_videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowHost::create(const std::string& title)
{
    const KeepLoadedForTheLeakCheck keep;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    m_videoInitialised = true;
    // From the window's first event on, SDL's queue is bypassed (see the header).
    SDL_SetEventFilter(&WindowHost::takeEvent, m_queue.get());
    auto& device = ns::Device::current();
    int width = static_cast<int>(std::lround(device.screenWidth()));
    int height = static_cast<int>(std::lround(device.screenHeight()));
    // Hidden until its surface is made: the display (and whoever finds the app by its
    // window) meets a window the app can draw in.
    m_sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_sdlWindow) return false;
    // The picture is drawn by Cairo in the app's own memory and only copied to the
    // display: the window's own surface takes it without a renderer, and lets a frame
    // send only the part that changed. Not through a texture of SDL's renderer (its
    // default where a GL driver loads, which on a display without a GPU draws in
    // software and sends the whole window every frame).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(m_sdlWindow)) return false;
    keep.keepWhatCameSince();
    SDL_ShowWindow(m_sdlWindow);
    askDisplayForWindowEvents(m_sdlWindow);
    SDL_StartTextInput();
    // Copy and paste go through the desktop's clipboard while the window is open.
    auto clipboard = std::make_shared<ns::Pasteboard::Clipboard>();
    clipboard->read = []() -> std::optional<std::string> {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text) return std::nullopt;
        std::string kept(text);
        SDL_free(text);
        return kept;
    };
    clipboard->write = [](std::string_view text) { SDL_SetClipboardText(std::string(text).c_str()); };
    ns::Pasteboard::general().setClipboard(std::move(clipboard));
    return true;
}

void WindowHost::start(std::shared_ptr<ns::RunLoop> loop)
{
    stop();
    std::weak_ptr<WindowHost> weak = weak_from_this();
    m_loop = loop ? std::move(loop) : ns::RunLoop::main();
    m_timer = ns::Timer::scheduledTimer(
        kFrameInterval, ns::Repeats::Yes,
        [weak](ns::Timer&) {
            if (auto host = weak.lock()) host->pump();
        },
        m_loop);
    {
        std::lock_guard<std::mutex> hold(m_queue->lock);
        m_queue->loop = m_loop;
        m_queue->host = weak;
    }
    m_queue->wakePosted = false;
    m_sleeper = std::make_shared<Sleeper>(weak);
    m_loop->setWaiter(m_sleeper);
}

void WindowHost::stop()
{
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    m_queue->resting = false;
    {
        std::lock_guard<std::mutex> hold(m_queue->lock);
        m_queue->loop.reset();
    }
    if (m_loop && m_sleeper) m_loop->setWaiter(nullptr);
    m_sleeper.reset();
    m_loop.reset();
}

bool WindowHost::resting() const
{
    return m_queue->resting;
}

void WindowHost::wake()
{
    if (!m_timer || !m_queue->resting) return;
    m_queue->resting = false;
    m_timer->setFireDate(ns::now());
}

bool WindowHost::wakeIfWanted()
{
    if (!m_timer) return false;
    // What reached SDL's own queue (a window event; the wake-ups aside) is taken by a turn
    // now, resting or not: SDL's wait would return for it at once until then.
    const Uint32 own = wakeEventType();
    if (SDL_HasEvents(SDL_FIRSTEVENT, own - 1) || SDL_HasEvents(own + 1, SDL_LASTEVENT)) {
        m_queue->resting = false;
        m_timer->setFireDate(ns::now());
        return true;
    }
    if (!m_queue->resting) return false;
    bool sent = !m_queue->waiting.empty();
    {
        std::lock_guard<std::mutex> hold(m_queue->lock);
        sent = sent || !m_queue->arrived.empty();
    }
    if (!sent && !redrawDue()) return false;
    wake();
    return true;
}

int WindowHost::takeEvent(void* queue, SDL_Event* event)
{
    // The host's wake-up goes into SDL's own queue, where SDL's wait must find it, and so
    // does the mark SDL's wait leaves at the end of what it read (SDL passes over it).
    if (event->type == wakeEventType() || event->type == SDL_POLLSENTINEL) return 1;
    // The display's own events come as window-manager events, whose message lives only
    // now: what they tell of the window's cover goes on as an event of the host's own,
    // the rest nowhere.
    SDL_Event cover{};
    if (event->type == SDL_SYSWMEVENT) {
        const int covered = coverOf(*event);
        if (covered < 0) return 0;
        cover.type = coverEventType();
        cover.user.code = covered;
        event = &cover;
    }
    // A window event goes on into SDL's own queue too (taken from there in its turn): the
    // parts of SDL that follow the window's size learn of it only from events that pass
    // the filter.
    const bool window = event->type == SDL_WINDOWEVENT;
    auto& taken = *static_cast<Queue*>(queue);
    std::shared_ptr<ns::RunLoop> loop;
    std::weak_ptr<WindowHost> host;
    {
        std::lock_guard<std::mutex> hold(taken.lock);
        if (!window) taken.arrived.push_back(*event);
        // A resting host is woken for what came, once until that wake-up has run.
        if (taken.loop && taken.resting && !taken.wakePosted.exchange(true)) {
            loop = taken.loop;
            host = taken.host;
        }
    }
    if (loop)
        loop->post([host] {
            if (auto woken = host.lock()) {
                woken->m_queue->wakePosted = false;
                woken->wake();
            }
        });
    return window ? 1 : 0; // nothing else into SDL's own queue
}

void WindowHost::takeArrivals()
{
    // What reached SDL's own queue before the filter was set comes first. The wake-ups
    // stay there for SDL's wait, which takes them.
    SDL_Event event;
    const Uint32 own = wakeEventType();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, own - 1) == 1 ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, own + 1, SDL_LASTEVENT) == 1)
        m_queue->waiting.push_back(event);
    std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->waiting.insert(m_queue->waiting.end(), m_queue->arrived.begin(), m_queue->arrived.end());
    m_queue->arrived.clear();
}

void WindowHost::pump()
{
    // Keep this object alive while a handler (the close handler) lets go of it.
    auto self = shared_from_this();
    // All the display has sent, in one pass that costs what it reads, then a frame's
    // worth of events, then the picture: a flood of them (a long text typed key by
    // key, a stuck key) is worked off frame by frame, and the window draws and answers
    // a tap, a Return or the app's ending in between.
    const ns::TimeInterval start = ns::now();
    SDL_PumpEvents();
    takeArrivals();
    auto& waiting = m_queue->waiting;
    int handled = 0;
    for (; !m_closed && handled < kMostEventsPerFrame && !waiting.empty(); ++handled) {
        const SDL_Event event = waiting.front();
        waiting.pop_front();
        handleEvent(event);
        releaseEvent(event);
        ++m_eventsHandled;
        if (ns::now() - start >= kEventTimePerFrame) {
            ++handled;
            break;
        }
    }
    const ns::TimeInterval handledAt = ns::now();
    m_lastTurn = {handledAt - start, 0};
    const bool draws = !m_closed && redrawDue();
    if (draws) {
        redraw();
        m_lastTurn.drawing = ns::now() - handledAt;
    }
    // Nothing came and nothing changed: the timer rests until something does (an event,
    // a view changed), and the loop sleeps meanwhile.
    if (m_timer && !m_closed && !draws && handled == 0 && waiting.empty()) {
        m_queue->resting = true;
        m_timer->setFireDate(ns::Timer::distantFuture);
    }
}

bool WindowHost::redrawDue() const
{
    // Nothing in a window off its display is seen: it draws again, whole, once shown.
    if (!m_window->isOnDisplay()) return false;
    return m_dirty || m_canvas->frameDue();
}

WindowHost::Fit WindowHost::fitScreen(ui::Size screen, ui::Size drawable)
{
    if (!(screen.width > 0 && screen.height > 0 && drawable.width > 0 && drawable.height > 0)) return {};
    const double scale = std::min(drawable.width / screen.width, drawable.height / screen.height);
    const double width = screen.width * scale, height = screen.height * scale;
    return {scale, {(drawable.width - width) / 2, (drawable.height - height) / 2, width, height}};
}

bool WindowHost::drawableSize(int& width, int& height) const
{
    width = height = 0;
    if (!m_sdlWindow) return false;
    SDL_GetWindowSizeInPixels(m_sdlWindow, &width, &height);
    return width > 0 && height > 0;
}

WindowHost::Fit WindowHost::currentFit() const
{
    int outW = 0, outH = 0;
    if (!drawableSize(outW, outH)) return {};
    auto& device = ns::Device::current();
    return fitScreen({device.screenWidth(), device.screenHeight()}, {double(outW), double(outH)});
}

bool WindowHost::toPoints(int x, int y, double& px, double& py) const
{
    // Window coordinates to the drawable's pixels (more of them on a dense display),
    // then through the picture's place and scale.
    int w = 0, h = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(m_sdlWindow, &w, &h);
    const Fit fit = currentFit();
    if (w <= 0 || h <= 0 || !(fit.scale > 0) || !drawableSize(outW, outH)) {
        px = x, py = y;
        return true;
    }
    const double dx = x * double(outW) / w, dy = y * double(outH) / h;
    px = (dx - fit.picture.minX()) / fit.scale;
    py = (dy - fit.picture.minY()) / fit.scale;
    auto& device = ns::Device::current();
    const bool inside = px >= 0 && py >= 0 && px <= device.screenWidth() && py <= device.screenHeight();
    px = std::clamp(px, 0.0, device.screenWidth());
    py = std::clamp(py, 0.0, device.screenHeight());
    return inside;
}

namespace {

std::optional<ui::CaretMove> caretMoveOf(SDL_Keycode key)
{
    switch (key) {
    case SDLK_LEFT: return ui::CaretMove::Left;
    case SDLK_RIGHT: return ui::CaretMove::Right;
    case SDLK_UP: return ui::CaretMove::Up;
    case SDLK_DOWN: return ui::CaretMove::Down;
    default: return std::nullopt;
    }
}

} // namespace

void WindowHost::handleEvent(const SDL_Event& event)
{
    double x = 0, y = 0;
    switch (event.type) {
    case SDL_QUIT:
        if (!m_closed) {
            m_closed = true;
            stop();
            if (m_onClose) m_onClose();
        }
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            handleEvent(quit);
            return;
        }
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_RESTORED) {
            const bool background = event.window.event == SDL_WINDOWEVENT_MINIMIZED;
            if (background != m_background) {
                m_background = background;
                if (m_onBackground) m_onBackground(background);
            }
        }
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: m_minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: m_minimized = false; break;
        default: break;
        }
        showDisplayState();
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_mouseDown) {
            // The finger left with the focus: the touch is cancelled where it last was.
            m_mouseDown = false;
            m_window->sendTouchCancelled(m_lastTouch);
        }
        // The window may have been resized, shown again or given a new surface: the
        // next frame sends the whole picture.
        m_shown.clear();
        m_dirty = true;
        return;
    case SDL_MOUSEBUTTONDOWN:
        // A press on the margin around the picture touches nothing.
        if (event.button.button != SDL_BUTTON_LEFT || m_mouseDown || !toPoints(event.button.x, event.button.y, x, y))
            return;
        m_mouseDown = true;
        m_lastTouch = {x, y};
        m_window->sendTouchBegan({x, y});
        m_dirty = true;
        return;
    case SDL_MOUSEMOTION:
        if (!m_mouseDown) return;
        toPoints(event.motion.x, event.motion.y, x, y);
        m_lastTouch = {x, y};
        m_window->sendTouchMoved({x, y});
        m_dirty = true;
        return;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !m_mouseDown) return;
        toPoints(event.button.x, event.button.y, x, y);
        m_mouseDown = false;
        m_lastTouch = {x, y};
        m_window->sendTouchEnded({x, y});
        m_dirty = true;
        return;
    case SDL_MOUSEWHEEL: {
        // The wheel scrolls the innermost scroll view under the pointer, a line at a time.
        constexpr double kLine = 40;
        int mouseX = 0, mouseY = 0;
        SDL_GetMouseState(&mouseX, &mouseY);
        if (!toPoints(mouseX, mouseY, x, y)) return;
        const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        for (auto view = m_window->hitTest({x, y}); view; view = view->superview()) {
            if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view)) {
                scroll->scrollBy(-event.wheel.x * kLine * flip, -event.wheel.y * kLine * flip);
                m_dirty = true;
                break;
            }
        }
        return;
    }
    case SDL_TEXTINPUT:
        m_window->sendText(event.text.text);
        m_dirty = true;
        return;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            m_window->sendReturn();
            m_dirty = true;
        } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
            m_window->sendDeleteBackward();
            m_dirty = true;
        } else if (const auto move = caretMoveOf(event.key.keysym.sym)) {
            m_window->sendCaretMove(*move);
            m_dirty = true;
        } else if ((event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL)) ||
                   (event.key.keysym.sym == SDLK_INSERT && (event.key.keysym.mod & KMOD_SHIFT))) {
            // The paste key: Ctrl+V, or Shift+Insert.
            m_window->sendPaste();
            m_dirty = true;
        }
        return;
    default:
        if (event.type == coverEventType()) {
            m_covered = event.user.code != 0;
            showDisplayState();
            // What was covered the display may not have kept: sent whole once seen again.
            m_shown.clear();
            m_dirty = true;
        }
        return;
    }
}

void WindowHost::showDisplayState()
{
    using Display = ui::Window::Display;
    m_window->setDisplay(m_minimized ? Display::Minimized : m_covered ? Display::Covered : Display::Shown);
}

void WindowHost::redraw()
{
    m_dirty = false;
    if (!m_sdlWindow) return;
    // The whole screen scaled to fit the window, its shape kept, drawn at the window's
    // own pixel density (not the phone's 2x) and shown 1:1, with a plain margin around.
    // The canvas keeps the picture from frame to frame and draws only what changed.
    const Fit fit = currentFit();
    if (!(fit.scale > 0)) return;
    const auto drawn = m_canvas->drawFrame(fit.scale);
    // After a window event the display is sent all of it.
    if (!m_canvas->surface() || (!drawn && !m_shown.empty())) return;
    present(fit.picture, drawn.value_or(WindowCanvas::Area{}));
    ++m_redraws;
}

void WindowHost::present(const ui::Rect& picture, const WindowCanvas::Area& drawn)
{
    SDL_Surface* target = SDL_GetWindowSurface(m_sdlWindow);
    if (!target) return;
    cairo_surface_t* surface = m_canvas->surface();
    const int width = m_canvas->width(), height = m_canvas->height();
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    auto row = [&](int y) { return pixels + static_cast<std::ptrdiff_t>(y) * stride; };
    auto shownRow = [&](int y) { return m_shown.data() + static_cast<std::ptrdiff_t>(y) * width; };

    // The part that differs from what the display holds, looked for only where the canvas
    // drew this frame: the rows from the first that differs to the last, the columns
    // likewise; all of it after a window event (the window resized, shown again, its
    // surface made anew) or at the first frame.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool whole = m_shown.size() != size || m_shownOn != target || m_shownOnWidth != target->w ||
                       m_shownOnHeight != target->h;
    m_shownOn = target, m_shownOnWidth = target->w, m_shownOnHeight = target->h;
    int top = 0, bottom = height, left = 0, right = width;
    if (whole) {
        m_shown.resize(size);
    } else {
        const int areaLeft = std::clamp(drawn.x, 0, width), areaRight = std::clamp(drawn.x + drawn.width, areaLeft, width);
        const std::size_t areaBytes = static_cast<std::size_t>(areaRight - areaLeft) * 4;
        top = std::clamp(drawn.y, 0, height), bottom = std::clamp(drawn.y + drawn.height, top, height);
        while (top < bottom && std::memcmp(row(top) + areaLeft, shownRow(top) + areaLeft, areaBytes) == 0) ++top;
        if (top == bottom) return; // the display already shows this picture
        while (std::memcmp(row(bottom - 1) + areaLeft, shownRow(bottom - 1) + areaLeft, areaBytes) == 0) --bottom;
        left = areaRight, right = areaLeft;
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t *now = row(y), *was = shownRow(y);
            int l = areaLeft, r = areaRight;
            while (l < left && now[l] == was[l]) ++l;
            while (r > right && now[r - 1] == was[r - 1]) --r;
            left = std::min(left, l), right = std::max(right, r);
        }
    }
    for (int y = top; y < bottom; ++y)
        std::memcpy(shownRow(y) + left, row(y) + left, static_cast<std::size_t>(right - left) * 4);

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(surface), width, height, 32,
                                                             stride * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) {
        m_shown.clear();
        return;
    }
    SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
    SDL_Rect from{left, top, right - left, bottom - top};
    SDL_Rect to{static_cast<int>(std::lround(picture.minX())) + left, static_cast<int>(std::lround(picture.minY())) + top,
                from.w, from.h};
    if (whole) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    // What could not be sent is sent whole with the next frame.
    if (SDL_BlitSurface(canvas, &from, target, &to) != 0) m_shown.clear();
    SDL_FreeSurface(canvas);
    if (whole)
        SDL_UpdateWindowSurface(m_sdlWindow);
    else
        SDL_UpdateWindowSurfaceRects(m_sdlWindow, &to, 1);
}

std::shared_ptr<const ui::Image> WindowHost::shownFrame() const
{
    if (m_redraws == 0) return nullptr;
    return m_canvas->picture();
}

} // namespace render
