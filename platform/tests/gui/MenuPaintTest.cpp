// Menus on the screen: a pop-up shows its items as soon as it opens, however it was opened,
// with no pointer move needed to paint it; an item's bitmap stands in the column left of the
// texts, which widens to hold it, and a bitmap item shows its bitmap.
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

// The box of the screen pixels of colour `want` inside `area` (empty when there are none).
RECT BoxOf(COLORREF want, const RECT& area)
{
  platform::gui::ComposeScreen();
  cairo_surface_t* s = platform::gui::ScreenSurface();
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const std::uint32_t rgb = (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want);
  RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = area.left; x < area.right; ++x)
      if ((line[x] & 0xFFFFFF) == rgb) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  }
  return box;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A bitmap of one colour.
HBITMAP Solid(int width, int height, COLORREF colour)
{
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

class MenuBitmapTest : public WindowFixture {};

TEST_F(MenuBitmapTest, ItemBitmapsShowInAColumnWideEnoughBesideTheirTexts)
{
  constexpr COLORREF kOlive = RGB(128, 128, 0), kBlue = RGB(0, 0, 200), kTeal = RGB(0, 128, 128);
  // Wider than a check mark's column: the texts must move right to clear them.
  constexpr int kWidth = 30, kHeight = 12;
  HBITMAP olive = Solid(kWidth, kHeight, kOlive), blue = Solid(kWidth, kHeight, kBlue);
  HBITMAP teal = Solid(24, 18, kTeal);
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 201, L"&Output");
  AppendMenuW(popup, MF_STRING | MF_CHECKED, 202, L"&Center");
  AppendMenuW(popup, MF_STRING, 203, L"&Plain");
  AppendMenuW(popup, MF_BITMAP, 204, reinterpret_cast<LPCWSTR>(teal));
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = olive;
  ASSERT_TRUE(SetMenuItemInfoW(popup, 201, FALSE, &info));
  info.hbmpItem = blue;
  ASSERT_TRUE(SetMenuItemInfoW(popup, 202, FALSE, &info));

  RECT area{}, oliveBox{}, blueBox{}, tealBox{}, besideOlive{}, plainText{}, checkArea{}, frame{};
  bool probed = false;
  const COLORREF text = GetSysColor(COLOR_MENUTEXT);
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 420, 320}, nullptr, 0,
                    [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                      if (msg == WM_INITMENUPOPUP)
                        PostMessageW(hwnd, kProbe, 0, 0);
                      if (msg != kProbe)
                        return std::nullopt;
                      HWND shown = FindWindowW(L"#32768", nullptr);
                      probed = shown && GetWindowRect(shown, &area);
                      if (probed) {
                        const RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
                        oliveBox = BoxOf(kOlive, inner);
                        blueBox = BoxOf(kBlue, inner);
                        tealBox = BoxOf(kTeal, inner);
                        // The first item's text: the rows of its bitmap, right of it.
                        besideOlive = BoxOf(text, RECT{inner.left, oliveBox.top, inner.right, oliveBox.bottom});
                        // The third item's text, below the checked item's frame.
                        plainText = BoxOf(text, RECT{inner.left, blueBox.bottom + 3, inner.right, tealBox.top});
                        checkArea = BoxOf(text, RECT{inner.left, blueBox.top - 2, blueBox.left - 2, blueBox.bottom + 2});
                        frame = BoxOf(text, RECT{blueBox.left - 2, blueBox.top - 2, blueBox.right + 2, blueBox.top - 1});
                      }
                      EndMenu();
                      return 0;
                    });
  ASSERT_TRUE(owner);
  SetForegroundWindow(owner);
  Pump();
  TrackPopupMenuEx(popup, TPM_RETURNCMD, 100, 100, owner, nullptr);
  Pump();
  ASSERT_TRUE(probed) << "the pop-up never showed";

  ASSERT_FALSE(Empty(oliveBox)) << "the first item's bitmap is not shown";
  EXPECT_EQ(oliveBox.right - oliveBox.left, kWidth);
  EXPECT_EQ(oliveBox.bottom - oliveBox.top, kHeight);
  EXPECT_GE(oliveBox.left, area.left + 1) << "in the column at the pop-up's left";
  EXPECT_LT(oliveBox.left, area.left + 10);
  ASSERT_FALSE(Empty(besideOlive)) << "the first item's text beside its bitmap";
  EXPECT_GE(besideOlive.left, oliveBox.right) << "the text clears the bitmap";
  ASSERT_FALSE(Empty(blueBox));
  EXPECT_EQ(blueBox.left, oliveBox.left) << "one column for every item";
  // The checked item frames its bitmap in place of a check mark.
  EXPECT_TRUE(Empty(checkArea)) << "no check mark beside the checked item's bitmap";
  EXPECT_EQ(frame.right - frame.left, kWidth + 4) << "the checked item's frame";
  ASSERT_FALSE(Empty(plainText));
  EXPECT_GE(plainText.left, oliveBox.right) << "an item without a bitmap has its text in the same place";
  ASSERT_FALSE(Empty(tealBox)) << "the bitmap item shows its bitmap";
  EXPECT_EQ(tealBox.right - tealBox.left, 24);
  EXPECT_EQ(tealBox.bottom - tealBox.top, 18);

  DestroyMenu(popup);
  DeleteObject(olive);
  DeleteObject(blue);
  DeleteObject(teal);
}

} // namespace
