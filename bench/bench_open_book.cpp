// Opening a book on the reading screen when the chapter to show is cached, with a
// catalogue of 3,000 chapters in 10 volumes in the database: from the push of the
// screen (no animation) to the first page drawn into an image. The screen is opened
// at its stored place without the catalogue refresh, so no request is made: the
// chapter and its two neighbours come from their enciphered files. The database and
// the files live in a temporary data root removed afterwards.
//
// Chapters of 4,000 and of 100,000 characters side by side: a long chapter shows the
// page at the stored place first and is paginated whole off the main thread, so the
// ratio should stay within 1.5. A font change on the 100,000-character chapter reports
// the longest single task the main loop ran from the change until every page of the
// chapter and its neighbours had arrived (one frame is 16 ms).
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJReadTextManager.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reader/engine/TJPageController.h"
#include "reader/screen/TJReaderController.h"

#include "bench/RatioReporter.h"
#include "reader/engine/TJPaginateManager.h"
#include "reader/engine/TJReaderSetter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kBook = "9101";
constexpr int kVolumes = 10;
constexpr int kPerVolume = 300;
// The stored place: a chapter in the middle of the book.
constexpr int kReadIndex = 1500;

std::string chapterId(int index)
{
    return std::to_string(91010000 + index);
}

// Paragraphs of about 45 characters, as many as make `characters`.
std::string chapterText(int index, std::size_t characters)
{
    std::string text;
    std::size_t count = 0;
    for (int p = 0; count < characters; ++p) {
        const std::string paragraph = "　　第" + std::to_string(index) + "章第" + std::to_string(p + 1)
                                      + "段：春江潮水连海平，海上明月共潮生。滟滟随波千万里，何处春江无月明。\n";
        for (char c : paragraph) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        text += paragraph;
    }
    return text;
}

struct Bench {
    explicit Bench(std::size_t characters)
    {
        char pattern[] = "/tmp/folvane-bench-open-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        root = made;
        ns::Sandbox::setDataRoot(root);
        QMUserBase::shareInstance()->account = "bench";
        QMUserBase::shareInstance()->login_token = "token";
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);

        QMDivision::List divisions;
        QMEveryChapter::List chapters;
        for (int v = 0; v < kVolumes; ++v) {
            auto division = std::make_shared<QMDivision>();
            division->division_id = std::to_string(910100 + v + 1);
            division->book_id = kBook;
            division->division_index = v + 1;
            division->max_chapter_index = (v + 1) * kPerVolume;
            divisions.push_back(division);
            for (int c = 0; c < kPerVolume; ++c) {
                const int index = v * kPerVolume + c + 1;
                auto chapter = std::make_shared<QMEveryChapter>();
                chapter->chapter_id = chapterId(index);
                chapter->book_id = kBook;
                chapter->division_id = division->division_id;
                chapter->chapter_index = index;
                chapter->read_index = index;
                chapter->chapter_title = "第" + std::to_string(index) + "章";
                chapter->word_count = "900";
                chapter->auth_access = "1";
                chapter->is_valid = true;
                const bool cached = index >= kReadIndex - 1 && index <= kReadIndex + 1;
                chapter->isCached = cached ? "1" : "0";
                if (cached
                    && !TJReadTextManager::saveDataToDocument(kBook, chapterId(index),
                                                              QMEncipherText(chapterText(index, characters), kAESPassPhrase())))
                    std::abort();
                chapters.push_back(chapter);
            }
        }
        QMDivisionDAL::updateCoreModelArray(divisions);
        QMChapterDAL::updateCoreModelArray(chapters);
        // As a catalogue merge leaves the table: with its lookup index.
        QMChapterDAL::createIndexes();
        QMCommonManager::saveCurrentChapter(kReadIndex, kBook);
        QMCommonManager::saveCurrentPage(std::string("{0, 0}"), kBook);

        window = ui::Window::create();
        window->makeKeyAndVisible();
        navigation = ui::NavigationController::create(std::make_shared<SubBaseViewController>());
        window->setRootViewController(navigation);
        ns::RunLoop::main()->runUntilIdle();
    }
    ~Bench()
    {
        navigation.reset();
        window.reset();
        ui::Window::resetKeyWindow();
        QMDataBase::resetShareInstance();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
};

std::shared_ptr<QMBook> benchBook()
{
    auto book = std::make_shared<QMBook>();
    book->book_id = kBook;
    book->book_name = "基准之书";
    book->is_inshelf = "1";
    book->total_word_count = std::to_string(900 * kVolumes * kPerVolume);
    return book;
}

bool firstPageShown(const std::shared_ptr<TJReaderController>& reader)
{
    auto engine = reader->pageController();
    return engine && engine->tableView()->superview() && !engine->tableView()->visibleCells().empty();
}

// Every chapter around the stored place has all its pages.
bool allPaginated(const std::shared_ptr<TJReaderController>& reader)
{
    auto engine = reader->pageController();
    if (!engine) return false;
    for (int index = kReadIndex - 1; index <= kReadIndex + 1; ++index) {
        auto it = engine->paginateDict().find(std::to_string(index));
        if (it == engine->paginateDict().end()) return false;
        const auto& pages = *it->second;
        if (pages.pageCount() == 0 || !pages.isFirstPage(0) || !pages.isLastPage(pages.pageCount() - 1)) return false;
    }
    return true;
}

void BM_OpenCachedChapter(benchmark::State& state, std::size_t characters)
{
    Bench bench(characters);
    auto book = benchBook();
    auto loop = ns::RunLoop::main();
    for (auto _ : state) {
        auto reader = std::make_shared<TJReaderController>();
        reader->setBook(book);
        reader->setIsFromCatalogue(true);
        bench.navigation->pushViewController(reader, ui::Animated::No);
        loop->runUntil([&] { return firstPageShown(reader); }, 10);
        auto image = render::Renderer::captureWindow(*bench.window);
        if (!image) state.SkipWithError("the first page was not drawn");
        benchmark::DoNotOptimize(image);

        state.PauseTiming();
        // The rest of the pagination ends before the next opening.
        if (!loop->runUntil([&] { return allPaginated(reader); }, 60)) state.SkipWithError("pages never arrived");
        bench.navigation->popViewController(ui::Animated::No);
        reader.reset();
        loop->runUntilIdle();
        state.ResumeTiming();
    }
}

// A font change on the open book, as the font panel makes it: one tap on the larger
// size (one point up), the settings holder takes the size and the engine reopens the
// book keeping the place. Each iteration is one tap, to a size never drawn before,
// until every page has arrived; the next tap comes once the reader's background work
// is done (a reader's taps are hundreds of milliseconds apart). The counters are the
// longest main-loop task, on the wall clock and in the main thread's CPU time, and apart
// the change's task, its frame's and the longest task after them.
// The main thread's own CPU time: unlike the wall clock it does not grow while other
// processes hold the cores, so it reads the same on a busy machine. Time the thread
// spends blocked (a disk flush) shows on the wall clock only.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_FontChangeLongestTask(benchmark::State& state, std::size_t characters)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    Bench bench(characters);
    auto book = benchBook();
    auto loop = ns::RunLoop::main();
    auto reader = std::make_shared<TJReaderController>();
    reader->setBook(book);
    reader->setIsFromCatalogue(true);
    bench.navigation->pushViewController(reader, ui::Animated::No);
    if (!loop->runUntil([&] { return allPaginated(reader); }, 60)) {
        state.SkipWithError("the book did not open");
        return;
    }
    // The window shows the book before the reader changes anything.
    benchmark::DoNotOptimize(render::Renderer::captureWindow(*bench.window));
    double longest = 0, change = 0, draw = 0, longestCPU = 0, changeCPU = 0, drawCPU = 0, laterCPU = 0;
    std::uint64_t size = 16;
    const auto settled = [] { TJPageController::glyphQueue()->sync([] {}); };
    settled();
    for (auto _ : state) {
        auto engine = reader->pageController();
        ++size;
        // The change itself, what the tap runs; then drawing the frame that shows it, as
        // the window's host does next (a task of its own).
        Clock::time_point start = Clock::now();
        double cpu = threadMilliseconds();
        engine->readerSetter()->font = size;
        engine->reloadDataWithCleanOldData(true, false);
        const Clock::time_point changed = Clock::now();
        const double cpuChanged = threadMilliseconds();
        benchmark::DoNotOptimize(render::Renderer::captureWindow(*bench.window));
        const Clock::time_point drawn = Clock::now();
        const double cpuDrawn = threadMilliseconds();
        change = std::max(change, ms(changed - start));
        draw = std::max(draw, ms(drawn - changed));
        longest = std::max({longest, change, draw});
        changeCPU = std::max(changeCPU, cpuChanged - cpu);
        drawCPU = std::max(drawCPU, cpuDrawn - cpuChanged);
        longestCPU = std::max({longestCPU, changeCPU, drawCPU});
        // Then every task the loop runs until the pages have arrived: the condition is
        // looked at between any two tasks, so each gap is one task (or a short idle wait,
        // which costs no CPU time).
        start = Clock::now();
        cpu = threadMilliseconds();
        const bool done = loop->runUntil(
            [&] {
                const Clock::time_point now = Clock::now();
                const double cpuNow = threadMilliseconds();
                longest = std::max(longest, ms(now - start));
                laterCPU = std::max(laterCPU, cpuNow - cpu);
                longestCPU = std::max(longestCPU, laterCPU);
                start = now;
                cpu = cpuNow;
                return allPaginated(reader);
            },
            60);
        if (!done) state.SkipWithError("pages never arrived");
        settled();
    }
    state.counters["longest_task_ms"] = longest;
    state.counters["longest_task_cpu_ms"] = longestCPU;
    state.counters["change_ms"] = change;
    state.counters["draw_ms"] = draw;
    state.counters["change_cpu_ms"] = changeCPU;
    state.counters["draw_cpu_ms"] = drawCPU;
    state.counters["later_task_cpu_ms"] = laterCPU;
    bench.navigation->popViewController(ui::Animated::No);
    reader.reset();
    loop->runUntilIdle();
    std::printf("font change on a chapter of %zu characters: longest main-loop task %.1f ms (target <= 16 ms), "
                "%.1f ms of the main thread's own CPU time; the change %.1f ms (CPU %.1f), drawing its frame %.1f ms "
                "(CPU %.1f), the longest task after them CPU %.1f ms\n",
                characters, longest, longestCPU, change, changeCPU, draw, drawCPU, laterCPU);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("BM_OpenCachedChapter_4000", BM_OpenCachedChapter, std::size_t(4000))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OpenCachedChapter_100000", BM_OpenCachedChapter, std::size_t(100000))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FontChangeLongestTask_100000", BM_FontChangeLongestTask, std::size_t(100000))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (auto ratio = reporter.ratio("BM_OpenCachedChapter_100000", "BM_OpenCachedChapter_4000"))
        std::printf("opening on chapters of 100000 / of 4000 characters: %.2fx (target <= 1.5x)\n", *ratio);
    return 0;
}
