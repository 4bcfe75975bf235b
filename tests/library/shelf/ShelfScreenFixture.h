#pragma once
// The fixture of the shelf screen tests: a phone window with the five-tab frame (which
// opens on the shelf tab) against a fake book server that keeps a small shelf state of
// its own (shelves, their books, carousel, recommendations) and answers the shelf calls
// from it, a logged-in reader, every table and a recorder of the app's toasts.
#include "app/QMTabBarController.h"
#include "core/db/QMDataBase.h"
#include "frame/kit/RQTitleView.h"
#include "library/TJDownloadManager.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/TJBookstoreViewController.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/TableView.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace shelftest {

using nlohmann::json;

inline json shelfDict(const std::string& id, const std::string& name)
{
    return {{"shelf_id", id}, {"shelf_name", name}, {"shelf_index", "1"}, {"reader_id", "301"}, {"book_limit", "50"}};
}

// A shelf item of the book-list answer; `extra` lies over the book's fields.
inline json bookItem(const std::string& bookId, const std::string& name, const json& extra = json::object())
{
    json info = {{"book_id", bookId},
                 {"book_name", name},
                 {"author_name", "佚名"},
                 {"cover", ""},
                 {"total_word_count", "12345"},
                 {"last_chapter_info",
                  {{"book_id", bookId}, {"chapter_id", bookId + "009"}, {"chapter_title", "第九章"}, {"uptime", "2026-01-01 10:00:00"}}}};
    for (auto& [key, value] : extra.items()) info[key] = value;
    return {{"mod_time", "100"}, {"is_buy", "0"}, {"book_info", info}};
}

class ShelfScreenFixture : public test::KitScreenFixture {
protected:
    ShelfScreenFixture()
    {
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        auto& reader = test::signIn(server.baseURL(), "fv1");
        reader.reader_id = "301";
        reader.vip_lv = "3";
        TJDownloadManager::resetShareInstance();
        kits::Analytics::reset();
        serveState();
    }

    ~ShelfScreenFixture() override
    {
        // Let requests still under way come back, so their callbacks end with the test.
        settleRequests();
        window->setRootViewController(nullptr);
        TJDownloadManager::resetShareInstance();
        runUntilIdle();
        QMDataBase::resetShareInstance();
        test::signOut();
    }

    // The server's shelf state; tests change it under the lock before or between calls.
    struct State {
        std::vector<json> shelves{shelfDict("101", "我的书架"), shelfDict("102", "收藏")};
        std::map<std::string, std::vector<json>> books{
            {"101", {bookItem("201", "春江花月夜"), bookItem("202", "将进酒")}}, {"102", {bookItem("203", "静夜思")}}};
        std::vector<json> carousel{{{"carousel_id", "1"}, {"carousel_type", "0"}, {"carousel_cover", ""}, {"book_id", "201"}}};
        std::vector<json> recommend{{{"book_id", "309"}, {"book_name", "登鹳雀楼"}, {"introduce", "白日依山尽"},
                                     {"total_favor", "12345"}, {"tag", "诗,唐"}}};
        bool shelfListFails = false;
    };

    void serveState()
    {
        using test::FakeAnswer;
        server.route("bookshelf/get_shelf_list", [this](const test::FakeRequest&) {
            std::lock_guard lock(mutex);
            if (state.shelfListFails) return FakeAnswer::raw("").withStatus(500);
            return FakeAnswer::success({{"shelf_list", state.shelves}});
        });
        server.route("bookshelf/get_shelf_book_list", [this](const test::FakeRequest& request) {
            std::lock_guard lock(mutex);
            return FakeAnswer::success({{"book_list", state.books[request.field("shelf_id")]}});
        });
        server.route("bookcity/get_carousel", [this](const test::FakeRequest&) {
            std::lock_guard lock(mutex);
            return FakeAnswer::success({{"carousel_list", state.carousel}});
        });
        server.route("bookshelf/get_bookself_reommend_list", [this](const test::FakeRequest&) {
            std::lock_guard lock(mutex);
            return FakeAnswer::success({{"bookself_reommend_list", state.recommend}});
        });
        server.route("bookshelf/delete_shelf_book", [this](const test::FakeRequest& request) {
            std::lock_guard lock(mutex);
            auto& list = state.books[request.field("shelf_id")];
            std::erase_if(list, [&](const json& item) { return item["book_info"]["book_id"] == request.field("book_id"); });
            return FakeAnswer::success();
        });
        server.route("bookshelf/move_to_shelf", [this](const test::FakeRequest& request) {
            std::lock_guard lock(mutex);
            for (auto& [id, list] : state.books) {
                for (auto it = list.begin(); it != list.end(); ++it) {
                    if ((*it)["book_info"]["book_id"] != request.field("book_id")) continue;
                    state.books[request.field("shelf_id")].push_back(*it);
                    list.erase(it);
                    return FakeAnswer::success();
                }
            }
            return FakeAnswer::failure("300003", "书架上没有这本书");
        });
    }

    // The five-tab frame on the window; it opens on the shelf tab, which loads.
    std::shared_ptr<TJBookstoreViewController> showShelf()
    {
        tabs = QMTabBarController::create();
        show(tabs);
        shelf = std::dynamic_pointer_cast<TJBookstoreViewController>(tabs->viewControllers().at(2));
        EXPECT_TRUE(shelf);
        return shelf;
    }

    // The shelf tab, and over it the management screen opened from the title's list.
    std::shared_ptr<ManageBookShelfNameViewController> openManagementFromShelf()
    {
        showShelf();
        EXPECT_TRUE(showsText("春江花月夜"));
        EXPECT_TRUE(driver->tapName("shelf_title"));
        driver->wait(0.5);
        EXPECT_TRUE(driver->tap(RQTitleView::kShelfManagerName));
        driver->wait(1);
        return std::dynamic_pointer_cast<ManageBookShelfNameViewController>(navigation->topViewController());
    }

    // Runs until the shelf shows `text` (replies of the loopback server arrive meanwhile).
    bool showsText(const std::string& text, double seconds = 10)
    {
        return runUntil([&] { window->layoutIfNeeded(); return driver->findByText(text) != nullptr; }, seconds);
    }

    const std::shared_ptr<ui::TableView>& table() { return shelf->uiManager()->tableView(); }

    // The visible view of a book row by its title.
    ui::View::Ptr rowOf(const std::string& bookName)
    {
        auto label = driver->findByText(bookName);
        for (auto view = label; view; view = view->superview())
            if (std::dynamic_pointer_cast<ui::TableViewCell>(view)) return view;
        return nullptr;
    }

    // Swipes the book row open; its buttons' titles, first at the right end.
    std::vector<std::string> swipeOpen(const std::string& bookName)
    {
        auto row = rowOf(bookName);
        EXPECT_TRUE(row) << bookName;
        if (!row) return {};
        EXPECT_TRUE(driver->swipe(render::SwipeDirection::Left, row));
        driver->wait(0.5);
        std::vector<std::string> titles;
        for (const auto& button : table()->swipeActionButtons()) {
            std::string text;
            for (const auto& sub : button->subviews())
                if (!sub->displayedText().empty()) text = sub->displayedText();
            if (text.empty()) text = button->displayedText();
            titles.push_back(text);
        }
        return titles;
    }

    std::vector<std::string> eventNames() const
    {
        std::vector<std::string> names;
        for (const auto& event : kits::Analytics::recordedEvents()) names.push_back(event.name);
        return names;
    }

    // Before the server: its handler threads read the state until the server is gone.
    std::mutex mutex;
    State state;
    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<QMTabBarController> tabs;
    std::shared_ptr<TJBookstoreViewController> shelf;
};

} // namespace shelftest
