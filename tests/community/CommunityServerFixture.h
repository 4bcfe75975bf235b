#pragma once
// The community fixture with a fake book server: the app's configuration pointed at
// it, a logged-in reader with a bound phone and five readers followed, the network up
// and the request client's toasts recorded. Screens are pushed over the owner screen.
#include "platform/ui/AlertController.h"
#include "tests/community/CommunityFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <string>

namespace test {

class CommunityServerFixture : public CommunityFixture {
protected:
    CommunityServerFixture()
    {
        auto& reader = test::signIn(server.baseURL());
        reader.reader_id = "90000";
        reader.reader_name = "我";
        reader.phone_num = "13800000000";
        reader.following_amount = "5";
    }

    ~CommunityServerFixture() override
    {
        settleRequests();
        advance(2);
        ui::AlertController::dismissAll();
        window->setRootViewController(nullptr);
        runUntilIdle();
        test::signOut();
    }

    // Whether the request client has shown `message` (a refused request's tip).
    bool clientToast(const std::string& message)
    {
        return runUntil([&] {
            for (const auto& m : app->toastMessages())
                if (m == message) return true;
            return false;
        });
    }

    // Whether a view on screen shows `text` (the screens' own toasts).
    bool onScreen(const std::string& text)
    {
        return runUntil([&] { return driver->findByText(text) != nullptr; });
    }

    // Types `text` into the shown composer and sends it.
    void writeInComposer(const std::string& text)
    {
        SCOPED_TRACE(text);
        advance(0.5);
        const auto typed = driver->type(text);
        ASSERT_TRUE(typed) << typed.message;
        ASSERT_TRUE(driver->tapName("General_OK"));
        advance(0.5);
    }

    FakeBookServer server;
    RecordingAppServicesScope app;
};

} // namespace test
