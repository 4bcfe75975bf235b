#pragma once
// The live reader's access to chapter text files: one object per opened book reads
// that book's chapters (the row from the chapter table, the text from its file,
// deciphered); the class operations save, test and delete files for the catalogue
// layer, the whole-book download, the reader and the start-up migration. Files are
// laid out by TJChapterFile and shared with FileManager. Holds only the book id.
// Reads run on the caller's thread (the main thread); saves may come from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QMEveryChapter;

class TJReadTextManager {
public:
    using ChapterBlock = std::function<void(std::shared_ptr<QMEveryChapter>)>;

    explicit TJReadTextManager(std::string bookId);

    // The book whose chapter files this object reads.
    std::string book_id;

    // Reads the valid chapter row of this book with `readIndex` and, when its file
    // holds text, sets the deciphered text as its `chapter_content` (a text that does
    // not decipher leaves it empty; no text keeps the row's value). Calls `completed`
    // once, before returning, with the chapter or none.
    void readTextWithIndex(std::int64_t readIndex, const ChapterBlock& completed) const;
    // The text of this book's chapter file, or none.
    std::optional<std::string> textFromDocument(std::string_view chapterId) const;

    // Stores `content` (the cipher text) as the chapter's file; see TJChapterFile::save
    // for when an existing file is replaced. True when the file holds it afterwards.
    static bool saveDataToDocument(std::string_view bookId, std::string_view chapterId, std::string_view content);
    static std::optional<std::string> textForChapter(const QMEveryChapter& chapter);
    static bool checkChapterContentExist(const QMEveryChapter& chapter);
    static void deleteBookWithName(std::string_view bookId);
    static void deleteAllBook();
};
