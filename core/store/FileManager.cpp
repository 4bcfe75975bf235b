/*
 * Forwards chapter text operations to TJChapterFile, unpacking the optional ids of a chapter
 * record first where one is passed.
 */
#include "core/store/FileManager.h"

#include "core/model/QMEveryChapter.h"
#include "core/store/TJChapterFile.h"

bool FileManager::saveDataToDocument(std::string_view bookId, std::string_view chapterId, std::string_view content)
{
    return TJChapterFile::save(bookId, chapterId, content);
}

std::optional<std::string> FileManager::textFromDocument(const QMEveryChapter& chapter)
{
    if (!chapter.book_id || !chapter.chapter_id)
        return std::nullopt;
    return TJChapterFile::read(*chapter.book_id, *chapter.chapter_id);
}

bool FileManager::checkChapterContentExist(const QMEveryChapter& chapter)
{
    // The order matters: both ids are tested before they are dereferenced, and a chapter lacking
    // either one counts as having no file.
    return chapter.book_id && chapter.chapter_id && TJChapterFile::exists(*chapter.book_id, *chapter.chapter_id);
}

void FileManager::deleteBookWithName(std::string_view bookId)
{
    TJChapterFile::removeBook(bookId);
}

void FileManager::deleteAllBook()
{
    TJChapterFile::removeAll();
}
