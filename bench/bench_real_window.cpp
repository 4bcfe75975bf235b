// The app in a real window on a virtual X display (Xvfb), keys and taps sent through
// the display as a keyboard and a mouse send them (XTest), as fast as it takes them:
// 200,000 letters into the search field of the shelf tab, then a tap on 取消; "a" and
// 5,000 combining accents into the paragraph composer (写吐槽), then a tap on its ✕.
// Each row reports the time from the tap to the window changed under it (target: under
// 1 s) and whether the box held exactly what was typed (target: yes), beside how long
// the display took to take the keys. Each row starts its own display, demo server and
// app (this build's, beside this program) on fresh data. Beside them, the share of a core
// the app uses while its window stands still for 30 s: on its first screen, and on several
// screens (the shelf, a book page, the reader, a sheet, the personal centre reached from
// the shelf and after the book store's three channels, the reader with the paragraph
// composer over its flying bullet comments) after a loading panel has shown, on the phone
// and the tablet (target: at most 1% each); and what the reader with its bullet comments
// flying costs, left alone for as long.
//
// Then every text box the demo tour types into, on the phone and on the tablet (the
// tour's script read for them: bench/RealWindow.h, tourBoxes): the app walks the tour's
// road to the box, 200,000 keys of what the tour types there go in, and once the box has
// taken them the step that acts on it (确认, 发送, 提交, ...) is tapped. Each row reports
// how long the box took to take the keys after the last was sent, the time from the tap
// to the window changed under it (target: under 1 s) and whether the box holds exactly
// what was typed, or its start where the box refuses more (its own limit, reported).
#include "bench/RealWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

realwindow::Programs thisBuildsPrograms()
{
    const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return {(build / "app" / "folvane").string(), (build / "server" / "folvane-server").string()};
}

// The demo tour's script, from the checkout the build was configured from.
std::string tourScript()
{
    const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::ifstream cache(build / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::string line;
    while (std::getline(cache, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::ifstream in(std::filesystem::path(line.substr(key.size())) / "resources" / "demo" / "tour.script");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return {};
}

void report(benchmark::State& state, const char* what, const realwindow::Flood& flood)
{
    if (!flood.error.empty()) state.SkipWithError(flood.error.c_str());
    state.counters["tap_answered_ms"] = flood.tapAnsweredMs;
    state.counters["box_holds_typed"] = flood.boxHoldsTyped ? 1 : 0;
    state.counters["sending_ms"] = flood.sendingMs;
    std::printf("through a real X display, %s: %zu keys sent in %.0f ms, a tap after them answered after %.0f ms "
                "(target < 1000 ms), the box holds %zu bytes, %s (target: exactly)\n",
                what, flood.keys, flood.sendingMs, flood.tapAnsweredMs, flood.boxBytes,
                flood.boxHoldsTyped ? "exactly what was typed" : "NOT what was typed");
}

template <class Flood>
void runFlood(benchmark::State& state, const char* what, Flood&& floodOf)
{
    realwindow::Flood flood;
    for (auto _ : state) {
        std::string error;
        auto session = realwindow::Session::start(thisBuildsPrograms(), "phone", error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        flood = floodOf(*session);
    }
    report(state, what, flood);
}

void BM_RealWindowSearchFlood(benchmark::State& state)
{
    runFlood(state, "200,000 letters into the search field then 取消",
             [](realwindow::Session& session) { return realwindow::floodSearch(session, 200000); });
}

void BM_RealWindowComposerAccents(benchmark::State& state)
{
    runFlood(state, "\"a\" and 5,000 U+0301 into the paragraph composer then its ✕",
             [](realwindow::Session& session) { return realwindow::floodComposer(session, 5000); });
}

// The share of a core the app uses while its window stands still for 30 s, no input (its
// user and system time, from /proc), the probe resting meanwhile (it looks for questions
// every 10 ms otherwise), after what the start set going (the first answers, the first
// frames) has settled. False, with the state told why, when it could not be measured.
struct StillShare {
    double percent = -1, used = 0, before = 0;
};

bool measureStill(benchmark::State& state, realwindow::Session& session, StillShare& still)
{
    std::this_thread::sleep_for(std::chrono::seconds(5));
    if (session.ask("rest 40").value_or("") != "ok") {
        state.SkipWithError("the app's probe did not rest");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto first = session.appCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const auto last = session.appCpuSeconds();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!first || !last) {
        state.SkipWithError("the app's processor time could not be read");
        return false;
    }
    still.before = *first;
    still.used = *last - *first;
    still.percent = still.used / seconds * 100;
    return true;
}

// The app standing still on its first screen, before any loading panel.
void BM_RealWindowStandingStill(benchmark::State& state)
{
    StillShare still;
    for (auto _ : state) {
        std::string error;
        auto session = realwindow::Session::start(thisBuildsPrograms(), "phone", error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!measureStill(state, *session, still)) return;
    }
    state.counters["still_cpu_percent"] = still.percent;
    std::printf("through a real X display, the window standing still on its first screen for 30 s: %.2f%% of a core "
                "(%.2f s of processor time, after %.2f s to start and settle)\n",
                still.percent, still.used, still.before);
}

// A screen the window stands still on after the tour's road to it, which registers the
// device (its loading panel shown and gone) on the way: the road is the tour's lines up to
// the shot of the screen, shots left out, then the steps of `then` (the tour's own words).
struct StillScreen {
    const char* name;
    const char* shot; // the tour's shot where the tour's road ends
    const char* then; // steps after it, to the screen that stands still
    bool moves = false; // something on it moves for ever: what that costs, no target
};

// The personal centre's first visit shows the guide to its task row: a tap takes it away.
#define FOLVANE_TO_PERSONAL_CENTRE "tap 我的\nwait 2\ntap-at 187 500\nwait 1\n"

constexpr StillScreen kStillScreens[] = {
    {"shelf", "shot 07-shelf-tab", ""},
    {"book_page", "shot 09-book-detail", ""},
    {"reader", "shot 14-reader-first-page", ""},
    {"sheet", "shot 19-reader-display-panel", ""}, // the reader's display panel over its page
    // The personal centre reached from the shelf, and after the book store's three
    // channels, whose carousels and announcement bars run on out of the window.
    {"personal_centre_from_shelf", "shot 07-shelf-tab", FOLVANE_TO_PERSONAL_CENTRE},
    {"personal_centre_after_channels", "shot 07-shelf-tab",
     "tap 推荐\nwait 2\ntap 进入男频\nwait 2\ntap 同人\nwait 2\n" FOLVANE_TO_PERSONAL_CENTRE},
    // The reader with its bullet comments flying over the page (not still: what they
    // cost), and with the comment composer their band's send button opens over the band.
    {"reader_comments_flying", "shot 22-reader-bullet-comments", "", true},
    {"reader_comments_covered", "shot 22-reader-bullet-comments", "tap 发送弹幕\nwait 1\n"},
};

#undef FOLVANE_TO_PERSONAL_CENTRE

std::string roadTo(const std::string& tour, const StillScreen& screen)
{
    std::istringstream in(tour);
    std::string road, line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        const bool isShot = first != std::string::npos && line.compare(first, 5, "shot ") == 0;
        if (isShot && line.substr(first) == screen.shot) return road + screen.then;
        road += (isShot ? std::string("#") : line) + "\n";
    }
    return {}; // the tour no longer takes that shot
}

// After a loading panel has shown: each still screen's share of a core (target: at most 1%).
void stillAfterPanel(benchmark::State& state, const std::string& device, const StillScreen& screen,
                     const std::string& road)
{
    if (road.empty()) {
        state.SkipWithError((std::string("the tour takes no ") + screen.shot).c_str());
        return;
    }
    StillShare still;
    for (auto _ : state) {
        std::string error;
        auto session = realwindow::Session::start(thisBuildsPrograms(), device, error, road);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!measureStill(state, *session, still)) return;
    }
    state.counters["still_cpu_percent"] = still.percent;
    std::printf("through a real X display, %s, after a loading panel, the window %s on the %s for 30 s: %.2f%% of a "
                "core (%s%.2f s of processor time, after %.2f s to walk there and settle)\n",
                device.c_str(), screen.moves ? "left alone" : "standing still", screen.name, still.percent,
                screen.moves ? "" : "target <= 1%; ", still.used, still.before);
}

// FOLVANE_REAL_WINDOW_KEYS sets another number of keys (a quicker look).
std::size_t tourBoxKeys()
{
    const char* keys = std::getenv("FOLVANE_REAL_WINDOW_KEYS");
    return keys && *keys ? std::strtoul(keys, nullptr, 10) : 200000;
}

void floodTourBox(benchmark::State& state, const realwindow::TourBox& box)
{
    realwindow::Flood flood;
    for (auto _ : state) flood = realwindow::floodTourBox(thisBuildsPrograms(), box, tourBoxKeys());
    if (!flood.error.empty()) state.SkipWithError(flood.error.c_str());
    if (!flood.shot.empty()) {
        // The window as the check saw it, beside the bench's output (a PPM picture).
        const std::string file = "real-window-" + box.device + "-line" + std::to_string(box.line) + ".ppm";
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << flood.shotWidth << ' ' << flood.shotHeight << "\n255\n";
        for (const std::uint32_t pixel : flood.shot)
            out << static_cast<char>(pixel >> 16 & 0xff) << static_cast<char>(pixel >> 8 & 0xff)
                << static_cast<char>(pixel & 0xff);
        std::printf("the window when the act's control was not found: %s\n", file.c_str());
    }
    state.counters["tap_answered_ms"] = flood.tapAnsweredMs;
    state.counters["box_holds_typed"] = flood.boxHoldsTyped ? 1 : 0;
    state.counters["sending_ms"] = flood.sendingMs;
    state.counters["handled_ms"] = flood.handledMs;
    std::printf("through a real X display, %s line %d (%s, typing \"%s\"): %zu keys sent in %.0f ms, taken by the "
                "box %.0f ms after the last; then %s answered after %.0f ms (target < 1000 ms); the box holds %zu "
                "bytes, %s%s\n",
                box.device.c_str(), box.line, box.focus.c_str(), box.typed.c_str(), flood.keys, flood.sendingMs,
                flood.handledMs, flood.act.c_str(), flood.tapAnsweredMs, flood.boxBytes,
                flood.boxHoldsTyped ? "exactly what was typed" : "NOT what was typed",
                flood.limit ? (" up to its own limit of " + std::to_string(flood.limit) + " characters").c_str() : "");
}

} // namespace

BENCHMARK(BM_RealWindowSearchFlood)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RealWindowComposerAccents)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RealWindowStandingStill)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    const std::string tour = tourScript();
    for (const char* device : {"phone", "tablet"}) {
        for (const auto& screen : kStillScreens) {
            const std::string name = std::string("BM_RealWindowStillAfterPanel/") + device + "/" + screen.name;
            benchmark::RegisterBenchmark(name.c_str(), [device = std::string(device), screen,
                                                        road = roadTo(tour, screen)](benchmark::State& state) {
                stillAfterPanel(state, device, screen, road);
            })->Unit(benchmark::kSecond)->Iterations(1);
        }
    }
    for (const char* device : {"phone", "tablet"}) {
        for (const auto& box : realwindow::tourBoxes(tour, device)) {
            const std::string name = std::string("BM_RealWindowTourBox/") + device + "/line" + std::to_string(box.line);
            benchmark::RegisterBenchmark(name.c_str(), [box](benchmark::State& state) { floodTourBox(state, box); })
                ->Unit(benchmark::kSecond)
                ->Iterations(1);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
