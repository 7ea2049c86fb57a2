// The tests' in-process input sender on a private X server: a small X client of the test's own
// (a window named "Probe") sees the keys, chords, typed characters, pointer moves and button
// presses the sender makes, and the sender finds it by name and says where it is.
#include "testsupport/WaitFor.h"
#include "testsupport/XInput.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#if defined(VELMORA_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#if defined(VELMORA_HAVE_X11)

namespace {

using namespace std::chrono_literals;

// What the probe window was sent: each key press as the keysym the server's map gives its key
// (shifted when shift was down) with the modifiers held, each button press and motion at its
// window point.
struct Seen {
  std::vector<std::pair<KeySym, unsigned>> keys;
  std::vector<std::pair<int, int>> clicks; // button 1 presses
  std::vector<int> buttons;                // every press and release: +n pressed, -n let go
  std::pair<int, int> lastMotion{-1, -1};
};

class Probe {
public:
  Probe(const std::string& display, int x, int y, bool mapped = true)
  {
    m_display = XOpenDisplay(display.c_str());
    if (!m_display)
      return;
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y, 200, 100, 0, 0, 0);
    XStoreName(m_display, m_window, mapped ? "Probe" : "Hidden probe");
    XSelectInput(m_display, m_window,
                 KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask);
    if (mapped) {
      XMapWindow(m_display, m_window);
      for (XEvent e;;) {
        XNextEvent(m_display, &e);
        if (e.type == MapNotify)
          break;
      }
    }
    XSync(m_display, False);
  }
  ~Probe()
  {
    if (m_display)
      XCloseDisplay(m_display);
  }
  unsigned long Id() const { return m_window; }

  // Takes in what has arrived until `enough` holds for it (false when it never did).
  template <class Enough>
  bool Until(Enough enough)
  {
    return testsupport::WaitFor(
        [&] {
          while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            Take(e);
          }
          return enough(m_seen);
        },
        10s, 1ms);
  }
  const Seen& Events() const { return m_seen; }

private:
  void Take(const XEvent& e)
  {
    if (e.type == KeyPress) {
      int per = 0;
      KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(e.xkey.keycode), 1, &per);
      const int level = (e.xkey.state & ShiftMask) && per > 1 ? 1 : 0;
      const KeySym sym = syms ? syms[level] : NoSymbol;
      if (syms)
        XFree(syms);
      if (!IsModifierKey(sym))
        m_seen.keys.push_back({sym, e.xkey.state & (ShiftMask | ControlMask | Mod1Mask)});
    } else if (e.type == ButtonPress || e.type == ButtonRelease) {
      const int button = static_cast<int>(e.xbutton.button);
      m_seen.buttons.push_back(e.type == ButtonPress ? button : -button);
      if (e.type == ButtonPress && button == 1)
        m_seen.clicks.push_back({e.xbutton.x, e.xbutton.y});
    } else if (e.type == MotionNotify) {
      m_seen.lastMotion = {e.xmotion.x, e.xmotion.y};
    }
  }

  Display* m_display = nullptr;
  unsigned long m_window = 0;
  Seen m_seen;
};

class XInputOnServer : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!testsupport::XInput::Available())
      GTEST_SKIP() << "built without the X test extension";
    ASSERT_TRUE(testsupport::XServer::Installed()) << "Xvfb is missing (scripts/packages.txt)";
    m_server = std::make_unique<testsupport::XServer>("640x480x24");
    ASSERT_TRUE(m_server->Running()) << "Xvfb did not start";
    ASSERT_TRUE(m_server->Input().Connected());
  }
  testsupport::XInput& Input() { return m_server->Input(); }
  std::unique_ptr<testsupport::XServer> m_server;
};

constexpr unsigned kNone = 0;

} // namespace

// Keysym names, chords with their modifiers held, and typed text with its capitals, symbols and
// a character the keyboard has no key for all arrive in order, as the keysyms sent.
TEST_F(XInputOnServer, KeysChordsAndTypedTextArriveInOrder)
{
  Probe probe(m_server->Display(), 30, 40);
  ASSERT_TRUE(Input().Focus(probe.Id(), true));
  ASSERT_TRUE(Input().Key("Return"));
  ASSERT_TRUE(Input().Key("ctrl+o"));
  ASSERT_TRUE(Input().Key("alt+f"));
  ASSERT_TRUE(Input().Type("Ab/-_~:.1 \u00e9"));
  const std::vector<std::pair<KeySym, unsigned>> expected{
      {XK_Return, kNone},       {XK_o, ControlMask},   {XK_f, Mod1Mask},          {XK_A, ShiftMask},
      {XK_b, kNone},            {XK_slash, kNone},     {XK_minus, kNone},         {XK_underscore, ShiftMask},
      {XK_asciitilde, ShiftMask}, {XK_colon, ShiftMask}, {XK_period, kNone},      {XK_1, kNone},
      {XK_space, kNone},        {XK_eacute, kNone}};
  ASSERT_TRUE(probe.Until([&](const Seen& s) { return s.keys.size() >= expected.size(); }))
      << probe.Events().keys.size() << " keys arrived";
  // A remapped key carries its character at both levels: its shift state says nothing.
  std::vector<std::pair<KeySym, unsigned>> seen = probe.Events().keys;
  seen.back().second &= ~static_cast<unsigned>(ShiftMask);
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(Input().Key("ctrl+NoSuchKeyName"));
}

// A move on the screen and a move inside the window land on the same window point; a click and
// a press held and let go arrive as their buttons.
TEST_F(XInputOnServer, PointerMovesAndButtonsArriveWhereTheyWereSent)
{
  Probe probe(m_server->Display(), 30, 40);
  ASSERT_TRUE(Input().MoveTo(30 + 12, 40 + 34));
  ASSERT_TRUE(Input().Click(1));
  ASSERT_TRUE(probe.Until([](const Seen& s) { return s.clicks.size() == 1; }));
  EXPECT_EQ(probe.Events().clicks[0], std::make_pair(12, 34));
  ASSERT_TRUE(Input().MoveInWindow(probe.Id(), 50, 60));
  ASSERT_TRUE(probe.Until([](const Seen& s) { return s.lastMotion == std::make_pair(50, 60); }));
  ASSERT_TRUE(Input().ButtonDown(3));
  ASSERT_TRUE(Input().ButtonUp(3));
  ASSERT_TRUE(probe.Until([](const Seen& s) { return s.buttons.size() == 4; }));
  EXPECT_EQ(probe.Events().buttons, (std::vector<int>{1, -1, 3, -3}));
  EXPECT_FALSE(Input().MoveInWindow(0x7ffffff, 1, 1)) << "no such window";
}

// The command words the X tests write: a search by name (visible windows only when asked), its
// window's place and name, chained moves, clicks and keys, text after "--", and a word that is
// no command refused.
TEST_F(XInputOnServer, CommandWordsFindTheWindowAndDriveIt)
{
  Probe probe(m_server->Display(), 30, 40);
  Probe hidden(m_server->Display(), 300, 300, false);
  bool ok = false;
  EXPECT_EQ(Input().Run("search --name '^Probe$'", &ok), std::to_string(probe.Id()) + "\n");
  EXPECT_TRUE(ok);
  const std::string geometry = Input().Run("search --sync --onlyvisible --name 'robe$' getwindowgeometry", &ok);
  EXPECT_TRUE(ok);
  EXPECT_NE(geometry.find("Position: 30,40"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 200x100"), std::string::npos) << geometry;
  EXPECT_EQ(Input().Run("search --name 'robe$' getwindowname %@", &ok), "Probe\nHidden probe\n");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Input().Run("search --onlyvisible --name '^Hidden'", &ok), "");
  EXPECT_FALSE(ok) << "an unmapped window is not visible";

  const std::string id = std::to_string(probe.Id());
  EXPECT_TRUE(m_server->XDo("mousemove 40 50 click 1 mousemove --window " + id +
                            " 7 8 mousedown 1 mouseup 1 mousemove 60 70 click --repeat 2 --delay 1 1"));
  ASSERT_TRUE(probe.Until([](const Seen& s) { return s.clicks.size() == 4; }));
  EXPECT_EQ(probe.Events().clicks, (std::vector<std::pair<int, int>>{{10, 10}, {7, 8}, {30, 30}, {30, 30}}));
  EXPECT_TRUE(m_server->XDo("windowfocus --sync " + id));
  EXPECT_TRUE(m_server->XDo("key --delay 1 alt+f x"));
  EXPECT_TRUE(m_server->XDo("type --delay 1 -- '-3 0'"));
  ASSERT_TRUE(probe.Until([](const Seen& s) { return s.keys.size() == 6; }));
  EXPECT_EQ(probe.Events().keys, (std::vector<std::pair<KeySym, unsigned>>{{XK_f, Mod1Mask},
                                                                          {XK_x, kNone},
                                                                          {XK_minus, kNone},
                                                                          {XK_3, kNone},
                                                                          {XK_space, kNone},
                                                                          {XK_0, kNone}}));
  EXPECT_FALSE(m_server->XDo("wiggle 3"));
  EXPECT_FALSE(m_server->XDo("mousemove 10"));
  EXPECT_FALSE(m_server->XDo("click --repeat 0 1"));
  EXPECT_FALSE(m_server->XDo("search --name '^Nobody$'"));
}

#endif
