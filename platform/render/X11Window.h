#pragma once
// What the window host asks an X display for about its window, and reads from what the
// display sends. Keys: SDL checks every key release for a repeat by walking the whole of
// Xlib's event queue (and reading all the display has sent into it first), so a flood of
// keys costs the square of its length; the host acts on key presses and the text they
// type, never on releases, so its window asks the display for none. Sight: whether other
// windows cover the window wholly, which SDL does not tell. Nothing on another video
// driver. Main thread only.
union SDL_Event;
struct SDL_Window;

namespace render {

// Stops the display from sending `window` key releases, and has it tell when the window
// comes to be wholly covered or seen again (as SDL's window-manager events, which the
// host reads with coverOf). False when the X window could not be reached.
bool askDisplayForWindowEvents(SDL_Window* window);

// What a window-manager event tells of the window's cover: wholly covered (1), seen in
// part or whole (0), or nothing of it (-1). Only while SDL hands the event over: the
// message it points to lives no longer.
int coverOf(const SDL_Event& event);

} // namespace render
