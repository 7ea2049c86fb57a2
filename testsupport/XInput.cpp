/*
 * Drives an X server over one Xlib connection: keys, text and buttons become XTest events, while
 * windows are found, focused and measured by ordinary requests. The methods that send or query
 * take m_lock and end in a round trip, so nothing is left in Xlib's output buffer when they
 * return. A key name passes through NamedKey to a keysym and through KeyFor to a keycode, which
 * may be a spare key lent for it. Run splits a command line and calls these same methods in turn.
 * A build without XTest gets a second set of methods that do nothing.
 */
#include "testsupport/XInput.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#if defined(VELMORA_HAVE_XTEST)
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace testsupport {

namespace {

// How long a "--sync" search or focus looks again before it gives up, and how often.
constexpr std::chrono::seconds kSyncPatience{60};
constexpr std::chrono::milliseconds kSyncLook{5};

// The words of a shell-quoted line: single quotes keep everything, double quotes and a
// backslash outside quotes escape one character.
std::vector<std::string> Words(const std::string& line)
{
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word.empty(), so that a pair of quotes with nothing between them still counts
  // as a word.
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\'') {
      inWord = true;
      for (++i; i < line.size() && line[i] != '\''; ++i)
        word += line[i];
    } else if (c == '"') {
      inWord = true;
      // A backslash in here keeps whatever character follows it, and a quote left open takes the
      // rest of the line.
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
          ++i;
        word += line[i];
      }
    } else if (c == '\\' && i + 1 < line.size()) {
      inWord = true;
      word += line[++i];
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord)
        words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      // A backslash that ends the line also lands here and is kept as a plain character.
      inWord = true;
      word += c;
    }
  }
  if (inWord)
    words.push_back(word);
  return words;
}

// Marks where the word list of key, keydown, keyup or type ends in Run. A command added to Run has
// to be added here too, or those four would send its name as input.
bool IsCommand(const std::string& word)
{
  static const char* const kCommands[] = {"key",       "keydown",     "keyup",          "type",
                                          "mousemove", "click",       "mousedown",      "mouseup",
                                          "search",    "windowfocus", "getwindowgeometry", "getwindowname"};
  for (const char* command : kCommands)
    if (word == command)
      return true;
  return false;
}

// The code points of UTF-8 text; a byte that starts no sequence stands for itself.
std::vector<unsigned> CodePoints(const std::string& text)
{
  std::vector<unsigned> points;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow. For "é" (C3 A9) that is one: 0xC3
    // leaves 0x03, and shifting it by six and adding 0x29 gives 0xE9.
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    unsigned cp = more == 3 ? b & 0x07 : more == 2 ? b & 0x0f : more == 1 ? b & 0x1f : b;
    size_t j = i + 1;
    for (; more > 0 && j < text.size() && (static_cast<unsigned char>(text[j]) & 0xc0) == 0x80; --more, ++j)
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3f);
    // When continuation bytes are missing, the lead byte alone is taken and reading resumes at the
    // very next byte, so the characters after a broken sequence are not swallowed.
    points.push_back(more == 0 ? cp : b);
    i = more == 0 ? j : i + 1;
  }
  return points;
}

// Looks at the condition before it checks the time, so there is at least one look however short
// the patience. The condition runs without any lock held here and has to take m_lock itself.
template <class Condition>
bool Within(std::chrono::steady_clock::duration patience, Condition condition)
{
  const auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(kSyncLook);
  }
}

} // namespace

#if defined(VELMORA_HAVE_XTEST)

namespace {

// Errors about a window that went away between the search and its use: counted, not fatal (the
// library's own handler would end the test program).
thread_local int t_errors = 0;

// Which halves of a press to send. The senders test for "not Up" before pressing and "not Down"
// before releasing, so DownUp passes both tests.
enum class Press { DownUp, Down, Up };
// Xlib calls this while it reads the error from the connection, which can be later than the
// request that caused it. Callers therefore set t_errors to 0, make their requests, and call XSync
// before they read the count and put the previous handler back.
int CountError(Display*, XErrorEvent*)
{
  ++t_errors;
  return 0;
}

} // namespace

// Holds the Xlib state, which keeps the X headers out of XInput.h. XInput creates it even when the
// display can't be opened, so m_x is never null but display may be.
struct XInput::Connection {
  Display* display = nullptr;
  bool extension = false;
  // Keycodes no keysym was on when the connection began, lent in turn to characters no key
  // carries.
  std::vector<KeyCode> spare;
  // Only ever grows; the remainder by spare.size() picks the key. With three spare keys, the
  // fourth character lent one takes the first key over again.
  size_t nextSpare = 0;

  // The key that carries `sym` and whether shift reaches it; 0 when none does and no spare key
  // could be lent.
  KeyCode KeyFor(KeySym sym, bool& shift)
  {
    shift = false;
    if (const KeyCode code = XKeysymToKeycode(display, sym)) {
      // Only the plain and the shifted level of the first group are tried. A key that has the
      // keysym elsewhere, such as behind AltGr, would need modifiers that are not sent here, so a
      // spare key is used instead.
      if (XkbKeycodeToKeysym(display, code, 0, 0) == sym)
        return code;
      if (XkbKeycodeToKeysym(display, code, 0, 1) == sym) {
        shift = true;
        return code;
      }
    }
    if (spare.empty())
      return 0;
    const KeyCode code = spare[nextSpare++ % spare.size()];
    // The same keysym on both levels, so the lent key gives it whether or not shift is down.
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(display, code, 2, both, 1);
    // The server must have taken the new mapping before an event with this keycode is sent.
    XSync(display, False);
    return code;
  }
  bool Chord(const std::string& chord, Press press);
  void FindSpareKeys()
  {
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(display, &low, &high);
    // The table has `per` keysyms for each keycode, beginning at `low`. With low 8 and per 7,
    // keycode 10 has entries 14 to 20. A key is spare only if all of its entries are NoSymbol.
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per);
    if (!map)
      return;
    for (int code = low; code <= high; ++code) {
      bool empty = true;
      for (int i = 0; i < per; ++i)
        empty = empty && map[(code - low) * per + i] == NoSymbol;
      if (empty)
        spare.push_back(static_cast<KeyCode>(code));
    }
    XFree(map);
  }
};

namespace {

// Short modifier names stand for the left-hand key; other names go to Xlib's keysym table. What
// that table doesn't know may still be a single character: "é" gives 0xE9, as Latin-1 keysyms
// equal their code points, and "€" gives 0x010020AC, the Unicode form. Anything else yields
// NoSymbol, which makes SendChord refuse the chord.
KeySym NamedKey(const std::string& name)
{
  if (name == "ctrl" || name == "control")
    return XK_Control_L;
  if (name == "alt")
    return XK_Alt_L;
  if (name == "shift")
    return XK_Shift_L;
  if (name == "super")
    return XK_Super_L;
  if (name == "meta")
    return XK_Meta_L;
  KeySym sym = XStringToKeysym(name.c_str());
  if (sym == NoSymbol) {
    const std::vector<unsigned> points = CodePoints(name);
    if (points.size() == 1)
      sym = points[0] < 0x100 ? points[0] : 0x01000000u | points[0];
  }
  return sym;
}

// "ctrl+o" gives "ctrl" and "o"; "ctrl++" gives "ctrl" and "+", because the second '+' has nothing
// after it and so is no separator.
std::vector<std::string> ChordParts(const std::string& chord)
{
  std::vector<std::string> parts;
  size_t from = 0;
  // A '+' at the very end, or alone, is the plus key itself.
  for (size_t at; (at = chord.find('+', from)) != std::string::npos && at + 1 < chord.size(); from = at + 1)
    parts.push_back(chord.substr(from, at - from));
  parts.push_back(chord.substr(from));
  return parts;
}

// Prefers _NET_WM_NAME and falls back to WM_NAME when that is absent, empty or not UTF-8 text. It
// may raise X errors for a window that is gone, so callers install CountError first.
std::string WindowName(Display* display, ::Window window)
{
  std::string name;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes of the name.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // With format 8 `count` is a number of bytes. The data is freed whatever its type, since Xlib
    // allocates it for a mismatch too.
    if (type == utf8 && format == 8)
      name.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  if (name.empty()) {
    char* fetched = nullptr;
    if (XFetchName(display, window, &fetched) && fetched) {
      name = fetched;
      XFree(fetched);
    }
  }
  return name;
}

// Adds each window before its descendants and leaves out the starting window itself. A window that
// vanished during the walk fails XQueryTree and merely ends that branch, provided CountError is
// installed.
void Walk(Display* display, ::Window window, std::vector<::Window>& all)
{
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count))
    return;
  for (unsigned int i = 0; i < count; ++i) {
    all.push_back(children[i]);
    Walk(display, children[i], all);
  }
  if (children)
    XFree(children);
}

} // namespace

bool XInput::Available()
{
  return true;
}

// A failed open leaves display null, and the methods answer with failure or nothing found. Without
// the extension the window queries still work, as they need only the display.
XInput::XInput(const std::string& display) : m_x(std::make_unique<Connection>())
{
  m_x->display = XOpenDisplay(display.c_str());
  if (!m_x->display)
    return;
  int event = 0, error = 0, major = 0, minor = 0;
  m_x->extension = XTestQueryExtension(m_x->display, &event, &error, &major, &minor) != 0;
  // The events go through even while another client has grabbed the server (a menu does).
  if (m_x->extension)
    XTestGrabControl(m_x->display, True);
  m_x->FindSpareKeys();
}

XInput::~XInput()
{
  if (m_x->display)
    XCloseDisplay(m_x->display);
}

// Takes no lock, because callers ask while they hold m_lock, which is not recursive. Both values
// are set in the constructor and don't change afterwards.
bool XInput::Connected() const
{
  return m_x->display && m_x->extension;
}

namespace {

// Looks up every key before it presses the first, so a chord with an unknown name sends no key
// event and leaves nothing held down. The lookup comes in as a function pointer because
// XInput::Connection is private and a free function can't name it.
bool SendChord(Display* display, KeyCode (*keyFor)(void*, KeySym, bool&), void* keys, const std::string& chord,
               Press press)
{
  std::vector<KeyCode> codes;
  for (const std::string& part : ChordParts(chord)) {
    const KeySym sym = NamedKey(part);
    if (sym == NoSymbol)
      return false;
    bool shift = false;
    const KeyCode code = keyFor(keys, sym, shift);
    if (!code)
      return false;
    // Shift goes in just before the key that needs it: on a layout where "A" is shift and a,
    // "ctrl+A" presses ctrl, shift, a.
    if (shift)
      codes.push_back(XKeysymToKeycode(display, XK_Shift_L));
    codes.push_back(code);
  }
  if (press != Press::Up)
    for (KeyCode code : codes)
      XTestFakeKeyEvent(display, code, True, CurrentTime);
  // Let go in reverse order, so the modifiers are still down when the main key comes up.
  if (press != Press::Down)
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      XTestFakeKeyEvent(display, *it, False, CurrentTime);
  XSync(display, False);
  return true;
}

} // namespace

bool XInput::Connection::Chord(const std::string& chord, Press press)
{
  auto keyFor = [](void* self, KeySym sym, bool& shift) { return static_cast<Connection*>(self)->KeyFor(sym, shift); };
  return SendChord(display, keyFor, this, chord, press);
}

bool XInput::Key(const std::string& chord)
{
  std::lock_guard hold(m_lock);
  return Connected() && m_x->Chord(chord, Press::DownUp);
}

bool XInput::KeyDown(const std::string& chord)
{
  std::lock_guard hold(m_lock);
  return Connected() && m_x->Chord(chord, Press::Down);
}

bool XInput::KeyUp(const std::string& chord)
{
  std::lock_guard hold(m_lock);
  return Connected() && m_x->Chord(chord, Press::Up);
}

// Keeps the lock for the whole text, delays included, so input from other threads can't land
// between two characters. When a character gets no key it stops with false, and the characters
// before it have already been sent.
bool XInput::Type(const std::string& text, int delayMs)
{
  std::lock_guard hold(m_lock);
  if (!Connected())
    return false;
  bool first = true;
  for (unsigned cp : CodePoints(text)) {
    if (!first && delayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    first = false;
    // A newline and a tab are sent as the Return and Tab keys, since their code points are not the
    // keysyms of those keys.
    KeySym sym = cp == '\n' ? XK_Return : cp == '\t' ? XK_Tab : cp < 0x100 ? cp : 0x01000000u | cp;
    bool shift = false;
    const KeyCode code = m_x->KeyFor(sym, shift);
    if (!code)
      return false;
    const KeyCode shiftKey = XKeysymToKeycode(m_x->display, XK_Shift_L);
    if (shift)
      XTestFakeKeyEvent(m_x->display, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(m_x->display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_x->display, code, False, CurrentTime);
    if (shift)
      XTestFakeKeyEvent(m_x->display, shiftKey, False, CurrentTime);
    XSync(m_x->display, False);
  }
  return true;
}

bool XInput::MoveTo(int x, int y)
{
  std::lock_guard hold(m_lock);
  if (!Connected())
    return false;
  // Screen -1 means the screen the pointer is on.
  XTestFakeMotionEvent(m_x->display, -1, x, y, CurrentTime);
  XSync(m_x->display, False);
  return true;
}

bool XInput::MoveInWindow(Window window, int x, int y)
{
  std::lock_guard hold(m_lock);
  if (!Connected())
    return false;
  t_errors = 0;
  XErrorHandler previous = XSetErrorHandler(&CountError);
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  // The extension moves the pointer in root coordinates, so the window's own are translated first:
  // (5, 5) in a window whose corner is at (100, 40) becomes (105, 45).
  const bool found =
      XTranslateCoordinates(m_x->display, window, DefaultRootWindow(m_x->display), x, y, &rootX, &rootY, &child);
  // Brings in errors still on their way while CountError is installed; after the next line they
  // would go to the previous handler.
  XSync(m_x->display, False);
  XSetErrorHandler(previous);
  if (!found || t_errors)
    return false;
  XTestFakeMotionEvent(m_x->display, -1, rootX, rootY, CurrentTime);
  XSync(m_x->display, False);
  return true;
}

namespace {

// X numbers buttons from 1, so a smaller number is refused before anything is sent.
bool SendButton(Display* display, int button, Press press)
{
  if (button < 1)
    return false;
  if (press != Press::Up)
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
  if (press != Press::Down)
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
  XSync(display, False);
  return true;
}

} // namespace

bool XInput::ButtonDown(int button)
{
  std::lock_guard hold(m_lock);
  return Connected() && SendButton(m_x->display, button, Press::Down);
}

bool XInput::ButtonUp(int button)
{
  std::lock_guard hold(m_lock);
  return Connected() && SendButton(m_x->display, button, Press::Up);
}

bool XInput::Click(int button)
{
  std::lock_guard hold(m_lock);
  return Connected() && SendButton(m_x->display, button, Press::DownUp);
}

// A pattern that is no valid regular expression gives an empty result, just like one that matches
// nothing. The match may lie anywhere in the name unless the pattern is anchored, and windows
// without a name are left out whatever the pattern.
std::vector<XInput::Window> XInput::Search(const std::string& pattern, bool onlyVisible)
{
  std::lock_guard hold(m_lock);
  std::vector<Window> found;
  if (!m_x->display)
    return found;
  std::regex match;
  try {
    match = std::regex(pattern, std::regex::extended);
  } catch (const std::regex_error&) {
    return found;
  }
  t_errors = 0;
  XErrorHandler previous = XSetErrorHandler(&CountError);
  std::vector<::Window> all;
  Walk(m_x->display, DefaultRootWindow(m_x->display), all);
  for (::Window window : all) {
    // A window gone since the walk answers with an error, and counts as not found.
    const int before = t_errors;
    if (onlyVisible) {
      // IsViewable requires that the window and all its ancestors are mapped; a mapped window
      // inside a hidden parent doesn't count.
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(m_x->display, window, &attributes) || attributes.map_state != IsViewable)
        continue;
    }
    const std::string name = WindowName(m_x->display, window);
    if (t_errors == before && !name.empty() && std::regex_search(name, match))
      found.push_back(window);
  }
  XSync(m_x->display, False);
  XSetErrorHandler(previous);
  return found;
}

// The server refuses the focus for a window that is not viewable; that error is counted and gives
// false at once, even with `sync`.
bool XInput::Focus(Window window, bool sync)
{
  {
    std::lock_guard hold(m_lock);
    if (!m_x->display)
      return false;
    t_errors = 0;
    XErrorHandler previous = XSetErrorHandler(&CountError);
    XSetInputFocus(m_x->display, window, RevertToParent, CurrentTime);
    XSync(m_x->display, False);
    XSetErrorHandler(previous);
    if (t_errors)
      return false;
  }
  if (!sync)
    return true;
  // The block above has released the lock by now. Each look takes it anew, so holding it here
  // would deadlock, and other threads can send input between looks.
  return Within(kSyncPatience, [&] {
    std::lock_guard hold(m_lock);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_x->display, &focus, &revert);
    return focus == window;
  });
}

XInput::Window XInput::Focused()
{
  std::lock_guard hold(m_lock);
  if (!m_x->display)
    return 0;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(m_x->display, &focus, &revert);
  // PointerRoot means the focus follows the pointer and is no window id. None is already 0.
  return focus == PointerRoot ? 0 : focus;
}

bool XInput::Geometry(Window window, int& x, int& y, int& width, int& height)
{
  std::lock_guard hold(m_lock);
  if (!m_x->display)
    return false;
  t_errors = 0;
  XErrorHandler previous = XSetErrorHandler(&CountError);
  XWindowAttributes attributes{};
  ::Window child = 0;
  // Translating the window's own (0, 0) gives its place on the screen even when a window manager
  // has put it inside a frame, where attributes.x and y would be relative to that frame.
  bool ok = XGetWindowAttributes(m_x->display, window, &attributes) &&
            XTranslateCoordinates(m_x->display, window, attributes.root, 0, 0, &x, &y, &child);
  XSync(m_x->display, False);
  XSetErrorHandler(previous);
  ok = ok && !t_errors;
  // On failure the size is set to 0, but x and y are not reset, so callers should use them only
  // after true.
  width = ok ? attributes.width : 0;
  height = ok ? attributes.height : 0;
  return ok;
}

// An empty result can mean a window without a name or one that is gone.
std::string XInput::Name(Window window)
{
  std::lock_guard hold(m_lock);
  if (!m_x->display)
    return {};
  t_errors = 0;
  XErrorHandler previous = XSetErrorHandler(&CountError);
  std::string name = WindowName(m_x->display, window);
  XSync(m_x->display, False);
  XSetErrorHandler(previous);
  return t_errors ? std::string() : name;
}

#else // no X test extension in this build

// Empty but complete, as the unique_ptr needs the full type to create and destroy it. Run is
// shared by both builds, so each method it calls needs a counterpart here.
struct XInput::Connection {};
bool XInput::Available()
{
  return false;
}
XInput::XInput(const std::string&) : m_x(std::make_unique<Connection>()) {}
XInput::~XInput() = default;
bool XInput::Connected() const
{
  return false;
}
bool XInput::Key(const std::string&)
{
  return false;
}
bool XInput::KeyDown(const std::string&)
{
  return false;
}
bool XInput::KeyUp(const std::string&)
{
  return false;
}
bool XInput::Type(const std::string&, int)
{
  return false;
}
bool XInput::MoveTo(int, int)
{
  return false;
}
bool XInput::MoveInWindow(Window, int, int)
{
  return false;
}
bool XInput::ButtonDown(int)
{
  return false;
}
bool XInput::ButtonUp(int)
{
  return false;
}
bool XInput::Click(int)
{
  return false;
}
std::vector<XInput::Window> XInput::Search(const std::string&, bool)
{
  return {};
}
bool XInput::Focus(Window, bool)
{
  return false;
}
XInput::Window XInput::Focused()
{
  return 0;
}
bool XInput::Geometry(Window, int&, int&, int&, int&)
{
  return false;
}
std::string XInput::Name(Window)
{
  return {};
}

#endif

// Runs commands until the words run out or one fails; what was printed before a failure is still
// returned. It must not hold m_lock, since the methods it calls take it, so calls from another
// thread may fall between two commands.
std::string XInput::Run(const std::string& line, bool* ok)
{
  const std::vector<std::string> words = Words(line);
  std::ostringstream out;
  std::vector<Window> stack; // the last search's windows
  bool good = true;
  // Reset at each command, so only a search that is the last command run prints its ids.
  bool searchedLast = false;
  size_t i = 0;
  auto more = [&] { return i < words.size(); };
  // A window argument: an id, "%1" or "%@" (for %@ `all` is set); the last search's first when
  // the next word is none.
  auto windowArgument = [&](bool& all) -> Window {
    all = false;
    if (more() && words[i] == "%@") {
      ++i;
      all = true;
      return 0;
    }
    if (more() && words[i] == "%1") {
      ++i;
      return stack.empty() ? 0 : stack.front();
    }
    if (more() && !words[i].empty() && std::isdigit(static_cast<unsigned char>(words[i][0]))) {
      char* end = nullptr;
      // Base 0 accepts decimal and 0x ids alike. A word that is not a number to its end is left in
      // place for the caller.
      const unsigned long id = std::strtoul(words[i].c_str(), &end, 0);
      if (end && *end == '\0') {
        ++i;
        return id;
      }
    }
    return stack.empty() ? 0 : stack.front();
  };
  // Moves on only when the whole word is a number, so "10x" fails. Negative values pass, as
  // coordinates may need them.
  auto number = [&](int& value) {
    if (!more())
      return false;
    char* end = nullptr;
    value = static_cast<int>(std::strtol(words[i].c_str(), &end, 10));
    if (!end || *end != '\0')
      return false;
    ++i;
    return true;
  };
  while (more() && good) {
    const std::string command = words[i++];
    searchedLast = false;
    int delay = 0, repeat = 1;
    bool sync = false, onlyVisible = false, hasWindow = false;
    Window window = 0;
    // The options come first; "--" ends them.
    while (more() && words[i].rfind("--", 0) == 0) {
      // "--" lets input begin with dashes: "type -- --x" types "--x".
      const std::string option = words[i++];
      if (option == "--")
        break;
      if (option == "--delay")
        good = number(delay) && good;
      else if (option == "--repeat")
        good = number(repeat) && repeat >= 1 && good;
      else if (option == "--sync")
        sync = true;
      else if (option == "--onlyvisible")
        onlyVisible = true;
      else if (option == "--name" || option == "--clearmodifiers")
        ;
      else if (option == "--window") {
        // Only options before the command's own arguments are read, so "--window 0x1a00003" has to
        // come before the coordinates of mousemove.
        bool all = false;
        window = windowArgument(all);
        hasWindow = !all;
      } else
        good = false;
    }
    // An unknown option or a bad number ends the run before the command has any effect.
    if (!good)
      break;
    if (command == "key" || command == "keydown" || command == "keyup" || command == "type") {
      bool firstWord = true;
      // Takes words up to the next command name, quoted or not, since Words has already dropped
      // the quotes. Words typed in a row get no space between them: "type 'a b' c" types "a bc".
      for (; more() && !IsCommand(words[i]); ++i) {
        if (!firstWord && delay > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        firstWord = false;
        // The call stands before "&& good" so that later words are still sent after one fails,
        // while the failure is kept.
        if (command == "type")
          good = Type(words[i], delay) && good;
        else if (command == "key")
          good = Key(words[i]) && good;
        else if (command == "keydown")
          good = KeyDown(words[i]) && good;
        else
          good = KeyUp(words[i]) && good;
      }
    } else if (command == "mousemove") {
      int x = 0, y = 0;
      good = number(x) && number(y);
      if (good)
        good = hasWindow ? MoveInWindow(window, x, y) : MoveTo(x, y);
    } else if (command == "click" || command == "mousedown" || command == "mouseup") {
      int button = 0;
      good = number(button);
      // A repeated click (a double click) has `delay` ms between its presses.
      for (int n = 0; good && n < (command == "click" ? repeat : 1); ++n) {
        if (n > 0 && delay > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        good = command == "click" ? Click(button) : command == "mousedown" ? ButtonDown(button) : ButtonUp(button);
      }
    } else if (command == "search") {
      const std::string pattern = more() ? words[i++] : std::string();
      stack = Search(pattern, onlyVisible);
      // Each look stores its result in `stack`, so when the wait ends it holds the windows that
      // ended it.
      if (sync && stack.empty())
        Within(kSyncPatience, [&] { return !(stack = Search(pattern, onlyVisible)).empty(); });
      // Finding nothing fails the line, so later commands never act on an empty search result.
      good = !stack.empty();
      searchedLast = true;
    } else if (command == "windowfocus") {
      bool all = false;
      window = windowArgument(all);
      // "%@" gives 0 here and so fails: the focus goes to a single window.
      good = window != 0 && Focus(window, sync);
    } else if (command == "getwindowgeometry" || command == "getwindowname") {
      bool all = false;
      window = windowArgument(all);
      // With "%@" each window of the last search is asked in turn, otherwise just one.
      const std::vector<Window> asked = all ? stack : std::vector<Window>{window};
      for (Window w : asked) {
        if (command == "getwindowname") {
          // A missing name prints an empty line and is no failure, so the output keeps one line
          // per window asked.
          out << Name(w) << "\n";
          continue;
        }
        int x = 0, y = 0, width = 0, height = 0;
        if (!Geometry(w, x, y, width, height)) {
          good = false;
          break;
        }
        out << "Window " << w << "\n  Position: " << x << "," << y << " (screen: 0)\n  Geometry: " << width << "x"
            << height << "\n";
      }
    } else {
      good = false;
    }
  }
  // Ids are printed in decimal, a form windowArgument reads back in a later line.
  if (searchedLast)
    for (Window w : stack)
      out << w << "\n";
  if (ok)
    *ok = good;
  return out.str();
}

} // namespace testsupport
