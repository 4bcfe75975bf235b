#pragma once
// What an answer says of the login token its request carried, for both request
// clients: a success of a path the server gives only to the reader its token names keeps
// a token on trial for good, and takes a login's record as the server's own reader (a
// read any visitor gets is answered whatever the token, and proves nothing); an
// "expired" sends the request once more where the reader's login did not expire (a
// token on trial refused, the held one back; a token no longer held). The shared reader
// record is changed and stored here (see QMUserBase::tryLoginToken). Main queue only.
//
// Both clients also share here what a token's answers wait for: a read that tells each
// reader what he holds goes only with a token the server has taken, and an "expired" to
// a token waits while other requests that carried it, of either client, are under way.
#include "core/QMEnvelope.h"
#include "platform/foundation/MainQueueChecker.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QMLoginTokenTrial {
public:
    // The answer of kind `kind` to a request to `path` that carried `sentToken` ("" for
    // none). True when the request is to go once more, with the token the reader holds
    // now, and the answer is not to be told or reacted to.
    [[nodiscard]] static bool sendAgain(std::string_view path, std::string_view sentToken, QMResultKind kind);

    // A read that answers each reader what he holds (QMServerPaths::
    // answeredToEachReaderHisOwn) is answered as to a visitor when it carries a token the
    // server does not take (a damaged one handed out), and what a visitor is told (a paid
    // chapter locked, no text) would be stored as the reader's. So while a token is on
    // trial such a read waits until the server has said whether it takes it: true when
    // `send` waits (`ask` sends the read only the reader gets, QMServerPaths::
    // tokenTrialRead, and calls its argument once that is answered, whatever the answer;
    // reads that come meanwhile wait for the same answer), false when the caller sends at
    // once. `send` carries the token the reader holds when it runs.
    using Ask = std::function<void(std::function<void()> answered)>;
    [[nodiscard]] static bool waitForATakenToken(std::string_view path, const Ask& ask, std::function<void()> send);

    // A request that carries `token` is sent, or its answer has come (the answer is
    // handled before tellWaiting).
    static void underWay(const std::string& token);
    static void answered(const std::string& token);
    // An "expired" to a request that carried `token` while other requests that carried
    // it are under way: one of their answers may hand out the token that replaced it.
    // True when `handle` waits until none is (tellWaiting); false when none is, and the
    // caller handles the answer now.
    [[nodiscard]] static bool waitsForOthers(const std::string& token, std::function<void()> handle);
    // Handles the expiries that waited for `token` once no request that carried it is
    // under way.
    static void tellWaiting(const std::string& token);
    // Forgets every wait (a test's fresh start: what one test left under way never holds
    // the next one's reads).
    static void forget();

private:
    struct Waits {
        // Requests under way by the token they carried; the expiries waiting for them.
        std::map<std::string, std::size_t> underWay;
        std::map<std::string, std::vector<std::function<void()>>> expiries;
        // The token on trial whose taking is being asked, and the reads waiting for it.
        std::string asking;
        std::vector<std::function<void()>> reads;
    };
    static Waits& waits();
    static constexpr ns::MainQueueChecker kMainQueue{"QMLoginTokenTrial"};
};
