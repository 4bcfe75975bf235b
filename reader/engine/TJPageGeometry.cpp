/*
 * Turns the screen size, the device kind and two stored settings into the numbers of one page
 * layout, keeping nothing between calls.
 */
#include "reader/engine/TJPageGeometry.h"

#include "core/store/QMCommonManager.h"
#include "platform/foundation/Device.h"

TJPageGeometry TJPageGeometry::current()
{
    const ns::Device& device = ns::Device::current();
    TJPageGeometry g;
    g.isPad = device.isPad();
    g.screenWidth = device.screenWidth();
    g.screenHeight = device.screenHeight();
    const bool barrage = QMCommonManager::isBarrageOpen();
    g.countsOnLeft = QMCommonManager::barrageDirection();
    g.top = g.isPad ? 100 : 40;
    g.bottomReserve = barrage ? (g.isPad ? 180 : 125) : (g.isPad ? 100 : 40);
    // The width taken off equals the two side margins below (100 + 50, or 40 + 10), so they must
    // change together: a 375-point phone screen leaves 325.
    g.textBoxWidth = g.screenWidth - (g.isPad ? 150 : 50);
    g.textBoxHeight = g.screenHeight - g.top - g.bottomReserve;
    g.countSideMargin = g.isPad ? 100 : 40;
    g.otherSideMargin = g.isPad ? 50 : 10;
    g.textBoxX = g.countsOnLeft ? g.countSideMargin : g.otherSideMargin;
    return g;
}
