#pragma once
// The reading screen in a window of its own, against a fake book server that knows
// one book of three chapters in one volume (each chapter several pages long). The
// shared request clients point at the fake, a reader is logged in, every table
// exists. Helpers push a reading screen and wait for its first page.
#include "core/TJUserDefaults.h"
#include "core/model/QMBook.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "purchase/spend/QMOperateView.h"
#include "reader/engine/TJPageController.h"
#include "reader/engine/TJPaginateManager.h"
#include "reader/screen/TJReaderController.h"
#include "tests/support/SignedInScreenTest.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace readertest {

inline constexpr const char* kBookId = "77";
inline constexpr const char* kDivisionId = "7701";
inline constexpr const char* kBookName = "测试之书";
inline constexpr double kRecordTime = 1700000500;

inline std::string chapterId(int index)
{
    return "77000" + std::to_string(index);
}

inline std::string chapterTitle(int index)
{
    return "第" + std::to_string(index) + "章 试读";
}

// Paragraphs enough for several phone pages; each chapter's first line names it.
inline std::string chapterText(int index)
{
    std::string text = "第" + std::to_string(index) + "章开篇之句。";
    for (int p = 0; p < 40; ++p)
        text += "\n　　这是第" + std::to_string(index) + "章的第" + std::to_string(p + 1)
                + "段，山高水长，云淡风轻，行人匆匆而过，不知归处在何方。";
    return text;
}

inline nlohmann::json chapterJSON(int index)
{
    return {{"chapter_id", chapterId(index)},  {"book_id", kBookId},      {"division_id", kDivisionId},
            {"chapter_index", index},          {"chapter_title", chapterTitle(index)},
            {"word_count", "1500"},            {"is_valid", "1"},         {"is_paid", "0"},
            {"auth_access", "1"},              {"unit_qmb", "0"},         {"uptime", "2024-01-01 10:00:00"},
            {"tsukkomi_amount", "0"}};
}

class ReaderScreenTest : public test::SignedInScreenTest {
protected:
    ReaderScreenTest()
    {
        // The one-time reading guide is seen (the first test shows it on purpose).
        TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
        routeBook();
    }

    ~ReaderScreenTest() override
    {
        // Lets the answers of requests still under way (neighbours fetched ahead, the
        // record upload) arrive, so nothing waits on them when the server goes.
        passTime(1.5);
        ui::AlertController::dismissAll();
        QMOperateView::shareInstance()->delegate.reset();
        QMOperateView::shareInstance()->removeFromSuperview();
        QMOperateView::shareInstance()->setIsHide(true);
        advance(2);
    }

    void routeBook()
    {
        server.route("book/get_division_list",
                     test::FakeAnswer::success({{"division_list",
                                                 {{{"division_id", kDivisionId},
                                                   {"book_id", kBookId},
                                                   {"division_index", 1},
                                                   {"division_name", "第1卷"},
                                                   {"max_update_time", "2024-01-01 10:00:00"},
                                                   {"max_chapter_index", 3}}}}}));
        server.route("chapter/get_updated_chapter_by_division_id",
                     test::FakeAnswer::success({{"max_update_time", "2024-01-01 10:00:00"},
                                                {"max_chapter_index", 3},
                                                {"chapter_list", {chapterJSON(1), chapterJSON(2), chapterJSON(3)}}}));
        server.route("chapter/get_chapter_info", [](const test::FakeRequest& request) {
            for (int i = 1; i <= 3; ++i) {
                if (request.field("chapter_id") != chapterId(i)) continue;
                auto info = chapterJSON(i);
                info["txt_content"] = chapterText(i);
                info["author_say"] = "";
                return test::FakeAnswer::success({{"chapter_info", info}});
            }
            return test::FakeAnswer::failure("300003", "章节不存在");
        });
        server.route("bookshelf/set_last_read_chapter",
                     test::FakeAnswer::success({{"is_success", true},
                                                {"last_read_chapter_update_time", static_cast<int64_t>(kRecordTime)}}));
    }

    // Every call of the fake fails as if the network were gone.
    void goOffline()
    {
        for (const char* path : {"book/get_division_list", "chapter/get_updated_chapter_by_division_id",
                                 "chapter/get_chapter_info", "bookshelf/set_last_read_chapter"})
            server.route(path, test::FakeAnswer::raw("").withStatus(503));
    }

    static std::shared_ptr<QMBook> shelfBook()
    {
        auto book = std::make_shared<QMBook>();
        book->book_id = kBookId;
        book->book_name = kBookName;
        book->is_inshelf = "1";
        book->is_inshelf_id = "1";
        book->total_word_count = "4500";
        return book;
    }

    std::shared_ptr<TJReaderController> push(std::shared_ptr<QMBook> book, bool fromCatalogue = false)
    {
        auto reader = std::make_shared<TJReaderController>();
        reader->setBook(std::move(book));
        reader->setIsFromCatalogue(fromCatalogue);
        navigation->pushViewController(reader, ui::Animated::Yes);
        return reader;
    }

    // Waits until the screen shows pages of a chapter.
    bool waitForPages(const std::shared_ptr<TJReaderController>& reader, double seconds = 20)
    {
        return driver->waitUntil(
            [&] {
                auto engine = reader->pageController();
                if (!engine) return false;
                auto table = engine->tableView();
                return table && table->superview() && !table->visibleCells().empty()
                       && engine->paginageManager() && engine->paginageManager()->pageCount() > 1;
            },
            seconds);
    }
};

} // namespace readertest
