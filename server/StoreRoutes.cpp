#include "server/DemoRoutes.h"

namespace server {

std::vector<DemoService::Route> storeRoutes()
{
    return {};
}

} // namespace server
