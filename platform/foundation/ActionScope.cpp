/*
 * Scopes open on the main thread form a linked stack, its top kept in innermost(): each
 * constructor pushes itself and the destructor pops. hold() asks the top scope, which collects the
 * holds of those outside it. BusyAction builds on this by counting the live holds of its runs.
 */
#include "platform/foundation/ActionScope.h"

#include "platform/foundation/RunLoop.h"

#include <utility>

namespace ns {

namespace {
ActionScope*& innermost()
{
    static ActionScope* scope = nullptr;
    return scope;
}
} // namespace

ActionScope::ActionScope(std::function<Hold()> makeHold) : m_makeHold(std::move(makeHold))
{
    if (!RunLoop::isMainThread()) return;
    m_open = true;
    m_outer = innermost();
    innermost() = this;
}

ActionScope::ActionScope(Hold hold) : m_hold(std::move(hold))
{
    if (!m_hold || !RunLoop::isMainThread()) return;
    m_open = true;
    m_outer = innermost();
    innermost() = this;
}

ActionScope::~ActionScope()
{
    if (m_open && innermost() == this) innermost() = m_outer;
}

ActionScope::Hold ActionScope::hold()
{
    if (!RunLoop::isMainThread()) return nullptr;
    ActionScope* scope = innermost();
    return scope ? scope->take() : nullptr;
}

ActionScope::Hold ActionScope::take()
{
    // The maker is emptied before it is called, so it runs once and later calls return the stored
    // m_hold. With an inner hold A and an outer B, m_hold becomes a pair that keeps both alive.
    if (m_makeHold) {
        Hold own = std::exchange(m_makeHold, nullptr)();
        Hold outer = m_outer ? m_outer->take() : nullptr;
        if (own && outer) m_hold = std::make_shared<std::pair<Hold, Hold>>(std::move(own), std::move(outer));
        else m_hold = own ? std::move(own) : std::move(outer);
    }
    m_taken = m_taken || m_hold != nullptr;
    return m_hold;
}

BusyAction::BusyAction() : m_holds(std::make_shared<std::atomic<int>>(0)) {}

bool BusyAction::run(const std::function<void()>& work)
{
    if (busy()) return false;
    // The count rises only when a hold is asked for: a first request takes it from 0 to 1, and
    // dropping the last copy brings it back to 0. Capturing m_holds by value lets the counter
    // outlive the BusyAction.
    ActionScope scope([holds = m_holds]() -> ActionScope::Hold {
        ++*holds;
        // Not null: a null hold would read as no hold at all.
        return std::shared_ptr<void>(holds.get(), [holds](void*) { --*holds; });
    });
    if (work) work();
    return true;
}

bool BusyAction::busy() const
{
    return m_holds->load() > 0;
}

} // namespace ns
