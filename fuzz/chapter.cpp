// A chapter file read back and deciphered, as the reader opens a stored chapter: the
// file of chapter 1 of a stored book holds the input (first byte odd: the bytes as
// they stand, a damaged or foreign file; even: the text enciphered, as a download
// stores it), the reader's text manager reads and deciphers it, and the text is cut
// into pages. A text that was enciphered reads back whole; the pages tile the text.
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/dal/QMChapterDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMEveryChapter.h"
#include "core/store/TJCachePath.h"
#include "core/store/TJChapterFile.h"
#include "core/store/TJReadTextManager.h"
#include "core/util/QMSafeString.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzSandbox.h"
#include "platform/text/Utf16.h"
#include "reader/engine/TJPaginateManager.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kBookId = "100";
constexpr std::string_view kChapterId = "2001";
// Longer texts only make the layout slower, not different.
constexpr std::size_t kMaxPaginatedBytes = 8192;

void prepare()
{
    fuzz::sandboxRoot();
    QMDataBase::shareInstance()->creatTable();
    auto chapter = QMEveryChapter::modelWithJSON({{"chapter_id", kChapterId}, {"book_id", kBookId},
                                                  {"chapter_index", 1}, {"chapter_title", "第一章"},
                                                  {"is_valid", 1}, {"auth_access", "1"}});
    chapter->read_index = 1;
    chapter->is_valid = true;
    QMChapterDAL::updateCoreModelArray({chapter});
}

void paginate(const std::shared_ptr<QMEveryChapter>& chapter)
{
    TJPaginateManager pages;
    pages.contentFont = 16;
    pages.rowHeight = 10;
    pages.textReaderSize = {325, 587};
    pages.paginateChapter(chapter);
    // The text as the pages take it: the null-safe text ("null" stands for none).
    const std::string text = QMSafeString(chapter->chapter_content);
    if (pages.pageCount() == 0) fuzz::fail("a chapter has no page");
    std::size_t next = 0;
    for (std::size_t i = 0; i < pages.pageCount(); ++i) {
        const ns::Range range = pages.rangOfPage(i);
        if (range.location != next) fuzz::fail("the pages do not tile the text");
        next = range.max();
        (void)pages.stringOfPage(i);
        (void)pages.firstParagraphIndex(i);
        if (pages.pageOfRange(range) != i && range.length > 0) fuzz::fail("a page's own range finds another page");
    }
    if (next != text::utf16Length(text)) fuzz::fail("the pages end before the text does");
    (void)pages.pageOfStirng(text.substr(0, 16));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const bool prepared = (prepare(), true);
    (void)prepared;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool enciphered = (data[0] & 1) == 0;
    const std::string stored = enciphered ? QMEncipherText(rest, kAESPassPhrase()) : std::string(rest);

    const auto path = TJChapterFile::chapterPath(kBookId, kChapterId);
    std::filesystem::create_directories(path->parent_path());
    std::ofstream(*path, std::ios::binary | std::ios::trunc)
        .write(stored.data(), static_cast<std::streamsize>(stored.size()));

    std::shared_ptr<QMEveryChapter> chapter;
    TJReadTextManager(std::string(kBookId)).readTextWithIndex(1, [&](auto read) { chapter = std::move(read); });
    if (!chapter) fuzz::fail("the stored chapter was not read");
    if (enciphered && !rest.empty() && TJCachePath::isValidUTF8(rest) && chapter->chapter_content != rest)
        fuzz::fail("an enciphered chapter did not read back whole");
    if (chapter->chapter_content && chapter->chapter_content->size() <= kMaxPaginatedBytes) paginate(chapter);
    return 0;
}
