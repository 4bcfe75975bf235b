#include "server/DemoRoutes.h"

namespace server {

std::vector<DemoService::Route> readerRoutes()
{
    return {};
}

} // namespace server
