// folvane: the app. Until the screens exist it starts its platform and core, reaches
// the book server once and says what it found.
#include "core/QMConfig.h"
#include "core/QMEnvelope.h"
#include "core/QMRequestFormat.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: folvane [--data DIR] [--server URL] [--device phone|tablet] [--network wifi|cellular|none]\n";

int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "folvane: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string, std::less<>> options;
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (name == "--headless") continue;
        if (!name.starts_with("--") || i + 1 >= argc) return fail("unexpected argument " + std::string(name) + "\n" + kUsage, 2);
        options[std::string(name)] = argv[++i];
    }

    if (auto data = options.find("--data"); data != options.end()) ns::Sandbox::setDataRoot(data->second);
    if (auto device = options.find("--device"); device != options.end()) {
        if (device->second != "phone" && device->second != "tablet") return fail("--device is phone or tablet", 2);
        ns::Device::current().setIdiom(device->second == "tablet" ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
    }
    if (auto network = options.find("--network"); network != options.end()
        && !net::Reachability::shared()->setStatusFromSetting(network->second))
        return fail("--network is wifi, cellular or none", 2);

    std::optional<std::string_view> server;
    if (auto it = options.find("--server"); it != options.end()) server = it->second;
    if (auto loaded = QMConfig::load(server); !loaded) return fail(loaded.message, 2);

    std::printf("folvane %s started (data in %s)\n", ns::Bundle::main().version().c_str(),
                ns::Sandbox::dataRoot().c_str());

    // One request in the app's own format: proof that the server speaks our cipher.
    net::FormFields fields = QMRequestFormat::formFields(QMRequestFormat::callbackParameters(nlohmann::json::object()));
    net::HTTPClient::shared()->setAcceptableContentTypes(QMRequestFormat::acceptableContentTypes());
    std::optional<int> status;
    auto loop = ns::RunLoop::main();
    net::HTTPClient::shared()->postForm(QMRequestFormat::urlForPath("meta/get_meta_data"), std::move(fields),
                                       [&](const net::HTTPResult& result) {
        if (!result.succeeded()) {
            status = fail("could not reach the book server at " + kServerBaseURL() + ": " + result.error->message);
            return;
        }
        QMEnvelope envelope = QMEnvelope::fromBody(result.response.body);
        if (!envelope.isSuccess()) {
            status = fail("the book server at " + kServerBaseURL() + " answered without success (code \"" + envelope.code + "\")");
            return;
        }
        std::printf("folvane reached the book server at %s: %zu categories of books\n", kServerBaseURL().c_str(),
                    envelope.data.value("category_list", nlohmann::json::array()).size());
        status = 0;
    });
    loop->runUntil([&] { return status.has_value(); }, 60);
    return status.value_or(1);
}
