/*
 * Stores single records as archive files under the caches folder and reads, lists and deletes them
 * there. Saves, keyed reads and single deletes all go through archivePath(), which refuses an
 * unfit key before any path exists. A save encodes the record and wraps it in an object under the
 * file's own name; load() looks for that same name, so the file name and the content must agree.
 * Deletes answer by looking at the disk afterwards instead of trusting the removal call.
 */
#include "core/store/ArchiveManager.h"

#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/store/TJCachePath.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

#include <optional>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path folder(std::string_view name)
{
    return ArchiveManager::archiveDirectory() / name;
}

// Prefix "lastest" and key "123" give "lastest_123". The result is both the file name and the
// member name inside it, so another way of joining would leave archives already on disk
// unreachable.
std::string archiveKey(std::string_view prefix, std::string_view key)
{
    std::string joined(prefix);
    joined += '_';
    joined += key;
    return joined;
}

// The file of one archive, or nothing when the key is not a plain id.
std::optional<fs::path> archivePath(std::string_view folderName, std::string_view prefix, std::string_view key)
{
    if (!TJCachePath::isPlainId(key))
        return std::nullopt;
    return TJCachePath::child(folder(folderName), archiveKey(prefix, key));
}

template <class Record>
bool save(std::string_view folderName, std::string_view prefix, std::string_view key, const Record* record)
{
    if (!record)
        return false;
    auto path = archivePath(folderName, prefix, key);
    if (!path)
        return false;
    json root = json::object();
    // The member name is taken from the finished path, the same way load() takes it, so the two
    // cannot drift apart.
    root[path->filename().string()] = record->encodeWithCoder();
    // Folders are made only once the record and key have passed, so a refused save leaves nothing
    // on disk.
    if (!ns::createPrivateDirectories(path->parent_path()))
        return false;
    // The rename of the atomic write replaces an older archive in one step.
    return ns::KeyedArchive::archiveRootObject(root, *path);
}

// The record object stored under the file's own name, or nothing.
std::optional<json> load(const fs::path& path)
{
    auto root = ns::KeyedArchive::unarchiveObjectWithFile(path);
    if (!root || !root->is_object())
        return std::nullopt;
    // A valid archive copied or renamed to another file name holds no member of that name and
    // reads as none.
    auto member = root->find(path.filename().string());
    if (member == root->end() || !member->is_object())
        return std::nullopt;
    return *member;
}

template <class Record>
std::shared_ptr<Record> decode(const fs::path& path)
{
    auto object = load(path);
    if (!object)
        return nullptr;
    return Record::initWithCoder(*object);
}

template <class Record>
std::shared_ptr<Record> read(std::string_view folderName, std::string_view prefix, std::string_view key)
{
    auto path = archivePath(folderName, prefix, key);
    if (!path)
        return nullptr;
    return decode<Record>(*path);
}

// symlink_status() does not follow links, so a dangling link still counts as present. A path whose
// state cannot be determined, for lack of permission say, is not "not found" either and answers
// false.
bool isGone(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

bool removeFile(std::string_view folderName, std::string_view prefix, std::string_view key)
{
    auto path = archivePath(folderName, prefix, key);
    if (!path)
        return false;
    std::error_code error;
    fs::remove(*path, error);
    // The removal's own error is dropped: deleting a file that never existed answers true, while
    // one that could not be removed answers false.
    return isGone(*path);
}

bool removeFolder(const fs::path& path)
{
    std::error_code error;
    fs::remove_all(path, error);
    return isGone(path);
}

} // namespace

fs::path ArchiveManager::archiveDirectory()
{
    return ns::Sandbox::cachesDirectory() / kArchiveDirectory;
}

bool ArchiveManager::archiveSaveLastestChapterWith(const std::shared_ptr<QMEveryChapter>& chapter, std::string_view key)
{
    return save(kLastestChapterDirectory, kLastestPrefix, key, chapter.get());
}

std::shared_ptr<QMEveryChapter> ArchiveManager::archiveGetLastestChapterWithKey(std::string_view key)
{
    return read<QMEveryChapter>(kLastestChapterDirectory, kLastestPrefix, key);
}

bool ArchiveManager::archiveSaveReadChapterWith(const std::shared_ptr<QMEveryChapter>& chapter, std::string_view key)
{
    return save(kReadChapterDirectory, kRecentReadPrefix, key, chapter.get());
}

std::shared_ptr<QMEveryChapter> ArchiveManager::archiveGetReadChapterWithKey(std::string_view key)
{
    return read<QMEveryChapter>(kReadChapterDirectory, kRecentReadPrefix, key);
}

bool ArchiveManager::archiveSaveLastestReadBook(const std::shared_ptr<QMBook>& book)
{
    // The book supplies its own key, so both the pointer and the optional id must be set before
    // the id is dereferenced below.
    if (!book || !book->book_id)
        return false;
    return save(kLastestReadBookDirectory, kLastestReadBookPrefix, *book->book_id, book.get());
}

std::vector<std::shared_ptr<QMBook>> ArchiveManager::archiveGetLastestReadBook()
{
    std::vector<std::shared_ptr<QMBook>> books;
    std::error_code error;
    fs::directory_iterator it(folder(kLastestReadBookDirectory), error);
    // Before the first book is saved the folder does not exist; opening it fails and the list is
    // empty.
    if (error)
        return books;
    // The non-throwing increment is used, so a listing that fails part way ends the loop and the
    // books decoded so far are returned.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        // A leftover temporary file of an interrupted write also carries the prefix,
        // but holds no record under its own name, so it is skipped like other strays.
        if (it->path().filename().string().find(kLastestReadBookPrefix) == std::string::npos)
            continue;
        if (auto book = decode<QMBook>(it->path()))
            books.push_back(std::move(book));
    }
    return books;
}

bool ArchiveManager::deleteLastestReadBook(std::string_view bookId)
{
    return removeFile(kLastestReadBookDirectory, kLastestReadBookPrefix, bookId);
}

bool ArchiveManager::deleteLastestChapter(std::string_view bookId)
{
    return removeFile(kLastestChapterDirectory, kLastestPrefix, bookId);
}

bool ArchiveManager::deleteReadChapter(std::string_view bookId)
{
    return removeFile(kReadChapterDirectory, kRecentReadPrefix, bookId);
}

bool ArchiveManager::deleteAllRecord()
{
    // Touches the recently read books only; both chapter folders keep their archives.
    return removeFolder(folder(kLastestReadBookDirectory));
}

bool ArchiveManager::deleteAllCache()
{
    // Takes all three record folders at once; the next save creates the folders it needs again.
    return removeFolder(archiveDirectory());
}
