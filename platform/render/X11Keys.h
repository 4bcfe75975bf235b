#pragma once
// What an X display sends the window host's window about keys. SDL checks every key
// release for a repeat by walking the whole of Xlib's event queue (and reading all the
// display has sent into it first), so a flood of keys costs the square of its length.
// The host acts on key presses and the text they type, never on releases: its window
// asks the display for none. Main thread only.
struct SDL_Window;

namespace render {

// Stops the display from sending `window` key releases; nothing on another video
// driver. False when the X window could not be reached.
bool stopKeyReleases(SDL_Window* window);

} // namespace render
