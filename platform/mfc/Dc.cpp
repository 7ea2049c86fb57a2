/*
 * Wraps Windows device contexts in objects and forwards drawing, mapping, clipping and text calls
 * to GDI. A map links each attached handle to its object, so FromHandle finds the owner again or
 * makes a temporary wrapper. A plain CDC deletes its DC when destroyed, while the paint, client
 * and window classes give theirs back in the way it was obtained and detach it, so that the base
 * destructor finds nothing to delete. Output goes to m_hDC, and some queries go to m_hAttribDC;
 * Attach sets both to the same handle.
 */
#include "platform/mfc/Dc.h"

#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/HandleMap.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

using platform::mfc::HandleMap;

namespace {

HandleMap<CDC>& DcMap()
{
  // Built on first use. The callback empties a wrapper, after which the CDC destructor sees no
  // handle and does not delete a DC that the wrapper never owned.
  static HandleMap<CDC> map([](CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; });
  return map;
}

// A null object gives a null handle, so callers can pass null where GDI gives it a meaning, as
// SelectClipRgn does.
HGDIOBJ Handle(const CGdiObject* object)
{
  return object ? object->m_hObject : nullptr;
}

HDC Handle(const CDC* dc)
{
  return dc ? dc->m_hDC : nullptr;
}

// Calls a GDI function that reports a point or size through its last argument; returns that value.
template <class T, class Fn, class... Args> T Reported(Fn fn, HDC dc, Args... args)
{
  // Starts at zero, so a failed call yields zeros; the function's own success result is dropped.
  T value{};
  fn(dc, args..., &value);
  return value;
}

} // namespace

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC()
{
  // Detach runs before DeleteDC and takes the handle out of the map, so no entry is left for a
  // handle value that Windows may hand out again.
  if (m_hDC)
    ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const
{
  return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

// Returns the owning object if one is attached. Otherwise the result is a temporary wrapper, which
// must not be kept past DeleteTempMap.
CDC* PASCAL CDC::FromHandle(HDC hDC)
{
  if (!hDC)
    return nullptr;
  if (CDC* owner = DcMap().LookupPermanent(hDC))
    return owner;
  return DcMap().Temporary(hDC, [hDC] {
    CDC* dc = new CDC;
    // The handles are set directly because Attach would register the wrapper as the permanent
    // owner.
    dc->m_hDC = dc->m_hAttribDC = hDC;
    return dc;
  });
}

void PASCAL CDC::DeleteTempMap()
{
  DcMap().DeleteTemp();
}

// Rejects null, which lets the create functions and the scoped classes pass a GDI result straight
// in and report its failure. A handle already held is replaced without being deleted, so attach
// only to an empty object.
BOOL CDC::Attach(HDC hDC)
{
  if (!hDC)
    return FALSE;
  m_hDC = m_hAttribDC = hDC;
  DcMap().SetPermanent(hDC, this);
  return TRUE;
}

// Hands ownership to the caller, who must now delete or release the DC. Returns null if there was
// none.
HDC CDC::Detach()
{
  HDC h = m_hDC;
  if (h)
    DcMap().RemovePermanent(h, this);
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

// A null pDC makes a memory DC that matches the screen. Its bitmap is a single monochrome pixel
// until another one is selected.
BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
  return Attach(::CreateCompatibleDC(Handle(pDC)));
}
BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
  return Attach(::CreateDCW(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}
BOOL CDC::DeleteDC()
{
  return m_hDC ? ::DeleteDC(Detach()) : FALSE;
}
// The returned number identifies the saved state for RestoreDC, which also accepts -1 for the
// latest one.
int CDC::SaveDC()
{
  return ::SaveDC(m_hDC);
}
BOOL CDC::RestoreDC(int nSavedDC)
{
  return ::RestoreDC(m_hDC, nSavedDC);
}
int CDC::GetDeviceCaps(int nIndex) const
{
  // Queries the attribute DC and falls back to the output DC if there is none. The text measuring
  // functions below choose in the same way.
  return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, nIndex);
}

// Returns the object selected before. Keep it and select it back before the new one is deleted,
// since GDI objects must not be deleted while selected in a DC. The brush, font and bitmap
// overloads follow the same rule.
CPen* CDC::SelectObject(CPen* pPen)
{
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, Handle(pPen))));
}
CBrush* CDC::SelectObject(CBrush* pBrush)
{
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, Handle(pBrush))));
}
CFont* CDC::SelectObject(CFont* pFont)
{
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, Handle(pFont))));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, Handle(pBitmap))));
}
int CDC::SelectObject(CRgn* pRgn)
{
  // For a region GDI returns a code for its complexity instead of an old object, so the result is
  // converted to a number.
  return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, Handle(pRgn))));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
  return CGdiObject::FromHandle(::SelectObject(m_hDC, Handle(pObject)));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
  return ::SelectObject(m_hDC, hObject);
}
CGdiObject* CDC::SelectStockObject(int nIndex)
{
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
  return CPalette::FromHandle(::SelectPalette(
      m_hDC, pPalette ? static_cast<HPALETTE>(pPalette->m_hObject) : nullptr, bForceBackground));
}
UINT CDC::RealizePalette()
{
  return ::RealizePalette(m_hDC);
}
CPen* CDC::GetCurrentPen() const
{
  return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const
{
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const
{
  return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const
{
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

COLORREF CDC::SetBkColor(COLORREF c)
{
  return ::SetBkColor(m_hDC, c);
}
COLORREF CDC::GetBkColor() const
{
  return ::GetBkColor(m_hDC);
}
int CDC::SetBkMode(int m)
{
  return ::SetBkMode(m_hDC, m);
}
int CDC::GetBkMode() const
{
  return ::GetBkMode(m_hDC);
}
COLORREF CDC::SetTextColor(COLORREF c)
{
  return ::SetTextColor(m_hDC, c);
}
COLORREF CDC::GetTextColor() const
{
  return ::GetTextColor(m_hDC);
}
UINT CDC::SetTextAlign(UINT f)
{
  return ::SetTextAlign(m_hDC, f);
}
UINT CDC::GetTextAlign() const
{
  return ::GetTextAlign(m_hDC);
}
int CDC::SetROP2(int m)
{
  return ::SetROP2(m_hDC, m);
}
int CDC::GetROP2() const
{
  return ::GetROP2(m_hDC);
}
int CDC::SetPolyFillMode(int m)
{
  return ::SetPolyFillMode(m_hDC, m);
}
int CDC::SetStretchBltMode(int m)
{
  return ::SetStretchBltMode(m_hDC, m);
}
// Like the other origin and extent setters here, returns the previous value, which can be passed
// back to restore it.
CPoint CDC::SetBrushOrg(int x, int y)
{
  return Reported<POINT>(::SetBrushOrgEx, m_hDC, x, y);
}
CPoint CDC::SetBrushOrg(POINT p)
{
  return SetBrushOrg(p.x, p.y);
}

int CDC::SetMapMode(int m)
{
  return ::SetMapMode(m_hDC, m);
}
int CDC::GetMapMode() const
{
  return ::GetMapMode(m_hDC);
}
CPoint CDC::SetWindowOrg(int x, int y)
{
  return Reported<POINT>(::SetWindowOrgEx, m_hDC, x, y);
}
CPoint CDC::SetWindowOrg(POINT p)
{
  return SetWindowOrg(p.x, p.y);
}
CPoint CDC::SetViewportOrg(int x, int y)
{
  return Reported<POINT>(::SetViewportOrgEx, m_hDC, x, y);
}
CPoint CDC::SetViewportOrg(POINT p)
{
  return SetViewportOrg(p.x, p.y);
}
CPoint CDC::OffsetWindowOrg(int w, int h)
{
  return Reported<POINT>(::OffsetWindowOrgEx, m_hDC, w, h);
}
CPoint CDC::OffsetViewportOrg(int w, int h)
{
  return Reported<POINT>(::OffsetViewportOrgEx, m_hDC, w, h);
}
// Extents matter only in the MM_ISOTROPIC and MM_ANISOTROPIC modes, so set the map mode first. For
// MM_ISOTROPIC the window extent must be set before the viewport extent.
CSize CDC::SetWindowExt(int cx, int cy)
{
  return Reported<SIZE>(::SetWindowExtEx, m_hDC, cx, cy);
}
CSize CDC::SetWindowExt(SIZE s)
{
  return SetWindowExt(s.cx, s.cy);
}
CSize CDC::SetViewportExt(int cx, int cy)
{
  return Reported<SIZE>(::SetViewportExtEx, m_hDC, cx, cy);
}
CSize CDC::SetViewportExt(SIZE s)
{
  return SetViewportExt(s.cx, s.cy);
}
CPoint CDC::GetWindowOrg() const
{
  return Reported<POINT>(::GetWindowOrgEx, m_hDC);
}
CPoint CDC::GetViewportOrg() const
{
  return Reported<POINT>(::GetViewportOrgEx, m_hDC);
}
CSize CDC::GetWindowExt() const
{
  return Reported<SIZE>(::GetWindowExtEx, m_hDC);
}
CSize CDC::GetViewportExt() const
{
  return Reported<SIZE>(::GetViewportExtEx, m_hDC);
}
void CDC::DPtoLP(LPPOINT p, int n) const
{
  ::DPtoLP(m_hDC, p, n);
}
// A RECT is laid out as two points, left-top and right-bottom, hence the count of 2. If the axes
// point in opposite directions, top can end up greater than bottom.
void CDC::DPtoLP(LPRECT r) const
{
  ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2);
}
void CDC::LPtoDP(LPPOINT p, int n) const
{
  ::LPtoDP(m_hDC, p, n);
}
void CDC::LPtoDP(LPRECT r) const
{
  ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2);
}

// A null region removes the clipping. GDI works with a copy, so the caller keeps its region and
// may delete it.
int CDC::SelectClipRgn(CRgn* pRgn)
{
  return ::SelectClipRgn(m_hDC, static_cast<HRGN>(Handle(pRgn)));
}
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
  return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(Handle(pRgn)), nMode);
}
// The clip area can only shrink here; to widen it again, select a new region or restore a saved
// state.
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
  return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
}
int CDC::IntersectClipRect(LPCRECT r)
{
  return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
  return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2);
}
int CDC::ExcludeClipRect(LPCRECT r)
{
  return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
}
int CDC::GetClipBox(LPRECT r) const
{
  return ::GetClipBox(m_hDC, r);
}
BOOL CDC::PtVisible(int x, int y) const
{
  return ::PtVisible(m_hDC, x, y);
}
BOOL CDC::RectVisible(LPCRECT r) const
{
  return ::RectVisible(m_hDC, r);
}

// Returns the position before the move. LineTo draws from the current position and then moves it
// to the end of the line.
CPoint CDC::MoveTo(int x, int y)
{
  return Reported<POINT>(::MoveToEx, m_hDC, x, y);
}
CPoint CDC::MoveTo(POINT p)
{
  return MoveTo(p.x, p.y);
}
BOOL CDC::LineTo(int x, int y)
{
  return ::LineTo(m_hDC, x, y);
}
BOOL CDC::LineTo(POINT p)
{
  return LineTo(p.x, p.y);
}
CPoint CDC::GetCurrentPosition() const
{
  return Reported<POINT>(::GetCurrentPositionEx, m_hDC);
}
BOOL CDC::Polyline(const POINT* p, int n)
{
  return ::Polyline(m_hDC, p, n);
}
// counts holds the number of points of each line and n the number of lines, so counts {2, 3} with
// n = 2 uses five points.
BOOL CDC::PolyPolyline(const POINT* p, const DWORD* counts, int n)
{
  return ::PolyPolyline(m_hDC, p, counts, static_cast<DWORD>(n));
}
// One curve takes four points and each further one three more, so n is 4, 7, 10 and so on.
BOOL CDC::PolyBezier(const POINT* p, int n)
{
  return ::PolyBezier(m_hDC, p, static_cast<DWORD>(n));
}
BOOL CDC::Polygon(const POINT* p, int n)
{
  return ::Polygon(m_hDC, p, n);
}
BOOL CDC::PolyPolygon(const POINT* p, const INT* counts, int n)
{
  return ::PolyPolygon(m_hDC, p, counts, n);
}
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
  return ::Rectangle(m_hDC, x1, y1, x2, y2);
}
BOOL CDC::Rectangle(LPCRECT r)
{
  return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom);
}
// x3 and y3 are the width and height of the ellipse that rounds the corners, not a third point.
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
  return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}
BOOL CDC::RoundRect(LPCRECT r, POINT p)
{
  return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
  return ::Ellipse(m_hDC, x1, y1, x2, y2);
}
BOOL CDC::Ellipse(LPCRECT r)
{
  return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom);
}
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
// s and e need not lie on the ellipse; the arc ends where the lines from the centre through them
// cross it.
BOOL CDC::Arc(LPCRECT r, POINT s, POINT e)
{
  return ::Arc(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
}
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(LPCRECT r, POINT s, POINT e)
{
  return ::Pie(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
}

// The right and bottom edges are not filled, so a rectangle from 0 to 10 covers pixels 0 to 9.
void CDC::FillRect(LPCRECT r, CBrush* b)
{
  ::FillRect(m_hDC, r, static_cast<HBRUSH>(Handle(b)));
}
void CDC::FrameRect(LPCRECT r, CBrush* b)
{
  ::FrameRect(m_hDC, r, static_cast<HBRUSH>(Handle(b)));
}
void CDC::InvertRect(LPCRECT r)
{
  ::InvertRect(m_hDC, r);
}
// Drawn by inverting, so a second call with the same rectangle removes it.
void CDC::DrawFocusRect(LPCRECT r)
{
  ::DrawFocusRect(m_hDC, r);
}
// Fills by drawing an empty text with an opaque background, which needs no brush. The DC's
// background colour stays at clr afterwards, so callers that depend on the old one must set it
// again.
void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
  CRect box(r);
  // Works on a copy, so a rectangle with swapped edges is filled too and the caller's stays
  // unchanged.
  box.NormalizeRect();
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, clr);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}
// For a 10 by 5 box at 0,0 the first colour covers x 0 to 8 on top and y 0 to 3 at the left; the
// second covers all of column 9 and row 4. The top-right and bottom-left corners therefore take
// the second colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
  // Top and left edges in one colour, bottom and right in the other; each one pixel wide.
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  FillSolidRect(x + cx - 1, y, 1, cy, br);
  FillSolidRect(x, y + cy - 1, cx, 1, br);
}
// With BF_ADJUST in the flags, r is shrunk to the area inside the edge.
BOOL CDC::DrawEdge(LPRECT r, UINT edge, UINT flags)
{
  return ::DrawEdge(m_hDC, r, edge, flags);
}
BOOL CDC::DrawFrameControl(LPRECT r, UINT type, UINT state)
{
  return ::DrawFrameControl(m_hDC, r, type, state);
}
BOOL CDC::FillRgn(CRgn* rgn, CBrush* b)
{
  return ::FillRgn(m_hDC, static_cast<HRGN>(Handle(rgn)), static_cast<HBRUSH>(Handle(b)));
}
BOOL CDC::FrameRgn(CRgn* rgn, CBrush* b, int w, int h)
{
  return ::FrameRgn(m_hDC, static_cast<HRGN>(Handle(rgn)), static_cast<HBRUSH>(Handle(b)), w, h);
}
BOOL CDC::InvertRgn(CRgn* rgn)
{
  return ::InvertRgn(m_hDC, static_cast<HRGN>(Handle(rgn)));
}
BOOL CDC::PaintRgn(CRgn* rgn)
{
  return ::PaintRgn(m_hDC, static_cast<HRGN>(Handle(rgn)));
}
COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
  return ::SetPixel(m_hDC, x, y, c);
}
COLORREF CDC::SetPixel(POINT p, COLORREF c)
{
  return ::SetPixel(m_hDC, p.x, p.y, c);
}
// Unlike SetPixel, does not report the colour actually drawn, which spares GDI the work of finding
// it.
BOOL CDC::SetPixelV(int x, int y, COLORREF c)
{
  return ::SetPixelV(m_hDC, x, y, c);
}
// Gives CLR_INVALID for a point outside the clipping area.
COLORREF CDC::GetPixel(int x, int y) const
{
  return ::GetPixel(m_hDC, x, y);
}
COLORREF CDC::GetPixel(POINT p) const
{
  return ::GetPixel(m_hDC, p.x, p.y);
}
BOOL CDC::FloodFill(int x, int y, COLORREF c)
{
  return ::FloodFill(m_hDC, x, y, c);
}
BOOL CDC::ExtFloodFill(int x, int y, COLORREF c, UINT t)
{
  return ::ExtFloodFill(m_hDC, x, y, c, t);
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
  return ::PatBlt(m_hDC, x, y, w, h, rop);
}
// src may be null for raster operations that use no source, such as BLACKNESS.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
  return ::BitBlt(m_hDC, x, y, w, h, Handle(src), xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
{
  return ::StretchBlt(m_hDC, x, y, w, h, Handle(src), xs, ys, ws, hs, rop);
}
// Source pixels of colour clr are left out, so the target shows through there.
BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT clr)
{
  return ::TransparentBlt(m_hDC, x, y, w, h, Handle(src), xs, ys, ws, hs, clr);
}
BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                     BLENDFUNCTION blend)
{
  return ::AlphaBlend(m_hDC, x, y, w, h, Handle(src), xs, ys, ws, hs, blend);
}
// mode decides whether mesh points to rectangles or triangles; nm counts these, while nv counts
// the vertices they refer to.
BOOL CDC::GradientFill(TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, DWORD mode)
{
  return ::GradientFill(m_hDC, v, nv, mesh, nm, mode);
}

// n counts characters and not bytes; the CString overload passes the string's own length.
BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n)
{
  return ::TextOutW(m_hDC, x, y, s, n);
}
BOOL CDC::TextOut(int x, int y, const CString& s)
{
  return ::TextOutW(m_hDC, x, y, s, s.GetLength());
}
BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, LPCTSTR s, UINT n, LPINT dx)
{
  return ::ExtTextOutW(m_hDC, x, y, o, r, s, n, dx);
}
BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, const CString& s, LPINT dx)
{
  return ::ExtTextOutW(m_hDC, x, y, o, r, s, static_cast<UINT>(s.GetLength()), dx);
}
// n may be -1 for a null-terminated string. With DT_CALCRECT nothing is drawn and r receives the
// size needed.
int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT f)
{
  return ::DrawTextW(m_hDC, s, n, r, f);
}
int CDC::DrawText(const CString& s, LPRECT r, UINT f)
{
  return ::DrawTextW(m_hDC, s, s.GetLength(), r, f);
}
// Measures with the font selected in the attribute DC, so select the font before measuring.
CSize CDC::GetTextExtent(LPCTSTR s, int n) const
{
  return Reported<SIZE>(::GetTextExtentPoint32W, m_hAttribDC ? m_hAttribDC : m_hDC, s, n);
}
CSize CDC::GetTextExtent(const CString& s) const
{
  return GetTextExtent(s, s.GetLength());
}
CSize CDC::GetOutputTextExtent(LPCTSTR s, int n) const
{
  return Reported<SIZE>(::GetTextExtentPoint32W, m_hDC, s, n);
}
CSize CDC::GetOutputTextExtent(const CString& s) const
{
  return GetOutputTextExtent(s, s.GetLength());
}
BOOL CDC::GetTextMetrics(LPTEXTMETRIC m) const
{
  return ::GetTextMetricsW(m_hAttribDC ? m_hAttribDC : m_hDC, m);
}
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC m) const
{
  return ::GetTextMetricsW(m_hDC, m);
}
int CDC::GetTextFace(CString& s) const
{
  // Starts zeroed, so s becomes empty if the call fails.
  wchar_t face[LF_FACESIZE] = {};
  const int n = ::GetTextFaceW(m_hDC, LF_FACESIZE, face);
  s = face;
  return n;
}
// buffer needs last - first + 1 entries: 26 for 'A' to 'Z'.
BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT buffer) const
{
  return ::GetCharWidth32W(m_hAttribDC ? m_hAttribDC : m_hDC, first, last, buffer);
}

// ----- Scoped DCs ---------------------------------------------------------------------------------
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd)
{
  // BeginPaint also marks the window's invalid area as painted, so this object belongs in a
  // WM_PAINT handler. If it fails, the constructor throws and the destructor does not run, so
  // there is no EndPaint for a paint that never began.
  if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
    AfxThrowResourceException();
}
CPaintDC::~CPaintDC()
{
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already released the DC. Without this call the base destructor would try to
  // delete it.
  Detach();
}

// A null window gives a DC for the whole screen. The handle is kept because ReleaseDC needs the
// same window again.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
  if (!Attach(::GetDC(m_hWnd)))
    AfxThrowResourceException();
}
// Detach supplies the handle to release and leaves the object empty, so the base destructor does
// not call DeleteDC on a DC from GetDC.
CClientDC::~CClientDC()
{
  ::ReleaseDC(m_hWnd, Detach());
}

// Covers the whole window with title bar and borders, so 0,0 is the window's corner and not that
// of its client area.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
  if (!Attach(::GetWindowDC(m_hWnd)))
    AfxThrowResourceException();
}
CWindowDC::~CWindowDC()
{
  ::ReleaseDC(m_hWnd, Detach());
}
