/*
 * Hands usage events straight to kits::Analytics and builds the numbered tab event name.
 */
#include "core/app/TJEventAnalytics.h"

#include <utility>

void TJEventAnalytics::tj_event(std::string_view name)
{
    kits::Analytics::event(name);
}

void TJEventAnalytics::tj_event(std::string_view name, const Attributes& attributes)
{
    kits::Analytics::event(name, attributes);
}

void TJEventAnalytics::tj_event(std::string_view name, Attributes&& attributes)
{
    // A named rvalue reference is itself an lvalue, so without std::move the copying overload
    // would be chosen.
    kits::Analytics::event(name, std::move(attributes));
}

std::string TJEventAnalytics::enterTabEvent(int tabNumber)
{
    return std::string(kEnterTab) + "_" + std::to_string(tabNumber);
}
