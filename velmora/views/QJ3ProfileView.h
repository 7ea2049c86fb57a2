// CQJ3ProfileView: the vertical profile of every visible design surface of a project along the
// line drawn in a project plan view. Each surface is sampled along the line into a section and
// drawn as station against elevation, with a scale bar, elevation ticks, the names of the road
// template points, a tracking tooltip of the surfaces under the cursor, status panes and
// printing with a title block.
//
// When the line crosses a road the view can snap to it and step or play along it: each new
// station asks the owning plan view (WM_USER+1) to put its line square across the road there,
// and the plan view's answer (hint 0x200) re-samples this view, which then centres on the road.
// Zooming asks the plan view to shorten or lengthen the line (WM_USER+2, answered by hint 0x400).
//
// Two window timers: 1 hides the tooltip when the cursor has left the window, 2 steps the
// playback one metre a tick. Their periods are parameters so that tests deliver ticks by hand.
#pragma once

#include "platform/mfc/Afx.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurfaceIterator.h"
#include "velmora/views/ToolTipDecorator.h"

#include <vector>

class CGeoPolyLine;
class CGeoRoad;
class CGeoSurface;
class CQJ3Doc;
class CQJ3ProfileFrame;
class CQuantityUnits;

class CQJ3ProfileView : public ToolTipDecorator<CView> {
  DECLARE_DYNCREATE(CQJ3ProfileView)
public:
  CQJ3ProfileView();
  ~CQJ3ProfileView() override;

  // Timer periods, ms: the tooltip's leave check and the playback step.
  static inline UINT s_tipTimerMs = 200;
  static inline UINT s_playTimerMs = 100;
  static constexpr UINT_PTR kTipTimer = 1, kPlayTimer = 2;
  // Document hints the view reads.
  static constexpr LPARAM kHintNewLine = 0x20, kHintClosed = 0x80, kHintStation = 0x200, kHintZoom = 0x400,
                          kHintPlanClosing = 0x80000, kHintSurfaces = 0x8000 | 0x10000 | 0x20000 | 0x40000,
                          kHintRelevant = 0xF8600;
  // The name of a road's centre-line template point: a long tick without text.
  static constexpr const wchar_t* kCentreLineName = L"CL###";

  CQJ3Doc* GetDocument() const;
  CQJ3ProfileFrame* ProfileFrame() const;

  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  // Draws the sections, the road points, the scale bar and the ticks onto the memory DC (the
  // printer's while a page prints) for the centre and scale given.
  void Render(double station, double elevation, double scale);
  void BuildSections();
  void ZoomExtents();
  void CentreOnRoad();
  void WindowToWorld(int x, int y, double& station, double& elevation) const;
  bool WorldToWindow(double station, double elevation, int& x, int& y) const;
  double PixelsToMetres(double pixels) const;
  bool ClipLine(int& x1, int& y1, int& x2, int& y2) const;

  // The elevation tick step for a visible range of `range` metres over `height` pixels: the
  // ladder 0.01, 0.05, 0.1, 0.5, 1, 5 ... of the vertical unit (`unitMetres` metres), never
  // below 0.01 of it, with ticks at least `minSpacing` and at most ten times that apart while
  // the ladder allows.
  static double TickStep(double range, double height, double unitMetres, double minSpacing);
  // The scale after a wheel message of `delta` (120 a notch): away from the user n notches give
  // n x 1.1, towards the user 0.9 / n; less than one notch, or a scale below 2.2e-8, keeps it.
  static double WheelScale(double scale, short delta);

  // ----- Road playback (QJ3ProfilePlayback.cpp) -----
  // The first crossing of the profile line with the centre line of the road of surface `index`.
  bool RoadCrossing(int index, CGeoPoint& point, double& station);
  void SnapToRoad();
  void GoToStation(double station);
  void StepForward();
  void StepBackward();
  void Play();
  void Pause();
  void Stop();
  void OnPlayTick();
  // The road of the snapped surface, null when not snapped.
  CGeoRoad* SnappedRoad() const;

  // State the tests and the frame read.
  double Scale() const { return m_scale; }
  double FitMetresPerPixel() const { return m_fitMetresPerPixel; }
  double CentreStation() const { return m_centreStation; }
  double CentreElevation() const { return m_centreElevation; }
  double Exaggeration() const;
  int CursorMode() const { return m_cursorMode; }
  int PlayState() const { return m_playState; }
  int RoadIndex() const { return m_roadIndex; }
  double Station() const { return m_station; }
  bool AtStart() const { return m_atStart; }
  bool AtEnd() const { return m_atEnd; }
  bool RoadCrossed() const { return m_roadCrossed; }
  const std::vector<CGeoSection>& Sections() const { return m_sections; }
  CDC& MemoryDC() { return m_memDC; }
  CSize ClientSize() const { return CSize(m_width, m_height); }
  // The texts drawn by the last render: the tick labels (value, text) and the road point names
  // with their tick half-heights, in drawing order.
  struct TickLabel {
    double value;
    CString text;
    int y;
  };
  struct RoadMark {
    CString text;
    int x;
    int halfHeight;
  };
  const std::vector<TickLabel>& TickLabels() const { return m_tickLabels; }
  const std::vector<RoadMark>& RoadMarks() const { return m_roadMarks; }
  double TickStepUsed() const { return m_tickStep; }
  double PrintScale() const { return m_printScale; }
  const CRect& PrintMapRect() const { return m_printMapRect; }
  CString PaneText(UINT pane) const;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnZoomExtentsCommand();
  afx_msg void OnPan();
  afx_msg void OnUpdatePan(CCmdUI* pCmdUI);
  afx_msg void OnSelect();
  afx_msg void OnUpdateSelect(CCmdUI* pCmdUI);
  afx_msg void OnExaggerate();
  afx_msg void OnUpdateExaggerate(CCmdUI* pCmdUI);
  afx_msg void OnDecrease();
  afx_msg void OnUpdateDecrease(CCmdUI* pCmdUI);
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateZoom(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePane(CCmdUI* pCmdUI);
  afx_msg void OnSnapToRoad();
  afx_msg void OnUpdateSnapToRoad(CCmdUI* pCmdUI);
  afx_msg void OnStepBackward();
  afx_msg void OnUpdateStepBackward(CCmdUI* pCmdUI);
  afx_msg void OnStepForward();
  afx_msg void OnUpdateStepForward(CCmdUI* pCmdUI);
  afx_msg void OnPlay();
  afx_msg void OnUpdatePlay(CCmdUI* pCmdUI);
  afx_msg void OnPause();
  afx_msg void OnUpdatePause(CCmdUI* pCmdUI);
  afx_msg void OnStop();
  afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CGeoPolyLine* ProfileLine() const;
  // The first and last point of the line; false without two points.
  bool LineEnds(CGeoPoint& start, CGeoPoint& end) const;
  // The surface entry of the project at `index` when it exists, is useful and is visible.
  CGeoSurface* DrawableSurface(int index) const;
  void SampleSection(int index);
  // Sends a position record to the owning plan view; the record is the receiver's.
  void SendRecord(UINT message, const CGeoPoint& point, double azimuth, double zoom);
  void SendZoom(bool wheel);
  void EnterPrintingMode(CDC* dc);
  CDC* Target() { return m_printing ? m_printDC : &m_memDC; }
  void DrawSections(CDC& dc);
  void DrawRoadPoints(CDC& dc);
  void DrawScaleBar(CDC& dc);
  void DrawTicks(CDC& dc);

  CQuantityUnits* m_units = nullptr;
  CFont m_labelFont;
  std::vector<CGeoSurfaceIterator> m_sectionIterators;
  std::vector<CGeoSection> m_sections;

  int m_playState = 0; // 0 stopped, 1 playing, 2 paused
  int m_roadIndex = -1;
  double m_station = 2e-308;
  bool m_atStart = false;
  bool m_atEnd = false;
  bool m_roadCrossed = false;

  CGeoPoint m_lineMidpoint;
  double m_lineAzimuth = 0;

  CDC m_memDC;
  CBitmap m_memBitmap;
  HGDIOBJ m_memOld = nullptr;
  int m_width = 0, m_height = 0, m_centreX = 0, m_centreY = 0;
  CRect m_clientRect{0, 0, 0, 0};

  double m_centreStation = 0, m_centreElevation = 0;
  double m_anchorStation = 2e-308, m_anchorElevation = 2e-308;
  double m_cursorStation = 2e-308, m_cursorElevation = 2e-308;
  double m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;

  double m_scale = 1.0;
  double m_fitMetresPerPixel = 1.0;
  int m_cursorMode = 1;
  int m_savedCursorMode = 1;
  unsigned short m_titleMargins = 100;
  COLORREF m_backgroundColor = 0;

  BOOL m_printing = FALSE;
  CDC* m_printDC = nullptr;
  CDC* m_pagePrinting = nullptr; // the DC of the page being printed
  CSize m_pageSize{0, 0};
  CPoint m_pageCentre{0, 0};
  double m_printScale = 1.0;
  CRect m_pageRect{0, 0, 0, 0};
  CRect m_printMapRect{0, 0, 0, 0};

  double m_minTickSpacing = 30;
  int m_tickStepToggle = 1;
  double m_tickStep = 0;
  std::vector<TickLabel> m_tickLabels;
  std::vector<RoadMark> m_roadMarks;
};
