/*
 * Shares a list of texts between the owner, which fills it, and a drawing thread, which renders it
 * into back buffers. SetView records the flags and wakes the thread; RenderView draws, swaps the
 * buffers and invalidates the window, and OnPaint then copies the finished picture. The flags are
 * guarded by m_viewLock, while the background colour and the window handle are atomics because
 * both sides use them.
 */
#include "rigvane/views/TextWnd.h"

#include "pemrin/BitmapButton.h"
#include "zentha/DrawingHelpers.h"

IMPLEMENT_DYNAMIC(CTextWnd, CWnd)

BEGIN_MESSAGE_MAP(CTextWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CTextWnd::CTextWnd() : CTextWnd(ViewSteadyMilliseconds, VIEW_REQUEST_PERIOD) {}

CTextWnd::CTextWnd(ViewClock clock, std::uint64_t periodMs)
    : m_thread([this] { RenderView(); }, std::move(clock), periodMs)
{
}

CTextWnd::~CTextWnd()
{
  // Needed besides the stop in OnDestroy, because an object whose window was never created gets no
  // WM_DESTROY. Stop therefore has to bear being called twice.
  m_thread.Stop();
}

void CTextWnd::SetView(std::uint64_t flags)
{
  {
    std::lock_guard<std::mutex> guard(m_viewLock);
    // Only the latest request is kept: flags set twice before a draw show up once, with the second
    // value.
    m_requestFlags = flags;
  }
  m_thread.Request();
}

std::uint64_t CTextWnd::Flags() const
{
  std::lock_guard<std::mutex> guard(m_viewLock);
  return m_drawnFlags;
}

int CTextWnd::SetText(CString* text, int x, int y, HFONT font, COLORREF colour, UINT format)
{
  return m_texts.Append(view_text{PlaceViewText(x, y, format, false), text, font, colour, format});
}

void CTextWnd::RemoveAllText()
{
  m_texts.Clear();
}

bool CTextWnd::GetTextRecord(int index, tw_text& out)
{
  return m_texts.Get(index, out);
}

void CTextWnd::RenderView()
{
  {
    std::lock_guard<std::mutex> guard(m_viewLock);
    // Flags() reports what the last started draw used, not what was last asked for.
    m_drawnFlags = m_requestFlags;
  }
  // Read once, so the fill and the text colour derived from it match even if SetMapBkColor runs
  // during the draw.
  const COLORREF background = m_background;
  const bool drawn = m_buffers.DrawAndSwap([&](CDC& dc, int width, int height) {
    dc.FillSolidRect(0, 0, width, height, background);
    m_texts.Draw(dc, _complementarycolor(background));
  });
  if (drawn && m_window.load())
    ::InvalidateRect(m_window.load(), nullptr, FALSE);
}

int CTextWnd::OnCreate(LPCREATESTRUCT createStruct)
{
  if (CWnd::OnCreate(createStruct) == -1)
    return -1;
  CWnd* parent = GetParent();
  m_parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
  m_window = GetSafeHwnd();
  return 0;
}

void CTextWnd::OnDestroy()
{
  m_window = nullptr;
  // Drawing ends before the buffers and texts it works on are given up.
  m_thread.Stop();
  m_buffers.Resize(nullptr, 0, 0);
  RemoveAllText();
  CWnd::OnDestroy();
}

void CTextWnd::OnPaint()
{
  CPaintDC dc(this);
  m_buffers.Paint(dc);
}

void CTextWnd::OnSize(UINT type, int cx, int cy)
{
  CWnd::OnSize(type, cx, cy);
  CClientDC dc(this);
  m_buffers.Resize(&dc, cx, cy);
}

void CTextWnd::PostClick(UINT message, CPoint point)
{
  // Kept in a member because PostMessage returns before the parent handles the message; a local
  // point would be gone by then.
  m_clickPoint = point;
  if (m_parentWindow)
    ::PostMessage(m_parentWindow, message, reinterpret_cast<WPARAM>(&m_clickPoint), 0);
}

void CTextWnd::OnLButtonDown(UINT flags, CPoint point)
{
  PostClick(WM_SECTIONVIEW_LBUTTONDOWN, point);
  CWnd::OnLButtonDown(flags, point);
}

void CTextWnd::OnRButtonDown(UINT flags, CPoint point)
{
  PostClick(WM_SECTIONVIEW_RBUTTONDOWN, point);
  CWnd::OnRButtonDown(flags, point);
}
