#pragma once
// folvane's command line, kept stable: --data DIR, --server URL, --device phone|tablet,
// --network wifi|cellular|none, --headless, --script FILE, --shots DIR, --open-url URL
// (a link that opens the app, handed over after the launch), --push JSON (a push
// payload, a JSON object, delivered after the launch as the push service would),
// --clock-file FILE (where a scripted run writes its clock for the demo server) (each
// value flag also as --flag=VALUE; --help). Anything else is refused with the usage text, so a
// mistyped flag never runs the app with a setting quietly left out. Parsing only: the
// caller applies the settings. Plain value; any thread.
#include <optional>
#include <string>
#include <vector>

class AppCommandLine {
public:
    static constexpr const char* kUsage =
        "usage: folvane [--data DIR] [--server URL] [--device phone|tablet] [--network wifi|cellular|none]\n"
        "               [--headless] [--script FILE] [--shots DIR] [--open-url URL] [--push JSON]\n"
        "               [--clock-file FILE]\n"
        "  --headless      no window (also when there is no display)\n"
        "  --script FILE   runs the steps of FILE headless and exits 0 when all pass\n"
        "  --shots DIR     where --script writes its screenshots (default: DATA/shots)\n"
        "  --open-url URL  opens the app with this link after the launch\n"
        "  --push JSON     delivers this push payload (a JSON object) after the launch\n"
        "  --clock-file FILE\n"
        "                  a script's clock, which its waits move, written to FILE as it moves (a demo\n"
        "                  server started with the same --clock-file keeps that time)\n";

    std::optional<std::string> data;
    std::optional<std::string> server;
    std::optional<std::string> device;
    std::optional<std::string> network;
    bool headless = false;
    std::optional<std::string> script;
    std::optional<std::string> shots;
    std::optional<std::string> openURL;
    std::optional<std::string> push; // checked: a JSON object
    std::optional<std::string> clockFile;
    bool help = false;

    // The options, or nothing with `error` saying why.
    static std::optional<AppCommandLine> parse(const std::vector<std::string>& arguments, std::string& error);
};
