#pragma once
// The demo server's books, made at start from Chinese fortune texts: each source (a file,
// or the entries of a file signed with one work's or one poet's name) becomes one book
// (or several, when it is long), its entries grouped into chapters and
// its chapters into volumes. Ids and titles depend only on the text, so they stay the
// same from one start to the next; so do the times, unless the options date the newest
// chapter. Immutable once built; safe to read from any thread.
#include "server/FortuneText.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

// One text the library is made from, with what the text itself does not say.
struct FortuneSource {
    std::string fileName;      // "tang300"
    std::string bookName;      // "唐诗三百首"; a long source's parts get "（一）", "（二）" ...
    std::string authorName;
    std::string categoryIndex; // one of the categories of the metadata answer
    std::string tag;
    std::string description;
    int64_t baseId = 0;        // the source's books are baseId * 100 + part (from 1)
    std::string text;          // the file's UTF-8 text, colour codes and all
    // The entries whose signature names one of these ("论语", "苏轼"): a selection of the
    // file. Empty: the file's entries that no other source of the same file selects.
    std::vector<std::string> signedBy = {};
    // How many books the source makes (0: as many as the longest book allows).
    size_t parts = 0;
    // The demo community reader who wrote or uploaded the books ("" for none).
    std::string writerId = {};
    // Whether the books are finished (else still serialising).
    bool finished = true;
    // Whether the writer wrote the books (original works of the site), else uploaded them.
    bool writersOwn = false;
};

struct DemoChapter {
    std::string chapterId;
    std::string bookId;
    std::string divisionId;
    int64_t chapterIndex = 0; // position in the whole book, from 1
    std::string title;        // "第3章 " followed by the title of its first entry with a short one
    std::string text;         // its entries' lines, one per line
    int64_t wordCount = 0;    // characters other than white space
    std::string uptime;       // "yyyy-MM-dd HH:mm:ss"
    // A paid chapter is read only after a reader bought it, at unitQmb of the currency.
    bool paid = false;
    int64_t unitQmb = 0;
};

struct DemoDivision {
    std::string divisionId;
    std::string bookId;
    int64_t divisionIndex = 0; // from 1
    std::string name;          // "第1卷"
    std::string description;
    std::vector<DemoChapter> chapters; // by chapter index
    std::string maxUpdateTime;         // uptime of its newest chapter
    int64_t maxChapterIndex = 0;
};

struct DemoBook {
    std::string bookId;
    std::string bookName;
    std::string authorName;
    std::string categoryIndex;
    std::string tag;
    std::string introduce;   // the opening clauses of its first chapter
    std::string description;
    std::string writerId;    // the demo community reader who wrote or uploaded it, or ""
    bool finished = true;    // else still serialising
    std::vector<DemoDivision> divisions; // by division index
    int64_t totalWordCount = 0;
    int64_t chapterAmount = 0;
    std::string uptime; // uptime of its last chapter
    // An original work of the site (monthly tickets, subscription and rewards are for
    // these only): a book its community writer wrote; of the books without one, every
    // other book of the library, the first included.
    bool original = false;

    const DemoChapter& lastChapter() const { return divisions.back().chapters.back(); }
    // True when some chapter of the book is paid.
    bool isPaid() const;
};

class DemoLibrary {
public:
    // The first volume of a book is free to read; the chapters after it are paid,
    // priced at 3 of the currency per 1000 characters (at least 1).
    static constexpr int64_t kFreeChapters = 10;
    static constexpr int64_t kPricePerThousand = 3;
    static int64_t chapterPrice(int64_t wordCount);

    struct Options {
        int64_t chapterCharacters = 1200;  // a chapter closes once it holds this many
        size_t chaptersPerDivision = 10;
        size_t maxChaptersPerBook = 120;   // longer sources are split into parts
        // Chapters after this many are paid in every book (0: all free).
        int64_t freeChapters = kFreeChapters;
        // The newest chapter's time, seconds since 1970, the others as far before it as
        // they are apart (0: the library's own dates, from 2024-01-01 on).
        int64_t lastUptime = 0;
    };
    // The newest chapter's time for dates that move with the clock, the same all day:
    // the evening before `now`, so that a reader finds the store's new books as new.
    static int64_t lastUptimeBefore(int64_t now) { return now / 86400 * 86400 - 4 * 3600; }

    // Where Debian's fortunes-zh puts its texts.
    static constexpr const char* kFortuneDirectory = "/usr/share/games/fortunes";

    // The sources made from the three files of fortunes-zh ("tang300", "song100" and
    // "chinese", of which several books are selections), each file read from
    // its ".u8" file when there is one, else from the plain file. Nothing, with a message
    // naming the file, when one is missing, unreadable, not UTF-8 or holds no entries.
    static std::optional<DemoLibrary> fromFortuneDirectory(const std::filesystem::path& directory,
                                                           std::string& error, const Options& options);
    static std::optional<DemoLibrary> fromFortuneDirectory(const std::filesystem::path& directory,
                                                           std::string& error);
    // The sources in the built-in order with their book names and ids, texts empty.
    static std::vector<FortuneSource> fortuneSources();

    // Builds the books of `sources`, in order; a source without entries gives no book.
    static DemoLibrary fromSources(const std::vector<FortuneSource>& sources, const Options& options);
    static DemoLibrary fromSources(const std::vector<FortuneSource>& sources);

    const std::vector<DemoBook>& books() const { return books_; }
    // Look-ups by id; nullptr when the id is unknown. The pointers live as long as the library.
    const DemoBook* book(const std::string& bookId) const;
    const DemoDivision* division(const std::string& divisionId) const;
    const DemoChapter* chapter(const std::string& chapterId) const;

    // "yyyy-MM-dd HH:mm:ss" of seconds since 1970, as a calendar date without a zone: the
    // server's own time of day, in the zone setZoneHours names.
    static std::string timeText(int64_t secondsSince1970);
    // The zone the server writes its times in, hours east of UTC (0, UTC, by default), as
    // a server in another land than its readers' does. Any thread.
    static void setZoneHours(int hours);

private:
    // The entries of a source's file, split once however many sources select from it.
    using EntriesOf = std::function<const std::vector<FortuneText::Entry>&(const FortuneSource&)>;
    static DemoLibrary fromEntries(const std::vector<FortuneSource>& sources, const EntriesOf& entriesOf,
                                   const Options& options);
    void index();

    std::vector<DemoBook> books_;
    std::map<std::string, size_t> bookById_;
    std::map<std::string, std::pair<size_t, size_t>> divisionById_;
    std::map<std::string, std::tuple<size_t, size_t, size_t>> chapterById_;
};

} // namespace server
