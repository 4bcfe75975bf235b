#pragma once
// The earlier reader's text source, one per process: it knows the open book's
// catalogue and current chapter and hands out copies of catalogue entries filled with
// their text from the chapter files. The reader screen sets the book, the catalogue
// and the chapter limit when it opens a book; the fields stay until it sets new ones.
// Main thread only (made thread-safely on first use).
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/Range.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QMBookSource {
public:
    using ChapterPtr = std::shared_ptr<QMEveryChapter>;

    static QMBookSource& shareInstance();

    // The book's stored chapter index; 1 when none is stored.
    static std::uint64_t getCurrentChapterIndexWithBookID(std::string_view bookId);

    // Chapter `index` of the catalogue (counted from 1) with its text and author's note,
    // or none past the catalogue; `currentChapterIndex` becomes `index` either way.
    ChapterPtr openChapter(std::uint64_t index);
    // The stored chapter of `bookID` (1 when none is stored).
    ChapterPtr openChapter();
    // The stored page range of `bookID`; {0, 0} when none is stored.
    ns::Range openRange() const;
    // The next chapter while below `totleChapter`; none (and no change) at the limit.
    ChapterPtr nextChapter();
    // The previous chapter from chapter 2 on; none (and no change) at chapter 1.
    ChapterPtr preChapter();
    // Searching is not offered: always none.
    ChapterPtr searchWithKeyWords(std::string_view keyWords);
    // The chapter's stored text, or none when it has no file. A file the live reader
    // stored enciphered is read as its plain text; any other file as it stands.
    static std::optional<std::string> readTextFromData(const QMEveryChapter& chapter);

    std::string bookID;
    std::uint64_t currentChapterIndex = 0;
    std::uint64_t totleChapter = 0;
    QMEveryChapter::List catalogueArray;
};
