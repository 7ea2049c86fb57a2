// Input: clicks, activation and focus, capture, routing, double clicks, keys and their
// flags, the manager's caption drag and close box, mouse leave, the wheel.
#include "WindowTestSupport.h"

#include "platform/gui/Region.h"

#include <chrono>
#include <mutex>
#include <thread>

using namespace wmtest;
using platform::gui::InjectClick;
using platform::gui::InjectKey;
using platform::gui::InjectMouse;
using platform::gui::MouseEvent;

namespace {

class InputTest : public WindowFixture {};

// A window-procedure hook shared by several tests. Default processing does not give a clicked
// child the keyboard focus, so the child takes it on the press. Returning nullopt leaves the
// message to the usual handling, while a value would become its result.
std::optional<LRESULT> TakeFocusOnClick(HWND h, UINT msg, WPARAM, LPARAM)
{
  if (msg == WM_LBUTTONDOWN)
    SetFocus(h);
  return std::nullopt;
}

} // namespace

// Starts with a active and clicks into b, then checks the order of the messages across both
// windows and afterwards what the individual messages carried.
TEST_F(InputTest, ClickActivatesAndFocusesInOrder)
{
  HWND a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  HWND b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {300, 0, 500, 200});
  Pump();
  // The click has to find a active. If b were active already, no activation or focus messages
  // would follow and the trace would hold just the button messages.
  SetActiveWindow(a);
  ASSERT_EQ(GetFocus(), a);
  ClearLog();
  // Screen point (400, 100) lies in the middle of b, which spans x 300 to 500 and y 0 to 200, so
  // it hits the client area and not the frame.
  InjectClick(400, 100);
  Pump();
  // Activation and focus come with the press, before the button message is dispatched.
  const auto trace = Trace({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS,
                            WM_LBUTTONDOWN, WM_LBUTTONUP});
  // The window losing a role hears of it before the one gaining it: a is deactivated before b is
  // activated, and a loses the focus before b receives it. WM_MOUSEACTIVATE precedes all of this
  // because its answer decides whether activation happens at all.
  const std::vector<std::pair<HWND, UINT>> expected{
      {b, WM_MOUSEACTIVATE}, {a, WM_NCACTIVATE}, {a, WM_ACTIVATE},    {b, WM_NCACTIVATE}, {b, WM_ACTIVATE},
      {a, WM_KILLFOCUS},     {b, WM_SETFOCUS},   {b, WM_LBUTTONDOWN}, {b, WM_LBUTTONUP}};
  auto cursor = Last(b, WM_SETCURSOR);
  ASSERT_TRUE(cursor);
  // The low word of WM_SETCURSOR's lParam is the hit-test code, which shows that the pointer was
  // judged to be over the client area.
  EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(cursor->lParam)), HTCLIENT);
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(LOWORD(Last(b, WM_ACTIVATE)->wParam), WA_CLICKACTIVE);
  EXPECT_EQ(LOWORD(Last(a, WM_ACTIVATE)->wParam), WA_INACTIVE);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  // Client coordinates and key flags of the button message.
  auto down = Last(b, WM_LBUTTONDOWN);
  // An overlapped window has a frame and a caption, so its client origin is not its window corner.
  // Mapping (0, 0) to the screen gives the offset without assuming any frame size.
  POINT origin{0, 0};
  ClientToScreen(b, &origin);
  EXPECT_EQ(GET_X_LPARAM(down->lParam), 400 - origin.x);
  EXPECT_EQ(GET_Y_LPARAM(down->lParam), 100 - origin.y);
  // The key flags describe the state after the event: the press already counts its own button as
  // down, and the release below no longer does, hence 0.
  EXPECT_EQ(down->wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(Last(b, WM_LBUTTONUP)->wParam, 0u);
}

// Window b refuses activation and discards the press through its WM_MOUSEACTIVATE answer, so a
// must stay active and b must see no button-down message.
TEST_F(InputTest, MouseActivateResultCanEatTheClick)
{
  HWND a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100}, nullptr, 0,
                [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                  if (msg == WM_MOUSEACTIVATE)
                    return MA_NOACTIVATEANDEAT;
                  return std::nullopt;
                });
  SetActiveWindow(a);
  Pump();
  ClearLog();
  InjectClick(250, 50);
  Pump();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_TRUE(Seq(b, {WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(Seq(b, {WM_LBUTTONUP}).size(), 1u); // only the press is eaten
}

// Both children take the focus themselves when clicked, so the second click moves it from e1 to e2
// inside a top-level window that is already active.
TEST_F(InputTest, ChildFocusOrderOnClicks)
{
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 300});
  HWND e1 = Make(WS_CHILD | WS_VISIBLE, {10, 10, 60, 40}, top, 0, TakeFocusOnClick);
  HWND e2 = Make(WS_CHILD | WS_VISIBLE, {10, 60, 60, 90}, top, 0, TakeFocusOnClick);
  Pump();
  // The points are in client coordinates of top: (20, 20) falls in e1, which spans y 10 to 40, and
  // (20, 70) in e2, which spans y 60 to 90. They are mapped to the screen because injected input
  // uses screen coordinates.
  POINT p1{20, 20}, p2{20, 70};
  ClientToScreen(top, &p1);
  ClientToScreen(top, &p2);
  InjectClick(p1.x, p1.y);
  Pump();
  EXPECT_EQ(GetFocus(), e1);
  // Drops the messages of the first click, including its activation and its own focus change, so
  // that the trace holds just the move from e1 to e2.
  ClearLog();
  InjectClick(p2.x, p2.y);
  Pump();
  EXPECT_EQ(GetFocus(), e2);
  const auto trace = Trace({WM_KILLFOCUS, WM_SETFOCUS});
  EXPECT_EQ(trace, (std::vector<std::pair<HWND, UINT>>{{e1, WM_KILLFOCUS}, {e2, WM_SETFOCUS}}));
  // Each focus message names the other party in wParam: WM_KILLFOCUS the window that gains the
  // focus, WM_SETFOCUS the window that lost it.
  EXPECT_EQ(Last(e1, WM_KILLFOCUS)->wParam, reinterpret_cast<WPARAM>(e2));
  EXPECT_EQ(Last(e2, WM_SETFOCUS)->wParam, reinterpret_cast<WPARAM>(e1));
}

// The window takes the capture on the press and gives it up on the release. Between the two,
// pointer input over another window must still reach the first one, in its own client coordinates.
TEST_F(InputTest, CaptureKeepsTheDragOutsideTheWindow)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {100, 100, 200, 200}, nullptr, 0,
                [](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                  if (msg == WM_LBUTTONDOWN)
                    SetCapture(h);
                  if (msg == WM_LBUTTONUP)
                    ReleaseCapture();
                  return std::nullopt;
                });
  HWND other = Make(WS_POPUP | WS_VISIBLE, {300, 300, 400, 400});
  Pump();
  InjectMouse(150, 150, MouseEvent::LeftDown);
  // The press is handled before the move is injected, so the capture is already in force when the
  // move is read. The next test covers the case without this pump.
  Pump();
  ASSERT_EQ(GetCapture(), w);
  ClearLog();
  InjectMouse(350, 350, MouseEvent::Move);
  InjectMouse(350, 350, MouseEvent::LeftUp);
  Pump();
  // WM_SETCURSOR is in the list because a captured mouse asks no window for a cursor, so the
  // window under the pointer must not see that message either.
  EXPECT_TRUE(Seq(other, {WM_MOUSEMOVE, WM_LBUTTONUP, WM_SETCURSOR}).empty());
  auto move = Last(w, WM_MOUSEMOVE);
  ASSERT_TRUE(move);
  // A borderless popup has its client origin at its window corner, so screen x 350 less the left
  // edge 100 gives 250, although the window is just 100 wide.
  EXPECT_EQ(GET_X_LPARAM(move->lParam), 250); // client coordinates beyond the window
  EXPECT_EQ(move->wParam, static_cast<WPARAM>(MK_LBUTTON));
  ASSERT_TRUE(Last(w, WM_LBUTTONUP));
  EXPECT_EQ(GetCapture(), nullptr);
  auto changed = Last(w, WM_CAPTURECHANGED);
  ASSERT_TRUE(changed);
  // Releasing the capture hands it to nobody, so the message names no new holder.
  EXPECT_EQ(changed->lParam, 0);
  // Taking the capture from another window tells the old one who took it.
  SetCapture(w);
  SetCapture(other);
  EXPECT_EQ(Last(w, WM_CAPTURECHANGED)->lParam, reinterpret_cast<LPARAM>(other));
}

// A slowed program reads several presses from the display before it handles the first: each
// goes where the capture and the windows send it when the program takes it, as on Windows.
TEST_F(InputTest, APressQueuedBehindThePressThatTakesTheCaptureGoesToTheCapture)
{
  // Like a dropped list: the first press takes the mouse, and the next press anywhere ends it.
  HWND holder = Make(WS_POPUP | WS_VISIBLE, {100, 100, 200, 200}, nullptr, 0,
                     [](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                       // The state of the capture tells the two presses apart: the first finds it
                       // elsewhere and takes it, the second finds it held here and releases it.
                       if (msg == WM_LBUTTONDOWN && GetCapture() != h)
                         SetCapture(h);
                       else if (msg == WM_LBUTTONDOWN)
                         ReleaseCapture();
                       return std::nullopt;
                     });
  HWND other = Make(WS_POPUP | WS_VISIBLE, {300, 300, 400, 400});
  Pump();
  SetActiveWindow(holder);
  Pump();
  ClearLog();
  InjectClick(150, 150);
  InjectClick(350, 350); // read before the first press is handled
  Pump();
  EXPECT_TRUE(Seq(other, {WM_LBUTTONDOWN, WM_MOUSEMOVE}).empty())
      << "the second press went to the window under the pointer, not to the capture";
  // Both presses belong to the holder. The points are 200 pixels apart, so the second one counts
  // as a plain press and not as a double click.
  ASSERT_EQ(Seq(holder, {WM_LBUTTONDOWN}).size(), 2u);
  const auto second = Last(holder, WM_LBUTTONDOWN);
  // Screen position 350 less the holder's origin 100 gives 250 on both axes.
  EXPECT_EQ(GET_X_LPARAM(second->lParam), 250); // client coordinates of the capture
  EXPECT_EQ(GET_Y_LPARAM(second->lParam), 250);
  EXPECT_EQ(GetCapture(), nullptr);
  // Its release comes after the capture ended: the window under the pointer takes it.
  EXPECT_TRUE(Last(other, WM_LBUTTONUP));
}

// The reverse of the test above: the capture is held when the input is queued and ends before the
// click is taken. The click must then go by hit test to the window below the pointer, with the
// message kind and coordinates that its hit-test code calls for.
TEST_F(InputTest, APressQueuedWhileACaptureHeldTheMouseGoesUnderThePointerOnceTheCaptureEnded)
{
  // The capture ends with a key the program has not handled yet when the click is read.
  HWND holder = Make(WS_POPUP | WS_VISIBLE, {100, 100, 200, 200}, nullptr, 0,
                     [](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                       if (msg == WM_KEYDOWN && wParam == VK_ESCAPE)
                         ReleaseCapture();
                       return std::nullopt;
                     });
  struct Case {
    const char* what;
    DWORD style;
    int hit; // what the window's hit test gives
    UINT press;
  };
  const Case cases[] = {
      {"client area", WS_POPUP | WS_VISIBLE, HTCLIENT, WM_LBUTTONDOWN},
      {"caption", WS_POPUP | WS_VISIBLE, HTCAPTION, WM_NCLBUTTONDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The procedure captures a plain copy, so it does not depend on the loop's case reference when
    // it is called later.
    const int hit = c.hit;
    HWND other = Make(c.style, {300, 300, 400, 400}, nullptr, 0,
                      [hit](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                        // The fixed answer makes a borderless popup behave as client area or as
                        // caption, so both cases can use the same window shape and click point.
                        if (msg == WM_NCHITTEST)
                          return hit;
                        // Default handling of a caption press would start moving the window, and
                        // that drag would take over the release that follows.
                        if (msg == WM_NCLBUTTONDOWN)
                          return 0; // no caption drag
                        return std::nullopt;
                      });
    Pump();
    SetActiveWindow(holder);
    SetFocus(holder);
    // Set directly and not through a press, so the holder's log stays free of button messages and
    // the later check for none of them is meaningful.
    SetCapture(holder);
    Pump();
    ClearLog();
    // The key is queued ahead of the pointer input. Handling it releases the capture, so the move
    // and the click behind it have to be routed anew when their turn comes.
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    InjectMouse(350, 350, MouseEvent::Move);
    InjectMouse(350, 350, MouseEvent::LeftDown);
    InjectMouse(350, 350, MouseEvent::LeftUp);
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Seq(holder, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE}).empty())
        << "the click went to the capture that had ended";
    auto press = Last(other, c.press);
    ASSERT_TRUE(press);
    if (c.hit == HTCLIENT) {
      // Client coordinates: screen 350 less the window's left edge 300 gives 50.
      EXPECT_EQ(GET_X_LPARAM(press->lParam), 50);
      EXPECT_EQ(press->wParam, static_cast<WPARAM>(MK_LBUTTON));
    } else {
      // A non-client press carries the hit-test code in wParam where a client press carries the
      // key flags.
      EXPECT_EQ(press->wParam, static_cast<WPARAM>(HTCAPTION));
      EXPECT_EQ(GET_X_LPARAM(press->lParam), 350); // screen coordinates
    }
    // The press outside the active window activates the window it now goes to.
    EXPECT_TRUE(Last(other, WM_MOUSEACTIVATE));
    EXPECT_EQ(GetActiveWindow(), other);
    InjectMouse(150, 150, MouseEvent::Move); // leaves the pointer elsewhere for the next case
    Pump();
    // The next case creates its window on the same rectangle, so this one has to go first along
    // with its hit-test answer.
    DestroyWindow(other);
    Pump();
  }
}

// Two cases behind the capture's end (Escape, not handled yet when the pointer messages are read):
// moves that coalesced while the capture held the mouse, and a release behind a press that the
// window now under the pointer eats: neither reaches the window whose capture has ended.
TEST_F(InputTest, PointerMessagesBehindAnEndedCaptureGoWhereThePointerIs)
{
  HWND holder = Make(WS_POPUP | WS_VISIBLE, {100, 100, 200, 200}, nullptr, 0,
                     [](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                       if (msg == WM_KEYDOWN && wParam == VK_ESCAPE)
                         ReleaseCapture();
                       return std::nullopt;
                     });
  struct Case {
    const char* what;
    bool eatsPress;
    // The first number of a pair serves as both x and y when the event is injected, so 350 stands
    // for the point (350, 350).
    std::vector<std::pair<int, MouseEvent>> input;
    UINT expected; // what the window under the pointer gets last
  };
  const Case cases[] = {
      {"coalesced moves", false, {{350, MouseEvent::Move}, {360, MouseEvent::Move}}, WM_MOUSEMOVE},
      {"a release behind an eaten press", true, {{350, MouseEvent::LeftDown}, {350, MouseEvent::LeftUp}},
       WM_LBUTTONUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool eats = c.eatsPress;
    HWND other = Make(WS_POPUP | WS_VISIBLE, {300, 300, 400, 400}, nullptr, 0,
                      [eats](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                        // With this answer the window is activated but the press is discarded. The
                        // release behind it is still due, and it must come here and not go to the
                        // former capture holder.
                        if (msg == WM_MOUSEACTIVATE && eats)
                          return MA_ACTIVATEANDEAT;
                        return std::nullopt;
                      });
    Pump();
    SetActiveWindow(holder);
    SetFocus(holder);
    SetCapture(holder);
    Pump();
    ClearLog();
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    for (const auto& [at, event] : c.input)
      InjectMouse(at, at, event);
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Seq(holder, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}).empty())
        << "a pointer message went to the capture that had ended";
    const auto last = Last(other, c.expected);
    ASSERT_TRUE(last);
    // The last injected position counts: for the moves 360 - 300 = 60, for the release 350 - 300 =
    // 50. The moves may be merged, so the test does not count them.
    EXPECT_EQ(GET_X_LPARAM(last->lParam), c.input.back().first - 300); // client coordinates
    if (eats) {
      EXPECT_FALSE(Last(other, WM_LBUTTONDOWN)) << "the eaten press was delivered";
    }
    InjectMouse(150, 150, MouseEvent::Move); // leaves the pointer elsewhere for the next case
    Pump();
    DestroyWindow(other);
    Pump();
  }
}

// Four children cover a strip of 100 pixels each on top, and each is passed over for a different
// reason. The click in the middle of a strip must fall through to the parent exactly once.
TEST_F(InputTest, RoutingSkipsHiddenDisabledAndTransparentWindows)
{
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 400, 100});
  HWND hidden = Make(WS_CHILD, {0, 0, 100, 100}, top);
  HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, {100, 0, 200, 100}, top);
  HWND transparent = Make(WS_CHILD | WS_VISIBLE, {200, 0, 300, 100}, top, WS_EX_TRANSPARENT);
  HWND passThrough = Make(WS_CHILD | WS_VISIBLE, {300, 0, 400, 100}, top, 0,
                          [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                            // HTTRANSPARENT tells the system to go on looking below this window,
                            // which here leads to the parent.
                            if (msg == WM_NCHITTEST)
                              return HTTRANSPARENT;
                            return std::nullopt;
                          });
  Pump();
  struct Case {
    int x;
    HWND skipped;
  };
  for (const Case& c :
       {Case{50, hidden}, Case{150, disabled}, Case{250, transparent}, Case{350, passThrough}}) {
    ClearLog();
    InjectClick(c.x, 50);
    Pump();
    EXPECT_TRUE(Seq(c.skipped, {WM_LBUTTONDOWN}).empty()) << c.x;
    // The click points are 100 pixels apart, too far for a double click, so the parent gets a
    // plain WM_LBUTTONDOWN for each of them.
    EXPECT_EQ(Seq(top, {WM_LBUTTONDOWN}).size(), 1u) << c.x;
  }
}

// Two popups share one rectangle and the later one lies on top. Its elliptic region cuts off the
// corners, so a click there must reach the window below.
TEST_F(InputTest, WindowRegionDecidesWhoGetsTheClick)
{
  HWND under = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND round = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  // After a successful call the system owns the region, so the test must not delete it.
  SetWindowRgn(round, CreateEllipticRgn(0, 0, 200, 200), FALSE);
  Pump();
  ClearLog();
  InjectClick(100, 100);
  // From the centre (100, 100) the point is 95 pixels away on each axis, about 134 in all, which
  // is more than the radius of 100.
  InjectClick(5, 5); // the corner is outside the ellipse
  Pump();
  EXPECT_EQ(Seq(under, {WM_LBUTTONDOWN}).size(), 1u);
  EXPECT_EQ(Seq(round, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTimeAndDistance)
{
  HWND dbl = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND plain = Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100}, nullptr, 0, {}, kPlainClass);
  Pump();
  struct Case {
    HWND w;
    int x1, x2;
    UINT ms;
    bool expectDouble;
  };
  const Case cases[] = {
      {dbl, 50, 51, 500, true},     // close in time and place
      {dbl, 50, 60, 500, false},    // too far apart
      {dbl, 50, 50, 1, false},      // too slow for a 1 ms double-click time
      {plain, 250, 250, 500, false} // the class does not want double clicks
  };
  for (const Case& c : cases) {
    SetDoubleClickTime(c.ms);
    // Forgets the last press of the previous case, which could otherwise pair with the first press
    // of this one and turn it into a double click.
    platform::gui::ResetInputState();
    InjectClick(c.x1, 50);
    Pump();
    // Sleeping 20 ms puts the second press well past the 1 ms limit. The other cases inject the
    // second click at once, far inside 500 ms.
    if (c.ms == 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ClearLog();
    InjectClick(c.x2, 50);
    Pump();
    // The log was cleared after the first click, so it describes the second press alone. A double
    // click replaces the button-down message and does not add to it, so exactly one of the two
    // counts is 1.
    EXPECT_EQ(Seq(c.w, {WM_LBUTTONDBLCLK}).size(), c.expectDouble ? 1u : 0u) << c.x2 << " " << c.ms;
    EXPECT_EQ(Seq(c.w, {WM_LBUTTONDOWN}).size(), c.expectDouble ? 0u : 1u) << c.x2 << " " << c.ms;
  }
}

// The key's target must be chosen when the key is taken from the queue. If it were fixed when the
// input is read, the key would go to e1, which still has the focus at that moment.
TEST_F(InputTest, KeysAfterAClickGoToTheWindowTheClickFocusedThoughBothCameInOneBatch)
{
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 300});
  HWND e1 = Make(WS_CHILD | WS_VISIBLE, {10, 10, 60, 40}, top, 0, TakeFocusOnClick);
  HWND e2 = Make(WS_CHILD | WS_VISIBLE, {10, 60, 60, 90}, top, 0, TakeFocusOnClick);
  Pump();
  SetFocus(e1);
  Pump();
  POINT p2{20, 70};
  ClientToScreen(top, &p2);
  ClearLog();
  // A slow program reads the click and the keys typed after it before it handles the click.
  InjectClick(p2.x, p2.y);
  InjectKey('X', true);
  InjectKey('X', false);
  Pump();
  EXPECT_EQ(GetFocus(), e2);
  EXPECT_FALSE(Last(e1, WM_KEYDOWN)) << "the key went to the window focused before the click";
  ASSERT_TRUE(Last(e2, WM_KEYDOWN));
  EXPECT_EQ(Last(e2, WM_KEYDOWN)->wParam, static_cast<WPARAM>('X'));
}

// Shift is held for two A presses and released before B, which shows both the translation to
// characters and the state bits in lParam.
TEST_F(InputTest, KeyMessagesCarryStateBitsAndTranslateToCharacters)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  SetFocus(w);
  Pump();
  ClearLog();
  InjectKey(VK_SHIFT, true);
  InjectKey('A', true);
  InjectKey('A', true); // auto-repeat
  InjectKey('A', false);
  InjectKey(VK_SHIFT, false);
  InjectKey('B', true);
  InjectKey('B', false);
  // Checked before the queue is pumped: the asynchronous state follows the injected input and not
  // the messages. A value that is not negative means the key is up.
  EXPECT_GE(GetAsyncKeyState('A'), 0); // released already
  Pump();
  std::vector<Rec> keys;
  {
    // The log is shared, so it is read under its lock, and the records are copied out for the
    // checks below.
    std::lock_guard<std::mutex> lock(LogLock());
    for (const Rec& r : Log())
      if (r.hwnd == w && (r.msg == WM_KEYDOWN || r.msg == WM_KEYUP || r.msg == WM_CHAR))
        keys.push_back(r);
  }
  // The ten records are: 0 Shift down, 1 A down, 2 character, 3 A down again, 4 character, 5 A up,
  // 6 Shift up, 7 B down, 8 character, 9 B up. The indexes below rely on this order.
  ASSERT_EQ(keys.size(), 10u);
  // Keeps the top two bits of lParam: bit 30 tells whether the key was down before, bit 31 is set
  // for a release. A first press has neither, a repeat has bit 30, and a release has both.
  auto bits = [](LPARAM lp) { return static_cast<DWORD>(lp) & 0xC0000000u; };
  EXPECT_EQ(keys[0].msg, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_SHIFT));
  EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(bits(keys[1].lParam), 0u);
  EXPECT_EQ(keys[2].msg, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>(L'A'));
  EXPECT_EQ(bits(keys[3].lParam), 0x40000000u); // repeat: it was down before
  EXPECT_EQ(keys[5].msg, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(bits(keys[5].lParam), 0xC0000000u);
  EXPECT_EQ(keys[8].msg, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(keys[8].wParam, static_cast<WPARAM>(L'b'));
  EXPECT_EQ((static_cast<DWORD>(keys[1].lParam) >> 16) & 0xFF, 0x1Eu); // scan code of A
}

// GetKeyState changes as messages are taken from the queue, while GetAsyncKeyState changes with
// the input itself. The two are compared on either side of the pump.
TEST_F(InputTest, KeyStateFollowsRetrievedMessages)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0,
                [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                  if (msg == WM_LBUTTONDOWN)
                    return GetKeyState(VK_CONTROL) < 0 ? 1 : 0;
                  return std::nullopt;
                });
  SetFocus(w);
  Pump();
  ClearLog();
  keybd_event(VK_CONTROL, 0, 0, 0);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0); // not retrieved yet
  InjectClick(50, 50);
  Pump();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  // Control was queued ahead of the click, so it already counts as down when the button message is
  // made, and its flag joins that of the button.
  EXPECT_EQ(Last(w, WM_LBUTTONDOWN)->wParam, static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL));
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  Pump();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // Caps lock toggles on each press.
  const SHORT before = GetKeyState(VK_CAPITAL) & 1;
  platform::gui::InjectKeyPress(VK_CAPITAL);
  Pump();
  // The low bit of GetKeyState is the toggle state. The test compares it with the value read
  // before, so it does not matter whether Caps Lock was on at the start.
  EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, before);
}

TEST_F(InputTest, AltMakesSystemKeysAndAltF4Closes)
{
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  SetFocus(w);
  Pump();
  ClearLog();
  InjectKey(VK_MENU, true);
  InjectKey(VK_F4, true);
  InjectKey(VK_F4, false);
  InjectKey(VK_MENU, false);
  Pump();
  // Default handling of Alt+F4 asks the window to close, and default handling of WM_CLOSE destroys
  // it. The log still answers for the old handle afterwards.
  EXPECT_FALSE(IsWindow(w));
  auto seq = Seq(w, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_CLOSE, WM_DESTROY});
  ASSERT_GE(seq.size(), 4u);
  // The first two entries are the Alt key itself and then F4: with Alt down both arrive as system
  // keys and not as WM_KEYDOWN.
  EXPECT_EQ(seq[0], static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(seq[1], static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(seq[2], static_cast<UINT>(WM_CLOSE));
}

TEST_F(InputTest, CaptionDragMovesAndCloseBoxCloses)
{
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 300, 250});
  Pump();
  // Halfway down the caption: the window's top edge at 100, plus the frame, plus half the caption
  // height. Using the metrics keeps the point right for other frame sizes.
  const int captionY = 100 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(150, captionY)), HTCAPTION);
  InjectMouse(150, captionY, MouseEvent::Move);
  InjectMouse(150, captionY, MouseEvent::LeftDown);
  Pump();
  InjectMouse(180, captionY + 40, MouseEvent::Move);
  InjectMouse(180, captionY + 40, MouseEvent::LeftUp);
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  // The drag goes from x 150 to 180 and 40 pixels down, so the corner moves from (100, 100) to
  // (130, 140) while the size stays the same.
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right - r.left, 200);
  // Border drag resizes.
  const int rightEdge = r.right - 2, midY = (r.top + r.bottom) / 2;
  // The point lies 2 pixels inside the right edge, at mid-height, away from the corners that would
  // resize in two directions.
  EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(rightEdge, midY)), HTRIGHT);
  InjectMouse(rightEdge, midY, MouseEvent::LeftDown);
  Pump();
  InjectMouse(rightEdge + 50, midY, MouseEvent::Move);
  InjectMouse(rightEdge + 50, midY, MouseEvent::LeftUp);
  Pump();
  GetWindowRect(w, &r);
  // The pointer moved 50 pixels to the right, so the width grows from 200 to 250.
  EXPECT_EQ(r.right - r.left, 250);
  // The close box closes on release over it.
  POINT close{r.right - GetSystemMetrics(SM_CXFRAME) - 8, r.top + GetSystemMetrics(SM_CYFRAME) + 8};
  ASSERT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
  ClearLog();
  InjectClick(close.x, close.y);
  Pump();
  // The close box does not destroy the window directly. It issues a system command, whose default
  // handling sends WM_CLOSE, which in turn leads to the destruction.
  EXPECT_EQ(Seq(w, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(InputTest, MouseLeaveIsPostedWhenThePointerGoes)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  // The pointer has to be inside before tracking is requested, because a request for a window the
  // pointer is not over yields the leave message at once.
  InjectMouse(50, 50);
  Pump();
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, w, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&t));
  InjectMouse(60, 50);
  Pump();
  EXPECT_TRUE(Seq(w, {WM_MOUSELEAVE}).empty());
  InjectMouse(250, 50);
  Pump();
  EXPECT_EQ(Seq(w, {WM_MOUSELEAVE}).size(), 1u);
  // Enters and leaves again without a new request. The log is not cleared in this test, so the
  // count must stay at the 1 reached before.
  InjectMouse(50, 50);
  InjectMouse(250, 50);
  Pump();
  EXPECT_EQ(Seq(w, {WM_MOUSELEAVE}).size(), 1u); // tracking ends with the message
}

TEST_F(InputTest, WheelGoesToFocusAndBubblesToParents)
{
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top);
  SetFocus(child);
  Pump();
  ClearLog();
  // The wheel turns at (150, 150), outside the child's 50 by 50 area, so the child can receive it
  // through the focus but not through the pointer position.
  platform::gui::InjectWheel(150, 150, -WHEEL_DELTA);
  Pump();
  auto atChild = Last(child, WM_MOUSEWHEEL);
  ASSERT_TRUE(atChild);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(atChild->wParam), -WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(atChild->lParam), 150); // screen coordinates
  EXPECT_TRUE(Last(top, WM_MOUSEWHEEL));         // DefWindowProc passes it up
}

// Input from SendInput and keybd_event must give the same messages and pointer position as the
// injection helpers used elsewhere.
TEST_F(InputTest, SendInputAndMouseEventUseTheSamePath)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, 0, TakeFocusOnClick);
  Pump();
  ClearLog();
  INPUT in[3]{};
  in[0].type = INPUT_MOUSE;
  // Absolute coordinates spread 65536 units over the screen: 65536 / 8 = 8192, and on an 800-pixel
  // width 8192 * 800 / 65536 = 100.
  in[0].mi.dx = 65536 / 8;                 // x = screen width / 8 = 100
  // The division rounds up to 10923, and 10923 * 600 / 65536 is just over 100. Rounded down, 10922
  // would map to 99.99 and be cut to 99.
  in[0].mi.dy = (100 * 65536 + 599) / 600; // y = 100 on a 600-pixel screen
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  in[1].type = INPUT_MOUSE;
  // Without a move flag the zero coordinates are ignored, so the release happens where the press
  // left the pointer.
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  in[2].type = INPUT_KEYBOARD;
  in[2].ki.wVk = 'Q';
  EXPECT_EQ(SendInput(3, in, sizeof(INPUT)), 3u);
  Pump();
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 100);
  EXPECT_EQ(Seq(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR}));
  // The batch above held the press of Q alone. Its release comes separately and also leaves the
  // key up for later.
  keybd_event('Q', 0, KEYEVENTF_KEYUP, 0);
  Pump();
  EXPECT_EQ(Seq(w, {WM_KEYUP}).size(), 1u);
}

// A modal dialog's situation: the owner is disabled while its popup is enabled. Clicking the owner
// must activate the popup, beep once and deliver no press to the owner.
TEST_F(InputTest, DisabledOwnerBringsItsEnabledPopupUp)
{
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 300});
  HWND popup = Make(WS_POPUP | WS_VISIBLE, {400, 0, 500, 100}, owner);
  HWND other = Make(WS_POPUP | WS_VISIBLE, {600, 0, 700, 100});
  EnableWindow(owner, FALSE);
  // Activation starts on an unrelated window, so finding the popup active afterwards proves that
  // the click moved it there.
  SetActiveWindow(other);
  Pump();
  int beeps = 0;
  platform::gui::SetBeepHandler([&](UINT) { ++beeps; });
  ClearLog();
  InjectClick(100, 100);
  Pump();
  // The handler refers to a local variable, so it is removed before that variable goes out of
  // scope.
  platform::gui::SetBeepHandler({});
  EXPECT_TRUE(Seq(owner, {WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_EQ(beeps, 1);
}

// The window starts 300 wide and allows widths from 250 to 320. One drag goes past both limits,
// and the width must stop at each.
TEST_F(InputTest, BorderDragKeepsTheSizeLimitsTheWindowGives)
{
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300}, nullptr, 0,
                [](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
                  if (msg != WM_GETMINMAXINFO)
                    return std::nullopt;
                  auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
                  // The system passes a structure to be filled in place, and these track sizes
                  // limit dragging. Width comes first, then height.
                  mmi->ptMinTrackSize = POINT{250, 150};
                  mmi->ptMaxTrackSize = POINT{320, 400};
                  return 0;
                });
  Pump();
  const int edge = 400 - 2, midY = 200;
  ASSERT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(edge, midY)), HTRIGHT);
  InjectMouse(edge, midY, MouseEvent::LeftDown);
  // Without the limit the width would be 300 - 200 = 100, so it stops at 250. The later move to
  // the other side asks for 300 + 200 = 500 and stops at 320.
  InjectMouse(edge - 200, midY, MouseEvent::Move); // narrower than allowed
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 250);
  InjectMouse(edge + 200, midY, MouseEvent::Move); // wider than allowed
  InjectMouse(edge + 200, midY, MouseEvent::LeftUp);
  Pump();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 320);
  // Dragging the right border must leave the left edge alone, even where the width is held back by
  // a limit.
  EXPECT_EQ(r.left, 100);
  // Both moves belong to a single drag, so one pair of messages encloses them.
  EXPECT_EQ(Seq(w, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
}

TEST_F(InputTest, HoverComesOnceAfterThePointerRests)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  InjectMouse(40, 30);
  Pump();
  ClearLog();
  TRACKMOUSEEVENT t{sizeof t, TME_HOVER, w, 40};
  ASSERT_TRUE(TrackMouseEvent(&t));
  InjectMouse(41, 30); // within the hover rectangle: the wait goes on
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Waits in short steps and pumps in between, so the hover is noticed soon after its 40 ms. The
  // two-second limit keeps a missing message from hanging the test.
  while (Seq(w, {WM_MOUSEHOVER}).empty() && std::chrono::steady_clock::now() < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
  }
  auto hover = Last(w, WM_MOUSEHOVER);
  ASSERT_TRUE(hover);
  // The message reports x 40, where the tracking started, and not 41, where the small move took
  // the pointer.
  EXPECT_EQ(GET_X_LPARAM(hover->lParam), 40);
  EXPECT_EQ(GET_Y_LPARAM(hover->lParam), 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  InjectMouse(60, 60);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  Pump();
  EXPECT_EQ(Seq(w, {WM_MOUSEHOVER}).size(), 1u); // the tracking ended with the message
  // Leaving the window before the time is up cancels it.
  ASSERT_TRUE(TrackMouseEvent(&t));
  // The same request was armed again with the pointer inside. This move goes to the second window,
  // and the sleep of 80 ms then outlasts the 40 ms hover time without adding a message.
  InjectMouse(250, 50);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  Pump();
  EXPECT_EQ(Seq(w, {WM_MOUSEHOVER}).size(), 1u);
}

// DragDetect reads the queued input itself, so the move and the release are injected before it is
// called. Moving 10 pixels counts as a drag, while 1 pixel followed by the release is a click.
TEST_F(InputTest, DragDetectTellsADragFromAClick)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  Pump();
  struct Case {
    int toX;
    bool drag;
  };
  for (const Case& c : {Case{60, true}, Case{51, false}}) {
    platform::gui::ResetInputState(); // no double click of the two presses
    InjectMouse(50, 50, MouseEvent::LeftDown);
    InjectMouse(c.toX, 50, MouseEvent::Move);
    InjectMouse(c.toX, 50, MouseEvent::LeftUp);
    MSG m{};
    // Dispatches whatever comes before the press and stops with the press in m, removed but not
    // dispatched. If the queue runs dry first, the assertion below fails.
    while (PeekMessageW(&m, w, 0, 0, PM_REMOVE) && m.message != WM_LBUTTONDOWN)
      DispatchMessageW(&m);
    ASSERT_EQ(m.message, static_cast<UINT>(WM_LBUTTONDOWN)) << c.toX;
    EXPECT_EQ(DragDetect(w, m.pt), c.drag ? TRUE : FALSE) << c.toX;
    // DragDetect holds the capture while it watches the mouse and has to give it back on either
    // outcome.
    EXPECT_EQ(GetCapture(), nullptr);
    Pump();
  }
}

TEST_F(InputTest, ProgramActivationIsAnnouncedToEveryTopLevelWindow)
{
  HWND a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  // Created without WS_VISIBLE: a hidden top-level window must hear the announcement too.
  HWND b = Make(WS_POPUP, {100, 0, 150, 50});
  // No window of the program may be active at the start, or activating a would be a change within
  // the program and bring no WM_ACTIVATEAPP.
  SetActiveWindow(nullptr);
  Pump();
  ClearLog();
  SetActiveWindow(a);
  // Read without a pump, since activation messages are sent directly to the window procedures and
  // are logged before SetActiveWindow returns.
  auto onA = Last(a, WM_ACTIVATEAPP);
  auto onB = Last(b, WM_ACTIVATEAPP);
  ASSERT_TRUE(onA && onB);
  EXPECT_EQ(onA->wParam, static_cast<WPARAM>(TRUE));
  // WM_ACTIVATEAPP comes before the window's own activation.
  EXPECT_EQ(Seq(a, {WM_ACTIVATEAPP, WM_ACTIVATE}), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE}));
  ClearLog();
  SetActiveWindow(nullptr);
  ASSERT_TRUE(Last(b, WM_ACTIVATEAPP));
  EXPECT_EQ(Last(b, WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(FALSE));
}

// SwapMouseButton returns the setting that was in force before the call. The second TRUE therefore
// returns true although it changes nothing, and the FALSE after it does so as well.
TEST_F(InputTest, SwappedButtonsAreWhatTheSystemMetricReportsUntilTheInputStateIsReset)
{
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);
  EXPECT_FALSE(SwapMouseButton(TRUE)) << "the buttons were not swapped before";
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 1);
  EXPECT_TRUE(SwapMouseButton(TRUE));
  EXPECT_TRUE(SwapMouseButton(FALSE));
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);
  // Left swapped on purpose, so that the reset has something to undo.
  SwapMouseButton(TRUE);
  platform::gui::ResetInputState();
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0) << "a test's swap does not reach the next test";
}
