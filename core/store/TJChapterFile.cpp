/*
 * Maps a book id and a chapter id to a file path and saves, reads, tests or removes through it.
 * The operations on one chapter resolve it with chapterPath, which builds on bookDirectory, so a
 * refused id ends them before the disk is touched.
 */
#include "core/store/TJChapterFile.h"

#include "core/store/TJCachePath.h"
#include "platform/foundation/Sandbox.h"

namespace fs = std::filesystem;

fs::path TJChapterFile::bookCacheDirectory()
{
    return ns::Sandbox::cachesDirectory() / kBookCacheDirectory;
}

std::optional<fs::path> TJChapterFile::bookDirectory(std::string_view bookId)
{
    return TJCachePath::child(bookCacheDirectory(), bookId);
}

std::optional<fs::path> TJChapterFile::chapterPath(std::string_view bookId, std::string_view chapterId)
{
    auto folder = bookDirectory(bookId);
    if (!folder)
        return std::nullopt;
    return TJCachePath::child(*folder, chapterId, kFileExtension);
}

bool TJChapterFile::save(std::string_view bookId, std::string_view chapterId, std::string_view content)
{
    auto path = chapterPath(bookId, chapterId);
    if (!path)
        return false;
    if (!ns::createPrivateDirectories(path->parent_path()))
        return false;
    std::error_code error;
    if (fs::exists(*path, error)) {
        // The raw bytes are compared, without a UTF-8 check, so a damaged file simply counts as
        // different and a non-empty text replaces it.
        if (auto stored = ns::readFile(*path); stored && *stored == content)
            return true;
        // Saving an empty text over an empty file has already returned true above. Where no file
        // exists, an empty text is still written.
        if (content.empty())
            return false;
    }
    return ns::writeFileAtomically(*path, content);
}

std::optional<std::string> TJChapterFile::read(std::string_view bookId, std::string_view chapterId)
{
    auto path = chapterPath(bookId, chapterId);
    if (!path)
        return std::nullopt;
    return TJCachePath::readUTF8(*path);
}

bool TJChapterFile::exists(std::string_view bookId, std::string_view chapterId)
{
    auto path = chapterPath(bookId, chapterId);
    if (!path)
        return false;
    std::error_code error;
    return fs::exists(*path, error);
}

void TJChapterFile::removeBook(std::string_view bookId)
{
    auto folder = bookDirectory(bookId);
    if (!folder)
        return;
    std::error_code ignored;
    fs::remove_all(*folder, ignored);
}

void TJChapterFile::removeAll()
{
    std::error_code ignored;
    fs::remove_all(bookCacheDirectory(), ignored);
}
