#include "pemrin/PSPCMenu.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/MainWindowDC.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/WinThread.h"

#include <algorithm>

namespace {

constexpr int kSeparatorHeight = 15;
constexpr int kSeparatorWidth = 10;
constexpr int kTextMargin = 30;
constexpr int kGlyphWidth = 25;

VU21PSPCMenu* SubMenuOf(const VU21PSPCMenu::MENUITEM& item)
{
  return (item.flags & MF_POPUP) ? reinterpret_cast<VU21PSPCMenu*>(item.id) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(VU21PSPCMenu, CDialog)
ON_WM_KEYDOWN()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

VU21PSPCMenu::VU21PSPCMenu(CWnd* parent) : CDialog(IDD_V21_PSPC_MENU, parent)
{
  m_logFont.lfHeight = 20;
  m_logFont.lfWeight = FW_NORMAL;
  wcsncpy(m_logFont.lfFaceName, _V21MenuFont(), LF_FACESIZE - 1);
  m_font.CreateFontIndirect(&m_logFont);
}

VU21PSPCMenu::~VU21PSPCMenu()
{
  // Sub-menus that were never purged belong to this menu still.
  PurgeSubMenus();
  m_items.RemoveAll();
  m_font.DeleteObject();
}

void VU21PSPCMenu::AddItem(UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
  if (flags & MF_SEPARATOR)
    flags = MF_SEPARATOR;
  MENUITEM item;
  item.flags = flags;
  item.id = idOrSubMenu;
  item.text = text ? text : L"";
  if (VU21PSPCMenu* sub = SubMenuOf(item))
    sub->m_owned = true;
  int width = kSeparatorWidth, height = kSeparatorHeight;
  if (flags != MF_SEPARATOR) {
    CMainWindowDC dc;
    HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle());
    SIZE extent{0, 0};
    ::GetTextExtentPoint32W(dc, item.text.GetString(), item.text.GetLength(), &extent);
    ::SelectObject(dc, old);
    height = extent.cy;
    width = extent.cx + kTextMargin;
    m_width = std::max(m_width, width);
  }
  item.rect = RECT{5, m_height, width + 10, m_height + height};
  m_items.Add(item);
  m_height += height;
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    m_items[i].rect.right = m_width;
}

BOOL VU21PSPCMenu::EnableItem(UINT id, BOOL enable)
{
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    MENUITEM& item = m_items[i];
    if (item.id != id)
      continue;
    item.flags = enable ? item.flags & ~MF_GRAYED : item.flags | MF_GRAYED;
    return TRUE;
  }
  return FALSE;
}

BOOL VU21PSPCMenu::CheckItem(UINT id, BOOL check)
{
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    MENUITEM& item = m_items[i];
    if (item.id != id)
      continue;
    item.flags = check ? item.flags | MF_CHECKED : item.flags & ~MF_CHECKED;
    return TRUE;
  }
  return FALSE;
}

void VU21PSPCMenu::Show(DWORD x, DWORD y, CWnd* notify)
{
  m_x = x;
  m_y = y;
  m_notify = notify;
  m_chosen = false;
  Create(IDD_V21_PSPC_MENU, notify);
}

void VU21PSPCMenu::DestroyMenu()
{
  PurgeSubMenus();
  m_items.RemoveAll();
  m_hot = -1;
  m_width = 0;
  m_height = 0;
}

void VU21PSPCMenu::PurgeSubMenus()
{
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    MENUITEM& item = m_items[i];
    VU21PSPCMenu* sub = SubMenuOf(item);
    if (!sub)
      continue;
    // The item forgets its sub-menu first, so that nothing can reach or delete it again.
    item.id = 0;
    if (sub->m_hWnd)
      sub->DestroyWindow();
    delete sub;
  }
}

BOOL VU21PSPCMenu::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_height += 6;
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  int x = static_cast<int>(m_x), y = static_cast<int>(m_y);
  if (x + m_width > screenWidth)
    x = screenWidth - m_width;
  if (y > screenHeight)
    y = screenHeight;
  if (y - m_height < 0)
    y = m_height;
  SetWindowPos(&CWnd::wndTopMost, x, y - m_height, m_width, m_height, SWP_FRAMECHANGED);
  ::GetWindowRect(m_hWnd, &m_windowRect);
  SetCapture();
  return TRUE;
}

void VU21PSPCMenu::DoDataExchange(CDataExchange*) {}

void VU21PSPCMenu::OnCancel()
{
  DestroyWindow();
}

void VU21PSPCMenu::PostNcDestroy()
{
  CDialog::PostNcDestroy();
  if (m_owned)
    return; // the owning menu deletes it
  if (m_waiting) {
    m_deleteLater = true; // a press is still waiting for a sub-menu
    return;
  }
  DestroyMenu();
  delete this;
}

void VU21PSPCMenu::OnKeyDown(UINT, UINT, UINT) {}

void VU21PSPCMenu::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState != WA_INACTIVE)
    SetCapture();
}

void VU21PSPCMenu::OnDestroy()
{
  if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
  CDialog::OnDestroy();
}

bool VU21PSPCMenu::Inside(CPoint point) const
{
  const int width = m_windowRect.right - m_windowRect.left;
  const int height = m_windowRect.bottom - m_windowRect.top;
  return point.x >= 0 && point.y >= 0 && point.x <= width && point.y <= height;
}

int VU21PSPCMenu::ItemAt(CPoint point) const
{
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    const MENUITEM& item = m_items[i];
    if ((item.flags & (MF_SEPARATOR | MF_GRAYED)) || !::PtInRect(&item.rect, point))
      continue;
    return static_cast<int>(i);
  }
  return -1;
}

void VU21PSPCMenu::Close()
{
  PurgeSubMenus();
  m_hot = -1;
  if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
  OnCancel(); // may delete this menu
}

void VU21PSPCMenu::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (!Inside(point)) {
    Close();
    return;
  }
  const int index = ItemAt(point);
  if (index < 0) {
    CDialog::OnLButtonDown(nFlags, point);
    return;
  }
  m_hot = index;
  Invalidate(TRUE);
  const MENUITEM& item = m_items[index];
  VU21PSPCMenu* sub = item.flags == MF_POPUP ? SubMenuOf(item) : nullptr;
  if (!sub) {
    CDialog::OnLButtonDown(nFlags, point);
    return;
  }
  CPoint at(item.rect.right - 10, item.rect.top);
  ClientToScreen(&at);
  sub->Show(static_cast<DWORD>(at.x), static_cast<DWORD>(at.y + sub->m_height), m_notify);
  // The sub-menu holds the capture now; this menu waits for it to close. Should this menu's own
  // window go meanwhile, it is deleted once the wait is over, not under it.
  m_waiting = true;
  const auto stillHeld = [&] { return m_items[index].id == reinterpret_cast<UINT_PTR>(sub); };
  while (!m_deleteLater && stillHeld() && sub->m_hWnd && ::IsWindow(sub->m_hWnd)) {
    if (!AfxPumpMessage())
      break;
  }
  m_waiting = false;
  if (m_deleteLater) {
    DestroyMenu();
    delete this;
    return;
  }
  if (stillHeld() && sub->m_chosen)
    m_chosen = true;
  else
    m_hot = -1;
  Close();
}

void VU21PSPCMenu::OnLButtonUp(UINT nFlags, CPoint point)
{
  if (Inside(point)) {
    const int index = ItemAt(point);
    if (index >= 0 && index == m_hot) {
      ::PostMessageW(m_notify ? m_notify->GetSafeHwnd() : nullptr, WM_COMMAND,
                     static_cast<WPARAM>(m_items[index].id), 0);
      m_chosen = true;
      Close();
      return;
    }
  }
  Invalidate(TRUE);
  CDialog::OnLButtonUp(nFlags, point);
}

void VU21PSPCMenu::OnPaint()
{
  CPaintDC paint(this);
  HDC dc = paint.GetSafeHdc();
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = ::SelectObject(dc, m_font.GetSafeHandle());
  CFont marks;
  marks.CreatePointFont(120, L"MARLETT");
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    const MENUITEM& item = m_items[i];
    RECT r = item.rect;
    ::SetTextColor(dc, ::GetSysColor((item.flags & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    if (static_cast<int>(i) == m_hot) {
      RECT fill{r.left - 5, r.top, r.right, r.bottom};
      ::FillRect(dc, &fill, ::GetSysColorBrush(COLOR_HIGHLIGHT));
      ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (item.flags == MF_SEPARATOR) {
      const int middle = (r.top + r.bottom) / 2;
      ::MoveToEx(dc, r.left, middle, nullptr);
      ::LineTo(dc, r.right - 15, middle);
      continue;
    }
    ::TextOutW(dc, r.left, r.top, item.text.GetString(), item.text.GetLength());
    RECT glyph{r.right - kGlyphWidth, r.top, r.right, r.bottom};
    const wchar_t* mark = (item.flags & MF_POPUP) ? L"4" : (item.flags & MF_CHECKED) ? L"a" : nullptr;
    if (mark) {
      ::SelectObject(dc, marks.GetSafeHandle());
      ::DrawTextW(dc, mark, 1, &glyph, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      ::SelectObject(dc, m_font.GetSafeHandle());
    }
  }
  ::SelectObject(dc, oldFont);
}
