// COverlayWindow: a borderless, caption-less top-level window shaped by the opaque pixels of a
// bitmap, moved, re-shaped and painted from a bitmap or a DC; for markers and pictures that
// float over another window. It paints only through Draw.
#pragma once

#include "platform/mfc/Afx.h"

class COverlayWindow : public CWnd {
  DECLARE_DYNAMIC(COverlayWindow)
public:
  COverlayWindow();
  ~COverlayWindow() override;

  // A visible tool window of the class "Static" owned by `owner`; false when the window exists
  // already or cannot be made.
  bool Create(CWnd* owner);
  // To the top at rect's corner with the bitmap's size; unless the shape is kept (size kept
  // too), the bitmap's pixels other than `transparent` become the shape.
  void Move(CRect& rect, CBitmap& bitmap, COLORREF transparent, bool keepShape);
  // To the top at rect; a copy of `region` becomes the window's region, the shape stays.
  void Move(CRect& rect, CRgn& region);
  // Moves the shape to offset (x, y) from where the last offset left it.
  void OffsetRegion(int x, int y);
  // The window's region from the bitmap's opaque pixels; the shape stays.
  void Update(CBitmap& bitmap, COLORREF transparent);
  // Copies the whole bitmap to (x, y) of the window.
  void Draw(CBitmap& bitmap, int x, int y);
  // Copies the window's client size of `source` from (x, y) to the window's corner.
  void Draw(CDC& source, int x, int y);

  CRgn& Shape() { return m_shape; }

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

private:
  // Hands the window a copy of `region` (the window owns what it is given).
  void SetRegionCopy(CRgn& region, BOOL redraw);

  CRgn m_shape;
  int m_lastX = 0;
  int m_lastY = 0;
};
