/*
 * Hands each touch event to the same handler of the next responder, so an event climbs the chain
 * until an override keeps it or there is no next responder, where it is dropped.
 */
#include "platform/ui/Responder.h"

namespace ui {

void Responder::touchesBegan(const Touch& touch)
{
    kMainQueue.check();
    if (auto next = nextResponder()) next->touchesBegan(touch);
}

void Responder::touchesMoved(const Touch& touch)
{
    kMainQueue.check();
    if (auto next = nextResponder()) next->touchesMoved(touch);
}

void Responder::touchesEnded(const Touch& touch)
{
    kMainQueue.check();
    if (auto next = nextResponder()) next->touchesEnded(touch);
}

void Responder::touchesCancelled(const Touch& touch)
{
    kMainQueue.check();
    if (auto next = nextResponder()) next->touchesCancelled(touch);
}

} // namespace ui
