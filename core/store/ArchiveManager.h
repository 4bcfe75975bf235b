#pragma once
// Keyed archives of single records per book, so screens can show a book's newest
// chapter, the chapter being read and the recently read books without the
// database. Each file holds one keyed archive (ns::KeyedArchive) whose root object
// has one member, the archive key "<prefix>_<key>", which is also the file's name;
// its value is the record's archive form (every field under its own name):
//   <caches>/archive/lastestChapter/lastest_<book id>            a QMEveryChapter
//   <caches>/archive/readChapter/recentRead_<book id>            a QMEveryChapter
//   <caches>/archive/lastestReadBook/lastest_read_book_<book id> a QMBook
// A book id becomes part of a file name only when it is a plain id; any other id is
// refused (saves and deletes answer NO, reads none). Writes are atomic, so a reader
// sees the old archive or the new one. Failures are silent: NO or none. No state;
// callers are on the main thread.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMBook;
class QMEveryChapter;

class ArchiveManager {
public:
    static constexpr std::string_view kArchiveDirectory = "archive";
    static constexpr std::string_view kLastestChapterDirectory = "lastestChapter";
    static constexpr std::string_view kReadChapterDirectory = "readChapter";
    static constexpr std::string_view kLastestReadBookDirectory = "lastestReadBook";
    static constexpr std::string_view kLastestPrefix = "lastest";
    static constexpr std::string_view kRecentReadPrefix = "recentRead";
    static constexpr std::string_view kLastestReadBookPrefix = "lastest_read_book";

    // <caches>/archive.
    static std::filesystem::path archiveDirectory();

    // The newest chapter the server reported for a book.
    static bool archiveSaveLastestChapterWith(const std::shared_ptr<QMEveryChapter>& chapter, std::string_view key);
    static std::shared_ptr<QMEveryChapter> archiveGetLastestChapterWithKey(std::string_view key);
    // The chapter being read (the caller passes a copy without its text).
    static bool archiveSaveReadChapterWith(const std::shared_ptr<QMEveryChapter>& chapter, std::string_view key);
    static std::shared_ptr<QMEveryChapter> archiveGetReadChapterWithKey(std::string_view key);
    // A recently read book, filed under its own book_id.
    static bool archiveSaveLastestReadBook(const std::shared_ptr<QMBook>& book);
    // Every recently read book, in directory-listing order; files that do not decode
    // are skipped.
    static std::vector<std::shared_ptr<QMBook>> archiveGetLastestReadBook();

    // YES when no file of that archive remains.
    static bool deleteLastestReadBook(std::string_view bookId);
    static bool deleteLastestChapter(std::string_view bookId);
    static bool deleteReadChapter(std::string_view bookId);
    // YES when the recently-read folder is gone.
    static bool deleteAllRecord();
    // YES when the whole archive folder is gone.
    static bool deleteAllCache();
};
