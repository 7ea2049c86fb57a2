#include "pemrin/Menu.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/MainWindowDC.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/PlatformInfo.h"

namespace {

// Devices without the default font size draw menus at twice the measured size.
bool DoubledLayout()
{
  return !_isDefaultFontSize() && _checkForHighResolution() == 1.0;
}

} // namespace

VU21Menu::VU21Menu(CFont* font) : m_units(CQuantityUnits::Instance())
{
  MakeFont(font);
}

VU21Menu::~VU21Menu()
{
  m_font.DeleteObject();
  m_texts.clear();
  // Callers destroy the menu after tracking it, which frees the bitmaps; a menu that was never
  // destroyed frees them here rather than leaking them.
  DeleteBitmaps();
}

void VU21Menu::MakeFont(CFont* font)
{
  if (font && font->GetSafeHandle()) {
    font->GetLogFont(&m_logFont);
  } else {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 500;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
      m_logFont = metrics.lfMenuFont;
  }
  m_font.CreateFontIndirect(&m_logFont);
}

void VU21Menu::SetFont(CFont* font)
{
  m_font.DeleteObject();
  MakeFont(font);
}

BOOL VU21Menu::AppendMenuW(UINT flags, UINT id, LPCWSTR text, UINT bitmapId)
{
  if (bitmapId != 0) {
    auto bitmap = std::make_unique<CBitmap>();
    if (bitmap->LoadBitmap(bitmapId))
      m_bitmaps[id] = std::move(bitmap);
  }
  BOOL result = CMenu::AppendMenu(flags ^ MF_OWNERDRAW, id, text);
  if (!result || !(flags & MF_OWNERDRAW))
    return result;
  // Appended as a plain string item: switch it to owner-draw with a copy the menu keeps.
  m_texts.push_back(std::make_unique<CString>(text ? text : L""));
  // The switch keeps the caller's check mark and greying, which a bare owner-draw flag would drop.
  const UINT state = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
  return CMenu::ModifyMenu(id, MF_BYCOMMAND | MF_OWNERDRAW | state, id, m_texts.back()->GetString());
}

bool VU21Menu::HiddenByLock(UINT id) const
{
  return m_units && m_units->IsMenuItemLocked(id) && !m_units->SupervisorModeActive() &&
         !m_units->SupervisorMenuLockdownActive();
}

void VU21Menu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
  if (HiddenByLock(mis->itemID)) {
    mis->itemWidth = 0;
    mis->itemHeight = 0;
    return;
  }
  CMainWindowDC dc;
  HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle());
  const auto* text = reinterpret_cast<LPCWSTR>(mis->itemData);
  SIZE extent{0, 0};
  if (text)
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
  int cx = extent.cx, cy = extent.cy;
  if (DoubledLayout()) {
    cx /= 2;
    cy /= 2;
  }
  m_fontSize = (m_logFont.lfHeight * -72 / ::GetDeviceCaps(dc, LOGPIXELSY)) * 10;
  ::SelectObject(dc, old);
  mis->itemWidth = static_cast<UINT>(cy + cx + 13);
  mis->itemHeight = static_cast<UINT>(cy + 6);
}

void VU21Menu::DrawItem(LPDRAWITEMSTRUCT dis)
{
  RECT r = dis->rcItem;
  const bool doubled = DoubledLayout();
  if (doubled) {
    r.right = 2 * r.right - r.left;
    r.left *= 2;
    r.top *= 2;
    r.bottom *= 2;
  }
  const auto* text = reinterpret_cast<LPCWSTR>(dis->itemData);
  if (!text)
    return;
  HDC dc = dis->hDC;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  const bool locked = m_units && m_units->IsMenuItemLocked(dis->itemID);
  COLORREF back = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
  if (locked && m_units->SupervisorModeActive())
    back = RGB(255, 0, 0);
  const bool grayed = (dis->itemState & ODS_GRAYED) || HiddenByLock(dis->itemID);
  const int textColour = selected && grayed ? COLOR_MENU
                         : selected         ? COLOR_HIGHLIGHTTEXT
                         : grayed           ? COLOR_GRAYTEXT
                                            : COLOR_MENUTEXT;
  const int itemHeight = static_cast<int>(dis->rcItem.bottom - dis->rcItem.top);
  const int indent = (doubled ? 2 * itemHeight : itemHeight) + 7;

  const int saved = ::SaveDC(dc);
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  r.left += indent;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(textColour));
  ::SelectObject(dc, m_font.GetSafeHandle());
  ::DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER);

  if (dis->itemState & ODS_CHECKED) {
    CFont marks;
    marks.CreatePointFont(m_fontSize, L"MARLETT");
    ::SelectObject(dc, marks.GetSafeHandle());
    RECT box{r.left - itemHeight + 5, r.top, r.left, r.bottom};
    ::DrawTextW(dc, L"a", 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, m_font.GetSafeHandle());
  }
  auto bitmap = m_bitmaps.find(dis->itemID);
  if (bitmap != m_bitmaps.end()) {
    BITMAP info{};
    bitmap->second->GetObject(sizeof info, &info);
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, bitmap->second->GetSafeHandle());
    _transparentblt(dc, 0, r.top, itemHeight, itemHeight, source, 0, 0, info.bmWidth, info.bmHeight,
                    V21_TRANSPARENT_COLOR);
    ::SelectObject(source, old);
    ::DeleteDC(source);
  }
  ::RestoreDC(dc, saved);
}

void VU21Menu::DeleteBitmaps()
{
  for (auto& entry : m_bitmaps)
    entry.second->DeleteObject();
  m_bitmaps.clear();
}

BOOL VU21Menu::DestroyMenu()
{
  DeleteBitmaps();
  // The handle goes, and with it every item that pointed at the copies.
  const BOOL result = CMenu::DestroyMenu();
  m_texts.clear();
  return result;
}
