// Device-context classes: CDC with the drawing members, and the scoped CPaintDC (between
// BeginPaint and EndPaint), CClientDC (GetDC/ReleaseDC) and CWindowDC (GetWindowDC).
#pragma once

#include "platform/base/String.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/Rect.h"

class CWnd;

// Both handles start null, so a default-constructed object has nothing to draw on until a handle
// is put into it.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
public:
  CDC() = default;
  ~CDC() override;
  // Copying is ruled out because two objects would then hold one handle, with no way to tell which
  // of them must release it.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  // Kept apart from m_hDC so that attribute queries can be pointed at another device. The inline
  // accessors below return m_hDC alone.
  HDC m_hAttribDC = nullptr;
  // Lets a CDC be passed straight to a GDI function. The handle is lent, not handed over, so the
  // caller must not release it.
  operator HDC() const { return m_hDC; }
  // The handle of an object that exists; a pointer that may be null goes through SafeHdc.
  HDC GetSafeHdc() const { return m_hDC; }
  CWnd* GetWindow() const;

  // By MFC convention the result may be a temporary wrapper that DeleteTempMap discards, so use it
  // at once and do not store it.
  static CDC* PASCAL FromHandle(HDC hDC);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HDC hDC);
  HDC Detach();

  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
  BOOL DeleteDC();
  int SaveDC();
  // In GDI a positive value names a level returned by SaveDC and a negative one counts back, so -1
  // undoes the latest SaveDC.
  BOOL RestoreDC(int nSavedDC);
  int GetDeviceCaps(int nIndex) const;

  // Objects
  CPen* SelectObject(CPen* pPen);
  // The typed overloads return the previous object in its own type, ready to be selected back
  // without a cast. GDI needs that before the new object is destroyed. A bare nullptr fits several
  // overloads and does not compile.
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  // Returns a region complexity code, not a previous object. GDI clips with a copy of the region,
  // so there is nothing to select back.
  int SelectObject(CRgn* pRgn);
  CGdiObject* SelectObject(CGdiObject* pObject);
  HGDIOBJ SelectObject(HGDIOBJ hObject);
  CGdiObject* SelectStockObject(int nIndex);
  CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
  UINT RealizePalette();
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;

  // Attributes
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const;
  int SetBkMode(int nBkMode);
  int GetBkMode() const;
  COLORREF SetTextColor(COLORREF crColor);
  COLORREF GetTextColor() const;
  UINT SetTextAlign(UINT nFlags);
  UINT GetTextAlign() const;
  int SetROP2(int nDrawMode);
  int GetROP2() const;
  int SetPolyFillMode(int nPolyFillMode);
  int SetStretchBltMode(int nStretchMode);
  // GDI asks for the brush origin to be set again after the HALFTONE stretch mode is chosen, or
  // pattern brushes come out misaligned.
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT point);

  // Mapping
  int SetMapMode(int nMapMode);
  int GetMapMode() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT point);
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT point);
  CPoint OffsetWindowOrg(int nWidth, int nHeight);
  CPoint OffsetViewportOrg(int nWidth, int nHeight);
  // GDI ignores extents unless the map mode is MM_ISOTROPIC or MM_ANISOTROPIC. For MM_ISOTROPIC,
  // set the window extent before the viewport extent.
  CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE size);
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE size);
  CPoint GetWindowOrg() const;
  CPoint GetViewportOrg() const;
  CSize GetWindowExt() const;
  CSize GetViewportExt() const;
  // The default count converts a single point, so an array must be passed with its length or the
  // rest stays in device units.
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
  void DPtoLP(LPRECT lpRect) const;
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
  void LPtoDP(LPRECT lpRect) const;

  // Clipping
  int SelectClipRgn(CRgn* pRgn);
  int SelectClipRgn(CRgn* pRgn, int nMode);
  int IntersectClipRect(int x1, int y1, int x2, int y2);
  int IntersectClipRect(LPCRECT lpRect);
  int ExcludeClipRect(int x1, int y1, int x2, int y2);
  int ExcludeClipRect(LPCRECT lpRect);
  int GetClipBox(LPRECT lpRect) const;
  BOOL PtVisible(int x, int y) const;
  BOOL RectVisible(LPCRECT lpRect) const;

  // Lines and shapes
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point);
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point);
  CPoint GetCurrentPosition() const;
  BOOL Polyline(const POINT* lpPoints, int nCount);
  BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount);
  // GDI takes a start point and then three points per curve, so two joined curves need nCount 7.
  BOOL PolyBezier(const POINT* lpPoints, int nCount);
  BOOL Polygon(const POINT* lpPoints, int nCount);
  // nCount is the number of polygons, not of points: counts {3, 4} mean nCount 2 and seven entries
  // in lpPoints.
  BOOL PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount);
  // GDI leaves out the right and bottom edges, so (0, 0, 10, 10) covers pixels 0 to 9 both ways.
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT lpRect);
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  BOOL RoundRect(LPCRECT lpRect, POINT point);
  BOOL Ellipse(int x1, int y1, int x2, int y2);
  BOOL Ellipse(LPCRECT lpRect);
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
  BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd);

  // Rectangles, regions and pixels
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  void InvertRect(LPCRECT lpRect);
  void DrawFocusRect(LPCRECT lpRect);
  // Fills with a colour; the DC's background colour becomes that colour.
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
  BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState);
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
  BOOL InvertRgn(CRgn* pRgn);
  BOOL PaintRgn(CRgn* pRgn);
  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF SetPixel(POINT point, COLORREF crColor);
  BOOL SetPixelV(int x, int y, COLORREF crColor);
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const;
  BOOL FloodFill(int x, int y, COLORREF crColor);
  BOOL ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType);

  // Blits
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop);
  BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, UINT clrTransparent);
  // With AC_SRC_ALPHA, GDI expects source colours already multiplied by their alpha.
  BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend);
  // pMesh is untyped because dwMode decides whether it points to GRADIENT_RECT or
  // GRADIENT_TRIANGLE entries.
  BOOL GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode);

  // Text
  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
  BOOL TextOut(int x, int y, const CString& str);
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                  LPINT lpDxWidths);
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths);
  // DT_CALCRECT writes the measured size into lpRect and draws nothing, so pass a copy if the
  // original is still needed.
  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const;
  CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetOutputTextExtent(const CString& str) const;
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
  BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const;
  int GetTextFace(CString& rString) const;
  // The buffer needs nLastChar - nFirstChar + 1 entries, for example 26 for 'A' to 'Z'.
  BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const;
};

// The handle of a device-context object, null for a null pointer.
inline HDC SafeHdc(const CDC* pDC)
{
  // The test sits in a free function because calling a member through a null pointer is undefined,
  // so a check inside GetSafeHdc could not be relied on.
  return pDC ? pDC->m_hDC : nullptr;
}

// Meant for a WM_PAINT handler: BeginPaint validates the update region, which stops further paint
// messages for it.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  // EndPaint needs the structure that BeginPaint filled, so it lives as long as the object. Its
  // rcPaint gives the area to redraw.
  PAINTSTRUCT m_ps{};

protected:
  // Kept because EndPaint takes the window as well as the structure.
  HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

protected:
  // ReleaseDC needs the window the DC came from, so the handle is remembered here.
  HWND m_hWnd = nullptr;
};

// Covers the whole window including caption and borders, with the origin at the window's top-left
// corner, not the client area's.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

protected:
  HWND m_hWnd = nullptr;
};
