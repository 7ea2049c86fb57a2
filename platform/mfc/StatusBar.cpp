/*
 * Shows a row of text panes and keeps them in step with the program's state. SetIndicators builds
 * the pane list, and the other calls address a pane by its index there, doing nothing or giving a
 * default for an index out of range. Positions are not stored: Layout derives them from widths,
 * styles and the window's size when they are needed, so a change only has to invalidate.
 * OnUpdateCmdUI runs the indicators through a command object that writes styles and texts back.
 * Progress values live in the same panes, and DrawPane draws them in place of the text.
 */
#include "platform/mfc/StatusBar.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Frame.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CMFCStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The gap lies before the first pane and after each one; the padding is added to a pane's width. A
// pane of width 40 thus covers 48 pixels, and the next starts 2 pixels further on.
constexpr int kGap = 2;
constexpr int kPadding = 8;

// Measures with the font that OnPaint selects, so a pane fits its text. A memory DC serves, as the
// bar may have no window yet.
int TextWidth(LPCTSTR text)
{
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return size.cx;
}

// Sets one pane from an update handler: enabled shows the text, disabled hides it.
class CStatusCmdUI : public CCmdUI {
public:
  CStatusBar* bar = nullptr;
  void Enable(BOOL bOn) override
  {
    m_bEnableChanged = TRUE;
    const UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    const UINT next = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
    if (next != style)
      bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
  }
  // A checked pane is drawn with a raised edge in place of the sunken one.
  void SetCheck(int nCheck) override
  {
    const UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    bar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
  }
  void SetText(LPCTSTR lpszText) override
  {
    // A null text counts as empty, as it does in SetPaneText.
    if (bar->GetPaneText(static_cast<int>(m_nIndex)) != (lpszText ? lpszText : L""))
      bar->SetPaneText(static_cast<int>(m_nIndex), lpszText);
  }
};

} // namespace

CString platform::mfc::IdleMessage()
{
  CString text;
  if (!text.LoadString(AFX_IDS_IDLEMESSAGE) || text.IsEmpty())
    text = L"Ready";
  return text;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
  return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
  // A style without an alignment bit puts the bar at the bottom.
  if (!(dwStyle & CBRS_ALIGN_ANY))
    dwStyle |= CBRS_BOTTOM;
  return CreateBar(pParentWnd, dwStyle, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
  // The old panes go, along with any text, style or progress set on them.
  m_panes.clear();
  for (int i = 0; i < nIDCount; ++i) {
    Pane pane;
    // A null array makes panes with id 0, which SetPaneInfo and SetPaneText can fill in later.
    pane.id = lpIDArray ? lpIDArray[i] : 0;
    if (pane.id != ID_SEPARATOR) {
      pane.text.LoadString(pane.id);
      // An id without a string gets width 0 and shows as padding alone.
      pane.width = pane.text.IsEmpty() ? 0 : TextWidth(pane.text);
    } else {
      // A pane without an indicator is a quarter of the screen wide, as in the framework, so
      // that the message pane keeps room for a command's hint beside many indicators.
      pane.width = ::GetSystemMetrics(SM_CXSCREEN) / 4;
    }
    // A separator becomes the message pane in first place only; elsewhere it stays an empty pane
    // with borders.
    if (i == 0 && pane.id == ID_SEPARATOR) {
      pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
      pane.text = platform::mfc::IdleMessage();
    }
    m_panes.push_back(pane);
  }
  if (m_hWnd)
    Invalidate();
  return TRUE;
}

// Finds the first match. Several separators share one id, so the later ones can be reached by
// index alone.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == nIDFind)
      return static_cast<int>(i);
  return -1;
}

// The 0 for a bad index is also the id of a separator.
UINT CStatusBar::GetItemID(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].id : 0;
}

std::vector<CRect> CStatusBar::Layout() const
{
  CRect client;
  // Without a window the client area is empty: panes keep their own widths, and the heights mean
  // nothing.
  if (m_hWnd)
    GetClientRect(&client);
  std::vector<CRect> rects(m_panes.size());
  // Each pane takes its own width; the first stretching pane also takes what is left over.
  // Without room, the panes on the right go past the bar's end rather than squeeze the message.
  int extra = client.Width() - kGap;
  // In a client 400 wide, 398 is left after the first gap. Panes of width 100, 30 and 30 take 110,
  // 40 and 40 with padding and gap, which leaves 208 for the stretching pane.
  for (const Pane& p : m_panes)
    extra -= p.width + kPadding + kGap;
  int x = kGap;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    const Pane& p = m_panes[i];
    int w = p.width + kPadding;
    if ((p.style & SBPS_STRETCH) && extra > 0) {
      w += extra;
      extra = 0;
    }
    rects[i] = CRect(x, client.top + kGap, x + w, client.bottom - 1);
    x += w + kGap;
  }
  return rects;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
  // One pane's place depends on the widths before it and on the stretching pane, so the whole row
  // is laid out.
  const std::vector<CRect> rects = Layout();
  *lpRect = nIndex >= 0 && static_cast<size_t>(nIndex) < rects.size() ? rects[nIndex] : CRect();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
  if (nIndex < 0 || nIndex >= GetCount())
    return FALSE;
  const CString text = lpszNewText ? lpszNewText : L"";
  // An unchanged text is not drawn again: a child that sets its pane's text while it paints
  // (the status-bar progress bar lays itself out so) would otherwise repaint without end.
  if (text == m_panes[nIndex].text)
    return TRUE;
  m_panes[nIndex].text = text;
  // With bUpdate FALSE the text is stored and appears at the next paint.
  if (bUpdate && m_hWnd) {
    CRect r;
    GetItemRect(nIndex, &r);
    InvalidateRect(&r, TRUE);
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].text : CString();
}

// Replaces id, style and width; the pane's text and progress stay. A negative width becomes 0.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
  if (nIndex < 0 || nIndex >= GetCount())
    return;
  Pane& p = m_panes[nIndex];
  p.id = nID;
  p.style = nStyle;
  p.width = std::max(0, cxWidth);
  if (m_hWnd)
    Invalidate();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
  if (nIndex < 0 || nIndex >= GetCount()) {
    nID = nStyle = 0;
    cxWidth = 0;
    return;
  }
  nID = m_panes[nIndex].id;
  nStyle = m_panes[nIndex].style;
  cxWidth = m_panes[nIndex].width;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
  // An unchanged style returns early, so the regular state updates do not repaint the bar.
  if (nIndex < 0 || nIndex >= GetCount() || m_panes[nIndex].style == nStyle)
    return;
  m_panes[nIndex].style = nStyle;
  if (m_hWnd)
    Invalidate();
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // Room for one line of text and its edges: a font 13 high gives 21, and a small font still gives
  // 20.
  const int h = std::max<int>(tm.tmHeight + 8, 20);
  // The very large length asks for as much of the frame's edge as there is.
  return bHorz ? CSize(32767, h) : CSize(h, 32767);
}

// A handler's answer comes first, then the state of the toggle keys. An unhandled pane whose id is
// outside the indicator range keeps its state.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  CStatusCmdUI state;
  state.bar = this;
  state.m_nIndexMax = static_cast<UINT>(m_panes.size());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = m_panes[state.m_nIndex].id;
    if (state.m_nID == ID_SEPARATOR)
      continue;
    // FALSE asks DoUpdate not to disable a pane that has no handler, since the key indicators get
    // their state below. The low bit of GetKeyState tells whether the key is toggled on, not
    // whether it is held.
    if (state.DoUpdate(pTarget, FALSE))
      continue;
    // Key indicators show while their key is toggled on.
    if (state.m_nID == ID_INDICATOR_CAPS)
      state.Enable((::GetKeyState(VK_CAPITAL) & 1) != 0);
    else if (state.m_nID == ID_INDICATOR_NUM)
      state.Enable((::GetKeyState(VK_NUMLOCK) & 1) != 0);
    else if (state.m_nID == ID_INDICATOR_SCRL)
      state.Enable((::GetKeyState(VK_SCROLL) & 1) != 0);
    else if (bDisableIfNoHndler && state.m_nID >= ID_INDICATOR_EXT && state.m_nID <= ID_INDICATOR_REC)
      state.Enable(FALSE);
  }
}

void CStatusBar::DrawPane(CDC& dc, const Pane& pane, const CRect& rect)
{
  if (!(pane.style & SBPS_NOBORDERS)) {
    CRect edge = rect;
    ::DrawEdge(dc.m_hDC, &edge, (pane.style & SBPS_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  }
  CRect inner = rect;
  inner.DeflateRect(3, 1);
  // Progress is tested before the disabled style, so a disabled pane still shows its bar.
  if (pane.progressTotal >= 0) {
    CRect bar = inner;
    bar.DeflateRect(1, 2);
    // A total of 0 would divide by zero; with 1 the clamped position of 0 gives an empty bar.
    const long total = std::max(1, pane.progressTotal);
    // A position of 30 out of 120 in a bar 200 wide fills 200 * 30 / 120 = 50 pixels. The product
    // is taken in 64 bits so that large positions do not overflow.
    bar.right = bar.left + static_cast<int>(static_cast<long long>(bar.Width()) *
                                            std::clamp(pane.progressPos, 0, pane.progressTotal) / total);
    ::FillRect(dc.m_hDC, &bar, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    return;
  }
  // Only the text is left out: the edge is already drawn, and the pane keeps its width in the row.
  if (pane.style & SBPS_DISABLED)
    return;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  ::DrawTextW(dc.m_hDC, pane.text, -1, &inner,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CStatusBar::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc.m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
  // The rectangles have the same order and count as the panes, so one index serves both.
  const std::vector<CRect> rects = Layout();
  for (size_t i = 0; i < m_panes.size(); ++i)
    DrawPane(dc, m_panes[i], rects[i]);
  ::SelectObject(dc.m_hDC, old);
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
  CControlBar::OnSize(nType, cx, cy);
  // A new width changes the stretching pane and shifts those to its right, so the whole bar is
  // drawn again.
  Invalidate();
}

// ----- CMFCStatusBar ----------------------------------------------------------------------------------

void CMFCStatusBar::SetPaneWidth(int nIndex, int cx)
{
  // Reads the pane's values and writes them back with the new width, so id and style survive. A
  // bad index reads zeros, which SetPaneInfo then ignores.
  UINT id = 0, style = 0;
  int width = 0;
  GetPaneInfo(nIndex, id, style, width);
  SetPaneInfo(nIndex, id, style, cx);
}

int CMFCStatusBar::GetPaneWidth(int nIndex) const
{
  UINT id = 0, style = 0;
  int width = 0;
  GetPaneInfo(nIndex, id, style, width);
  return width;
}

void CMFCStatusBar::EnablePaneProgressBar(int nIndex, long nTotal, BOOL)
{
  if (nIndex < 0 || nIndex >= GetCount())
    return;
  // A negative total switches back to text; any other total starts the bar from 0.
  m_panes[nIndex].progressTotal = nTotal < 0 ? -1 : static_cast<int>(nTotal);
  m_panes[nIndex].progressPos = 0;
  if (m_hWnd)
    Invalidate();
}

void CMFCStatusBar::SetPaneProgress(int nIndex, long nCurr, BOOL bUpdate)
{
  if (nIndex < 0 || nIndex >= GetCount())
    return;
  // Stored as given: DrawPane limits the position when it draws, and GetPaneProgress returns this
  // raw value.
  m_panes[nIndex].progressPos = static_cast<int>(nCurr);
  if (bUpdate && m_hWnd)
    Invalidate();
}

long CMFCStatusBar::GetPaneProgress(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].progressPos : 0;
}
