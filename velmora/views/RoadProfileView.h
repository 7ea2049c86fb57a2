// The vertical profile of the project's current alignment: the design line (elevation against
// station), the vertical transition points with their labels, the tangent lines of the vertical
// curves and a scale bar, with pan and zoom and a live station, elevation and grade read-out in
// the main window's status bar. The view only reads the document.
//
// CRoadProfileView is the view of the stand-alone profile window (CRoadProfileFrame);
// CProfileView is the same drawing as the lower pane of the vertical-elements table window.
//
// Printing fits the design line to the map area of the printed title block and renders it with
// the same drawing on the printer's device context, with printed scale bars.
#pragma once

#include "platform/mfc/Afx.h"
#include "tessam/road/GeoRoadIterator.h"

#include <vector>

class CGeoRoad;
class CQJ3Doc;
class CQuantityUnits;

// A vertical transition point to mark and label.
struct ProfileLabelPoint {
  double station = 0;
  double elevation = 0;
  wchar_t text[36] = {};
};

class CRoadProfileView : public CView {
  DECLARE_DYNCREATE(CRoadProfileView)
public:
  CRoadProfileView();
  ~CRoadProfileView() override;

  CQJ3Doc* GetDocument() const;

  // The stations at which the design line is evaluated, in road order, and the transition
  // points, read from the road's vertical elements. Nothing without a road or elements.
  static void CollectProfileSamples(CGeoRoad* road, const CQuantityUnits& units, std::vector<double>& samples,
                                    std::vector<ProfileLabelPoint>& labels);
  // A label text cut to the label field (35 characters and the terminator): a longer text keeps
  // its first 34 characters and ends in '~'.
  static void SetLabelText(ProfileLabelPoint& label, const CString& text);
  // The scale after a wheel message of `delta` (multiples of 120 per notch): n notches forward
  // multiply by 1.1 n, back by 0.9 / n; less than one notch leaves the scale.
  static double WheelScale(double scale, short delta);
  // Cohen-Sutherland clipping against 0 <= x <= width, 0 <= y <= height; false when the segment
  // lies wholly outside, else the end points are moved onto the rectangle.
  static bool ClipSegment(int width, int height, int& x1, int& y1, int& x2, int& y2);
  // Decimals of a scale bar's length text: 0 above 10, 1 above 1, else 2.
  static int ScaleBarDecimals(double metres);

  // Screen mapping (the printer's while a page renders). True when the pixel lies inside.
  bool WorldToProfile(double station, double elevation, int& x, int& y) const;
  void ProfileToWorld(int x, int y, double& station, double& elevation) const;
  bool ClipProfileSegment(int& x1, int& y1, int& x2, int& y2) const;
  // Draws the segment between two (station, elevation) points, cut to the window, in the DC's pen.
  void DrawProfileSegment(CDC& dc, double s1, double e1, double s2, double e2) const;
  // Sets the origin and the scale (the print scale while printing) and repaints.
  void SetProfileView(double station, double elevation, double scale);
  void OnZoomExtents();
  void BuildProfileSamples();
  // Draws the profile onto the memory DC (the printer DC while printing).
  void RenderProfile();
  // The width and height in screen pixels of the visible part of the design line.
  void DesignExtentPixels(int& width, int& height);
  // The same, with the pixel at the middle of the visible design (the client centre when the
  // extent is the whole window).
  void DesignExtentPixels(int& width, int& height, CPoint& centre);
  void BeginProfilePrinting(CDC* dc);
  void DrawPrintScaleBars(CDC* dc);

  // State the tests read.
  double Scale() const { return m_scale; }
  double PrintScale() const { return m_printScale; }
  double OriginStation() const { return m_originStation; }
  double OriginElevation() const { return m_originElevation; }
  int CursorMode() const { return m_cursorMode; }
  BOOL ShowsScaleBar() const { return m_showScaleBar; }
  const std::vector<double>& Samples() const { return m_sampleStations; }
  const std::vector<ProfileLabelPoint>& Labels() const { return m_labelPoints; }
  CDC& MemoryDC() { return m_memDC; }
  const CRect& MapRect() const { return m_mapRect; }
  const CRect& TitleRect() const { return m_titleRect; }
  double CursorStation() const { return m_cursorStation; }
  double CursorElevation() const { return m_cursorElevation; }
  // The exaggeration of elevations (the document's), 1 without a document.
  double Exaggeration() const;

  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnZoomExtentsCommand();
  afx_msg void OnPanMode();
  afx_msg void OnUpdatePanMode(CCmdUI* pCmdUI);
  afx_msg void OnSelectMode();
  afx_msg void OnUpdateSelectMode(CCmdUI* pCmdUI);
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
  afx_msg void OnScaleBar();
  afx_msg void OnUpdateScaleBar(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePane(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CGeoRoad* CurrentRoad() const;
  std::uint32_t DisplayFlags() const;
  CDC* Target() { return m_printing ? m_printDC : &m_memDC; }
  void Repaint();

  CDC m_markDC;
  CBitmap m_markBitmap;
  // The bitmaps the memory DCs held before ours, by handle: the wrapper SelectObject gives for a
  // bitmap no object owns is a temporary one, gone at the next idle time.
  HGDIOBJ m_markOld = nullptr;
  CDC m_memDC;
  CBitmap m_memBitmap;
  HGDIOBJ m_memOld = nullptr;
  std::vector<double> m_sampleStations;
  std::vector<ProfileLabelPoint> m_labelPoints;
  CFont m_labelFont;
  CQuantityUnits* m_units = nullptr;
  COLORREF m_backColor = 0;
  CGeoRoadIterator m_iterator;
  double m_maxCurveSeparation = 0.001;
  CSize m_clientSize{0, 0};
  CPoint m_originPixel{0, 0};
  CRect m_clientRect{0, 0, 0, 0};
  double m_originStation = 0;
  double m_originElevation = 0;
  double m_anchorStation = 2e-308;
  double m_anchorElevation = 2e-308;
  double m_cursorStation = 2e-308;
  double m_cursorElevation = 2e-308;
  double m_scale = 1.0;
  BOOL m_showScaleBar = TRUE;
  unsigned short m_printMargin = 100;
  int m_cursorMode = 0;
  int m_savedCursorMode = 0;

  // Printing state: set while one page renders.
  bool m_printing = false;
  CDC* m_printDC = nullptr;
  double m_printScale = 1.0;
  CSize m_printSize{0, 0};
  CPoint m_printOrigin{0, 0};
  CRect m_printRect{0, 0, 0, 0};
  CRect m_mapRect{0, 0, 0, 0};
  CRect m_titleRect{0, 0, 0, 0};
};

// The profile as the lower pane of the vertical-elements table window: the element commands of
// the table are enabled while the current alignment has vertical elements.
class CProfileView : public CRoadProfileView {
  DECLARE_DYNCREATE(CProfileView)
public:
  CProfileView() = default;

protected:
  afx_msg void OnUpdateNeedsVerticalElements(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
