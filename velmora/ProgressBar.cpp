/*
 * Shows the progress of a running task inside the status bar's first pane. Create puts the control
 * over the pane as a child of the bar, and Resize then writes the label into the pane and fits the
 * control into the room to its right. The control's background erase calls Resize again, so the
 * bar follows a pane that has moved or changed size. With no status bar no window is made, and the
 * other methods return early.
 */
#include "velmora/ProgressBar.h"

#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

IMPLEMENT_DYNCREATE(CProgressBar, CProgressCtrl)

BEGIN_MESSAGE_MAP(CProgressBar, CProgressCtrl)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CProgressBar::CProgressBar() = default;

CProgressBar::CProgressBar(LPCTSTR label, int size, int range)
{
  // The result is not looked at: without a window the later calls do nothing.
  Create(label, size, range);
}

CProgressBar::~CProgressBar()
{
  if (!::IsWindow(m_hWnd))
    return;
  // Hidden first, so that the immediate repaint of the pane below shows the idle text without the
  // bar over it.
  ShowWindow(SW_HIDE);
  if (CStatusBar* bar = FindStatusBar()) {
    bar->SetPaneText(m_pane, m_pane == 0 ? static_cast<LPCWSTR>(velmora::ResourceString(AFX_IDS_IDLEMESSAGE))
                                         : static_cast<LPCWSTR>(m_savedText));
    bar->UpdateWindow();
  }
  DestroyWindow();
}

CStatusBar* CProgressBar::FindStatusBar()
{
  CWnd* main = AfxGetMainWnd();
  if (!main)
    return nullptr;
  // Searched anew on each call instead of kept, so no pointer to a destroyed bar remains. A null
  // result passes through the cast as null.
  CWnd* bar = nullptr;
  if (auto* frame = dynamic_cast<CFrameWnd*>(main))
    bar = frame->GetMessageBar();
  else
    bar = main->GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
  return dynamic_cast<CStatusBar*>(bar);
}

bool CProgressBar::Create(LPCTSTR label, int size, int range)
{
  CStatusBar* bar = FindStatusBar();
  if (!bar)
    return false;
  CRect rect;
  bar->GetItemRect(0, &rect);
  m_label = label ? label : L"";
  m_size = size;
  m_pane = 0;
  if (!CProgressCtrl::Create(WS_CHILD | WS_VISIBLE, rect, bar, 1))
    return false;
  // Sets the step to 1 as well; StepIt below would otherwise advance by the control's default of
  // 10.
  SetRange(range);
  StepIt();
  m_savedText = bar->GetPaneText(0);
  Resize();
  return true;
}

int CProgressBar::SetPos(int position)
{
  if (!::IsWindow(m_hWnd))
    return 0;
  ShowWindow(SW_SHOW);
  return CProgressCtrl::SetPos(position);
}

void CProgressBar::SetRange(int upper)
{
  if (!::IsWindow(m_hWnd))
    return;
  CProgressCtrl::SetRange32(0, upper);
  CProgressCtrl::SetStep(1);
}

void CProgressBar::StepIt()
{
  if (!::IsWindow(m_hWnd))
    return;
  ShowWindow(SW_SHOW);
  CProgressCtrl::StepIt();
}

bool CProgressBar::Resize()
{
  CStatusBar* bar = FindStatusBar();
  if (!::IsWindow(m_hWnd) || !bar)
    return false;
  if (IsWindowVisible()) {
    bar->SetPaneText(m_pane, m_label, TRUE);
    // The status bar is repainted at once, unless it is painting already (the bar's own
    // erase comes from that paint).
    if (!m_erasing)
      bar->UpdateWindow();
  }
  // Text is measured in the bar's own font, since the pane draws the label with it. The old font
  // goes back before the device context is released.
  CClientDC dc(bar);
  CFont* font = bar->GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const int labelWidth = dc.GetTextExtent(m_label).cx;
  const int gap = 2 * dc.GetTextExtent(velmora::ResourceString(IDS_BLANK)).cx;
  if (old)
    dc.SelectObject(old);
  CRect rect;
  bar->GetItemRect(m_pane, &rect);
  // With a pane from 0 to 400, a label 60 wide, a blank of 4 and size 50: gap is 8, left becomes
  // 76, and right loses 50 * 324 / 100 = 162 and ends at 238. An empty label leaves left at 0.
  if (!m_label.IsEmpty())
    rect.left += labelWidth + 2 * gap;
  rect.right -= ((100 - m_size) * (rect.right - rect.left)) / 100;
  // A label wider than the pane gives an empty rectangle, not an inverted one.
  if (rect.right < rect.left)
    rect.right = rect.left;
  const int tenth = rect.Height() / 10;
  rect.top += tenth;
  rect.bottom -= tenth;
  // An unchanged rectangle asks for no move, so a call from the control's own erase does not keep
  // setting off new ones.
  if (rect != m_lastRect) {
    MoveWindow(&rect, TRUE);
    m_lastRect = rect;
  }
  return true;
}

BOOL CProgressBar::OnEraseBkgnd(CDC* pDC)
{
  m_erasing = true;
  Resize();
  m_erasing = false;
  return CProgressCtrl::OnEraseBkgnd(pDC);
}
