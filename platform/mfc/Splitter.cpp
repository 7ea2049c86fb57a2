/*
 * Lays out a fixed grid of child windows and lets the user drag the bars between them. Column and
 * row sizes are kept in two track lists: callers and the drag handlers write ideal sizes,
 * Distribute turns them into current sizes, and RecalcLayout moves the panes to match. Hit testing
 * and dragging read the current sizes, so they are right once a layout has run. Panes are looked
 * up by child window id instead of by stored pointers, and what their controls report goes up to
 * the parent window.
 */
#include "platform/mfc/Splitter.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)
IMPLEMENT_DYNAMIC(CSplitterWndEx, CSplitterWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
  // The limit of 16 follows from IdFromRowCol, which steps 16 ids per row: with more columns, pane
  // (0, 16) would get the same id as pane (1, 0).
  if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16)
    return FALSE;
  m_rows.assign(static_cast<size_t>(nRows), Track{});
  m_cols.assign(static_cast<size_t>(nCols), Track{});
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr,
                                    reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  return CreateEx(0, cls, L"", dwStyle | WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext)
{
  // Before CreateStatic both counts are 0, so any index fails here. An occupied cell is refused
  // because two panes would share one id.
  if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || !pViewClass ||
      GetPane(row, col))
    return FALSE;
  // A row height and a column width are shared, so the view created last in a row or column
  // decides its ideal size.
  m_rows[row].ideal = sizeInit.cy;
  m_cols[col].ideal = sizeInit.cx;
  CObject* object = pViewClass->CreateObject();
  auto* wnd = dynamic_cast<CWnd*>(object);
  if (!wnd) {
    delete object;
    return FALSE;
  }
  // Works on a copy so that the caller's context keeps its own view class.
  CCreateContext context;
  if (pContext)
    context = *pContext;
  context.m_pNewViewClass = pViewClass;
  if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                   static_cast<UINT>(IdFromRowCol(row, col)), &context))
    return FALSE;
  // The pane was created with an empty rectangle; this gives it its place and size.
  RecalcLayout();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
  return m_hWnd ? GetDlgItem(IdFromRowCol(row, col)) : nullptr;
}

// Compares window handles, so another CWnd object for the same window still matches. A window
// inside a pane does not match. The outputs stay untouched when nothing is found.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < GetColumnCount(); ++c)
      if (CWnd* pane = GetPane(r, c); pane && pWnd && pane->m_hWnd == pWnd->m_hWnd) {
        if (pRow)
          *pRow = r;
        if (pCol)
          *pCol = c;
        return TRUE;
      }
  return FALSE;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
  // The current size is kept, since the panes stay where they are until RecalcLayout runs.
  if (row >= 0 && row < GetRowCount())
    m_rows[row] = Track{std::max(0, cyIdeal), std::max(0, cyMin), m_rows[row].current};
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
  cyCur = row >= 0 && row < GetRowCount() ? m_rows[row].current : 0;
  cyMin = row >= 0 && row < GetRowCount() ? m_rows[row].min : 0;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
  if (col >= 0 && col < GetColumnCount())
    m_cols[col] = Track{std::max(0, cxIdeal), std::max(0, cxMin), m_cols[col].current};
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
  cxCur = col >= 0 && col < GetColumnCount() ? m_cols[col].current : 0;
  cxMin = col >= 0 && col < GetColumnCount() ? m_cols[col].min : 0;
}

// With a total of 300, bars of 6 and ideals 100, 100 and 0, 288 is left to share: 100, 100 and 88.
// With a total of 150, 138 is left and the sizes are 100, 38 and 0; if the second minimum is 50,
// the second is hidden and the last gets its 38.
void CSplitterWnd::Distribute(std::vector<Track>& tracks, int total, int bar)
{
  // Every track but the last gets its ideal size while room is left; the last gets the rest.
  // A track squeezed below its minimum is hidden (size 0).
  int left = total - bar * static_cast<int>(tracks.size() - 1);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const bool last = i + 1 == tracks.size();
    int size = last ? left : std::min(tracks[i].ideal, std::max(0, left));
    // The last track may stay below its minimum, because there is no later track to take its
    // space.
    if (size < tracks[i].min)
      size = last ? std::max(0, left) : 0;
    tracks[i].current = std::max(0, size);
    left -= tracks[i].current;
  }
}

void CSplitterWnd::RecalcLayout()
{
  if (!m_hWnd)
    return;
  CRect client;
  GetClientRect(&client);
  // The current sizes must be worked out before the loop below places panes by them.
  Distribute(m_cols, client.Width(), m_cxSplitter);
  Distribute(m_rows, client.Height(), m_cySplitter);
  int y = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    int x = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
      if (CWnd* pane = GetPane(r, c))
        pane->MoveWindow(x, y, m_cols[c].current, m_rows[r].current, TRUE);
      // A bar keeps its width beside a hidden track, so the user can still grab it and pull the
      // track open.
      x += m_cols[c].current + m_cxSplitter;
    }
    y += m_rows[r].current + m_cySplitter;
  }
  Invalidate(TRUE);
}

// Adds up the same sizes as RecalcLayout. With a first column of 100 and a bar of 6, x from 100 to
// 105 hits bar 0. Columns are tried first, so the column bar wins where two bars cross.
int CSplitterWnd::HitBar(CPoint pt, bool& isColumn) const
{
  int x = 0;
  for (int c = 0; c + 1 < GetColumnCount(); ++c) {
    x += m_cols[c].current;
    if (pt.x >= x && pt.x < x + m_cxSplitter) {
      isColumn = true;
      return c;
    }
    x += m_cxSplitter;
  }
  int y = 0;
  for (int r = 0; r + 1 < GetRowCount(); ++r) {
    y += m_rows[r].current;
    if (pt.y >= y && pt.y < y + m_cySplitter) {
      isColumn = false;
      return r;
    }
    y += m_cySplitter;
  }
  return -1;
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
  CWnd::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc.m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
  bool column = false;
  const int bar = HitBar(point, column);
  if (bar < 0)
    return;
  m_dragBar = bar;
  m_dragColumn = column;
  // Where in the bar it was grabbed, so that it does not jump under the pointer.
  int start = 0;
  const auto& tracks = column ? m_cols : m_rows;
  for (int i = 0; i <= bar; ++i)
    start += tracks[i].current + (i < bar ? (column ? m_cxSplitter : m_cySplitter) : 0);
  m_dragOffset = (column ? point.x : point.y) - start;
  // Capture keeps the moves and the button release coming while the pointer is over a pane or
  // outside the window.
  SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
  if (m_dragBar < 0)
    return;
  auto& tracks = m_dragColumn ? m_cols : m_rows;
  const int bar = m_dragColumn ? m_cxSplitter : m_cySplitter;
  // The start of the dragged track. For bar 1 behind a column of 100 it is 106, so a bar edge
  // pulled to 206 makes that track 100 wide.
  int before = 0;
  for (int i = 0; i < m_dragBar; ++i)
    before += tracks[i].current + bar;
  const int pos = (m_dragColumn ? point.x : point.y) - m_dragOffset;
  const int size = std::max(0, pos - before);
  if (size == tracks[m_dragBar].ideal)
    return;
  // The bar moves the boundary: the following track gives or takes what this one changes.
  if (m_dragBar + 1 < static_cast<int>(tracks.size()) && m_dragBar + 2 < static_cast<int>(tracks.size()))
    tracks[m_dragBar + 1].ideal =
        std::max(0, tracks[m_dragBar + 1].current + tracks[m_dragBar].current - size);
  // A following track that is the last one needs no ideal size, as Distribute gives it the rest.
  tracks[m_dragBar].ideal = size;
  RecalcLayout();
  // Paints at once, so that the bars keep up with the pointer during the drag.
  UpdateWindow();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
  if (m_dragBar < 0)
    return;
  m_dragBar = -1;
  // Another window may have taken the capture during the drag, and must keep it.
  if (GetCapture() == this)
    ::ReleaseCapture();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  POINT pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  bool column = false;
  if (nHitTest == HTCLIENT && HitBar(pt, column) >= 0) {
    ::SetCursor(::LoadCursorW(nullptr, column ? IDC_SIZEWE : IDC_SIZENS));
    // TRUE ends the handling here; the default would put the class cursor back.
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // Notifications of the panes' controls go on to the frame.
  if (CWnd::OnCommand(wParam, lParam))
    return TRUE;
  CWnd* parent = GetParent();
  // A window answers WM_COMMAND with 0 when it has processed it, so 0 becomes TRUE.
  return parent ? static_cast<BOOL>(parent->SendMessage(WM_COMMAND, wParam, lParam) == 0) : FALSE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (CWnd::OnNotify(wParam, lParam, pResult))
    return TRUE;
  // The parent's answer becomes the control's result, even when it is 0.
  if (CWnd* parent = GetParent()) {
    *pResult = parent->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
  }
  return FALSE;
}

// Returns null when the active view, or failing that the focus window, is not itself a pane.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
  CWnd* view = nullptr;
  if (CFrameWnd* frame = GetParentFrame())
    view = frame->GetActiveView();
  if (!view)
    view = GetFocus();
  return view && IsChildPane(view, pRow, pCol) ? view : nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
  CWnd* pane = pWnd ? pWnd : GetPane(row, col);
  if (!pane)
    return;
  // A view is activated through the frame, so that GetActivePane, which asks the frame first,
  // finds it afterwards.
  if (auto* view = dynamic_cast<CView*>(pane); view && GetParentFrame())
    GetParentFrame()->SetActiveView(view);
  else
    pane->SetFocus();
}
