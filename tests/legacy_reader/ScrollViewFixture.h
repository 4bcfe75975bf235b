#pragma once
// The earlier reading screen on a phone window against a fake book server that knows
// one book "9" of four chapters: 1 and 2 several pages long, 3 a single line (one
// page), 4 paid and not yet bought. The chapter list answers from a chapter index (the
// first ten for "0" with a count); each chapter's text is at "txt/<chapter id>" of the
// fake. A reader is logged in, every table exists, the reading guide is seen.
#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMChapterDAL.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "legacy_reader/QMReaderViewController.h"
#include "legacy_reader/QMScrollViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HTTPTask.h"
#include "platform/net/Reachability.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "purchase/spend/QMOperateView.h"
#include "tests/support/SignedInScreenTest.h"
#include "tests/support/Toast.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace legacytest {

inline constexpr const char* kBookId = "9";
inline constexpr int kChapters = 4;

inline std::string chapterId(int index)
{
    return "9" + std::to_string(index);
}

inline std::string chapterTitle(int index)
{
    return "第" + std::to_string(index) + "章 旧事";
}

inline std::string chapterText(int index)
{
    if (index == 3) return "第3章只有一句话。";
    std::string text = "第" + std::to_string(index) + "章开篇之句。";
    for (int p = 0; p < 40; ++p)
        text += "\n　　这是第" + std::to_string(index) + "章的第" + std::to_string(p + 1) +
                "段，山高水长，云淡风轻，行人匆匆而过，不知归处在何方。";
    return text;
}

class ScrollViewTest : public test::SignedInScreenTest {
protected:
    ScrollViewTest()
    {
        QMUserBase::shareInstance()->reader_id = "501";
        TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
        routeBook();
    }

    ~ScrollViewTest() override
    {
        if (screen) waitFor([&] { return !screen->isCaching(); }, 30);
        settle();
        ui::AlertController::dismissAll();
        QMOperateView::shareInstance()->delegate.reset();
        QMOperateView::shareInstance()->removeFromSuperview();
        QMOperateView::shareInstance()->setIsHide(true);
        test::clearToast();
        advance(2);
        screen.reset();
    }

    static nlohmann::json chapterJSON(int index)
    {
        const bool paid = index == 4;
        return {{"chapter_id", chapterId(index)},
                {"book_id", kBookId},
                {"chapter_index", index},
                {"chapter_title", chapterTitle(index)},
                {"word_count", "1000"},
                {"is_paid", paid ? "1" : "0"},
                {"auth_access", paid ? "0" : "1"},
                {"unit_qmb", paid ? "3" : "0"},
                {"author_say", ""},
                {"uptime", "2024-01-01 10:00:00"}};
    }

    // The chapter list from "chapter_index", "count" of them when sent, every item
    // with its text address on the fake.
    void routeBook()
    {
        server.route(QMScrollViewController::kChapterListPath, [this](const test::FakeRequest& request) {
            const int after = std::stoi(request.field("chapter_index").empty() ? "0" : request.field("chapter_index"));
            const int count = request.field("count").empty() ? 100 : std::stoi(request.field("count"));
            nlohmann::json list = nlohmann::json::array();
            for (int i = after + 1; i <= kChapters && int(list.size()) < count; ++i) {
                auto item = chapterJSON(i);
                item["txt_url"] = textURL(i);
                list.push_back(item);
            }
            return test::FakeAnswer::success({{"need_restore", false}, {"chapter_list", list}});
        });
        for (int i = 1; i <= kChapters; ++i) server.route("txt/" + chapterId(i), test::FakeAnswer::raw(chapterText(i)));
    }

    std::string textURL(int index) const { return server.baseURL() + "/txt/" + chapterId(index); }

    // The book's chapters stored as a list answer would store them.
    void storeCatalogue(int upTo)
    {
        QMEveryChapter::List chapters;
        for (int i = 1; i <= upTo; ++i) {
            auto item = chapterJSON(i);
            item["txt_url"] = textURL(i);
            auto chapter = std::make_shared<QMEveryChapter>(item);
            chapter->is_valid = true;
            chapters.push_back(chapter);
        }
        QMChapterDAL::updateCoreModelArray(chapters);
    }

    static std::shared_ptr<QMBook> book(bool onShelf)
    {
        auto b = std::make_shared<QMBook>();
        b->book_id = kBookId;
        b->book_name = "旧书";
        b->chapter_amount = std::to_string(kChapters);
        b->total_word_count = "4000";
        b->is_paid = "1";
        b->is_inshelf = onShelf ? "1" : "0";
        return b;
    }

    std::shared_ptr<QMScrollViewController> push(std::shared_ptr<QMBook> b)
    {
        screen = std::make_shared<QMScrollViewController>();
        screen->setBook(std::move(b));
        navigation->pushViewController(screen, ui::Animated::No);
        window->layoutIfNeeded();
        return screen;
    }

    std::shared_ptr<QMReaderViewController> page() const { return screen ? screen->currentReaderController() : nullptr; }

    // Waits for a page of chapter `chapter` that shows text.
    bool waitForPage(std::uint64_t chapter, double seconds = 10)
    {
        return waitFor(
            [&] {
                auto shown = page();
                return shown && shown->current_index == chapter && !shown->text().empty();
            },
            seconds);
    }

    // A turn asked for by the page shown, run to its end.
    void turn(bool forward)
    {
        auto shown = page();
        ASSERT_TRUE(shown);
        if (forward)
            screen->turnToNextReaderViewController(shown);
        else
            screen->turnToPreviousReaderViewController(shown);
        pass(1);
    }

    // The screen hands work to serial queues and an operation queue of its own: a wait
    // lets that work end too (see render::UIDriver::settle).
    bool settle() { return settleRequests(); }
    // Lets up to `seconds` of the clock pass in small steps until `done` holds.
    bool waitFor(const std::function<bool()>& done, double seconds = 10) { return passTimeUntil(done, seconds); }
    void pass(double seconds) { passTime(seconds); }

    std::string savedPage() const { return QMCommonManager::getReadedPageBeforeWithBookID(kBookId).value_or(""); }
    std::uint64_t savedChapter() const { return QMCommonManager::getReadedChapterBeforeWithBookID(kBookId); }

    std::shared_ptr<QMScrollViewController> screen;
};

} // namespace legacytest
