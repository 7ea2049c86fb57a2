#include "testsupport/XScreenGrab.h"

#ifdef VELMORA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace xgrab {

#ifdef VELMORA_HAVE_X11

namespace {

// Depth-first search below `window` for a window whose name is `name`.
Window FindNamed(Display* x, Window window, const std::string& name)
{
  char* title = nullptr;
  if (XFetchName(x, window, &title) && title) {
    const bool match = name == title;
    XFree(title);
    if (match)
      return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, window, &root, &parent, &children, &count))
    return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i)
    found = FindNamed(x, children[i], name);
  if (children)
    XFree(children);
  return found;
}

Picture Copy(Display* x, Window window)
{
  Picture out;
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, window, &a) || a.map_state != IsViewable)
    return out;
  XImage* image = XGetImage(x, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image)
    return out;
  out.width = a.width;
  out.height = a.height;
  out.pixels.reserve(static_cast<size_t>(a.width) * a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x2 = 0; x2 < a.width; ++x2) {
      const unsigned long p = XGetPixel(image, x2, y);
      const auto channel = [p](unsigned long mask) {
        unsigned shift = 0;
        while (mask && !(mask & 1)) {
          mask >>= 1;
          ++shift;
        }
        return static_cast<uint32_t>(((p >> shift) & mask) * 255 / (mask ? mask : 1));
      };
      out.pixels.push_back(channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                           channel(image->blue_mask));
    }
  XDestroyImage(image);
  return out;
}

} // namespace

bool Available()
{
  return true;
}

Picture GrabNamedWindow(const std::string& display, const std::string& name)
{
  Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return {};
  Picture out;
  if (Window window = FindNamed(x, DefaultRootWindow(x), name))
    out = Copy(x, window);
  XCloseDisplay(x);
  return out;
}

bool SendKey(const std::string& display, const std::string& name, const std::string& keysym, bool press)
{
  Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return false;
  const Window window = FindNamed(x, DefaultRootWindow(x), name);
  const KeySym sym = XStringToKeysym(keysym.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
  bool sent = false;
  if (window && code) {
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = x;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(x);
    e.xkey.time = CurrentTime;
    e.xkey.keycode = code;
    e.xkey.same_screen = True;
    sent = XSendEvent(x, window, True, press ? KeyPressMask : KeyReleaseMask, &e) != 0;
    XSync(x, False);
  }
  XCloseDisplay(x);
  return sent;
}

Cover::Cover(const std::string& display, int x, int y, int width, int height)
{
  Display* d = XOpenDisplay(display.c_str());
  if (!d)
    return;
  m_display = d;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = BlackPixel(d, DefaultScreen(d));
  const Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XStoreName(d, w, "Cover");
  XMapRaised(d, w);
  XSync(d, False);
  XSetInputFocus(d, w, RevertToNone, CurrentTime);
  XSync(d, False);
  m_window = w;
}

Cover::~Cover()
{
  auto* d = static_cast<Display*>(m_display);
  if (!d)
    return;
  if (m_window)
    XDestroyWindow(d, m_window);
  XSync(d, False);
  XCloseDisplay(d);
}

#else

bool SendKey(const std::string&, const std::string&, const std::string&, bool)
{
  return false;
}

Cover::Cover(const std::string&, int, int, int, int) {}
Cover::~Cover() = default;

bool Available()
{
  return false;
}

Picture GrabNamedWindow(const std::string&, const std::string&)
{
  return {};
}

#endif

} // namespace xgrab
