// Menus on the screen: a pop-up shows its items as soon as it opens, however it was opened,
// with no pointer move needed to paint it.
#include "WindowTestSupport.h"

#include "platform/gui/Display.h"
#include "platform/gui/Menu.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

using namespace wmtest;

namespace {

constexpr UINT kProbe = WM_APP + 7;
constexpr int kItems = 3;

// Rows of the open pop-up (its items have one height) that hold pixels of the menu text colour,
// read from the composed screen.
std::vector<bool> RowsWithText()
{
  HWND popup = FindWindowW(L"#32768", nullptr);
  RECT r{};
  if (!popup || !GetWindowRect(popup, &r))
    return {};
  platform::gui::ComposeScreen();
  cairo_surface_t* s = platform::gui::ScreenSurface();
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const COLORREF text = GetSysColor(COLOR_MENUTEXT);
  const std::uint32_t want = (GetRValue(text) << 16) | (GetGValue(text) << 8) | GetBValue(text);
  const int rowHeight = (r.bottom - r.top - 2) / kItems;
  std::vector<bool> rows(kItems, false);
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = r.left + 1; x < r.right - 1; ++x)
      if ((line[x] & 0xFFFFFF) == want)
        rows[std::min(kItems - 1, (y - r.top - 1) / rowHeight)] = true;
  }
  return rows;
}

class MenuPaintTest : public WindowFixture {
protected:
  void SetUp() override
  {
    WindowFixture::SetUp();
    bar = CreateMenu();
    popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 101, L"&Open drawing");
    AppendMenuW(popup, MF_STRING, 102, L"&Save project");
    AppendMenuW(popup, MF_STRING, 103, L"E&xit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"&File");
    // Right after a pop-up opens, the first message the menu loop takes is the probe, posted
    // while the pop-up initialised: it reads the screen and closes the menu. Alt and a letter
    // open the bar's pop-up as a frame window does.
    frame =
        Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 420, 320}, nullptr, 0,
             [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
               if (msg == WM_SYSCHAR && platform::gui::OpenMenuBarByKey(hwnd, static_cast<wchar_t>(wParam)))
                 return 0;
               if (msg == WM_INITMENUPOPUP)
                 PostMessageW(hwnd, kProbe, 0, 0);
               if (msg != kProbe)
                 return std::nullopt;
               seen = RowsWithText();
               EndMenu();
               return 0;
             });
    ASSERT_TRUE(frame);
    SetMenu(frame, bar);
    SetForegroundWindow(frame);
    SetFocus(frame);
    Pump();
  }
  void TearDown() override
  {
    WindowFixture::TearDown();
    DestroyMenu(bar);
  }

public: // the cases below open the menu in their own ways
  HMENU bar = nullptr, popup = nullptr;
  HWND frame = nullptr;
  std::vector<bool> seen;
};

TEST_F(MenuPaintTest, APopupShowsItsItemsAsItOpens)
{
  const struct {
    const char* how;
    std::function<void(MenuPaintTest&)> open;
  } cases[] = {
      {"click on the bar",
       [](MenuPaintTest& t) {
         const RECT item = platform::gui::MenuBarItemRect(t.frame, 0);
         platform::gui::InjectClick((item.left + item.right) / 2, (item.top + item.bottom) / 2);
         Pump();
       }},
      {"Alt and the mnemonic",
       [](MenuPaintTest&) {
         platform::gui::InjectKey(VK_MENU, true);
         platform::gui::InjectKeyPress('F');
         platform::gui::InjectKey(VK_MENU, false);
         Pump();
       }},
      {"context menu",
       [](MenuPaintTest& t) { TrackPopupMenuEx(t.popup, TPM_RETURNCMD, 100, 100, t.frame, nullptr); }},
  };
  for (const auto& c : cases) {
    seen.clear();
    c.open(*this);
    Pump();
    EXPECT_FALSE(platform::gui::IsMenuActive()) << c.how;
    EXPECT_EQ(seen, std::vector<bool>(kItems, true)) << c.how;
  }
}

} // namespace
