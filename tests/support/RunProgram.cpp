#include "tests/support/RunProgram.h"

#include "platform/foundation/Sandbox.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace test {

int runProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) return -1;
    std::vector<std::string> all = arguments;
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

namespace {

std::filesystem::path buildDir()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

} // namespace

std::string builtProgram(const std::string& pathInBuild)
{
    return (buildDir() / pathInBuild).string();
}

std::filesystem::path sourceDir()
{
    static const std::string kKey = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    const std::string cache = ns::readFile(buildDir() / "CMakeCache.txt").value_or("");
    const auto at = cache.find("\n" + kKey);
    if (at == std::string::npos) return {};
    const auto from = at + 1 + kKey.size();
    return cache.substr(from, cache.find('\n', from) - from);
}

} // namespace test
