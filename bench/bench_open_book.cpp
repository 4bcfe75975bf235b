// Opening a book on the reading screen when the chapter to show is cached, with a
// catalogue of 3,000 chapters in 10 volumes in the database: from the push of the
// screen (no animation) to the first page drawn into an image. The screen is opened
// at its stored place without the catalogue refresh, so no request is made: the
// chapter and its two neighbours come from their enciphered files. The database and
// the files live in a temporary data root removed afterwards.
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

#include <benchmark/benchmark.h>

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

std::string chapterText(int index)
{
    std::string text;
    for (int p = 0; p < 30; ++p)
        text += "　　第" + std::to_string(index) + "章第" + std::to_string(p + 1)
                + "段：春江潮水连海平，海上明月共潮生。滟滟随波千万里，何处春江无月明。\n";
    return text;
}

struct Bench {
    Bench()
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
                                                              QMEncipherText(chapterText(index), kAESPassPhrase())))
                    std::abort();
                chapters.push_back(chapter);
            }
        }
        QMDivisionDAL::updateCoreModelArray(divisions);
        QMChapterDAL::updateCoreModelArray(chapters);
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

void BM_OpenCachedChapter(benchmark::State& state)
{
    Bench bench;
    auto book = std::make_shared<QMBook>();
    book->book_id = kBook;
    book->book_name = "基准之书";
    book->is_inshelf = "1";
    book->total_word_count = std::to_string(900 * kVolumes * kPerVolume);
    for (auto _ : state) {
        auto reader = std::make_shared<TJReaderController>();
        reader->setBook(book);
        reader->setIsFromCatalogue(true);
        bench.navigation->pushViewController(reader, ui::Animated::No);
        auto loop = ns::RunLoop::main();
        loop->runUntil(
            [&] {
                auto engine = reader->pageController();
                return engine && engine->tableView()->superview() && !engine->tableView()->visibleCells().empty();
            },
            10);
        auto image = render::Renderer::captureWindow(*bench.window);
        if (!image) state.SkipWithError("the first page was not drawn");
        benchmark::DoNotOptimize(image);

        state.PauseTiming();
        bench.navigation->popViewController(ui::Animated::No);
        reader.reset();
        loop->runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCachedChapter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
