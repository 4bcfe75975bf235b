// Typing 200,000 characters into the search field of the tab frame, through the UI
// driver's keyboard, in pieces of 41 characters (a fast typist's changes, as the
// window host hands them over): each change reaches the search overlay, its usage
// event and the suggestion request of the tab frame. Past the longest key the server
// suggests for, typing asks for nothing and the analytics record stays bounded, so the
// longest main-loop task (target: at most 16 ms, one frame) and the memory at the end
// (target: under 300 MB) stay small. The requests of the first short keys go to a
// closed loopback port. The database lives in a temporary data root removed afterwards.
//
// The key-by-key rows type through the real window host (SDL's dummy video driver), one
// key per SDL event as a keyboard sends them, as fast as the window takes them: each
// turn of the host's timer finds a frame's worth of keys queued. They type
// 200,000 characters into the search field and "a" with 5,000 combining accents into
// the paragraph-comment composer, then queue a tap on 取消 (the composer's ✕) behind
// the last keys, and report the longest main-loop task while typing (target: at most
// 16 ms) and the time until the tap is answered (targets: under 1 s for the search
// field, under 0.2 s for the composer), and the longest of each part apart: a turn's
// events, a turn's drawing, a task posted meanwhile.
#include "app/QMTabBarController.h"
#include "frame/comment/QMCommentView.h"
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/Renderer.h"
#include "platform/render/UIDriver.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCharacters = 200000;
constexpr std::size_t kPiece = 41;

// The process's resident memory now and at its peak, in megabytes.
double statusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A temporary data root with the database, an account and a server that answers nothing.
std::filesystem::path makeDataRoot()
{
    char pattern[] = "/tmp/folvane-bench-search-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    const std::filesystem::path root = made;
    ns::Sandbox::setDataRoot(root);
    if (!QMConfig::load(std::optional<std::string_view>("http://127.0.0.1:9"))) std::abort();
    QMDataBase::resetShareInstance();
    QMDataBase::shareInstance()->creatTable();
    QMUserBase::shareInstance()->account = "bench";
    QMUserBase::shareInstance()->login_token = "token";
    return root;
}

void removeDataRoot(const std::filesystem::path& root)
{
    QMDataBase::resetShareInstance();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// The longest piece of work the main loop ran between two returns to it: a turn of the
// window host (its events and its draw) is one, and so is each task posted meanwhile,
// each timed alone (a run of many short tasks is no long task, and one long task among
// them is not hidden in their sum).
// Each is also timed in the main thread's own CPU time: on a busy machine a task's
// wall time holds the time other programs had the core, which its CPU time leaves out.
struct LongestTask {
    double ms = 0;
    double cpuMs = 0;
    struct Start {
        Clock::time_point wall = Clock::now();
        double cpu = threadCpuMs();
    };
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    void note(const Start& start)
    {
        ms = std::max(ms, millisecondsSince(start.wall));
        cpuMs = std::max(cpuMs, threadCpuMs() - start.cpu);
    }
    // Times `work` as one task.
    template <class Work>
    void run(Work&& work)
    {
        const Start start;
        work();
        note(start);
    }
    // Runs what is ready on the main loop, timing each task on its own: the loop asks
    // the condition between two tasks.
    void runPosted()
    {
        const auto loop = ns::RunLoop::main();
        Start start;
        loop->runUntil(
            [&] {
                note(start);
                start = Start();
                return !loop->hasPendingWork();
            },
            0);
    }
};

struct KeyByKey {
    double longestTaskMs = 0;
    double longestTaskCpuMs = 0;
    // The parts of the longest tasks: a turn's events, a turn's drawing, a posted task.
    double longestEventsMs = 0;
    double longestDrawingMs = 0;
    double longestPostedMs = 0;
    double tapAnsweredMs = -1; // -1: never
    std::size_t keys = 0;
    double keysPerSecond = 0; // what the window took while typing
};

// Types `keys` one SDL event each through a window host on `window`, a frame's worth
// queued before each turn, then queues a tap at `tapAt` behind the last of them and
// turns until `answered`. The typist is as fast as the window: before each turn it
// queues what keeps a frame's worth of keys waiting. Each turn of the host and each task
// posted meanwhile counts as one main-loop task.
KeyByKey typeKeyByKey(const std::shared_ptr<ui::Window>& window, const std::vector<std::string>& keys, ui::Point tapAt,
                      const std::function<bool()>& answered)
{
    KeyByKey result;
    auto host = render::WindowHost::open(window, "folvane");
    if (!host) return result;
    // The host's first turn makes its texture: the typing starts after it.
    host->pump();
    ns::RunLoop::main()->runUntilIdle();
    LongestTask longest;
    LongestTask posted;
    const auto turn = [&] {
        longest.run([&] { host->pump(); });
        result.longestEventsMs = std::max(result.longestEventsMs, host->lastTurn().events * 1000);
        result.longestDrawingMs = std::max(result.longestDrawingMs, host->lastTurn().drawing * 1000);
        posted.runPosted();
        result.longestPostedMs = posted.ms;
        result.longestTaskMs = std::max(longest.ms, posted.ms);
        result.longestTaskCpuMs = std::max(longest.cpuMs, posted.cpuMs);
    };
    // SDL says 0 for an event its filter took: the host's way in.
    const auto push = [](SDL_Event event) { return SDL_PushEvent(&event) >= 0; };
    std::size_t next = 0;
    const Clock::time_point typing = Clock::now();
    while (next < keys.size()) {
        // The queue is kept a frame's worth ahead of what the window has taken.
        const long pending = static_cast<long>(next) - host->eventsHandled();
        for (long i = pending; i < render::WindowHost::kMostEventsPerFrame && next < keys.size(); ++i, ++next) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            SDL_strlcpy(text.text.text, keys[next].c_str(), sizeof text.text.text);
            if (!push(text)) return result;
        }
        turn();
    }
    result.keys = next;
    result.keysPerSecond = static_cast<double>(next) / (millisecondsSince(typing) / 1000);
    const Clock::time_point tapped = Clock::now();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = static_cast<int>(tapAt.x);
    down.button.y = static_cast<int>(tapAt.y);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    if (!push(down) || !push(up)) return result;
    for (int turns = 0; turns < 10000 && !answered(); ++turns) turn();
    if (answered()) result.tapAnsweredMs = millisecondsSince(tapped);
    host->stop();
    return result;
}

// The counters of a key-by-key row, and the parts of its longest task printed.
void reportParts(benchmark::State& state, const KeyByKey& typed)
{
    state.counters["longest_task_ms"] = typed.longestTaskMs;
    state.counters["tap_answered_ms"] = typed.tapAnsweredMs;
    state.counters["longest_task_cpu_ms"] = typed.longestTaskCpuMs;
    state.counters["longest_events_ms"] = typed.longestEventsMs;
    state.counters["longest_drawing_ms"] = typed.longestDrawingMs;
    state.counters["longest_posted_ms"] = typed.longestPostedMs;
    std::printf("longest turn's events %.1f ms, longest drawing %.1f ms, longest posted task %.1f ms; longest task "
                "in the main thread's CPU time %.1f ms\n",
                typed.longestEventsMs, typed.longestDrawingMs, typed.longestPostedMs, typed.longestTaskCpuMs);
}

ui::Point centreOf(const ui::Rect& r)
{
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

void BM_TypeIntoSearchKeyByKey(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::filesystem::path root = makeDataRoot();
    KeyByKey typed;
    for (auto _ : state) {
        auto window = ui::Window::create();
        window->makeKeyAndVisible();
        auto frame = QMTabBarController::create();
        auto navigation = ui::NavigationController::create(frame);
        window->setRootViewController(navigation);
        render::UIDriver driver(window);
        driver.runUntilIdle();
        if (!driver.tapName("search") || !frame->searchController()) {
            state.SkipWithError("no search button");
            break;
        }
        driver.wait(0.5);
        const auto search = frame->searchController();
        const auto cancel = driver.findByText("取消");
        if (!cancel) {
            state.SkipWithError("no 取消 on the search overlay");
            break;
        }
        const std::string pieces[] = {"搜", "索", "关", "键", "字", "k", "e", "y"};
        std::vector<std::string> keys;
        keys.reserve(kCharacters);
        for (std::size_t i = 0; i < kCharacters; ++i) keys.push_back(pieces[i % std::size(pieces)]);
        typed = typeKeyByKey(window, keys, centreOf(driver.visibleRect(cancel)), [&] { return !search->isShowing(); });
        if (typed.keys != kCharacters) state.SkipWithError("the window took no more keys");
        navigation.reset();
        frame.reset();
        window.reset();
        ui::Window::resetKeyWindow();
        ns::RunLoop::main()->runUntilIdle();
    }
    std::printf("typing %zu characters into the search field key by key through the window host: longest main-loop "
                "task %.1f ms (target <= 16 ms), a tap on 取消 answered after %.0f ms (target < 1000 ms), %.0f keys a "
                "second taken\n",
                typed.keys, typed.longestTaskMs, typed.tapAnsweredMs, typed.keysPerSecond);
    reportParts(state, typed);
    removeDataRoot(root);
}

void BM_TypeAccentsIntoTheComposerKeyByKey(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::filesystem::path root = makeDataRoot();
    constexpr std::size_t kAccents = 5000;
    KeyByKey typed;
    for (auto _ : state) {
        auto window = ui::Window::create();
        window->makeKeyAndVisible();
        window->setRootViewController(ui::NavigationController::create(std::make_shared<ui::ViewController>()));
        render::UIDriver driver(window);
        driver.runUntilIdle();
        auto composer = QMCommentView::create();
        composer->show();
        driver.wait(0.5);
        std::vector<std::string> keys{"a"};
        keys.resize(kAccents + 1, "\u0301");
        typed = typeKeyByKey(window, keys, centreOf(driver.visibleRect(composer->cancelBtn())),
                             [&] { return !composer->isShown(); });
        if (typed.keys != keys.size()) state.SkipWithError("the window took no more keys");
        composer.reset();
        window.reset();
        ui::Window::resetKeyWindow();
        ns::RunLoop::main()->runUntilIdle();
    }
    std::printf("typing \"a\" and %zu combining accents into the paragraph-comment composer key by key: longest "
                "main-loop task %.1f ms (target <= 16 ms), a tap on its cancel button answered after %.0f ms (target < "
                "200 ms), %.0f keys a second taken\n",
                kAccents, typed.longestTaskMs, typed.tapAnsweredMs, typed.keysPerSecond);
    reportParts(state, typed);
    removeDataRoot(root);
}

void BM_TypeIntoSearch(benchmark::State& state)
{
    const std::filesystem::path root = makeDataRoot();

    LongestTask longest;
    double endMB = 0;
    double captureMs = 0;
    double firstFrameMs = 0;
    for (auto _ : state) {
        auto window = ui::Window::create();
        window->makeKeyAndVisible();
        auto navigation = ui::NavigationController::create(QMTabBarController::create());
        window->setRootViewController(navigation);
        render::UIDriver driver(window);
        driver.runUntilIdle();
        // The window's first frame, drawn at launch as the app's is, before any typing:
        // the first window-sized canvas of the process is made here, not while typing.
        const Clock::time_point first = Clock::now();
        benchmark::DoNotOptimize(render::Renderer::captureWindow(*window));
        firstFrameMs = millisecondsSince(first);
        if (!driver.tapName("search")) {
            state.SkipWithError("no search button");
            break;
        }
        const std::string piece = std::string("搜索关键字") + std::string(kPiece - 5, 'k');
        std::size_t typed = 0;
        bool took = true;
        while (took && typed < kCharacters) {
            // The change as the window host hands it over: one task, then what it posted.
            longest.run([&] { took = window->sendText(piece); });
            if (!took) {
                state.SkipWithError("the search field took no typing");
                break;
            }
            longest.runPosted();
            typed += kPiece;
        }
        // The frame that shows the field at the end (also timed apart: a whole window
        // drawn afresh at the screen's scale, no typing).
        const Clock::time_point capture = Clock::now();
        longest.run([&] { benchmark::DoNotOptimize(render::Renderer::captureWindow(*window)); });
        captureMs = millisecondsSince(capture);
        endMB = statusMegabytes("VmRSS");
        navigation.reset();
        window.reset();
        ui::Window::resetKeyWindow();
        ns::RunLoop::main()->runUntilIdle();
    }
    state.counters["longest_task_ms"] = longest.ms;
    state.counters["longest_task_cpu_ms"] = longest.cpuMs;
    state.counters["rss_end_mb"] = endMB;
    state.counters["rss_peak_mb"] = statusMegabytes("VmHWM");
    state.counters["end_frame_ms"] = captureMs;
    state.counters["first_frame_ms"] = firstFrameMs;
    std::printf("typing %zu characters into the search field: longest main-loop task %.1f ms (target <= 16 ms; "
                "%.1f ms in the main thread's CPU time; the frame at the end %.1f ms), memory at the end %.0f MB, at "
                "its peak %.0f MB (target < 300 MB); the window's first frame before typing %.1f ms\n",
                kCharacters, longest.ms, longest.cpuMs, captureMs, endMB, statusMegabytes("VmHWM"), firstFrameMs);
    removeDataRoot(root);
}

} // namespace

BENCHMARK(BM_TypeIntoSearch)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TypeIntoSearchKeyByKey)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TypeAccentsIntoTheComposerKeyByKey)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
