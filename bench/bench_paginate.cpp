// Pagination of a Chinese chapter by the reader's paginator with the reader's default
// settings (16 points, line spacing 10, the first typeface, the phone's text box),
// beside one plain Pango layout of the same text in the same width and font, for
// chapters of 4,000, 100,000 and 400,000 characters. The paginator lays the chapter out
// once and cuts pages from its lines, walking the offsets forward, so its time grows
// with the text as the plain layout's does: each ratio should stay within 1.2.
//
// And a chapter whose author's note is 100,000 letters without a line break (stored
// after the text, as a chapter fetch stores it), beside the same chapter with 100,000
// characters of ordinary chapter text in the note's place: one paragraph that long
// must not cost more than the text of many paragraphs, within 2x. The note is one
// letter repeated, as the damaged answers sent it; its pieces repeat and reuse each
// other's lines. A note of letters that never repeat a line is shown beside it: that
// one pays for every line, and Pango tries each break near a line's end that would
// insert a hyphen by setting the whole line again.
#include "core/model/QMEveryChapter.h"
#include "frame/kit/UIFontCategory.h"
#include "library/TJCatalogueManager.h"
#include "reader/engine/TJPaginateManager.h"

#include "bench/ChapterText.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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

const std::string& chapter(std::size_t characters) { return bench::chapterText(characters); }

void paginateStored(benchmark::State& state, const std::shared_ptr<QMEveryChapter>& chapterRecord)
{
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
void BM_PaginateChapter(benchmark::State& state, std::size_t characters)
{
    auto chapterRecord = std::make_shared<QMEveryChapter>();
    chapterRecord->chapter_content = chapter(characters);
    paginateStored(state, chapterRecord);
}
void BM_PlainPangoLayout(benchmark::State& state, std::size_t characters)
{
    bench::plainPangoLayout(state, chapter(characters), kFont, kPageWidth);
}

constexpr std::size_t kNoteCharacters = 100000;

// The text a chapter of 4,000 characters is stored with when its author's note is `note`.
std::shared_ptr<QMEveryChapter> chapterWithNote(const std::string& note)
{
    QMEveryChapter fetched;
    fetched.chapter_content = chapter(4000);
    fetched.author_say = note;
    auto stored = std::make_shared<QMEveryChapter>();
    stored->chapter_content = TJCatalogueManager::chapterTextToStore(fetched);
    return stored;
}

void BM_PaginateLongNote(benchmark::State& state)
{
    paginateStored(state, chapterWithNote(std::string(kNoteCharacters, 'x')));
}
// Letters from a fixed pseudo-random sequence: no two lines alike.
std::string lettersWithoutRepeat(std::size_t characters)
{
    std::string letters;
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < characters; ++i) {
        state = state * 1103515245u + 12345u;
        letters += static_cast<char>('a' + (state >> 16) % 26);
    }
    return letters;
}
void BM_PaginateUnrepeatedNote(benchmark::State& state)
{
    paginateStored(state, chapterWithNote(lettersWithoutRepeat(kNoteCharacters)));
}
void BM_PaginateChapterTextAsNote(benchmark::State& state)
{
    paginateStored(state, chapterWithNote(chapter(kNoteCharacters)));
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
    benchmark::RegisterBenchmark("BM_PaginateLongNote", BM_PaginateLongNote)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PaginateUnrepeatedNote", BM_PaginateUnrepeatedNote)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PaginateChapterTextAsNote", BM_PaginateChapterTextAsNote)
        ->Unit(benchmark::kMillisecond);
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
    if (auto ratio = reporter.ratio("BM_PaginateLongNote", "BM_PaginateChapterTextAsNote"))
        std::printf("a note of %zu letters in one line / as much chapter text = %.2fx (target <= 2x)\n",
                    kNoteCharacters, *ratio);
    if (auto ratio = reporter.ratio("BM_PaginateUnrepeatedNote", "BM_PaginateChapterTextAsNote"))
        std::printf("the same with letters that never repeat a line / as much chapter text = %.2fx (no target)\n",
                    *ratio);
    benchmark::Shutdown();
    return 0;
}
