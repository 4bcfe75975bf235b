#pragma once
// The fixture of the personal centre and feedback tests: a phone window with a UI
// driver, the fake book server the request clients point at, a logged-in reader with
// every table, and a recorder of toasts. The screen goes in as the root of a
// navigation controller whose bar is hidden, as the tab frame holds it.
#include "core/TJUserDefaults.h"
#include "core/db/QMDataBase.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/AlertController.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <algorithm>
#include <string>

namespace centretest {

// The profile the fake server answers "reader/get_my_info" with.
inline nlohmann::json profile(const nlohmann::json& overrides = nlohmann::json::object())
{
    nlohmann::json data = {{"reader_info",
                            {{"account", "reader1"},
                             {"reader_id", "77"},
                             {"reader_name", "青芒读者"},
                             {"gender", "1"},
                             {"vip_lv", "3"},
                             {"exp_lv", "2"},
                             {"is_author", "0"}}},
                           {"prop_info", {{"rest_qmb", "200"}, {"rest_yp", "2"}, {"rest_recommend", "3"}}},
                           {"track_amount", "12"},
                           {"following_amount", "3"},
                           {"followed_amount", "45"},
                           {"one_more_task", "1"}};
    data.merge_patch(overrides);
    return data;
}

class PersonalCentreFixture : public test::KitScreenFixture {
protected:
    PersonalCentreFixture()
    {
        auto& reader = test::signIn(server.baseURL());
        reader.reader_id = "77";
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        kits::Analytics::reset();
        driver->setFindTimeout(2);
        server.route("reader/get_my_info", test::FakeAnswer::success(profile()));
        server.route("setting/get_version", test::FakeAnswer::success({{"ios_version", "1.3.0"}}));
    }
    ~PersonalCentreFixture() override
    {
        driver->wait(1);
        ui::AlertController::dismissAll();
        window->setRootViewController(nullptr);
        settleRequests();
        runUntilIdle();
        kits::Analytics::reset();
        QMDataBase::resetShareInstance();
        test::signOut();
    }

    // `screen` as the root of a navigation controller without its bar.
    void host(const std::shared_ptr<ui::ViewController>& screen)
    {
        show(screen);
        navigation->setNavigationBarHidden(true, ui::Animated::No);
        window->layoutIfNeeded();
    }

    bool toastShown(const std::string& message) const
    {
        // The request client's toasts go through the app's services; the screens' own
        // toasts are views on the key window.
        const auto all = app->toastMessages();
        return std::find(all.begin(), all.end(), message) != all.end() || driver->findByText(message) != nullptr;
    }
    bool waitForToast(const std::string& message, double seconds = 5)
    {
        return driver->waitUntil([&] { return toastShown(message); }, seconds);
    }
    static bool eventSent(const std::string& name, const kits::Analytics::Attributes& attributes = {})
    {
        const auto events = kits::Analytics::recordedEvents();
        return std::find(events.begin(), events.end(), kits::Analytics::Event{name, attributes}) != events.end();
    }
    std::shared_ptr<ui::ViewController> top() const { return navigation ? navigation->topViewController() : nullptr; }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
};

} // namespace centretest
