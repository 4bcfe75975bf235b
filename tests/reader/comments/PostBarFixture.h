#pragma once
// The fixture of the paragraph comment screen tests: a phone window whose navigation
// controller holds a plain host screen, a fake book server answering the comment
// calls from a list of comments the test sets, every table, a logged-in reader with a
// bound phone, and recorders for toasts, usage events and WeChat shares. open()
// pushes the screen for one paragraph and waits for its first page.
#include "core/db/QMDataBase.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMFollowRule.h"
#include "frame/comment/TJTuskkomiCell.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/ui/AlertController.h"
#include "reader/comments/QMShowWriteView.h"
#include "reader/comments/ShowPostBarViewController.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace postbartest {

using nlohmann::json;

// The signed-in reader, who posts.
inline const std::string kOwnReaderId = "90009";

// One comment as the server sends it.
inline json comment(const std::string& id, const std::string& readerId, const std::string& text, int likes = 0,
                    const std::string& following = "0")
{
    return json{{"tsukkomi_id", id},
                {"chapter_id", "10010100001"},
                {"book_id", "101"},
                {"paragraph_index", 3},
                {"tsukkomi_content", text},
                {"reader_info",
                 {{"reader_id", readerId}, {"reader_name", "读者" + readerId}, {"is_following", following},
                  {"gender", "1"}, {"is_author", "0"}, {"is_uploader", "0"}}},
                {"like_amount", likes},
                {"unlike_amount", 0},
                {"ctime", "2026-12-01 10:00:00"},
                {"is_like", 0},
                {"is_unlike", 0}};
}

// `count` comments "700".."70<count-1>" by readers "900", "901", "902" in turn.
inline std::vector<json> comments(int count)
{
    std::vector<json> list;
    for (int i = 0; i < count; ++i)
        list.push_back(comment("70" + std::to_string(i), "90" + std::to_string(i % 3), "吐槽第" + std::to_string(i) + "条"));
    return list;
}

class PostBarFixture : public test::KitScreenFixture {
protected:
    static constexpr const char* kShortParagraph = "春眠不觉晓，处处闻啼鸟。";

    PostBarFixture()
    {
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        auto& reader = test::signIn(server.baseURL());
        reader.reader_id = kOwnReaderId;
        reader.phone_num = "13800000000";
        reader.following_amount = "5";
        kits::Analytics::reset();
        kits::WeChatShareKit::reset();
        host = std::make_shared<SubBaseViewController>();
        show(host);
        setList(kShortParagraph, {});
        postObserver = ns::NotificationCenter::defaultCenter().addObserver(
            ShowPostBarViewController::kPostTsukkomiNotification,
            [this](const ns::Notification& n) {
                posted.push_back(std::static_pointer_cast<const QMTsukkomi>(n.object));
            });
        attentionObserver = ns::NotificationCenter::defaultCenter().addObserver(
            QMFollowRule::kAttentionFlagChangedNotification, [this](const ns::Notification& n) {
                attention.push_back(QMFollowRule::readerIdOf(n) + ":" + n.userInfo.value("flag", json(-1)).dump());
            });
    }

    ~PostBarFixture() override
    {
        advance(2); // toasts, pushes and pops end
        ui::AlertController::dismissAll();
        ns::NotificationCenter::defaultCenter().removeObserver(postObserver);
        ns::NotificationCenter::defaultCenter().removeObserver(attentionObserver);
        screen.reset();
        window->setRootViewController(nullptr);
        for (auto& view : std::vector<ui::View::Ptr>(window->subviews())) view->removeFromSuperview();
        runUntilIdle();
        QMDataBase::resetShareInstance();
        test::signOut();
        kits::Analytics::reset();
        kits::WeChatShareKit::reset();
    }

    // The list call answers pages of `all` cut by the request's "page" and "count".
    void setList(const std::string& paragraph, std::vector<json> all, std::int64_t total = -1)
    {
        const std::int64_t amount = total < 0 ? static_cast<std::int64_t>(all.size()) : total;
        server.route(ShowPostBarViewController::kListPath, [paragraph, all, amount](const test::FakeRequest& r) {
            const size_t page = static_cast<size_t>(std::atoi(r.field("page").c_str()));
            const size_t count = static_cast<size_t>(std::atoi(r.field("count").c_str()));
            json list = json::array();
            for (size_t i = page * count; i < all.size() && i < (page + 1) * count; ++i) list.push_back(all[i]);
            return test::FakeAnswer::success(
                {{"chapter_info", {{"chapter_id", "10010100001"}, {"book_id", "101"}, {"chapter_title", "第一章 春眠"}}},
                 {"paragraph_content", paragraph},
                 {"paragraph_tsukkomi_amount", amount},
                 {"tsukkomi_list", list}});
        });
    }

    // Pushes the screen for paragraph 3 of "10010100001" and waits for its first answer.
    void open(bool waitForTable = true)
    {
        screen = ShowPostBarViewController::create();
        screen->setChapter_id("10010100001");
        screen->setParagraph_index("3");
        qmPushViewController(*navigation, screen);
        advance(0.5);
        if (waitForTable) {
            ASSERT_TRUE(runUntil([&] { return screen->qmTableView() != nullptr; }));
        }
        advance(0.5);
    }

    // Waits until the toast `message` has shown (a refused request's tip says the
    // failure block has run).
    bool toastShown(const std::string& message)
    {
        const bool ok = runUntil([&] {
            for (const auto& m : app->toastMessages())
                if (m == message) return true;
            return false;
        });
        advance(0.5);
        return ok;
    }

    // Waits until a view on screen shows `text` (the screen's own toasts).
    bool onScreen(const std::string& text)
    {
        return runUntil([&] { return driver->findByText(text) != nullptr; });
    }

    // Runs the loop until a pending answer has been handled (`done`).
    bool settle(const std::function<bool()>& done)
    {
        const bool ok = runUntil(done);
        advance(0.5);
        return ok;
    }

    std::shared_ptr<TJTuskkomiCell> row(int index)
    {
        return std::dynamic_pointer_cast<TJTuskkomiCell>(
            screen->qmTableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    int rowCount() { return screen->numberOfRowsInSection(*screen->qmTableView(), 0); }

    std::vector<std::string> events(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const auto& e : kits::Analytics::recordedEvents()) {
            if (e.name != name) continue;
            std::string attrs;
            for (const auto& [k, v] : e.attributes) attrs += k + "=" + v + ";";
            found.push_back(attrs);
        }
        return found;
    }

    // Types `text` into the composer and confirms it.
    void writeComment(const std::string& text)
    {
        ASSERT_TRUE(driver->tapName(ShowPostBarViewController::kCommentBarName));
        advance(0.5);
        ASSERT_TRUE(screen->commentView() && screen->commentView()->isShown());
        ASSERT_TRUE(driver->type(text));
        ASSERT_TRUE(driver->tapName(QMCommentView::kConfirmImageName));
        advance(0.5);
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<SubBaseViewController> host;
    std::shared_ptr<ShowPostBarViewController> screen;
    std::vector<std::shared_ptr<const QMTsukkomi>> posted;
    std::vector<std::string> attention;
    ns::ObserverToken postObserver;
    ns::ObserverToken attentionObserver;
};

} // namespace postbartest
