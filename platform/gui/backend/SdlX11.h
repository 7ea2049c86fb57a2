// What the SDL2 display needs of its window's X11 connection, kept apart so that the X
// library's macros stay out of the rest of the layer. Elsewhere than on X11 (or built without
// the X library) each answers "not available".
#pragma once

struct SDL_Window;

namespace platform::gui::sdlx11 {

// The file descriptor of the X connection that carries `window`'s events, or -1.
int ConnectionFd(SDL_Window* window);

// Gives `window` the keyboard when no window has it (the focus is none or the root window), as
// when a window that held it went away; false when it did nothing.
bool TakeFocusIfUnowned(SDL_Window* window);

} // namespace platform::gui::sdlx11
