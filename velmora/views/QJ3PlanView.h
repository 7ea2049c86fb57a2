// CQJ3PlanView: the plan view of a project document. It draws the whole project (surfaces,
// linework, alignments, labels, points, control points, key points, the print decorations)
// into its base view's frame buffer, and copies that buffer to the window when it paints.
//
// Redraws are asked for only through SetView, which counts requests; a timer (33 ms) draws once
// when a request is pending, so any number of requests between two ticks cost one pass. The
// document's update hints say which caches to rebuild.
#pragma once

#include "platform/mfc/Afx.h"
#include "project/PolyLineQTree.h"
#include "project/QJ3File.h"
#include "rigvane/views/PlanView.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGrid.h"
#include "tessam/TinQuadTree.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/RoadQTree.h"
#include "velmora/views/QJ3PlanViewLayers.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeoRoadGeometryCache;
class CGeoRoadSectionsCache;
class CGeoTIN;
class CDozerProduction;
class CQJ3Doc;
class CQJ3PlaneCache;
class CQuantityUnits;
struct VeskClientRecord;
class CVirtualMachine;
namespace asbuilt_client_view {
class RenderCache;
class RenderCacheRender;
} // namespace asbuilt_client_view
namespace asbuilt_client_view_orvan {
class RenderCacheConfigureorvan;
}

// Tool flags of m_mouseState.
enum qj3plan_Tool : int {
  toolMeasure = 1,
  toolPivotLine = 2,
  toolProfileLine = 4,
  toolGridRect = 8,
  toolGridRotated = 16,
  toolSurfaceTips = 32,
};

// Update hints of the project document that the view reads.
inline constexpr LPARAM qj3hint_RedrawA = 32;
inline constexpr LPARAM qj3hint_RedrawB = 64;
inline constexpr LPARAM qj3hint_ProfileClosed = 0x80;
inline constexpr LPARAM qj3hint_Regions = 0x4000;
inline constexpr LPARAM qj3hint_Alignments = 0x8000;
inline constexpr LPARAM qj3hint_Tins = 0x10000;
inline constexpr LPARAM qj3hint_Planes = 0x20000;
inline constexpr LPARAM qj3hint_Grids = 0x40000;
inline constexpr LPARAM qj3hint_Units = 0x100000;
inline constexpr LPARAM qj3hint_AsBuilt = 0x200000;
inline constexpr LPARAM qj3hint_AllContent = 127;
inline constexpr LPARAM qj3hint_InitialUpdate = 0x10007F;

// Display bits of the document's plan flags that the drawing reads.
inline constexpr std::uint32_t qj3draw_Points = 0x0001;
inline constexpr std::uint32_t qj3draw_Linework = 0x0002;
inline constexpr std::uint32_t qj3draw_Labels = 0x0008;
inline constexpr std::uint32_t qj3draw_ControlPoints = 0x0100;
inline constexpr std::uint32_t qj3draw_ControlPointNames = 0x0200;
inline constexpr std::uint32_t qj3draw_FeatureLines = 0x0400;
inline constexpr std::uint32_t qj3draw_StationLines = 0x0800;
inline constexpr std::uint32_t qj3draw_HorizontalKeyPoints = 0x1000;
inline constexpr std::uint32_t qj3draw_VerticalKeyPoints = 0x2000;
inline constexpr std::uint32_t qj3draw_StationMarks = 0x4000;
inline constexpr std::uint32_t qj3draw_StationTexts = 0x8000;

class CQJ3PlanView : public CQJ3PlanViewLayers {
  DECLARE_DYNCREATE(CQJ3PlanView)
public:
  CQJ3PlanView();
  ~CQJ3PlanView() override;

  CQJ3Doc* GetDocument() const;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  // The only way to ask for a redraw: the base view takes the centre (north, east), scale
  // (pixels per metre) and rotation (radians), and the request counter goes up by one.
  void SetView(const geo_nee& centre, double scale, double rotation) override;
  void SetCursorMode(planview_CursorMode mode) override;
  void OnToolTipModeChanged() override;

  // Fits the view to the visible content of the kinds (bits 0x01-0x40; 127 every kind); then
  // asks for a redraw.
  virtual void ZoomToExtents(int kinds);
  virtual void OnContextMenu(CWnd* pWnd, CPoint point);
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnLButtonUp(UINT nFlags, CPoint point);

  // ----- Tools, keys and status panes; tool commands (QJ3PlanViewTools.cpp) -----
  // Command ids of the tools.
  static constexpr UINT kCmdPan = 32788, kCmdSelect = 32789, kCmdSelectPolygon = 32795,
                        kCmdDeletePolylines = 32833, kCmdMeasure = 32986, kCmdSurfaceTips = 33148,
                        kCmdProfileTin = 32980, kCmdProfileAlignment = 33089, kCmdGridFromRect = 33060,
                        kCmdGridFromRotatedRect = 33087, kCmdEntityInfo = 32905;
  // Messages of a profile view: its line moved to a station, its line zoomed.
  static constexpr UINT kMsgProfilePosition = WM_USER + 1, kMsgProfileZoom = WM_USER + 2;
  // The record a profile view sends with them (made with new, deleted by the receiver).
  struct ProfilePositionRecord {
    CGeoPoint point;
    double azimuth;
    double zoom;
  };
  // The cursor resource a cursor mode shows over a background: "PAN_CURSOR" for pan, the white
  // or black selection cross for the selecting modes (white where the background's complement
  // is white); null for a mode that leaves the cursor as it is.
  static const wchar_t* CursorNameFor(planview_CursorMode mode, COLORREF background);
  // The two ends of a profile line of half length `half` through `centre` (elevation 0):
  // `start` lies behind the centre along the azimuth, `end` ahead of it.
  static void ProfileLineEnds(const geo_nee& centre, double azimuth, double half, geo_nee& start,
                              geo_nee& end);
  // The elevation under a plan position: the current TIN, else the current alignment, else the
  // current plane, each only when its surface entry is visible; unset (2e-308) when none covers.
  double ElevationUnder(const geo_nee& position);
  // The texts of the five status panes at the cursor (X, Y, Z, station, offset).
  CString PaneText(UINT pane);
  // Ends the rotated-rectangle grid tool: tooltip emptied, "Ready", no tool, select mode, no
  // rubber band, rotated-rectangle state 0, capture released, repaint at once.
  void CancelRotatedGrid();
  // The rotated-grid tool is active: rotated-rectangle mode with exactly that tool.
  bool RotatedGridActive() const { return m_cursorMode == planview_RotatedRect && m_mouseState == toolGridRotated; }
  // ----- end of tools -----

  // ----- Selection, zoom and grid tools (QJ3PlanViewSelection.cpp) -----
  // The arguments of CGeoZGrid::SetGrid for a new grid: origin, rotation (radians clockwise from
  // grid north), cell size and the numbers of columns and rows.
  struct GridGeometry {
    double east = 0, north = 0, rotation = 0, cell = 0;
    int columns = 0, rows = 0;
  };
  // The grid over a selection rectangle: origin at its least east and north, one more column
  // (row) than whole cells fit into its east (north) extent.
  static GridGeometry RectangleGridGeometry(const geo_nee& corner1, const geo_nee& corner2, double cell);
  // The grid over a rotated rectangle: corners P1..P4 in world coordinates (base line P1 to P2,
  // P4 beside P1, P3 beside P2) and the window pixels of P1 and P2, which tell an axis-aligned
  // rectangle (same x or same y) from a rotated one.
  static GridGeometry RotatedRectGridGeometry(const geo_nee (&corners)[4], CPoint pixel1, CPoint pixel2,
                                              double cell);
  // The geometry the last grid tool proposed for a new grid (no columns: none yet); the grid
  // properties dialog confirms it before it joins the project.
  const GridGeometry& ProposedGrid() const { return m_proposedGrid; }
  // A new grid of the proposed geometry carrying the application's grid surface colouring (a
  // stored tri-colour grid type becomes multi-colour in the settings first).
  std::unique_ptr<CGeoZGrid> ProposedGridWithSettings();
  // Runs the grid properties dialog ("New Grid") on the grid; on OK adds it with the layer and
  // visibility chosen, makes it current, tells the views (hint 0x40000) and records an undo step.
  // On Cancel the grid is dropped. True when the grid was added.
  bool AddGridThroughDialog(std::unique_ptr<CGeoZGrid> grid);
  // Appends the current scale and centre to the zoom history (at most 21 entries kept).
  void PushZoomHistory();
  // "Zoom previous" is offered while the history holds more than one entry.
  bool CanZoomPrevious() const { return m_zoomHistoryScales.GetCount() > 1; }
  // Runs a handler's body; whatever it throws is logged and goes no further.
  template <class Body> static void RunGuarded(const char* handler, Body&& body)
  {
    try {
      body();
    } catch (CException* e) {
      LogHandlerFault(handler, e);
    } catch (const std::exception& e) {
      LogHandlerFault(handler, e.what());
    } catch (...) {
      LogHandlerFault(handler, "unknown exception");
    }
  }
  static void LogHandlerFault(const char* handler, CException* e);
  static void LogHandlerFault(const char* handler, const char* what);
  // ----- end of selection -----

  // ----- Cursor feedback and tooltips (QJ3PlanViewMouse.cpp) -----
  // One site client as the machine tooltip reads it: whether it has a position, how it is drawn
  // (1 footprint polygon, 2 point), where, and the texts of its tip.
  struct SiteClientMark {
    bool hasPosition = false;
    int displayKind = 0;
    geo_nee position{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    CGeoPolyLine footprint;
    CString header1, header2, bracketed, description;
    bool hasOperator = false, hasTask = false, hasActivity1 = false, hasActivity2 = false;
    CString operatorText, taskText, activity1, activity2;
    CString surfaceName, alignmentName, asBuiltLayer;
  };
  // The first client with a position under the cursor, -1 for none: a footprint client when the
  // cursor lies inside its footprint grown by 8 pixels, a point client within 4 pixels of its
  // position. A client of any other display kind is under the cursor nowhere.
  static int SiteClientUnderCursor(const std::vector<SiteClientMark>& clients, const geo_nee& cursor,
                                   double pixelsPerMetre);
  // The machine tooltip of a client: its headers, bracketed text, description, then one line for
  // each of operator, task, activity, surface, alignment and as-built layer that it has.
  static CString SiteClientToolTip(const SiteClientMark& client);
  // How the tooltip reads a client record: a machine with an outline by its footprint (kind 1),
  // any other tracked client (a machine without an outline, a site client of type 2) as a point
  // (kind 2), a software client not at all (kind 0);
  // the headers are its name and kind, the bracketed text its sub-type, the description its
  // address; the operator, task, activity (or else delay), surfaces and alignment when it has them.
  static SiteClientMark SiteClientMarkOf(const VeskClientRecord& record);
  // The machine tooltip: shown over the first client under the cursor while the site client is
  // connected, no tool is active and the left button is up; hidden and emptied over no client.
  void SiteClientFeedback(UINT flags, const geo_nee& cursor);
  // ----- end of cursor feedback -----

  // ----- Editing commands (QJ3PlanViewEdit.cpp) and context menu (QJ3PlanViewContextMenu.cpp) -----
  // The shape the selection tools drew, as a boundary at elevation 0: the rectangle's corners
  // (N1, E1), (N1, E2), (N2, E2), (N2, E1) in select mode, the polygon's vertices without its
  // closing vertex in polygon mode, nothing in any other mode.
  std::vector<geo_nee> SelectionBoundary() const;
  // Polygon mode with a closed selection polygon that encloses an area: three vertices or more
  // besides the closing one (a polygon closed on its second vertex has two).
  bool SelectionPolygonEnclosesArea() const;
  // The project that cut and copy fill and paste reads: the application's, unless a test set one.
  CQJ3File* ClipboardProject() const;
  static CQJ3File* s_clipboardForTests;
  // Fills the context menu for the moment (the selection, the document kind, the surfaces under
  // the cursor); the surface-index lists are renewed. False when the cursor mode offers no menu.
  bool BuildContextMenu(CMenu& menu);
  // Carries out a context-menu item (101-170); false for an id that is not one of them.
  bool RunContextMenuItem(UINT id);
  // ----- end of editing -----

  // ----- Draping (QJ3PlanViewDrape.cpp) and pivot line (QJ3PlanViewPivot.cpp) -----
  // A polyline of the project: its layer and its index in the layer.
  struct PLineRef {
    std::uint16_t layer;
    std::uint16_t pline;
  };
  // The project's selected polylines in selection order.
  static std::vector<PLineRef> SelectedPLines(const CQJ3File& project);
  // Gives every vertex of the polylines the elevation of the TIN under it where there is one;
  // true when any vertex met the surface.
  static bool DrapeVertices(CQJ3File& project, CGeoTINIterator& tin, const std::vector<PLineRef>& plines);
  // Rebuilds the polylines on the TIN: a new vertex wherever a segment crosses a triangle edge,
  // each at the surface's elevation, arcs split into arc pieces on the same circle, consecutive
  // vertices within 0.001 merged. A polyline that nowhere meets the surface is left as it was;
  // true when any polyline met it.
  static bool DrapeRebuild(CQJ3File& project, CGeoTINIterator& tin, const std::vector<PLineRef>& plines);
  // Chains the polylines end to end (ends within 0.5 m, joints at the middle of the gap) into the
  // road's horizontal and vertical elements; false when they do not chain (the road is then
  // partly built and must be discarded).
  static bool ChainPivotLine(CQJ3File& project, const std::vector<PLineRef>& plines, CGeoRoad& road);
  // Chains the selected polylines into the alignment "Pivot line", which replaces every alignment
  // of the project; false (and nothing changed) when they do not chain.
  bool BuildPivotLine();
  // ----- end of draping and pivot line -----

  // ----- Life cycle, as-built layers (QJ3PlanViewLifecycle.cpp); grid, TIN and site commands
  // (QJ3PlanViewGrids.cpp) -----
  // One as-built cell as the site client yields it.
  struct AsBuiltCell {
    std::uint8_t grid = 0; // the site identifier of the project grid
    std::uint16_t column = 0, row = 0;
    float value = 0;
    std::uint64_t time = 0;
    std::uint32_t word = 0;
  };
  // Takes one cell into the first project grid whose site identifier is the cell's: ignored when
  // the stored value is newer; else the count grows by one, the change (new - old, the no-value
  // float when either is missing) is stored, the working grid gets value minus the current TIN's
  // elevation and the cell is drawn. True when a cell changed.
  bool TakeAsBuiltCell(const AsBuiltCell& cell);
  // The cells the site client's as-built queue yields now, in order, at most
  // kAsBuiltCellsPerNotice (none without a site client).
  static constexpr std::size_t kAsBuiltCellsPerNotice = 100000;
  static std::vector<AsBuiltCell> PendingAsBuiltCells();
  // Takes the cells the site client yielded in one notification, in order; when any changed, the
  // window is repainted at once and the project file's grid-changed flag is set. The number of
  // cells taken.
  int TakeAsBuiltCells(const std::vector<AsBuiltCell>& cells);
  // Background colour: the base view's, then the render configuration's colour key and apply.
  void ApplyBackgroundColor(COLORREF colour);
  // The render configuration's current mode index; 0 without a configuration.
  int RenderMode() const;
  // An as-built layer is shown: a render mode other than none and a current layer with a name.
  bool AsBuiltLayerShown() const;
  // Removes the current grid's data outside the polygon, under a progress bar; hint 0x40000 and
  // an undo step. False (nothing changed) without a current grid or with fewer than 3 points.
  bool TrimCurrentGrid(const std::vector<geo_nee>& polygon);
  // Merges every visible TIN into a new current TIN named by the local date and time; hint
  // 0x10000 and an undo step. False, the project unchanged, when nothing merges.
  bool MergeVisibleTins();
  // A new empty grid of the current grid's geometry, through the grid properties dialog.
  bool NewGridLikeCurrent();
  // The servers the site-database query offers: the non-empty recent server names in order; the
  // index of the one equal (case-sensitively) to the connected server's name, -1 for none.
  static int SiteQueryServers(const std::vector<CString>& recent, const CString& connected,
                              std::vector<CString>& list);
  // The connected site server's name; empty without a site client.
  static CString ConnectedSiteServerName();
  // After the site-database query's wizard: when it filled the current grid (the project's
  // grid-changed flag), the grid's colour ramp is centred on its elevation range with a tenth of
  // the range as interval, the views get hint 0x40000 and an undo step is recorded; when it did
  // not, a flag set before the wizard is set again. True when the grid changed.
  bool ApplySiteQueryGridChange(bool changedBefore);
  // The view last activated among all plan views; null when none is left.
  static CView* s_lastActivePlanView;
  // ----- end of life cycle -----

  // ----- Dozer production (QJ3PlanViewProduction.cpp) -----
  // The view follows its document's production run through the production's registered
  // messages, sent synchronously by the run's worker. The cells and machines it draws while a
  // run goes are its own copies, taken only inside those messages (the worker waits in its send
  // then), so no drawing pass ever reads what the worker is writing.
  // The document's production; null without one.
  CDozerProduction* Production() const;
  // Whether a calculation runs (the production's ReapFinishedWorker, reaping an ended worker).
  bool ProductionRunning();
  // While a run goes and the view holds its copy of the run's first grid: paints that copy's
  // cells of the drawn window in place of the current grid and answers true; false otherwise.
  bool DrawProductionGrid();
  // While a run goes, onto the paint's memory context: each dozer's footprint outline and, with
  // a client at least 100 pixels high, the run's current time in a box at the bottom left.
  void DrawProductionOverlay(CDC& memory);
  // The run's current time as the view shows it (day/month/year hours:minutes:seconds); empty
  // for a time whose year is not after 1970.
  static CString ProductionTimeText(std::int64_t localMilliseconds);
  // The view's copy of the run's first grid (null before a run's first message).
  CGeoZGrid* ProductionGridCopy() const { return m_productionGrid.get(); }
  // One dozer's footprint as the view last took it: left front, right front, right rear, left rear.
  struct DozerOutline {
    geo_nee corners[4];
  };
  const std::vector<DozerOutline>& DozerOutlines() const { return m_dozerOutlines; }
  // The ids of the production messages the view handles (read by the message map).
  static const UINT s_msgProductionCompleted, s_msgProductionProgress, s_msgProductionLumbrakd,
      s_msgProductionPosition;
  // ----- end of dozer production -----

  // Draws the project into the frame buffer (or onto the printer while printing).
  void DrawProject();
  void DrawNorthArrow();
  void DrawPrintScaleBar();
  // On screen, for the active document while the site client is connected: every client with a
  // virtual machine draws its machine; a site client of type 2 without one is a red ring at its
  // last position when that lies in the window.
  void DrawSiteClients();
  // One client: its machine when it has one, else the red ring of a type-2 client with a position.
  void DrawSiteClient(const VeskClientRecord& record, CVirtualMachine* machine);
  void DrawKeyPoints(const std::vector<RoadKeyPoint>& points, double printSide, double printOffset, double printTextOffset, CFont* font,
                     bool withType);
  // The label format string of a key-point type ("PC %s" ...), 0 for an unknown type.
  static UINT KeyPointLabelFormat(int type);
  static const wchar_t* KeyPointLabelText(int type);
  // Decimals of a scale-bar label of d metres: 0 above 10 m, 1 above 1 m, else 2.
  static int ScaleBarDecimals(double metres);

  // Test clock seams: the redraw timer's period and whether OnInitialUpdate starts it.
  static UINT s_redrawPeriodMs;
  // Number of DrawProject passes (for the tests of the redraw rule).
  std::uint64_t DrawPasses() const { return m_drawPasses; }
  std::uint64_t DrawnChange() const { return m_drawnChange; }
  std::uint64_t RequestedChange() const { return m_requestedChange; }
  // Number of content queries of the linework (the previous one is reused within the margin).
  std::uint64_t ExtentQueries() const { return m_extentQueries; }
  double Scale() const { return m_scale; }
  const geo_nee& Centre() const { return m_centre; }
  double Rotation() const { return m_rotation; }
  // The frame buffer's memory context (for the tests' pixel reads).
  CDC& FrameBufferDC() { return m_memDC; }
  // Rebuilds of the surface iterators and the difference grid.
  std::uint64_t IteratorRebuilds() const { return m_iteratorRebuilds; }

  // ----- Members (in the order of the view's record; the selection sets, display caches, unit
  // system, difference grid and triangle stamps are the layers' own) -----
  CGeoTINIterator m_tinIterator;
  CGeoRoadIterator m_roadIterator;
  CGeoPlaneIterator m_planeIterator;
  std::vector<CGeoSurfaceIterator> m_surfaceIterators;
  BOOL m_showScaleBar = TRUE;
  HCURSOR m_prevCursor = nullptr;
  planview_CursorMode m_prevCursorMode = planview_Pan;
  BOOL m_contextMenuOpen = FALSE;
  double m_featureLineHeight = 0.0;
  CList<double> m_zoomHistoryScales{10};
  CList<geo_nee> m_zoomHistoryCentres{10};
  int m_mouseState = 0;
  // The tooltip shows a site client's machine tooltip.
  bool m_siteToolTipShown = false;
  CGeoPolyLine m_selectionPolygon;
  geo_nee m_dragStart{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_dragCurrent{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  CGeoPointArray m_pickedPoints;
  double m_halfSize = 0.0;
  POINT m_northArrow[7];
  int m_printMargins = 10;
  CRect m_printTitleRect, m_printMapRect;
  // The raw window extents of the last content query: max north, min east, min north, max east
  // (the query rectangle, grown by the margin, is the layers' m_drawnExtents).
  double m_newExtents[4] = {0, 0, 0, 0};
  std::vector<std::uint16_t> m_menuSimulationSurfaces, m_menuTins, m_menuPlanes, m_menuAlignments, m_menuGrids;
  std::shared_ptr<asbuilt_client_view::RenderCache> m_renderCache;
  std::shared_ptr<asbuilt_client_view::RenderCacheRender> m_renderCacheRender;
  std::shared_ptr<asbuilt_client_view_orvan::RenderCacheConfigureorvan> m_renderConfigure;
  std::uint64_t m_drawnChange = 0;
  std::uint64_t m_requestedChange = 1;

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnContextMenuMessage(CWnd* pWnd, CPoint point);
  afx_msg void OnLButtonDownMessage(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUpMessage(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNothing();
  afx_msg void OnScaleBar();
  afx_msg void OnUpdateScaleBar(CCmdUI* pCmdUI);
  afx_msg void OnZoomExtents();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
  // Handlers of the tools, keys and status panes; tool commands.
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnPan();
  afx_msg void OnUpdatePan(CCmdUI* pCmdUI);
  afx_msg void OnSelect();
  afx_msg void OnUpdateSelect(CCmdUI* pCmdUI);
  afx_msg void OnSelectPolygon();
  afx_msg void OnUpdateSelectPolygon(CCmdUI* pCmdUI);
  afx_msg void OnDeletePolylines();
  afx_msg void OnUpdateDeletePolylines(CCmdUI* pCmdUI);
  afx_msg void OnNewPolyline();
  afx_msg void OnUpdateNewPolyline(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePane(CCmdUI* pCmdUI);
  afx_msg void OnMeasure();
  afx_msg void OnUpdateMeasure(CCmdUI* pCmdUI);
  afx_msg void OnSurfaceTips();
  afx_msg void OnUpdateSurfaceTips(CCmdUI* pCmdUI);
  afx_msg void OnViewProfile();
  afx_msg void OnUpdateProfileTin(CCmdUI* pCmdUI);
  afx_msg void OnUpdateProfileAlignment(CCmdUI* pCmdUI);
  afx_msg void OnGridFromRect();
  afx_msg void OnGridFromRotatedRect();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg LRESULT OnProfilePosition(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProfileZoom(WPARAM wParam, LPARAM lParam);
  // (end of tools' handlers)
  // Handlers of the selection, zoom and grid tools.
  afx_msg void OnZoomPrevious();
  afx_msg void OnUpdateZoomPrevious(CCmdUI* pCmdUI);
  afx_msg void OnZoomWindow();
  // (end of selection handlers)
  // Handlers of the cursor feedback.
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  // (end of cursor feedback handlers)
  // Handlers of the editing commands and the context menu.
  afx_msg void OnEditCut();
  afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
  afx_msg void OnEditCopy();
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  afx_msg void OnSelectAll();
  afx_msg void OnDeletePoints();
  afx_msg void OnUpdateDeletePoints(CCmdUI* pCmdUI);
  afx_msg void OnClipTinToSelection();
  afx_msg void OnPlaneBoundaryFromSelection();
  afx_msg void OnUpdatePlaneBoundaryFromSelection(CCmdUI* pCmdUI);
  afx_msg void OnPlaneBoundaryFromPolyline();
  afx_msg void OnUpdatePlaneBoundaryFromPolyline(CCmdUI* pCmdUI);
  afx_msg void OnPlaneBoundaryRemove();
  afx_msg void OnUpdatePlaneBoundaryRemove(CCmdUI* pCmdUI);
  afx_msg void OnEntityInfo();
  afx_msg void OnUpdateEntityInfo(CCmdUI* pCmdUI);
  // (end of editing handlers)
  // Handlers of draping and the pivot line.
  afx_msg void OnDrapePolylines();
  afx_msg void OnUpdateDrapePolylines(CCmdUI* pCmdUI);
  afx_msg void OnSelectPivotLine();
  afx_msg void OnUpdateSelectPivotLine(CCmdUI* pCmdUI);
  // (end of draping and pivot line handlers)
  // Handlers of the life cycle, as-built layers, grid, TIN and site commands.
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSiteChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAsBuiltNotification(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRenderCacheUpdated();
  afx_msg void OnRenderConfigurationChanged();
  afx_msg void OnBackgroundColor();
  afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
  afx_msg void OnTarvelloDatabaseQuery();
  afx_msg void OnConfigureRenderModes();
  afx_msg void OnUpdateConfigureRenderModes(CCmdUI* pCmdUI);
  afx_msg void OnRenderMode(UINT id);
  afx_msg void OnUpdateRenderMode(CCmdUI* pCmdUI);
  afx_msg void OnAsBuiltLayer(UINT id);
  afx_msg void OnUpdateAsBuiltLayer(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCurrentGrid(CCmdUI* pCmdUI);
  afx_msg void OnGridSameAsCurrent();
  afx_msg void OnTrimOutsidePolygon();
  afx_msg void OnUpdateTrimOutsidePolygon(CCmdUI* pCmdUI);
  afx_msg void OnTrimOutsidePolyline();
  afx_msg void OnUpdateTrimOutsidePolyline(CCmdUI* pCmdUI);
  afx_msg void OnMergeTins();
  afx_msg void OnUpdateMergeTins(CCmdUI* pCmdUI);
  // (end of life cycle handlers)
  // Handlers of the dozer production's messages.
  afx_msg LRESULT OnProductionProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProductionLumbrakd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProductionCompleted(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProductionPosition(WPARAM wParam, LPARAM lParam);
  // (end of dozer production handlers)
  DECLARE_MESSAGE_MAP()

private:
  // Renews the surface iterators and the grid of differences between the current grid and the
  // current TIN.
  void RebuildSurfaceIterators();
  // The registry key of the view's settings.
  static CString SettingsKey();

  // Pieces of DrawProject.
  void DrawLinework(std::uint32_t flags, bool extentsChanged);
  void DrawLabels(std::uint32_t flags, CFont& font, COLORREF colour, bool extentsChanged);
  void DrawPoints(CFont& font, COLORREF colour);
  void DrawControlPoints(std::uint32_t flags, CFont& font, COLORREF colour);
  void DrawScreenScaleBar();
  int PrinterPixels(double millimetres) const;
  // The pen of a line in the layer's colour: dashed when selected on screen; white prints black.
  void SelectLinePen(COLORREF colour, bool selected);

  // Private state of the tools (keep each group's inside its own lines).
  // (tools)
  // The toggle shared by measuring and surface tooltips.
  void ToggleTool(int tool);
  // The update of a "View profile" command: enabled with the surface and no profile line tool,
  // checked with the surface and the tool.
  void UpdateProfileCommand(CCmdUI* pCmdUI, bool hasSurface);
  // Moves the profile line to a profile view's record with half length `half`, tells the other
  // views with the hint and deletes the record.
  void MoveProfileLine(ProfilePositionRecord* record, double half, LPARAM hint);
  // The keys of PreTranslateMessage.
  void OnEscapeKey();
  void OnEnterKey();
  void OnDeleteKey();
  // The project selection and the triangle selection of every TIN cleared.
  void ClearProjectAndTriangleSelection();
  // Anything selected: polylines, points, labels, control points or triangles of a TIN.
  bool AnythingSelected() const;
  // (selection)
  double PixelScale() const { return m_printing ? m_printScale : m_scale; }
  void ReleaseInSelectMode();
  void ClickSelect();
  void SelectWithinPolygon(const std::vector<geo_nee>& vertices);
  void ReleaseGridRectangle();
  bool ReleaseZoomWindow();
  void ReleasePolygon();
  void ReleaseRotatedRectangle();
  GridGeometry m_proposedGrid;
  // (cursor feedback)
  void MeasureFeedback(const geo_nee& cursor);
  void GridRectangleFeedback(UINT nFlags, const geo_nee& cursor);
  void RotatedRectangleFeedback(CPoint point);
  void PlaceProfileLine(const geo_nee& cursor);
  bool DragProfileLine(UINT nFlags, const geo_nee& cursor);
  void SurfaceReadout(const geo_nee& cursor);
  CString SurfaceReadoutLines(CQJ3File& project, CGeoSurfaceIterator& iterator, const geo_nee& cursor);
  // (editing)
  // Notifies every view of the document (no sender, no object) and records an undo step.
  void NotifyAndRecord(LPARAM hint, UINT undoId, UINT redoId);
  void SetPlanePerimeter(const CGeoPolyLine& perimeter);
  bool CopySelectionToClipboard(bool withControlPoints);
  void ShowEntityInfo();
  // Pieces of the context menu.
  void AddSelectionItems(CMenu& menu, const CQJ3File& project);
  void AddSurfaceItems(CMenu& menu, CQJ3File& project);
  bool RunSelectionItem(UINT id, CQJ3File& project);
  // (polylines) The new polyline dialog on the drawn polygon, when it has two vertices or more
  // and no point is selected, else on the selected points in selection order.
  void NewPolyline(CQJ3File& project);
  // An offset copy of the one selected polyline, the copy then selected alone.
  void OffsetPolyline(CQJ3File& project);
  bool RunPolylineItem(UINT id, CQJ3File& project);
  bool RunSurfaceItem(UINT id, CQJ3File& project);
  void EditPoint(CQJ3File& project, bool add);
  void ChangeColour(CQJ3File& project, bool layerColour);
  void RevertToLayerColour(CQJ3File& project);
  void SelectAllOnLayers(CQJ3File& project);
  void JoinPolylines(CQJ3File& project);
  // The triangles of the current TIN that join the one under the cursor without a grade change
  // above the largest the user gives (the application's setting, kept).
  void SelectContinuousRegion();
  // A region made from the one selected closed polyline, then the regions dialog on a copy of
  // the project's regions with the new one current; Cancel takes the new region out again.
  void RegionFromPolygon(CQJ3File& project);
  // (draping and pivot line)
  // (life cycle)
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void MakeRenderObjects();
  // Paints the render cache's as-built tiles into the frame buffer (not while printing).
  void DrawAsBuiltLayer();
  // Hands the configuration the document's as-built project and a callback that posts 33768.
  void BindRenderConfiguration();
  // This view's document is the active document of the main window.
  bool DocumentIsActive() const;
  // The polygon of the one selected polyline when it is closed; empty otherwise.
  std::vector<geo_nee> SelectedClosedPolyline() const;
  bool m_registeredWithSite = false;
  // (dozer production)
  // Takes the copy of the run's first grid anew and each dozer's footprint (worker waiting).
  void TakeProductionGrid(CDozerProduction& production);
  void TakeDozerOutlines(CDozerProduction& production);
  // Copies the view's changed cells of the run's first grid into its copy and paints them into
  // the frame buffer; the list is emptied under its lock.
  void RedrawChangedCells(CDozerProduction& production);
  // The one plan view of the document that moves the bar and shows the results: the last
  // activated plan view when it shows this document, else the document's first plan view.
  bool LeadsProductionViews() const;
  HWND m_productionWindow = nullptr; // the window registered with the production
  std::unique_ptr<CGeoZGrid> m_productionGrid;
  const CGeoZGrid* m_productionSource = nullptr; // the push grid the copy was taken from
  std::vector<DozerOutline> m_dozerOutlines;

  std::uint64_t m_drawPasses = 0;
  std::uint64_t m_extentQueries = 0;
  std::uint64_t m_iteratorRebuilds = 0;
  UINT_PTR m_timer = 0;
  bool m_inPrint = false;
  // While a change waits for the redraw timer the view holds the program's quiet answer, so
  // that a desktop tool told the program is quiet finds the change drawn (the timer's tick is
  // no message until it is due). Called wherever the change requested, the change drawn or
  // the timer change.
  void HoldQuietWhileOwed();
  bool m_holdsQuiet = false;
};

// A filled disc of radius 7 pixels centred on (x, y) with a white outline.
void DrawDisc(int y, int x, CDC* dc, COLORREF colour);
