/*
 * Edits the X event mask of an SDL window and later decodes the visibility events that this brings
 * in. Without X11 support in SDL, the first function only checks that window information is
 * available and the second gives -1.
 */
#include "platform/render/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace render {

bool askDisplayForWindowEvents(SDL_Window* window)
{
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
    // XSelectInput replaces this client's whole mask for the window, so the new one is built from
    // the current mask to keep the events already selected.
    XSelectInput(display, info.info.x11.window, (attributes.your_event_mask & ~KeyReleaseMask) | VisibilityChangeMask);
    XFlush(display);
    // SDL hands every event the display sends on as a window-manager event once asked to.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
    return true;
}

int coverOf(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return -1;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != VisibilityNotify) return -1;
    // Partly obscured and unobscured both give 0.
    return x.xvisibility.state == VisibilityFullyObscured ? 1 : 0;
#else
    (void)event;
    return -1;
#endif
}

} // namespace render
