#pragma once
// The one road of the login token for both request clients: which token a request
// carries, when it waits, and what an answer says of the token it carried. A success of
// a path the server gives only to the reader its token names keeps a token on trial for
// good, and takes a login's record as the server's own reader (a read any visitor gets
// is answered whatever the token, and proves nothing); an "expired" sends the request
// once more where the reader's login did not expire (a token on trial refused, the held
// one back; a token no longer held). The shared reader record is changed and stored
// here (see QMUserBase::tryLoginToken). Main queue only.
//
// What waits here, for requests of either client: a read that tells each reader what he
// holds goes only with a token the server has taken (while a token is on trial it waits
// for one read only the reader gets to settle the trial), and an "expired" to a token
// waits while other requests that carried it are under way. Every wait ends exactly
// once, however its answer ends, and nothing waits again after it: a trial whose read
// was lost, refused with another code or unreadable is not asked again in a loop, nor
// ever without a read the reader asks or a new answer. What any answer of either client
// says of the token it carried counts for every request: a success of a read only the
// reader gets settles the trial, and a refusal of the held token keeps it from every
// read of the reader's own.
#include "core/QMEnvelope.h"
#include "core/net/QMRequestFailure.h"
#include "core/util/QMOnce.h"
#include "platform/foundation/MainQueueChecker.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMLoginTokenTrial {
public:
    // Sends the read only the reader gets (QMServerPaths::tokenTrialRead) through the
    // callback client, told to nobody, and calls `answered` once it has ended, whatever
    // its end: the trial is settled by what that answer did to the reader record.
    using Ask = std::function<void(QMOnce<void()> answered)>;

    // How one request goes, as the road decides: exactly one of the two is called, once
    // (a drop or a second call is reported, see QMOnce).
    class Go {
    public:
        using Send = void(const std::optional<std::string>& carry);
        using Fail = void(const QMRequestFailure& failure);

        Go() = default;
        template <class S, class F>
        Go(S&& send, F&& fail, const QMSourcePlace& made = QMSourcePlace::here())
            : m_ends(std::forward<S>(send), std::forward<F>(fail), made)
        {
        }
        // Sends the request. `carry`: the token it carries in place of the one it was
        // made with (and of a caller's own); nothing: as it was made.
        void send(const std::optional<std::string>& carry,
                  const QMSourcePlace& at = QMSourcePlace::here())
        {
            m_ends.first(carry, at);
        }
        // Ends it unsent, as a network failure (unsentFailure): a read that tells each
        // reader his own has no token the server takes to carry (the held one refused
        // while the trial of the new one is not settled).
        void fail(const QMRequestFailure& failure, const QMSourcePlace& at = QMSourcePlace::here())
        {
            m_ends.second(failure, at);
        }
        // Neither, on purpose: the request ended another way (its answer told as it came).
        void release() { m_ends.release(); }

    private:
        QMOnceEither<Send, Fail> m_ends;
    };

    // The failure a request ends with that goes unsent for want of a token the server
    // takes: a transport error, as of a host never reached (it changed nothing), told as
    // the network's.
    static QMRequestFailure unsentFailure();

    // The first sending of a request to `path`. A read that answers each reader what he
    // holds (QMServerPaths::answeredToEachReaderHisOwn) is answered as to a visitor when
    // it carries a token the server does not take (a damaged one handed out), and what a
    // visitor is told (a paid chapter locked, no text) would be stored as the reader's.
    // So while a token is on trial such a read waits for the trial's one read (`ask`;
    // reads that come meanwhile wait for the same answer) and then goes with the token
    // the server has taken: the new one, or the held one back. A trial that read left
    // unsettled (lost, timed out, refused with another code, unreadable) is not asked
    // again while the held token serves: the read, and every such read after it until a
    // new token is handed out, goes with the held token, the server's last word. Should
    // the server refuse the held token, on this request or any other of either client
    // (it retired it on handing out the new one), that refusal is news: the trial's
    // read is asked once more, and the read goes with the new token if that settles it;
    // if not, the read ends as a network failure. The refused token is never carried
    // again, and the next such read the reader asks asks the trial once more (one trial
    // read at a time, the reads meanwhile waiting for its answer), so that once the
    // network is back his next tap goes out; while it is still down, each ends once as
    // a network failure. Any other request goes at once, as it was made.
    static void send(std::string_view path, const Ask& ask, Go go);

    // An answer of kind `kind` to a request to `path` that carried `sentToken` ("" for
    // none); `mayGoAgain`: it has not gone once more already. Calls exactly one of
    // `tell` (the client handles the answer as it came) or `again`, once: an "expired"
    // that says nothing of the reader's login (a token on trial refused, or one no longer
    // held) sends the request once more, its token decided as `send` decides it, so a
    // read of each reader his own never goes with a token on trial; an "expired" to a
    // token that other requests carried, of either client, waits first until none is
    // under way, since one of their answers may hand out the token that replaced it. A
    // success of a read of each reader his own that carried a held token refused
    // meanwhile is no answer of the reader's: it goes once more (or, sent once more
    // already, ends as a network failure) as a refusal would.
    static void answer(std::string_view path, const std::string& sentToken, QMResultKind kind, bool mayGoAgain,
                       const Ask& ask, QMOnce<void()> tell, Go again);

    // An answer handed out a token anew (QMUserBase::tryLoginToken): a trial of its own,
    // whose read is asked once, even when an earlier one of the same text was left
    // unsettled. A held token refused stays refused.
    static void handedOut();

    // A request that carries `token` is sent.
    static void underWay(const std::string& token);
    // Lives while the answer to a request that carried `token` is handled: from its
    // start that request is under way no more, and at its end the expiries that waited
    // for the token's requests are told once none is under way.
    class Answering {
    public:
        explicit Answering(std::string token);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;

    private:
        std::string m_token;
    };

    // True when nothing waits here: no read for a trial, no trial read under way, no
    // expiry for other requests (a test's end: every wait ended).
    static bool idle();
    // Forgets every wait (a test's fresh start: what one test left under way never holds
    // the next one's reads).
    static void forget();

private:
    // What an answer of kind `kind` to a request to `path` that carried `sentToken` says
    // of that token, taken into the reader record and the waits: a success of a read
    // only the reader gets settles its trial, an "expired" of the held token while a new
    // one is on trial marks it refused.
    static void heard(std::string_view path, std::string_view sentToken, QMResultKind kind);
    static void refusedIfHeld(std::string_view sentToken);
    // The held token refused: kept with the reader's record (QMUserBase::refused_login_token).
    static void refuseHeld();
    // Whether `sentToken` is the held token, refused.
    [[nodiscard]] static bool carriedRefused(std::string_view sentToken);
    // Whether an "expired" sends the request once more (see answer), after what it says
    // of the token is taken into the reader record.
    [[nodiscard]] static bool sendAgain(std::string_view sentToken, QMResultKind kind);
    // Sends, makes wait or fails a request by the token it may carry; `refused`: the
    // token its last sending carried, refused; `waited`: it waited for a trial already.
    static void decide(std::string_view path, std::optional<std::string> refused, bool waited, const Ask& ask, Go go);
    static void answered(const std::string& token);
    // Takes `handle` (moved from) only when it waits.
    [[nodiscard]] static bool waitsForOthers(const std::string& token, QMOnce<void()>& handle);
    static void tellWaiting(const std::string& token);

    struct Waits {
        // Requests under way by the token they carried; the expiries waiting for them.
        std::map<std::string, std::size_t> underWay;
        std::map<std::string, std::vector<QMOnce<void()>>> expiries;
        // The token on trial whose taking is being asked, and the reads waiting for it.
        std::string asking;
        std::vector<QMOnce<void()>> reads;
        // The token on trial whose read ended without settling it: not asked again.
        std::string unsettled;
        // The refusal came after the last asking of the trial: a read's second sending
        // may ask it (a read the reader asks always may).
        bool refusalNews = false;
    };
    static Waits& waits();
    static constexpr ns::MainQueueChecker kMainQueue{"QMLoginTokenTrial"};
};
