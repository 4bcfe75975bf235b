// Replays a fuzz target's corpus: `fuzz_replay TARGET PATH...` calls the target's
// function once with every file of the folders (or files) named, in name order. A
// crash or a sanitizer report ends the run with the sanitizer's message; the input is
// named first.
#include "ReplayTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const ReplayTarget* target = nullptr;
    for (const auto& candidate : kReplayTargets)
        if (argc > 1 && std::strcmp(candidate.name, argv[1]) == 0) target = &candidate;
    if (!target) {
        std::fprintf(stderr, "replay: usage: fuzz_replay TARGET PATH... (no target named %s)\n", argc > 1 ? argv[1] : "");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path arg = argv[i];
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::directory_iterator(arg, ec))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s\n", path.filename().c_str());
        // A copy of its own, so that a read past the input's end is caught.
        std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
        target->run(copy.data(), copy.size());
    }
    std::printf("replay: %zu inputs\n", inputs.size());
    return 0;
}
