// The catalogue refresh of one book of 3,000 chapters in 10 volumes against the
// fake book server (loopback HTTP, enciphered answers): from nothing, and again with
// nothing changed. Each run reports the time of the whole refresh and the share of
// it spent in the two merge steps (counters merge_ms and merge_share), measured by
// running the refresh's requests and steps one after the other on the main thread.
// A second pair runs the refresh procedure itself (steps on the background
// scheduler). The database lives in a temporary data root removed afterwards.
#include "bench/BenchSession.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "library/TJCatalogueManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FakeCatalogue.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kBook = "9001";
constexpr int kVolumes = 10;
constexpr int kPerVolume = 300;

using Clock = std::chrono::steady_clock;

struct Bench : bench::BenchSession {
    Bench() : BenchSession("refresh")
    {
        server = std::make_unique<test::FakeBookServer>();
        catalogue = std::make_unique<test::FakeCatalogue>(kBook, kVolumes, kPerVolume);
        catalogue->install(*server);
        signIn(*server);
    }

    static void clear()
    {
        QMChapterDAL::deleteAllChapterWith(kBook);
        QMDivisionDAL::deleteBookDivisionWithBookId(kBook);
    }

    // The value of `signal`, waited for on the main loop.
    template <class T>
    static T await(const sig::Signal<T>& signal)
    {
        auto value = std::make_shared<std::optional<T>>();
        auto failed = std::make_shared<bool>(false);
        signal.subscribeNext([value](const T& v) { *value = v; }, [failed](const sig::Error&) { *failed = true; });
        ns::RunLoop::main()->runUntil([&] { return value->has_value() || *failed; }, 60);
        if (!value->has_value()) std::abort();
        return **value;
    }

    // One refresh, its steps timed; returns the seconds spent merging.
    static double timedRefresh()
    {
        double merging = 0;
        auto divisions = await(TJCatalogueManager::requestBookDivisionWithBookId(kBook));
        auto start = Clock::now();
        TJCatalogueManager::mergeDivisionList(kBook, divisions);
        merging += std::chrono::duration<double>(Clock::now() - start).count();
        for (const auto& division : divisions) {
            auto pair = await(TJCatalogueManager::requestDivisionChapterWithDivision(division));
            start = Clock::now();
            TJCatalogueManager::mergeDivisionChapters(*pair.first, pair.second);
            merging += std::chrono::duration<double>(Clock::now() - start).count();
        }
        return merging;
    }

    static void procedureRefresh()
    {
        auto done = std::make_shared<bool>(false);
        TJCatalogueManager::refreshCatalogueWithBookId(kBook).subscribeNext(
            [](const TJCatalogueManager::RefreshEvent&) {}, [done](const sig::Error&) { *done = true; },
            [done] { *done = true; });
        ns::RunLoop::main()->runUntil([&] { return *done; }, 120);
    }

    std::unique_ptr<test::FakeBookServer> server;
    std::unique_ptr<test::FakeCatalogue> catalogue;
};

Bench& sharedBench()
{
    static Bench instance;
    return instance;
}

void report(benchmark::State& state, double total, double merging)
{
    state.counters["merge_ms"] = benchmark::Counter(merging * 1000 / double(state.iterations()));
    state.counters["merge_share"] = benchmark::Counter(total > 0 ? merging / total : 0);
}

void BM_RefreshFromNothing(benchmark::State& state)
{
    sharedBench();
    double total = 0, merging = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench::clear();
        state.ResumeTiming();
        const auto start = Clock::now();
        merging += Bench::timedRefresh();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (QMChapterDAL::getChapterTotalCountWithBookId(kBook) != kVolumes * kPerVolume) state.SkipWithError("incomplete");
    report(state, total, merging);
}

void BM_RefreshNothingChanged(benchmark::State& state)
{
    sharedBench();
    Bench::clear();
    Bench::timedRefresh();
    double total = 0, merging = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        merging += Bench::timedRefresh();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    report(state, total, merging);
}

void BM_ProcedureFromNothing(benchmark::State& state)
{
    sharedBench();
    for (auto _ : state) {
        state.PauseTiming();
        Bench::clear();
        state.ResumeTiming();
        Bench::procedureRefresh();
    }
    if (QMChapterDAL::getChapterTotalCountWithBookId(kBook) != kVolumes * kPerVolume) state.SkipWithError("incomplete");
}

void BM_ProcedureNothingChanged(benchmark::State& state)
{
    sharedBench();
    Bench::clear();
    Bench::procedureRefresh();
    for (auto _ : state) Bench::procedureRefresh();
}

BENCHMARK(BM_RefreshFromNothing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RefreshNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ProcedureFromNothing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ProcedureNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
