// The change journal's steps on the main queue: a change noted, sent, found made and told,
// with the journal empty and with 10,000 other entries in it (other readers' changes
// waiting for their makers, and casts of the book not known). Each run reports the time of
// one change's steps (counter us_per_step: the note, the send, the outcome, the telling,
// the hold's look and its casts' count, six steps); the program ends with the ratio of the
// two (target: within 2, and each step under a millisecond). The journal lives in a
// temporary data root removed afterwards.
#include "bench/RatioReporter.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPaths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using nlohmann::json;

namespace {

constexpr int kSteps = 6;

struct Journal {
    explicit Journal(int others)
    {
        std::string pattern = "/tmp/folvane-bench-journal-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        root = made;
        ns::Sandbox::setDataRoot(root);
        QMChangeJournal::forgetThisRun();
        for (int i = 0; i < others; ++i) {
            // Every other entry a monthly ticket of the same book not known; the rest other
            // readers' follows made and waiting for their makers.
            const bool cast = i % 2 == 0;
            const auto id =
                cast ? QMChangeJournal::note("bench", QMServerPaths::kGiveMonthlyTicket,
                                             {{"book_id", std::to_string(1000 + i % 50)}, {"count", "1"}}, {{"reader_id", "7"}})
                     : QMChangeJournal::note("reader" + std::to_string(i), QMServerPaths::kFollow,
                                             {{"reader_id", std::to_string(i)}}, nullptr);
            if (!id || !QMChangeJournal::sent(*id)) std::abort();
            if (cast)
                QMChangeJournal::givenUp(*id, true);
            else
                QMChangeJournal::ended(*id, QMChangeOutcome::Made, json::object(), false);
        }
        if (QMChangeJournal::all().size() != std::size_t(others)) std::abort();
    }
    ~Journal()
    {
        QMChangeJournal::forgetThisRun();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

void stepsOfOneChange(benchmark::State& state, int others)
{
    ns::RunLoop::main();
    Journal journal(others);
    int n = 0;
    for (auto _ : state) {
        const json form = {{"book_id", "7"}, {"count", std::to_string(1 + n++ % 3)}};
        const json held = {{"reader_id", "7"}, {"listed_newest", ""}, {"listed_at_newest", "0"}};
        const bool held_back = QMChangeJournal::heldBack("bench", QMServerPaths::kGiveMonthlyTicket, form);
        const auto id = QMChangeJournal::note("bench", QMServerPaths::kGiveMonthlyTicket, form, held);
        if (held_back || !id || !QMChangeJournal::sent(*id)) {
            state.SkipWithError("a step failed");
            return;
        }
        benchmark::DoNotOptimize(QMChangeJournal::castsBearingOn(*id));
        QMChangeJournal::ended(*id, QMChangeOutcome::Made, json::object(), false);
        QMChangeJournal::told(*id);
    }
    state.counters["us_per_step"] = benchmark::Counter(double(state.iterations()) * kSteps,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StepsEmptyJournal(benchmark::State& state)
{
    stepsOfOneChange(state, 0);
}

void BM_StepsWith10000Entries(benchmark::State& state)
{
    stepsOfOneChange(state, 10000);
}

BENCHMARK(BM_StepsEmptyJournal)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_StepsWith10000Entries)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio = reporter.ratio("BM_StepsWith10000Entries", "BM_StepsEmptyJournal"))
        std::printf("a change's steps with 10,000 entries in the journal over those with none: %.2f\n", *ratio);
    benchmark::Shutdown();
    return 0;
}
