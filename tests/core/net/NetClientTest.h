#pragma once
// The fixture of the request-client tests: a fake book server the clients are pointed
// at, a recorder of the app's upward calls, a reachability monitor and an HTTP client
// of the test's own, a phone, and no reader logged in. Everything is put back when
// the test ends.
#include "core/QMConfig.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"

#include <memory>
#include <string>

namespace nettest {

class NetClientTest : public test::FolvaneTest {
protected:
    NetClientTest();
    ~NetClientTest() override;

    static void useTablet();
    // Makes the shared reader record a logged-in reader.
    static void logIn(const std::string& account, const std::string& loginToken, const std::string& phone = "",
                      const std::string& email = "");
    // Loads the settings with the fake's address and an answer limit of `bytes`; the
    // fixture's end puts the built-in limit back.
    void limitAnswersTo(std::size_t bytes);
    // Serves every read of the list as most servers do: one any visitor gets succeeds
    // whatever token the request carries, or none; a reader's own only to `live` (any
    // other token "200100"). Each success's data is {"ok": PATH}.
    void serveReadsAsAPublicServer(const std::string& live);
    // A request's text field from the fake's record, or "(not sent)".
    static std::string fieldOf(const test::FakeRequest& request, const std::string& name);

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<net::Reachability> reachability =
        std::make_shared<net::Reachability>(net::NetworkStatus::ReachableViaWiFi);
    std::shared_ptr<net::HTTPClient> http = std::make_shared<net::HTTPClient>();
};

} // namespace nettest
