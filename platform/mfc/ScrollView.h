// CScrollView: a view larger than its window. The document's size is given in a mapping
// mode's logical units (SetScrollSizes); the view keeps its scroll bars in step with the
// window's size and moves the drawing origin by the scroll position.
#pragma once

#include "platform/mfc/View.h"

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
public:
  static const SIZE sizeDefault;

  CScrollView() = default;

  // `sizePage`/`sizeLine` default to a tenth / a hundredth of the total.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  // Draws the whole document scaled into the window (no scroll bars).
  void SetScaleToFitSize(SIZE sizeTotal);
  CPoint GetScrollPosition() const;
  CPoint GetDeviceScrollPosition() const;
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  int GetMapMode() const { return m_nMapMode; }
  void ScrollToPosition(POINT pt);
  void FillOutsideRect(CDC* pDC, CBrush* pBrush);
  void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // Scrolls by a scroll-bar code (nScrollCode: LOBYTE horizontal, HIBYTE vertical); FALSE when
  // nothing moved.
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

protected:
  void UpdateBars();
  void ScrollToDevicePosition(POINT ptDev);
  CSize ToDevice(SIZE logical) const;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  int m_nMapMode = 0; // 0 until SetScrollSizes
  CSize m_totalLog{0, 0};
  CSize m_totalDev{0, 0};
  CSize m_pageDev{0, 0};
  CSize m_lineDev{0, 0};
  BOOL m_bCenter = FALSE;
  BOOL m_bInsideUpdate = FALSE;
  DECLARE_MESSAGE_MAP()
};
