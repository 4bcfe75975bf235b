#pragma once
// The chapter text files both chapter-file classes share: one UTF-8 file per chapter
// at <caches>/bookCache/<book id>/<chapter id>.txt, one folder per book so a book goes
// with one removal. The file system is the only record. Book and chapter ids must be
// plain ids (see TJCachePath); any other id is refused and touches no file. Writes
// are atomic, so a reader sees a whole old file or a whole new one. No state; safe
// from any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class TJChapterFile {
public:
    static constexpr std::string_view kBookCacheDirectory = "bookCache";
    static constexpr std::string_view kFileExtension = ".txt";

    // <caches>/bookCache.
    static std::filesystem::path bookCacheDirectory();
    // <caches>/bookCache/<book id>, or nothing for an id that is not plain.
    static std::optional<std::filesystem::path> bookDirectory(std::string_view bookId);
    // <caches>/bookCache/<book id>/<chapter id>.txt, or nothing when an id is not plain.
    static std::optional<std::filesystem::path> chapterPath(std::string_view bookId, std::string_view chapterId);

    // Stores `content` as the chapter's text, making the book's folder when missing.
    // An existing file is replaced (atomically) when its text differs, so a text
    // fetched again after a purchase, or a file left by the earlier reader, does not
    // stay for good; an equal text is not written again. An empty text never replaces
    // a stored one. True when the file holds `content` afterwards.
    static bool save(std::string_view bookId, std::string_view chapterId, std::string_view content);
    // The file's text; nothing when it is missing, unreadable, not UTF-8 or an id is not plain.
    static std::optional<std::string> read(std::string_view bookId, std::string_view chapterId);
    // Whether the chapter's file exists (an empty file counts).
    static bool exists(std::string_view bookId, std::string_view chapterId);
    // Removes the book's folder with every file in it; a missing folder, a refused id
    // and removal errors are ignored.
    static void removeBook(std::string_view bookId);
    // Removes <caches>/bookCache with every book's files; errors are ignored.
    static void removeAll();
};
