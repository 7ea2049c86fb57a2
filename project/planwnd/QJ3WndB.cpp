/*
 * Draws a project's plan view into a back buffer. SetProject swaps the project in, and
 * RebuildCache picks one of its surfaces and prepares what drawing needs from it, including the
 * hatch of avoidance areas. RenderSite then paints a frame from back to front, with bits of
 * m_Layers switching most of the project content on or off. It holds the project's lock while
 * reading the project, and afterwards adds the free texts and the buttons, which have locks of
 * their own. WidenByPolylineArcs stands apart from the window: it grows an extent by the curved
 * segments of polylines.
 */
#include "project/planwnd/QJ3WndB.h"

#include "project/planwnd/PlanWndPolyline.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr COLORREF kSpriteKey = 0x00C0C0;
constexpr COLORREF kButtonKey = 0x008080;
constexpr double kHatchSpacing = 10.0;

void Widen(double& minE, double& minN, double& maxE, double& maxN, double east, double north)
{
  minE = std::min(minE, east);
  minN = std::min(minN, north);
  maxE = std::max(maxE, east);
  maxN = std::max(maxN, north);
}

// The box of one arc: its two ends and each of the four points of its circle due east, north,
// west and south that the arc passes. Which way it turns is read from its middle point.
void WidenByArc(CGeoArc& arc, double& minE, double& minN, double& maxE, double& maxN)
{
  constexpr double kTurn = 2 * std::numbers::pi;
  const double radius = arc.Radius(), sweep = arc.Angle();
  // Written as negated comparisons so that a NaN radius or sweep also leaves the box unchanged. A
  // sweep of a full turn or more is rejected as well, because the sense of turning below relies on
  // half the sweep being less than pi.
  if (!(radius > 0) || !(sweep > 0) || !(sweep < kTurn))
    return;
  const geo_nee centre = arc.CentrePt().Grid();
  const geo_nee start = arc.StartPt().Grid();
  CGeoPoint middle;
  arc.GridHorzPointByAngle(sweep / 2, middle);
  const geo_nee m = middle.Grid();
  // Angles here run counter-clockwise from east, since north is passed to atan2 as y and east as
  // x.
  const double a0 = std::atan2(start.north - centre.north, start.east - centre.east);
  const double toMiddle = std::atan2(m.north - centre.north, m.east - centre.east) - a0;
  // The remainder brings the angle from start to middle into -pi to pi, so its sign gives the
  // direction even when the arc crosses the cut of atan2. A start at 170 degrees with a middle at
  // -170 gives -340, which becomes +20: counter-clockwise.
  const double sense = std::remainder(toMiddle, kTurn) >= 0 ? 1.0 : -1.0;
  Widen(minE, minN, maxE, maxN, start.east, start.north);
  const double a1 = a0 + sense * sweep;
  Widen(minE, minN, maxE, maxN, centre.east + radius * std::cos(a1), centre.north + radius * std::sin(a1));
  // Each axis point counts if the travel from the start to it, in the arc's own direction, is no
  // longer than the sweep. For a counter-clockwise arc from 45 degrees sweeping 90, north is 45
  // along and widens the box, while east is 315 along and does not.
  for (int k = 0; k < 4; ++k) {
    const double axis = k * std::numbers::pi / 2;
    // fmod keeps the sign of its first operand, so a negative result is moved up one turn before
    // it is compared with the sweep.
    double along = std::fmod(sense * (axis - a0), kTurn);
    if (along < 0)
      along += kTurn;
    if (along <= sweep)
      Widen(minE, minN, maxE, maxN, centre.east + radius * std::cos(axis),
            centre.north + radius * std::sin(axis));
  }
}

} // namespace

// Grows the caller's box and never resets it, so the limits must hold meaningful values on entry.
// Straight segments are passed over, which leaves their vertices for the caller to account for.
// Layer visibility is not considered; deleted polylines are skipped.
void WidenByPolylineArcs(CQJ3File& project, double& minE, double& minN, double& maxE, double& maxN)
{
  for (std::uint16_t layer = 0; layer < project.NumberOfLayers(); ++layer)
    for (std::uint16_t p = 0; p < project.NumberOfPLines(layer, 1); ++p) {
      const std::uint16_t flags = project.PLineFlags(layer, p);
      const std::uint16_t count = project.PLineVCount(layer, p);
      if ((flags & qjfile_PLDeleted) || count < 2)
        continue;
      // An open polyline's last vertex starts no segment.
      const std::uint16_t segments =
          (flags & qjfile_PLClosed) ? count : static_cast<std::uint16_t>(count - 1);
      // In a closed polyline the last vertex also starts a segment, the one leading back to the
      // first vertex, so its bulge counts too.
      for (std::uint16_t v = 0; v < segments; ++v) {
        CGeoArc arc;
        if (project.PLineBulge(layer, p, v) != 0.0 && project.GetPLineBulgeArc(layer, p, v, arc))
          WidenByArc(arc, minE, minN, maxE, maxN);
      }
    }
}

BEGIN_MESSAGE_MAP(CQJ3WndB, CPlanWndB)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CQJ3WndB::CQJ3WndB() = default;

CQJ3WndB::~CQJ3WndB()
{
  // The window has to go while this object is still a CQJ3WndB: the message map then still leads
  // WM_DESTROY to OnDestroy, before the caches below are torn down.
  if (m_hWnd)
    DestroyWindow();
  DestroyPlaneCache();
  CQJ3WndB::DestroyRoadCache();
  // OnDestroy clears m_hLabelFont after deleting the font, so the test below cannot delete it a
  // second time.
  m_Hatch.clear();
  if (m_hLabelFont)
    ::DeleteObject(m_hLabelFont);
}

// Creates the label font before handing over to the base, so the handle is in place by the time
// the base's own creation code runs.
int CQJ3WndB::OnCreate(LPCREATESTRUCT cs)
{
  CClientDC dc(nullptr);
  LOGFONTW lf{};
  // A point font: tenths of a point at the screen's resolution.
  lf.lfHeight =
      -static_cast<LONG>(std::lround(m_LabelFontSize * ::GetDeviceCaps(dc.m_hDC, LOGPIXELSY) / 720.0));
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // The structure was zeroed and at most LF_FACESIZE - 1 characters are copied, so a long face
  // name is cut short but stays terminated.
  wcsncpy(lf.lfFaceName, m_LabelFontFace.GetString(), LF_FACESIZE - 1);
  m_hLabelFont = ::CreateFontIndirectW(&lf);
  return CPlanWndB::OnCreate(cs);
}

void CQJ3WndB::OnDestroy()
{
  // The base joins the render thread first: it draws the labels with this font.
  CPlanWndB::OnDestroy();
  if (m_hLabelFont) {
    ::DeleteObject(m_hLabelFont);
    m_hLabelFont = nullptr;
  }
}

// Only stores the values; RenderSite applies them on its next frame. The inset shortens the frame
// at the right and bottom, while the left and top stay at 0. The corner value serves as both width
// and height of the rounding ellipse.
void CQJ3WndB::SetBorder(int inset, int corner)
{
  m_BorderOn = true;
  m_BorderInset = inset;
  m_BorderCorner = corner;
}

// The render lock is held across the pointer change and the rebuild, so the project and the caches
// derived from it change as one step for code that takes the same lock. A null project is allowed:
// the centre stays at the origin and RebuildCache only clears.
void CQJ3WndB::SetProject(CQJ3File* project, std::uint16_t surface)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_DefaultCenter = geo_nee{0, 0, 0};
  m_pQJ3Project = project;
  // geo_nee takes northing first, then easting. The default centre is the midpoint of the
  // project's extents.
  if (project)
    m_DefaultCenter = geo_nee{(project->MinNorthing(0xFFFE) + project->MaxNorthing(0xFFFE)) / 2,
                              (project->MinEasting(0xFFFE) + project->MaxEasting(0xFFFE)) / 2, 0};
  RebuildCache(surface);
  ::LeaveCriticalSection(&m_RenderLock);
}

// Drops everything derived from the previous surface before looking at the new one, so an early
// return or an unhandled surface type leaves an empty view and not a stale one. The TIN, plane and
// grid are borrowed from the project's surface and must not be deleted here; the TIN selection is
// owned by this window.
void CQJ3WndB::RebuildCache(std::uint16_t surface)
{
  DestroyPlaneCache();
  DestroyRoadCache();
  m_Hatch.clear();
  m_pTIN = nullptr;
  delete m_pTINSelection;
  m_pTINSelection = nullptr;
  m_pPlane = nullptr;
  m_pRoad->Reset();
  // A grid of the project shown before must not outlive it here.
  if (m_GridFromProject)
    m_pAsBuiltGrid = nullptr;
  // A grid that did not come from a project keeps its place through the rebuild, because the flag
  // was false for it.
  m_GridFromProject = false;
  InvalidateSpatialSelection();
  if (!m_pQJ3Project)
    return;
  // 0xFFFF stands for no surface. Polylines, points and avoidance areas can still be drawn in that
  // case, as they come from the project itself.
  CQJ3Surface* entry = surface != 0xFFFF ? m_pQJ3Project->Surface(surface) : nullptr;
  if (entry && entry->Child()) {
    CGeoSurfaceImpl* impl = entry->Child();
    switch (impl->GetSurfaceType()) {
    case geosurf_TIN:
      m_pTIN = static_cast<CGeoTIN*>(impl);
      // Without a quad tree there is no selection, and RenderSite then draws neither the edges nor
      // the contours of this TIN.
      if (TinQuadTree* tree = m_pTIN->GetTinQuadTree())
        m_pTINSelection = new TinQuadTree::Selection(*tree);
      break;
    case geosurf_Plane:
      m_pPlane = static_cast<CGeoPlane*>(impl);
      break;
    // Unlike the other surface types, the road is assigned into the window's own object, so
    // m_pRoad keeps pointing at the same instance.
    case geosurf_Road:
      *m_pRoad = *static_cast<CGeoRoad*>(impl);
      break;
    case geosurf_Grid:
      m_pAsBuiltGrid = static_cast<CGeoZGrid*>(impl);
      m_GridFromProject = true;
      break;
    default:
      break;
    }
  }
  // m_pPlane is null unless a plane was chosen above, so this call is also made with null.
  BuildPlaneCache(m_pPlane, m_PlaneCache);
  BuildRoadCache();
  SetContourInterval(0.5, nullptr, nullptr);
  // Any later interval rebuilds the contours.
  m_ContourInterval = GEO_UNSET;
  BuildAvoidanceCache();
}

// Needs a project; RebuildCache has returned before this point if there is none. Layer states are
// sampled here, at build time, and RenderAvoidanceAreas draws the resulting hatch without testing
// them again.
void CQJ3WndB::BuildAvoidanceCache()
{
  CQJ3File& project = *m_pQJ3Project;
  auto avoidance = [&](std::uint16_t layer) {
    const std::uint16_t state = project.LayerState(layer);
    return (state & qjfile_LayerAvoidance) && (state & qjfile_LayerVisible);
  };
  for (std::uint16_t layer = 0; layer < project.NumberOfLayers(); ++layer) {
    if (!avoidance(layer))
      continue;
    for (std::uint16_t p = 0; p < project.NumberOfPLines(layer, 1); ++p) {
      // Only a closed polyline encloses an area to hatch. An open one on the same layer still gets
      // its outline in RenderAvoidanceAreas.
      if (!(project.PLineFlags(layer, p) & qjfile_PLClosed) ||
          (project.PLineFlags(layer, p) & qjfile_PLDeleted))
        continue;
      CGeoPolyLine area;
      for (std::uint16_t v = 0; v < project.PLineVCount(layer, p); ++v)
        area.push_back(CGeoPoint(project.PLineNEZ(layer, p, v)));
      area.Close(1);
      AddAvoidanceAreaToCache(area);
    }
  }
  for (CQJ3Surface* s : project.Surfaces()) {
    // The range check on the layer comes before avoidance(), which uses it as an index, and the
    // child is tested before its type is read.
    if (!s || s->Layer() == 0xFFFF || s->Layer() >= project.NumberOfLayers() || !avoidance(s->Layer()) ||
        !s->IsAUsefulSurface() || !s->Child() || s->Child()->GetSurfaceType() != geosurf_TIN)
      continue;
    auto* tin = static_cast<CGeoTIN*>(s->Child());
    for (std::uint32_t r = 0; r < tin->NumberOfRegions(); ++r) {
      CGeoPolyLine region;
      if (tin->GetRegion(r, region))
        AddAvoidanceAreaToCache(region);
    }
  }
}

// Turns one area into hatch lines and appends them to m_Hatch, so areas accumulate until
// RebuildCache clears the list. An empty area is left out before its centroid is needed.
void CQJ3WndB::AddAvoidanceAreaToCache(CGeoPolyLine& area)
{
  if (area.GetSize() == 0)
    return;
  CGeoPoint centroid;
  area.Centroid(centroid);
  std::vector<std::pair<geo_nee, geo_nee>> segments;
  // Both sweeps are anchored at the centroid, use the same spacing and collect into the same list;
  // they differ in direction, by half a turn, and in the flag.
  SweepPolygon(area, centroid.Grid(), 0, kHatchSpacing, false, segments);
  SweepPolygon(area, centroid.Grid(), std::numbers::pi, kHatchSpacing, true, segments);
  // Elevations are set to 0 because the hatch is used for the plan view only.
  for (const auto& [a, b] : segments)
    m_Hatch.push_back(HatchSegment{geo_nee{a.north, a.east, 0}, geo_nee{b.north, b.east, 0}});
}

void CQJ3WndB::DrawBulge(CQJ3File* project, std::uint16_t layer, std::uint16_t polyline, std::uint16_t vertex,
                         geo_clip& clip, int width, int solid)
{
  DrawFileBulge(*project, layer, polyline, vertex, clip, width, solid);
}

// Uses the current project without a test, so it may be called only while one is set.
void CQJ3WndB::DrawPolyline(std::uint16_t layer, std::uint16_t p, int width, bool alwaysSolid)
{
  DrawFilePolyline(*m_pQJ3Project, layer, p, width, alwaysSolid);
}

// Draws the outlines from the live project and then the hatch prepared by BuildAvoidanceCache.
// RenderSite calls it whatever the layer bits say, with the project locked.
void CQJ3WndB::RenderAvoidanceAreas()
{
  CQJ3File& project = *m_pQJ3Project;
  // Gives the line colour a defined start. The hatch at the end sets no colour of its own, so it
  // takes the one left by the last outline.
  SetLineColor(0xFFFFFF);
  for (std::uint16_t layer = 0; layer < project.NumberOfLayers(); ++layer) {
    const std::uint16_t state = project.LayerState(layer);
    if (!(state & qjfile_LayerAvoidance) || !(state & qjfile_LayerVisible) ||
        project.NumberOfPLines(layer, 1) == 0)
      continue;
    SetLineColor(project.LayerColor(layer));
    for (std::uint16_t p = 0; p < project.NumberOfPLines(layer, 1); ++p)
      if (!(project.PLineFlags(layer, p) & qjfile_PLDeleted))
        DrawPolyline(layer, p, 4, true);
  }
  for (CQJ3Surface* s : project.Surfaces()) {
    if (!s || s->Layer() == 0xFFFF || s->Layer() >= project.NumberOfLayers())
      continue;
    const std::uint16_t state = project.LayerState(s->Layer());
    if (!(state & qjfile_LayerAvoidance) || !(state & qjfile_LayerVisible) || !s->Child() ||
        s->Child()->GetSurfaceType() != geosurf_TIN || !s->IsAUsefulSurface())
      continue;
    auto* tin = static_cast<CGeoTIN*>(s->Child());
    SetLineColor(tin->SegmentColor());
    // The modulo joins the last point back to the first: with 4 points, k = 3 draws from point 3
    // to point 0. With no points the loop does not run, so there is no division by zero.
    auto outline = [&](CGeoPolyLine& polygon) {
      const int n = polygon.GetSize();
      for (int k = 0; k < n; ++k)
        DrawWorldLine(polygon.GetAt(k).Grid(), polygon.GetAt((k + 1) % n).Grid(), 4, 1);
    };
    for (std::uint32_t r = 0; r < tin->NumberOfRegions(); ++r) {
      CGeoPolyLine polygon;
      if (tin->GetRegion(r, polygon))
        outline(polygon);
    }
    // Holes are outlined like regions but add nothing to the hatch, which is built from regions
    // alone.
    for (std::uint32_t h = 0; h < tin->NumberOfHoles(); ++h) {
      CGeoPolyLine polygon;
      if (tin->GetHole(h, polygon))
        outline(polygon);
    }
  }
  for (const HatchSegment& h : m_Hatch)
    DrawWorldLine(h.a, h.b, 1, 1);
}

// Paints one complete frame into the back buffer. The order of the blocks is the stacking order:
// what is drawn later covers what came before, so moving a block changes what stays visible.
void CQJ3WndB::RenderSite()
{
  // A frame that comes too early is dropped before a pen or brush has been created, so nothing
  // needs releasing on this path.
  if (m_LimitFrameRate && !m_FrameTimer.Update(true))
    return;
  // The 64 layer bits are tested as two halves: high & 0x2, for example, is bit 33 of m_Layers.
  const std::uint32_t low = static_cast<std::uint32_t>(m_Layers);
  const std::uint32_t high = static_cast<std::uint32_t>(m_Layers >> 32);
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  HDC dc = m_BackBufferDC.m_hDC;
  SetLineColor(0xFFFFFF);
  HPEN framePen = ::CreatePen(PS_SOLID, 1, comp);
  HBRUSH background = ::CreateSolidBrush(m_MapBkColor);
  RECT all{0, 0, m_Width, m_Height};
  ::FillRect(dc, &all, background);
  // With the background brush selected, the rounded frame is filled in the map's colour and only
  // its outline stands out.
  HGDIOBJ oldBrush = ::SelectObject(dc, background);
  HGDIOBJ oldPen = ::SelectObject(dc, framePen);
  if (m_BorderOn)
    ::RoundRect(dc, 0, 0, m_Width - m_BorderInset, m_Height - m_BorderInset, m_BorderCorner, m_BorderCorner);

  HGDIOBJ oldFont = nullptr;
  COLORREF oldText = 0;
  int oldMode = 0;
  if (CQJ3File* project = m_pQJ3Project) {
    // The document reads and edits the project on the program's thread while this draws it,
    // possibly on the render thread.
    CQJ3File::Lock query(*project);
    if (m_hLabelFont)
      oldFont = ::SelectObject(dc, m_hLabelFont);
    oldText = ::SetTextColor(dc, comp);
    oldMode = ::SetBkMode(dc, TRANSPARENT);
    // The selections are refreshed before the drawing below, which walks m_pTINSelection instead
    // of the whole TIN.
    UpdateSpatialSelection(5);
    bool roadChanged = false;
    UpdateAlignmentSelection(roadChanged);
    RenderAvoidanceAreas();

    if (m_pTIN && m_pTINSelection && (low & 0x6)) {
      CGeoTIN* tin = m_pTIN;
      m_pTINSelection->ForEach(1, [&](std::uint32_t i) {
        const geotin_Edge* e = tin->NthEdge(i);
        // Edges without flags are never drawn. With only 0x4 set, just the edges having flag 1
        // appear, in the second colour; with only 0x2, all flagged edges appear in the first
        // colour; with both, flag 1 picks the second colour and the rest get the first.
        if (e->flags == 0 || !((e->flags & 1) || (low & 0x2)))
          return;
        SetLineColor((e->flags & 1) && (low & 0x4) ? m_TINColors[1] : m_TINColors[0]);
        DrawWorldLine(tin->NthPoint(e->point0)->nee, tin->NthPoint(e->point1)->nee, 1, 1);
      });
    }
    if (m_pAsBuiltGrid && m_AsBuiltColorFn && (high & 0x2))
      RenderGridLayer();
    if ((low & 0x20) && m_pTIN && m_pTINSelection) {
      CGeoTIN* tin = m_pTIN;
      m_pTINSelection->ForEach(2, [&](std::uint32_t handle) {
        geo_nee a{}, b{};
        if (!tin->ContourSegmentEnds(handle, a, b))
          return;
        // The whole segment is coloured by the elevation of its first end.
        SetLineColor(m_ContourColorFn(m_ContourColorData, a.elev));
        DrawWorldLine(a, b, 1, 1);
      });
    }
    if (low & 0x20000000)
      for (std::uint16_t layer = 0; layer < project->NumberOfLayers(); ++layer) {
        const std::uint16_t state = project->LayerState(layer);
        // Avoidance layers are left out because RenderAvoidanceAreas has already drawn them, with
        // a wider line.
        if (!(state & qjfile_LayerVisible) || (state & qjfile_LayerAvoidance) ||
            project->NumberOfPLines(layer, 1) == 0)
          continue;
        SetLineColor(project->LayerColor(layer));
        for (std::uint16_t p = 0; p < project->NumberOfPLines(layer, 1); ++p)
          if (!(project->PLineFlags(layer, p) & qjfile_PLDeleted))
            DrawPolyline(layer, p, 1, false);
      }
    if (low & 0x800)
      RenderPlane(m_pPlane, nullptr);
    // The road's lock covers the use of its geometry cache, so the cache must not be used after
    // Unlock.
    m_pRoad->Lock();
    if (low & 0x80)
      RenderRoadFeatures(m_pRoad->GeometryCache());
    m_pRoad->Unlock();
    if (low & 0x100)
      RenderRoadSections(m_RoadSectionsCache.get());
    RenderRegions();

    if (high & 0x1)
      for (std::uint16_t layer = 0; layer < project->NumberOfLayers(); ++layer) {
        if (!(project->LayerState(layer) & qjfile_LayerVisible) || project->NumberOfLabels(layer) == 0)
          continue;
        SetLineColor(project->LayerColor(layer));
        DrawFileLabels(*project, layer, false);
      }

    if (low & 0x8000)
      for (std::uint16_t layer = 0; layer < project->NumberOfLayers(); ++layer) {
        const std::uint32_t count = project->NumberOfPoints(layer, 1);
        if (!(project->LayerState(layer) & qjfile_LayerVisible) || count == 0)
          continue;
        SetLineColor(project->LayerColor(layer));
        // The layer's 16 by 16 symbol is reduced once to the offsets of its set pixels and then
        // reused for each point. Subtracting 8 centres it: columns 0 to 15 become -8 to 7.
        std::vector<POINT> symbol;
        for (int row = 0; row < 16; ++row)
          for (int column = 0; column < 16; ++column)
            if (project->SymbolPixel(layer, row, column))
              symbol.push_back(POINT{column - 8, row - 8});
        for (std::uint32_t i = 0; i < count; ++i) {
          // Each point's flags, position and texts are read within one atomic query. Nothing in
          // between may leave the loop body early, or the matching EndAtomicQuery would be missed.
          project->StartAtomicQuery();
          if (!(project->PointFlags(layer, i) & qjfile_PtDeleted)) {
            geo_clip at;
            at.code = planwnd_ClipUnset;
            if (TransformAndClipPoint(project->PointNEZ(layer, i), at) == 1) {
              for (const POINT& o : symbol)
                drawpixel(at.x + o.x, at.y + o.y);
              CString label;
              if (low & 0x10000)
                label = project->PointName(layer, i);
              if (high & 0x200) {
                // The comma appears only between two non-empty parts: a name P1 and a description
                // Fence give "P1,Fence", while a missing part leaves the other alone.
                const CString description = project->PointDescription(layer, i);
                if (!label.IsEmpty() && !description.IsEmpty())
                  label += L",";
                label += description;
              }
              DrawLabel(label, at.x + 3, at.y + 3, at.x + 100, at.y + 20, comp);
            }
          }
          project->EndAtomicQuery();
        }
      }

    if (low & 0x4000000)
      RenderRoadStationPoints(m_RoadSectionsCache.get());
    if (low & 0x2000)
      DrawCalibrationPoints(&project->Transformation(), (low & 0x4000) != 0, (low & 0x1000000) != 0, 3, false,
                            comp);
    if ((high & 0x8) && m_ReferenceLine->GetSize() > 0) {
      SetLineColor(comp);
      // Testing k + 1 avoids reading past the end, and a line of a single point draws nothing.
      for (int k = 0; k + 1 < m_ReferenceLine->GetSize(); ++k)
        DrawWorldLine(m_ReferenceLine->GetAt(k).Grid(), m_ReferenceLine->GetAt(k + 1).Grid(), 3, 0);
    }
    if (low & 0x200000)
      RenderTarget(comp, false);
    if (low & 0x400)
      RenderTarget(comp, true);
    if (low & 0x20000)
      RenderScaleBar(comp);
    if (low & 0x10)
      RenderNorthArrow(comp);
  }

  // Texts and buttons lie outside the project block, so they appear without a project too, and the
  // project's lock is already released here. Being last, the buttons cover everything else.
  m_TextLock.Lock();
  for (int i = 0; i < m_Texts.GetSize(); ++i) {
    planwnd_text& t = m_Texts[i];
    if (!t.text)
      continue;
    // A text without a font uses the one currently selected. A text whose colour equals the map
    // background is drawn in the contrasting colour, as it would otherwise be invisible.
    HGDIOBJ before = t.font ? ::SelectObject(dc, t.font) : nullptr;
    ::SetTextColor(dc, t.color == m_MapBkColor ? comp : t.color);
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    // DrawTextW takes a non-const rectangle and may change it for some formats, so it works on a
    // copy and the stored one stays as it was.
    RECT r = t.rect;
    ::DrawTextW(dc, t.text->GetString(), t.text->GetLength(), &r, t.format | DT_NOCLIP);
    ::SetBkMode(dc, mode);
    if (before)
      ::SelectObject(dc, before);
  }
  m_TextLock.Unlock();
  DrawButtons();
  // The device context gets its earlier objects back before the pen and brush are deleted, because
  // a GDI object must not be deleted while it is selected. oldFont is null if no label font was
  // selected.
  if (m_pQJ3Project) {
    if (oldFont)
      ::SelectObject(dc, oldFont);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldText);
  }
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(framePen);
  ::DeleteObject(background);
}

// Colours the as-built grid in one of two ways, depending on the zoom. The colour callback may
// return 0xFFFFFFFF for a cell that is not to be drawn. RenderSite has checked both the grid and
// the callback beforehand.
void CQJ3WndB::RenderGridLayer()
{
  CGeoZGrid* grid = m_pAsBuiltGrid;
  const double cell = grid->Interval();
  auto colour = [&](int column, int row) { return m_AsBuiltColorFn(grid, column, row, m_AsBuiltUserData); };
  // When a pixel is wider than a cell, quads would be smaller than a pixel, so each visible cell
  // just sets a single pixel.
  if (PixelsToMeters(1) > cell) {
    for (int c = 0; c < grid->DimensionX(); ++c)
      for (int r = grid->MinColDataIndex(c); r <= grid->MaxColDataIndex(c); ++r) {
        const COLORREF color = colour(c, r);
        if (color == 0xFFFFFFFF)
          continue;
        geo_clip at;
        at.code = planwnd_ClipUnset;
        if (TransformAndClipPoint(geo_nee{grid->GridNorthing(c, r), grid->GridEasting(c, r), 0}, at) != 1)
          continue;
        SetLineColor(color);
        drawpixel(at.x, at.y);
      }
    return;
  }
  // Screen vectors of the grid's axes: a row runs along the orientation a (turned with the view),
  // a column across it. Each is widened by a pixel so that neighbouring runs leave no gap.
  const double a = geo_normalised_bearing(grid->Orientation() - m_Rotation);
  const double along = grid->IntervalY();
  // Truncates towards zero and then adds a pixel away from zero: 3.7 becomes 4, -3.7 becomes -4
  // and 0.6 stays 0.
  auto widened = [](double pixels) {
    const int v = static_cast<int>(pixels);
    return v > 0 ? v + 1 : v < 0 ? v - 1 : 0;
  };
  const int dxRow = widened(m_Scale * std::sin(a) * cell);
  const int dyRow = widened(m_Scale * std::cos(a) * cell);
  // From a cell's centre back to the corner the run starts from: half a cell back along the
  // row and half a cell to the left.
  const double cx = m_Scale * (-0.5 * along * std::sin(a) - 0.5 * cell * std::cos(a));
  const double cy = m_Scale * (-0.5 * along * std::cos(a) + 0.5 * cell * std::sin(a));
  // Draws count cells of one column as a single quad, starting at row first. Transform gives
  // screen coordinates, with x in east and y in north. Screen y grows downwards, which is why the
  // northward parts are subtracted.
  auto fill = [&](int column, int first, int count, COLORREF color) {
    if (color == 0xFFFFFFFF || count <= 0)
      return;
    const geo_nee centre =
        Transform(geo_nee{grid->GridCellCentreNorthing(column, first), grid->GridCellCentreEasting(column, first), 0});
    const double x = centre.east, y = centre.north;
    const int rx = widened(m_Scale * count * std::sin(a) * along);
    const int ry = widened(m_Scale * count * std::cos(a) * along);
    // The corners go round the quad in order. With a = 0, scale 10, 1 by 1 cells, 3 rows and a
    // first centre at (100, 200), cx and cy are -5, ry is 31 and dyRow is 11, so the quad spans x
    // 95 to 106 and y 205 to 174.
    const double px[4] = {x + cx, x + cx + rx, x + cx + rx + dyRow, x + cx + dyRow};
    const double py[4] = {y - cy, y - cy - ry, y - cy + dxRow - ry, y - cy + dxRow};
    // Runs wholly beside the window are skipped (and never reach the filler's row loops).
    if (*std::max_element(px, px + 4) < 0 || *std::min_element(px, px + 4) > m_Width ||
        *std::max_element(py, py + 4) < 0 || *std::min_element(py, py + 4) > m_Height ||
        std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
      return;
    POINT quad[4];
    for (int i = 0; i < 4; ++i)
      quad[i] = POINT{static_cast<int>(px[i]), static_cast<int>(py[i])};
    SetLineColor(color);
    SetPolyColor(color);
    poly(4, quad);
  };
  for (int c = 0; c < grid->DimensionX(); ++c) {
    const int first = grid->MinColDataIndex(c), last = grid->MaxColDataIndex(c);
    int start = first;
    COLORREF runColor = 0;
    // Neighbouring rows of equal colour are merged to save quads. Rows 4 to 9 coloured A A B B B A
    // give runs of 2 from row 4, 3 from row 6 and 1 from row 9; the last is drawn after the loop,
    // as no colour change ends it.
    for (int r = first; r <= last; ++r) {
      const COLORREF color = colour(c, r);
      if (r == first) {
        runColor = color;
      } else if (color != runColor) {
        fill(c, start, r - start, runColor);
        start = r;
        runColor = color;
      }
    }
    // A column without data has first greater than last and draws nothing.
    if (first <= last)
      fill(c, start, last - start + 1, runColor);
  }
}

// Paints the visible buttons into the back buffer, so that they are part of the finished frame.
// The button list stays locked throughout, and each bitmap is locked while it is in use.
void CQJ3WndB::DrawButtons()
{
  m_ButtonLock.Lock();
  for (int i = 0; i < m_Buttons.GetSize(); ++i) {
    VU21BitmapButton* button = m_Buttons[i];
    if (!button || !button->m_hWnd || !::IsWindowVisible(button->m_hWnd))
      continue;
    // GetWindowRect reports screen coordinates, so the corner is converted to this window's client
    // area, which the back buffer matches.
    RECT r{};
    ::GetWindowRect(button->m_hWnd, &r);
    POINT corner{r.left, r.top};
    ::ScreenToClient(m_hWnd, &corner);
    const int w = r.right - r.left, h = r.bottom - r.top;
    button->LockBitmap();
    HBITMAP bitmap = static_cast<HBITMAP>(button->Bitmap()->GetSafeHandle());
    BITMAP info{};
    if (bitmap && ::GetObjectW(bitmap, sizeof(info), &info)) {
      HGDIOBJ old = ::SelectObject(m_ScratchDC.m_hDC, bitmap);
      // A transparent button is first blended over the map, stretched to its window's size, and
      // the blended result is then copied to the button's own window so that both show the same
      // pixels. An opaque one is copied at its bitmap's size and only told the background colour.
      if (button->IsTransparencyUpdateEnabled()) {
        _transparentblt(m_BackBufferDC.m_hDC, corner.x, corner.y, w, h, m_ScratchDC.m_hDC, 0, 0, info.bmWidth,
                        info.bmHeight, kButtonKey);
        HDC buttonDC = ::GetDC(button->m_hWnd);
        ::BitBlt(buttonDC, 0, 0, w, h, m_BackBufferDC.m_hDC, corner.x, corner.y, SRCCOPY);
        ::ReleaseDC(button->m_hWnd, buttonDC);
      } else {
        button->SetBackgroundColor(m_MapBkColor);
        ::BitBlt(m_BackBufferDC.m_hDC, corner.x, corner.y, info.bmWidth, info.bmHeight, m_ScratchDC.m_hDC, 0,
                 0, SRCCOPY);
      }
      ::SelectObject(m_ScratchDC.m_hDC, old);
    }
    // The bitmap has been deselected from the scratch context by now, as a bitmap can be selected
    // into only one context at a time. Validating the window then cancels its pending repaint,
    // which would otherwise paint over what was just drawn.
    button->UnlockBitmap();
    ::ValidateRect(button->m_hWnd, nullptr);
  }
  m_ButtonLock.Unlock();
}
