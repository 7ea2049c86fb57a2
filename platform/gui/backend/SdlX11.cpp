/*
 * Reaches past SDL to the Xlib connection under a window, for requests and queue reads that the
 * SDL display makes itself. The functions that take a window look its connection up again through
 * X11Display on each call, so no handle is kept here that could outlive the window. When that
 * lookup fails, or the X11 parts are not compiled in, they return false, 0 or -1, and callers need
 * no platform checks of their own.
 */
#include "platform/gui/backend/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>

#include <unistd.h>

namespace platform::gui::sdlx11 {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
::Display* X11Display(SDL_Window* window, ::Window* xwindow)
{
  SDL_SysWMinfo info;
  // SDL compares this version with its own before it fills the structure, so it must be set ahead
  // of the query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  // Written only on success: callers that pass a pointer start it at 0.
  if (xwindow)
    *xwindow = info.info.x11.window;
  return info.info.x11.display;
}

[[noreturn]] int EndProgram(::Display*)
{
  static const char text[] = "The connection to the X display was lost: the program ends.\n";
  // Written straight to the descriptor, without the terminating zero; _Exit then skips the static
  // destructors and exit handlers.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
  std::_Exit(EXIT_FAILURE);
}
#endif

} // namespace

void EndOnConnectionLoss()
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
  XSetIOErrorHandler(EndProgram);
#endif
}

bool SetTextProperty(SDL_Window* window, const char* name, const std::string& text)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
  ::Window xwindow = 0;
  ::Display* display = X11Display(window, &xwindow);
  if (!display || !xwindow)
    return false;
  const Atom property = XInternAtom(display, name, False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, xwindow, property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // Xlib only buffers the change; without the flush it could wait there until some later request.
  XFlush(display);
  return true;
#else
  (void)window;
  (void)name;
  (void)text;
  return false;
#endif
}

bool QuietAsked(SDL_Window* window, const SDL_SysWMmsg* msg, std::string& asked)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
  if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != PropertyNotify)
    return false;
  const XPropertyEvent& e = msg->msg.x11.event.xproperty;
  ::Window own = 0;
  ::Display* display = X11Display(window, &own);
  if (!display || e.window != own || e.state != PropertyNewValue)
    return false;
  // True looks the atom up without creating it: if no client has made the name yet the result is
  // None, which matches no changed property.
  if (e.atom != XInternAtom(display, "_VELMORA_QUIET_ASKED", True))
    return false;
  // A short text (the asker's token); a longer one is not ours and is left alone.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so 64 reads up to 256 bytes; a text of 300 leaves 44 in
  // `after` and is refused.
  const bool read = XGetWindowProperty(display, own, e.atom, 0, 64, False, AnyPropertyType, &type, &format,
                                       &count, &after, &data) == Success &&
                    data && format == 8 && after == 0;
  if (read)
    asked.assign(reinterpret_cast<const char*>(data), count);
  // Freed for a refused property too, since Xlib allocates the data before the format and length
  // are judged here.
  if (data)
    XFree(data);
  return read;
#else
  (void)window;
  (void)msg;
  (void)asked;
  return false;
#endif
}

int ConnectionFd(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
  if (::Display* display = X11Display(window, nullptr))
    return ConnectionNumber(display);
#else
  (void)window;
#endif
  return -1;
}

int TakeReadEvents(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
  if (::Display* display = X11Display(window, nullptr))
    return XEventsQueued(display, QueuedAfterReading);
#else
  (void)window;
#endif
  return 0;
}

bool TakeFocusIfUnowned(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
  ::Window own = 0;
  ::Display* display = X11Display(window, &own);
  if (!display)
    return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // PointerRoot counts as unowned as well: the keyboard then follows the pointer and belongs to no
  // fixed window.
  if (focus != None && focus != PointerRoot && focus != DefaultRootWindow(display))
    return false;
  SDL_SetWindowInputFocus(window);
  return true;
#else
  (void)window;
  return false;
#endif
}

} // namespace platform::gui::sdlx11
