/*
 * Ties GDI handles to C++ objects. The creation methods hand the result of a GDI call straight to
 * Attach, which turns a null handle into FALSE and otherwise records the object as owner in a
 * permanent map shared by the threads; Detach and DeleteObject undo that. The FromHandle methods
 * go through TempWrapper, which prefers the recorded owner and falls back to a wrapper kept for
 * the calling thread. Region operations such as CombineRgn change the region already held instead
 * of attaching a new one.
 */
#include "platform/mfc/GdiObject.h"

#include "platform/base/Module.h"
#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/HandleMap.h"

#include <cstdlib>

using platform::mfc::HandleMap;

namespace {

HandleMap<CGdiObject>& GdiMap()
{
  // Clearing m_hObject before a temporary wrapper is deleted leaves ~CGdiObject nothing to delete,
  // so the borrowed handle survives.
  static HandleMap<CGdiObject> map([](CGdiObject* o) { o->m_hObject = nullptr; });
  return map;
}

} // namespace

// CGdiObject alone can be created through its runtime class; the derived classes get type
// information only.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CGdiObject::~CGdiObject()
{
  DeleteObject();
}

// The body is visible in this source file alone, so the FromHandle methods that use it are defined
// here too.
template <class T> T* CGdiObject::TempWrapper(HGDIOBJ h)
{
  if (!h)
    return nullptr;
  // The owner is returned only if it really is a T. A handle owned by a plain CGdiObject but asked
  // for as a CPen fails the cast and gets a temporary CPen, while the owner keeps the handle.
  if (T* owner = dynamic_cast<T*>(GdiMap().LookupPermanent(h)))
    return owner;
  return GdiMap().Temporary(h, [h] {
    T* wrapper = new T;
    // Set directly and not through Attach, because the permanent map lists owners and this wrapper
    // only borrows the handle.
    wrapper->m_hObject = h;
    return wrapper;
  });
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject)
{
  return TempWrapper<CGdiObject>(hObject);
}

void PASCAL CGdiObject::DeleteTempMap()
{
  GdiMap().DeleteTemp();
}

// Replaces m_hObject without releasing a handle already held, so an object being reused is emptied
// with DeleteObject or Detach first. On a null handle nothing changes, which lets the creation
// methods return this result as their own.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
  if (!hObject)
    return FALSE;
  m_hObject = hObject;
  // An entry already present for the handle stays. Two objects attached to one stock pen both hold
  // it, but lookups find the first.
  GdiMap().SetPermanent(hObject, this);
  return TRUE;
}

// Gives the handle up without deleting it: from here on the caller has to free it. An empty object
// answers null.
HGDIOBJ CGdiObject::Detach()
{
  HGDIOBJ h = m_hObject;
  if (h)
    GdiMap().RemovePermanent(h, this);
  m_hObject = nullptr;
  return h;
}

// Detach runs before the GDI call, so the map entry is gone by the time the system can reuse the
// handle value for another object. The object ends up empty even when the GDI call fails, for
// instance on a pen still selected into a DC.
BOOL CGdiObject::DeleteObject()
{
  if (!m_hObject)
    return FALSE;
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
  return m_hObject ? ::GetObjectW(m_hObject, nCount, lpObject) : 0;
}

UINT CGdiObject::GetObjectType() const
{
  return m_hObject ? ::GetObjectType(m_hObject) : 0;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
  // Stock objects are shared: they are wrapped but never deleted by the wrapper's owner
  // (deleting a stock object does nothing).
  return Attach(::GetStockObject(nIndex));
}

// ----- CPen ---------------------------------------------------------------------------------------
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
  // A constructor has no result to return, so a failed creation is thrown; the default constructor
  // followed by CreatePen reports it as FALSE instead.
  if (!CreatePen(nPenStyle, nWidth, crColor))
    AfxThrowResourceException();
}
CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
  if (!CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle))
    AfxThrowResourceException();
}
CPen* PASCAL CPen::FromHandle(HPEN hPen)
{
  return TempWrapper<CPen>(hPen);
}
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}
BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount,
                     const DWORD* lpStyle)
{
  return Attach(::ExtCreatePen(static_cast<DWORD>(nPenStyle), static_cast<DWORD>(nWidth), pLogBrush,
                               static_cast<DWORD>(nStyleCount), lpStyle));
}
BOOL CPen::CreatePenIndirect(LOGPEN* lpLogPen)
{
  return Attach(::CreatePenIndirect(lpLogPen));
}

// ----- CBrush -------------------------------------------------------------------------------------
CBrush::CBrush(COLORREF crColor)
{
  if (!CreateSolidBrush(crColor))
    AfxThrowResourceException();
}
CBrush::CBrush(int nIndex, COLORREF crColor)
{
  if (!CreateHatchBrush(nIndex, crColor))
    AfxThrowResourceException();
}
CBrush::CBrush(CBitmap* pBitmap)
{
  // A null bitmap pointer also ends here, since CreatePatternBrush answers FALSE for it.
  if (!CreatePatternBrush(pBitmap))
    AfxThrowResourceException();
}
CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush)
{
  return TempWrapper<CBrush>(hBrush);
}
BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
  return Attach(::CreateSolidBrush(crColor));
}
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
  return Attach(::CreateHatchBrush(nIndex, crColor));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
{
  return Attach(::CreateBrushIndirect(lpLogBrush));
}
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
  return pBitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}
// The colour is read once, so a later change of the system colours does not reach this brush.
BOOL CBrush::CreateSysColorBrush(int nIndex)
{
  // A brush of its own in the system colour, so that deleting it is harmless.
  return Attach(::CreateSolidBrush(::GetSysColor(nIndex)));
}

// ----- CFont --------------------------------------------------------------------------------------
CFont* PASCAL CFont::FromHandle(HFONT hFont)
{
  return TempWrapper<CFont>(hFont);
}
BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
  return Attach(::CreateFontIndirectW(lpLogFont));
}
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
  return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                              cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                              lpszFacename));
}
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // Still in tenths of a point, as CreatePointFontIndirect expects: 120 stands for 12 points.
  lf.lfHeight = nPointSize;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator. A
  // null name leaves the face name empty.
  for (int i = 0; lpszFaceName && lpszFaceName[i] && i < LF_FACESIZE - 1; ++i)
    lf.lfFaceName[i] = lpszFaceName[i];
  return CreatePointFontIndirect(&lf, pDC);
}
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
  // lfHeight holds tenths of a point: convert to device pixels (negative: character height).
  HDC hdc = pDC && pDC->m_hAttribDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
  // Works on a copy, so the caller's structure keeps its height in tenths of a point.
  LOGFONT lf = *lpLogFont;
  const int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
  // An inch has 72 points, hence 720 tenths. At 96 dpi a height of 120 gives 96 * 120 / 720 = 16
  // pixels; the division truncates, so 85 gives 11. A resolution that is not positive counts as
  // 96.
  POINT pt{0, (dpi > 0 ? dpi : 96) * lf.lfHeight / 720};
  POINT origin{0, 0};
  // With a DC the font is wanted in its logical units. The origin is converted too, so that
  // subtracting it cancels any shift of the coordinate system and leaves the scale: if 16 maps to
  // 116 and 0 to 100, the height is 16.
  if (pDC) {
    ::DPtoLP(hdc, &pt, 1);
    ::DPtoLP(hdc, &origin, 1);
  }
  // The absolute value drops the sign that an upward y axis or a negative input height would
  // bring; the minus then marks it as a character height.
  lf.lfHeight = -std::abs(pt.y - origin.y);
  // The same test as when hdc was chosen: only a screen DC obtained here is released, not the
  // caller's.
  if (!(pDC && pDC->m_hAttribDC))
    ::ReleaseDC(nullptr, hdc);
  return CreateFontIndirect(&lf);
}

// ----- CBitmap ------------------------------------------------------------------------------------
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap)
{
  return TempWrapper<CBitmap>(hBitmap);
}
BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
  // The module is looked up by the resource name and type first, so the bitmap may come from a
  // module other than the executable.
  HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
  return Attach(::LoadBitmapW(module, lpszResourceName));
}
BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
  return LoadBitmap(MAKEINTRESOURCE(nIDResource));
}
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
  return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap)
{
  return Attach(::CreateBitmapIndirect(lpBitmap));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
  // Compatibility follows the output DC m_hDC. A memory DC still holding its initial bitmap yields
  // a monochrome one, so callers pass the window or screen DC for colour.
  return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
  return static_cast<DWORD>(::SetBitmapBits(*this, dwCount, lpBits));
}
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
  return static_cast<DWORD>(::GetBitmapBits(*this, static_cast<LONG>(dwCount), lpBits));
}
CSize CBitmap::GetBitmapDimension() const
{
  // Stays 0 by 0 if the call fails. These are the dimensions assigned with SetBitmapDimensionEx,
  // not the pixel size, which GetBitmap reports.
  SIZE size{0, 0};
  ::GetBitmapDimensionEx(*this, &size);
  return size;
}

// ----- CRgn ---------------------------------------------------------------------------------------
CRgn* PASCAL CRgn::FromHandle(HRGN hRgn)
{
  return TempWrapper<CRgn>(hRgn);
}
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
  return Attach(::CreateRectRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
  return Attach(::CreateRectRgnIndirect(lpRect));
}
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
  return Attach(::CreateEllipticRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect)
{
  return Attach(::CreateEllipticRgnIndirect(lpRect));
}
BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode)
{
  return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
// Here nCount is the number of polygons, where CreatePolygonRgn counts points. With lpPolyCounts
// {3, 4}, nCount is 2 and lpPoints holds seven points in a row.
BOOL CRgn::CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode)
{
  return Attach(::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
}
// x3 and y3 are the width and height of the ellipse that rounds the corners, not a third point.
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
  return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
  ::SetRectRgn(*this, x1, y1, x2, y2);
}
void CRgn::SetRectRgn(LPCRECT r)
{
  ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom);
}
// This object is the destination and must already hold a region, whose contents are replaced. A
// null source pointer is passed on as a null handle, which suits modes such as RGN_COPY that
// ignore the second source. The result tells the kind of region, with ERROR for failure.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
  return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(pRgn1->m_hObject) : nullptr,
                      pRgn2 ? static_cast<HRGN>(pRgn2->m_hObject) : nullptr, nCombineMode);
}
// Needs an existing region here as well, for example an empty one from CreateRectRgn(0, 0, 0, 0),
// and a source pointer that is not null.
int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
  return ::CombineRgn(*this, *pRgnSrc, nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* pRgn) const
{
  return ::EqualRgn(*this, *pRgn);
}
int CRgn::OffsetRgn(int x, int y)
{
  return ::OffsetRgn(*this, x, y);
}
int CRgn::OffsetRgn(POINT point)
{
  return ::OffsetRgn(*this, point.x, point.y);
}
int CRgn::GetRgnBox(LPRECT lpRect) const
{
  return ::GetRgnBox(*this, lpRect);
}
BOOL CRgn::PtInRegion(int x, int y) const
{
  return ::PtInRegion(*this, x, y);
}
BOOL CRgn::PtInRegion(POINT point) const
{
  return ::PtInRegion(*this, point.x, point.y);
}
BOOL CRgn::RectInRegion(LPCRECT lpRect) const
{
  return ::RectInRegion(*this, lpRect);
}
// A null buffer makes the call answer the size needed, so callers usually ask twice.
int CRgn::GetRegionData(LPRGNDATA lpRgnData, int nCount) const
{
  return static_cast<int>(::GetRegionData(*this, static_cast<DWORD>(nCount), lpRgnData));
}

// ----- CPalette -----------------------------------------------------------------------------------
CPalette* PASCAL CPalette::FromHandle(HPALETTE hPalette)
{
  return TempWrapper<CPalette>(hPalette);
}
BOOL CPalette::CreatePalette(LOGPALETTE* lpLogPalette)
{
  return Attach(::CreatePalette(lpLogPalette));
}
