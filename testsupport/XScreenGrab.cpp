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

#else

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
