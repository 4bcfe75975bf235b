// The app in a real window on a virtual X display (Xvfb), keys and taps sent through
// the display as a keyboard and a mouse send them (XTest), as fast as it takes them:
// 200,000 letters into the search field of the shelf tab, then a tap on 取消; "a" and
// 5,000 combining accents into the paragraph composer (写吐槽), then a tap on its ✕.
// Each row reports the time from the tap to the window changed under it (target: under
// 1 s) and whether the box held exactly what was typed (target: yes), beside how long
// the display took to take the keys. Each row starts its own display, demo server and
// app (this build's, beside this program) on fresh data.
#include "bench/RealWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

realwindow::Programs thisBuildsPrograms()
{
    const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return {(build / "app" / "folvane").string(), (build / "server" / "folvane-server").string()};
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

} // namespace

BENCHMARK(BM_RealWindowSearchFlood)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RealWindowComposerAccents)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
