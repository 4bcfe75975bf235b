// The earlier reader's two paginators, each beside one plain Pango layout of the same
// text in the same width and font: the windowed paginator over a 200,000-character
// chapter (it lays out at most 50,000 characters at a time, and lays out again the page
// cut by each window's end) and the whole-chapter paginator over a 4,000-character one
// (one layout, pages cut from its lines). The ratios are reported.
#include "core/model/QMEveryChapter.h"
#include "frame/kit/UIFontCategory.h"
#include "legacy_reader/QMEveryPage.h"
#include "legacy_reader/QMPaginateManager.h"

#include "bench/ChapterText.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr std::uint64_t kFontSize = 16;
constexpr std::int64_t kRowHeight = 10;
constexpr double kPageWidth = 325, kPageHeight = 587;
constexpr std::size_t kLongChapter = 200'000;
constexpr std::size_t kShortChapter = 4'000;

const std::string& chapter(std::size_t characters) { return bench::chapterText(characters); }

std::shared_ptr<QMEveryChapter> record(std::size_t characters)
{
    auto c = std::make_shared<QMEveryChapter>();
    c->chapter_content = chapter(characters);
    return c;
}

void plainLayout(benchmark::State& state, std::size_t characters)
{
    bench::plainPangoLayout(state, chapter(characters), UIFontCategory::defaultFontWithSize(kFontSize), kPageWidth);
}

void BM_EveryPageLongChapter(benchmark::State& state)
{
    const auto c = record(kLongChapter);
    QMEveryPage paginator;
    paginator.contentFont = kFontSize;
    paginator.textReaderSize = {kPageWidth, kPageHeight};
    for (auto _ : state) {
        paginator.setChapter(c);
        benchmark::DoNotOptimize(paginator.pageCount());
    }
    state.counters["pages"] = static_cast<double>(paginator.pageCount());
}
BENCHMARK(BM_EveryPageLongChapter)->Unit(benchmark::kMillisecond);

void BM_PlainLayoutLongChapter(benchmark::State& state)
{
    plainLayout(state, kLongChapter);
}
BENCHMARK(BM_PlainLayoutLongChapter)->Unit(benchmark::kMillisecond);

void BM_PaginateManagerShortChapter(benchmark::State& state)
{
    QMPaginateManager paginator;
    paginator.chapter = record(kShortChapter);
    paginator.contentFont = kFontSize;
    paginator.rowHeight = kRowHeight;
    paginator.textReaderSize = {kPageWidth, kPageHeight};
    for (auto _ : state) {
        paginator.paginateChapter();
        benchmark::DoNotOptimize(paginator.pageCount());
    }
    state.counters["pages"] = static_cast<double>(paginator.pageCount());
}
BENCHMARK(BM_PaginateManagerShortChapter)->Unit(benchmark::kMillisecond);

void BM_PlainLayoutShortChapter(benchmark::State& state)
{
    plainLayout(state, kShortChapter);
}
BENCHMARK(BM_PlainLayoutShortChapter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (auto ratio = reporter.ratio("BM_EveryPageLongChapter", "BM_PlainLayoutLongChapter"))
        std::printf("chapter of %zu characters: windowed paginator / plain layout = %.2fx\n", kLongChapter, *ratio);
    if (auto ratio = reporter.ratio("BM_PaginateManagerShortChapter", "BM_PlainLayoutShortChapter"))
        std::printf("chapter of %zu characters: paginator / plain layout = %.2fx\n", kShortChapter, *ratio);
    benchmark::Shutdown();
    return 0;
}
