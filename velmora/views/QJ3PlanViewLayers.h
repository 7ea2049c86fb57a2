// CQJ3PlanViewLayers: the project plan view's display layers, between the plan view base with its
// tooltip and the project plan view itself (which derives from this class).
//
// It holds what the project plan view keeps to draw large projects quickly and draws the
// project's surfaces with it:
//  - the selection sets: records of area queries on the project's and the surfaces' spatial
//    indexes, so a drawing pass or a pick works only on what lies in the window;
//  - the display caches, rebuilt when the project changes: per alignment a road geometry cache and
//    a road sections cache, per plane its grid lines clipped to its perimeter, per region a
//    triangulation of its boundary;
//  - the rendering routines: the rainbow ramp, the grid-cell colours and painter, and the
//    rasteriser of a polyline segment that is a circular arc;
//  - the surface overlays: TIN edges, contours and point elevations, plane grids and perimeters,
//    grid cells and outlines, filled regions, the square marker and the triangle stamps.
// Everything runs on the view's UI thread.
#pragma once

#include "project/QJ3File.h"
#include "rigvane/views/PlanView.h"
#include "tessam/GeoZGrid.h"
#include "tessam/TinQuadTree.h"
#include "tessam/road/RoadQTree.h"
#include "velmora/views/ToolTipDecorator.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class CGeoPlane;
class CGeoRoad;
class CGeoRoadGeometryCache;
class CGeoRoadSectionsCache;
class CGeoSurface;
class CGeoTIN;
class CProgressBar;
class CQJ3Doc;
class CQuantityUnits;

// One grid-line segment of a plane with its cached window positions (state 255: not computed in
// this drawing pass).
struct qj3plane_Segment {
  geo_nee start;
  geo_nee end;
  geo_clip startClip;
  geo_clip endClip;
};

// The grid lines of one plane clipped to its perimeter. The block grows one record at a time.
class CQJ3PlaneCache {
public:
  CQJ3PlaneCache() = default;
  CQJ3PlaneCache(const CQJ3PlaneCache&) = delete;
  CQJ3PlaneCache& operator=(const CQJ3PlaneCache&) = delete;
  virtual ~CQJ3PlaneCache();

  // Appends a segment; false when memory runs out (the cache keeps what it had).
  bool Add(const geo_nee& start, const geo_nee& end);

  qj3plane_Segment* m_segments = nullptr;
  int m_count = 0;
};

// The surface kinds DrawSurfaceOverlay draws.
enum qj3overlay_SurfaceType { qj3overlay_Tin = 0, qj3overlay_Plane = 1, qj3overlay_Grid = 4 };

// Document display bits the overlays read.
inline constexpr std::uint32_t qj3display_TinContours = 1u << 20;
inline constexpr std::uint32_t qj3display_TinTriangles = 1u << 21;
inline constexpr std::uint32_t qj3display_TinPointElevations = 1u << 23;
inline constexpr std::uint32_t qj3display_ContoursByElevation = 1u << 24;
inline constexpr std::uint32_t qj3display_BreakLines = 1u << 25;
inline constexpr std::uint32_t qj3display_PlaneGrid = 1u << 27;
inline constexpr std::uint32_t qj3display_PlanePerimeter = 1u << 28;
inline constexpr std::uint32_t qj3display_GridCellPoints = 1u << 29;
inline constexpr std::uint32_t qj3display_GridOutline = 1u << 30;
inline constexpr std::uint32_t qj3display_GridCellsFilled = 1u << 31;

class CDozerProductionColors;

class CQJ3PlanViewLayers : public ToolTipDecorator<CPlanView> {
  DECLARE_DYNAMIC(CQJ3PlanViewLayers)

public:
  CQJ3PlanViewLayers();
  ~CQJ3PlanViewLayers() override;

  // ---- Display caches ----

  // Road caches, one pair per alignment with horizontal elements (tolerance 0.005, the road's own
  // station interval), with an empty selection record each. A mine project's centre line is white
  // and 5 pixels wide, otherwise dark red; the other lines yellow.
  void RebuildRoadCaches(CQJ3File& project, bool mineProject);
  // One plane cache per plane: its grid lines at the plane's interval and orientation, clipped to
  // its perimeter (empty for a plane without perimeter).
  void RebuildPlaneCaches(CQJ3File& project);
  // Per region a triangulation of its closed boundary when that encloses at least 0.01 m²,
  // with a selection on its index; none at that index otherwise.
  void RebuildRegionTins(CQJ3File& project);
  // One selection per project TIN on its index, by TIN index (none for a TIN without index); the
  // view renews them when the TINs change.
  void RenewTinSelections(CQJ3File& project);
  // The document rebuilds (or switches off) the contours of every TIN, under a wait cursor.
  void RebuildContours(CQJ3Doc& document);
  // Frees what the rebuilds made (the view's cache release calls these).
  void FreeRoadCaches();
  void FreePlaneCaches();
  void FreeRegionTins();
  // Whether a document path is a mine project (extension "MS3", any case).
  static bool IsMineProject(const CString& path);
  // The grid lines of a plane clipped to its perimeter, appended to the cache.
  static void SweepPlaneGrid(CGeoPlane& plane, CQJ3PlaneCache& cache);

  // ---- Rendering routines ----

  // The rainbow ramp from violet (value = base) to red (value = base + 10 intervals).
  static COLORREF RainbowColour(double base, double interval, double value);
  // The colour of a cell from the grid's colour tables; -1 when the cell has none.
  static COLORREF GridTableColour(CGeoZGrid& grid, int row, int column);
  // The colour a cell is drawn in; -1 when it is not drawn.
  COLORREF CellColour(int row, int column, CGeoZGrid& grid);
  // The colour set of the document's dozer production (its defaults without one).
  const CDozerProductionColors& ProductionColours();
  // The grid-cell painter handed to the grid's cell loops: `context` is a qj3paint_Record.
  static bool PaintGridCell(int column, int row, void* record, void* context);
  // Progress of a long grid operation onto a progress bar (none: nothing); always continue.
  static bool GridProgress(CProgressBar* bar, double fraction);
  // Draws the segment from vertex `vertex` to the next one when it is an arc; `previous` holds
  // the start's window point on entry and the end's on return.
  void DrawBulgeSegment(std::uint16_t pline, std::uint16_t layer, CQJ3File& project, std::uint16_t vertex,
                        geo_clip& previous);

  // ---- Surface overlays ----

  void DrawSurfaceOverlay(CQJ3File& project, std::uint32_t displayFlags, CGeoSurface* surface, CFont* font,
                          int surfaceType);
  void DrawGridCells(CQJ3File& project, std::uint32_t displayFlags, CGeoZGrid* grid, int firstColumn, int lastColumn,
                     int firstRow, int lastRow);
  void DrawRegions(CQJ3File& project);
  void DrawSquareMarker(int x, int y);

  // ---- Selection sets ----

  qjfile_EdgeSelection m_lineworkSelection;
  CQJ3PointSelection m_pointSelection;
  // One per project TIN, by TIN index (renewed when the TINs change).
  std::vector<std::unique_ptr<TinQuadTree::Selection>> m_tinSelections;

  // ---- Display caches (each selection dies before the index it was made on) ----

  std::vector<std::unique_ptr<CGeoRoadGeometryCache>> m_roadGeometryCaches;
  std::vector<std::unique_ptr<CGeoRoadSectionsCache>> m_roadSectionsCaches;
  std::vector<CGeoRoadEdgeSelection> m_roadFeatureSelections;
  std::vector<CGeoRoadEdgeSelection> m_roadSectionSelections;
  std::vector<std::unique_ptr<CQJ3PlaneCache>> m_planeCaches;
  std::vector<std::unique_ptr<CGeoTIN>> m_regionTins;
  std::vector<std::unique_ptr<TinQuadTree::Selection>> m_regionSelections;

  // ---- What the project plan view sets for the drawing ----

  yaqt::CRect m_drawnExtents; // the visible world rectangle
  bool m_extentsValid = false;
  CQuantityUnits* m_units = nullptr;
  CGeoZGrid m_grid; // the current grid minus the current TIN
  // Triangle stamps made with the window: outline and filled.
  CDC m_triangleStampDC, m_filledTriangleStampDC;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void DrawTinOverlay(CQJ3File& project, std::uint32_t displayFlags, CGeoTIN& tin, int tinIndex, CFont* font);
  // Selects the drawn window's content in a TIN's selection when the window moved or the TIN's
  // tree changed since the selection was made.
  void SelectDrawnWindow(TinQuadTree::Selection& selection) const;
  void DrawPlaneOverlay(std::uint32_t displayFlags, CGeoPlane& plane, int planeIndex);
  void DrawUnboundedPlaneGrid(CGeoPlane& plane);
  void DrawGridOverlay(CQJ3File& project, std::uint32_t displayFlags, CGeoZGrid& grid);
  double PixelScale() const { return m_printing ? m_printScale : m_scale; }

  CBitmap m_triangleStamp, m_filledTriangleStamp;
  HGDIOBJ m_oldStampBitmaps[2] = {nullptr, nullptr};
};

// The record PaintGridCell works on.
struct qj3paint_Record {
  CQJ3PlanViewLayers* view;
  CGeoZGrid* grid;
};
