// Helper program of the bought-book crash test: under a data root whose book row is
// already stored, the earlier reader buys a locked chapter from the book server at
// SERVER_URL (automatic subscription on) and stores the bought book's row from the
// answer; with N it stops dead with _exit at the N-th change to a row of the book
// table, before that change is committed, as a killed process would.
//
//   legacy_reader_crash_helpers bought_book_crash DATA_ROOT SERVER_URL BOOK_ID CHAPTER_ID TEXT_URL [N]
//
// Stopping gives the status 42; the purchase run to its end gives 0.
#include "core/TJCacheFlag.h"
#include "core/dal/QMChapterDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMBook.h"
#include "core/util/QMSafeString.h"
#include "legacy_reader/QMScrollViewController.h"
#include "platform/foundation/RunLoop.h"
#include "tests/CrashHelperStart.h"
#include "tests/support/HangGuard.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBoughtBookStoppedStatus = 42;
long g_stopAtChange = 0;
long g_bookChanges = 0;

void stopAtBookChange(void*, int, const char*, const char* table, sqlite3_int64)
{
    if (std::strcmp(table, "book_list") == 0 && ++g_bookChanges == g_stopAtChange) _exit(kBoughtBookStoppedStatus);
}

} // namespace

int boughtBookCrashMain(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s DATA_ROOT SERVER_URL BOOK_ID CHAPTER_ID TEXT_URL [N]\n", argv[0]);
        return 2;
    }
    if (!startCrashHelperAsReader(argv[1], argv[2], "reader1")) return 2;
    const std::string bookId = argv[3];
    const std::string chapterId = argv[4];
    TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, bookId);

    if (argc == 7) {
        g_stopAtChange = std::atol(argv[6]);
        QMDataBase::shareInstance()->dataBaseQueue()->inDatabase([](QMDatabaseConnection& connection) {
            sqlite3_update_hook(connection.database().getHandle(), stopAtBookChange, nullptr);
        });
    }
    auto book = std::make_shared<QMBook>();
    book->book_id = bookId;
    book->is_paid = "1";
    book->is_inshelf = "1";
    auto chapter = std::make_shared<QMEveryChapter>();
    chapter->book_id = bookId;
    chapter->chapter_id = chapterId;
    chapter->chapter_index = 4;
    chapter->is_paid = "1";
    chapter->auth_access = "0";
    chapter->unit_qmb = "3";
    chapter->txt_url = std::string(argv[5]);
    auto screen = std::make_shared<QMScrollViewController>();
    screen->setBook(book);
    screen->checkAuthAcess(chapter, false);
    const auto bought = [&] {
        const auto row = QMChapterDAL::getChapterWithBookId(bookId, chapterId);
        return row && QMSafeString(row->auth_access) == "1";
    };
    ns::RunLoop::main()->runUntil(bought, test::kHangGuardSeconds);
    const bool done = bought();
    screen.reset();
    return done ? 0 : 1;
}

const CrashHelper kBoughtBookCrashHelper("bought_book_crash", boughtBookCrashMain);
