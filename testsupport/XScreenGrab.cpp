#include "testsupport/XScreenGrab.h"

#ifdef VELMORA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#endif

namespace xgrab {

#ifdef VELMORA_HAVE_X11

namespace {

// The X library's own error handler ends the process. A window of the program under test may go
// between the request that found it and the next one about it (the program replaces its window
// as it comes up, a dialog closes): that request fails with BadWindow, and a test ended there
// leaves its program and X server running with its output, which the test runner then waits
// for until its time limit. While a trap stands, an error only makes its request fail (a zero
// or null result). The handler is the process's, so traps take turns.
class ErrorTrap {
public:
  ErrorTrap() : m_turn(Turn()), m_previous(XSetErrorHandler(&Ignore)) {}
  ~ErrorTrap() { XSetErrorHandler(m_previous); }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  static std::mutex& Turn()
  {
    static std::mutex turn;
    return turn;
  }
  std::lock_guard<std::mutex> m_turn;
  XErrorHandler m_previous;
};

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

// One colour channel of an image's pixel: where its bits sit and how wide they are.
struct Channel {
  unsigned shift = 0;
  unsigned long mask = 0; // shifted down

  explicit Channel(unsigned long imageMask) : mask(imageMask)
  {
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
  }
  uint32_t Of(unsigned long pixel) const
  {
    return static_cast<uint32_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
  }
};

// Pictures are 0x00RRGGBB. A 32-bit image with 8-bit channels in host byte order (what Xvfb
// gives at depth 24) is read a row at a time; any other layout pixel by pixel.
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
  out.pixels.resize(static_cast<size_t>(a.width) * a.height);
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  const bool hostOrder = (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  const bool plain32 = image->bits_per_pixel == 32 && hostOrder && red.mask == 0xFF && green.mask == 0xFF &&
                       blue.mask == 0xFF;
  uint32_t* to = out.pixels.data();
  for (int y = 0; y < a.height; ++y) {
    if (plain32) {
      const char* row = image->data + static_cast<size_t>(y) * image->bytes_per_line;
      for (int x2 = 0; x2 < a.width; ++x2) {
        uint32_t p;
        std::memcpy(&p, row + 4 * static_cast<size_t>(x2), 4);
        *to++ = ((p >> red.shift) & 0xFF) << 16 | ((p >> green.shift) & 0xFF) << 8 | ((p >> blue.shift) & 0xFF);
      }
      continue;
    }
    for (int x2 = 0; x2 < a.width; ++x2) {
      const unsigned long p = XGetPixel(image, x2, y);
      *to++ = red.Of(p) << 16 | green.Of(p) << 8 | blue.Of(p);
    }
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
  const ErrorTrap trap;
  Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return {};
  Picture out;
  if (Window window = FindNamed(x, DefaultRootWindow(x), name))
    out = Copy(x, window);
  XCloseDisplay(x);
  return out;
}

Picture GrabWindow(const std::string& display, unsigned long window)
{
  const ErrorTrap trap;
  Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return {};
  Picture out = Copy(x, static_cast<Window>(window));
  XCloseDisplay(x);
  return out;
}

bool SendKey(const std::string& display, const std::string& name, const std::string& keysym, bool press)
{
  const ErrorTrap trap;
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

bool WaitQuiet(const std::string& display, const std::string& name, int timeoutMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const ErrorTrap trap;
  Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return false;
  bool quiet = false;
  if (const Window window = FindNamed(x, DefaultRootWindow(x), name)) {
    static std::atomic<unsigned> asked{0};
    const std::string token = std::to_string(::getpid()) + "-" + std::to_string(++asked);
    const Atom question = XInternAtom(x, "_VELMORA_QUIET_ASKED", False);
    const Atom answer = XInternAtom(x, "_VELMORA_QUIET", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    // Watched before asking, so the answer's change cannot come before the watch. The window's
    // going is watched too: a question left on a window that went (the program replaces its first
    // window as it comes up) is never answered, and the caller asks again, on the window that is
    // there then, instead of waiting out its whole limit.
    XSelectInput(x, window, PropertyChangeMask | StructureNotifyMask);
    // A round trip after the watch: a window gone before it would send no notice of its going.
    XWindowAttributes attributes;
    bool gone = !XGetWindowAttributes(x, window, &attributes);
    if (!gone) {
      XChangeProperty(x, window, question, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size()));
      XFlush(x);
    }
    const auto answered = [&] {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      const bool same = XGetWindowProperty(x, window, answer, 0, 64, False, AnyPropertyType, &type, &format,
                                           &count, &after, &data) == Success &&
                        data && format == 8 && std::string(reinterpret_cast<char*>(data), count) == token;
      if (data)
        XFree(data);
      return same;
    };
    while (!quiet && !gone) {
      while (!quiet && !gone && XPending(x) > 0) {
        XEvent e;
        XNextEvent(x, &e);
        quiet = e.type == PropertyNotify && e.xproperty.atom == answer && answered();
        gone = e.type == DestroyNotify && e.xdestroywindow.window == window;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (quiet || gone || left.count() <= 0)
        break;
      pollfd fd{ConnectionNumber(x), POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0 && errno != EINTR)
        break;
    }
    // The window may have gone meanwhile: an error then is trapped, not fatal.
  }
  XCloseDisplay(x);
  return quiet;
}

std::string TextProperty(const std::string& display, const std::string& name, const std::string& property)
{
  const ErrorTrap trap;
  Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return {};
  std::string out;
  if (const Window window = FindNamed(x, DefaultRootWindow(x), name)) {
    const Atom atom = XInternAtom(x, property.c_str(), True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (atom != None &&
        XGetWindowProperty(x, window, atom, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
      out.assign(reinterpret_cast<const char*>(data), count);
    if (data)
      XFree(data);
  }
  XCloseDisplay(x);
  return out;
}

Cover::Cover(const std::string& display, int x, int y, int width, int height, uint32_t rgb)
{
  Display* d = XOpenDisplay(display.c_str());
  if (!d)
    return;
  m_display = d;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  // The colour's pixel in the screen's true-colour visual: each channel scaled to its bits.
  const Visual* visual = DefaultVisual(d, DefaultScreen(d));
  unsigned long pixel = 0;
  const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
  for (int c = 0; c < 3; ++c) {
    const Channel channel(masks[c]);
    const unsigned long value = (rgb >> (16 - 8 * c)) & 0xFF;
    pixel |= ((value * channel.mask + 127) / 255) << channel.shift;
  }
  a.background_pixel = rgb ? pixel : BlackPixel(d, DefaultScreen(d));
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

TopLevelWatch::TopLevelWatch(const std::string& display)
{
  Display* d = XOpenDisplay(display.c_str());
  if (!d)
    return;
  m_display = d;
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
}

TopLevelWatch::~TopLevelWatch()
{
  if (auto* d = static_cast<Display*>(m_display))
    XCloseDisplay(d);
}

TopLevelWatch::Seen TopLevelWatch::Read()
{
  auto* d = static_cast<Display*>(m_display);
  if (!d)
    return m_seen;
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d)) {
      ++m_seen.mapped;
      m_mapped.push_back(e.xmap.window);
    } else if (e.type == DestroyNotify && e.xdestroywindow.event == DefaultRootWindow(d) &&
               std::find(m_mapped.begin(), m_mapped.end(), e.xdestroywindow.window) != m_mapped.end()) {
      ++m_seen.destroyedAfterMapping;
    }
  }
  return m_seen;
}

#else

bool SendKey(const std::string&, const std::string&, const std::string&, bool)
{
  return false;
}

std::string TextProperty(const std::string&, const std::string&, const std::string&)
{
  return {};
}

bool WaitQuiet(const std::string&, const std::string&, int)
{
  return false;
}

Cover::Cover(const std::string&, int, int, int, int) {}
Cover::~Cover() = default;
TopLevelWatch::TopLevelWatch(const std::string&) {}
TopLevelWatch::~TopLevelWatch() = default;
TopLevelWatch::Seen TopLevelWatch::Read()
{
  return m_seen;
}

bool Available()
{
  return false;
}

Picture GrabNamedWindow(const std::string&, const std::string&)
{
  return {};
}

Picture GrabWindow(const std::string&, unsigned long)
{
  return {};
}

#endif

} // namespace xgrab
