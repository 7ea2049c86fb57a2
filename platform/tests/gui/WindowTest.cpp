// Windows: classes, creation and destruction order, geometry, z-order, window data, text,
// painting and composition.
#include "WindowTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Region.h"

#include <cairo.h>
#include <mutex>

using namespace wmtest;

namespace {

// Exercises the window manager through its Win32 calls and checks the results as handles, return
// values, logged messages and pixels. Tests create windows with the fixture's Make, whose optional
// handler may answer a message or return std::nullopt to leave it to the default path. Message
// order is then read back with Seq, Trace and Last, and tests that count messages call ClearLog
// first because the log accumulates. Painting tests run Pump before they look at pixels, since
// WM_PAINT arrives only through the message queue. The helpers here read one window's own buffer
// or the composed screen, both in the form Rgb produces.
class WindowTest : public WindowFixture {
protected:
  // The pixel (0x00RRGGBB) of a top-level window's buffer at window coordinates.
  static std::uint32_t BufferPixel(HWND top, int x, int y)
  {
    cairo_surface_t* s = platform::gui::WindowBuffer(top);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // The stride is in bytes, so the row offset is added before the cast, and x then counts
    // four-byte pixels. The mask drops the top byte, which is not part of the colour. The caller
    // must pass coordinates inside the surface.
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
  }
  static std::uint32_t ScreenPixel(int x, int y)
  {
    // Composes anew on every read, so a z-order or visibility change made just before shows up
    // without another Pump.
    platform::gui::ComposeScreen();
    cairo_surface_t* s = platform::gui::ScreenSurface();
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
  }
  // COLORREF keeps red in the low byte while the surfaces keep it in the third, so RGB(255, 0, 0),
  // which is 0x0000FF, becomes 0xFF0000.
  static std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
};

// Paints the client area in one colour.
Handler FillWith(COLORREF colour)
{
  // The colour is captured by value, so a handler keeps its colour even if the caller's variable
  // changes later.
  return [colour](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_PAINT)
      return std::nullopt;
    PAINTSTRUCT ps;
    // BeginPaint validates the window and clips the DC to the update region. Without it WM_PAINT
    // would keep coming, and the clipping test relies on the fill below touching only the invalid
    // part.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    // The brush was passed to FillRect and never selected into the DC, so it can be deleted before
    // EndPaint.
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  };
}

} // namespace

TEST_F(WindowTest, ClassRegistrationRules)
{
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"VelmoraTestClassRules";
  ASSERT_NE(RegisterClassW(&wc), 0);
  // A second registration under the same name must fail and leave the first in place, which the
  // lookup below confirms.
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  WNDCLASSW back{};
  EXPECT_TRUE(GetClassInfoW(nullptr, L"velmoratestclassrules", &back)); // names are case-blind
  EXPECT_EQ(back.lpfnWndProc, &DefWindowProcW);
  // Created directly because it needs this class. While the window lives, the class cannot be
  // unregistered; once it is destroyed, the same call succeeds.
  HWND w = CreateWindowExW(0, L"VELMORATESTCLASSRULES", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(UnregisterClassW(L"VelmoraTestClassRules", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassW(L"VelmoraTestClassRules", nullptr));
  // Once the class is gone its name no longer resolves, so creation fails with a class error.
  EXPECT_EQ(CreateWindowExW(0, L"VelmoraTestClassRules", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, CreationMessagesComeInOrder)
{
  // Rectangles are left, top, right, bottom, so this window is 100 wide and 50 high at (10, 20).
  HWND w = Make(WS_POPUP | WS_VISIBLE, {10, 20, 110, 70});
  ASSERT_NE(w, nullptr);
  // Seq picks out the listed messages for one window, so others that arrive in between do not
  // disturb the comparison.
  const auto seq = Seq(w, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE});
  const std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE};
  EXPECT_EQ(seq, expected);
  auto size = Last(w, WM_SIZE);
  ASSERT_TRUE(size);
  // WM_SIZE carries the client size, width in the low word and height in the high word. A bare
  // popup has no frame, so this equals the window size.
  EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(size->lParam)), 100);
  EXPECT_EQ(HIWORD(static_cast<DWORD_PTR>(size->lParam)), 50);
}

TEST_F(WindowTest, CreateReturningMinusOneAborts)
{
  HWND seen = nullptr;
  HWND w = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, 0,
                [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                  if (msg == WM_CREATE) {
                    // Make returns null here, so the handle has to be saved from inside the
                    // handler to check what became of the window.
                    seen = h;
                    return -1;
                  }
                  return std::nullopt;
                });
  EXPECT_EQ(w, nullptr);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  // The half-made window still gets its destruction messages, so a handler can release what it set
  // up before the failure. The log can be queried by handle even after the window is gone.
  EXPECT_EQ(Seq(seen, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, DestroyOrderParentsFirstThenChildrenFirst)
{
  HWND top = Make(WS_OVERLAPPEDWINDOW, {0, 0, 300, 300});
  HWND a = Make(WS_CHILD, {0, 0, 50, 50}, top);
  HWND a1 = Make(WS_CHILD, {0, 0, 10, 10}, a);
  HWND b = Make(WS_CHILD, {60, 0, 110, 50}, top);
  // For a popup the parent argument sets an owner, so this window is not in top's child list but
  // is still destroyed with it.
  HWND owned = Make(WS_POPUP, {0, 0, 20, 20}, top);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  ClearLog();
  ASSERT_TRUE(DestroyWindow(top));
  const auto trace = Trace({WM_DESTROY, WM_NCDESTROY});
  // The owned popup is finished completely before top hears anything. WM_DESTROY then runs
  // downwards (top, a, a1, b), so a parent still has its children when it gets it, and
  // WM_NCDESTROY runs upwards (a1, a, b, top), so a parent's last message follows those of its
  // children.
  const std::vector<std::pair<HWND, UINT>> expected{
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY}, {a, WM_DESTROY},   {a1, WM_DESTROY},
      {b, WM_DESTROY},     {a1, WM_NCDESTROY},    {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(trace, expected);
  for (HWND h : {top, a, a1, b, owned})
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, ChildStyleNeedsAParent)
{
  EXPECT_EQ(Make(WS_CHILD, {0, 0, 10, 10}), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

TEST_F(WindowTest, ClientAreaMatchesAdjustWindowRect)
{
  struct Case {
    DWORD style;
    DWORD ex;
  };
  // The cases vary border, caption, sizing frame and extended edges, since each changes the frame
  // thickness that both calculations must agree on.
  const Case cases[] = {
      {WS_POPUP, 0},
      {WS_POPUP | WS_BORDER, 0},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0},
      {WS_OVERLAPPEDWINDOW, 0},
      {WS_POPUP | WS_DLGFRAME, WS_EX_DLGMODALFRAME},
      {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE},
      {WS_POPUP | WS_BORDER, WS_EX_STATICEDGE},
  };
  for (const Case& c : cases) {
    HWND w = Make(c.style, {50, 60, 350, 260}, nullptr, c.ex);
    ASSERT_NE(w, nullptr);
    RECT client, window;
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // The client rectangle starts at (0, 0), so its right and bottom are its width and height.
    // Adding them to the mapped origin gives the client area on the screen, which
    // AdjustWindowRectEx must grow back to the window rectangle.
    RECT adjusted{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    // The styles are read back from the window rather than taken from the case, so bits that
    // creation may have added or dropped are counted too.
    AdjustWindowRectEx(&adjusted, static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE)));
    EXPECT_TRUE(EqualRect(&adjusted, &window)) << "style " << std::hex << c.style << " ex " << c.ex;
    DestroyWindow(w);
  }
  // The loop only shows that two calculations agree. This pins the result to the system metrics:
  // with the client at (0, 0), the frame extends to negative coordinates.
  RECT r{0, 0, 100, 100};
  AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, 0);
  EXPECT_EQ(r.top, -(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME)));
  EXPECT_EQ(r.left, -GetSystemMetrics(SM_CXDLGFRAME));
}

TEST_F(WindowTest, CoordinatesMapThroughNestedChildren)
{
  HWND top = Make(WS_POPUP | WS_BORDER, {100, 50, 400, 350});
  HWND child = Make(WS_CHILD | WS_BORDER, {10, 20, 110, 120}, top);
  HWND inner = Make(WS_CHILD, {5, 6, 25, 26}, child);
  POINT p{1, 2};
  ClientToScreen(inner, &p);
  // top client at (101, 51); child window at +10,+20, its client one more; inner at +5,+6.
  EXPECT_EQ(p.x, 101 + 10 + 1 + 5 + 1);
  EXPECT_EQ(p.y, 51 + 20 + 1 + 6 + 2);
  // Mapping back must undo the first step exactly and return the starting point (1, 2).
  ScreenToClient(inner, &p);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  POINT q{0, 0};
  // The result is relative to top's client area, so top's own border and screen position drop out
  // and only the child's offset, its border and inner's offset remain.
  MapWindowPoints(inner, top, &q, 1);
  EXPECT_EQ(q.x, 10 + 1 + 5);
  EXPECT_EQ(q.y, 20 + 1 + 6);
  RECT wr;
  GetWindowRect(inner, &wr);
  // 11 is the child's offset of 10 plus its one-pixel border.
  EXPECT_EQ(wr.left, 101 + 11 + 5);
  EXPECT_EQ(wr.right - wr.left, 20);
  // The child covers (10, 20) to (110, 120) in top's client area and is found although it was
  // created without WS_VISIBLE. A point that hits no child yields the parent itself, and one
  // outside the client area yields null.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), child);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{200, 200}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-5, 0}), nullptr);
}

TEST_F(WindowTest, ZOrderBandsOwnersAndChildren)
{
  HWND a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  HWND b = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  HWND topmost = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr, WS_EX_TOPMOST);
  HWND owned = Make(WS_POPUP | WS_VISIBLE, {0, 0, 20, 20}, a);
  auto order = [] {
    std::vector<HWND> v;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      v.push_back(h);
    return v;
  };
  // Compares places in a fresh front-to-back walk, so unrelated top-level windows do not matter. A
  // window absent from the walk counts as last.
  auto before = [&](HWND x, HWND y) {
    auto v = order();
    return std::find(v.begin(), v.end(), x) < std::find(v.begin(), v.end(), y);
  };
  // The topmost window comes first even though the owned popup was created after it.
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  // Raising the owner must carry its owned window along, or the popup would end up behind it.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(before(topmost, a)); // a plain window stays below the topmost band
  EXPECT_TRUE(before(owned, a));   // an owned window stays above its owner
  EXPECT_TRUE(before(a, b));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(before(b, a));
  // Leaving the band must also clear WS_EX_TOPMOST, so the style and the real position stay in
  // step.
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLongW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // b is now the only one of these windows in the topmost band, so it leads the whole order.
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  // Children list in creation order: the first created is GW_CHILD.
  HWND c1 = Make(WS_CHILD, {0, 0, 5, 5}, b);
  HWND c2 = Make(WS_CHILD, {0, 0, 5, 5}, b);
  EXPECT_EQ(GetWindow(b, GW_CHILD), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
  EXPECT_EQ(GetWindow(c2, GW_HWNDPREV), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDLAST), c2);
}

TEST_F(WindowTest, TreeQueries)
{
  HWND top = Make(WS_OVERLAPPEDWINDOW, {0, 0, 200, 200});
  HWND child = Make(WS_CHILD, {0, 0, 50, 50}, top, 0, {}, kClass, 1001);
  HWND grand = Make(WS_CHILD, {0, 0, 10, 10}, child, 0, {}, kClass, 1002);
  // The owner is asked for as a child window, but ownership is resolved to that child's top-level
  // window, as the check below shows.
  HWND popup = Make(WS_POPUP, {0, 0, 10, 10}, child);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetParent(popup), top); // a popup's owner is the top-level window
  EXPECT_TRUE(IsChild(top, grand));
  EXPECT_FALSE(IsChild(grand, top));
  EXPECT_EQ(GetAncestor(grand, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetDlgItem(top, 1001), child);
  EXPECT_EQ(GetDlgItem(top, 1002), nullptr); // direct children only
  EXPECT_EQ(GetDlgCtrlID(grand), 1002);
  std::vector<HWND> all;
  // The enumeration goes down to grandchildren, unlike GetDlgItem, and leaves out the popup, which
  // is owned and not a child. The callback cannot capture, so the vector travels through the
  // LPARAM.
  EnumChildWindows(
      top,
      [](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  EXPECT_EQ(all, (std::vector<HWND>{child, grand}));
  SetWindowTextW(top, L"Unique Velmora Caption");
  EXPECT_EQ(FindWindowW(nullptr, L"Unique Velmora Caption"), top);
  EXPECT_EQ(FindWindowW(L"velmoratestwindow", L"Unique Velmora Caption"), top);
  EXPECT_EQ(FindWindowExW(top, nullptr, kClass, nullptr), child);
  // SetParent returns the previous parent. The move makes grand a direct child of top, so the
  // reverse call below would close a loop and must be refused.
  EXPECT_EQ(SetParent(grand, top), child);
  EXPECT_EQ(GetParent(grand), top);
  EXPECT_EQ(SetParent(top, grand), nullptr); // no cycles
}

TEST_F(WindowTest, WindowLongsSubclassingAndExtraBytes)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  // Static because the lambda below must stay free of captures to convert to a plain WNDPROC, and
  // it can still use a static.
  static WNDPROC original = nullptr;
  original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));
  auto sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_APP)
      return 1000 + CallWindowProcW(original, h, m, wp, lp);
    return CallWindowProcW(original, h, m, wp, lp);
  };
  EXPECT_EQ(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+sub)),
            reinterpret_cast<LONG_PTR>(original));
  // The subclass adds 1000 to what the original procedure returns for WM_APP, so exactly 1000
  // shows that both ran and that the original returned 0.
  EXPECT_EQ(SendMessageW(w, WM_APP, 0, 0), 1000);
  // The return value is the previous content, so 0 shows that the extra bytes start out zeroed.
  // Offset 8 is the last place where an eight-byte value fits into 16 bytes.
  EXPECT_EQ(SetWindowLongPtrW(w, 8, 0x123456789ABLL), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, 8), 0x123456789ABLL);
  // A four-byte write at offset 0 leaves the value at offset 8 alone, and the sign must survive
  // the round trip.
  SetWindowLongW(w, 0, -5);
  EXPECT_EQ(GetWindowLongW(w, 0), -5);
  // Zero is also a valid stored value, so the last error must be cleared first to tell a failed
  // read from a real zero.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(w, 12), 0); // 12 + 8 bytes pass the 16 extra bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  SetWindowLongPtrW(w, GWLP_ID, 77);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_ID), 77);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  ClearLog();
  // Changing the style must notify the window both before and after the new value is stored.
  SetWindowLongW(w, GWL_STYLE, style | static_cast<LONG>(WS_BORDER));
  EXPECT_EQ(Seq(w, {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_BORDER);
}

TEST_F(WindowTest, TextGoesThroughMessagesAndTruncates)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  ClearLog();
  EXPECT_TRUE(SetWindowTextW(w, L"Survey"));
  EXPECT_EQ(Seq(w, {WM_SETTEXT}).size(), 1u);
  wchar_t buf[4];
  // The count includes the terminator, so four characters of space hold "Sur" and a null. The
  // returned length leaves the terminator out.
  EXPECT_EQ(GetWindowTextW(w, buf, 4), 3);
  EXPECT_STREQ(buf, L"Sur");
  // The length query reports the full text, not what fitted into the short buffer.
  EXPECT_EQ(GetWindowTextLengthW(w), 6);
  wchar_t full[16];
  EXPECT_EQ(SendMessageW(w, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(full)), 6);
  EXPECT_STREQ(full, L"Survey");
}

TEST_F(WindowTest, ShowEnableAndVisibilityChain)
{
  HWND top = Make(WS_POPUP, {0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top);
  EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
  // ShowWindow returns whether the window was visible before, not whether the call worked, so the
  // first call gives FALSE and the repeated one TRUE.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(top, SW_SHOW)); // was visible already
  ClearLog();
  // EnableWindow returns whether the window was disabled before, so FALSE here means that it had
  // been enabled.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_TRUE(EnableWindow(child, FALSE)); // already disabled: no second message
  EXPECT_EQ(Seq(child, {WM_ENABLE}).size(), 1u);
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(top));
  auto show = Last(top, WM_SHOWWINDOW);
  ASSERT_TRUE(show);
  EXPECT_EQ(show->wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(WindowTest, MoveAndSizeReportNewGeometry)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  ClearLog();
  // MoveWindow takes a width and height, not a corner: 30 + 200 gives the right edge 230, and 40 +
  // 150 the bottom edge 190.
  MoveWindow(w, 30, 40, 200, 150, TRUE);
  EXPECT_EQ(Seq(w, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  auto move = Last(w, WM_MOVE);
  // WM_MOVE reports the client origin, which equals the window origin here because the popup has
  // no frame.
  EXPECT_EQ(GET_X_LPARAM(move->lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(move->lParam), 40);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right, 230);
  EXPECT_EQ(r.bottom, 190);
  // A handler of WM_WINDOWPOSCHANGING can change the outcome.
  HWND clamp = Make(WS_POPUP, {0, 0, 100, 100}, nullptr, 0,
                    [](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
                      // lp points at the manager's own proposal, so an edit made here is what gets
                      // applied. The width of 500 below comes out as 120, while the height of 80
                      // passes unchanged.
                      if (msg == WM_WINDOWPOSCHANGING)
                        reinterpret_cast<WINDOWPOS*>(lp)->cx =
                            std::min(reinterpret_cast<WINDOWPOS*>(lp)->cx, 120);
                      return std::nullopt;
                    });
  SetWindowPos(clamp, nullptr, 0, 0, 500, 80, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(clamp, &r);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 80);
}

TEST_F(WindowTest, PaintComesOnlyWhenQueueIsEmptyAndOnlyForInvalidWindows)
{
  HWND a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0, FillWith(RGB(255, 0, 0)));
  HWND b = Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100}, nullptr, 0, FillWith(RGB(0, 0, 255)));
  HWND hidden = Make(WS_POPUP, {0, 0, 10, 10});
  // Delivers the paints caused by creation, so that only the invalidations below can produce
  // WM_PAINT.
  Pump();
  ClearLog();
  InvalidateRect(a, nullptr, TRUE);
  InvalidateRect(hidden, nullptr, TRUE);
  // Posted after the invalidation yet retrieved first, because WM_PAINT is held back until no
  // posted message is waiting.
  PostMessageW(b, WM_APP, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(m.hwnd, a);
  // Dispatching runs the fill handler, whose BeginPaint validates the window. Without this step
  // the next PeekMessageW would report WM_PAINT again.
  DispatchMessageW(&m);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)); // validated; b and the hidden window need nothing
  EXPECT_EQ(Seq(b, {WM_PAINT}).size(), 0u);
  EXPECT_EQ(Seq(hidden, {WM_PAINT}).size(), 0u);
  // UpdateWindow paints at once, and only an invalid window.
  InvalidateRect(b, nullptr, FALSE);
  UpdateWindow(b);
  UpdateWindow(a);
  EXPECT_EQ(Seq(b, {WM_PAINT}).size(), 1u);
  EXPECT_EQ(Seq(a, {WM_PAINT}).size(), 1u);
}

TEST_F(WindowTest, PaintIsClippedToTheUpdateRegion)
{
  COLORREF colour = RGB(0, 128, 0);
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0, FillWith(RGB(0, 128, 0)));
  Pump();
  EXPECT_EQ(BufferPixel(w, 50, 50), Rgb(colour));
  colour = RGB(200, 0, 0);
  // FillWith copied the first colour, so changing the variable has no effect on the window and the
  // handler itself must be replaced. The last behaviour is that of w, the only window made in this
  // test.
  m_behaviours.back()->handler = FillWith(colour);
  RECT part{10, 10, 20, 20};
  InvalidateRect(w, &part, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &part));
  // The handler fills the whole client area, yet only the invalid square may change: (15, 15)
  // takes the new colour and (50, 50) keeps the old one.
  Pump();
  EXPECT_EQ(BufferPixel(w, 15, 15), Rgb(colour));
  EXPECT_EQ(BufferPixel(w, 50, 50), Rgb(RGB(0, 128, 0)));
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(WindowTest, EraseUsesTheClassBrushAndReportsIt)
{
  // Starts as true, so the false expected below also proves that the paint handler ran. The second
  // window then has to turn it back to true.
  bool fErase = true;
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 60, 60}, nullptr, 0,
                [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                  if (msg != WM_PAINT)
                    return std::nullopt;
                  PAINTSTRUCT ps;
                  BeginPaint(h, &ps);
                  fErase = ps.fErase;
                  EndPaint(h, &ps);
                  return 0;
                });
  Pump();
  EXPECT_FALSE(fErase); // erased by DefWindowProc with the class brush
  EXPECT_EQ(BufferPixel(w, 30, 30), Rgb(GetSysColor(COLOR_WINDOW)));
  HWND plain = Make(
      WS_POPUP | WS_VISIBLE, {100, 0, 160, 60}, nullptr, 0,
      [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT)
          return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        fErase = ps.fErase;
        EndPaint(h, &ps);
        return 0;
      },
      kPlainClass);
  ASSERT_NE(plain, nullptr);
  Pump();
  EXPECT_TRUE(fErase); // no brush: the window must erase itself
}

TEST_F(WindowTest, ChildrenDrawIntoTheirTopLevelAndScreenComposesInZOrder)
{
  // The child draws into the same buffer as its parent, so WS_CLIPCHILDREN is needed to keep the
  // parent's fill off the child whatever the paint order.
  HWND back = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {100, 100, 300, 300}, nullptr, 0,
                   FillWith(RGB(255, 0, 0)));
  HWND child = Make(WS_CHILD | WS_VISIBLE, {50, 50, 100, 100}, back, 0, FillWith(RGB(0, 0, 255)));
  HWND front = Make(WS_POPUP | WS_VISIBLE, {250, 250, 350, 350}, nullptr, 0, FillWith(RGB(0, 255, 0)));
  ASSERT_NE(child, nullptr);
  Pump();
  EXPECT_EQ(BufferPixel(back, 75, 75), Rgb(RGB(0, 0, 255)));
  EXPECT_EQ(BufferPixel(back, 10, 10), Rgb(RGB(255, 0, 0)));
  // The back window starts at (100, 100), so buffer point (75, 75) inside the child appears on the
  // screen at (175, 175).
  EXPECT_EQ(ScreenPixel(175, 175), Rgb(RGB(0, 0, 255)));
  EXPECT_EQ(ScreenPixel(120, 120), Rgb(RGB(255, 0, 0)));
  EXPECT_EQ(ScreenPixel(275, 275), Rgb(RGB(0, 255, 0))); // the front window covers the back one
  // The windows overlap from 250 to 300 on both axes, so raising the back one changes the pixel at
  // 275 but not the one at 340, which lies outside it.
  SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(ScreenPixel(275, 275), Rgb(RGB(255, 0, 0)));
  EXPECT_EQ(ScreenPixel(340, 340), Rgb(RGB(0, 255, 0)));
  ShowWindow(front, SW_HIDE);
  EXPECT_EQ(ScreenPixel(340, 340), Rgb(GetSysColor(COLOR_DESKTOP)));
}

TEST_F(WindowTest, WindowRegionClipsDrawingAndComposition)
{
  HWND under = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, 0, FillWith(RGB(255, 255, 0)));
  HWND shaped = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, 0, FillWith(RGB(0, 0, 255)));
  ASSERT_NE(under, nullptr);
  // On success the system owns the region, so it is not deleted here. Its coordinates are relative
  // to the window, which match the screen because the window sits at (0, 0).
  EXPECT_EQ(SetWindowRgn(shaped, CreateRectRgn(50, 50, 150, 150), TRUE), 1);
  Pump();
  EXPECT_EQ(ScreenPixel(100, 100), Rgb(RGB(0, 0, 255)));
  EXPECT_EQ(ScreenPixel(20, 20), Rgb(RGB(255, 255, 0)));
  // Hit testing follows the region too: outside it the point falls through to the window below.
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), shaped);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), under);
  // GetWindowRgn fills an existing region rather than creating one, so an empty one is made first,
  // and it stays ours to delete.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(shaped, copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.left, 50);
  DeleteObject(copy);
}

TEST_F(WindowTest, LayeredAlphaBlendsOnTheScreen)
{
  Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0, FillWith(RGB(0, 0, 0)));
  HWND glass =
      Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, WS_EX_LAYERED, FillWith(RGB(255, 255, 255)));
  EXPECT_TRUE(SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA));
  Pump();
  const std::uint32_t p = ScreenPixel(50, 50);
  // White at alpha 128 over black gives 255 * 128 / 255 = 128. The tolerance of 2 allows for
  // rounding in the blend, and one channel is enough because the result is grey.
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 2);
  HWND plain = Make(WS_POPUP, {0, 0, 10, 10});
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA)); // needs WS_EX_LAYERED
}

TEST_F(WindowTest, CaptionIsDrawnByTheManager)
{
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 210, 160});
  Pump();
  // The window buffer includes the frame, so two pixels below the top sizing frame lies inside the
  // caption.
  const int y = GetSystemMetrics(SM_CYFRAME) + 2;
  EXPECT_EQ(BufferPixel(w, 30, y), Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
  // Showing a second window takes activation away from the first, whose caption must then be
  // redrawn in the inactive colour.
  HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {300, 10, 500, 160});
  ASSERT_NE(other, nullptr);
  Pump();
  EXPECT_EQ(BufferPixel(w, 30, y), Rgb(GetSysColor(COLOR_INACTIVECAPTION)));
}

TEST_F(WindowTest, ScrollWindowMovesPixelsAndInvalidatesTheGap)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0, FillWith(RGB(10, 20, 30)));
  Pump();
  // Draws outside WM_PAINT, so the mark exists only as pixels in the buffer. Finding it shifted
  // later proves that the scroll copied pixels and did not repaint.
  HDC dc = GetDC(w);
  RECT mark{0, 0, 10, 10};
  HBRUSH b = CreateSolidBrush(RGB(250, 0, 0));
  FillRect(dc, &mark, b);
  DeleteObject(b);
  ReleaseDC(w, dc);
  // Moves the content 20 pixels right, so the mark goes from columns 0 to 10 to columns 20 to 30.
  // The uncovered strip, 20 wide and the full 100 high, becomes the update region.
  ScrollWindowEx(w, 20, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  EXPECT_EQ(BufferPixel(w, 25, 5), Rgb(RGB(250, 0, 0)));
  RECT update;
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 20);
  EXPECT_EQ(update.bottom, 100);
}

namespace {
// A hook procedure is a plain function with no user pointer, so it shares its state with the test
// through these globals.
HHOOK g_hook = nullptr;
std::vector<std::pair<int, HWND>> g_hookCalls;
bool g_refuse = false;
// Records each creation and destruction before deciding, so a refused attempt is logged as well. A
// nonzero return refuses the operation; otherwise the call passes down the hook chain. Windows
// created while it is installed must be 40 wide to meet the check inside.
LRESULT CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
  if (code == HCBT_CREATEWND || code == HCBT_DESTROYWND) {
    g_hookCalls.emplace_back(code, reinterpret_cast<HWND>(wParam));
    if (code == HCBT_CREATEWND) {
      EXPECT_EQ(reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->cx, 40);
    }
    if (g_refuse)
      return 1;
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}
} // namespace

TEST_F(WindowTest, CbtHookSeesAndCanRefuseCreationAndDestruction)
{
  // The globals outlive a single run of the test, so they are reset before the hook is installed.
  g_hookCalls.clear();
  g_refuse = false;
  g_hook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  HWND w = Make(WS_POPUP, {0, 0, 40, 40});
  ASSERT_FALSE(g_hookCalls.empty());
  // The handle already exists when the hook is called, and it is the same one that Make returns
  // later.
  EXPECT_EQ(g_hookCalls.front(), std::make_pair(HCBT_CREATEWND, w));
  // The hook runs before the window's first message.
  {
    // The log is shared, so it is read under its lock. The inner scope releases the lock before
    // the calls below cause more logging.
    std::lock_guard<std::mutex> lock(LogLock());
    ASSERT_FALSE(Log().empty());
  }
  g_refuse = true;
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_TRUE(IsWindow(w));
  ClearLog();
  // Refusal comes before WM_NCCREATE, so the window procedure never learns of the attempt and the
  // log stays empty.
  EXPECT_EQ(Make(WS_POPUP, {0, 0, 40, 40}), nullptr);
  EXPECT_TRUE(Seq(nullptr, {WM_NCCREATE}).empty());
  // w is still alive because its destruction was refused, so refusal is switched off to let it be
  // destroyed later.
  g_refuse = false;
  EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
  EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
  EXPECT_EQ(SetWindowsHookExW(2 /* a keyboard hook */, CbtProc, nullptr, 0), nullptr);
}

TEST_F(WindowTest, UpdateRegionsAndPrintWindow)
{
  // The one-pixel border leaves a client area of exactly 100 by 100.
  HWND w = Make(WS_POPUP | WS_BORDER | WS_VISIBLE, {0, 0, 102, 102}, nullptr, 0, FillWith(RGB(0, 0, 200)));
  Pump();
  HRGN part = CreateRectRgn(0, 0, 30, 30);
  HRGN other = CreateRectRgn(60, 60, 70, 70);
  // Two separate squares cannot be described by one rectangle, so the update region must be
  // reported as complex. Validating the smaller one leaves a single rectangle, and validating
  // everything leaves none.
  CombineRgn(part, part, other, RGN_OR);
  InvalidateRgn(w, part, FALSE);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, update, FALSE), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(update, part));
  ValidateRgn(w, other);
  EXPECT_EQ(GetUpdateRgn(w, update, FALSE), SIMPLEREGION);
  ValidateRect(w, nullptr);
  EXPECT_EQ(GetUpdateRgn(w, update, FALSE), NULLREGION);
  DeleteObject(part);
  DeleteObject(other);
  DeleteObject(update);
  // PrintWindow copies the window with its frame into another DC.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Made compatible with the screen DC, because a new memory DC holds only a monochrome one-pixel
  // bitmap and would give a bitmap without colour.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 102, 102);
  HGDIOBJ old = SelectObject(mem, bmp);
  ASSERT_TRUE(PrintWindow(w, mem, 0));
  // GetPixel returns a COLORREF, so these comparisons need no conversion through Rgb.
  EXPECT_EQ(GetPixel(mem, 50, 50), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(mem, 0, 0), GetSysColor(COLOR_WINDOWFRAME)); // the border
  // Without the frame the client corner lands at (0, 0), so the pixel that held the border now
  // shows the fill.
  ASSERT_TRUE(PrintWindow(w, mem, PW_CLIENTONLY));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 200));
  // The bitmap must be selected out of the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}
