#include "frame/kit/QMScreenRoutes.h"

QMScreenRoutes& QMScreenRoutes::shared()
{
    static QMScreenRoutes routes;
    return routes;
}
