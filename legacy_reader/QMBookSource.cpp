#include "legacy_reader/QMBookSource.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/store/FileManager.h"
#include "core/store/QMCommonManager.h"

QMBookSource& QMBookSource::shareInstance()
{
    // Never destroyed: it lives as long as the process and has nothing to release.
    static QMBookSource* const instance = new QMBookSource();
    return *instance;
}

std::uint64_t QMBookSource::getCurrentChapterIndexWithBookID(std::string_view bookId)
{
    const std::uint64_t stored = QMCommonManager::getReadedChapterBeforeWithBookID(bookId);
    return stored == 0 ? 1 : stored;
}

QMBookSource::ChapterPtr QMBookSource::openChapter(std::uint64_t index)
{
    currentChapterIndex = index;
    if (index < 1 || index > catalogueArray.size() || !catalogueArray[index - 1]) return nullptr;
    auto chapter = std::make_shared<QMEveryChapter>(*catalogueArray[index - 1]);
    if (const auto text = readTextFromData(*chapter))
        chapter->chapter_content = *text + "\n    " + chapter->author_say.value_or("");
    else
        chapter->chapter_content.reset();
    return chapter;
}

QMBookSource::ChapterPtr QMBookSource::openChapter()
{
    return openChapter(getCurrentChapterIndexWithBookID(bookID));
}

ns::Range QMBookSource::openRange() const
{
    const auto stored = QMCommonManager::getReadedPageBeforeWithBookID(bookID);
    return stored ? ns::rangeFromString(*stored) : ns::Range{0, 0};
}

QMBookSource::ChapterPtr QMBookSource::nextChapter()
{
    if (currentChapterIndex >= totleChapter) return nullptr;
    return openChapter(currentChapterIndex + 1);
}

QMBookSource::ChapterPtr QMBookSource::preChapter()
{
    if (currentChapterIndex < 2) return nullptr;
    return openChapter(currentChapterIndex - 1);
}

QMBookSource::ChapterPtr QMBookSource::searchWithKeyWords(std::string_view)
{
    return nullptr;
}

std::optional<std::string> QMBookSource::readTextFromData(const QMEveryChapter& chapter)
{
    auto text = FileManager::textFromDocument(chapter);
    if (!text || text->empty()) return text;
    // Both readers share the chapter files and the live one stores them enciphered; its
    // cipher text shown as it stands would be a page of Base64. A plain file does not
    // decipher, so it is used as it is.
    if (auto plain = QMDecipherText(*text, kAESPassPhrase())) return plain;
    return text;
}
