// One frame of the plan window: the background, the data layers switched on in the view's layer
// mask in their fixed order, then the decorations and the text overlay; and the selection of
// the TIN data in view that the frame draws from.
#include "project/planwnd/PlanWndB.h"

#include "project/LN3File.h"
#include "project/planwnd/PlanWndPolyline.h"

#include "morvath/GeoAdjustment.h"
#include "morvath/RedUruvoformation.h"
#include "pemrin/QuantityUnits.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The colour passed to _transparentblt as the one not to copy from the sprites.
constexpr COLORREF kSpriteKey = 0x00C0C0;
constexpr COLORREF kRed = 0x0000FF;
// So far from real coordinates that a comparison with it always exceeds the margin.
constexpr double kSpatialUnset = 1e300;

// Elevation is not looked at; code that needs it tests it separately.
bool IsSet(const geo_nee& p)
{
  return p.north != GEO_UNSET && p.east != GEO_UNSET;
}

} // namespace

// A window without units of its own falls back on the shared instance.
CQuantityUnits* CPlanWndB::Units() const
{
  return m_pUnits ? m_pUnits : CQuantityUnits::Instance();
}

// Makes the next UpdateSpatialSelection query again even if the view has not moved.
void CPlanWndB::InvalidateSpatialSelection()
{
  std::fill(std::begin(m_SpatialQueryWindow), std::end(m_SpatialQueryWindow), kSpatialUnset);
}

// Queries the TINs and the as-built grid for the view plus a margin, and repeats this only when an
// edge of the view has moved by more than that margin. Until then the old result still covers the
// window. With 5 pixels of 0.1 m the margin is 0.5 m: a pan of 0.4 m keeps the selection, one of
// 0.6 m renews it.
void CPlanWndB::UpdateSpatialSelection(int marginPixels)
{
  geo_nee corners[4];
  RenderThreadWindowToWorld(0, 0, corners[0]);
  RenderThreadWindowToWorld(m_Width, 0, corners[1]);
  RenderThreadWindowToWorld(0, m_Height, corners[2]);
  RenderThreadWindowToWorld(m_Width, m_Height, corners[3]);
  double view[4] = {corners[0].north, corners[0].east, corners[0].north, corners[0].east};
  for (const geo_nee& c : corners) {
    view[0] = std::max(view[0], c.north);
    view[1] = std::min(view[1], c.east);
    view[2] = std::min(view[2], c.north);
    view[3] = std::max(view[3], c.east);
  }
  const double m = PixelsToMeters(marginPixels);
  // Selections whose source data has changed are renewed even when the view stands still.
  bool renew = (m_pTINSelection && !m_pTINSelection->IsValid()) ||
               (m_pCutFillSelection && !m_pCutFillSelection->IsValid()) ||
               (m_pAsBuiltGrid && m_pAsBuiltGrid->IsSelectionDirty());
  for (int i = 0; i < 4 && !renew; ++i)
    renew = std::fabs(view[i] - m_SpatialQueryWindow[i]) > m;
  if (!renew)
    return;
  std::copy(view, view + 4, m_SpatialQueryWindow);
  for (TinQuadTree::Selection* selection : {m_pTINSelection, m_pCutFillSelection})
    if (selection)
      selection->Select(view[1] - m, view[0] + m, view[3] + m, view[2] - m);
  // The argument order differs from the TIN selections above: those take west, north, east, south,
  // the grid takes west, south, east, north.
  if (m_pAsBuiltGrid)
    m_pAsBuiltGrid->Select(view[1] - m, view[2] - m, view[3] + m, view[0] + m);
}

// The text starts at left, top; with DT_NOCLIP and no alignment flags the right and bottom values
// do not cut it. An empty text draws nothing, so callers may pass a label they never filled.
void CPlanWndB::DrawLabel(const CString& text, int left, int top, int right, int bottom, COLORREF color)
{
  if (text.IsEmpty() || !m_BackBufferDC.m_hDC)
    return;
  HDC dc = m_BackBufferDC.m_hDC;
  const COLORREF oldColor = ::SetTextColor(dc, color);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  RECT r{left, top, right, bottom};
  ::DrawTextW(dc, text.GetString(), text.GetLength(), &r, DT_NOCLIP);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColor);
}

// The 5 by 5 sprite is shifted by 2 so that its middle pixel falls on the point.
void CPlanWndB::DrawDot(int x, int y)
{
  _transparentblt(m_BackBufferDC.m_hDC, x - 2, y - 2, 5, 5, m_DotDC.m_hDC, 0, 0, 5, 5, kSpriteKey);
}

// The hollow brush leaves the map visible inside the circle. The old objects are selected back
// first because GDI must not delete a pen that is still selected.
void CPlanWndB::DrawCircle(int x, int y, int r, int width, COLORREF color)
{
  HDC dc = m_BackBufferDC.m_hDC;
  HPEN pen = ::CreatePen(PS_SOLID, width, color);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
  ::Ellipse(dc, x - r, y - r, x + r, y + r);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

CString CPlanWndB::FormatVDistance(double value)
{
  wchar_t buffer[64] = {};
  CQuantityUnits* units = Units();
  units->FormatVDistance(value, units->VDistPrecision(), buffer, 64);
  return CString(buffer);
}

// Paints back to front, so moving a block changes what covers what. The two selections are
// refreshed after the background and before any layer, since the layers draw from them. A frame
// refused by the rate limiter returns before anything is touched, which leaves the previous
// picture standing.
void CPlanWndB::RenderSite()
{
  if (m_LimitFrameRate && !m_FrameTimer.Update(true))
    return;
  const std::uint64_t layers = m_Layers;
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  SetLineColor(0xFFFFFF);
  if (m_BackBufferDC.m_hDC) {
    HBRUSH brush = ::CreateSolidBrush(m_MapBkColor);
    RECT all{0, 0, m_Width, m_Height};
    ::FillRect(m_BackBufferDC.m_hDC, &all, brush);
    ::DeleteObject(brush);
  }
  // With this margin, small pans reuse the previous query.
  UpdateSpatialSelection(5);
  bool roadChanged = false;
  UpdateAlignmentSelection(roadChanged);

  // Null unless the data is ready, so the layers below need only test the pointer. A non-null
  // cutFill also guarantees its selection; tin does not, hence the extra test where the TIN's
  // selection is used.
  CGeoCutFillTIN* cutFill = m_CutFillReady && m_pCutFillSelection ? m_pCutFillTIN : nullptr;
  CGeoTIN* tin = m_TINReady ? m_pTIN : nullptr;

  // Cut/fill shading.
  if ((layers & planwnd_LayerCutFillShading) && cutFill)
    m_pCutFillSelection->ForEach(0, [&](std::uint32_t i) {
      const geotin_Triangle* t = cutFill->NthTriangle(i);
      DrawCutFillShadedTriangle(cutFill->NthPoint(t->point[0])->nee, cutFill->NthPoint(t->point[1])->nee,
                                cutFill->NthPoint(t->point[2])->nee);
    });

  // As-built cells and the grid's boundary.
  if ((layers & planwnd_LayerAsBuilt) && m_pAsBuiltGrid && m_AsBuiltColorFn)
    m_pAsBuiltGrid->IterateAllSelectedCells(&CPlanWndB::PaintAsBuiltCell, this);
  if ((layers & planwnd_LayerAsBuiltBoundary) && m_pAsBuiltGrid)
    RenderAsBuiltBoundary();

  // TIN edges: flagged ones always, the others with the edge layer; dashed beside a triangle
  // with flag 2.
  if ((layers & (planwnd_LayerTINEdges | planwnd_LayerTINFlaggedEdges)) && tin && m_pTINSelection) {
    // The first argument of ForEach picks what is listed: 0 triangles, 1 edges, 2 contour
    // segments.
    m_pTINSelection->ForEach(1, [&](std::uint32_t i) {
      const geotin_Edge* e = tin->NthEdge(i);
      // Edges without any flag are not drawn in either layer.
      if (e->flags == 0)
        return;
      const bool flagged = (e->flags & 1) != 0;
      if (!flagged && !(layers & planwnd_LayerTINEdges))
        return;
      // A flagged edge gets its own colour only while the flagged-edge layer is on; with the plain
      // edge layer alone it looks like the others.
      SetLineColor(flagged && (layers & planwnd_LayerTINFlaggedEdges) ? m_TINColors[1] : m_TINColors[0]);
      bool dashed = false;
      // An edge on the rim of the TIN has a triangle on one side only, so the missing one must be
      // ruled out before its flags are read.
      for (std::uint32_t t : {e->triangle0, e->triangle1})
        if (t != GEOTIN_NONE && (tin->NthTriangle(t)->flags & 2))
          dashed = true;
      DrawWorldLine(tin->NthPoint(e->point0)->nee, tin->NthPoint(e->point1)->nee, 1, dashed ? 0 : 1);
    });
  }

  // Contours of the TIN and of the cut/fill TIN.
  auto drawContours = [&](CGeoTIN* source, TinQuadTree::Selection* selection,
                          COLORREF (*color)(void*, double), void* user) {
    selection->ForEach(2, [&](std::uint32_t handle) {
      geo_nee a{}, b{};
      if (!source->ContourSegmentEnds(handle, a, b))
        return;
      // One end's elevation is enough, as a contour is level. Without a colour function the fixed
      // contour colour is used.
      SetLineColor(color ? color(user, a.elev) : m_TINColors[2]);
      DrawWorldLine(a, b, 1, 1);
    });
  };
  if ((layers & planwnd_LayerTINContours) && tin && m_pTINSelection)
    drawContours(tin, m_pTINSelection, m_ContourColorFn, m_ContourColorData);
  if ((layers & planwnd_LayerCutFillContours) && cutFill)
    drawContours(cutFill, m_pCutFillSelection, m_CutFillColorFn, m_CutFillUserData);

  // Flagged edges of the cut/fill TIN in red.
  if ((layers & (planwnd_LayerCutFillShading | planwnd_LayerCutFillContours)) && cutFill) {
    SetLineColor(kRed);
    m_pCutFillSelection->ForEach(1, [&](std::uint32_t i) {
      const geotin_Edge* e = cutFill->NthEdge(i);
      if (e->flags & 1)
        DrawWorldLine(cutFill->NthPoint(e->point0)->nee, cutFill->NthPoint(e->point1)->nee, 1, 1);
    });
  }

  // TIN points and their elevations.
  auto forEachShownVertex = [&](CGeoTIN* source, auto&& fn) {
    // Goes through all points of the TIN rather than the selection and passes on those with status
    // bit 1 that fall inside the window, together with their pixel position.
    const std::uint32_t n = source->NumberOfPoints();
    for (std::uint32_t i = 0; i < n; ++i) {
      const geotin_Point* p = source->NthPoint(i);
      if (!(p->status & 1))
        continue;
      geo_clip clip;
      clip.code = planwnd_ClipUnset;
      if (TransformAndClipPoint(p->nee, clip) == 1)
        fn(*p, clip.x, clip.y);
    }
  };
  if ((layers & planwnd_LayerTINPoints) && tin)
    forEachShownVertex(tin, [&](const geotin_Point&, int x, int y) { DrawDot(x, y); });

  if (layers & planwnd_LayerPlane)
    RenderPlane(m_pPlane, nullptr);
  if ((layers & planwnd_LayerReferenceGrid) && m_pReferenceGrid && m_pReferenceGrid->GridInterval() > 0.01) {
    SetLineColor(comp);
    RenderReferenceGrid(m_pReferenceGrid);
  }
  if ((layers & planwnd_LayerLinework) && m_pLineFile)
    for (std::uint16_t layer = 0; layer < m_pLineFile->NumberOfLayers(); ++layer) {
      // Bit 1 of the layer state switches the layer on; the labels further down follow the same
      // bit.
      if (!(m_pLineFile->LayerState(layer) & 1))
        continue;
      SetLineColor(m_pLineFile->LayerColor(layer));
      for (std::uint16_t p = 0; p < m_pLineFile->NumberOfPLines(layer); ++p)
        if (!(m_pLineFile->PLineFlags(layer, p) & planwnd_polyline::kDeleted))
          DrawFilePolyline(*m_pLineFile, layer, p, 1, false);
    }
  // Called unconditionally because it tests its own layer bits. Its place here puts the road above
  // the linework and below the linework's labels.
  RenderRoad();
  if ((layers & planwnd_LayerLabels) && m_pLineFile)
    for (std::uint16_t layer = 0; layer < m_pLineFile->NumberOfLayers(); ++layer) {
      if (!(m_pLineFile->LayerState(layer) & 1) || m_pLineFile->NumberOfLabels(layer) == 0)
        continue;
      SetLineColor(m_pLineFile->LayerColor(layer));
      DrawFileLabels(*m_pLineFile, layer, true);
    }

  if ((layers & planwnd_LayerPoints) && m_pPointFile)
    RenderPoints();
  if ((layers & planwnd_LayerControlPoints) && m_pProject)
    RenderControlPoints(layers, comp);
  if ((layers & planwnd_LayerTINElevations) && tin)
    forEachShownVertex(tin, [&](const geotin_Point& p, int x, int y) {
      DrawLabel(FormatVDistance(p.nee.elev), x + 3, y + 3, x + 100, y + 20, comp);
    });
  if ((layers & planwnd_LayerCutFillValues) && m_pCutFillTIN && m_CutFillReady)
    RenderCutFillLattice(comp);
  if ((layers & planwnd_LayerCutFillVertexValues) && cutFill)
    forEachShownVertex(cutFill, [&](const geotin_Point& p, int x, int y) {
      DrawLabel(FormatVDistance(p.nee.elev), x, y, x + 100, y + 20, comp);
    });

  if ((layers & planwnd_LayerReferenceLine) && m_ReferenceLine->GetSize() > 0) {
    SetLineColor(kRed);
    // A single point gives no segment. Width 3 with style 0 selects the dashed GDI pen in
    // drawline.
    for (int k = 0; k + 1 < m_ReferenceLine->GetSize(); ++k)
      DrawWorldLine(m_ReferenceLine->GetAt(k).Grid(), m_ReferenceLine->GetAt(k + 1).Grid(), 3, 0);
  }
  if ((layers & planwnd_LayerMachines) && IsMachineWnd())
    DrawMachines();
  if (layers & planwnd_LayerTarget)
    RenderTarget(comp, false);
  // The compass and the cross hairs share the same centre, so the cross hairs are left out when
  // RenderTarget reports that it drew the compass.
  bool compassDrawn = false;
  if ((layers & planwnd_LayerMachineTarget) && IsMachineWnd())
    compassDrawn = RenderTarget(comp, true);
  if ((layers & planwnd_LayerCrossHairs) && !compassDrawn)
    DrawViewCenterCrossHairs();
  if ((layers & planwnd_LayerInstrument) && IsSet(m_InstrumentPosition)) {
    geo_clip at;
    at.code = planwnd_ClipUnset;
    if (TransformAndClipPoint(m_InstrumentPosition, at) == 1) {
      _transparentblt(m_BackBufferDC.m_hDC, at.x - 7, at.y - 7, 14, 14, m_RingTriangleDC.m_hDC, 0, 0, 14, 14,
                      kSpriteKey);
      // The orientation line depends on the instrument itself being in view, as it is drawn only
      // inside this test.
      if ((layers & planwnd_LayerInstrumentOrientation) && IsSet(m_InstrumentOrientation)) {
        SetLineColor(m_TailColor);
        DrawWorldLine(m_InstrumentOrientation, m_InstrumentPosition, 1, 1);
      }
    }
  }
  if (layers & planwnd_LayerCurrentPosition)
    RenderCurrentPosition(layers, comp);
  if (layers & planwnd_LayerScaleBar)
    RenderScaleBar((layers & planwnd_LayerScaleBarRed) ? kRed : comp);
  if (layers & planwnd_LayerNorthArrow)
    RenderNorthArrow(comp);

  // The text overlay is always drawn.
  m_TextLock.Lock();
  if (m_BackBufferDC.m_hDC) {
    HDC dc = m_BackBufferDC.m_hDC;
    // Entries may select fonts of their own, so the current one is remembered and put back after
    // the loop.
    HGDIOBJ oldFont = ::GetCurrentObject(dc, OBJ_FONT);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, comp);
    for (int i = 0; i < m_Texts.GetSize(); ++i) {
      planwnd_text& t = m_Texts[i];
      if (!t.text)
        continue;
      if (t.font)
        ::SelectObject(dc, t.font);
      // DrawText takes a writable rectangle and changes it under some format flags; the copy
      // protects the stored one.
      RECT r = t.rect;
      ::DrawTextW(dc, t.text->GetString(), t.text->GetLength(), &r, t.format);
    }
    ::SelectObject(dc, oldFont);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColor);
  }
  m_TextLock.Unlock();
}

// The outline is always closed: with 4 points, k = 3 joins point 3 to point 0. A region without
// points never reaches the modulo.
void CPlanWndB::RenderRegions()
{
  if (!(m_Layers & planwnd_LayerRegions))
    return;
  for (CPlanWndRegion& region : m_Regions) {
    const int n = region.GetSize();
    SetLineColor(region.LineColor());
    for (int k = 0; k < n; ++k)
      DrawWorldLine(region.GetAt(k).Grid(), region.GetAt((k + 1) % n).Grid(), region.LineWidth(), 1);
  }
}

// Draws the segment that leaves the given vertex and moves *current on to the vertex where it
// ends, so calls have to follow the vertex order. The last vertex of a closed polyline leads back
// to vertex 0; on an open one nothing is drawn and *current stays where it is.
void CPlanWndB::DrawBulge(CLN3File* lines, unsigned short layer, unsigned short polyline, unsigned short vertex,
                          geo_clip** current, int style)
{
  const std::uint16_t count = lines->PLineVCount(layer, polyline);
  const bool last = vertex + 1 >= count;
  if (last && !(lines->PLineFlags(layer, polyline) & planwnd_polyline::kClosed))
    return;
  // Works on a copy so that the start vertex keeps its own window position; the result is then
  // stored with the end vertex.
  geo_clip at = **current;
  DrawFileBulge(*lines, layer, polyline, vertex, at, 1, style);
  geo_clip* end = lines->PLineClip(layer, polyline, last ? 0 : static_cast<std::uint16_t>(vertex + 1));
  *end = at;
  *current = end;
}

// Puts an arrowhead in the middle of the visible part of the segment, pointing towards `to`. Both
// ends are passed by value, so clipping them here does not affect the caller.
void CPlanWndB::DrawSelectionPLineArrow(geo_clip from, geo_clip to)
{
  if (!ClipLine(from, to))
    return;
  const double dx = from.x - to.x, dy = from.y - to.y;
  const double length = std::hypot(dx, dy);
  // Segments under 24 pixels are too short to carry an arrowhead.
  if (length < 24)
    return;
  const int mx = (from.x + to.x) / 2, my = (from.y + to.y) / 2;
  // Back from the middle towards `from`, then 4 pixels to either side.
  const double ux = dx / length, uy = dy / length;
  // From (0,0) to (40,0) the unit vector is (-1,0) and the middle (20,0), so the base is (16,0)
  // and the strokes run from (16,-4) and (16,4) to (20,0).
  const double bx = mx + 4 * ux, by = my + 4 * uy;
  for (const int side : {1, -1}) {
    const int x = static_cast<int>(std::lround(bx - side * 4 * uy));
    const int y = static_cast<int>(std::lround(by + side * 4 * ux));
    drawline(x, y, mx, my, 1, 1);
  }
}

// Callback for IterateAllSelectedCells; the window arrives as the user pointer because the
// function has no object of its own. Every path returns true, including the one for cells that are
// not painted.
bool CPlanWndB::PaintAsBuiltCell(int column, int row, void*, void* window)
{
  auto* self = static_cast<CPlanWndB*>(window);
  CGeoZGrid* grid = self->m_pAsBuiltGrid;
  const COLORREF color = self->m_AsBuiltColorFn(grid, column, row, self->m_AsBuiltUserData);
  // This value from the colour function means that the cell is left unpainted.
  if (color == 0xFFFFFFFF)
    return true;
  // The cell's corner and its two sides: along the columns (X, a right angle clockwise from the
  // grid's orientation) one interval, along the rows (Y, the orientation) one row interval.
  const geo_nee corner{grid->GridNorthing(column, row), grid->GridEasting(column, row), 0};
  self->SetLineColor(color);
  // A cell no larger than a pixel is reduced to a single point, which is enough to cover it and
  // avoids filling a polygon.
  if (self->PixelsToMeters(1) >= grid->Interval()) {
    geo_clip at;
    at.code = planwnd_ClipUnset;
    self->TransformAndClipPoint(corner, at);
    self->drawpixel(at.x, at.y);
    return true;
  }
  // With sine 0 and cosine 1 the column side is (0, Interval) and the row side (IntervalY, 0),
  // each as north, east.
  const double xN = -grid->Interval() * grid->SinO(), xE = grid->Interval() * grid->CosO();
  const double yN = grid->IntervalY() * grid->CosO(), yE = grid->IntervalY() * grid->SinO();
  // The corners are listed going round the cell. Poly() needs that order; exchanging two
  // neighbours would cross the outline.
  const geo_nee corners[4] = {corner,
                              {corner.north + yN, corner.east + yE, 0},
                              {corner.north + xN + yN, corner.east + xE + yE, 0},
                              {corner.north + xN, corner.east + xE, 0}};
  POINT quad[4];
  for (int i = 0; i < 4; ++i) {
    geo_clip at;
    at.code = planwnd_ClipUnset;
    // The result is ignored on purpose of partial cells: a cell with a corner outside still has to
    // be filled, and edge() and span() keep the pixels within the buffer.
    self->TransformAndClipPoint(corners[i], at);
    quad[i] = POINT{at.x, at.y};
  }
  self->SetPolyColor(color);
  self->poly(4, quad);
  return true;
}

void CPlanWndB::RenderAsBuiltBoundary()
{
  CGeoPolyLine& boundary = m_pAsBuiltGrid->GetPerimeter();
  const int n = boundary.GetSize();
  SetLineColor(0xFFFFFF);
  // Starting with the previous point closes the outline: k = 0 joins the last point to the first.
  for (int k = 0; k < n; ++k)
    DrawWorldLine(boundary.GetAt((k + n - 1) % n).Grid(), boundary.GetAt(k).Grid(), 3, 1);
}

CString CPlanWndB::CutFillValueText(double value)
{
  // A section value below the design is a fill: shown positive with its sign (and no value is
  // shown as a negative zero).
  const double shown = value == 0 ? 0.0 : -value;
  CString text = FormatVDistance(shown);
  if (shown > 0)
    text = L"+" + text;
  return text;
}

// Writes cut/fill values on a square lattice with a spacing of one fifth of the window's width.
// Lattice points are whole multiples of the spacing in ground coordinates, so the values stay on
// the same spots while the view is panned.
void CPlanWndB::RenderCutFillLattice(COLORREF comp)
{
  HDC dc = m_BackBufferDC.m_hDC;
  HGDIOBJ oldFont = dc && m_hCutFillFont ? ::SelectObject(dc, m_hCutFillFont) : nullptr;
  const double s = PixelsToMeters(m_Width) / 5;
  // A zero step would divide by zero and keep the station loop from ending.
  if (s > 0) {
    // Whole steps counted in doubles: at the closest zoom a step is a few millimetres, and site
    // coordinates hold more of them than an int does.
    const double k0 = std::trunc(m_CenterNEZ.east / s) - 2;
    const double m = std::trunc(m_CenterNEZ.north / s);
    for (double k = k0; k < k0 + 5; ++k) {
      const geo_nee start{(m - 3) * s, k * s, 0}, end{(m + 4) * s, k * s, 0};
      geo_clip a, b;
      a.code = b.code = planwnd_ClipUnset;
      TransformAndClipPoint(start, a);
      TransformAndClipPoint(end, b);
      // Tested before the section is cut, so columns outside the window cost nothing. Only a and b
      // are clipped; the section keeps its unclipped ends, otherwise the stations would leave the
      // lattice.
      if (!ClipLine(a, b))
        continue;
      CGeoSection section(start, end);
      m_CutFillIterator->FastSection(section);
      for (double station = 0; station <= section.Length(); station += s) {
        geo_nee p{};
        section.StationPt(station, p);
        // There is no surface value at this point, so no text is written.
        if (p.elev == GEO_UNSET)
          continue;
        geo_clip at;
        at.code = planwnd_ClipUnset;
        if (TransformAndClipPoint(p, at) == 1)
          DrawLabel(CutFillValueText(p.elev), at.x, at.y, at.x + 100, at.y + 20, comp);
      }
    }
  }
  // Null when no special font was selected, in which case there is nothing to restore.
  if (oldFont)
    ::SelectObject(dc, oldFont);
}

// Draws only the lines near the view: the window's centre is taken into the grid's own frame,
// moved onto a grid intersection there and taken back, and lines are then laid out on both sides
// of it.
void CPlanWndB::RenderReferenceGrid(CGeoPlane* grid)
{
  // The reference grid's origin, rotation and two spacings are those of its plane.
  const double pixel = PixelsToMeters(1);
  // Lines closer than one pixel would merge; raising the interval to a pixel also limits the
  // number of lines when zoomed far out.
  const double a = std::max(grid->GridInterval(), pixel);
  const double b = std::max(grid->GridIntervalCross(), pixel);
  const double r = grid->MainfallOrientation();
  // With 200 m of window height and an interval of 10 this gives 23, so i runs from -23 to 22 and
  // the lines reach 230 m either way.
  const int na = static_cast<int>(PixelsToMeters(m_Height) / a) + 3;
  const int nb = static_cast<int>(PixelsToMeters(m_Height) / b) + 3;
  const geo_nee& origin = grid->PointOnSurface();
  CGeoHorizontalAdjustment frame(origin, 1, r, 0, 0);
  geo_nee c{m_CenterNEZ.north, m_CenterNEZ.east, 0};
  frame.Reverse(c);
  // With the origin at 1000 and an interval of 10, a centre at 1037 moves to 1000 + 10 * 3 = 1030.
  // Measuring from the origin keeps the lines fixed to the ground during a pan.
  c.east = origin.east + a * static_cast<int>((c.east - origin.east) / a);
  c.north = origin.north + b * static_cast<int>((c.north - origin.north) / b);
  frame.Forward(c);
  // East axis (sin r, cos r) and north axis (cos r, -sin r) of the turned frame, as (north, east).
  const double eN = -std::sin(r), eE = std::cos(r);
  const double nN = std::cos(r), nE = std::sin(r);
  // Lines along the turned north axis, spaced along the east axis; the second loop exchanges the
  // two.
  for (int i = -na; i < na; ++i) {
    const geo_nee base{c.north + i * a * eN, c.east + i * a * eE, 0};
    const double half = na * a;
    DrawWorldLine(geo_nee{base.north - half * nN, base.east - half * nE, 0},
                  geo_nee{base.north + half * nN, base.east + half * nE, 0}, 1, 1);
  }
  for (int i = -nb; i < nb; ++i) {
    const geo_nee base{c.north + i * b * nN, c.east + i * b * nE, 0};
    const double half = nb * b;
    DrawWorldLine(geo_nee{base.north - half * eN, base.east - half * eE, 0},
                  geo_nee{base.north + half * eN, base.east + half * eE, 0}, 1, 1);
  }
}

// Draws each visible point's symbol, its selection mark and its label. In the layer state, bit 1
// shows the layer, 4 adds names, 8 descriptions and 0x10 elevations.
void CPlanWndB::RenderPoints()
{
  CPointFile& file = *m_pPointFile;
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  for (std::uint16_t layer = 0; layer < file.NumberOfLayers(); ++layer) {
    const std::uint16_t state = file.LayerState(layer);
    const std::uint32_t count = file.NumberOfPoints(layer, 1);
    if (!(state & 1) || count == 0)
      continue;
    SetLineColor(file.LayerColor(layer));
    // The 16 by 16 symbol is read once per layer and kept as offsets from its centre, so pixel
    // (8,8) becomes (0,0) and each point only has to add its position.
    std::vector<POINT> symbol;
    for (int j = 0; j < 16; ++j)
      for (int l = 0; l < 16; ++l)
        if (file.SymbolPixel(layer, j, l))
          symbol.push_back(POINT{l - 8, j - 8});
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t flags = file.PointFlags(layer, i);
      // Either of these two flag bits hides the point.
      if (flags & 0x30)
        continue;
      geo_clip* clip = file.PointClip(layer, i);
      if (!clip)
        continue;
      const geo_nee p = file.PointNEZ(layer, i);
      // The clip record lives in the point file and still holds an earlier result, so its code has
      // to be reset each time.
      clip->code = planwnd_ClipUnset;
      if (TransformAndClipPoint(p, *clip) != 1)
        continue;
      const int x = clip->x, y = clip->y;
      for (const POINT& o : symbol)
        drawpixel(x + o.x, y + o.y);
      if (flags & 0x40)
        DrawSelectionSymbol(x, y);
      CString label;
      if (state & 4)
        label = file.PointName(layer, i);
      if (state & 8) {
        if (state & 4)
          label += L",";
        label += file.PointDescription(layer, i);
      }
      if (state & 0x10) {
        // The comma depends on the settings, not on the text: names plus elevations give
        // "name,elevation", and a point with an empty name still gets the comma.
        if (state & 0xC)
          label += L",";
        label += FormatVDistance(p.elev);
      }
      DrawLabel(label, x + 3, y + 3, x + 100, y + 20, comp);
    }
  }
}

void CPlanWndB::RenderControlPoints(std::uint64_t layers, COLORREF comp)
{
  DrawCalibrationPoints(m_pProject->Transformation(), (layers & planwnd_LayerControlPointNames) != 0,
                        (layers & planwnd_LayerControlPointCodes) != 0, 5, true, comp);
}

// Marks each calibration point at its local position. The selection square appears only if the
// caller asks for it and the point has flag 0x8; a null transformation draws nothing.
void CPlanWndB::DrawCalibrationPoints(CRedUruvoformation* transformation, bool names, bool codes,
                                      int labelOffset, bool selection, COLORREF comp)
{
  if (!transformation)
    return;
  for (int i = 0; i < transformation->NumberOfPoints(); ++i) {
    morvath_CalibrationPoint point{};
    if (!transformation->GetNthPoint(i, &point))
      continue;
    geo_clip at;
    at.code = planwnd_ClipUnset;
    if (TransformAndClipPoint(point.local, at) != 1)
      continue;
    _transparentblt(m_BackBufferDC.m_hDC, at.x - 4, at.y - 4, 9, 9, m_TriangleDC.m_hDC, 0, 0, 9, 9,
                    kSpriteKey);
    if (selection && (point.flags & 0x8))
      DrawSelectionSymbol(at.x, at.y);
    CString label;
    if (names)
      label = point.name;
    if (codes) {
      if (names)
        label += L",";
      label += point.description;
    }
    DrawLabel(label, at.x + labelOffset, at.y + labelOffset, at.x + 100, at.y + 20, comp);
  }
}

// Draws the target as a circle, and with a second target the line between them. Only the machine
// variant falls back on the compass, and it returns true exactly in that case.
bool CPlanWndB::RenderTarget(COLORREF comp, bool machine)
{
  // An unset target value gives a fixed radius of 10 pixels; a set one is a ground distance and
  // grows with the zoom.
  const int r = m_TargetValue == GEO_UNSET ? 10 : MetersToPixels(m_TargetValue);
  bool compass = false;
  auto circleAt = [&](const geo_nee& p) {
    geo_clip at;
    at.code = planwnd_ClipUnset;
    if (!IsSet(p) || TransformAndClipPoint(p, at) != 1)
      return false;
    DrawCircle(at.x, at.y, r, 2, comp);
    return true;
  };
  if (machine) {
    // circleAt fails both for an unset point and for one outside the window. Only the second has a
    // direction to show, hence the further test.
    if (!circleAt(m_TargetPoint) && IsSet(m_TargetPoint)) {
      DrawCompass();
      compass = true;
    }
  } else if (!IsSet(m_TargetPoint2)) {
    circleAt(m_TargetPoint);
  }
  if (IsSet(m_TargetPoint2) && IsSet(m_TargetPoint)) {
    circleAt(m_TargetPoint2);
    // The radius goes back to metres so that the line can be shortened by it at both ends and stop
    // at the rim instead of the centre.
    const double d = PixelsToMeters(r);
    geo_nee a{}, b{};
    geo_grid_follow(m_TargetPoint, geo_grid_bearing(m_TargetPoint, m_TargetPoint2), d, 0, a);
    geo_grid_follow(m_TargetPoint2, geo_grid_bearing(m_TargetPoint2, m_TargetPoint), d, 0, b);
    SetLineColor(comp);
    DrawWorldLine(a, b, 2, 1);
  }
  return compass;
}

// Points from the middle of the view towards a target that is outside it.
void CPlanWndB::DrawCompass()
{
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  const int cx = m_CenterX + m_ViewOffsetX, cy = m_CenterY + m_ViewOffsetY;
  DrawCircle(cx, cy, 70, 1, comp);
  // The map's rotation is taken off because the needle is drawn in window directions.
  const double a = geo_normalised_bearing(geo_grid_bearing(m_CenterNEZ, m_TargetPoint) - m_Rotation);
  const double ca = std::cos(a), sa = std::sin(a);
  POINT needle[7];
  for (int i = 0; i < 7; ++i) {
    const double X = m_CompassNeedle[i].x, Y = m_CompassNeedle[i].y;
    // As y grows downwards, a positive angle turns clockwise: at a quarter turn the offset (0,-60)
    // becomes (60,0), from up to right.
    needle[i] = POINT{static_cast<int>(ca * X - sa * Y + cx), static_cast<int>(ca * Y + sa * X + cy)};
  }
  DrawOutline(needle, 7, comp);
}

// Polygon closes the figure itself, so the first point need not be repeated; the hollow brush
// leaves the inside clear.
void CPlanWndB::DrawOutline(const POINT* points, int count, COLORREF color)
{
  HDC dc = m_BackBufferDC.m_hDC;
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
  ::Polygon(dc, points, count);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

void CPlanWndB::DrawViewCenterCrossHairs()
{
  HDC dc = m_BackBufferDC.m_hDC;
  // The same point that DrawCompass uses, including the view's offset.
  const int cx = m_CenterX + m_ViewOffsetX, cy = m_CenterY + m_ViewOffsetY;
  HPEN pen = ::CreatePen(PS_SOLID, 2, _complementarycolor(m_MapBkColor));
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, cx, cy - 10, nullptr);
  ::LineTo(dc, cx, cy + 10);
  ::MoveToEx(dc, cx - 10, cy, nullptr);
  ::LineTo(dc, cx + 10, cy);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

// Without a current position nothing is drawn, including the tail, the centre line station and the
// grade mark. With one outside the window only the cross is dropped: the lines to it are clipped
// and still show its direction.
void CPlanWndB::RenderCurrentPosition(std::uint64_t layers, COLORREF comp)
{
  if (!IsSet(m_CurrentPosition))
    return;
  geo_clip at;
  at.code = planwnd_ClipUnset;
  if (TransformAndClipPoint(m_CurrentPosition, at) == 1) {
    HDC dc = m_BackBufferDC.m_hDC;
    HPEN pen = ::CreatePen(PS_SOLID, 2, comp);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, at.x - 10, at.y, nullptr);
    ::LineTo(dc, at.x + 10, at.y);
    ::MoveToEx(dc, at.x, at.y - 10, nullptr);
    ::LineTo(dc, at.x, at.y + 10);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  if ((layers & planwnd_LayerTail) && IsSet(m_TailPosition)) {
    SetLineColor(m_TailColor);
    DrawWorldLine(m_TailPosition, m_CurrentPosition, 1, 1);
  }
  // The station point also needs an elevation, which IsSet does not test.
  if ((layers & planwnd_LayerCLStation) && IsSet(m_CLStationPosition) &&
      m_CLStationPosition.elev != GEO_UNSET) {
    SetLineColor(m_CLStationColor);
    DrawWorldLine(m_CLStationPosition, m_CurrentPosition, 1, 1);
    geo_clip st;
    st.code = planwnd_ClipUnset;
    if (TransformAndClipPoint(m_CLStationPosition, st) == 1) {
      DrawDot(st.x, st.y);
      wchar_t buffer[64] = {};
      CQuantityUnits* units = Units();
      units->FormatStationing(m_CLStationValue, units->HDistPrecision(), buffer, 64);
      DrawLabel(buffer, st.x + 3, st.y + 3, st.x + 100, st.y + 20, m_CLStationColor);
    }
  }
  if ((layers & planwnd_LayerExtendGrade) && IsSet(m_ExtendGradePosition) &&
      m_ExtendGradePosition.elev != GEO_UNSET) {
    geo_clip eg;
    eg.code = planwnd_ClipUnset;
    if (TransformAndClipPoint(m_ExtendGradePosition, eg) == 1) {
      HDC dc = m_BackBufferDC.m_hDC;
      HPEN pen = ::CreatePen(PS_SOLID, 1, m_ExtendGradeColor);
      HBRUSH brush = ::CreateSolidBrush(m_ExtendGradeColor);
      HGDIOBJ oldPen = ::SelectObject(dc, pen);
      HGDIOBJ oldBrush = ::SelectObject(dc, brush);
      // The tip stands on the point, and the body rises 16 pixels above it.
      const POINT tri[3] = {{eg.x, eg.y}, {eg.x - 6, eg.y - 16}, {eg.x + 6, eg.y - 16}};
      ::Polygon(dc, tri, 3);
      ::SelectObject(dc, oldBrush);
      ::SelectObject(dc, oldPen);
      ::DeleteObject(brush);
      ::DeleteObject(pen);
      CString text;
      // An unset grade leaves the text empty and DrawLabel then writes nothing, so the triangle
      // stands alone.
      if (m_ExtendGradeValue != GEO_UNSET) {
        wchar_t buffer[64] = {};
        Units()->FormatGrade(m_ExtendGradeValue, 2, buffer, 64);
        text = buffer;
      }
      DrawLabel(text, eg.x - 15, eg.y - 30, eg.x + 15, eg.y - 10, m_ExtendGradeColor);
    }
  }
}

// The limits themselves fall to the finer side: 25 gives 0 decimals, 10 gives 1, and 1 gives 2.
int CPlanWndB::ScaleBarDecimals(double metres)
{
  return metres > 10 ? 0 : metres > 1 ? 1 : 2;
}

// The bar is always 100 pixels long and the text tells what that covers. At 0.05 m per pixel the
// length is 5, written with one decimal.
void CPlanWndB::RenderScaleBar(COLORREF color)
{
  HDC dc = m_BackBufferDC.m_hDC;
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, 10, 10, nullptr);
  ::LineTo(dc, 10, 20);
  ::MoveToEx(dc, 10, 15, nullptr);
  ::LineTo(dc, 110, 15);
  ::MoveToEx(dc, 110, 10, nullptr);
  ::LineTo(dc, 110, 20);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  const double length = PixelsToMeters(100);
  wchar_t buffer[64] = {};
  Units()->FormatHDistance(length, ScaleBarDecimals(length), buffer, 64);
  const CString text(buffer);
  const COLORREF oldColor = ::SetTextColor(dc, color);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  ::TextOutW(dc, 40, 15, text.GetString(), text.GetLength());
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColor);
}

void CPlanWndB::RenderNorthArrow(COLORREF comp)
{
  const int w = m_Width;
  // The centre is the middle of the ring: w - 33 lies halfway between w - 56 and w - 10. The
  // negative rotation turns the arrow against the map so that it keeps pointing to grid north.
  DrawNorthArrowAt(RECT{w - 56, 10, w - 10, 56}, RECT{w - 56, 56, w - 10, 79}, POINT{w - 33, 33}, -m_Rotation,
                   comp);
}

// The text rectangle is a copy because DrawText takes a writable one. Without a back buffer only
// the word is skipped by the test below.
void CPlanWndB::DrawNorthArrowAt(const RECT& ring, RECT text, POINT centre, double angle, COLORREF comp)
{
  DrawCircleBox(ring.left, ring.top, ring.right, ring.bottom, comp);
  CString north;
  // A missing string resource must not leave the arrow without its word.
  if (!north.LoadString(20266))
    north = L"NORTH";
  if (HDC dc = m_BackBufferDC.m_hDC) {
    const COLORREF oldColor = ::SetTextColor(dc, comp);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, north.GetString(), north.GetLength(), &text, DT_CENTER | DT_NOCLIP);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColor);
  }
  const double c = std::cos(angle), s = std::sin(angle);
  POINT arrow[7];
  for (int i = 0; i < 7; ++i) {
    const double X = m_NorthArrow[i].x, Y = m_NorthArrow[i].y;
    // The stored arrow points are relative to its centre, so they are turned first and moved to
    // their place afterwards.
    arrow[i] = POINT{static_cast<int>(centre.x + c * X - s * Y), static_cast<int>(centre.y + c * Y + s * X)};
  }
  DrawOutline(arrow, 7, comp);
}

void CPlanWndB::DrawCircleBox(int left, int top, int right, int bottom, COLORREF color)
{
  HDC dc = m_BackBufferDC.m_hDC;
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
  ::Ellipse(dc, left, top, right, bottom);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

void CPlanWndB::DrawNorthArrow()
{
  // Sized by the display scale, and pointing south under the south-azimuth convention.
  const int k = m_DisplayScale;
  // At scale 1 the ring spans 23 pixels either side of m_Width - 29 and rows 1 to 47, with its
  // centre at 24; at scale 2 all these distances double.
  const int cx = m_Width - 29 * k;
  // Half a turn is added to the angle, so the arrow is reversed without a second set of points.
  const double south = Units()->Coords() == coords_XYZSouthAzimuth ? std::numbers::pi : 0.0;
  DrawNorthArrowAt(RECT{cx - 23 * k, k, cx + 23 * k, 47 * k}, RECT{cx - 23 * k, 47 * k - 2, cx + 23 * k, 70 * k},
                   POINT{cx, 24 * k}, south - m_Rotation, _complementarycolor(m_MapBkColor));
}
