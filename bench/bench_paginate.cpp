// Pagination of a Chinese chapter by the reader's paginator with the reader's default
// settings (16 points, line spacing 10, the first typeface, the phone's text box),
// beside one plain Pango layout of the same text in the same width and font, for
// chapters of 4,000, 100,000 and 400,000 characters. The paginator lays the chapter out
// once and cuts pages from its lines, walking the offsets forward, so its time grows
// with the text as the plain layout's does: each ratio should stay within 1.2.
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
constexpr std::size_t kChapterSizes[] = {4000, 100000, 400000};
const ui::Font kFont = UIFontCategory::readerTextFontSize(kFontSize, 0, false);

// Verses from the Tang poems of fortunes-zh (colour codes and separators dropped, the
// poems repeated as often as needed), else generated ideographs; cut at `characters`.
std::string makeChapter(std::size_t characters)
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
    std::size_t count = 0;
    for (std::size_t i = 0; count < characters; ++count) {
        if (i >= source.size()) i = 0;
        std::size_t n = (static_cast<unsigned char>(source[i]) & 0x80) == 0 ? 1
                        : (static_cast<unsigned char>(source[i]) & 0xE0) == 0xC0 ? 2
                        : (static_cast<unsigned char>(source[i]) & 0xF0) == 0xE0 ? 3 : 4;
        chapter += source.substr(i, n);
        i += n;
    }
    return chapter;
}

const std::string& chapter(std::size_t characters)
{
    static std::map<std::size_t, std::string> texts;
    auto it = texts.find(characters);
    if (it == texts.end()) it = texts.emplace(characters, makeChapter(characters)).first;
    return it->second;
}

void BM_PaginateChapter(benchmark::State& state, std::size_t characters)
{
    auto chapterRecord = std::make_shared<QMEveryChapter>();
    chapterRecord->chapter_content = chapter(characters);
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
void BM_PlainPangoLayout(benchmark::State& state, std::size_t characters)
{
    const std::string& text = chapter(characters);
    auto font = text::FontResolver::descriptionForFont(kFont);
    int lines = 0;
    for (auto _ : state) {
        PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(context, 72);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font.get());
        pango_layout_set_width(layout, static_cast<int>(kPageWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        lines = pango_layout_get_line_count(layout);
        benchmark::DoNotOptimize(lines);
        g_object_unref(layout);
        g_object_unref(context);
    }
    state.counters["lines"] = lines;
}

std::string name(const char* what, std::size_t characters)
{
    return std::string(what) + "_" + std::to_string(characters);
}


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Side by side for each size, so that both see the machine in the same state.
    for (std::size_t characters : kChapterSizes) {
        benchmark::RegisterBenchmark(name("BM_PaginateChapter", characters).c_str(), BM_PaginateChapter, characters)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_PlainPangoLayout", characters).c_str(), BM_PlainPangoLayout, characters)
            ->Unit(benchmark::kMillisecond);
    }
    // Fonts are found and loaded once per process: done before any timing, so that the
    // first benchmark does not pay for it alone.
    {
        auto chapterRecord = std::make_shared<QMEveryChapter>();
        chapterRecord->chapter_content = chapter(kChapterSizes[0]);
        TJPaginateManager paginator;
        paginator.contentFont = kFontSize;
        paginator.rowHeight = kRowHeight;
        paginator.textReaderSize = {kPageWidth, kPageHeight};
        paginator.paginateChapter(chapterRecord);
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (std::size_t characters : kChapterSizes)
        if (auto ratio = reporter.ratio(name("BM_PaginateChapter", characters), name("BM_PlainPangoLayout", characters)))
            std::printf("chapter of %zu characters: paginator / plain layout = %.2fx (target <= 1.2x)\n", characters,
                        *ratio);
    benchmark::Shutdown();
    return 0;
}
