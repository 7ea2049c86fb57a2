/*
 * Implements panes that dock in a frame window, the mini frames they float in, and panes filled
 * from a dialog template. Floating takes the pane out of the frame's layout and reparents its
 * window into a CPaneFrameWnd; docking reverses this and destroys the mini frame. Pane and mini
 * frame refer to each other and either may go first, so m_miniFrame and m_paneGone must be updated
 * before the other side can follow a stale link. CPaneDialog creates the pane first and then moves
 * the template's controls into it.
 */
#include "platform/mfc/DockPane.h"

#include "platform/base/Module.h"
#include "platform/gui/Dialog.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Frame.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CDockablePane, CControlBar)

BEGIN_MESSAGE_MAP(CDockablePane, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// ----- CPaneFrameWnd ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPaneFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CPaneFrameWnd, CWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CPaneFrameWnd::Create(LPCTSTR caption, CWnd* owner, const RECT& rect)
{
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                    reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  return CreateEx(WS_EX_TOOLWINDOW, cls, caption ? caption : L"",
                  WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN, rect, owner, 0);
}

void CPaneFrameWnd::OnSize(UINT nType, int cx, int cy)
{
  CWnd::OnSize(nType, cx, cy);
  // The parent test skips sizes that arrive while the mini frame is being created, when the pane
  // still sits in its dock frame. m_paneGone is tested first because m_pane may then refer to a
  // deleted object.
  if (!m_paneGone && m_pane.m_hWnd && ::GetParent(m_pane.m_hWnd) == m_hWnd)
    m_pane.MoveWindow(0, 0, cx, cy, TRUE);
}

void CPaneFrameWnd::OnClose()
{
  // The close box hides the pane; the mini frame goes only after its pane.
  if (m_paneGone)
    DestroyWindow();
  else
    m_pane.ShowPane(FALSE, FALSE, FALSE);
}

void CPaneFrameWnd::OnDestroy()
{
  // Windows sends WM_DESTROY to a parent before its children, so the pane's OnDestroy already sees
  // this flag when the mini frame is taking it down.
  m_destroying = true;
  CWnd::OnDestroy();
}

void CPaneFrameWnd::PostNcDestroy()
{
  if (!m_paneGone && m_pane.m_miniFrame == this)
    m_pane.m_miniFrame = nullptr;
  // The mini frame frees itself here, so its pointer must not be used after its DestroyWindow.
  delete this;
}

// ----- CDockablePane ----------------------------------------------------------------------------------

CDockablePane::~CDockablePane()
{
  if (m_miniFrame)
    m_miniFrame->m_paneGone = true;
}

BOOL CDockablePane::Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle, DWORD, DWORD, CCreateContext*)
{
  m_bHasGripper = bHasGripper != FALSE;
  if (!(dwStyle & CBRS_ALIGN_ANY))
    dwStyle |= CBRS_LEFT;
  // Neither side starts below 40: a rectangle 25 wide and 300 high gives 40 by 300.
  m_size = CSize(std::max<LONG>(rect.right - rect.left, 40), std::max<LONG>(rect.bottom - rect.top, 40));
  if (!CreateBar(pParentWnd, dwStyle | WS_CLIPCHILDREN, nID, lpszCaption))
    return FALSE;
  // With a parent that is not a CFrameWnd this stays null; the pane still works, but FloatPane and
  // DockToFrameWindow return FALSE.
  m_dockFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
  if (CFrameWnd* frame = GetDockingFrame())
    frame->RecalcLayout();
  return TRUE;
}

int CDockablePane::GetCaptionHeight() const
{
  if (!m_bHasGripper)
    return 0;
  return ::GetSystemMetrics(SM_CYSMCAPTION) > 0 ? ::GetSystemMetrics(SM_CYSMCAPTION) : 18;
}

void CDockablePane::GetPaneClientRect(LPRECT lpRect) const
{
  CRect r;
  GetClientRect(&r);
  // Clamped to the bottom, so a pane 10 high with a caption of 20 yields an empty rectangle, not
  // an inverted one.
  r.top = std::min<LONG>(r.bottom, r.top + GetCaptionHeight());
  *lpRect = r;
}

CSize CDockablePane::CalcFixedLayout(BOOL, BOOL bHorz)
{
  // The thickness comes from m_size and the length is as large as possible: 200 by 150 gives 32767
  // by 150 when horizontal, 200 by 32767 when vertical.
  return bHorz ? CSize(32767, m_size.cy) : CSize(m_size.cx, 32767);
}

void CDockablePane::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CDockablePane::OnPaint()
{
  // Constructed before the gripper test because it validates the update region; without it
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (!m_bHasGripper)
    return;
  CRect caption;
  GetClientRect(&caption);
  caption.bottom = caption.top + GetCaptionHeight();
  ::FillRect(dc.m_hDC, &caption, ::GetSysColorBrush(COLOR_INACTIVECAPTION));
  CString title;
  GetWindowText(title);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_INACTIVECAPTIONTEXT));
  caption.left += 4;
  ::DrawTextW(dc.m_hDC, title, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, old);
}

BOOL CDockablePane::FloatPane(CRect rectFloat, AFX_DOCK_METHOD, bool bShow)
{
  if (!m_hWnd || !m_dockFrame)
    return FALSE;
  if (!m_miniFrame) {
    CString caption;
    GetWindowText(caption);
    auto* mini = new CPaneFrameWnd(*this);
    if (!mini->Create(caption, m_dockFrame, rectFloat)) {
      delete mini;
      return FALSE;
    }
    // Set before the pane is moved, so that OnSize treats the sizes that follow as floating and
    // keeps the docked size in m_size.
    m_miniFrame = mini;
    m_dockFrame->RemoveControlBar(this);
    SetParent(mini);
    ShowWindow(SW_SHOWNA);
    m_dockFrame->RecalcLayout();
  } else {
    m_miniFrame->MoveWindow(&rectFloat, TRUE);
  }
  // Fitted explicitly, since the mini frame's first WM_SIZE came before the pane was its child.
  CRect client;
  m_miniFrame->GetClientRect(&client);
  MoveWindow(&client, TRUE);
  if (bShow)
    m_miniFrame->ShowWindow(SW_SHOWNA);
  return TRUE;
}

BOOL CDockablePane::DockToFrameWindow(DWORD dwAlignment, LPCRECT, DWORD, CBasePane*, int, BOOL)
{
  if (!m_hWnd || !m_dockFrame)
    return FALSE;
  if (dwAlignment & CBRS_ALIGN_ANY)
    m_dwStyle = (m_dwStyle & ~CBRS_ALIGN_ANY) | (dwAlignment & CBRS_ALIGN_ANY);
  if (CPaneFrameWnd* mini = m_miniFrame) {
    const bool shown = mini->IsWindowVisible() != FALSE;
    // The pane must leave the mini frame before DestroyWindow, which would destroy a child pane
    // too.
    m_miniFrame = nullptr;
    SetParent(m_dockFrame);
    ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
    mini->m_paneGone = true;
    mini->DestroyWindow();
  }
  m_dockFrame->AddControlBar(this);
  m_dockFrame->RecalcLayout();
  return TRUE;
}

void CDockablePane::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
  if (!m_miniFrame) {
    CControlBar::ShowPane(bShow, bDelay, bActivate);
    return;
  }
  ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  m_miniFrame->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  // SW_SHOWNA does not activate, so the focus moves just when the caller asks for it.
  if (bShow && bActivate)
    SetFocus();
}

void CDockablePane::OnDestroy()
{
  if (CPaneFrameWnd* mini = m_miniFrame) {
    // A floating pane destroyed on its own takes its mini frame with it, once it is gone.
    m_miniFrame = nullptr;
    mini->m_paneGone = true;
    // The posted WM_CLOSE arrives at OnClose, which destroys the mini frame because m_paneGone is
    // set.
    if (!mini->m_destroying)
      mini->PostMessage(WM_CLOSE);
  }
  CControlBar::OnDestroy();
}

void CDockablePane::OnSize(UINT nType, int cx, int cy)
{
  CControlBar::OnSize(nType, cx, cy);
  // Just the thickness is kept: a left-docked pane resized to 260 by 600 stores 260 and leaves the
  // height alone. Empty and floating sizes are ignored.
  if (cx > 0 && cy > 0 && !m_miniFrame) {
    // The user's size is kept for the next layout.
    if (m_dwStyle & CBRS_ORIENT_VERT)
      m_size.cx = cx;
    else
      m_size.cy = cy;
  }
  Invalidate();
}

// ----- CPaneDialog ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPaneDialog, CDockablePane)

namespace {
INT_PTR CALLBACK TemplateOnlyProc(HWND, UINT message, WPARAM, LPARAM)
{
  return message == WM_INITDIALOG ? TRUE : FALSE; // the pane takes over the controls
}
} // namespace

BOOL CPaneDialog::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, BOOL bHasGripper, UINT nIDTemplate,
                         UINT nStyle, UINT nID, DWORD dwTabbedStyle, DWORD dwControlBarStyle)
{
  return Create(lpszWindowName, pParentWnd, bHasGripper, MAKEINTRESOURCE(nIDTemplate), nStyle, nID,
                dwTabbedStyle, dwControlBarStyle);
}

BOOL CPaneDialog::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, BOOL bHasGripper, LPCTSTR lpszTemplateName,
                         UINT nStyle, UINT nID, DWORD dwTabbedStyle, DWORD dwControlBarStyle)
{
  if (!pParentWnd)
    return FALSE;
  // The template is made once, hidden, to learn its size and get its controls.
  HWND dialog = ::CreateDialogParamW(AfxFindResourceHandle(lpszTemplateName, RT_DIALOG), lpszTemplateName,
                                     pParentWnd->m_hWnd, TemplateOnlyProc, 0);
  if (!dialog)
    return FALSE;
  ::ShowWindow(dialog, SW_HIDE);
  CRect size;
  ::GetClientRect(dialog, &size);
  // Set ahead of the base Create because GetCaptionHeight reads it on the next line. A 300 by 200
  // template with a caption of 20 asks for a 300 by 220 pane.
  m_bHasGripper = bHasGripper != FALSE;
  size.bottom += GetCaptionHeight();
  if (!CDockablePane::Create(lpszWindowName, pParentWnd, size, bHasGripper, nID,
                             nStyle | WS_CHILD | WS_VISIBLE, dwTabbedStyle, dwControlBarStyle)) {
    ::DestroyWindow(dialog);
    return FALSE;
  }
  return AdoptControls(dialog);
}

BOOL CPaneDialog::AdoptControls(HWND dialog)
{
  // Collected first, because reparenting a control changes the sibling chain that GW_HWNDNEXT
  // follows.
  std::vector<HWND> controls;
  for (HWND h = ::GetWindow(dialog, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    controls.push_back(h);
  const int top = GetCaptionHeight();
  for (HWND control : controls) {
    // Screen coordinates become template coordinates, then shift below the caption: y 10 with a
    // caption of 20 becomes 30.
    CRect r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    ::SetParent(control, m_hWnd);
    ::MoveWindow(control, r.left, r.top + top, r.Width(), r.Height(), FALSE);
  }
  // The emptied template window stays, hidden, as the pane's child: it owns the font the
  // controls were given.
  ::SetParent(dialog, m_hWnd);
  ::SetWindowLongPtrW(dialog, GWLP_ID, 0xFFFF);
  // Sent after the move, so a handler can find its controls; UpdateData then shows the member
  // values that handler set.
  SendMessage(WM_INITDIALOG, 0, 0);
  UpdateData(FALSE);
  Invalidate();
  return TRUE;
}

namespace {
// Asks the pane first, then its frame: a control stays enabled when either handles it.
class CPaneThenFrame : public CCmdTarget {
public:
  CPaneThenFrame(CCmdTarget* pane, CCmdTarget* frame) : m_pane(pane), m_frame(frame) {}
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
  {
    // The frame is asked just when the pane returns FALSE, and may be null.
    return m_pane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ||
           (m_frame && m_frame->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo));
  }

private:
  CCmdTarget* m_pane;
  CCmdTarget* m_frame;
};
} // namespace

void CPaneDialog::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  // Passing pTarget alone would disable controls whose commands are handled by the pane itself
  // when bDisableIfNoHndler is set.
  CPaneThenFrame target(this, pTarget);
  UpdateDialogControls(&target, bDisableIfNoHndler);
}
