#include "core/app/TJEventAnalytics.h"

void TJEventAnalytics::tj_event(std::string_view name)
{
    kits::Analytics::event(name);
}

void TJEventAnalytics::tj_event(std::string_view name, const Attributes& attributes)
{
    kits::Analytics::event(name, attributes);
}

std::string TJEventAnalytics::enterTabEvent(int tabNumber)
{
    return std::string(kEnterTab) + "_" + std::to_string(tabNumber);
}
