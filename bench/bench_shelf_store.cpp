// Storing a long shelf list and a long shelf book list through the shelf's own road:
// the fake book server answers "bookshelf/get_shelf_list" with N shelves and the
// first shelf's "bookshelf/get_shelf_book_list" with N books, and the shelf manager
// reads and stores both. Each run reports the time per stored item (counter
// us_per_item); the program ends with the ratio of that time at 100,000 to that at
// 10,000, which stays near 1 while the cost grows with the list. The database lives
// in a temporary data root removed afterwards.
#include "bench/BenchSession.h"
#include "bench/RatioReporter.h"
#include "core/QMConfig.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "library/shelf/TJShelfModelManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FakeBookServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using nlohmann::json;

namespace {

struct Bench : bench::BenchSession {
    explicit Bench(int count) : BenchSession("shelf")
    {
        // Room for answers of many megabytes.
        if (!ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                     "max_answer_bytes = 1000000000\n"))
            std::abort();
        json shelves = json::array();
        for (int i = 1; i <= count; ++i)
            shelves.push_back({{"shelf_id", std::to_string(i)}, {"shelf_name", "书架" + std::to_string(i)},
                               {"shelf_index", std::to_string(i)}, {"reader_id", "301"}, {"book_limit", "50"}});
        json books = json::array();
        for (int i = 1; i <= count; ++i)
            books.push_back({{"mod_time", "100"}, {"is_buy", "0"}, {"last_read_chapter_id", ""},
                             {"book_info", {{"book_id", std::to_string(100000 + i)}, {"book_name", "书"},
                                            {"author_name", "作者"}}}});
        server = std::make_unique<test::FakeBookServer>();
        server->route("bookshelf/get_shelf_list", test::FakeAnswer::success({{"shelf_list", shelves}}));
        server->route("bookshelf/get_shelf_book_list", test::FakeAnswer::success({{"book_list", books}}));
        signIn(*server);
        QMUserBase::shareInstance()->reader_id = "301";
    }

    std::unique_ptr<test::FakeBookServer> server;
};

void storeShelvesAndBooks(benchmark::State& state, int count)
{
    Bench bench(count);
    for (auto _ : state) {
        state.PauseTiming();
        QMDataBase::shareInstance()->updateInDatabsaeWithSQL("delete from " + QMBookShelfDAL::table());
        QMDataBase::shareInstance()->updateInDatabsaeWithSQL("delete from " + QMBookDAL::table());
        auto manager = TJShelfModelManager::create();
        state.ResumeTiming();
        bool done = false, ok = false;
        manager->getShelfFromServerCompleted([&] { done = ok = true; }, [&](const QMRequestFailure&) { done = true; });
        ns::RunLoop::main()->runUntil([&] { return done; }, 3600);
        if (!ok || QMBookShelfDAL::getAllShelfFromTable("301").size() != std::size_t(count) ||
            QMBookDAL::getBookInShelf("1").size() != std::size_t(count)) {
            state.SkipWithError("the lists were not stored whole");
            return;
        }
    }
    // Seconds per stored shelf or book.
    state.counters["per_item"] = benchmark::Counter(double(state.iterations()) * 2 * count,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Store10000(benchmark::State& state)
{
    storeShelvesAndBooks(state, 10000);
}

void BM_Store100000(benchmark::State& state)
{
    storeShelvesAndBooks(state, 100000);
}

BENCHMARK(BM_Store10000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Store100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ten times the items: the time per item is the whole time's ratio over ten.
    if (const auto ratio = reporter.ratio("BM_Store100000", "BM_Store10000"))
        std::printf("time per item at 100,000 over that at 10,000: %.2f\n", *ratio / 10);
    benchmark::Shutdown();
    return 0;
}
