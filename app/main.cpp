// folvane: the app. It starts its platform and core, reaches the book server once and
// says what it found, then launches its application delegate, which shows the first
// screen: in a window when there is a display, else headless, where --script drives it
// step by step and writes screenshots. A link (--open-url) and a push payload (--push)
// are handed to the app right after the launch.
#include "app/AppCommandLine.h"
#include "core/QMConfig.h"
#include "core/QMEnvelope.h"
#include "core/QMRequestFormat.h"
#include "frame/app/AppDelegate.h"
#include "platform/kits/PushService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"
#include "platform/render/HeadlessHost.h"
#include "platform/render/ScriptRunner.h"
#include "platform/render/UIDriver.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "folvane: %s\n", message.c_str());
    return status;
}

struct ServerCheck {
    bool reached = false;
    std::optional<size_t> categories;
    std::string problem;
};

// One request in the app's own format: proof that the server speaks our cipher.
ServerCheck reachServer()
{
    net::FormFields fields = QMRequestFormat::formFields(QMRequestFormat::callbackParameters(nlohmann::json::object()));
    net::HTTPClient::shared()->setAcceptableContentTypes(QMRequestFormat::acceptableContentTypes());
    std::optional<ServerCheck> check;
    auto loop = ns::RunLoop::main();
    net::HTTPClient::shared()->postForm(QMRequestFormat::urlForPath("meta/get_meta_data"), std::move(fields),
                                       [&](const net::HTTPResult& result) {
        ServerCheck answer;
        if (!result.succeeded()) {
            answer.problem = "could not reach the book server at " + kServerBaseURL() + ": " + result.error->message;
        } else if (QMEnvelope envelope = QMEnvelope::fromBody(result.response.body); !envelope.isSuccess()) {
            answer.problem = "the book server at " + kServerBaseURL() + " answered without success (code \"" +
                             envelope.code + "\")";
        } else {
            answer.reached = true;
            auto list = envelope.data.is_object() ? envelope.data.value("category_list", nlohmann::json::array())
                                                  : nlohmann::json::array();
            answer.categories = list.is_array() ? list.size() : 0;
        }
        check = std::move(answer);
    });
    if (!loop->runUntil([&] { return check.has_value(); }, 60))
        return {false, std::nullopt, "the book server at " + kServerBaseURL() + " did not answer in time"};
    if (check->reached)
        std::printf("folvane reached the book server at %s: %zu categories of books\n", kServerBaseURL().c_str(),
                    check->categories.value_or(0));
    else
        fail(check->problem);
    std::fflush(stdout);
    return *check;
}

// The window and the application delegate's launch; then the link and the payload of
// the command line, as the platform would hand them over.
std::shared_ptr<AppDelegate> launch(const AppCommandLine& options)
{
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

int runScript(const std::shared_ptr<ui::Window>& window, const std::string& script, const std::filesystem::path& shots)
{
    render::HeadlessHost host(window);
    render::UIDriver driver(host.window());
    render::ScriptRunner runner(driver, shots);
    auto result = runner.runFile(script);
    for (const auto& shot : result.shots) std::printf("folvane wrote screenshot %s\n", shot.c_str());
    std::fflush(stdout);
    if (!result.succeeded) return fail("script failed: " + result.message);
    std::printf("folvane ran %s: all steps passed\n", script.c_str());
    return 0;
}

int runWindow(const std::shared_ptr<ui::Window>& window)
{
    auto host = render::WindowHost::open(window, "folvane");
    if (!host) return fail("could not open a window (try --headless)");
    auto loop = ns::RunLoop::main();
    host->setCloseHandler([loop] { loop->stop(); });
    host->start(loop);
    loop->run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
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

    if (options->data) ns::Sandbox::setDataRoot(*options->data);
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

    ServerCheck check = reachServer();
    bool headless = options->headless || options->script || !render::WindowHost::displayAvailable();
    if (headless && !options->script && !options->openURL && !options->push) return check.reached ? 0 : 1;

    // A session goes on without the server: the screens show what is stored.
    auto delegate = launch(*options);
    int status = 0;
    if (options->script) {
        std::filesystem::path shots = options->shots ? std::filesystem::path(*options->shots)
                                                     : std::filesystem::path(ns::Sandbox::dataRoot()) / "shots";
        status = runScript(delegate->window(), *options->script, shots);
    } else if (headless) {
        // Lets the launch's requests and the link's or payload's screen settle.
        ns::RunLoop::main()->runUntilIdle();
        status = check.reached ? 0 : 1;
    } else {
        status = runWindow(delegate->window());
    }
    delegate->applicationWillTerminate();
    return status;
}
