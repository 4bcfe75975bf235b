// folvane: the app. It starts its platform and core, then launches its application
// delegate, which shows the first screen at once from what is stored (its requests to
// the book server run on without it): in a window when there is a display, else
// headless, where --script drives it step by step and writes screenshots, and where
// without a script it draws the first screen and ends. A script's time is the app's own:
// its waits move a manual clock (started at the real time) rather than sleeping, while
// the requests under way come back in real time, so a scripted run takes only as long
// as its work. A link (--open-url) and a push
// payload (--push) are handed to the app right after the launch.
// However the app ends (window closed, end of the script, SIGTERM or SIGINT) the delegate
// hears it and the user defaults' pending changes reach the disk; going to the background
// saves them too.
#include "app/AppCommandLine.h"
#include "app/AppDelegate.h"
#include "app/DemoStandIns.h"
#include "app/WindowProbe.h"
#include "core/QMConfig.h"
#include "library/TJDownloadManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TerminationSignals.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/PushService.h"
#include "platform/net/Reachability.h"
#include "platform/render/HeadlessHost.h"
#include "platform/render/ScriptRunner.h"
#include "platform/render/UIDriver.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "folvane: %s\n", message.c_str());
    return status;
}

// The window and the application delegate's launch; then the link and the payload of
// the command line, as the platform would hand them over.
std::shared_ptr<AppDelegate> launch(const AppCommandLine& options)
{
    installDemoStandIns();
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto delegate = std::make_shared<AppDelegate>(window);
    delegate->didFinishLaunchingWithOptions();
    delegate->applicationDidBecomeActive();
    if (options.openURL) {
        bool handled = delegate->handleOpenURL(*options.openURL);
        std::printf("folvane %s the link\n", handled ? "handled" : "ignored");
    }
    if (options.push) {
        kits::PushService::deliverRemoteNotification(nlohmann::json::parse(*options.push));
        std::printf("folvane delivered the push payload\n");
    }
    std::fflush(stdout);
    return delegate;
}

// Keeps `file` holding the app's clock in whole seconds since 1970, written at the start
// and whenever the clock is moved to a new second, until the returned thread is stopped:
// a demo server started with the same file reads its time there (plus the time since it
// was written), so the dates it gives what a script sends agree with the script's clock,
// which its waits move ahead of the wall's. A thread of its own follows the clock, since
// a script moves it from inside the steps; the system clock, which runs on unmoved,
// needs only the first write.
std::jthread shareClock(std::filesystem::path file)
{
    return std::jthread([file = std::move(file)](std::stop_token stop) {
        long long written = -1;
        for (std::uint64_t seen = ns::clockMoves();; seen = ns::clockMoves()) {
            const auto second = static_cast<long long>(ns::now());
            if (second != written) {
                if (!ns::writeFileAtomically(file, std::to_string(second) + "\n"))
                    std::fprintf(stderr, "folvane: cannot write the clock file %s\n", file.c_str());
                written = second;
            }
            if (!ns::waitForClockMove(stop, seen)) return;
        }
    });
}

int runScript(const std::shared_ptr<ui::Window>& window, const std::string& script, const std::filesystem::path& shots)
{
    render::HeadlessHost host(window);
    render::UIDriver driver(host.window());
    render::ScriptRunner runner(driver, shots);
    // Every shot of a script run is looked over whole: a screen cut off or covered fails it.
    runner.setCheckScreens(true);
    auto result = runner.runFile(script);
    for (const auto& shot : result.shots) std::printf("folvane wrote screenshot %s\n", shot.c_str());
    std::fflush(stdout);
    if (!result.succeeded) return fail("script failed: " + result.message);
    std::printf("folvane ran %s: all steps passed\n", script.c_str());
    return 0;
}

// The app's end, however it comes: the delegate's last word (the screens store what
// they hold), then the user defaults' pending changes to the disk.
void endApp()
{
    if (auto delegate = AppDelegate::shared()) delegate->applicationWillTerminate();
    // Downloads and merges stop before the stores they write to go away.
    TJDownloadManager::stopForExit();
    (void)ns::UserDefaults::standard().synchronize();
    std::fflush(stdout);
}

int runWindow(const std::shared_ptr<ui::Window>& window)
{
    auto host = render::WindowHost::open(window, "folvane");
    if (!host) return fail("could not open a window (try --headless)");
    auto loop = ns::RunLoop::main();
    host->setCloseHandler([loop] { loop->stop(); });
    host->setBackgroundHandler([](bool background) {
        auto delegate = AppDelegate::shared();
        if (!delegate) return;
        if (background) {
            delegate->applicationDidEnterBackground();
            (void)ns::UserDefaults::standard().synchronize();
        } else {
            delegate->applicationWillEnterForeground();
            delegate->applicationDidBecomeActive();
        }
    });
    // A program driving the window through the display asks here what it shows.
    std::unique_ptr<WindowProbe> probe;
    if (const char* folder = std::getenv("FOLVANE_WINDOW_PROBE"); folder && *folder)
        probe = std::make_unique<WindowProbe>(window, folder);
    host->start(loop);
    loop->run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread leaves the two signals to it.
    ns::TerminationSignals::install([](int signal) {
        endApp();
        std::_Exit(128 + signal);
    });
    std::string error;
    auto options = AppCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "folvane: %s\n%s", error.c_str(), AppCommandLine::kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(AppCommandLine::kUsage, stdout);
        return 0;
    }

    // Before anything is read or written: what writes killed in an earlier run left goes.
    ns::Sandbox::openDataRoot(options->data.value_or(std::string()));
    if (options->device)
        ns::Device::current().setIdiom(*options->device == "tablet" ? ns::UserInterfaceIdiom::Pad
                                                                     : ns::UserInterfaceIdiom::Phone);
    if (options->network) net::Reachability::shared()->setStatusFromSetting(*options->network);
    std::optional<std::string_view> server;
    if (options->server) server = *options->server;
    if (auto loaded = QMConfig::load(server); !loaded) return fail(loaded.message, 2);

    std::printf("folvane %s started (data in %s)\n", ns::Bundle::main().version().c_str(),
                ns::Sandbox::dataRoot().c_str());
    std::fflush(stdout);

    bool headless = options->headless || options->script || !render::WindowHost::displayAvailable();
    // Before the launch, so that every timer the app sets runs on the script's clock.
    if (options->script) ns::setClock(std::make_shared<ns::ManualClock>(ns::SystemClock().now()));
    const auto road = headless ? std::nullopt : WindowProbe::road();
    if (road) WindowProbe::startRoadClock();
    std::jthread clockSharing;
    if (options->clockFile) clockSharing = shareClock(*options->clockFile);

    // The launch never waits for the server: the screens show what is stored.
    auto delegate = launch(*options);
    int status = 0;
    if (options->script) {
        std::filesystem::path shots = options->shots ? std::filesystem::path(*options->shots)
                                                     : std::filesystem::path(ns::Sandbox::dataRoot()) / "shots";
        status = runScript(delegate->window(), *options->script, shots);
    } else if (headless) {
        // Lets the link's or payload's screen settle, then draws the first frame.
        ns::RunLoop::main()->runUntilIdle();
        render::HeadlessHost host(delegate->window());
        if (host.capture()) {
            std::printf("folvane drew its first screen\n");
        } else {
            status = fail("could not draw the first screen");
        }
        std::fflush(stdout);
    } else if (const std::string failed = road ? WindowProbe::walkRoad(delegate->window(), *road) : "";
               !failed.empty()) {
        status = fail("the road to the window failed: " + failed);
    } else {
        status = runWindow(delegate->window());
    }
    endApp();
    return status;
}
