// What the user and the owner do on top of the plan window's drawing: the mouse in its cursor
// modes with the notifications to the owner, the text overlay, the station-label font.
#include "project/planwnd/PlanWndB.h"

#include "platform/mfc/AfxExceptions.h"

#include <cmath>
#include <numbers>

// Turns mouse input into pick, rectangle and polygon state, then posts each step to the owner, and
// keeps the overlay texts in a list guarded by its own lock. A posted message carries the
// addresses of m_CursorPt and m_CursorNEZ, so the owner reads what they hold when it handles the
// message, possibly a later position. Texts are addressed by the index SetText returned, which
// holds until RemoveAllText.
void CPlanWndB::Notify(UINT message)
{
  if (m_hNotifyWnd)
    ::PostMessageW(m_hNotifyWnd, message, reinterpret_cast<WPARAM>(&m_CursorPt),
                   reinterpret_cast<LPARAM>(&m_CursorNEZ));
}

// Handlers call this before they use m_CursorNEZ, since picks, drags and vertices are all taken
// from it.
void CPlanWndB::TrackCursor(POINT point)
{
  m_CursorPt = point;
  WindowToWorld(point.x, point.y, m_CursorNEZ);
  m_CursorNEZ.elev = 0;
}

void CPlanWndB::OnLButtonDown(UINT flags, CPoint point)
{
  TrackCursor(point);
  switch (m_CursorMode) {
  case planwnd_CursorPick:
    m_PickPoint = m_CursorNEZ;
    break;
  case planwnd_CursorRect1:
  case planwnd_CursorRect2:
    m_DragStart = m_CursorNEZ;
    // The end stays unset until the mouse moves with the button down, so a plain click leaves a
    // start without an end.
    m_DragEnd = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    break;
  case planwnd_CursorPolygon:
    // A click on a closed polygon only clears it; the next click places the first new vertex.
    if (m_PolygonClosed) {
      m_Polygon.RemoveAll();
      m_PolygonClosed = FALSE;
      m_PolygonClosing = FALSE;
    } else {
      geo_nee vertex = m_CursorNEZ;
      m_Polygon.Add(vertex);
    }
    Invalidate(FALSE);
    break;
  }
  Notify(WM_PLANWND_LBUTTONDOWN);
  CWnd::OnLButtonDown(flags, point);
}

void CPlanWndB::OnMouseMove(UINT flags, CPoint point)
{
  TrackCursor(point);
  const bool down = (flags & MK_LBUTTON) != 0;
  if (down && (m_CursorMode == planwnd_CursorRect1 || m_CursorMode == planwnd_CursorRect2)) {
    m_DragEnd = geo_nee{m_CursorNEZ.north, m_CursorNEZ.east, 0};
    Invalidate(FALSE);
  } else if (down && m_CursorMode == planwnd_CursorPolygon && m_Polygon.GetSize() > 0 && !m_PolygonClosed) {
    const int n = static_cast<int>(m_Polygon.GetSize());
    // The press added this vertex; while the button is held it follows the cursor.
    m_Polygon[n - 1] = m_CursorNEZ;
    // The dragged vertex counts too, so closing takes three placed vertices plus the one brought
    // back to the first.
    if (n > 3) {
      int x = 0, y = 0;
      Transform(m_Polygon[0], x, y);
      m_PolygonClosing = std::abs(point.x - x) <= 4 && std::abs(point.y - y) <= 4;
    }
    Invalidate(FALSE);
  }
  if (down)
    Notify(WM_PLANWND_MOUSEDRAG);
  CWnd::OnMouseMove(flags, point);
}

void CPlanWndB::OnLButtonUp(UINT flags, CPoint point)
{
  const int n = static_cast<int>(m_Polygon.GetSize());
  if (m_CursorMode == planwnd_CursorPolygon && n > 3) {
    int x = 0, y = 0;
    Transform(m_Polygon[0], x, y);
    // Same reach as the <= 4 test during the drag, because the differences are whole pixels.
    if (std::abs(point.x - x) < 5 && std::abs(point.y - y) < 5) {
      m_PolygonClosed = TRUE;
      m_PolygonClosing = FALSE;
      // Copying the first vertex makes the ring meet exactly; a triangle is stored as four
      // entries.
      m_Polygon[n - 1] = m_Polygon[0];
      Invalidate(FALSE);
    }
  }
  Notify(WM_PLANWND_LBUTTONUP);
  CWnd::OnLButtonUp(flags, point);
}

void CPlanWndB::OnRButtonDown(UINT flags, CPoint point)
{
  TrackCursor(point);
  Notify(WM_PLANWND_RBUTTONDOWN);
  CWnd::OnRButtonDown(flags, point);
}

void CPlanWndB::ClearSelection()
{
  m_Polygon.RemoveAll();
  m_DragStart = geo_nee{GEO_UNSET, GEO_UNSET, 0};
}

// --- Texts ----------------------------------------------------------------------------------

int CPlanWndB::SetText(const CString* text, int x, int y, HFONT font, COLORREF color, UINT format)
{
  planwnd_text entry{};
  // DT_LEFT and DT_TOP are 0 and cannot be tested, so they are the fallbacks. DT_RIGHT at x = 300
  // gives a box from 200 to 300.
  if (format & DT_CENTER)
    entry.rect.left = x - 100, entry.rect.right = x + 100;
  else if (format & DT_RIGHT)
    entry.rect.left = x - 100, entry.rect.right = x;
  else
    entry.rect.left = x, entry.rect.right = x + 100;
  if (format & DT_VCENTER)
    entry.rect.top = y - 20, entry.rect.bottom = y + 20;
  else if (format & DT_BOTTOM)
    entry.rect.top = y - 20, entry.rect.bottom = y;
  else
    entry.rect.top = y, entry.rect.bottom = y + 20;
  // Only the pointer is kept: the caller's string must outlive the entry, and later changes to it
  // show up in GetText.
  entry.text = text;
  entry.font = font;
  entry.color = color;
  entry.format = format;
  m_TextLock.Lock();
  const int index = static_cast<int>(m_Texts.Add(entry));
  m_TextLock.Unlock();
  return index;
}

void CPlanWndB::MoveText(int index, int dx, int dy)
{
  // A negative index throws, while one past the end is ignored.
  if (index < 0)
    AfxThrowInvalidArgException();
  m_TextLock.Lock();
  if (index < m_Texts.GetSize()) {
    RECT& r = m_Texts[index].rect;
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
  }
  m_TextLock.Unlock();
}

void CPlanWndB::RemoveAllText()
{
  m_TextLock.Lock();
  m_Texts.RemoveAll();
  m_TextLock.Unlock();
}

CString CPlanWndB::GetText(int index)
{
  CString text;
  m_TextLock.Lock();
  // The string is copied while the lock is held; a bad index or null text gives an empty string.
  if (index >= 0 && index < m_Texts.GetSize() && m_Texts[index].text)
    text = *m_Texts[index].text;
  m_TextLock.Unlock();
  return text;
}

bool CPlanWndB::GetTextRect(int index, RECT& out)
{
  m_TextLock.Lock();
  const bool ok = index >= 0 && index < m_Texts.GetSize();
  // On failure the caller's rectangle is left untouched.
  if (ok)
    out = m_Texts[index].rect;
  m_TextLock.Unlock();
  return ok;
}

// Creates a new font on each call, which the caller must release with DeleteObject.
HFONT CPlanWndB::StationLabelFont(double angle)
{
  // Converts a clockwise bearing from north in radians to GDI's counterclockwise tenths of a
  // degree from horizontal: 0 gives 900, pi / 2 gives 0.
  const int tenths = static_cast<int>((std::numbers::pi / 2 - angle) * 1800.0 / std::numbers::pi);
  LOGFONTW lf{};
  lf.lfHeight = 14;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfEscapement = tenths;
  lf.lfOrientation = tenths;
  CString face;
  if (!face.LoadString(20271))
    face = L"Arial bold";
  // The structure starts zeroed, so copying at most 31 characters keeps the name terminated.
  wcsncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
  return ::CreateFontIndirectW(&lf);
}
