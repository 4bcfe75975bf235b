#include "core/net/QMActionHold.h"

#include "core/net/QMServerPathLists.h"
#include "platform/foundation/ActionScope.h"

#include <memory>

bool QMActionHold::changesServer(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    const auto slash = url.rfind('/');
    const std::string_view action = slash == std::string_view::npos ? url : url.substr(slash + 1);
    // The listed changes first: a task claim is a change though its action reads "get_".
    if (slash != std::string_view::npos) {
        const auto moduleSlash = url.rfind('/', slash - 1);
        const std::string_view path = moduleSlash == std::string_view::npos ? url : url.substr(moduleSlash + 1);
        if (QMServerPaths::stateChange(path)) return true;
    }
    return !action.empty() && !action.starts_with("get_");
}

net::HTTPTask::Completion QMActionHold::held(std::string_view url, net::HTTPTask::Completion completion)
{
    if (!changesServer(url)) return completion;
    return holding(std::move(completion));
}

net::HTTPTask::Completion QMActionHold::holding(net::HTTPTask::Completion completion)
{
    auto hold = ns::ActionScope::hold();
    if (!hold) return completion;
    return [hold = std::make_shared<ns::ActionScope::Hold>(std::move(hold)),
            inner = std::move(completion)](net::HTTPResult result) {
        {
            // What the completion starts (a silent login, a check of a lost answer) is
            // part of the same action.
            ns::ActionScope scope(*hold);
            if (inner) inner(std::move(result));
        }
        hold->reset();
    };
}
