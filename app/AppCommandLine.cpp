/*
 * Reads the arguments once from left to right, then checks the values that must be one of a few
 * words or a JSON object. Flags that take a value share one path through a table of member
 * pointers. The first problem ends the parse with its reason in `error`, which success leaves
 * untouched.
 */
#include "app/AppCommandLine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

std::optional<AppCommandLine> AppCommandLine::parse(const std::vector<std::string>& arguments, std::string& error)
{
    AppCommandLine options;
    // The size must match the rows: a spare entry would pair an empty name with a null member
    // pointer, and an empty argument would match it.
    const std::array<std::pair<std::string_view, std::optional<std::string> AppCommandLine::*>, 9> valued{{
        {"--data", &AppCommandLine::data},
        {"--server", &AppCommandLine::server},
        {"--device", &AppCommandLine::device},
        {"--network", &AppCommandLine::network},
        {"--script", &AppCommandLine::script},
        {"--shots", &AppCommandLine::shots},
        {"--open-url", &AppCommandLine::openURL},
        {"--push", &AppCommandLine::push},
        {"--clock-file", &AppCommandLine::clockFile},
    }};
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on, so a bad argument after --help still fails.
            options.help = true;
            continue;
        }
        if (argument == "--headless") {
            options.headless = true;
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string> value;
        if (auto equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = std::string(argument.substr(equals + 1));
        }
        auto flag = std::find_if(valued.begin(), valued.end(), [&](const auto& entry) { return entry.first == name; });
        if (flag == valued.end()) {
            error = "unknown argument " + std::string(argument);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            // Moving `i` on keeps the value from being read as a flag next.
            value = arguments[++i];
        }
        if (value->empty()) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        // A repeated flag overwrites the earlier value.
        options.*(flag->second) = std::move(*value);
    }
    if (options.device && *options.device != "phone" && *options.device != "tablet") {
        error = "--device is phone or tablet";
        return std::nullopt;
    }
    if (options.network && *options.network != "wifi" && *options.network != "cellular" && *options.network != "none") {
        error = "--network is wifi, cellular or none";
        return std::nullopt;
    }
    if (options.push) {
        // With exceptions off, malformed text comes back as a discarded value.
        auto payload = nlohmann::json::parse(*options.push, nullptr, false);
        if (payload.is_discarded() || !payload.is_object()) {
            error = "--push needs a JSON object";
            return std::nullopt;
        }
    }
    return options;
}
