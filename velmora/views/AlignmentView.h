// CAlignmentView: the lower pane of the alignment table window. A plan drawing of the project's
// current alignment alone: its centre line, its horizontal key points labelled by station and a
// scale bar, over the project plan view's transform, zoom history, cursor modes and printing.
//
// The view draws into the plan view's frame buffer at once whenever its view is set (it runs no
// redraw timer of its own). Its geometry cache is built from the current alignment at the initial
// update and again on every update whose hint says the horizontal elements changed (0x8000), so
// the alignment shows as soon as the window opens. The scale-bar flag is kept in the registry
// under its own value, apart from the project plan's.
#pragma once

#include "velmora/views/QJ3PlanView.h"

class CGeoRoad;
class CQuantityUnits;
struct RoadKeyPoint;

class CAlignmentView : public CQJ3PlanView {
  DECLARE_DYNCREATE(CAlignmentView)
public:
  CAlignmentView();
  ~CAlignmentView() override;

  // The request value of an explicit "Zoom extents": re-centres on the alignment whatever is shown.
  static constexpr int kZoomExplicit = 127;
  // Command ids the view answers itself: its own scale-bar toggle and the element commands whose
  // state it gives.
  static constexpr UINT kCmdToggleScaleBar = 32950, kCmdFrameScaleBar = 32940, kCmdElementInsert = 33029,
                        kCmdElementDelete = 33030;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void SetView(const geo_nee& centre, double scale, double rotation) override;
  // Zoom to the road: with request 127, or when the alignment reaches outside the world area now
  // shown, the view is centred on the alignment at 90 % of the scale that fits it (100 when it
  // runs exactly east-west); otherwise the view stays where it is. Nothing without a current
  // alignment with horizontal elements.
  void ZoomToExtents(int request) override;
  // The project plan's context menu is not offered here.
  void OnContextMenu(CWnd* pWnd, CPoint point) override;
  // Plain view routing: the plan's context-menu items do not reach this view, nor do the plan's
  // editing commands (cut, copy, paste, select all, delete points), which would change points
  // and linework this drawing does not show.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // The plan's keys (Escape, Enter, Delete on its selection) are not this drawing's.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnDraw(CDC* pDC) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  // Inverts the scale-bar flag and re-sets the view with the same centre and scale, rotation 0.
  void ToggleScaleBar();
  BOOL ShowsScaleBar() const { return m_alignmentScaleBar; }
  // The label of a key point: its kind's format ("PC %s" ...) with the station for kinds 0 to 9;
  // the bare station for a key point of any other kind when it is the last one; empty otherwise.
  static CString KeyPointLabel(const RoadKeyPoint& point, bool last, const CQuantityUnits& units);
  // The scale candidate of the zoom for the alignment's ranges in a client area of the size.
  static double FittingScale(int width, int height, double northRange, double eastRange);
  // The printed scale that fits extents N by E metres (whole metres, the alignment's ranges / 0.9)
  // into a map of the size in device pixels; `fallback` when both extents are 0.
  static double PrintFitScale(int mapWidth, int mapHeight, double northExtent, double eastExtent,
                              double fallback);

  // The alignment's geometry cache (null before it is built or without horizontal elements).
  const CGeoRoadGeometryCache* GeometryCache() const;
  // The map and title rectangles of the last printed page, in device pixels.
  const CRect& PrintMapRect() const { return m_printMapRect; }
  const CRect& PrintTitleRect() const { return m_printTitleRect; }
  double PrintScale() const { return m_printScale; }
  int ClientWidth() const { return m_width; }
  int ClientHeight() const { return m_height; }
  // Drawing passes of the alignment (for the tests of the update rule).
  int AlignmentDrawPasses() const { return m_alignmentDrawPasses; }
  // The registry key of the view's scale-bar value: the application's key.
  static CString ScaleBarKey();

protected:
  afx_msg void OnToggleScaleBar();
  afx_msg void OnUpdateToggleScaleBar(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedsElements(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CGeoRoad* CurrentAlignment() const;
  // Deletes the caches and rebuilds the one of the current alignment with its line styles.
  void RebuildAlignmentCache();
  // Draws the alignment into the frame buffer, or onto the printer in printing mode.
  void DrawAlignment();
  void DrawAlignmentScaleBar();
  void PrintPage(CDC* pDC);

  BOOL m_alignmentScaleBar = TRUE;
  bool m_printingPage = false;
  int m_alignmentDrawPasses = 0;
};
