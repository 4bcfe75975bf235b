#include "platform/foundation/ActionScope.h"

#include "platform/foundation/RunLoop.h"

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
    if (!scope) return nullptr;
    if (!scope->m_hold && scope->m_makeHold) scope->m_hold = scope->m_makeHold();
    scope->m_taken = scope->m_taken || scope->m_hold != nullptr;
    return scope->m_hold;
}

} // namespace ns
