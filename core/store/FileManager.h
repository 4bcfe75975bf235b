#pragma once
// The earlier reader's access to the same chapter text files as TJReadTextManager
// (laid out by TJChapterFile): save, read, test and delete, as class operations.
// No state; safe from any thread.
#include <optional>
#include <string>
#include <string_view>

class QMEveryChapter;

class FileManager {
public:
    // See TJChapterFile::save for when an existing file is replaced. True when the
    // file holds `content` afterwards.
    static bool saveDataToDocument(std::string_view bookId, std::string_view chapterId, std::string_view content);
    // The chapter's file text as stored (not deciphered), or none.
    static std::optional<std::string> textFromDocument(const QMEveryChapter& chapter);
    static bool checkChapterContentExist(const QMEveryChapter& chapter);
    static void deleteBookWithName(std::string_view bookId);
    static void deleteAllBook();
};
