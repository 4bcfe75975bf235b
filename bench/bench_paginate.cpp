// Pagination of a Chinese chapter by the reader's paginator with the reader's default
// settings (16 points, line spacing 10, the first typeface, the phone's text box),
// beside one plain Pango layout of the same text in the same width and font. The
// paginator lays the chapter out once and cuts pages from the lines, so it should stay
// within 1.5 times the plain layout.
#include "core/model/QMEveryChapter.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/FontResolver.h"
#include "reader/engine/TJPaginateManager.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// The reader's defaults: 16 points, 10 points of line spacing, typeface 0; the text box
// of a 375 x 667 phone with bullet comments off (375 - 50 by 667 - 40 - 40).
constexpr std::uint64_t kFontSize = 16;
constexpr std::int64_t kRowHeight = 10;
constexpr double kPageWidth = 325, kPageHeight = 587;
constexpr std::size_t kChapterCharacters = 4000;
const ui::Font kFont = UIFontCategory::readerTextFontSize(kFontSize, 0, false);

// Verses from the Tang poems of fortunes-zh (colour codes and separators dropped), else
// generated ideographs; cut at kChapterCharacters characters.
std::string makeChapter()
{
    std::string source;
    std::ifstream in("/usr/share/games/fortunes/tang300.u8");
    for (std::string line; std::getline(in, line);) {
        if (line == "%") continue;
        std::string clean;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') { // ESC [ ... m
                while (i < line.size() && line[i] != 'm') ++i;
                continue;
            }
            clean += line[i];
        }
        if (!clean.empty()) source += "\xE3\x80\x80\xE3\x80\x80" + clean + "\n";
    }
    if (source.empty()) {
        for (int i = 0; i < 5000; ++i) {
            char32_t c = U'\u4E00' + static_cast<char32_t>((i * 7919) % 20000);
            source += static_cast<char>(0xE0 | (c >> 12));
            source += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            source += static_cast<char>(0x80 | (c & 0x3F));
            if (i % 97 == 96) source += "\n";
        }
    }
    std::string chapter;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < source.size() && characters < kChapterCharacters; ++characters) {
        std::size_t n = (static_cast<unsigned char>(source[i]) & 0x80) == 0 ? 1
                        : (static_cast<unsigned char>(source[i]) & 0xE0) == 0xC0 ? 2
                        : (static_cast<unsigned char>(source[i]) & 0xF0) == 0xE0 ? 3 : 4;
        chapter += source.substr(i, n);
        i += n;
    }
    return chapter;
}

const std::string& chapter()
{
    static const std::string text = makeChapter();
    return text;
}

void BM_PaginateChapter(benchmark::State& state)
{
    auto chapterRecord = std::make_shared<QMEveryChapter>();
    chapterRecord->chapter_content = chapter();
    TJPaginateManager paginator;
    paginator.contentFont = kFontSize;
    paginator.rowHeight = kRowHeight;
    paginator.textReaderSize = {kPageWidth, kPageHeight};
    for (auto _ : state) {
        paginator.paginateChapter(chapterRecord);
        benchmark::DoNotOptimize(paginator.pageCount());
    }
    state.counters["pages"] = static_cast<double>(paginator.pageCount());
}
BENCHMARK(BM_PaginateChapter)->Unit(benchmark::kMillisecond);

void BM_PlainPangoLayout(benchmark::State& state)
{
    auto font = text::FontResolver::descriptionForFont(kFont);
    int lines = 0;
    for (auto _ : state) {
        PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(context, 72);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font.get());
        pango_layout_set_width(layout, static_cast<int>(kPageWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, chapter().data(), static_cast<int>(chapter().size()));
        lines = pango_layout_get_line_count(layout);
        benchmark::DoNotOptimize(lines);
        g_object_unref(layout);
        g_object_unref(context);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_PlainPangoLayout)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (auto ratio = reporter.ratio("BM_PaginateChapter", "BM_PlainPangoLayout"))
        std::printf("chapter of %zu characters: paginator / plain layout = %.2fx (target <= 1.5x)\n",
                    kChapterCharacters, *ratio);
    benchmark::Shutdown();
    return 0;
}
