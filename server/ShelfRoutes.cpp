#include "server/DemoRoutes.h"

namespace server {

std::vector<DemoService::Route> shelfScreenRoutes()
{
    return {};
}

} // namespace server
