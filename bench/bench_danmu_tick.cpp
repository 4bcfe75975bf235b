// One tick of the bullet-comment engine with 500 comments queued and all four lanes
// busy with comments in flight: the tick measures the next comment, reads the lanes'
// on-screen edges and either places the comment or re-arms its timer. Ticks come once
// a second, so a tick should cost a tiny share of that period (target: below 1 %).
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQueued = 500;
constexpr ui::Rect kOverlay{0, 542, 375, 125};

std::vector<std::shared_ptr<DanmuDataSource>> queue(double speed)
{
    static const char* kTexts[] = {"开篇就很有味道", "这一句写得真好", "前排围观", "读到这里停了很久，反复看了几遍",
                                   "意境太美了", "小时候背过这首"};
    std::vector<std::shared_ptr<DanmuDataSource>> items;
    for (int i = 0; i < kQueued; ++i) {
        auto source = DanmuDataSource::create();
        source->content = kTexts[i % 6];
        source->runSpeed = speed;
        items.push_back(source);
    }
    return items;
}

// An engine whose four lanes each hold a running comment. With `roomy` the comments
// have fully entered (a tick places the next one); without it they are still
// entering (a tick finds no room and waits).
std::shared_ptr<DanmuManager> busyEngine(const std::shared_ptr<ns::ManualClock>& clock, bool roomy)
{
    auto engine = DanmuManager::create();
    engine->setDanmuFrame(kOverlay);
    engine->changeDataArray(queue(roomy ? 50 : 1));
    engine->restartDanmu();
    // The bench drives the ticks itself.
    engine->pauseDanmu();
    for (const auto& lane : engine->channelArray()) {
        auto view = DanmuView::create(lane->startRect(), queue(roomy ? 50 : 1).front());
        engine->danmuView()->addSubview(view);
        view->start();
        lane->lastView = view;
    }
    clock->advance(roomy ? 1.0 : 0.01);
    return engine;
}

void BM_DanmuTickNoRoom(benchmark::State& state)
{
    auto clock = std::make_shared<ns::ManualClock>();
    ns::setClock(clock);
    auto engine = busyEngine(clock, false);
    for (auto _ : state) {
        engine->postDanmuAnimation();
        benchmark::DoNotOptimize(engine->currentIndex());
    }
    engine->stopDanmu();
    ns::setClock(nullptr);
}
BENCHMARK(BM_DanmuTickNoRoom)->Unit(benchmark::kMicrosecond);

void BM_DanmuTickPlacing(benchmark::State& state)
{
    auto clock = std::make_shared<ns::ManualClock>();
    ns::setClock(clock);
    auto engine = busyEngine(clock, true);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the same busy picture: the comment placed last leaves, its lane
        // gets a comment that has entered.
        if (engine->currentIndex() >= kQueued - 1) engine->changeDataArray(queue(50));
        state.ResumeTiming();
        engine->postDanmuAnimation();
        state.PauseTiming();
        for (const auto& lane : engine->channelArray()) {
            if (lane->lastView && lane->lastView->startTime == clock->now()) {
                lane->lastView->stop();
                auto view = DanmuView::create(lane->startRect(), queue(50).front());
                engine->danmuView()->addSubview(view);
                view->start();
                lane->lastView = view;
                clock->advance(1.0);
            }
        }
        state.ResumeTiming();
    }
    engine->stopDanmu();
    ns::setClock(nullptr);
}
BENCHMARK(BM_DanmuTickPlacing)->Unit(benchmark::kMicrosecond);

void BM_OneSecondPeriod(benchmark::State& state)
{
    // The period a tick has to fit in, reported beside the ticks.
    for (auto _ : state) state.SetIterationTime(1.0);
}
BENCHMARK(BM_OneSecondPeriod)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ns::RunLoop::main(); // this thread is the main thread
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_DanmuTickNoRoom", "BM_DanmuTickPlacing"})
        if (auto ratio = reporter.ratio(name, "BM_OneSecondPeriod"))
            std::printf("%s with %d queued and four busy lanes: %.4f %% of the 1 s tick period (target < 1 %%)\n",
                        name, kQueued, *ratio * 100);
    benchmark::Shutdown();
    return 0;
}
