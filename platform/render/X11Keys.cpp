/*
 * Takes key releases out of the event mask of an SDL window's X window.
 */
#include "platform/render/X11Keys.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace render {

bool stopKeyReleases(SDL_Window* window)
{
    if (!window) return false;
    SDL_SysWMinfo info;
    // SDL fills the info only for a caller that states its version.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
    // XSelectInput replaces this client's whole mask, so the current one is read first and loses
    // just one bit.
    XSelectInput(display, info.info.x11.window, attributes.your_event_mask & ~KeyReleaseMask);
    XFlush(display);
#endif
    return true;
}

} // namespace render
