// What the SDL2 display needs of its window's X11 connection, kept apart so that the X
// library's macros stay out of the rest of the layer. Elsewhere than on X11 (or built without
// the X library) each answers "not available".
#pragma once

#include <string>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::gui::sdlx11 {

// The file descriptor of the X connection that carries `window`'s events, or -1.
int ConnectionFd(SDL_Window* window);

// Hands the events the X library has already taken off `window`'s connection to the queue that
// SDL's pump reads, and says how many wait there (0 where there is no X11 connection). The library
// reads whatever the server sent whenever it sends a request or waits for a reply, and keeps it in
// its own or its transport's queue: a wait on the connection no longer sees those events, and SDL's
// pump, which reads the connection only when it can be read, leaves the transport's queue alone.
int TakeReadEvents(SDL_Window* window);

// Gives `window` the keyboard when no window has it (the focus is none or the root window), as
// when a window that held it went away; false when it did nothing.
bool TakeFocusIfUnowned(SDL_Window* window);

// Sets the UTF-8 text property `name` of `window`'s X window to `text` (an empty text included)
// and sends it to the server; false where there is no X11 connection.
bool SetTextProperty(SDL_Window* window, const char* name, const std::string& text);

// The text just set in `window`'s property "_VELMORA_QUIET_ASKED", when `msg` (an X event SDL
// passed on) says it was set; false otherwise. Whoever drives the program from the desktop sets it
// to a text of its own and waits for the program to copy that text into "_VELMORA_QUIET".
bool QuietAsked(SDL_Window* window, const SDL_SysWMmsg* msg, std::string& asked);

// Makes the loss of the X connection end the program at once, with a line on the standard error.
// The X library's own answer to it is exit(), which runs the process's static destructors while
// the program's threads still wait on the objects they destroy, and the program then hangs for
// good instead of ending. Nothing is left to save through a display that is gone.
void EndOnConnectionLoss();

} // namespace platform::gui::sdlx11
