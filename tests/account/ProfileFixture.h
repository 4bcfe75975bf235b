#pragma once
// The profile screens against the fake book server: the share fixture's window, driver
// and platform kits, a fresh database with a logged-in reader, three categories and
// five levels, a recorder of the request clients' toasts, and helpers to read what the
// screen and the server saw.
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMLVDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/AlertController.h"
#include "tests/account/ShareFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace profiletest {

class ProfileFixture : public sharetest::ShareFixture {
protected:
    ProfileFixture()
    {
        writeConfig("");
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        setReader([](QMUserBase&) {});
        for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"1", "诗词"}, {"2", "格言"}, {"3", "古风"}}) {
            QMCategory category({{"category_id", id}, {"category_index", id}, {"category_name", name}, {"category_type", "1"},
                                 {"category_num", "5"}});
            QMCategoryDAL::inserCoreModel(category);
        }
        const char* names[] = {"见习书童", "书生", "秀才", "举人", "进士"};
        const char* reach[] = {"0", "100", "300", "2000", "10000"};
        for (int i = 0; i < 5; ++i) {
            QMLVModel level({{"lv_index", std::to_string(i + 1)}, {"lv_name", names[i]}, {"reach_value", reach[i]}});
            QMLVDAL::updateTableWithModel(level);
        }
        kits::Analytics::reset();
    }
    ~ProfileFixture() override
    {
        settleRequests();
        passTime(3);
        ui::AlertController::dismissAll();
        window->setRootViewController(nullptr);
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        std::filesystem::remove(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName);
        (void)QMConfig::load();
    }

    // The settings file with the server's address and `more` lines.
    void writeConfig(const std::string& more)
    {
        std::ofstream(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName)
            << "wechat_token_url = " << server.baseURL() << "/sns/oauth2/access_token\n" << more;
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // A logged-in reader, changed by `change`, in memory and stored.
    static void setReader(const std::function<void(QMUserBase&)>& change)
    {
        QMUserBase reader;
        reader.account = "reader-1";
        reader.login_token = "token-1";
        reader.reader_name = "青芒读者";
        reader.gender = "1";
        reader.book_age = "2";
        reader.exp_lv = "1";
        reader.exp_value = "0";
        change(reader);
        QMUserBase::shareInstance()->setuserBaseWith(reader);
        QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
    }
    static std::shared_ptr<QMUserBase> storedReader() { return QMUserBaseDAL::getUserInfomationFromDB(); }

    // A toast of a screen (on the window) or of a request client (recorded).
    bool sawToast(const std::string& text, double seconds = 3)
    {
        return passTimeUntil(
            [&] {
                const auto recorded = app->toastMessages();
                return std::find(recorded.begin(), recorded.end(), text) != recorded.end() || toastShows(text);
            },
            seconds);
    }
    bool waitForRequests(const std::string& path, size_t count, double seconds = 5)
    {
        return passTimeUntil([&] { return server.requestCount(path) >= count; }, seconds);
    }
    // The alert on top, when it has this title or message.
    static ui::AlertController::Ptr alertSaying(const std::string& text)
    {
        auto alert = ui::AlertController::topAlert();
        if (!alert) return nullptr;
        if (alert->alertTitle().value_or("") == text || alert->message().value_or("") == text) return alert;
        return nullptr;
    }
    // The events sent under `name`, with their "list" attribute.
    static std::vector<std::string> eventLists(const std::string& name)
    {
        std::vector<std::string> lists;
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name) lists.push_back(event.attributes.count("list") ? event.attributes.at("list") : "");
        return lists;
    }

    test::RecordingAppServicesScope app;
    test::FakeBookServer server;
};

} // namespace profiletest
