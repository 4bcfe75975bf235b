#pragma once
// Whose login a request carries. A change of the server's state belongs to the reader who
// made it (tapped it): the reader is fixed when the request is made, never read again
// when it goes out. A change of account (or a reader gone from the app) between the two
// ends the change unsent: it is never sent with another reader's login, and the reader
// who holds the app now is told nothing of it. A change already sent whose answer was
// lost is read back with the login it was sent with, and what that read finds is told to
// no other reader either. A plain read carries the login of the reader who holds the app
// as it goes, as it always did.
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

    // The reader a request made now belongs to: the one who holds the app, or inside a
    // MadeBy, the reader that scope names (a change's read-back, made later, is the
    // change's).
    static QMRequestLogin ofMaker();
    // True when the reader who holds the app is this login's reader (the same account; a
    // token handed to him since is his all the same).
    bool holdsTheApp() const;

    // The login a request of `kind` made by `made` carries as it goes now; `carry`: the
    // token the token's road decided for the reader who holds the app (nothing: his as it
    // stands). Nothing for a change whose maker no longer holds the app: it is not sent.
    static std::optional<QMRequestLogin> carried(const QMRequestLogin& made, Kind kind,
                                                 const std::optional<std::string>& carry);

    // Requests (and read-backs) made while one lives belong to `login`: a change's
    // sending and its read-back, made after an answer, are made by the change's reader.
    class MadeBy;
    // While one lives, a change whose reader left the app is ending quietly
    // (QMRequestFailure::readerLeft): what its caller would show on the way (a toast)
    // is his, and nothing of it reaches the reader who holds the app now.
    class QuietEnd;

private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMRequestLogin"};
};

class QMRequestLogin::MadeBy {
public:
    explicit MadeBy(QMRequestLogin login);
    ~MadeBy();
    MadeBy(const MadeBy&) = delete;
    MadeBy& operator=(const MadeBy&) = delete;
    // True while a MadeBy lives.
    static bool active();

private:
    std::optional<QMRequestLogin> m_outer;
};

class QMRequestLogin::QuietEnd {
public:
    QuietEnd();
    ~QuietEnd();
    QuietEnd(const QuietEnd&) = delete;
    QuietEnd& operator=(const QuietEnd&) = delete;
    // True while a QuietEnd lives: the toast entry points show nothing.
    static bool running();
};
