#pragma once
// Work the app starts by itself after an answer (a silent login, an automatic purchase,
// a refetch, a repair of the device identifier) runs at most once for the intent that
// started it: a server stuck on one answer must not be asked without end. The owner of
// such work names each intent by a key (a path, a chapter id); the first start of an
// intent is allowed, any later one is refused until a sound answer settles the intent
// or a new intent of the reader (a tap, a screen opened) begins.
// Once refused, the reader gets the failure the answer stands for.
//
// A plain value owned by whoever starts the work; not thread-safe (main queue).
#include <map>
#include <set>
#include <string>

class QMRepeatGuard {
public:
    // True, and the intent marked as run, when no work has run for `intent` since it
    // was last settled; false when it has.
    [[nodiscard]] bool tryStart(const std::string& intent);
    // Whether work has run for `intent` and it is not settled yet.
    bool hasRun(const std::string& intent) const;
    // A sound answer ended `intent`: work may run for it again.
    void settle(const std::string& intent);
    // Every intent ends (a new opening, a new reader).
    void settleAll();

private:
    std::set<std::string> m_run;
};

// The wait before a reaction of one kind may run again: none the first time, then a
// wait that doubles with each reaction that follows before a sound answer, up to a
// bound. Reactions are delayed, never refused, so nothing stays blocked; a loop the
// owner did not foresee slows down instead of hammering the server.
//
// A plain value; not thread-safe (main queue). Times are seconds of the app's clock.
class QMReactionPace {
public:
    static constexpr double kFirstWait = 2;
    static constexpr double kLongestWait = 300;

    // The seconds to wait, from `now`, before the next reaction of `kind` runs; the
    // reaction counts as run at now + the wait.
    [[nodiscard]] double delayFor(const std::string& kind, double now);
    // A sound answer: the next reaction of any kind runs at once.
    void settleAll();
    // The next reaction of `kind` runs at once.
    void settle(const std::string& kind);

private:
    struct Pace {
        double lastRun = 0;
        double wait = kFirstWait;
    };
    std::map<std::string, Pace> m_paces;
};
