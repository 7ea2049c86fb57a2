// The framework's GDI object classes: CGdiObject and its pens, brushes, fonts, bitmaps,
// regions and palettes. An object owns its handle and deletes it when destroyed; FromHandle
// of a handle no object owns gives a temporary wrapper freed when the thread goes idle.
#pragma once

#include "platform/gui/Gdi.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/Rect.h"

// Declares owners for GDI handles: a common base keeps the handle and its registration, and each
// derived class adds creation methods, a typed FromHandle and a conversion to its own handle type.
// An object starts empty, is filled by a creation method or Attach, and can then be passed
// directly to GDI calls. Creation methods report failure as FALSE, while the constructors that
// create something throw.
class CDC;

// The base holds the only data, one handle, so the derived classes differ in type and methods but
// not in state.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
public:
  CGdiObject() = default;
  ~CGdiObject() override;
  // Copying is barred because two owners would each delete the same handle.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Null means empty. Outside code that writes it directly bypasses the handle map, so ownership
  // changes go through Attach and Detach.
  HGDIOBJ m_hObject = nullptr;
  // Lends the handle without giving it up: it becomes invalid once this object deletes it.
  operator HGDIOBJ() const { return m_hObject; }
  // The handle of an object that exists; a pointer that may be null goes through SafeHandle.
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  // The result may be a temporary wrapper, so use it at once and do not store or delete it. Null
  // gives null.
  static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
  // Frees the calling thread's wrappers only; pointers this thread got from FromHandle for unowned
  // handles dangle afterwards.
  static void PASCAL DeleteTempMap();
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // Returns 0 for an empty object. The GetLogPen, GetLogBrush, GetLogFont and GetBitmap helpers
  // pass the matching structure size through here.
  int GetObject(int nCount, LPVOID lpObject) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int nIndex);
  // Leaves the handle untouched and only answers whether there is one.
  BOOL UnrealizeObject() { return m_hObject != nullptr; }
  // Compares handles, not objects or contents: an owner and a temporary wrapper of the same handle
  // are equal, and so are two empty objects, but two separately created red pens normally are not.
  bool operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
  bool operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }

protected:
  // A temporary wrapper of type T for a handle no object owns.
  template <class T> static T* TempWrapper(HGDIOBJ h);
};

// The handle of a GDI object, null for a null pointer (what SelectObject may answer).
inline HGDIOBJ SafeHandle(const CGdiObject* pObject)
{
  return pObject ? pObject->m_hObject : nullptr;
}

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
       const DWORD* lpStyle = nullptr);
  static CPen* PASCAL FromHandle(HPEN hPen);
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  // The logical brush supplies the colour and, for geometric pens, the fill. The style array
  // matters only for user-defined dash patterns, hence the empty defaults.
  BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                 const DWORD* lpStyle = nullptr);
  BOOL CreatePenIndirect(LOGPEN* lpLogPen);
  // Hides the cast from the untyped m_hObject, so the object fits where an HPEN is expected.
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  int GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }
};

// CBrush takes bitmap pointers before the class is defined below.
class CBitmap;

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
public:
  CBrush() = default;
  // Explicit, so that a plain colour number is not silently turned into a new GDI brush in a call.
  explicit CBrush(COLORREF crColor);
  // The first argument is a hatch style, not a colour.
  CBrush(int nIndex, COLORREF crColor);
  explicit CBrush(CBitmap* pBitmap);
  static CBrush* PASCAL FromHandle(HBRUSH hBrush);
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  BOOL CreateSysColorBrush(int nIndex);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  int GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

// Has no creating constructor, so a font is made in two steps and the BOOL result is the sign of
// failure.
class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
public:
  static CFont* PASCAL FromHandle(HFONT hFont);
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  // A font of `nPointSize` tenths of a point, for the DC (or the screen).
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
  // Expects lfHeight in tenths of a point, unlike CreateFontIndirect, which takes it in logical
  // units.
  BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  int GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
public:
  static CBitmap* PASCAL FromHandle(HBITMAP hBitmap);
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
  CSize GetBitmapDimension() const;
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

// Apart from the Create methods, the operations here need a region already held, since they change
// or query it in place.
class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
public:
  static CRgn* PASCAL FromHandle(HRGN hRgn);
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
  BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode);
  BOOL CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode);
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
  // Reshapes the existing region without making a new handle, which is cheaper than deleting and
  // creating again.
  void SetRectRgn(int x1, int y1, int x2, int y2);
  void SetRectRgn(LPCRECT lpRect);
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
  int CopyRgn(const CRgn* pRgnSrc);
  BOOL EqualRgn(const CRgn* pRgn) const;
  int OffsetRgn(int x, int y);
  int OffsetRgn(POINT point);
  int GetRgnBox(LPRECT lpRect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  BOOL RectInRegion(LPCRECT lpRect) const;
  int GetRegionData(LPRGNDATA lpRgnData, int nCount) const;
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

// Follows the same ownership rules as the other classes: CreatePalette attaches the new handle,
// and the base destructor deletes it.
class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
public:
  static CPalette* PASCAL FromHandle(HPALETTE hPalette);
  BOOL CreatePalette(LOGPALETTE* lpLogPalette);
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};
