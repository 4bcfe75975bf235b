/*
 * Creates the single route table on first use, initially unfilled.
 */
#include "frame/kit/QMScreenRoutes.h"

QMScreenRoutes& QMScreenRoutes::shared()
{
    kMainQueue.check();
    static QMScreenRoutes routes;
    return routes;
}
