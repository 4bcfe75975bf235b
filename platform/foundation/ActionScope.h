#pragma once
// Work a person's action starts, held against that action. While the handler of a tap on
// a control runs, the window opens a scope; a request started on the main thread inside
// it takes the scope's hold and keeps it until the request's completion has run, and a
// request that completion starts takes the same hold again. The control stays busy
// while any hold on it lives, whoever started the request and however it ends. A scope
// opened inside another (a screen's send inside the tap on its button) holds both: the
// work it starts keeps the inner action and the outer one busy.
// Main thread only: elsewhere no scope is open and hold() is null.
#include <atomic>
#include <functional>
#include <memory>

namespace ns {

class ActionScope {
public:
    using Hold = std::shared_ptr<void>;

    // A scope whose hold `makeHold` makes the first time something asks for it.
    explicit ActionScope(std::function<Hold()> makeHold);
    // A scope that hands out `hold` again (the completion of held work).
    explicit ActionScope(Hold hold);
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

    // The hold of the innermost scope open on the main thread, or null outside one.
    static Hold hold();
    // Whether anything asked for this scope's hold.
    bool wasTaken() const { return m_taken; }

private:
    Hold take();

    std::function<Hold()> m_makeHold;
    Hold m_hold;
    bool m_taken = false;
    bool m_open = false;
    ActionScope* m_outer = nullptr;
};

} // namespace ns

namespace ns {

// An action of a screen that runs one at a time, however it is started (a tap on its
// button, the Return key, an alert's confirmation, a call of its own): while work a run
// started through a scope (a request that changes something) is under way, the action
// is busy and another run does nothing. The run ends with that work, its completion and
// what the completion starts; a run that started nothing leaves the action free.
// Main thread only; a hold may be let go on any thread.
class BusyAction {
public:
    BusyAction();
    // Runs `work` inside a scope of this action, unless the action is busy: whether it ran.
    bool run(const std::function<void()>& work);
    bool busy() const;

private:
    std::shared_ptr<std::atomic<int>> m_holds;
};

} // namespace ns
