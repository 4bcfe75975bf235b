/*
 * Turns lists of text entries into finished books and finds them again by id. For each source in
 * turn, the entries that belong to it are picked out, packed into chapters by length, cut into one
 * or more books and given ids, titles, prices and times; the index is built once the last book
 * stands. A book's place in the library matters as well as its text: it sets the dates and, for
 * books without a writer, the original mark. Times are stored as text while building, so the
 * process-wide zone has to be set before a library is made.
 */
#include "server/DemoLibrary.h"

#include "platform/foundation/Sandbox.h"
#include "server/FortuneText.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <string_view>

namespace server {

namespace {

// 2024-01-01 08:00:00 as a calendar time: the first chapter of the first book. Each
// later book starts a week on; chapters of a book follow each other by the hour.
constexpr int64_t kFirstUptime = 1704096000;
// A book within the default limit of 120 chapters fills 120 of these 168 hours and ends before the
// next one starts; a book of more than 168 chapters runs past its successor's start.
constexpr int64_t kBookStride = 7 * 24 * 3600;
constexpr int64_t kChapterStride = 3600;
constexpr size_t kIntroduceCharacters = 60;
constexpr size_t kLongChapterName = 30;

// Parts count from 1: part 2 gives "（二）", while part 11 is beyond the numerals and gives "（11）".
std::string partSuffix(size_t part)
{
    static const char* const numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    const std::string number = part >= 1 && part <= 10 ? numerals[part - 1] : std::to_string(part);
    return "（" + number + "）";
}

std::string joinLines(const FortuneText::Entry& entry, std::string_view separator)
{
    std::string out;
    for (const auto& line : entry) {
        // The separator goes in only once there is some text, so empty lines at the start of an
        // entry leave no stray separators.
        if (!out.empty()) out += separator;
        out += line;
    }
    return out;
}

// Entries grouped into chapters: a chapter closes once it holds `chapterCharacters`.
std::vector<std::vector<FortuneText::Entry>> groupChapters(std::vector<FortuneText::Entry> entries,
                                                           int64_t chapterCharacters)
{
    std::vector<std::vector<FortuneText::Entry>> chapters;
    std::vector<FortuneText::Entry> current;
    int64_t characters = 0;
    for (auto& entry : entries) {
        // Counted before the entry is moved away on the next step. An entry is never cut: with a
        // limit of 1200, three entries of 500 characters make one chapter of 1500.
        characters += FortuneText::characterCount(joinLines(entry, ""));
        current.push_back(std::move(entry));
        if (characters >= chapterCharacters) {
            chapters.push_back(std::move(current));
            // A moved-from vector has no promised content, so it is emptied explicitly before it
            // collects the next chapter.
            current.clear();
            characters = 0;
        }
    }
    // The leftover entries form a last chapter that may be far shorter than the limit. No chapter
    // is ever empty, which chapterName and makeBook rely on when they take the first entry.
    if (!current.empty()) chapters.push_back(std::move(current));
    return chapters;
}

// The title of the chapter's first entry that has a short one; else the first clause of
// its first line, when that is not too long either.
std::string chapterName(const std::vector<FortuneText::Entry>& entries)
{
    for (const auto& entry : entries)
        if (std::string title = FortuneText::entryTitle(entry); !title.empty()) return title;
    // Needs a first entry with at least one line. The result may be empty, and makeBook then
    // leaves the title as the bare chapter number.
    return FortuneText::wholeClauses(entries.front().front(), kLongChapterName);
}

// A book's chapter times: the library's `ordinal`-th book starts `ordinal` weeks after
// `firstUptime`, its chapters an hour apart.
int64_t chapterTime(size_t ordinal, int64_t chapterIndex, int64_t firstUptime)
{
    // `ordinal` counts from 0 but `chapterIndex` from 1, so chapter 3 of the library's third book
    // falls two weeks and three hours after `firstUptime`.
    return firstUptime + static_cast<int64_t>(ordinal) * kBookStride + chapterIndex * kChapterStride;
}

// Can run again on a finished book to move all its dates, since it overwrites every time it sets.
void stampTimes(DemoBook& book, size_t ordinal, int64_t firstUptime)
{
    // Chapters are walked in ascending order and each overwrites the volume's and the book's time,
    // so both end up with the time of their last chapter.
    for (auto& division : book.divisions) {
        for (auto& chapter : division.chapters) {
            chapter.uptime = DemoLibrary::timeText(chapterTime(ordinal, chapter.chapterIndex, firstUptime));
            division.maxUpdateTime = chapter.uptime;
            book.uptime = chapter.uptime;
        }
    }
}

// Expects at least one chapter and `part` counted from 1. `ordinal` is the number of books already
// in the library, parts of split sources included.
DemoBook makeBook(const FortuneSource& source, size_t part, size_t parts, size_t ordinal,
                  const std::vector<std::vector<FortuneText::Entry>>& chapters, const DemoLibrary::Options& options)
{
    DemoBook book;
    // The part takes the last two digits: source 1001, part 2 gives 100102. More than 100 parts
    // would run into the ids of the next baseId.
    book.bookId = std::to_string(source.baseId * 100 + static_cast<int64_t>(part));
    book.bookName = parts > 1 ? source.bookName + partSuffix(part) : source.bookName;
    book.authorName = source.authorName;
    book.categoryIndex = source.categoryIndex;
    book.tag = source.tag;
    book.description = source.description;
    const std::string opening = joinLines(chapters.front().front(), " ");
    book.introduce = FortuneText::wholeClauses(opening, kIntroduceCharacters);
    // When no whole clause fits the limit, the opening is cut at the limit instead, so that the
    // introduction is not left blank.
    if (book.introduce.empty()) book.introduce = FortuneText::prefix(opening, kIntroduceCharacters);
    book.writerId = source.writerId;
    book.finished = source.finished;
    // Without a writer the even places are original (0, 2, 4 ...), so adding or removing an
    // earlier book flips this mark for the writerless books after it.
    book.original = source.writerId.empty() ? ordinal % 2 == 0 : source.writersOwn;

    const int64_t bookId = source.baseId * 100 + static_cast<int64_t>(part);
    const size_t perDivision = std::max<size_t>(1, options.chaptersPerDivision);
    for (size_t i = 0; i < chapters.size(); ++i) {
        // A volume is opened only when a chapter is about to go into it, so none is empty. With 10
        // per volume, chapter 11 (i = 10) opens volume 2.
        if (i % perDivision == 0) {
            DemoDivision division;
            division.divisionIndex = static_cast<int64_t>(book.divisions.size()) + 1;
            // Ids extend the book's number: book 100101 has volume 100101001 and chapter
            // 10010100001, which leaves room for 999 volumes and 99999 chapters before ids of
            // neighbouring books meet.
            division.divisionId = std::to_string(bookId * 1000 + division.divisionIndex);
            division.bookId = book.bookId;
            division.name = "第" + std::to_string(division.divisionIndex) + "卷";
            book.divisions.push_back(std::move(division));
        }
        // Fetched anew for each chapter, because adding a volume may move the others in memory and
        // leave an older reference dangling.
        DemoDivision& division = book.divisions.back();
        const auto& entries = chapters[i];

        DemoChapter chapter;
        chapter.chapterIndex = static_cast<int64_t>(i) + 1;
        chapter.chapterId = std::to_string(bookId * 100000 + chapter.chapterIndex);
        chapter.bookId = book.bookId;
        chapter.divisionId = division.divisionId;
        chapter.title = "第" + std::to_string(chapter.chapterIndex) + "章";
        if (const std::string name = chapterName(entries); !name.empty()) chapter.title += " " + name;
        for (const auto& entry : entries) {
            if (!chapter.text.empty()) chapter.text += '\n';
            chapter.text += joinLines(entry, "\n");
        }
        chapter.wordCount = FortuneText::characterCount(chapter.text);
        // With 10 free chapters, chapter 11 is the first paid one. The count runs over the whole
        // book and does not follow the volumes, so changing chaptersPerDivision alone shifts where
        // paid chapters start within a volume.
        chapter.paid = options.freeChapters > 0 && chapter.chapterIndex > options.freeChapters;
        chapter.unitQmb = chapter.paid ? DemoLibrary::chapterPrice(chapter.wordCount) : 0;
        division.maxChapterIndex = chapter.chapterIndex;
        book.totalWordCount += chapter.wordCount;
        book.chapterAmount += 1;
        division.chapters.push_back(std::move(chapter));
    }
    // These are the library's own dates; fromEntries stamps them again when the options give a
    // `lastUptime`.
    stampTimes(book, ordinal, kFirstUptime);
    for (auto& division : book.divisions)
        division.description = "第" + std::to_string(division.chapters.front().chapterIndex) + "章至第"
                                + std::to_string(division.chapters.back().chapterIndex) + "章";
    return book;
}

// A name matches anywhere within the signature, so an entry can belong to several selections; an
// unsigned entry belongs to none.
bool signedByOneOf(const FortuneText::Entry& entry, const std::vector<std::string>& names)
{
    const std::string signature = FortuneText::signature(entry);
    return !signature.empty() && std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return signature.find(name) != std::string::npos;
    });
}

// Whether `entry` of the source's file belongs to `source`: a selection takes the entries
// it names; the file's own book takes those that no selection of the same file takes.
bool selects(const FortuneSource& source, const std::vector<FortuneSource>& sources, const FortuneText::Entry& entry)
{
    // The selections do not exclude one another: an entry whose signature matches two of them
    // appears in both books, and is kept out of the file's own book.
    if (!source.signedBy.empty()) return signedByOneOf(entry, source.signedBy);
    return std::none_of(sources.begin(), sources.end(), [&](const FortuneSource& other) {
        return other.fileName == source.fileName && !other.signedBy.empty() && signedByOneOf(entry, other.signedBy);
    });
}

} // namespace

// Row order is part of the result: it decides each book's week and the original mark of writerless
// books, while the ids hang on baseId alone. A new row in the middle therefore re-dates the books
// after it but keeps their ids.
std::vector<FortuneSource> DemoLibrary::fortuneSources()
{
    // The demo community's readers who write or upload (CommentStore::demoReaders).
    const std::string originalAuthor = "90002", uploader = "90004", authorUploader = "90001";
    // The values are positional and follow FortuneSource's field order; the empty braces after
    // baseId stand for the text, which fromFortuneDirectory supplies from the files without
    // filling it in here.
    return {
        {"tang300", "唐诗三百首", "蘅塘退士", "1", "唐诗,古典", "唐代诗歌的选本，名家名篇，一卷在手。", 1001, {}},
        {"song100", "宋诗一百首", "佚名", "1", "宋诗,古典", "宋代诗歌一百首，题目、作者与原文。", 1002, {}},
        {"chinese", "汉语拾珠", "青灯夜读", "2", "格言,谚语,杂记", "格言、谚语、诗词与杂记，随手翻开，各有所得。"
         "所收或出于经史子集，或采自民间口传，长短不一，雅俗并陈：有警句一二行，可作座右；"
         "有短章数十字，可供茶余；亦有笑谈与掌故，读来会心。编排不拘体例，每章若干条，"
         "前后并无次第，读者尽可从任意一页读起，读到哪里算哪里，闲时翻阅，忙时放下。"
         "书分若干册，每册百余章；旧时笔记的趣味、乡间俚语的机锋、诗人偶得的佳句，"
         "都在其中。读罢一条，掩卷一笑，或有所思，便是此书的用处。", 1003, {}, {}, 2, originalAuthor, true, true},
        {"chinese", "论语", "孔子弟子", "2", "儒家,经典", "孔子及其弟子的言行，一句一则，常读常新。", 1004, {}, {"《论语》"}, 0,
         uploader},
        {"chinese", "菜根谭", "洪应明", "2", "格言,处世", "处世修身的格言小品，字字平实，耐人咀嚼。", 1005, {}, {"《菜根谭》"}, 0,
         authorUploader},
        {"chinese", "增广贤文", "佚名", "2", "格言,蒙学", "旧时的蒙学读本，集古今格言谚语，读来朗朗上口。", 1006, {},
         {"《增广贤文》"}, 0, authorUploader},
        {"chinese", "道德经", "老子", "4", "道家,经典", "五千言的道家经典，言简意深。", 1007, {}, {"《道德经》"}, 0, uploader},
        {"chinese", "民间谚语", "佚名", "4", "谚语,民俗", "农时、人情与世故，流传在乡间的老话。", 1008, {}, {"《谚语》"}, 0, {}, false},
        {"chinese", "稼轩词选", "辛弃疾", "3", "宋词,豪放", "辛弃疾的词，金戈铁马，亦有田园闲情。", 1009, {}, {"辛弃疾"}, 0, {}, false},
        {"chinese", "东坡词选", "苏轼", "3", "宋词,豪放", "苏轼的词，大江东去，也有明月几时有。", 1010, {}, {"苏轼"}, 0, {}, false},
        {"chinese", "李白诗选", "李白", "1", "唐诗,浪漫", "李白的诗，天上人间，一气呵成。", 1011, {}, {"李白"}, 0, {}},
        {"chinese", "南唐后主词", "李煜", "3", "词,婉约", "李煜的词，问君能有几多愁。", 1012, {}, {"李煜"}, 0, {}},
    };
}

std::optional<DemoLibrary> DemoLibrary::fromFortuneDirectory(const std::filesystem::path& directory, std::string& error)
{
    return fromFortuneDirectory(directory, error, Options());
}

std::optional<DemoLibrary> DemoLibrary::fromFortuneDirectory(const std::filesystem::path& directory,
                                                             std::string& error, const Options& options)
{
    // Each file is read and split once, however many sources select from it: most are
    // selections of one file of about 2 MB.
    const std::vector<FortuneSource> sources = fortuneSources();
    std::map<std::string, std::vector<FortuneText::Entry>> entriesByFile;
    for (const auto& source : sources) {
        if (entriesByFile.count(source.fileName)) continue;
        std::error_code code;
        std::filesystem::path path = directory / (source.fileName + ".u8");
        // The error_code form does not throw; a failed check counts as "not there" and falls back
        // to the plain file, whose read then reports the error.
        if (!std::filesystem::exists(path, code)) path = directory / source.fileName;
        const auto text = ns::readFile(path);
        if (!text) {
            error = "DemoLibrary: cannot read " + path.string()
                    + " (the demo books are made from the texts of the Debian package fortunes-zh; install it)";
            return std::nullopt;
        }
        if (!FortuneText::isValidUTF8(*text)) {
            error = "DemoLibrary: " + path.string() + " is not UTF-8 text";
            return std::nullopt;
        }
        auto entries = FortuneText::splitEntries(*text);
        if (entries.empty()) {
            error = "DemoLibrary: " + path.string() + " holds no entries";
            return std::nullopt;
        }
        entriesByFile.emplace(source.fileName, std::move(entries));
    }
    // The return type is spelled out because a lambda would otherwise return a copy, and the
    // reference handed on by EntriesOf would point to a destroyed temporary. Every source's file
    // was loaded above, so at() finds it.
    return fromEntries(sources, [&](const FortuneSource& source) -> const std::vector<FortuneText::Entry>& {
        return entriesByFile.at(source.fileName);
    }, options);
}

DemoLibrary DemoLibrary::fromSources(const std::vector<FortuneSource>& sources)
{
    return fromSources(sources, Options());
}

DemoLibrary DemoLibrary::fromSources(const std::vector<FortuneSource>& sources, const Options& options)
{
    // Several books are selections of one file: each text is split once, not once per book.
    std::map<std::string_view, std::vector<FortuneText::Entry>> split;
    // The keys are views into the texts of `sources`, which outlive this call. Only a text not
    // seen before is split; a repeated one finds its entries already there.
    for (const auto& source : sources)
        if (auto [found, fresh] = split.try_emplace(source.text); fresh) found->second = FortuneText::splitEntries(source.text);
    return fromEntries(sources, [&](const FortuneSource& source) -> const std::vector<FortuneText::Entry>& {
        return split.at(source.text);
    }, options);
}

// Shared by the directory and the in-memory way in. Books are appended in source order, and the
// size of `books_` at that moment serves as the new book's ordinal.
DemoLibrary DemoLibrary::fromEntries(const std::vector<FortuneSource>& sources, const EntriesOf& entriesOf,
                                     const Options& options)
{
    DemoLibrary library;
    for (const auto& source : sources) {
        // The chosen entries are copied, since the list is shared with other sources while
        // groupChapters takes its entries apart.
        std::vector<FortuneText::Entry> entries;
        for (const auto& entry : entriesOf(source))
            if (selects(source, sources, entry)) entries.push_back(entry);
        auto chapters = groupChapters(std::move(entries), std::max<int64_t>(1, options.chapterCharacters));
        // Also keeps `parts` at 1 or more below, where it is a divisor.
        if (chapters.empty()) continue;
        const size_t maxPerBook = std::max<size_t>(1, options.maxChaptersPerBook);
        // Rounded up: 250 chapters at 120 per book need 3 books. A source that sets its own number
        // of parts is not held to the limit, but gets no more parts than it has chapters.
        const size_t parts = source.parts > 0 ? std::min(source.parts, chapters.size())
                                              : (chapters.size() + maxPerBook - 1) / maxPerBook;
        // Rounded up as well, so parts are even but for the end: 250 chapters in 3 parts give 84,
        // 84 and 82.
        const size_t perPart = (chapters.size() + parts - 1) / parts;
        for (size_t part = 0; part < parts; ++part) {
            const size_t first = part * perPart;
            const size_t last = std::min(chapters.size(), first + perPart);
            // Rounding up can use the chapters early: 5 chapters in 4 parts go 2, 2, 1, and the
            // fourth part would start at 6, so only three books are made.
            if (first >= last) break;
            const std::vector<std::vector<FortuneText::Entry>> slice(chapters.begin() + static_cast<std::ptrdiff_t>(first),
                                                                     chapters.begin() + static_cast<std::ptrdiff_t>(last));
            library.books_.push_back(makeBook(source, part + 1, parts, library.books_.size(), slice, options));
        }
    }
    // Dates that move with the clock: the newest chapter at `lastUptime`.
    if (options.lastUptime > 0 && !library.books_.empty()) {
        // Every book is checked, not just the last, because a long earlier book may end later than
        // the ones after it. Moving the common start by `lastUptime - newest` puts the newest
        // chapter exactly at `lastUptime` and keeps all distances.
        int64_t newest = kFirstUptime;
        for (size_t b = 0; b < library.books_.size(); ++b)
            newest = std::max(newest, chapterTime(b, library.books_[b].chapterAmount, kFirstUptime));
        for (size_t b = 0; b < library.books_.size(); ++b)
            stampTimes(library.books_[b], b, kFirstUptime + options.lastUptime - newest);
    }
    library.index();
    return library;
}

// Stores positions instead of pointers, so the maps stay right when the library is copied or
// moved. It must run after the last book is added; if an id occurred twice, the later entry would
// win.
void DemoLibrary::index()
{
    for (size_t b = 0; b < books_.size(); ++b) {
        bookById_[books_[b].bookId] = b;
        for (size_t d = 0; d < books_[b].divisions.size(); ++d) {
            const auto& division = books_[b].divisions[d];
            divisionById_[division.divisionId] = {b, d};
            for (size_t c = 0; c < division.chapters.size(); ++c)
                chapterById_[division.chapters[c].chapterId] = {b, d, c};
        }
    }
}

const DemoBook* DemoLibrary::book(const std::string& bookId) const
{
    const auto found = bookById_.find(bookId);
    return found == bookById_.end() ? nullptr : &books_[found->second];
}

const DemoDivision* DemoLibrary::division(const std::string& divisionId) const
{
    const auto found = divisionById_.find(divisionId);
    if (found == divisionById_.end()) return nullptr;
    const auto [b, d] = found->second;
    return &books_[b].divisions[d];
}

int64_t DemoLibrary::chapterPrice(int64_t wordCount)
{
    // Division rounds down: 1200 characters cost 3, 1999 cost 5, and 300 would come to 0 but are
    // raised to the minimum of 1.
    return std::max<int64_t>(1, wordCount * kPricePerThousand / 1000);
}

// Worked out from the chapters on each call. A book of 10 chapters or fewer has no paid one under
// the default options.
bool DemoBook::isPaid() const
{
    for (const auto& division : divisions)
        for (const auto& chapter : division.chapters)
            if (chapter.paid) return true;
    return false;
}

const DemoChapter* DemoLibrary::chapter(const std::string& chapterId) const
{
    const auto found = chapterById_.find(chapterId);
    if (found == chapterById_.end()) return nullptr;
    const auto [b, d, c] = found->second;
    return &books_[b].divisions[d].chapters[c];
}

namespace {

// One value for the whole process, shared by all libraries; created on first use and atomic, so it
// can be read and set from different threads.
std::atomic<int>& zoneHours()
{
    static std::atomic<int> hours{0};
    return hours;
}

} // namespace

// Affects only texts made from now on: books already built keep the times they were stamped with.
void DemoLibrary::setZoneHours(int hours)
{
    zoneHours().store(hours);
}

std::string DemoLibrary::timeText(int64_t secondsSince1970)
{
    // The shift is added to the seconds and the sum is then broken down as UTC, so the machine's
    // own zone plays no part. With 8 hours, 1704096000 reads "2024-01-01 16:00:00".
    const std::time_t time = static_cast<std::time_t>(secondsSince1970 + int64_t(zoneHours().load()) * 3600);
    std::tm parts{};
    // The reentrant form fills a local structure, so that concurrent callers do not share gmtime's
    // static one.
    gmtime_r(&time, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

} // namespace server
