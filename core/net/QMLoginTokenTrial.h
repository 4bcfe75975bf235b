#pragma once
// What an answer says of the login token its request carried, for both request
// clients: a success of a path the server gives only to the reader its token names keeps
// a token on trial for good, and takes a login's record as the server's own reader (a
// read any visitor gets is answered whatever the token, and proves nothing); an
// "expired" sends the request once more where the reader's login did not expire (a
// token on trial refused, the held one back; a token no longer held). The shared reader
// record is changed and stored here (see QMUserBase::tryLoginToken). Main queue only.
#include "core/QMEnvelope.h"
#include "platform/foundation/MainQueueChecker.h"

#include <string_view>

class QMLoginTokenTrial {
public:
    // The answer of kind `kind` to a request to `path` that carried `sentToken` ("" for
    // none). True when the request is to go once more, with the token the reader holds
    // now, and the answer is not to be told or reacted to.
    [[nodiscard]] static bool sendAgain(std::string_view path, std::string_view sentToken, QMResultKind kind);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMLoginTokenTrial"};
};
