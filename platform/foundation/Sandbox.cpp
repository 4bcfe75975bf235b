/*
 * Settles where the app keeps its data, and reads and writes whole files. The root is one
 * process-wide path behind a mutex, set by setDataRoot or at first use; the folder getters build
 * on it and create what they return. A write fills a temporary file beside the target and renames
 * it into place. A process that ends in between leaves that file behind, and openDataRoot removes
 * such leftovers by the shape of their names, so it belongs before the first write.
 */
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ns {

namespace {

// Built on the first call, so code that runs during another file's static initialisation can
// already use it.
std::mutex& rootMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Empty until the first use or an explicit setDataRoot.
fs::path& rootPath()
{
    static fs::path root;
    return root;
}

AtomicWriteHook& atomicWriteHook()
{
    static AtomicWriteHook hook;
    return hook;
}

void reach(AtomicWriteStep step, const fs::path& path)
{
    if (const auto& hook = atomicWriteHook()) hook(step, path);
}

fs::path homeDirectory()
{
    // An empty HOME counts as unset; the user database is asked next, and the temporary folder is
    // the last resort.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return fs::temp_directory_path();
}

fs::path defaultDataRoot()
{
    if (const char* data = std::getenv("FOLVANE_DATA"); data && *data)
        return data;
    return homeDirectory() / ".local" / "share" / "folvane";
}

// Every folder under the data root is the app's own and private to its user.
fs::path privateFolder(const fs::path& path)
{
    (void)createPrivateDirectories(path);
    // The path comes back even when the folder could not be made; the failure then shows when a
    // file in it is opened or written.
    return path;
}

// Owns one descriptor. A negative one, as a failed open gives, may be held and is not closed.
// Copying is off because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded (a deferred write error shows here).
    bool close()
    {
        int fd = m_fd;
        // Forgotten before the close, whatever its result, so the destructor cannot close a number
        // that another thread may have been given since.
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // One call may take only part: if 4 of 10 bytes go out, the next pass offers the other 6.
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The temporary name writeFileAtomically gives a write of NAME: ".NAME.XXXXXX", the
// six characters filled in by mkstemp from letters and digits.
constexpr std::string_view kTemporaryPrefix = ".";
constexpr std::string_view kTemporaryTemplate = ".XXXXXX";

std::string temporaryTemplateFor(const fs::path& path)
{
    return std::string(kTemporaryPrefix) + path.filename().string() + std::string(kTemporaryTemplate);
}

bool isAtomicWriteTemporaryName(std::string_view name)
{
    const std::size_t suffix = kTemporaryTemplate.size();
    // The shortest match has nine characters, such as ".a.Xy12Z9": one for the prefix, at least
    // one of the name, seven for the suffix.
    if (name.size() <= kTemporaryPrefix.size() + suffix || !name.starts_with(kTemporaryPrefix)) return false;
    const std::string_view tail = name.substr(name.size() - suffix);
    const auto filled = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    return tail.front() == '.' && std::all_of(tail.begin() + 1, tail.end(), filled);
}

// A rename lasts through a power loss only once its folder is synced too. Failure is ignored, as
// the new file is already in place by then.
void syncFolder(const fs::path& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fsync(fd.get());
}

} // namespace

// An empty root selects the default. Paths handed out earlier still point into the old root.
void Sandbox::setDataRoot(const fs::path& root)
{
    std::error_code error;
    fs::path absolute = fs::absolute(root.empty() ? defaultDataRoot() : root, error).lexically_normal();
    {
        std::lock_guard lock(rootMutex());
        rootPath() = absolute;
    }
    (void)createPrivateDirectories(absolute);
}

fs::path Sandbox::dataRoot()
{
    fs::path root;
    {
        // Held over both the test and the assignment, so threads racing on first use agree on one
        // root.
        std::lock_guard lock(rootMutex());
        if (rootPath().empty())
        {
            std::error_code error;
            // Made absolute once, so a later change of working directory does not move the data.
            rootPath() = fs::absolute(defaultDataRoot(), error).lexically_normal();
        }
        root = rootPath();
    }
    return privateFolder(root);
}

fs::path Sandbox::cachesDirectory()
{
    return privateFolder(dataRoot() / "Library" / "Caches");
}

fs::path Sandbox::preferencesDirectory()
{
    return privateFolder(dataRoot() / "Library" / "Preferences");
}

fs::path Sandbox::keychainDirectory()
{
    return privateFolder(dataRoot() / "Keychain");
}

void Sandbox::removeStaleTemporaryFiles()
{
    const fs::path root = dataRoot();
    std::error_code error;
    // Links are not followed: only what lies under the root itself is looked at.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        // Kept apart from the walk's own error, so one file that vanishes or cannot be removed
        // does not end the sweep.
        std::error_code ignored;
        // The link test is needed because is_regular_file follows links and would accept one that
        // points to a file.
        if (entry.is_symlink(ignored) || !entry.is_regular_file(ignored)) continue;
        if (isAtomicWriteTemporaryName(entry.path().filename().string())) fs::remove(entry.path(), ignored);
    }
}

void Sandbox::openDataRoot(const fs::path& root)
{
    setDataRoot(root);
    removeStaleTemporaryFiles();
}

bool createPrivateDirectories(const fs::path& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    if (fs::is_directory(path, error))
        return true;
    // Parents first, each missing one made owner-only; an existing parent keeps its mode.
    fs::path parent = path.parent_path();
    // The root folder is its own parent, which ends the recursion; a bare relative name has an
    // empty parent and is made in the working directory.
    if (!parent.empty() && parent != path && !createPrivateDirectories(parent))
        return false;
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    // Another thread or process may have made the folder since the check above, which is success;
    // a plain file of that name is not.
    return errno == EEXIST && fs::is_directory(path, error);
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes, fs::perms perms)
{
    if (path.empty() || !path.has_filename())
        return false;
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    if (!createPrivateDirectories(folder))
        return false;

    // The temporary file sits in the same folder so the rename cannot cross file systems.
    std::string tmpl = (folder / temporaryTemplateFor(path)).string();
    FileDescriptor fd(::mkstemp(tmpl.data()));
    if (fd.get() < 0)
        return false;
    // Copied after mkstemp, which writes the chosen name into tmpl in place.
    const fs::path temporary = tmpl;
    auto fail = [&] {
        fd.close();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    };

    // Set before any content goes in, and exact, since fchmod ignores the umask.
    if (::fchmod(fd.get(), static_cast<mode_t>(perms) & 07777) != 0)
        return fail();
    reach(AtomicWriteStep::Created, path);
    if (!writeAll(fd.get(), bytes))
        return fail();
    reach(AtomicWriteStep::Written, path);
    // Synced before the rename; otherwise a crash could leave the new name on a file whose content
    // never reached the disk.
    if (::fsync(fd.get()) != 0)
        return fail();
    reach(AtomicWriteStep::Synced, path);
    if (!fd.close()) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    syncFolder(folder);
    reach(AtomicWriteStep::Renamed, path);
    return true;
}

// No lock guards the hook, so set it while no other thread is writing a file.
void setAtomicWriteHook(AtomicWriteHook hook)
{
    atomicWriteHook() = std::move(hook);
}

std::optional<std::string> readFile(const fs::path& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info {};
    // Opening a folder for reading succeeds, so the type is checked, on the open descriptor rather
    // than the path, which could name something else by now.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;

    std::string bytes;
    // The size is only a hint for the allocation; the loop reads to the end, even if the file has
    // grown. An empty file gives an empty string, not nothing.
    if (info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

} // namespace ns
