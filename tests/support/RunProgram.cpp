/*
 * Starts child processes, waits for them by process id, and watches folders through inotify. A
 * child from startProgram has to be reaped once, by waitForProgram or the caller's own waitpid;
 * programEnded only peeks, and runProgram reaps the one it starts. A descriptor from watchFolder
 * goes to fileFinished, which blocks on it. The path functions work back from the running binary
 * to the build folder and its CMake cache.
 */
#include "tests/support/RunProgram.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/HangGuard.h"

#include <algorithm>
#include <csignal>
#include <string_view>

#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

int startProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    if (arguments.empty()) return -1;
    // posix_spawn takes pointers to writable char, so the strings are copied; the copies must
    // outlive the call and stay unresized once argv and envp point into them.
    std::vector<std::string> all = arguments, added = environment;
    std::vector<char*> argv, envp;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : added) envp.push_back(e.data());
    for (char** inherited = environ; *inherited; ++inherited) {
        const std::string_view entry(*inherited);
        const auto sameName = [&](const std::string& e) {
            // Names are compared with their '=' included, so an added "HOME=/x" replaces the
            // inherited "HOME=/root" but leaves "HOMEPAGE=1" alone.
            return entry.substr(0, entry.find('=') + 1) == e.substr(0, e.find('=') + 1);
        };
        if (std::none_of(added.begin(), added.end(), sameName)) envp.push_back(*inherited);
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

int runProgram(const std::vector<std::string>& arguments)
{
    const pid_t pid = startProgram(arguments);
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool programEnded(int pid)
{
    siginfo_t info{};
    // WNOWAIT leaves the exit status to be collected later. While the child runs, WNOHANG makes
    // the call return 0 with si_pid still 0; an error, such as a child already reaped, counts as
    // ended.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

std::optional<int> waitForProgram(int pid)
{
    // The child's end wakes its process descriptor; the wait is bounded by the hang
    // guard alone.
    int status = 0;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        // No process descriptors (a kernel before 5.3): the test's own time limit
        // bounds a hang.
        return ::waitpid(pid, &status, 0) == pid ? std::optional<int>(status) : std::nullopt;
    }
    pollfd ended{fd, POLLIN, 0};
    const int ready = ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(kHangGuard).count()));
    ::close(fd);
    if (ready > 0) return ::waitpid(pid, &status, 0) == pid ? std::optional<int>(status) : std::nullopt;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return std::nullopt;
}

// Events queue from this call on, so it has to come before the program that writes the file is
// started.
int watchFolder(const std::filesystem::path& folder)
{
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0) return -1;
    if (::inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool fileFinished(int fd, const std::string& name)
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        constexpr int kHangGuardMilliseconds = static_cast<int>(std::chrono::milliseconds(kHangGuard).count());
        if (::poll(&ready, 1, kHangGuardMilliseconds) <= 0) return false;
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0) return false;
        for (ssize_t at = 0; at < length;) {
            // Events vary in length: a 16-byte header, then len bytes of null-padded name, so a
            // len of 16 moves on by 32.
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

namespace {

std::filesystem::path buildDir()
{
    std::error_code ec;
    // A binary at /build/tests/unit gives /build; a failed read gives an empty path instead of
    // throwing.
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
    // The leading newline ties the key to the start of a line; the 1 added below skips it again.
    const auto at = cache.find("\n" + kKey);
    if (at == std::string::npos) return {};
    const auto from = at + 1 + kKey.size();
    return cache.substr(from, cache.find('\n', from) - from);
}

} // namespace test
