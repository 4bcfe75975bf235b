#include "server/DemoRoutes.h"

namespace server {

std::vector<DemoService::Route> commentRoutes()
{
    return {};
}

} // namespace server
