// The earlier reader's two paginators, each beside one plain Pango layout of the same
// text in the same width and font: the windowed paginator over a 200,000-character
// chapter (it lays out at most 50,000 characters at a time, and lays out again the page
// cut by each window's end) and the whole-chapter paginator over a 4,000-character one
// (one layout, pages cut from its lines). The ratios are reported.
#include "core/model/QMEveryChapter.h"
#include "frame/kit/UIFontCategory.h"
#include "legacy_reader/QMEveryPage.h"
#include "legacy_reader/QMPaginateManager.h"
#include "platform/text/FontResolver.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr std::uint64_t kFontSize = 16;
constexpr std::int64_t kRowHeight = 10;
constexpr double kPageWidth = 325, kPageHeight = 587;
constexpr std::size_t kLongChapter = 200'000;
constexpr std::size_t kShortChapter = 4'000;

// Verses from the Tang poems of fortunes-zh (colour codes and separators dropped),
// repeated, else generated ideographs; cut at `characters` characters.
std::string makeChapter(std::size_t characters)
{
    std::string source;
    std::ifstream in("/usr/share/games/fortunes/tang300.u8");
    for (std::string line; std::getline(in, line);) {
        if (line == "%") continue;
        std::string clean;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                while (i < line.size() && line[i] != 'm') ++i;
                continue;
            }
            clean += line[i];
        }
        if (!clean.empty()) source += "\xE3\x80\x80\xE3\x80\x80" + clean + "\n";
    }
    if (source.empty()) {
        for (int i = 0; i < 5000; ++i) {
            const char32_t c = U'\u4E00' + static_cast<char32_t>((i * 7919) % 20000);
            source += static_cast<char>(0xE0 | (c >> 12));
            source += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            source += static_cast<char>(0x80 | (c & 0x3F));
            if (i % 97 == 96) source += "\n";
        }
    }
    std::string chapter;
    std::size_t count = 0;
    while (count < characters) {
        for (std::size_t i = 0; i < source.size() && count < characters; ++count) {
            const auto lead = static_cast<unsigned char>(source[i]);
            const std::size_t n = (lead & 0x80) == 0 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
            chapter += source.substr(i, n);
            i += n;
        }
    }
    return chapter;
}

const std::string& chapter(std::size_t characters)
{
    static const std::string longText = makeChapter(kLongChapter);
    static const std::string shortText = makeChapter(kShortChapter);
    return characters == kLongChapter ? longText : shortText;
}

std::shared_ptr<QMEveryChapter> record(std::size_t characters)
{
    auto c = std::make_shared<QMEveryChapter>();
    c->chapter_content = chapter(characters);
    return c;
}

void plainLayout(benchmark::State& state, std::size_t characters)
{
    auto font = text::FontResolver::descriptionForFont(UIFontCategory::defaultFontWithSize(kFontSize));
    int lines = 0;
    for (auto _ : state) {
        PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(context, 72);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font.get());
        pango_layout_set_width(layout, static_cast<int>(kPageWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, chapter(characters).data(), static_cast<int>(chapter(characters).size()));
        lines = pango_layout_get_line_count(layout);
        benchmark::DoNotOptimize(lines);
        g_object_unref(layout);
        g_object_unref(context);
    }
    state.counters["lines"] = lines;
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
