#pragma once
// Whose login a request carries. A change of the server's state belongs to the reader who
// made it (tapped it): the reader is fixed when the request is made, never read again
// when it goes out. A change of account (or a reader gone from the app) between the two
// ends the change unsent: it is never sent with another reader's login, and the reader
// who holds the app now is told nothing of it. A change already sent whose answer was
// lost is read back with the login it was sent with (the request carries it; the device
// keeps no login but the holder's), and what that read finds is told to no other reader
// either. A plain read carries the login of the reader who holds the app as it goes, as
// it always did.
//
// Both request clients ask `carried` once, as a request goes out; main queue only.
#include "platform/foundation/MainQueueChecker.h"

#include <optional>
#include <string>
#include <string_view>

class QMRequestLogin {
public:
    // What a request is, as its login goes.
    enum class Kind {
        Read,     // a read of the reader's, or anyone's: the login of who holds the app
        Change,   // a listed change, or a read that is part of one: its maker's, or not sent
        ReadBack, // the read of a change's lost answer: the login the change went with
    };

    std::string account;
    std::string token;

    // The reader who holds the app now: the maker of a request made now.
    static QMRequestLogin ofHolder();
    // True when the reader who holds the app is this login's reader (the same account; a
    // token handed to him since is his all the same).
    bool holdsTheApp() const;

    // The login a request of `kind` made by `made` carries as it goes now; `carry`: the
    // token the token's road decided for the reader who holds the app (nothing: his as it
    // stands). Nothing for a change whose maker no longer holds the app: it is not sent.
    static std::optional<QMRequestLogin> carried(const QMRequestLogin& made, Kind kind,
                                                 const std::optional<std::string>& carry);

private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMRequestLogin"};
};
