// Typing 200,000 characters into the search field of the tab frame, through the UI
// driver's keyboard, in pieces of 41 characters (a fast typist's changes, as the
// window host hands them over): each change reaches the search overlay, its usage
// event and the suggestion request of the tab frame. Past the longest key the server
// suggests for, typing asks for nothing and the analytics record stays bounded, so the
// longest main-loop task (target: at most 16 ms, one frame) and the memory at the end
// (target: under 300 MB) stay small. The requests of the first short keys go to a
// closed loopback port. The database lives in a temporary data root removed afterwards.
#include "app/QMTabBarController.h"
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/Renderer.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kCharacters = 200000;
constexpr std::size_t kPiece = 41;

// The process's resident memory now and at its peak, in megabytes.
double statusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}

void BM_TypeIntoSearch(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    char pattern[] = "/tmp/folvane-bench-search-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    const std::filesystem::path root = made;
    ns::Sandbox::setDataRoot(root);
    if (!QMConfig::load(std::optional<std::string_view>("http://127.0.0.1:9"))) std::abort();
    QMDataBase::resetShareInstance();
    QMDataBase::shareInstance()->creatTable();
    QMUserBase::shareInstance()->account = "bench";
    QMUserBase::shareInstance()->login_token = "token";

    double longest = 0, endMB = 0;
    for (auto _ : state) {
        auto window = ui::Window::create();
        window->makeKeyAndVisible();
        auto navigation = ui::NavigationController::create(QMTabBarController::create());
        window->setRootViewController(navigation);
        render::UIDriver driver(window);
        driver.runUntilIdle();
        if (!driver.tapName("search")) {
            state.SkipWithError("no search button");
            break;
        }
        const std::string piece = std::string("搜索关键字") + std::string(kPiece - 5, 'k');
        std::size_t typed = 0;
        while (typed < kCharacters) {
            const Clock::time_point start = Clock::now();
            if (!driver.type(piece)) {
                state.SkipWithError("the search field took no typing");
                break;
            }
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            typed += kPiece;
        }
        // The frame that shows the field at the end.
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(render::Renderer::captureWindow(*window));
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        endMB = statusMegabytes("VmRSS");
        navigation.reset();
        window.reset();
        ui::Window::resetKeyWindow();
        ns::RunLoop::main()->runUntilIdle();
    }
    state.counters["longest_task_ms"] = longest;
    state.counters["rss_end_mb"] = endMB;
    state.counters["rss_peak_mb"] = statusMegabytes("VmHWM");
    std::printf("typing %zu characters into the search field: longest main-loop task %.1f ms (target <= 16 ms), "
                "memory at the end %.0f MB, at its peak %.0f MB (target < 300 MB)\n",
                kCharacters, longest, endMB, statusMegabytes("VmHWM"));
    QMDataBase::resetShareInstance();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace

BENCHMARK(BM_TypeIntoSearch)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
