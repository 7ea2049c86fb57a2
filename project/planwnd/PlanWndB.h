// The plan (map) window of the project library: design data seen from above in grid
// coordinates, rendered into a top-down DIB back buffer by a software rasteriser of its own
// (pixels, one-pixel lines, convex polygons, cut/fill triangles written through a row table)
// and by GDI for text, sprites and wide lines, on a render thread of its own or on the caller's
// thread, and copied to the screen in WM_PAINT. Mouse actions are reported to an owner window.
//
// Locks: m_RenderLock (re-entrant) is held for every render, the paint copy, sizing and every
// data or position setter; m_ViewLock guards the pending view and is only ever taken after
// m_RenderLock or alone. A project's, road's or point file's own lock is taken only inside the
// render lock.
#pragma once

#include "morvath/Geo7PTrans.h"
#include "project/GeoClip.h"
#include "project/planwnd/CutFillTriShader.h"
#include "project/planwnd/PlanWndRegion.h"
#include "tessam/TinQuadTree.h"
#include "tessam/road/RoadQTree.h"

#include "platform/base/Collections.h"
#include "platform/base/Sync.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "zentha/GeoTypes.h"
#include "zentha/Timer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CGeoTIN;
class CGeoCutFillTIN;
class CGeoCutFillTINIterator;
class CGeoPlane;
class CGeoSurface;
class CGeoZGrid;
class CGeoPointArray;
class CGeoRoad;
class CGeoRoadGeometryCache;
class CGeoRoadSectionsCache;
class CGeoQuadTreeSelection;
struct RoadKeyPoint;
class CPointFile;
class CLN3File;
class CProject;
class CDrillPattern;
class CGeoQuadTree;
class CQuantityUnits;
class CRedUruvoformation;
class CGeoPolyLine;
class VU21BitmapButton;
class CBitmap;
class CWinThread;

// Notifications posted to the owner; wParam is the window's POINT* of the cursor, lParam its
// geo_nee* of the cursor's world position.
constexpr UINT WM_PLANWND_LBUTTONDOWN = WM_APP + 0x50;
constexpr UINT WM_PLANWND_MOUSEDRAG = WM_APP + 0x51;
constexpr UINT WM_PLANWND_RBUTTONDOWN = WM_APP + 0x52;
constexpr UINT WM_PLANWND_LBUTTONUP = WM_APP + 0x53;

enum planwnd_CursorMode {
  planwnd_CursorPick = 0,
  planwnd_CursorRect1 = 1,
  planwnd_CursorRect2 = 2,
  planwnd_CursorPolygon = 3,
};

// Layers of the view's 64-bit mask (SetView): the low word ...
constexpr std::uint64_t planwnd_LayerTINElevations = 0x1;
constexpr std::uint64_t planwnd_LayerTINEdges = 0x2;
constexpr std::uint64_t planwnd_LayerTINFlaggedEdges = 0x4;
constexpr std::uint64_t planwnd_LayerTINPoints = 0x8;
constexpr std::uint64_t planwnd_LayerNorthArrow = 0x10;
constexpr std::uint64_t planwnd_LayerTINContours = 0x20;
constexpr std::uint64_t planwnd_LayerReferenceGrid = 0x40;
constexpr std::uint64_t planwnd_LayerRoadFeatures = 0x80;
constexpr std::uint64_t planwnd_LayerRoadSections = 0x100;
constexpr std::uint64_t planwnd_LayerTail = 0x200;
constexpr std::uint64_t planwnd_LayerMachineTarget = 0x400;
constexpr std::uint64_t planwnd_LayerPlane = 0x800;
constexpr std::uint64_t planwnd_LayerCrossHairs = 0x1000;
constexpr std::uint64_t planwnd_LayerControlPoints = 0x2000;
constexpr std::uint64_t planwnd_LayerControlPointNames = 0x4000;
constexpr std::uint64_t planwnd_LayerPoints = 0x8000;
constexpr std::uint64_t planwnd_LayerScaleBar = 0x20000;
constexpr std::uint64_t planwnd_LayerCutFillContours = 0x40000;
constexpr std::uint64_t planwnd_LayerCutFillShading = 0x80000;
constexpr std::uint64_t planwnd_LayerCutFillVertexValues = 0x100000;
constexpr std::uint64_t planwnd_LayerTarget = 0x200000;
constexpr std::uint64_t planwnd_LayerMachines = 0x400000;
constexpr std::uint64_t planwnd_LayerCurrentPosition = 0x800000;
constexpr std::uint64_t planwnd_LayerControlPointCodes = 0x1000000;
constexpr std::uint64_t planwnd_LayerRoadPointLabels = 0x2000000;
constexpr std::uint64_t planwnd_LayerStationPoints = 0x4000000;
constexpr std::uint64_t planwnd_LayerTransitionPoints = 0x8000000;
constexpr std::uint64_t planwnd_LayerVerticalPoints = 0x10000000;
constexpr std::uint64_t planwnd_LayerLinework = 0x20000000;
constexpr std::uint64_t planwnd_LayerCutFillValues = 0x40000000;
// Point labels of the QJ3 window (low word).
constexpr std::uint64_t planwnd_LayerPointNamesQJ3 = 0x10000;
// ... and the high word.
constexpr std::uint64_t planwnd_LayerLabels = 0x1ull << 32;
constexpr std::uint64_t planwnd_LayerAsBuilt = 0x2ull << 32;
constexpr std::uint64_t planwnd_LayerInstrument = 0x4ull << 32;
constexpr std::uint64_t planwnd_LayerReferenceLine = 0x8ull << 32;
constexpr std::uint64_t planwnd_LayerScaleBarRed = 0x10ull << 32;
constexpr std::uint64_t planwnd_LayerExtendGrade = 0x40ull << 32;
constexpr std::uint64_t planwnd_LayerCLStation = 0x80ull << 32;
constexpr std::uint64_t planwnd_LayerRoadCenterline = 0x100ull << 32;
constexpr std::uint64_t planwnd_LayerAsBuiltBoundary = 0x200ull << 32;
constexpr std::uint64_t planwnd_LayerInstrumentOrientation = 0x400ull << 32;
constexpr std::uint64_t planwnd_LayerPointDescriptionsQJ3 = 0x200ull << 32;
constexpr std::uint64_t planwnd_LayerFeatureArrows = 0x4000ull << 32;
constexpr std::uint64_t planwnd_LayerRegions = 0x8000ull << 32;

// The clip state of a geo_clip that was not transformed for the current view.
constexpr std::uint8_t planwnd_ClipUnset = 0xFF;

class CPlanWndB : public CWnd {
public:
  struct planwnd_text {
    RECT rect;
    const CString* text; // the caller's, not copied
    HFONT font;
    COLORREF color;
    UINT format;
  };
  struct planwnd_gline {
    geo_nee start;
    geo_nee end;
    geo_clip startClip;
    geo_clip endClip;
  };

  CPlanWndB();
  ~CPlanWndB() override;
  CPlanWndB(const CPlanWndB&) = delete;
  CPlanWndB& operator=(const CPlanWndB&) = delete;

  // --- Virtual operations ---
  virtual void SetContext(CQuantityUnits* units, CWnd* notify, int renderOnThread);
  virtual void SetViewOffset(int dx, int dy)
  {
    m_ViewOffsetX = dx;
    m_ViewOffsetY = dy;
  }
  virtual void SetSurfaceData(CGeoSurface* surface);
  virtual void SetPlaneData(CGeoPlane* plane);
  virtual void SetTINColors(COLORREF edge, COLORREF flaggedEdge, COLORREF contour)
  {
    m_TINColors[0] = edge;
    m_TINColors[1] = flaggedEdge;
    m_TINColors[2] = contour;
  }
  virtual void SetView(double east, double north, double rotation, double pixelsPerMetre,
                       std::uint64_t layers);
  virtual void SetMapBkColor(COLORREF color);
  virtual bool IsMachineWnd() { return false; }
  virtual void SetNewMachineTransform() {}
  virtual void DrawMachines() {}
  virtual void OnPaint();
  virtual void BuildRoadCache();
  virtual void DestroyRoadCache();
  virtual void RenderSite();
  virtual void RenderRegions();
  // Draws the arc from the vertex to the next one of a linework polyline in chords that stay
  // within half a pixel of it. *current points to the vertex's screen point (its geo_clip in the
  // file) on entry and to the end vertex's on return (unchanged when an open polyline's last
  // vertex has nothing to join).
  virtual void DrawBulge(CLN3File* lines, unsigned short layer, unsigned short polyline, unsigned short vertex,
                         geo_clip** current, int style);

  // --- Data (each under m_RenderLock) ---
  void SetProjectData(CProject* project);
  void SetPointData(CPointFile* points);
  void SetLineData(CLN3File* lines);
  void SetTINData(CGeoTIN* tin);
  void SetCutFillData(CGeoCutFillTIN* tin, double contourInterval, COLORREF (*contourColor)(void*, double),
                      double value, HFONT font, void* user);
  void SetAsBuiltData(CGeoZGrid* grid, COLORREF (*cellColor)(CGeoZGrid*, int, int, void*), void* user);
  void SetReferenceGridData(CGeoPlane* plane);
  void SetReferencelineData(CGeoPointArray* line);
  void SetRegions(std::vector<CPlanWndRegion>& regions);
  void SetContourInterval(double interval, COLORREF (*color)(void*, double), void* user);
  // Copies the road into the window (null empties it) and adds the feature chosen for display.
  void SetRoadData(CGeoRoad* road);
  // The feature to show (a geodef_RoadSide, a template feature name, a sideways shift); the
  // centre line "CL###" is always shown on side 2.
  void SetRoadFeature(int side, const wchar_t* name, double offset);
  // Indexes the pattern's hole tops and bottoms for drawing (null removes both indexes).
  void SetPatternData(CDrillPattern* pattern);

  // --- Positions (each under m_RenderLock, so a render never sees half a point) ---
  void SetTargetPoint(const geo_nee& target, double value, const geo_nee* second);
  void SetCurrentPosition(const geo_nee& p);
  void SetCurrentInstrumentPosition(const geo_nee& p);
  void SetCurrentInstrumentOrientation(const geo_nee& p);
  void SetTailPosition(const geo_nee& p, COLORREF color);
  void SetCLStationPosition(const geo_nee& p, COLORREF color, double value);
  void SetExtendGradePosition(const geo_nee& p, COLORREF color, double value);
  void SetOffsetPosition(const geo_nee& p, COLORREF color, double value);

  // --- Colours ---
  void SetROADColors(COLORREF centreLine, COLORREF features, COLORREF sections)
  {
    m_RoadColors[0] = centreLine;
    m_RoadColors[1] = features;
    m_RoadColors[2] = sections;
  }
  COLORREF GetMapBkColor() const { return m_MapBkColor; }
  // The default contour colour (third TIN colour).
  COLORREF TINContourColor() const;

  // --- View and coordinates ---
  void Refresh();
  // Copies the last drawn picture into `dc`, scaled to fit `target` with its proportions kept and
  // centred there (printing and print preview of a view that holds the window).
  void PaintPicture(HDC dc, const RECT& target);
  void SetMaxFPS(float fps);
  // Milliseconds the last render took.
  unsigned long RenderTime() const { return m_RenderTimeMs.load(std::memory_order_relaxed); }
  double DefaultZoom() const { return m_DefaultZoom; }
  geo_nee& DefaultCenter() { return m_DefaultCenter; }
  geo_nee& CenterNEZ() { return m_CenterNEZ; }
  geo_nee& CurrentCursorNEZ() { return m_CursorNEZ; }
  POINT& CurrentCursorPt() { return m_CursorPt; }
  // The thread that draws the window, from its creation until its destruction joins it.
  const CWinThread* RenderThread() const { return m_pRenderThread; }
  int ScreenWidth() const { return m_Width; }
  int ScreenHeight() const { return m_Height; }
  double PixelsToMeters(int pixels) const { return pixels / m_Scale; }
  int MetersToPixels(double metres) const { return static_cast<int>(m_Scale * metres); }
  void WindowToWorld(int x, int y, geo_nee& out) const { ToWorld(x, y, m_PendingCenterNEZ, out); }
  void RenderThreadWindowToWorld(int x, int y, geo_nee& out) const { ToWorld(x, y, m_CenterNEZ, out); }
  int WorldToWindow(double east, double north, int& x, int& y)
  {
    geo_clip clip;
    clip.code = planwnd_ClipUnset;
    const int state = TransformAndClipPoint(geo_nee{north, east, 0}, clip);
    x = clip.x;
    y = clip.y;
    return state;
  }

  // --- Cursor and selection ---
  void SetCursorMode(planwnd_CursorMode mode) { m_CursorMode = mode; }
  planwnd_CursorMode CursorMode() const { return m_CursorMode; }
  void ClearSelection();

  // --- Painting ---
  void SetPaintBltOp(DWORD rop) { m_PaintBltOp = rop; }
  DWORD GetPaintBltOp() const { return m_PaintBltOp; }
  CBitmap* GetBitmap();

  // --- Texts ---
  int SetText(const CString* text, int x, int y, HFONT font, COLORREF color, UINT format);
  void MoveText(int index, int dx, int dy);
  void RemoveAllText();
  CString GetText(int index);
  bool GetTextRect(int index, RECT& out);
  void LockUpdateText() { m_TextLock.Lock(); }
  void UnlockUpdateText() { m_TextLock.Unlock(); }

  // --- Decorations drawn into the back buffer ---
  void DrawCompass();
  void DrawViewCenterCrossHairs();
  void DrawNorthArrow();

  // --- Buttons (not owned) ---
  void AddButton(VU21BitmapButton* button);
  void RemoveButton(VU21BitmapButton* button);
  void RemoveAllButtons();

  // The device value of a colour at this window's depth.
  unsigned DevicePixel(COLORREF color) const { return DevicePixel(color, m_BitsPerPixel); }
  static unsigned DevicePixel(COLORREF color, int bitsPerPixel);

protected:
  // --- Transform and clip ---
  geo_nee Transform(const geo_nee& p) const
  {
    double x = 0, y = 0;
    ToWindow(p, x, y);
    return geo_nee{y, x, p.elev};
  }
  void Transform(const geo_nee& p, int& x, int& y) const
  {
    double fx = 0, fy = 0;
    ToWindow(p, fx, fy);
    x = Saturate(fx);
    y = Saturate(fy);
  }
  int TransformAndClipPoint(const geo_nee& p, geo_clip& clip) const
  {
    if (clip.code != planwnd_ClipUnset)
      return static_cast<int>(clip.code);
    double fx = 0, fy = 0;
    ToWindow(p, fx, fy);
    clip.x = Saturate(fx + 0.5);
    clip.y = Saturate(fy + 0.5);
    clip.code = (clip.x >= 0 && clip.x <= m_Width && clip.y >= 0 && clip.y <= m_Height) ? 1 : 0;
    return clip.code;
  }
  unsigned char OutCode(int left, int top, int right, int bottom, int x, int y) const
  {
    unsigned char code = 0;
    if (y > bottom)
      code = m_OutCodeBottom;
    else if (y < top)
      code = m_OutCodeTop;
    if (x > right)
      code |= m_OutCodeRight;
    else if (x < left)
      code |= m_OutCodeLeft;
    return code;
  }
  int ClipLine(int& x1, int& y1, int& x2, int& y2)
  {
    return ClipLineToRect(0, 0, m_Width, m_Height, x1, y1, x2, y2);
  }
  int ClipLine(geo_clip& a, geo_clip& b) { return ClipLineToRect(0, 0, m_Width, m_Height, a, b); }
  int ClipLineToRect(int left, int top, int right, int bottom, int& x1, int& y1, int& x2, int& y2);
  int ClipLineToRect(int left, int top, int right, int bottom, geo_clip& a, geo_clip& b)
  {
    int x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    const int kept = ClipLineToRect(left, top, right, bottom, x1, y1, x2, y2);
    if (kept) {
      a.x = x1, a.y = y1, b.x = x2, b.y = y2;
    }
    return kept;
  }
  void DrawWorldLine(const geo_nee& a, const geo_nee& b, int width, int style);
  void SetLineColor(COLORREF color)
  {
    m_LineColor = color;
    m_LinePixel = DevicePixel(color);
  }
  void SetPolyColor(COLORREF color) { m_FillPixel = DevicePixel(color); }

  // --- Rasteriser (writes the back buffer through m_pDIBRows) ---
  void drawpixel(int x, int y);
  void drawline(int x1, int y1, int x2, int y2, int width, int style);
  void span(int row, float* a, float* b);
  void edge(float* rows, POINT* p1, POINT* p2);
  void poly(int count, POINT* points);
  static int adjust(float x) { return static_cast<int>(x + 0.5f); }
  int FillConvexPolygon(POINT* points, int count, int, int)
  {
    poly(count, points);
    return 1;
  }
  void DrawCutFillShadedTriangle(const geo_nee& a, const geo_nee& b, const geo_nee& c);

  // Draws the holes around the view from the two indexes: a white dot and a label at every top
  // on screen, a cross at every bottom on screen.
  void RenderHolePattern(CGeoQuadTree* top, CGeoQuadTree* bottom);

  // --- Polylines and text labels of a linework file or QJ3 project ---
  // One polyline (not deleted) with its arcs; selected ones dashed unless alwaysSolid.
  template <class File>
  void DrawFilePolyline(File& file, std::uint16_t layer, std::uint16_t polyline, int width, bool alwaysSolid);
  // The arc from the vertex to the next one; clip holds the vertex's screen point on entry and
  // the end vertex's on return.
  template <class File>
  void DrawFileBulge(File& file, std::uint16_t layer, std::uint16_t polyline, std::uint16_t vertex,
                     geo_clip& clip, int width, int solid);
  // The stroke segments of every label of the layer that is not deleted.
  template <class File> void DrawFileLabels(File& file, std::uint16_t layer, bool clearInView);

  // --- Roads ---
  void AddFakeRoadFeature();
  static bool FakeRoadFeature(const CString& name);
  void UpdateAlignmentSelection(bool& changed);
  void RenderRoadFeatures(CGeoRoadGeometryCache* cache);
  void RenderRoadSections(CGeoRoadSectionsCache* cache);
  void RenderRoadStationPoints(CGeoRoadSectionsCache* cache);
  void RenderRoadHorizontalTransitionPoints(CGeoRoadGeometryCache* cache);
  void RenderRoadVerticalPoints(CGeoRoadGeometryCache* cache);
  // Dots at the visible points with, on the point-label layer, the station alone (firstCode
  // below 0) or in the label of the point's type when that lies in firstCode .. lastCode (an
  // empty label otherwise).
  void RenderRoadPoints(const std::vector<RoadKeyPoint>& points, int firstCode, int lastCode);
  // The road layers in their order, with the road locked (regions drawn among them).
  void RenderRoad();

  // --- Site rendering helpers ---
  CQuantityUnits* Units() const;
  // Makes the next render select the TIN data in view afresh.
  void InvalidateSpatialSelection();
  void UpdateSpatialSelection(int marginPixels);
  void DrawLabel(const CString& text, int left, int top, int right, int bottom, COLORREF color);
  void DrawDot(int x, int y);
  void DrawCircle(int x, int y, int r, int width, COLORREF color);
  void DrawCircleBox(int left, int top, int right, int bottom, COLORREF color);
  void DrawOutline(const POINT* points, int count, COLORREF color);
  CString FormatVDistance(double value);
  void RenderReferenceGrid(CGeoPlane* grid);
  // Paints one selected as-built cell (the context is the window): one pixel when a pixel spans
  // a cell or more, else the filled cell; a cell without colour stays as it is.
  static bool PaintAsBuiltCell(int column, int row, void* record, void* window);
  void RenderAsBuiltBoundary();
  // Cut/fill values on a lattice of five columns a fifth of the window apart, along the grid axes.
  void RenderCutFillLattice(COLORREF comp);
  // The lattice's label of a cut/fill section value: fills (negative values) with "+".
  CString CutFillValueText(double value);
  void RenderPoints();
  void RenderControlPoints(std::uint64_t layers, COLORREF comp);
  // The calibration points as triangles with their name and/or second text beside them (the
  // label's top-left corner offset both ways), with the selection symbol when asked.
  void DrawCalibrationPoints(CRedUruvoformation* transformation, bool names, bool codes, int labelOffset,
                             bool selection, COLORREF comp);
  // True when the compass was drawn (a machine target off screen).
  bool RenderTarget(COLORREF comp, bool machine);
  void RenderCurrentPosition(std::uint64_t layers, COLORREF comp);
  void RenderScaleBar(COLORREF color);
  void RenderNorthArrow(COLORREF comp);
  // The ring, the "NORTH" text centred in its box and the arrow outline turned by the angle
  // (radians, clockwise on screen) around the centre.
  void DrawNorthArrowAt(const RECT& ring, RECT text, POINT centre, double angle, COLORREF comp);
  // Decimals of the scale bar's label for a bar of that many metres.
  static int ScaleBarDecimals(double metres);

  // --- Overlays ---
  HFONT StationLabelFont(double angle);
  void DrawSelectionSymbol(int x, int y);
  // An arrowhead at the middle of the segment's part in the window, pointing towards `to`;
  // nothing when that part is shorter than 24 pixels.
  void DrawSelectionPLineArrow(geo_clip from, geo_clip to);

  void BuildPT3Cache() {}
  void DestroyPT3Cache() {}
  void DestroyPlaneCache() { m_PlaneCache.clear(); }
  // Sweeps lines square to the bearing across the polygon, from the origin (or one step on when
  // skipFirst) by step along the bearing until a line crosses nothing, and appends each line's
  // parts inside the polygon. A vertex within 0.01 m of a line counts as lying on its left side,
  // so crossings alternate between entering and leaving even through vertices and along edges.
  static void SweepPolygon(CGeoPolyLine& polygon, const geo_nee& origin, double bearing, double step,
                           bool skipFirst, std::vector<std::pair<geo_nee, geo_nee>>& parts);
  // Appends the plane's grid lines clipped to its perimeter (nothing without a perimeter).
  void BuildPlaneCache(CGeoPlane* plane, std::vector<planwnd_gline>& lines);
  // Draws the plane from the list, or as an unbounded grid over the view with fall arrows when
  // the list is null or empty.
  void RenderPlane(CGeoPlane* plane, std::vector<planwnd_gline>* lines);

  // Makes the back buffer: a top-down DIB section of (cx + 1) x (cy + 1) pixels at 16 or 32
  // bits with bit-field masks, its row table and span buffers, selected into m_BackBufferDC.
  // False (and no back buffer) for another depth or when nothing could be made.
  bool CreateBackBuffer(HDC reference, int cx, int cy, int bitsPerPixel);
  void DestroyBackBuffer();
  // Makes the pending view the active one (the caller holds m_RenderLock).
  void TakeOverView();
  // One RenderSite, timed for RenderTime (the caller holds m_RenderLock).
  void RenderFrame();
  // Fits the window to a north/east extent (m_DefaultCenter, m_DefaultZoom).
  void FitExtents(double minN, double minE, double maxN, double maxE, bool any);

  // --- Messages ---
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  static unsigned RenderThreadProc(void* param);

  void Notify(UINT message);
  // Keeps the mouse position and its world position (elevation 0).
  void TrackCursor(POINT point);
  void ToWindow(const geo_nee& p, double& x, double& y) const
  {
    const double dE = p.east - m_CenterNEZ.east;
    const double dN = m_CenterNEZ.north - p.north;
    double X = dE, Y = dN;
    if (m_Rotation != 0) {
      X = dE * m_CosRotation + dN * m_SinRotation;
      Y = dN * m_CosRotation - dE * m_SinRotation;
    }
    x = X * m_Scale + m_CenterX;
    y = Y * m_Scale + m_CenterY;
  }
  void ToWorld(int x, int y, const geo_nee& centre, geo_nee& out) const
  {
    const double dx = (x - m_CenterX) / m_Scale;
    const double dy = (m_CenterY - y) / m_Scale;
    if (m_Rotation != 0) {
      out.north = centre.north + dy * m_CosRotation - dx * m_SinRotation;
      out.east = centre.east + dx * m_CosRotation + dy * m_SinRotation;
    } else {
      out.north = centre.north + dy;
      out.east = centre.east + dx;
    }
    out.elev = GEO_UNSET;
  }
  // Truncates toward zero, saturating at the int range (not-a-number gives the lower end).
  static int Saturate(double v)
  {
    if (v > 2147483647.0)
      return 2147483647;
    if (!(v >= -2147483648.0))
      return -2147483647 - 1;
    return static_cast<int>(v);
  }

public:
  geo_nee m_PickPoint{GEO_UNSET, GEO_UNSET, 0};
  geo_nee m_DragStart{GEO_UNSET, GEO_UNSET, 0};
  geo_nee m_DragEnd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  CArray<geo_nee, geo_nee&> m_Polygon;
  BOOL m_PolygonClosed = FALSE;
  BOOL m_PolygonClosing = FALSE;

protected:
  CRITICAL_SECTION m_RenderLock;
  CCriticalSection m_ViewLock;
  CCriticalSection m_ButtonLock;
  CCriticalSection m_TextLock;
  HWND m_hNotifyWnd = nullptr;
  int m_RenderOnThread = 0;
  POINT m_CursorPt{0, 0};
  geo_nee m_CursorNEZ{GEO_UNSET, GEO_UNSET, 0};
  planwnd_CursorMode m_CursorMode = planwnd_CursorPick;
  double m_Scale = 1;
  geo_nee m_CenterNEZ{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  int m_ViewOffsetX = 0, m_ViewOffsetY = 0;
  double m_Rotation = 0;
  double m_CosRotation = 1, m_SinRotation = 0;
  double m_PendingScale = 1;
  geo_nee m_PendingCenterNEZ{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double m_PendingRotation = 0, m_PendingCos = 1, m_PendingSin = 0;
  std::uint64_t m_PendingLayers = 0;
  // The machine's transform as the last render took it over, its heading-only form, and the one
  // the machine window writes in SetNewMachineTransform (guarded by m_ViewLock).
  CGeo7PTrans m_MachineTrans;
  CGeo7PTrans m_MachineHeadingTrans;
  CGeo7PTrans m_NewMachineTrans;
  CDC m_BackBufferDC;
  HGDIOBJ m_hOldBitmap = nullptr;
  CDC m_DotDC, m_TriangleDC, m_DimTriangleDC, m_RingTriangleDC, m_RingDC, m_ScaleBarDC, m_CrossDC,
      m_CompassDC, m_LargeRingDC, m_ScratchDC;
  POINT m_CompassNeedle[7]{};
  POINT m_NorthArrow[7]{};
  int m_Width = 0, m_Height = 0;
  int m_CenterX = 0, m_CenterY = 0;
  COLORREF (*m_ContourColorFn)(void*, double);
  void* m_ContourColorData = nullptr;
  unsigned char m_OutCodeTop = 8, m_OutCodeBottom = 4, m_OutCodeLeft = 1, m_OutCodeRight = 2;
  CGeoTIN* m_pTIN = nullptr;
  TinQuadTree::Selection* m_pTINSelection = nullptr;
  CGeoPlane* m_pPlane = nullptr;
  std::unique_ptr<CGeoRoad> m_pRoad;
  std::unique_ptr<CGeoQuadTree> m_pPatternTree;
  std::unique_ptr<CGeoQuadTree> m_pPatternTree2;
  geo_nee m_TargetPoint{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_TargetPoint2{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double m_TargetValue = GEO_UNSET;
  geo_nee m_CurrentPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_InstrumentPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_InstrumentOrientation{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_TailPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_CLStationPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_ExtendGradePosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_OffsetPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  COLORREF m_TailColor = 0, m_CLStationColor = 0, m_ExtendGradeColor = 0, m_OffsetColor = 0;
  double m_CLStationValue = GEO_UNSET, m_ExtendGradeValue = GEO_UNSET, m_OffsetValue = GEO_UNSET;
  CQuantityUnits* m_pUnits = nullptr;
  CPointFile* m_pPointFile = nullptr;
  CLN3File* m_pLineFile = nullptr;
  CProject* m_pProject = nullptr;
  CGeoPlane* m_pReferenceGrid = nullptr;
  std::unique_ptr<CGeoPointArray> m_ReferenceLine;
  CGeoZGrid* m_pAsBuiltGrid = nullptr;
  COLORREF (*m_AsBuiltColorFn)(CGeoZGrid*, int, int, void*) = nullptr;
  void* m_AsBuiltUserData = nullptr;
  std::uint64_t m_Layers = 0;
  COLORREF m_MapBkColor = 0;
  double m_ContourInterval = 0;
  CString m_RoadFeatureName;
  double m_RoadFeatureOffset = 0;
  int m_RoadFeatureSide = 2;
  geo_nee m_DefaultCenter{0, 0, 0};
  double m_DefaultZoom = 1;
  COLORREF m_TINColors[3] = {0x00FF00, 0x0000FF, 0x00FFFF};
  COLORREF m_RoadColors[3] = {0xFFFF80, 0x00FFFF, 0x00DF00};
  CArray<planwnd_text, planwnd_text&> m_Texts;
  CTypedPtrArray<CPtrArray, VU21BitmapButton*> m_Buttons;
  HANDLE m_hRenderEvent = nullptr;
  HANDLE m_hStopEvent = nullptr;
  CWinThread* m_pRenderThread = nullptr;
  CGeoCutFillTIN* m_pCutFillTIN = nullptr;
  TinQuadTree::Selection* m_pCutFillSelection = nullptr;
  COLORREF (*m_CutFillColorFn)(void*, double) = nullptr;
  void* m_CutFillUserData = nullptr;
  HFONT m_hCutFillFont = nullptr;
  std::unique_ptr<CGeoCutFillTINIterator> m_CutFillIterator;
  CutFillTriShader m_Shader;
  std::vector<CPlanWndRegion> m_Regions;
  CTypedPtrArray<CPtrArray, CPen*> m_Pens;
  CTypedPtrArray<CPtrArray, CBrush*> m_Brushes;
  int m_TINReady = 0;
  int m_CutFillReady = 0;
  std::unique_ptr<CGeoRoadSectionsCache> m_RoadSectionsCache;
  CGeoRoadEdgeSelection m_RoadEdgeSelection;
  CGeoRoadEdgeSelection m_RoadSectionSelection;
  std::unique_ptr<CGeoQuadTreeSelection> m_StationSelection;
  std::vector<planwnd_gline> m_PlaneCache, m_PlaneCache2;
  qelv_util::HiResTimer m_RenderTimer;
  std::atomic<unsigned long> m_RenderTimeMs{0};
  qelv_util::PeriodicTimer m_FrameTimer;
  bool m_LimitFrameRate = false;
  double m_SpatialQueryWindow[4] = {0, 0, 0, 0};
  void* m_pDIBBits = nullptr;
  unsigned char** m_pDIBRows = nullptr;
  int m_BitsPerPixel = 32;
  int m_DisplayScale = 1;
  struct {
    BITMAPINFOHEADER bmiHeader;
    DWORD masks[3];
  } m_DIBInfo{};
  HBITMAP m_hDIB = nullptr;
  int m_DIBStride = 0;
  unsigned m_LinePixel = 0;
  unsigned m_FillPixel = 0;
  COLORREF m_LineColor = 0xFFFFFF;
  DWORD m_PaintBltOp = SRCCOPY;
  // Per-row edges of the polygon filler: one entry per back-buffer row, at least 1600.
  float* m_SpanLeft = nullptr;
  float* m_SpanRight = nullptr;
  int m_SpanRows = 0;
  double m_AlignmentQueryWindow[4] = {0, 0, 0, 0};
};
