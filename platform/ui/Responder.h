#pragma once
// An object in the responder chain: it may take touches and text input, passes what it
// does not handle to its next responder, and may become the window's first responder
// (the one that typing reaches). Views are responders; so will be the controllers that
// own them. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <memory>

namespace ui {

struct Touch;
class Window;

class Responder {
public:
    virtual ~Responder() = default;

    // The next object up the chain: a view's owner (when one was set) or its superview.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // Unhandled touches go up the chain: an override that does not want one calls the base.
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // True when this responder is the first responder afterwards.
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"Responder"};
};

} // namespace ui
