/*
 * Joins a chapter's database row with its text file. Only readTextWithIndex deciphers; the other
 * reads and the save pass the text through unchanged, so what is saved must already be cipher
 * text. The instance reads use book_id, while the static operations take the book from their
 * arguments or from the chapter given.
 */
#include "core/store/TJReadTextManager.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/dal/QMChapterDAL.h"
#include "core/model/QMEveryChapter.h"
#include "core/store/TJChapterFile.h"

TJReadTextManager::TJReadTextManager(std::string bookId)
    : book_id(std::move(bookId))
{
}

void TJReadTextManager::readTextWithIndex(std::int64_t readIndex, const ChapterBlock& completed) const
{
    std::shared_ptr<QMEveryChapter> chapter = QMChapterDAL::getChapterWithBookIdReadIndex(book_id, readIndex);
    if (chapter && chapter->chapter_id) {
        auto text = textFromDocument(*chapter->chapter_id);
        // A missing or empty file skips this branch, so chapter_content stays as the row supplied
        // it.
        if (text && !text->empty()) {
            // A file that does not decipher (a plain file of the earlier reader, damage)
            // leaves the chapter without text, so the caller fetches it again.
            auto plain = QMDecipherText(*text, kAESPassPhrase());
            chapter->chapter_content = plain ? std::move(*plain) : std::string();
        }
    }
    // Runs even when no row was found, then with a null pointer, so the block must test what it
    // gets.
    if (completed)
        completed(std::move(chapter));
}

std::optional<std::string> TJReadTextManager::textFromDocument(std::string_view chapterId) const
{
    return TJChapterFile::read(book_id, chapterId);
}

bool TJReadTextManager::saveDataToDocument(std::string_view bookId, std::string_view chapterId,
                                           std::string_view content)
{
    return TJChapterFile::save(bookId, chapterId, content);
}

std::optional<std::string> TJReadTextManager::textForChapter(const QMEveryChapter& chapter)
{
    // Both ids are optional in a row, and without either one there is no path to build.
    if (!chapter.book_id || !chapter.chapter_id)
        return std::nullopt;
    return TJChapterFile::read(*chapter.book_id, *chapter.chapter_id);
}

bool TJReadTextManager::checkChapterContentExist(const QMEveryChapter& chapter)
{
    return chapter.book_id && chapter.chapter_id && TJChapterFile::exists(*chapter.book_id, *chapter.chapter_id);
}

void TJReadTextManager::deleteBookWithName(std::string_view bookId)
{
    TJChapterFile::removeBook(bookId);
}

void TJReadTextManager::deleteAllBook()
{
    TJChapterFile::removeAll();
}
