// The project plan view's tools, keys and status panes, and the commands that switch the tools.
#include "velmora/views/QJ3PlanView.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoTIN.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewGeometryResource.h"
#include "velmora/resources/PlanViewToolsResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/QJ3ProfileFrame.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <Poco/Logger.h>

#include <cmath>
#include <exception>
#include <numbers>
#include <string>

namespace {

constexpr UINT kVkBreak = 3, kVkEnter = 13, kVkEscape = 27, kVkDelete = 46;
constexpr std::uint16_t kAllLayers = qjfile_AllLayers;

bool WhiteComplement(COLORREF background)
{
  // The mask drops the top byte of the COLORREF, which is not part of the colour and could make an
  // otherwise equal value differ.
  return (_complementarycolor(background) & 0xFFFFFF) == RGB(255, 255, 255);
}

} // namespace

// ---- Cursor ----

const wchar_t* CQJ3PlanView::CursorNameFor(planview_CursorMode mode, COLORREF background)
{
  switch (mode) {
  case planview_Pan:
    return velmora::ResourceString(IDS_PAN_CURSOR);
  case planview_Select:
  case planview_ZoomWindow:
  case planview_Polygon:
  case planview_RotatedRect:
    return WhiteComplement(background) ? L"SEL_CURSOR" : L"SEL_CURSOR_BLACK";
  default:
    return nullptr;
  }
}

BOOL CQJ3PlanView::OnSetCursor(CWnd*, UINT, UINT)
{
  // The arrow is a system cursor and is loaded with a null instance; the tools' cursors come from
  // the program's own resources. Returning TRUE in each case stops further processing, which could
  // put the window class's cursor back.
  if (m_contextMenuOpen) {
    m_prevCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
  }
  if (const wchar_t* name = CursorNameFor(m_cursorMode, m_backgroundColor))
    m_prevCursor = ::SetCursor(::LoadCursorW(AfxGetInstanceHandle(), name));
  return TRUE;
}

// ---- Pan, select and polygon tools ----

void CQJ3PlanView::OnPan()
{
  // Must come first: CancelRotatedGrid ends in select mode and would undo the pan mode set below.
  if (RotatedGridActive())
    CancelRotatedGrid();
  SetCursorMode(planview_Pan);
  // Only the measuring bit is cleared. A profile line stays active in pan mode, which
  // OnLButtonDown counts on when it calls this after the second click.
  m_mouseState &= ~toolMeasure;
  SetToolTipMode(1);
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnUpdatePan(CCmdUI* pCmdUI)
{
  pCmdUI->SetCheck(m_cursorMode == planview_Pan ? 1 : 0);
}

void CQJ3PlanView::OnSelect()
{
  SetCursorMode(planview_Select);
  m_polygonPoints.clear();
  // clear() keeps the vector's capacity; this asks for the memory to be given back too.
  m_polygonPoints.shrink_to_fit();
  m_polygonClosed = FALSE;
  m_mouseState &= ~toolMeasure;
  SetToolTipMode(1);
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnUpdateSelect(CCmdUI* pCmdUI)
{
  // The rotated rectangle is shown as a form of selecting, so the Select command stays checked
  // while it is drawn.
  pCmdUI->SetCheck(m_cursorMode == planview_Select || m_cursorMode == planview_RotatedRect ? 1 : 0);
}

void CQJ3PlanView::OnSelectPolygon()
{
  if (RotatedGridActive())
    CancelRotatedGrid();
  SetCursorMode(planview_Polygon);
  // Clears a rectangle left by the select tools; the unset east alone makes IsSet fail for each
  // corner. The mouse state is left alone, since ToggleTool and OnViewProfile set their bit before
  // calling this.
  m_rectCorner1.east = GEO_UNSET;
  m_rectCorner2.east = GEO_UNSET;
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnUpdateSelectPolygon(CCmdUI* pCmdUI)
{
  pCmdUI->SetCheck(m_cursorMode == planview_Polygon ? 1 : 0);
}

// ---- Delete polylines ----

void CQJ3PlanView::OnDeletePolylines()
{
  CQJ3Doc* doc = GetDocument();
  if (!doc || !doc->Project())
    return;
  RunGuarded("Delete polyline(s)", [&] {
    doc->Project()->DeleteSelectedPLines();
    doc->Project()->PurgeDeletedPLines();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    // Comes last, so a fault thrown by the deletion or the update leaves no undo entry behind.
    doc->PushUndoState(IDS_UNDO_DELETE_ENTITIES, IDS_REDO_DELETE_ENTITIES);
  });
}

void CQJ3PlanView::OnUpdateDeletePolylines(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  pCmdUI->Enable(doc && doc->Project() && doc->Project()->TotalNumberSelectedPLines() != 0);
}

// ---- Status panes ----

double CQJ3PlanView::ElevationUnder(const geo_nee& position)
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project)
    return GEO_UNSET;
  auto visible = [&](int kind) {
    const std::uint16_t entry = project->ChildSurfaceIndex(kind, project->CurrentSurfaceIndex(kind));
    return entry != qjfile_None16 && project->SurfaceIsVisible(entry);
  };
  CGeoPoint at(geo_nee{position.north, position.east, position.elev});
  double z = GEO_UNSET;
  if (m_tinIterator.Surface() && visible(geosurf_TIN))
    z = m_tinIterator.Elevation(at);
  if (z == GEO_UNSET && m_roadIterator.Surface() && visible(geosurf_Road))
    z = m_roadIterator.Elevation(at);
  if (z == GEO_UNSET && m_planeIterator.Plane() && visible(geosurf_Plane))
    z = m_planeIterator.Elevation(at);
  return z;
}

CString CQJ3PlanView::PaneText(UINT pane)
{
  CString text;
  if (!m_units)
    return text;
  // A copy, so the elevation filled in for the third pane does not alter the stored cursor
  // position.
  geo_nee at = m_cursorWorld;
  switch (pane) {
  case ID_INDICATOR_VIEW_1:
    m_units->FormatXOrdinate(at, text, 1, 1);
    break;
  case ID_INDICATOR_VIEW_2:
    m_units->FormatYOrdinate(at, text, 1, 1);
    break;
  case ID_INDICATOR_VIEW_3:
    at.elev = ElevationUnder(at);
    m_units->FormatZOrdinate(at, text, 1, 1);
    break;
  case ID_INDICATOR_VIEW_4:
  case ID_INDICATOR_VIEW_5: {
    // The project's current alignment decides, not only what the iterator last held.
    CQJ3Doc* doc = GetDocument();
    if (!doc || !doc->Project() || !doc->Project()->CurrentAlignment() || !m_roadIterator.Surface())
      break;
    CGeoPoint point(geo_nee{at.north, at.east, at.elev});
    double station = GEO_UNSET, offset = GEO_UNSET, deltaZ = 0, azimuth = 0, grade = 0;
    // Both panes make the same calculation: the fourth shows the station and the fifth the offset,
    // and the remaining results are not used.
    m_roadIterator.CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, nullptr);
    wchar_t value[128] = {};
    const int decimals = m_units->DistancePrecision();
    if (pane == ID_INDICATOR_VIEW_4) {
      m_units->FormatStationing(station, decimals, value, 128);
      text.Format(velmora::ResourceString(IDS_PANE_STATION_FORMAT), value);
    } else {
      m_units->FormatHDistance(offset, decimals, value, 128);
      text.Format(velmora::ResourceString(IDS_PANE_OFFSET_FORMAT), value);
    }
    break;
  }
  default:
    break;
  }
  return text;
}

void CQJ3PlanView::OnUpdatePane(CCmdUI* pCmdUI)
{
  // Declared outside the guarded call, so if formatting fails the pane is set to empty text and
  // does not keep showing an outdated value.
  CString text;
  RunGuarded("status pane", [&] { text = PaneText(pCmdUI->m_nID); });
  pCmdUI->SetText(text);
}

// ---- Keys ----

BOOL CQJ3PlanView::PreTranslateMessage(MSG* pMsg)
{
  // Acts on the key but does not consume it: the message still goes to the base class, whose
  // answer is returned. Escape can thus also arrive at OnKeyDown, which cancels a rotated
  // rectangle.
  if (pMsg && pMsg->message == WM_KEYDOWN) {
    RunGuarded("plan view key", [&] {
      switch (pMsg->wParam) {
      case kVkEscape:
      case kVkBreak:
        OnEscapeKey();
        break;
      case kVkEnter:
        OnEnterKey();
        break;
      case kVkDelete:
        OnDeleteKey();
        break;
      default:
        break;
      }
    });
  }
  return CQJ3PlanViewLayers::PreTranslateMessage(pMsg);
}

// Selected triangles are kept by each TIN and not by the project, so clearing the project's
// selection alone would leave them marked.
void CQJ3PlanView::ClearProjectAndTriangleSelection()
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project)
    return;
  project->ClearSelection(kAllLayers, qjfile_MainSelection);
  for (std::uint16_t i = 0; i < project->NumberOfTins(); ++i)
    if (CGeoTIN* tin = project->Tin(i))
      tin->ClearSelection(); // flags, lists and edges, under the TIN's lock
}

bool CQJ3PlanView::AnythingSelected() const
{
  CQJ3Doc* doc = GetDocument();
  const CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project)
    return false;
  // The project's counts are tested first because they are cheap; the TINs are walked only when
  // all four are zero.
  if (project->TotalNumberSelectedPLines() || project->TotalNumberSelectedPoints() ||
      project->TotalNumberSelectedLabels() || project->TotalNumberSelectedControlPoints())
    return true;
  for (std::uint16_t i = 0; i < project->NumberOfTins(); ++i)
    if (CGeoTIN* tin = project->Tin(i); tin && !tin->SelectedTriangles().empty())
      return true;
  return false;
}

void CQJ3PlanView::OnEscapeKey()
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!doc || !project)
    return;
  if (m_mouseState & toolPivotLine) {
    // With the pivot line tool, Escape works in two steps: while polylines are selected it only
    // drops them and prompts for another, and with none selected it ends the tool.
    if (project->TotalNumberSelectedPLines() != 0) {
      project->ClearSelection(kAllLayers, qjfile_MainSelection);
      m_toolTipText = velmora::ResourceString(IDS_SELECT_POLYLINE);
      SetToolTipMode(1);
      doc->UpdateAllViews(nullptr, 0, nullptr);
      return;
    }
    // With the state at zero the tool tests below do not match, and control falls through to the
    // general clearing at the end.
    m_mouseState = 0;
    OnToolTipModeChanged();
    SetToolTipMode(1);
  }
  if (m_mouseState & toolProfileLine) {
    m_selectionPolygon.clear();
    // Clears both ends of the line as well as its polygon; the idle message then replaces the
    // prompt shown at the first click.
    m_dragStart = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    m_dragCurrent = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    if (CFrameWnd* frame = GetParentFrame())
      frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    m_mouseState = 0;
    OnToolTipModeChanged();
  }
  if (m_mouseState & (toolMeasure | toolGridRect)) {
    m_mouseState = 0;
    OnToolTipModeChanged();
  }
  ClearSelection();
  ClearProjectAndTriangleSelection();
  doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQJ3PlanView::OnEnterKey()
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!doc || !project)
    return;
  if ((m_mouseState & toolPivotLine) && project->TotalNumberSelectedPLines() != 0) {
    // If no pivot line can be built, the selection and the tool stay as they are. Either way the
    // method returns here, so Enter does not also open the entity info.
    if (BuildPivotLine()) {
      project->ClearSelection(kAllLayers, qjfile_MainSelection);
      m_mouseState = 0;
      OnToolTipModeChanged();
      doc->UpdateAllViews(nullptr, 0, nullptr);
      doc->PushUndoState(IDS_PIVOT_LINE_UNDO, IDS_PIVOT_LINE_REDO);
    }
    return;
  }
  // "Entity info" is the editing commands' handler, reached through the command routing.
  SendMessage(WM_COMMAND, kCmdEntityInfo, 0);
}

void CQJ3PlanView::OnDeleteKey()
{
  CQJ3Doc* doc = GetDocument();
  if (!doc)
    return;
  // Cut is the editing commands' handler, reached through the command routing.
  if (AnythingSelected())
    SendMessage(WM_COMMAND, ID_EDIT_CUT, 0);
  doc->UpdateAllViews(nullptr, 0, nullptr);
}

// ---- Left button down: the profile line's clicks ----

void CQJ3PlanView::OnLButtonDown(UINT nFlags, CPoint point)
{
  RunGuarded("left button down", [&] {
    // Compared for equality, not tested as a bit: the clicks count only while the profile line is
    // the sole tool set.
    if (m_mouseState == toolProfileLine && m_cursorMode == planview_Polygon) {
      if (m_selectionPolygon.empty()) {
        if (CFrameWnd* frame = GetParentFrame())
          frame->SetMessageText(velmora::ResourceString(IDS_PRESS_ESC_REMOVE_PROFILE));
        m_selectionPolygon.push_back(CGeoPoint(m_cursorWorld));
        m_dragStart = m_cursorWorld;
      } else {
        // The second click ends the line and opens its profile window; the line is kept, drawn
        // and can be dragged in pan mode.
        m_selectionPolygon.push_back(CGeoPoint(m_cursorWorld));
        // Half the drawn length is kept because the profile messages give only a centre and an
        // azimuth; MoveProfileLine rebuilds both ends from it.
        m_halfSize = geo_horz_dist(m_dragStart, m_dragCurrent) / 2;
        if (CDocument* doc = GetDocument())
          doc->UpdateAllViews(this, qj3hint_RedrawA, nullptr);
        SetToolTipMode(1);
        OnPan();
        // The frame gets a pointer to the member itself, and MoveProfileLine later changes that
        // same vector in place.
        CQJ3ProfileFrame::OpenFor(this, GetDocument(), &m_selectionPolygon);
      }
    }
    CPlanView::OnLButtonDown(nFlags, point);
    // Without Ctrl, each press outside pan mode starts a new selection; with Ctrl the release adds
    // to the old one. After the second profile click OnPan has already set the mode, so the
    // selection is kept.
    if (m_cursorMode != planview_Pan && !(nFlags & MK_CONTROL))
      ClearProjectAndTriangleSelection();
    if (m_cursorMode == planview_Polygon && m_polygonPoints.empty())
      SetToolTipMode(1);
  });
}

// ---- Tool toggles ----

void CQJ3PlanView::ToggleTool(int tool)
{
  if (m_mouseState & tool) {
    m_mouseState &= ~tool;
    SetToolTipMode(1);
    return;
  }
  // A rotated rectangle half drawn would keep the mouse captured under the new tool.
  if (RotatedGridActive())
    CancelRotatedGrid();
  m_toolTipText.Empty();
  // Assigned, not added with OR, so turning on one tool turns off the others.
  m_mouseState = tool;
  OnToolTipModeChanged();
  // Measuring collects polygon points. It cannot go through OnSelect, which clears the measuring
  // bit.
  if (tool == toolMeasure)
    OnSelectPolygon();
  else
    OnSelect();
}

void CQJ3PlanView::OnMeasure()
{
  ToggleTool(toolMeasure);
}

void CQJ3PlanView::OnUpdateMeasure(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck((m_mouseState & toolMeasure) ? 1 : 0);
}

void CQJ3PlanView::OnSurfaceTips()
{
  ToggleTool(toolSurfaceTips);
}

void CQJ3PlanView::OnUpdateSurfaceTips(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck((m_mouseState & toolSurfaceTips) ? 1 : 0);
}

void CQJ3PlanView::OnViewProfile()
{
  // The old line is dropped whether the tool is being turned on or off, so a new profile starts
  // with an empty polygon and its first click is taken as the start.
  m_selectionPolygon.clear();
  m_dragStart = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_dragCurrent = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (m_mouseState & toolProfileLine) {
    m_mouseState &= ~toolProfileLine;
    SetToolTipMode(1);
    return;
  }
  if (RotatedGridActive())
    CancelRotatedGrid();
  SetCursorMode(planview_Select);
  m_toolTipText.Empty();
  m_mouseState = toolProfileLine;
  OnToolTipModeChanged();
  OnSelectPolygon();
}

void CQJ3PlanView::UpdateProfileCommand(CCmdUI* pCmdUI, bool hasSurface)
{
  const bool on = (m_mouseState & toolProfileLine) != 0;
  // While the line is active the command is greyed but checked, provided there is a surface;
  // without one it is neither enabled nor checked.
  pCmdUI->Enable(hasSurface && !on);
  pCmdUI->SetCheck(hasSurface && on ? 1 : 0);
}

void CQJ3PlanView::OnUpdateProfileTin(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  UpdateProfileCommand(pCmdUI, doc && doc->Project() && doc->Project()->CurrentTin());
}

void CQJ3PlanView::OnUpdateProfileAlignment(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  UpdateProfileCommand(pCmdUI, doc && doc->Project() && doc->Project()->CurrentAlignment());
}

void CQJ3PlanView::OnGridFromRect()
{
  if (RotatedGridActive())
    CancelRotatedGrid();
  // The rectangle is dragged in select mode, where ReleaseInSelectMode recognises the toolGridRect
  // bit set below and builds the grid.
  SetCursorMode(planview_Select);
  m_toolTipText.Empty();
  m_mouseState = toolGridRect;
  OnToolTipModeChanged();
}

void CQJ3PlanView::OnGridFromRotatedRect()
{
  // Each choice starts a new rectangle: what an earlier one left (a third click on its base
  // line, an origin the select tool left behind) would otherwise take this one's clicks.
  if (m_rotRectCapture) {
    ::ReleaseCapture();
    m_rotRectCapture = false;
  }
  m_rotRectState = 0;
  SetCursorMode(planview_RotatedRect);
  m_toolTipText.Empty();
  m_mouseState = toolGridRotated;
  OnToolTipModeChanged();
}

// ---- Cancelling the rotated-grid tool ----

void CQJ3PlanView::CancelRotatedGrid()
{
  m_toolTipText.Empty();
  if (CFrameWnd* frame = GetParentFrame())
    frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
  m_mouseState = 0;
  OnToolTipModeChanged();
  SetCursorMode(planview_Select);
  m_rectCorner1.east = m_rectCorner1.north = GEO_UNSET;
  m_rectCorner2.east = m_rectCorner2.north = GEO_UNSET;
  m_rotRectState = 0;
  // The flag records that this tool took the capture, so a capture held for something else is not
  // released here.
  if (m_rotRectCapture) {
    ::ReleaseCapture();
    m_rotRectCapture = false;
  }
  // Marks the window without erasing its background, then paints at once so that the half-drawn
  // rectangle does not linger until the next paint message.
  Invalidate(FALSE);
  UpdateWindow();
}

void CQJ3PlanView::OnKeyDown(UINT nChar, UINT, UINT)
{
  if (nChar == kVkEscape && RotatedGridActive())
    CancelRotatedGrid();
  else
    Default();
}

void CQJ3PlanView::OnRButtonUp(UINT, CPoint)
{
  if (RotatedGridActive())
    CancelRotatedGrid();
  else
    Default();
}

void CQJ3PlanView::OnKillFocus(CWnd*)
{
  if (RotatedGridActive())
    CancelRotatedGrid();
  else
    Default();
}

// ---- The profile view's messages ----

void CQJ3PlanView::ProfileLineEnds(const geo_nee& centre, double azimuth, double half, geo_nee& start,
                                   geo_nee& end)
{
  const CGeoPoint from(geo_nee{centre.north, centre.east, centre.elev});
  CGeoLine back(from, geo_normalised_bearing(azimuth + std::numbers::pi), half, 0.0);
  CGeoLine ahead(from, azimuth, half, 0.0);
  geo_nee b{}, a{};
  back.EndPt().GetGrid(b);
  ahead.EndPt().GetGrid(a);
  start.north = b.north;
  start.east = b.east;
  end.north = a.north;
  end.east = a.east;
}

void CQJ3PlanView::MoveProfileLine(ProfilePositionRecord* record, double half, LPARAM hint)
{
  geo_nee centre{};
  record->point.GetGrid(centre);
  ProfileLineEnds(centre, record->azimuth, half, m_dragStart, m_dragCurrent);
  // The profile line always has two points. After Escape has emptied the polygon, a late message
  // would otherwise index past its end.
  if (m_selectionPolygon.size() < 2)
    m_selectionPolygon.resize(2);
  m_selectionPolygon[0].SetGrid(m_dragStart.north, m_dragStart.east, 0.0);
  m_selectionPolygon[1].SetGrid(m_dragCurrent.north, m_dragCurrent.east, 0.0);
  Invalidate(TRUE);
  if (CQJ3Doc* doc = GetDocument())
    doc->UpdateAllViews(this, hint, nullptr);
}

LRESULT CQJ3PlanView::OnProfilePosition(WPARAM, LPARAM lParam)
{
  // The record belongs to this handler once the message arrives: it must have been created with
  // new, and the sender must not use it again. MoveProfileLine only reads it.
  auto* record = reinterpret_cast<ProfilePositionRecord*>(lParam);
  if (!record)
    return 0;
  RunGuarded("profile position", [&] { MoveProfileLine(record, m_halfSize, 0x200); });
  delete record;
  return 0;
}

LRESULT CQJ3PlanView::OnProfileZoom(WPARAM, LPARAM lParam)
{
  auto* record = reinterpret_cast<ProfilePositionRecord*>(lParam);
  if (!record)
    return 0;
  // A zoom factor of zero (or one that is no number) would put the ends at infinity: the line
  // keeps its length then.
  const double zoom = record->zoom;
  // Worked out from the length as drawn, which is not changed here, so zooms do not build on one
  // another: with m_halfSize at 60, a zoom of 2 gives 30 each time it arrives, and 0.5 gives 120.
  const double half = std::isfinite(zoom) && zoom > 0 ? m_halfSize / zoom : m_halfSize;
  RunGuarded("profile zoom", [&] { MoveProfileLine(record, half, 0x400); });
  delete record;
  return 0;
}
