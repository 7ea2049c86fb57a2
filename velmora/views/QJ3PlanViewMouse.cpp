// The project plan view's cursor feedback: what each active tool shows while the mouse moves
// (measured length and area or bearing, grid rectangle size, rotated-rectangle prompts, the
// profile line's ends and its dragging, the elevations of the visible surfaces), and the machine
// tooltip over the site client under the cursor (read from the main frame's client records).
#include "velmora/views/QJ3PlanView.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoZGridIterator.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VeskClientManager.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/PlanViewSelectionResource.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {
// The reach of the profile line's handles, of an alignment's centre line, of a point client and
// the growth of a machine footprint (pixels).
constexpr double kHandlePixels = 15.0;
constexpr double kCentreLinePixels = 3.0;
constexpr double kPointClientPixels = 4.0;
constexpr double kFootprintPixels = 8.0;
// A surface's answer where it has no elevation.
constexpr double kNoElevation = 5e-309;
constexpr int kTextBuffer = 65;

const CString& Text(UINT id)
{
  return velmora::ResourceString(id);
}

// Both markers are compared exactly, so an elevation of 0.0 counts as set.
bool IsSet(double value)
{
  return value != GEO_UNSET && value != kNoElevation;
}

// One missing coordinate makes the whole point unset. Points copied from the cursor pass, because
// their elevation is 0 and not the unset marker.
bool IsSet(const geo_nee& p)
{
  return p.north != GEO_UNSET && p.east != GEO_UNSET && p.elev != GEO_UNSET;
}

UINT SurfaceLabel(int type)
{
  switch (type) {
  case geosurf_TIN:
    return IDS_FEEDBACK_TIN;
  case geosurf_Plane:
    return IDS_FEEDBACK_PLANE;
  case geosurf_Road:
    return IDS_FEEDBACK_ALIGNMENT;
  case geosurf_Grid:
    return IDS_FEEDBACK_GRID;
  default:
    return IDS_FEEDBACK_SURFACE;
  }
}

// Whether the cursor lies beside the body of the line from start to end: square to it within
// reach, and strictly between its ends.
bool BesideLine(const geo_nee& start, const geo_nee& end, const geo_nee& cursor, double reach)
{
  // The cursor is projected onto the line's unit vector. For a line running 10 m east from the
  // origin and a cursor 4 m east and 2 m north, the station is 4 and the offset 2. The test below
  // rejects a line of no length before it is used as a divisor.
  const double length = geo_horz_dist(start, end);
  if (!(length > 0))
    return false;
  const double ue = (end.east - start.east) / length, un = (end.north - start.north) / length;
  const double de = cursor.east - start.east, dn = cursor.north - start.north;
  const double station = de * ue + dn * un;
  const double offset = std::fabs(dn * ue - de * un);
  return offset < reach && station > 0 && station < length;
}

// Holds a surface iterator's lock while its child evaluator is used directly.
class IteratorLock {
public:
  // The destructor gives the lock back on every way out of the scope, including the early return
  // in SurfaceReadoutLines.
  explicit IteratorLock(CGeoSurfaceIterator& iterator) : m_iterator(iterator) { m_iterator.Lock(); }
  ~IteratorLock() { m_iterator.Unlock(); }
  IteratorLock(const IteratorLock&) = delete;
  IteratorLock& operator=(const IteratorLock&) = delete;

private:
  CGeoSurfaceIterator& m_iterator;
};
} // namespace

void CQJ3PlanView::OnMouseMove(UINT nFlags, CPoint point)
{
  bool dragged = false;
  RunGuarded("mouse move", [&] {
    // Only north and east come from the window; the elevation stays 0, which IsSet accepts.
    geo_nee cursor{0, 0, 0};
    WindowToWorld(point.x, point.y, cursor.east, cursor.north);
    // The tool states are bits, so more than one of these steps can run for one move, and a later
    // one can replace the tooltip text of an earlier one.
    if (m_mouseState & toolMeasure)
      MeasureFeedback(cursor);
    if (m_mouseState & toolPivotLine)
      SetToolTipMode(2);
    if ((m_mouseState & toolGridRect) && m_cursorMode == planview_Select)
      GridRectangleFeedback(nFlags, cursor);
    if ((m_mouseState & toolGridRotated) && m_cursorMode == planview_RotatedRect)
      RotatedRectangleFeedback(point);
    if ((m_mouseState & toolProfileLine) && m_cursorMode == planview_Polygon)
      PlaceProfileLine(cursor);
    if ((m_mouseState & toolProfileLine) && m_cursorMode == planview_Pan && DragProfileLine(nFlags, cursor)) {
      // The return leaves only the guarded lambda, so the flag carries the result out to the base
      // view's call. If a step throws before this, the flag stays false and the base view still
      // gets the move.
      dragged = true;
      return;
    }
    if (m_mouseState & toolSurfaceTips)
      SurfaceReadout(cursor);
    // Comes last and does nothing while a tool is active, so it does not overwrite the tool's
    // text.
    SiteClientFeedback(nFlags, cursor);
  });
  // A profile line being dragged keeps the base view from panning.
  if (!dragged)
    RunGuarded("mouse move", [&] { CPlanView::OnMouseMove(nFlags, point); });
}

void CQJ3PlanView::MeasureFeedback(const geo_nee& cursor)
{
  // The question marks stay until a first point is placed and units are available.
  CString length = L"?", second = L"?";
  UINT label = IDS_FEEDBACK_BEARING;
  if (!m_polygonPoints.empty() && m_units) {
    // The length is the leg from the last placed point to the cursor plus the legs already placed:
    // points 30 m apart with the cursor 40 m beyond the second give 70 m.
    double total = geo_horz_dist(m_polygonPoints.back(), cursor);
    for (std::size_t i = 1; i < m_polygonPoints.size(); ++i)
      total += geo_horz_dist(m_polygonPoints[i - 1], m_polygonPoints[i]);
    // One buffer serves both values, because each result is held in its own CString before the
    // next is formatted.
    wchar_t buffer[kTextBuffer];
    length = m_units->FormatHDistance(total, m_units->HDistPrecision(), buffer, kTextBuffer);
    // Once the polygon is closed, or the cursor is near its start, the second value changes from
    // the bearing of the current leg to the area enclosed by the placed points.
    if (m_polygonClosed || m_polygonNearStart) {
      CGeoPolyLine polygon(m_polygonPoints, 1);
      second = m_units->FormatArea(polygon.ClosedArea(), 3, buffer, kTextBuffer);
      label = IDS_FEEDBACK_AREA;
    } else {
      second =
          m_units->FormatBearing(geo_grid_bearing(m_polygonPoints.back(), cursor), buffer, kTextBuffer, 4);
    }
  }
  // Format takes variable arguments, so the strings are passed as plain character pointers through
  // GetString.
  m_toolTipText.Format(Text(IDS_FEEDBACK_MEASURE_TIP), Text(IDS_FEEDBACK_LENGTH).GetString(),
                       length.GetString(), Text(label).GetString(), second.GetString());
  SetToolTipMode(2);
}

void CQJ3PlanView::GridRectangleFeedback(UINT nFlags, const geo_nee& cursor)
{
  // An unset first corner means that the rectangle has not been started, so the user gets the
  // prompt instead of a size.
  if (m_rectCorner1.east == GEO_UNSET) {
    m_toolTipText.Format(Text(IDS_FEEDBACK_ONE_TEXT), Text(IDS_FEEDBACK_DRAW_BOUNDING_RECTANGLE).GetString());
  } else if (m_units) {
    // While the button is held the base view moves corner 2 to the cursor after this step: the
    // size shown is that of the rectangle the user sees.
    const bool follows =
        (nFlags & MK_LBUTTON) || m_rectCorner2.east == GEO_UNSET || m_rectCorner2.north == GEO_UNSET;
    const geo_nee& corner2 = follows ? cursor : m_rectCorner2;
    wchar_t width[kTextBuffer], height[kTextBuffer];
    // The absolute difference makes the size independent of the drag direction: corners at 120 and
    // 100 east give a width of 20 either way.
    m_units->FormatHDistance(std::fabs(corner2.east - m_rectCorner1.east), m_units->HDistPrecision(), width,
                             kTextBuffer);
    m_units->FormatHDistance(std::fabs(corner2.north - m_rectCorner1.north), m_units->HDistPrecision(),
                             height, kTextBuffer);
    m_toolTipText.Format(Text(IDS_FEEDBACK_SIZE_TIP), Text(IDS_FEEDBACK_WIDTH).GetString(), width,
                         Text(IDS_FEEDBACK_HEIGHT).GetString(), height);
  }
  SetToolTipMode(2);
}

void CQJ3PlanView::RotatedRectangleFeedback(CPoint point)
{
  static const UINT prompts[3] = {IDS_FEEDBACK_ROTATED_ORIGIN, IDS_FEEDBACK_ROTATED_LENGTH,
                                  IDS_FEEDBACK_ROTATED_WIDTH};
  // The state indexes the prompt table, so values outside 0 to 2 must leave before it is read.
  if (m_rotRectState < 0 || m_rotRectState > 2)
    return;
  if (CFrameWnd* frame = GetParentFrame())
    frame->SetMessageText(Text(prompts[m_rotRectState]));
  // Only the last state, in which the width is being chosen, has a size to show; the earlier ones
  // stop at the status bar prompt.
  if (m_rotRectState != 2 || !m_units)
    return;
  // The corners the base view is about to show for this cursor position.
  m_rotRectResult = CalcRotatedRectPoints(point);
  geo_nee p1{0, 0, 0}, p2{0, 0, 0}, p4{0, 0, 0};
  // The corners are read after CalcRotatedRectPoints has run, so that they belong to this cursor
  // position.
  WindowToWorld(m_rotRectPt1.x, m_rotRectPt1.y, p1.east, p1.north);
  WindowToWorld(m_rotRectPt2.x, m_rotRectPt2.y, p2.east, p2.north);
  WindowToWorld(m_rotRectPt4.x, m_rotRectPt4.y, p4.east, p4.north);
  // The width is the side from P1 to the corner beside it (P4); P3 lies across the diagonal. On
  // the base line the corners are not computed and keep an earlier cursor's (or none): the
  // rectangle is the base line alone.
  const double side = m_rotRectResult == CRRP_Corners ? geo_horz_dist(p1, p4) : 0.0;
  wchar_t width[kTextBuffer], height[kTextBuffer];
  m_units->FormatHDistance(side, m_units->HDistPrecision(), width, kTextBuffer);
  // The base line from P1 to P2 is shown under the height label, and the side standing on it under
  // the width label.
  m_units->FormatHDistance(geo_horz_dist(p1, p2), m_units->HDistPrecision(), height, kTextBuffer);
  m_toolTipText.Format(Text(IDS_FEEDBACK_SIZE_TIP), Text(IDS_FEEDBACK_WIDTH).GetString(), width,
                       Text(IDS_FEEDBACK_HEIGHT).GetString(), height);
  SetToolTipMode(2);
}

void CQJ3PlanView::PlaceProfileLine(const geo_nee& cursor)
{
  ClearSelection();
  // The end is unset again on each move. It becomes the cursor only when the selection polygon
  // already has a point; until then the cursor is the start that is still to be placed.
  m_dragCurrent = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (!m_selectionPolygon.empty())
    m_dragCurrent = cursor;
  else
    m_dragStart = cursor;
  if (m_units && IsSet(m_dragStart)) {
    CString startX, startY;
    m_units->FormatXOrdinate(m_dragStart, startX, 0, 1);
    m_units->FormatYOrdinate(m_dragStart, startY, 0, 1);
    // An unset end means that only the start follows the cursor, so the text has one pair of
    // coordinates instead of two.
    if (!IsSet(m_dragCurrent)) {
      m_toolTipText.Format(Text(IDS_FEEDBACK_PROFILE_START_TIP), Text(IDS_FEEDBACK_START).GetString(),
                           startX.GetString(), startY.GetString());
    } else {
      CString endX, endY;
      m_units->FormatXOrdinate(m_dragCurrent, endX, 0, 1);
      m_units->FormatYOrdinate(m_dragCurrent, endY, 0, 1);
      m_toolTipText.Format(Text(IDS_FEEDBACK_PROFILE_LINE_TIP), Text(IDS_FEEDBACK_START).GetString(),
                           startX.GetString(), startY.GetString(), Text(IDS_FEEDBACK_END).GetString(),
                           endX.GetString(), endY.GetString());
    }
  }
  SetToolTipMode(2);
  Invalidate(FALSE);
}

// Returns true only when the button is held and a part of the line is within reach. Mere hovering
// still fills the picked points but returns false, so the base view handles the move as usual.
bool CQJ3PlanView::DragProfileLine(UINT nFlags, const geo_nee& cursor)
{
  m_pickedPoints.clear();
  if (m_selectionPolygon.empty())
    return false;
  const bool dragging = (nFlags & MK_LBUTTON) != 0;
  // The reach is fixed on the screen, not on the ground: 15 pixels at 5 pixels per metre are 3 m.
  const double reach = kHandlePixels / PixelScale();
  const int last = m_selectionPolygon.GetUpperBound();
  const bool startSet = IsSet(m_dragStart), endSet = IsSet(m_dragCurrent);
  // The ends are tested before the body, and the start before the end, so where the handles of a
  // short line overlap the start is taken.
  if (startSet && geo_horz_dist(cursor, m_dragStart) <= reach) {
    if (dragging) {
      m_dragStart = cursor;
      // Each end is kept twice, as a drag point and as the polygon's first or last vertex. Both
      // must be written together, or the two would describe different lines.
      m_selectionPolygon.SetAt(0, CGeoPoint(cursor));
    }
    // Added after the move, so the picked point is the handle's new position.
    m_pickedPoints.Add(CGeoPoint(m_dragStart));
  } else if (endSet && geo_horz_dist(cursor, m_dragCurrent) <= reach) {
    if (dragging) {
      m_dragCurrent = cursor;
      m_selectionPolygon.SetAt(last, CGeoPoint(cursor));
    }
    m_pickedPoints.Add(CGeoPoint(m_dragCurrent));
  } else if (startSet && endSet && BesideLine(m_dragStart, m_dragCurrent, cursor, reach)) {
    // Moving the whole line needs the point where the last step ended; without an anchor the line
    // is picked but stays where it is.
    if (dragging && m_panAnchor.north != GEO_UNSET && m_panAnchor.east != GEO_UNSET) {
      const double distance = geo_horz_dist(m_panAnchor, cursor);
      const double bearing = geo_grid_bearing(m_panAnchor, cursor);
      // The ends are copied first, so that the follow calls do not read from the same points they
      // write.
      const geo_nee start = m_dragStart, end = m_dragCurrent;
      geo_grid_follow(start, bearing, distance, 0.0, m_dragStart);
      geo_grid_follow(end, bearing, distance, 0.0, m_dragCurrent);
      m_selectionPolygon.SetAt(0, CGeoPoint(m_dragStart));
      m_selectionPolygon.SetAt(last, CGeoPoint(m_dragCurrent));
      // The anchor advances with the cursor, so the next move adds only the new step. With the
      // cursor 2 m and then 3 m from the first anchor, the line shifts by 2 and then 1; a fixed
      // anchor would shift it by 5 in total.
      m_panAnchor = cursor;
    }
    m_pickedPoints.Add(CGeoPoint(m_dragStart));
    m_pickedPoints.Add(CGeoPoint(m_dragCurrent));
  }
  // Also needed when nothing is picked, since the picked points of the previous move were cleared
  // above.
  Invalidate(FALSE);
  if (m_pickedPoints.empty() || !dragging)
    return false;
  // Follows the line's current length, so dragging one end changes it: a 10 m line gives 5.
  m_halfSize = geo_horz_dist(m_dragStart, m_dragCurrent) / 2;
  // This view is passed as the sender, so the document notifies only its other views.
  if (CQJ3Doc* doc = GetDocument())
    doc->UpdateAllViews(this, qj3hint_RedrawA, nullptr);
  return true;
}

void CQJ3PlanView::SurfaceReadout(const geo_nee& cursor)
{
  m_toolTipText.Empty();
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (project && m_units)
    for (CGeoSurfaceIterator& iterator : m_surfaceIterators) {
      // An iterator without a surface gives a null pointer here and is skipped, like a hidden
      // surface.
      const auto* surface = dynamic_cast<const CQJ3Surface*>(iterator.Surface());
      if (!surface || !surface->isSurfaceVisible())
        continue;
      const CString lines = SurfaceReadoutLines(*project, iterator, cursor);
      if (lines.IsEmpty())
        continue;
      if (!m_toolTipText.IsEmpty())
        m_toolTipText += L"\r\n";
      m_toolTipText += lines;
    }
  // An empty text hides the tooltip. That covers a missing project or missing units, and a cursor
  // where no visible surface has an elevation.
  SetToolTipMode(m_toolTipText.IsEmpty() ? 0 : 2);
}

CString CQJ3PlanView::SurfaceReadoutLines(CQJ3File& project, CGeoSurfaceIterator& iterator,
                                          const geo_nee& cursor)
{
  const int type = iterator.SurfaceType();
  CGeoPoint at(cursor);
  double elevation = iterator.FastElevation(at);
  if (type == geosurf_Road && !IsSet(elevation) && iterator.Child()) {
    // Near the centre line an alignment without a cross-section here gives its design elevation.
    IteratorLock lock(iterator);
    auto* road = static_cast<CGeoRoadIterator*>(iterator.Child());
    double station = GEO_UNSET, offset = GEO_UNSET, deltaZ = 0, azimuth = 0, grade = 0;
    road->CenterlineDeltas(at, station, offset, deltaZ, azimuth, grade, nullptr);
    // The limit is again in pixels: at 2 pixels per metre, a cursor more than 1.5 m from the
    // centre line gets no readout for this alignment.
    if (offset == GEO_UNSET || std::fabs(offset) > kCentreLinePixels / PixelScale())
      return {};
    // The elevation comes from the centre line at the station found, not from the cursor's own
    // position beside it.
    CGeoPoint centre;
    road->CenterlinePoint(station, 0.0, 0.0, centre, azimuth, nullptr, nullptr);
    elevation = centre.Elevation();
  }
  if (!IsSet(elevation))
    return {};
  const CString& label = Text(SurfaceLabel(type));
  const CString name = iterator.Surface()->Name();
  CString z;
  m_units->FormatZOrdinate(geo_nee{cursor.north, cursor.east, elevation}, z, 0, 1);
  CString text;
  text.Format(Text(IDS_FEEDBACK_READOUT_LINE), label.GetString(), name.GetString(), z.GetString());
  // Only a grid goes on to the lines below; other surface types end with the single elevation
  // line.
  auto* grid = type == geosurf_Grid ? dynamic_cast<CGeoZGrid*>(iterator.Surface()->Child()) : nullptr;
  if (!grid)
    return text;
  int column = 0, row = 0;
  std::uint32_t passes = 0;
  // The pass count is the grid's own: the view's working grid holds differences, not counts.
  if (grid->FindGridCell(cursor.east, cursor.north, column, row) &&
      grid->GetValue(column, row, nullptr, nullptr, &passes, nullptr, nullptr)) {
    CString line;
    line.Format(Text(IDS_FEEDBACK_PASSES_LINE), label.GetString(), name.GetString(),
                static_cast<int>(passes));
    text += L"\r\n" + line;
  }
  // The working grid is the current grid minus the TIN, so its difference belongs to that grid
  // alone and other grids get no such line. An as-built height of 102.5 over a TIN at 100.0 reads
  // 2.5.
  if (grid == project.CurrentGrid()) {
    CGeoZGridIterator difference(&m_grid, 0.0);
    CGeoPoint here(cursor);
    const double value = difference.Elevation(here);
    if (IsSet(value)) {
      CString cutFill, line;
      m_units->FormatZOrdinate(geo_nee{cursor.north, cursor.east, value}, cutFill, 0, 1);
      line.Format(Text(IDS_FEEDBACK_CUT_FILL_LINE), label.GetString(), name.GetString(), cutFill.GetString());
      text += L"\r\n" + line;
    }
  }
  return text;
}

// ----- The site client under the cursor -----

int CQJ3PlanView::SiteClientUnderCursor(const std::vector<SiteClientMark>& clients, const geo_nee& cursor,
                                        double pixelsPerMetre)
{
  // Refuses zero, negative and NaN scales before the divisions below.
  if (!(pixelsPerMetre > 0))
    return -1;
  // The first match in list order wins, so where two clients overlap the earlier one is reported.
  // The result is an index into this list, or -1.
  for (std::size_t i = 0; i < clients.size(); ++i) {
    const SiteClientMark& client = clients[i];
    if (!client.hasPosition)
      continue;
    if (client.displayKind == 1) {
      // A copy is grown, so the client's own footprint keeps its size. At 4 pixels per metre the 8
      // pixels add 2 m.
      CGeoPolyLine grown(client.footprint);
      grown.InflatePolygon(kFootprintPixels / pixelsPerMetre, GEO_UNSET, nullptr, nullptr);
      CGeoPoint at(cursor);
      if (grown.IsInside(at, 0.0))
        return static_cast<int>(i);
    } else if (client.displayKind == 2) {
      if (geo_horz_dist(cursor, client.position) <= kPointClientPixels / pixelsPerMetre)
        return static_cast<int>(i);
    }
    // A client drawn in any other way has no place on the plan to be under the cursor.
  }
  return -1;
}

CQJ3PlanView::SiteClientMark CQJ3PlanView::SiteClientMarkOf(const VeskClientRecord& record)
{
  SiteClientMark mark;
  mark.hasPosition = record.HasPosition;
  mark.position = record.GridPosition;
  // An outline needs three points to enclose anything. A client with fewer can still be shown as a
  // point when it is tracked; otherwise no display kind is assigned here.
  if (record.HasVirtualMachine && record.Outline.GetSize() >= 3) {
    mark.displayKind = 1;
    mark.footprint = record.Outline;
  } else if (record.Tracked) {
    mark.displayKind = 2;
  }
  mark.header1 = record.Name;
  mark.header2 = record.TypeText;
  mark.bracketed = record.SubType;
  mark.description = record.AddressText;
  // An identifier of 0 means that nothing is assigned. The name is copied regardless, and the flag
  // decides whether the tooltip shows it.
  mark.hasOperator = record.OperatorId != 0;
  mark.operatorText = record.OperatorName;
  mark.hasTask = record.TaskId != 0;
  mark.taskText = record.TaskName;
  mark.hasActivity1 = record.ActivityId != 0;
  mark.activity1 = record.ActivityName;
  mark.hasActivity2 = record.DelayId != 0;
  mark.activity2 = record.DelayName;
  mark.surfaceName = record.DesignSurface;
  mark.alignmentName = record.Alignment;
  mark.asBuiltLayer = record.AsBuiltSurface;
  return mark;
}

void CQJ3PlanView::SiteClientFeedback(UINT flags, const geo_nee& cursor)
{
  // Any active tool owns the tooltip, and a held button means a drag, so neither case looks for a
  // client.
  if (m_mouseState != 0 || (flags & MK_LBUTTON))
    return;
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  auto* manager = dynamic_cast<VeskClientManagerBase*>(AfxGetMainWnd());
  if (!site || !manager || !site->IsConnectedToServer()) {
    // The connection is gone and the records with it: a machine tooltip still shown is hidden;
    // any other text is left as it is.
    if (m_siteToolTipShown) {
      m_toolTipText.Empty();
      SetToolTipMode(0);
      m_siteToolTipShown = false;
    }
    return;
  }
  // The marks are built anew on each move, so the search uses the positions in the client records
  // as they are now.
  std::vector<SiteClientMark> marks;
  for (const auto& [id, record] : manager->Clients())
    marks.push_back(SiteClientMarkOf(record));
  const int found = SiteClientUnderCursor(marks, cursor, m_scale);
  m_toolTipText = found < 0 ? CString() : SiteClientToolTip(marks[static_cast<std::size_t>(found)]);
  SetToolTipMode(found < 0 ? 0 : 2);
  // Remembers that the text on show belongs to a client, so that a lost connection clears only
  // such a text.
  m_siteToolTipShown = found >= 0;
}

CString CQJ3PlanView::SiteClientToolTip(const SiteClientMark& client)
{
  CString text;
  text.Format(L"%s\n%s", client.header1.GetString(), client.header2.GetString());
  // The bracketed part joins the second line, as in "Roller (Single drum)". Without it the line
  // simply ends, leaving no empty brackets.
  text += client.bracketed.IsEmpty() ? CString(L"\n") : L" (" + client.bracketed + L")\n";
  text += client.description;
  if (client.hasOperator)
    text += L"\n" + Text(IDS_FEEDBACK_OPERATOR) + client.operatorText;
  if (client.hasTask)
    text += L"\n" + Text(IDS_FEEDBACK_TASK) + client.taskText;
  // Both activities use the same label, so only one is shown, and the second appears only when the
  // first is absent.
  if (client.hasActivity1)
    text += L"\n" + Text(IDS_FEEDBACK_ACTIVITY) + client.activity1;
  else if (client.hasActivity2)
    text += L"\n" + Text(IDS_FEEDBACK_ACTIVITY) + client.activity2;
  if (!client.surfaceName.IsEmpty())
    text += L"\n" + Text(IDS_FEEDBACK_SURFACE) + client.surfaceName;
  if (!client.alignmentName.IsEmpty())
    text += L"\n" + Text(IDS_FEEDBACK_ALIGNMENT) + client.alignmentName;
  // The menu's own text serves as the label here, so the colon is added in code; the labels above
  // are used as they are.
  if (!client.asBuiltLayer.IsEmpty())
    text += L"\n" + Text(IDS_ASBUILT_MENU) + L":" + client.asBuiltLayer;
  return text;
}
