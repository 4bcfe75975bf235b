// Pagination of a Chinese chapter with the framesetter, beside one plain Pango layout of
// the same text in the same width and font. The framesetter lays the chapter out once
// and cuts pages from the lines, so it should stay within 1.5 times the plain layout.
#include "platform/text/Framesetter.h"
#include "platform/text/FontResolver.h"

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

constexpr double kPageWidth = 345, kPageHeight = 560, kTitleSpace = 90;
constexpr std::size_t kChapterCharacters = 4000;
const ui::Font kFont = ui::Font::fontWithName("FZLanTingHei-EL-GBK", 18);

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

void BM_FramesetterPaginate(benchmark::State& state)
{
    text::TextAttributes a;
    a.font = kFont;
    a.kern = 1;
    text::ParagraphStyle style;
    style.alignment = text::TextAlignment::Justified;
    style.lineSpacing = 6;
    style.paragraphSpacing = 5;
    a.paragraphStyle = style;
    text::AttributedString attributed(chapter(), a);
    std::size_t pages = 0;
    for (auto _ : state) {
        text::Framesetter setter(attributed);
        pages = 0;
        for (std::size_t start = 0; start < setter.length(); ++pages) {
            double h = start == 0 ? kPageHeight - kTitleSpace : kPageHeight;
            auto frame = setter.frameForRange(start, {0, 0, kPageWidth, h});
            if (frame.visibleRange().length == 0) break;
            start = frame.visibleRange().max();
        }
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_FramesetterPaginate)->Unit(benchmark::kMillisecond);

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
    if (auto ratio = reporter.ratio("BM_FramesetterPaginate", "BM_PlainPangoLayout"))
        std::printf("chapter of %zu characters: framesetter / plain layout = %.2fx (target <= 1.5x)\n",
                    kChapterCharacters, *ratio);
    benchmark::Shutdown();
    return 0;
}
