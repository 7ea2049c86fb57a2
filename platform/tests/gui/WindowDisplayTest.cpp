// The display side of the window manager: screen size and metrics, carets, cursors, the
// clipboard, and the SDL2 back end (on SDL's dummy video driver, which needs no desktop).
#include "WindowTestSupport.h"

#include "platform/gui/Cursor.h"
#include "platform/gui/Dc.h"
#include "platform/gui/WindowHooks.h"
#include "platform/gui/backend/SdlDisplay.h"
#include "testsupport/WaitFor.h"

#include <cairo.h>

#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>

using namespace wmtest;

namespace {

// Drives the window manager through injected input and reads back what it did: pixels of the
// composed screen, metrics, the current cursor, the clipboard and what a back end was given to
// show. Most of the state involved belongs to the process, above all the current display and the
// non-client hooks, so tests that replace it with something tied to their own locals put it back
// before those locals end. Painting happens in steps: messages are pumped, the screen is composed,
// and servicing the display passes the frame to the back end.
class WindowDisplayTest : public WindowFixture {
protected:
  static void InjectClickAt(int x, int y)
  {
    platform::gui::InjectClick(x, y);
    Pump();
  }
  // Composes first, so the pixel reflects the windows as they are now. The stride is in bytes, so
  // the row offset is added before the cast to 32-bit pixels; the mask drops the top byte and
  // leaves 0xRRGGBB.
  static std::uint32_t ScreenPixel(int x, int y)
  {
    platform::gui::ComposeScreen();
    cairo_surface_t* s = platform::gui::ScreenSurface();
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] & 0xFFFFFF;
  }
};

// A clipboard that cannot be opened gives a marker text, which a test can tell from the empty
// string returned when there is no text.
std::wstring ClipboardText()
{
  std::wstring out;
  if (!OpenClipboard(nullptr))
    return L"<not open>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    // Copied while locked, because the block belongs to the clipboard and may go once it is
    // closed.
    out = static_cast<const wchar_t*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

// A failed assertion here leaves this helper but not the calling test, which goes on with the old
// clipboard content.
void PutText(const wchar_t* text)
{
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Counts the terminating null: "Stake 12+400" has 12 characters, so 13 are copied.
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text, bytes);
  GlobalUnlock(block);
  // Once set, the block belongs to the clipboard, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

} // namespace

TEST(DisplaySize, ParsesWidthByHeight)
{
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  // The refused texts cover a missing height, a zero width, something left over after the height,
  // a width that is too large and no digits at all.
  const Case cases[] = {{"1280x800", true, 1280, 800}, {"640x480", true, 640, 480}, {"1280", false, 0, 0},
                        {"0x600", false, 0, 0},        {"800x600x", false, 0, 0},   {"99999x10", false, 0, 0},
                        {"axb", false, 0, 0}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(platform::gui::ParseScreenSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
}

TEST_F(WindowDisplayTest, MetricsFollowTheScreen)
{
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  // Replaces the 800 by 600 display; metrics and screen surface must both follow without a
  // restart.
  platform::gui::UseHeadlessDisplay(1280, 800);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(cairo_image_surface_get_width(platform::gui::ScreenSurface()), 1280);
  // A maximised window fills the screen.
  HWND w = Make(WS_OVERLAPPEDWINDOW, {0, 0, 100, 100});
  ShowWindow(w, SW_SHOWMAXIMIZED);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_TRUE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 100);
}

TEST_F(WindowDisplayTest, CaretInvertsTheScreenWhileShown)
{
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Pump();
  const std::uint32_t background = ScreenPixel(11, 11);
  // Placed at (10, 10), a caret of 2 by 16 covers x 10 to 11 and y 10 to 25: (11, 11) lies inside
  // it and (13, 11) just to its right.
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 16));
  SetCaretPos(10, 10);
  EXPECT_EQ(ScreenPixel(11, 11), background); // created hidden
  ShowCaret(w);
  // Inversion flips each colour bit, so a background of 0xFFFFFF would read 0x000000 here.
  EXPECT_EQ(ScreenPixel(11, 11), background ^ 0xFFFFFFu);
  EXPECT_EQ(ScreenPixel(13, 11), background);
  HideCaret(w);
  EXPECT_EQ(ScreenPixel(11, 11), background);
  POINT p;
  EXPECT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 10);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(ShowCaret(w));
}

TEST_F(WindowDisplayTest, CursorComesFromClassAndBorders)
{
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
  EXPECT_NE(arrow, nullptr);
  EXPECT_NE(arrow, beam);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_IBEAM), beam);
  EXPECT_EQ(platform::gui::SystemCursorId(LoadCursorW(nullptr, IDC_WAIT)), 32514);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCE(1)), nullptr);
  HWND w = Make(WS_POPUP | WS_THICKFRAME | WS_VISIBLE, {100, 100, 300, 300});
  // The cursor belongs to the window class, so this reaches other windows of the class and
  // outlasts this one; the arrow replaces it further down.
  SetClassLongPtrW(w, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(beam));
  // The window spans 100 to 300 both ways, so (200, 200) is well inside the client area, while x =
  // 101 below is one pixel in from the left edge.
  platform::gui::InjectMouse(200, 200);
  EXPECT_EQ(GetCursor(), beam);
  platform::gui::InjectMouse(101, 200); // the sizing border
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
  SetClassLongPtrW(w, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
  // ShowCursor returns the new display count, so comparing the two results works whatever the
  // count was before.
  const int shown = ShowCursor(FALSE);
  EXPECT_EQ(ShowCursor(TRUE), shown + 1);
}

TEST_F(WindowDisplayTest, ClipboardKeepsAndConvertsText)
{
  PutText(L"Stake 12+400");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // Only Unicode text was put there; the narrow format is offered because it can be converted on
  // request.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(ClipboardText(), L"Stake 12+400");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE narrow = GetClipboardData(CF_TEXT);
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(narrow)), "Stake 12+400");
  GlobalUnlock(narrow);
  // Another thread cannot open it meanwhile.
  BOOL otherOpened = TRUE;
  // `otherOpened` starts as TRUE, so FALSE must come from the call. This thread still has the
  // clipboard open.
  std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(otherOpened);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  // Without opening it, nothing can be read or written.
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  EXPECT_FALSE(EmptyClipboard());
  // Emptying drops everything and makes the opener the owner.
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  // EmptyClipboard gives ownership to the window named when opening, so the order of these two
  // calls decides who the owner is.
  ASSERT_TRUE(OpenClipboard(w));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(GetClipboardOwner(), w);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // Format names are compared without regard to case, so both spellings give one number.
  EXPECT_EQ(RegisterClipboardFormatW(L"Velmora Points"), RegisterClipboardFormatW(L"VELMORA POINTS"));
}

// The base set-up runs first and the SDL display then takes the place of the one it left. On a
// skip that earlier display stays current.
class SdlDisplayTest : public WindowFixture {
protected:
  void SetUp() override
  {
    WindowFixture::SetUp();
    // SDL reads this variable when video starts, so it must be set before the display is created.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto sdl = platform::gui::CreateSdlDisplay(320, 240);
    if (!sdl)
      GTEST_SKIP() << "SDL video cannot start here";
    platform::gui::UseDisplay(std::move(sdl));
  }
};

TEST_F(SdlDisplayTest, ScreenAndClipboardGoThroughSdl)
{
  EXPECT_STREQ(platform::gui::Display().Name(), "sdl");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_TRUE(platform::gui::Display().NeedsPolling());
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 200, 150});
  ASSERT_NE(w, nullptr);
  Pump(); // composes and presents through SDL
  // A copy in the program reaches the desktop clipboard, and a desktop copy comes back.
  PutText(L"to desktop");
  std::wstring desk;
  // Asks the back end directly, so the text is found only if the program's copy was passed on to
  // it.
  ASSERT_TRUE(platform::gui::Display().GetClipboardText(desk));
  EXPECT_EQ(desk, L"to desktop");
  // Changes the back end's side alone; the program's clipboard must notice that its own "to
  // desktop" is out of date.
  ASSERT_TRUE(platform::gui::Display().SetClipboardText(L"from desktop \u00e9"));
  EXPECT_EQ(ClipboardText(), L"from desktop \u00e9");
}

TEST(SdlKeys, MapToVirtualKeys)
{
  // For keys without a character, the low bits are the scancode: 0x40000050 is bit 30 plus
  // scancode 0x50, the left arrow. A code with no counterpart, such as 0x12345, gives 0.
  struct Case {
    int sdl;
    int vk;
  };
  // SDL key codes: printable keys are their characters; others carry bit 30.
  const Case cases[] = {{'a', 'A'},          {'z', 'Z'},
                        {'0', '0'},          {'\r', VK_RETURN},
                        {27, VK_ESCAPE},     {'\t', VK_TAB},
                        {' ', VK_SPACE},     {0x40000050, VK_LEFT},
                        {0x4000003A, VK_F1}, {0x400000E1, VK_LSHIFT},
                        {';', VK_OEM_1},     {'/', VK_OEM_2},
                        {0x12345, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::gui::VirtualKeyOfSdlKey(c.sdl), c.vk) << std::hex << c.sdl;
}

TEST_F(WindowDisplayTest, NonClientHooksPaintAndHandleMenuAndScrollBars)
{
  std::vector<std::pair<HWND, int>> painted; // -1 for the menu bar, else the scroll bar side
  std::vector<std::pair<HWND, int>> pressed;
  // The hooks are shared by the whole process and the new ones capture local vectors, so the saved
  // set must be back before this test returns.
  const platform::gui::NonClientHooks saved = platform::gui::GetNonClientHooks();
  platform::gui::NonClientHooks hooks;
  hooks.paintMenuBar = [&](HWND h, HDC dc, const RECT&) {
    EXPECT_NE(dc, nullptr);
    painted.emplace_back(h, -1);
  };
  hooks.paintScrollBar = [&](HWND h, HDC, int bar, const RECT&) { painted.emplace_back(h, bar); };
  hooks.menuBarPressed = [&](HWND h, POINT) { pressed.emplace_back(h, -1); };
  hooks.scrollBarPressed = [&](HWND h, int bar, POINT) { pressed.emplace_back(h, bar); };
  platform::gui::SetNonClientHooks(hooks);
  HWND w = Make(WS_POPUP | WS_CAPTION | WS_VSCROLL | WS_VISIBLE, {100, 100, 300, 300});
  // Not a real menu: a handle that is not null is enough for the window to reserve the menu bar,
  // and the hooks above do the painting.
  SetMenu(w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(0x1234)));
  RECT client;
  GetClientRect(w, &client);
  // The window is 200 high (300 - 100). The top and bottom frames, the caption and the menu bar
  // come off that; the width loses two side frames and the vertical scroll bar.
  EXPECT_EQ(client.bottom, 200 - 2 * GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYCAPTION) -
                               GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(client.right, 200 - 2 * GetSystemMetrics(SM_CXDLGFRAME) - GetSystemMetrics(SM_CXVSCROLL));
  Pump();
  platform::gui::ComposeScreen();
  // Looks for an entry instead of comparing the whole list, since the parts may be painted more
  // than once and in either order.
  EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(w, -1)), painted.end());
  EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(w, SB_VERT)), painted.end());
  const RECT menu = platform::gui::MenuBarRect(w);
  const RECT vbar = platform::gui::ScrollBarRect(w, SB_VERT);
  // Both rectangles are relative to the window, whose corner is at (100, 100), so 100 is added to
  // get screen coordinates.
  InjectClickAt(100 + menu.left + 5, 100 + menu.top + 3);
  InjectClickAt(100 + vbar.left + 3, 100 + vbar.top + 20);
  platform::gui::SetNonClientHooks(saved);
  // Here the whole list counts: one press for each click, in click order.
  EXPECT_EQ(pressed, (std::vector<std::pair<HWND, int>>{{w, -1}, {w, SB_VERT}}));
}

namespace {

// A back end that polls like a desktop one and keeps the colour of one screen pixel each time
// a frame is shown.
class RecordingDisplay : public platform::gui::DisplayBackend {
public:
  // Keeps a reference, so the vector must outlive the display.
  explicit RecordingDisplay(std::vector<std::uint32_t>& shown) : m_shown(shown) {}
  const char* Name() const override { return "recording"; }
  SIZE ScreenSize() const override { return SIZE{320, 240}; }
  bool NeedsPolling() const override { return true; }
  void Present(cairo_surface_t* screen) override
  {
    // Cairo may hold back drawing; flushing is required before the pixel memory is read directly.
    cairo_surface_flush(screen);
    const unsigned char* data = cairo_image_surface_get_data(screen);
    m_shown.push_back(reinterpret_cast<const std::uint32_t*>(data + 50 * cairo_image_surface_get_stride(screen))[50] &
                      0xFFFFFF);
  }

private:
  std::vector<std::uint32_t>& m_shown;
};

} // namespace

TEST_F(WindowDisplayTest, AFrameComposedForAScreenshotIsShownToo)
{
  std::vector<std::uint32_t> shown;
  platform::gui::UseDisplay(std::make_unique<RecordingDisplay>(shown));
  // The window procedure captures this by reference, so a later change takes effect at the next
  // WM_PAINT.
  COLORREF fill = RGB(200, 0, 0);
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 150}, nullptr, 0, [&](HWND h, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_PAINT)
      return std::optional<LRESULT>();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(h, &ps);
    return std::optional<LRESULT>(0);
  });
  ASSERT_NE(w, nullptr);
  // The display is serviced as the message loop does while it waits; each frame is waited for.
  auto shownNext = [&](std::uint32_t rgb) {
    // Compares the latest frame instead of counting frames, since the number shown before the
    // right one may vary.
    return testsupport::WaitFor(
        [&] {
          Pump();
          platform::gui::ServiceDisplay();
          return !shown.empty() && shown.back() == rgb;
        },
        std::chrono::seconds(10));
  };
  // RGB(200, 0, 0) keeps red in its low byte, while a screen pixel has it on top, hence 0xC80000.
  EXPECT_TRUE(shownNext(0xC80000));

  // The window changes and a screenshot composes the frame before the loop gets to it.
  fill = RGB(0, 0, 200);
  InvalidateRect(w, nullptr, TRUE);
  // Paints at once instead of through the loop, so the composing below already takes in the blue.
  // Servicing the display afterwards must still see that this frame has not been shown.
  UpdateWindow(w);
  platform::gui::ComposeScreen();
  EXPECT_TRUE(shownNext(0x0000C8)) << "the changed frame never reached the back end";
  // Ends the recording display while `shown`, which it writes to, still exists.
  platform::gui::UseHeadlessDisplay(800, 600);
}

TEST(SystemParameters, NonClientMetricsNameTheFontMenusAreDrawnIn)
{
  LOGFONTW gui{};
  ASSERT_GT(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), 0);
  const UINT native = sizeof(NONCLIENTMETRICSW);
  // The structure is accepted with and without its last member, iPaddedBorderWidth: 504 bytes
  // include those four, 500 do not.
  for (UINT size : {500u, 504u, native}) {
    SCOPED_TRACE(size);
    const bool padded = size != 500;
    NONCLIENTMETRICSW m;
    // A fill pattern makes an untouched member recognisable: with size 500 the padded border must
    // still read 0xABABABAB.
    std::memset(&m, 0xAB, sizeof m);
    m.cbSize = size;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &m, 0));
    EXPECT_EQ(m.cbSize, size);
    EXPECT_STREQ(m.lfMenuFont.lfFaceName, gui.lfFaceName);
    EXPECT_EQ(m.lfMenuFont.lfHeight, gui.lfHeight);
    EXPECT_EQ(m.lfMenuFont.lfWeight, gui.lfWeight);
    EXPECT_EQ(m.iMenuHeight, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(m.iPaddedBorderWidth, padded ? 0 : static_cast<int>(0xABABABAB)) << "nothing past the size asked";
  }
  NONCLIENTMETRICSW small{};
  small.cbSize = 100;
  SetLastError(0);
  // The size argument is 0 here, so the refusal rests on cbSize, which matches neither accepted
  // size.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &small, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
  NONCLIENTMETRICSW other{};
  other.cbSize = sizeof other;
  EXPECT_FALSE(SystemParametersInfoW(0x0030, 0, &other, 0)) << "another action";
}
