// The project plan view's context menu: built for the moment from the selection, the document
// kind and the surfaces under the cursor; its items (101-170) are carried out in OnCmdMsg.
//
// Items whose dialog or view does not exist yet are not offered: 118-123 (3D simulation).
#include "velmora/views/QJ3PlanView.h"

#include "pemrin/ColorDlg.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/commands/LineworkCommands.h"
#include "velmora/AppSettings.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/ChangeLayersDlg.h"
#include "velmora/dialogs/ContinuousTINRegionDlg.h"
#include "velmora/dialogs/EditPointDlg.h"
#include "velmora/dialogs/FeaturePointLabelsDlg.h"
#include "velmora/dialogs/LineOffsetsDlg.h"
#include "velmora/dialogs/RegionsDlg.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "velmora/StringManager.h"
#include "velmora/resources/LayersResource.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/resources/RegionsResource.h"
#include "velmora/resources/VelmoraResource.h"

#include <Poco/Logger.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// Item ids and the first id of each surface list.
enum : UINT {
  kEditPoint = 101,
  kAddPoint = 102,
  kHideLayers = 106,
  kPointLabels = 107,
  kLayerColour = 108,
  kProperties = 109,
  kSelectOnLayers = 110,
  kIsolateLayers = 111,
  kDeleteTriangles = 112,
  kNewPolyline = 113,
  kChangeLayer = 114,
  kEntityColour = 115,
  kRevertColour = 116,
  kFirstTin = 125,
  kFirstAlignment = 135,
  kFirstPlane = 145,
  kFirstGrid = 155,
  kOffset = 164,
  kExplode = 165,
  kJoin = 166,
  kTrianglesOfRegion = 167,
  kClose = 168,
  kUnclose = 169,
  kRegionFromPolygon = 170,
  // OnCmdMsg tests ids against these two bounds before it runs anything, so an item numbered
  // outside 101 to 170 would appear in the menu but do nothing here.
  kFirstItem = 101,
  kLastItem = 170,
};
// Caps each surface list so that its ids stay inside their gap: TINs use 125 to 130, alignments
// 135 to 140, planes 145 to 150, grids 155 to 160. The grid range has the least room. With more
// than nine places it would run into kOffset at 164.
constexpr std::size_t kListedPerKind = 6;
// Screen pixels; AddSelectionItems divides it by the view scale to compare it with a distance in
// metres.
constexpr double kClickPixels = 4.0;
// Given to a point that EditPoint re-creates on another layer. It differs from kAddedPointFlags,
// used for a brand new point, only in bit 0x8.
constexpr std::uint32_t kEditedPointFlags = 0x40001;
constexpr std::uint32_t kAddedPointFlags = 0x40009;

void AddItem(CMenu& menu, UINT id, UINT textId)
{
  menu.AppendMenu(MF_STRING, id, velmora::ResourceString(textId));
}

Poco::Logger& Log()
{
  return Poco::Logger::get("Velmora.PlanView");
}

// The selected entities' layers, each once.
std::set<std::uint16_t> SelectedLayers(const CQJ3SelectionSet& s)
{
  // A set, because the selection stores one layer per entity: points on layers 3, 3 and 1 give {1,
  // 3}. It is returned by value, so callers may change the selection while they walk the result.
  std::set<std::uint16_t> layers;
  for (INT_PTR i = 0; i < s.pointLayers.GetSize(); ++i)
    layers.insert(s.pointLayers[i]);
  for (INT_PTR i = 0; i < s.plineLayers.GetSize(); ++i)
    layers.insert(s.plineLayers[i]);
  for (INT_PTR i = 0; i < s.labelLayers.GetSize(); ++i)
    layers.insert(s.labelLayers[i]);
  return layers;
}

} // namespace

// Fills the menu in a fixed order: selection items, triangle items, surfaces under the cursor,
// then properties. False means that no menu should be shown, either because the cursor mode is
// neither select nor polygon or because the popup could not be created. True does not promise that
// any item was added.
bool CQJ3PlanView::BuildContextMenu(CMenu& menu)
{
  CQJ3Doc* doc = GetDocument();
  if (!doc || (m_cursorMode != planview_Select && m_cursorMode != planview_Polygon))
    return false;
  if (!menu.CreatePopupMenu())
    return false;
  CQJ3File& project = doc->ProjectFile();
  AddSelectionItems(menu, project);
  bool triangleItem = false;
  // The current TIN's index counts TINs only. It is turned into an entry in the list of all
  // surfaces, which is what Surface and SurfaceIsVisible take. Without a current TIN the tests on
  // tin and CurrentTin below leave out both triangle items.
  const std::uint16_t tinEntry = project.ChildSurfaceIndex(geosurf_TIN, project.CurrentTinIndex());
  CQJ3Surface* tin = project.Surface(tinEntry);
  if (tin && tin->IsAUsefulSurface() && project.SurfaceIsVisible(tinEntry) && project.CurrentTin() &&
      !project.CurrentTin()->SelectedTriangles().empty()) {
    AddItem(menu, kDeleteTriangles, IDS_PV_MENU_DELETE_TRIANGLES);
    triangleItem = true;
  }
  // Needs no selection, only a cursor position inside the triangulated part of the current TIN, so
  // this item can appear without the delete item above, and the other way round.
  if (tin && tin->IsAUsefulSurface() && project.SurfaceIsVisible(tinEntry) && project.CurrentTin() &&
      project.CurrentTin()->InTriangulatedRegion(m_cursorWorld)) {
    AddItem(menu, kTrianglesOfRegion, IDS_PV_MENU_SELECT_TRIANGLES_REGION);
    triangleItem = true;
  }
  AddSurfaceItems(menu, project);
  // Selected control points count here although AddSelectionItems offers nothing for them; for
  // such a selection, properties may be the only item. Selected labels alone do not bring it up.
  if (project.TotalNumberSelectedPLines() || project.TotalNumberSelectedPoints() ||
      project.TotalNumberSelectedControlPoints() || triangleItem) {
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    AddItem(menu, kProperties, IDS_PV_MENU_PROPERTIES);
  }
  return true;
}

// Offers items by the number of selected points and polylines and by the document kind. The counts
// are taken once at the top. The single-polyline items at the end rely on them when they read
// element 0 of the selection arrays.
void CQJ3PlanView::AddSelectionItems(CMenu& menu, const CQJ3File& project)
{
  const std::uint32_t points = project.TotalNumberSelectedPoints();
  const std::uint32_t plines = project.TotalNumberSelectedPLines();
  if (points || plines) {
    AddItem(menu, kHideLayers, IDS_PV_MENU_HIDE_SELECTED_LAYERS);
    AddItem(menu, kIsolateLayers, IDS_PV_MENU_ISOLATE_SELECTED_LAYERS);
    AddItem(menu, kChangeLayer, IDS_PV_MENU_CHANGE_LAYER);
    AddItem(menu, kLayerColour, IDS_PV_MENU_CHANGE_LAYER_COLOR);
    AddItem(menu, kEntityColour, IDS_PV_MENU_CHANGE_ENTITY_COLOR);
    AddItem(menu, kRevertColour, IDS_PV_MENU_REVERT_LAYER_COLOR);
    AddItem(menu, kSelectOnLayers, IDS_PV_MENU_SELECT_ALL_ON_LAYER);
  }
  if (points)
    AddItem(menu, kPointLabels, IDS_PV_MENU_POINT_LABELS);
  // EditPoint works on the first selected point only, so the item is limited to a selection of
  // exactly one.
  if (points == 1)
    AddItem(menu, kEditPoint, IDS_PV_MENU_EDIT_POINT);
  const CString& kind = GetDocument()->FileType();
  // The kind decides which groups appear, ignoring case: QJ3 gets both the point and the linework
  // items, PT3 only the point items, LN3 only the linework items.
  const bool qj3 = kind.CompareNoCase(L"QJ3") == 0;
  if (qj3 || kind.CompareNoCase(L"PT3") == 0) {
    // A click, not a drag: the last rubber band is unset or shorter than 4 pixels.
    const double pixelsPerMetre = m_printing ? m_printScale : m_scale;
    const bool unset = m_rectCorner1.north == GEO_UNSET || m_rectCorner1.east == GEO_UNSET ||
                       m_rectCorner2.north == GEO_UNSET || m_rectCorner2.east == GEO_UNSET;
    // The limit is converted from pixels to metres at the current scale. At 20 pixels per metre it
    // is 4 / 20 = 0.2 m: a band of 0.1 m by 0.1 m is 0.14 m long and counts as a click, one of
    // exactly 0.2 m does not.
    const bool click =
        unset || std::hypot(m_rectCorner2.north - m_rectCorner1.north,
                            m_rectCorner2.east - m_rectCorner1.east) < kClickPixels / pixelsPerMetre;
    if (m_cursorMode == planview_Select && !points && !plines && click)
      AddItem(menu, kAddPoint, IDS_PV_MENU_ADD_POINT);
    if (points > 1)
      AddItem(menu, kNewPolyline, IDS_PV_MENU_NEW_POLYLINE);
  }
  const bool linework = qj3 || kind.CompareNoCase(L"LN3") == 0;
  // Here the new polyline comes from the drawn polygon points, at least two of them. Requiring
  // that no point is selected keeps the item from being listed twice, since the offer above needs
  // more than one selected point.
  if (linework && m_polygonPoints.size() > 1 && !points)
    AddItem(menu, kNewPolyline, IDS_PV_MENU_NEW_POLYLINE);
  if (linework && plines) {
    // With several polylines only joining is offered. The items after the return act on one
    // polyline and would otherwise silently take the first.
    if (plines > 1) {
      AddItem(menu, kJoin, IDS_PV_MENU_JOIN_POLYLINES);
      return;
    }
    const CQJ3SelectionSet* s = project.Selection(qjfile_MainSelection);
    const std::uint16_t layer = s->plineLayers[0], pline = s->plines[0];
    const std::uint16_t vertices = project.PLineVCount(layer, pline);
    const bool closed = project.PLineClosed(layer, pline) != 0;
    // Two vertices, open: offset only. Three, open: offset, explode and close. Three, closed:
    // offset, explode, unclose and region. Closing needs three vertices because two enclose no
    // area.
    if (vertices > 1)
      AddItem(menu, kOffset, IDS_PV_MENU_OFFSET_POLYLINE);
    if (vertices > 2)
      AddItem(menu, kExplode, IDS_PV_MENU_EXPLODE_POLYLINE);
    if (vertices > 2 && !closed)
      AddItem(menu, kClose, IDS_PV_MENU_CLOSE_POLYLINE);
    if (closed) {
      AddItem(menu, kUnclose, IDS_PV_MENU_UNCLOSE_POLYLINE);
      menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
      AddItem(menu, kRegionFromPolygon, IDS_PV_MENU_CREATE_REGION);
    }
  }
}

// Lists the visible, useful surfaces that have an elevation under the cursor, up to kListedPerKind
// of each type. The member lists must outlive the menu, because RunSurfaceItem looks the chosen id
// up in them later. They are emptied first so that positions from an earlier menu do not remain.
void CQJ3PlanView::AddSurfaceItems(CMenu& menu, CQJ3File& project)
{
  m_menuSimulationSurfaces.clear();
  m_menuTins.clear();
  m_menuAlignments.clear();
  m_menuPlanes.clear();
  m_menuGrids.clear();
  for (std::size_t i = 0; i < m_surfaceIterators.size(); ++i) {
    CGeoSurface* surface = m_surfaceIterators[i].Surface();
    if (!surface)
      continue;
    const CString name = surface->Name();
    const std::uint16_t entry = project.FindSurface(name, surface->Type());
    CQJ3Surface* found = project.Surface(entry);
    if (!found || !found->IsAUsefulSurface() || !project.SurfaceIsVisible(entry))
      continue;
    // A copy is handed to the elevation query, so the stored cursor position stays as it was for
    // the next surface and for the command that follows.
    CGeoPoint at(m_cursorWorld);
    // GEO_UNSET means that the surface has no elevation at this point, so it does not lie under
    // the cursor.
    if (m_surfaceIterators[i].FastElevation(at) == GEO_UNSET)
      continue;
    std::vector<std::uint16_t>* list = nullptr;
    UINT first = 0, textId = 0;
    switch (surface->Type()) {
    case geosurf_TIN:
      list = &m_menuTins, first = kFirstTin, textId = IDS_PV_MENU_ACTIVE_TIN;
      break;
    case geosurf_Road:
      list = &m_menuAlignments, first = kFirstAlignment, textId = IDS_PV_MENU_ACTIVE_ALIGNMENT;
      break;
    case geosurf_Plane:
      list = &m_menuPlanes, first = kFirstPlane, textId = IDS_PV_MENU_ACTIVE_PLANE;
      break;
    case geosurf_Grid:
      list = &m_menuGrids, first = kFirstGrid, textId = IDS_PV_MENU_ACTIVE_GRID;
      break;
    // Other surface types leave list null and are passed over by the test below.
    default:
      break;
    }
    if (list && list->size() < kListedPerKind) {
      CString text;
      // The resource text is used as a format string and must contain exactly one string
      // placeholder, for the surface name.
      text.Format(velmora::ResourceString(textId), name.GetString());
      // The id is taken from the list size before the push, which keeps ids and list positions in
      // step: the first TIN gets 125, the second 126. Swapping this with the push_back would shift
      // every id by one.
      menu.AppendMenu(MF_STRING, first + static_cast<UINT>(list->size()), text);
      list->push_back(static_cast<std::uint16_t>(i));
    }
    // The 3D simulation items (118-123) come with the simulation view.
  }
}

// Only shows the menu. TrackPopupMenu is called without TPM_RETURNCMD, so the chosen item arrives
// as a WM_COMMAND message to this window and is run from OnCmdMsg. The selection can change in
// between, which is why several handlers check it again.
void CQJ3PlanView::OnContextMenu(CWnd*, CPoint point)
{
  RunGuarded("context menu", [&] {
    CMenu menu;
    if (!BuildContextMenu(menu))
      return;
    m_contextMenuOpen = TRUE;
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
  });
  // The return inside the lambda leaves only the lambda, so this line also runs when no menu was
  // built.
  m_contextMenuOpen = FALSE;
}

// MFC calls this for more than chosen commands. A negative nCode is a request to update the state
// of a command's user interface, and a non-null pHandlerInfo only asks who would handle the
// command; neither may run an item. The call goes on to the base class in every case, and its
// answer is what is returned.
BOOL CQJ3PlanView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (nCode >= 0 && !pHandlerInfo && nID >= kFirstItem && nID <= kLastItem) {
    RunGuarded("context menu item", [&] { RunContextMenuItem(nID); });
  }
  return CQJ3PlanViewLayers::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Each of the three helpers returns false for an id that is not its own, so the chain moves on
// until one claims it. True means that the id was recognised, not that anything changed: a
// cancelled dialog also gives true.
bool CQJ3PlanView::RunContextMenuItem(UINT id)
{
  CQJ3Doc* doc = GetDocument();
  if (!doc)
    return false;
  CQJ3File& project = doc->ProjectFile();
  if (id == kProperties) {
    ShowEntityInfo();
    return true;
  }
  return RunSelectionItem(id, project) || RunPolylineItem(id, project) || RunSurfaceItem(id, project);
}

bool CQJ3PlanView::RunSelectionItem(UINT id, CQJ3File& project)
{
  switch (id) {
  case kEditPoint:
  case kAddPoint:
    EditPoint(project, id == kAddPoint);
    return true;
  case kHideLayers:
    project.HideSelectedLayers();
    NotifyAndRecord(0, IDS_PV_UNDO_HIDE_LAYERS, IDS_PV_REDO_HIDE_LAYERS);
    return true;
  case kIsolateLayers:
    project.HideDeselectedLayers();
    NotifyAndRecord(0, IDS_PV_UNDO_ISOLATE_LAYERS, IDS_PV_REDO_ISOLATE_LAYERS);
    return true;
  case kChangeLayer: {
    // The dialog moves the selected objects itself.
    CChangeLayersDlg dialog;
    dialog.m_pQJ3File = &project;
    if (dialog.DoModal() != IDOK)
      return true;
    // The selection names objects by layer and index. Once the dialog has moved them to another
    // layer, those pairs can no longer be relied on.
    ClearSelection();
    NotifyAndRecord(0, IDS_PD_UNDO_CHANGE_LAYER, IDS_PD_REDO_CHANGE_LAYER);
    return true;
  }
  case kPointLabels: {
    // The labels of the first selected point's layer; the selection may have gone since the menu.
    if (project.TotalNumberSelectedPoints() == 0)
      return true;
    const std::uint16_t layer = project.Selection(qjfile_MainSelection)->pointLayers.GetAt(0);
    CFeaturePointLabelsDlg dialog(this);
    dialog.m_pQJ3File = &project;
    dialog.SetLabelBits(project.LayerState(layer));
    if (dialog.DoModal() != IDOK)
      return true;
    dialog.ApplyTo(project, layer);
    NotifyAndRecord(0, IDS_UNDO_POINT_LABELS, IDS_REDO_POINT_LABELS);
    return true;
  }
  case kLayerColour:
  case kEntityColour:
    ChangeColour(project, id == kLayerColour);
    return true;
  case kRevertColour:
    RevertToLayerColour(project);
    return true;
  case kSelectOnLayers:
    SelectAllOnLayers(project);
    return true;
  case kNewPolyline:
    NewPolyline(project);
    return true;
  case kDeleteTriangles:
    // Goes through all TINs, not just the current one whose selected triangles made the menu offer
    // the item.
    for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i)
      project.Tin(i)->DeleteSelectedTriangles();
    // A point over a deleted triangle has no cut to the TIN any more.
    project.RecalcPointSurfaceCuts(nullptr);
    // The as-built design layer and the views take the TINs again (the profile its sections), as
    // after the TIN menu's command.
    GetDocument()->UpdateAsBuiltDesignSurface();
    NotifyAndRecord(qj3hint_Tins, IDS_UNDO_DELETE_TRIANGLES, IDS_REDO_DELETE_TRIANGLES);
    return true;
  case kTrianglesOfRegion:
    SelectContinuousRegion();
    return true;
  case kRegionFromPolygon:
    RegionFromPolygon(project);
    return true;
  default:
    return false;
  }
}

// Adds a point at the cursor or edits the first selected one, using the same dialog. Nothing is
// written to the project until the dialog returns IDOK. The locals hold the point as read, so that
// values the dialog does not show, such as flags and colour, can be written back.
void CQJ3PlanView::EditPoint(CQJ3File& project, bool add)
{
  std::uint16_t layer = 0;
  std::uint32_t point = 0, flags = 0;
  std::uint64_t created = 0;
  std::uint8_t colour = 0;
  std::vector<CString> codes(4);
  CString name, description;
  // A new point starts at the cursor's north and east with elevation 0; when editing, GetPoint
  // replaces this position.
  CGeoPoint position(geo_nee{m_cursorWorld.north, m_cursorWorld.east, 0});
  // A new point is prefilled with the four extended codes last used.
  if (add) {
    for (std::uint16_t c = 0; c < 4; ++c)
      codes[c] = project.LastPtExtendedCode(c);
  } else {
    // A command that comes after the selection changed finds no point: nothing to edit (an index
    // out of range would end the program).
    if (project.TotalNumberSelectedPoints() == 0)
      return;
    const CQJ3SelectionSet* s = project.Selection(qjfile_MainSelection);
    layer = s->pointLayers.GetAt(0);
    point = s->points.GetAt(0);
    project.GetPoint(layer, point, name, description, position, flags, created, &colour, nullptr, &codes);
  }
  velmora::CEditPointDlg dialog;
  dialog.m_pUnits = GetDocument()->Units();
  // Names are added in layer order without gaps, so the position chosen in the dialog, m_layer, is
  // also the project's layer index. Leaving out a layer here would put points on the wrong one.
  for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l)
    dialog.m_layerNames.emplace_back(project.LayerName(l));
  dialog.m_point = position;
  dialog.m_name.SetValue(name);
  dialog.m_description.SetValue(description);
  dialog.m_layer = layer;
  // A point read back holds only its own codes, which may be fewer than the dialog's.
  for (std::size_t c = 0; c < dialog.m_codes.size(); ++c)
    dialog.m_codes[c] = c < codes.size() ? codes[c] : CString();
  if (dialog.DoModal() != IDOK)
    return;
  const CString enteredName = dialog.m_name.Value(), enteredDescription = dialog.m_description.Value();
  codes.assign(dialog.m_codes.begin(), dialog.m_codes.end());
  if (add) {
    project.AddPoint(enteredName, enteredDescription, dialog.m_point, dialog.m_layer, kAddedPointFlags, 0, 0,
                     nullptr, &codes);
  } else if (dialog.m_layer == layer) {
    // On the same layer the point is rewritten in place and keeps its index, flags, created value
    // and colour.
    project.SetPoint(layer, point, enteredName, enteredDescription, dialog.m_point, flags, created, colour, nullptr,
                     &codes);
  } else {
    // A point is addressed by layer and index, so a change of layer means removing it and adding
    // it anew. The created value and colour are carried over, while the flags read are replaced by
    // kEditedPointFlags. After the purge the old layer and point indices must not be used again.
    project.DeletePoint(layer, point);
    project.PurgeDeletedPoints(nullptr);
    project.AddPoint(enteredName, enteredDescription, dialog.m_point, dialog.m_layer, kEditedPointFlags, created,
                     colour, nullptr, &codes);
  }
  // The point's cut is the one from where it now is.
  project.RecalcPointSurfaceCuts(nullptr);
  NotifyAndRecord(0, IDS_PV_UNDO_EDIT_POINT, IDS_PV_REDO_EDIT_POINT);
}

void CQJ3PlanView::ChangeColour(CQJ3File& project, bool layerColour)
{
  const CQJ3SelectionSet& s = *project.Selection(qjfile_MainSelection);
  // The dialog opens on the layer colour of the first selected entity. Later tests override
  // earlier ones, so a label wins over a polyline and a polyline over a point; white remains when
  // nothing is selected.
  COLORREF start = RGB(255, 255, 255);
  if (s.pointLayers.GetSize())
    start = project.LayerColor(s.pointLayers[0]);
  if (s.plineLayers.GetSize())
    start = project.LayerColor(s.plineLayers[0]);
  if (s.labelLayers.GetSize())
    start = project.LayerColor(s.labelLayers[0]);
  VU21ColorDlg dialog(start, false, false, false, this);
  if (dialog.DoModal() != IDOK)
    return;
  // Colours are stored as palette indices, so the colour applied is the closest palette entry and
  // may differ from the one picked.
  const std::uint8_t index = project.GetColorPalette().FindClosestColor(dialog.GetColor());
  if (layerColour) {
    for (std::uint16_t layer : SelectedLayers(s))
      project.SetLayerColor(layer, index);
  } else {
    CWaitCursor wait;
    CProgressBar bar(velmora::ResourceString(IDS_PV_UPDATING_COLORS), 50, 100);
    // The layer and index arrays run in parallel: element i of both together names one entity. The
    // same holds for the polylines and labels below.
    for (INT_PTR i = 0; i < s.points.GetSize(); ++i)
      project.PointSetColorIdx(s.pointLayers[i], s.points[i], index);
    for (INT_PTR i = 0; i < s.plines.GetSize(); ++i)
      project.PLineSetColorIdx(s.plineLayers[i], s.plines[i], index);
    for (INT_PTR i = 0; i < s.labels.GetSize(); ++i)
      project.LabelSetColorIdx(s.labelLayers[i], s.labels[i], index);
  }
  NotifyAndRecord(0, IDS_PV_UNDO_CHANGE_COLOR, IDS_PV_REDO_CHANGE_COLOR);
}

void CQJ3PlanView::RevertToLayerColour(CQJ3File& project)
{
  if (AfxMessageBox(velmora::ResourceString(IDS_PV_REVERT_TO_LAYER_COLOR_ASK),
                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  const CQJ3SelectionSet& s = *project.Selection(qjfile_MainSelection);
  CWaitCursor wait;
  CProgressBar bar(velmora::ResourceString(IDS_PV_UPDATING_COLORS), 50, 100);
  // Each entity's own colour is cleared; the layer's colour is not copied into it.
  for (INT_PTR i = 0; i < s.points.GetSize(); ++i)
    project.PointClearColor(s.pointLayers[i], s.points[i]);
  for (INT_PTR i = 0; i < s.plines.GetSize(); ++i)
    project.PLineClearColor(s.plineLayers[i], s.plines[i]);
  for (INT_PTR i = 0; i < s.labels.GetSize(); ++i)
    project.LabelClearColor(s.labelLayers[i], s.labels[i]);
  NotifyAndRecord(0, IDS_PV_UNDO_CHANGE_COLOR, IDS_PV_REDO_CHANGE_COLOR);
}

void CQJ3PlanView::SelectAllOnLayers(CQJ3File& project)
{
  // SelectedLayers builds its own set before the loop starts, so the selecting inside the loop
  // cannot add to the layers being visited or disturb the iteration.
  for (std::uint16_t layer : SelectedLayers(*project.Selection(qjfile_MainSelection))) {
    // The index range can include deleted entities, so the flags of each one are tested before it
    // is selected.
    for (std::uint32_t p = 0; p < project.NumberOfPoints(layer, 1); ++p)
      if (!(project.PointFlags(layer, p) & qjfile_PtDeleted))
        project.SelectPoint(layer, p, qjfile_MainSelection);
    for (std::uint16_t p = 0; p < project.NumberOfPLines(layer, 1); ++p)
      if (!(project.PLineFlags(layer, p) & qjfile_PLDeleted))
        project.SelectPLine(layer, p);
    for (std::uint16_t l = 0; l < project.NumberOfLabels(layer); ++l)
      if (!(project.LabelFlags(layer, l) & qjfile_LbDeleted))
        project.SelectLabel(layer, l);
  }
  // Sets the view to the centre, scale and rotation it already has. No undo step is recorded,
  // since only the selection has changed.
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::SelectContinuousRegion()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  CAppSettings* settings = app ? app->Settings() : nullptr;
  CContinuousTINRegionDlg dialog;
  // Without application settings the dialog starts at 0.0 and the value entered is not kept for
  // next time.
  dialog.m_value = settings ? settings->maxGradeChange : 0.0;
  if (dialog.DoModal() != IDOK)
    return;
  // Remembered before the TIN is looked up, so the entered value is kept even if there is no TIN
  // to work on.
  if (settings)
    settings->maxGradeChange = dialog.m_value;
  CGeoTIN* tin = m_tinIterator.Surface();
  if (!tin)
    return;
  geo_nee seed = m_cursorWorld;
  tin->IsolateSurfaceRegion(seed, dialog.m_value, 0, GEO_UNSET, GEO_UNSET);
  GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

void CQJ3PlanView::RegionFromPolygon(CQJ3File& project)
{
  CWaitCursor wait;
  // Offered with exactly one selected polyline; the selection may have gone since.
  if (project.TotalNumberSelectedPLines() != 1)
    return;
  const CQJ3SelectionSet* s = project.Selection(qjfile_MainSelection);
  const std::uint16_t layer = s->plineLayers[0], pline = s->plines[0];
  // The region is the project's while the dialog opens on it, on the polyline's layer, of
  // unknown type. Cancel takes it out again: the project is left as it was, and no change stays
  // without its undo step.
  const std::vector<CQJ3Region> before = project.GetRegions();
  if (project.AddRegion(velmora::ResourceString(IDS_PV_NEW_REGION_NAME), layer, pline, 0, layer, 0, 0) ==
      qjfile_None16)
    return;
  // Opens on the region just added, the last one: with three regions before, the count is now four
  // and the index is 3.
  CRegionsDlg dialog(&project, project.NumberOfRegions() - 1, false, this);
  // The dialog edits its own copy of the list. The project sees the changes only through the
  // SetRegions call after OK.
  dialog.m_regions = project.GetRegions();
  if (dialog.DoModal() != IDOK) {
    project.SetRegions(before);
    return;
  }
  // The cursor can change while the modal dialog is open, so the wait cursor is set again for the
  // remaining work.
  CWaitCursor taking;
  project.SetRegions(dialog.m_regions);
  // The views triangulate the regions again for their drawing, as after Project > Regions.
  NotifyAndRecord(qj3hint_Regions, IDS_PV_UNDO_CREATE_REGION, IDS_PV_REDO_CREATE_REGION);
}

bool CQJ3PlanView::RunPolylineItem(UINT id, CQJ3File& project)
{
  // Ids of other groups must leave with false before anything happens, so that RunSurfaceItem gets
  // its turn.
  if (id != kExplode && id != kJoin && id != kClose && id != kUnclose && id != kOffset)
    return false;
  if (id == kOffset) {
    OffsetPolyline(project);
    return true;
  }
  CWaitCursor wait;
  if (id == kJoin) {
    JoinPolylines(project);
    return true;
  }
  // The menu offers these with exactly one selected polyline; the selection may have gone since.
  if (project.TotalNumberSelectedPLines() != 1)
    return true;
  // Testing the id first ensures that only the matching command runs. A command that returns false
  // records no undo step, yet the item still counts as handled.
  if (id == kExplode && velmora::commands::ExplodeSelectedPolyline(project))
    NotifyAndRecord(0, IDS_UNDO_EXPLODE_POLYLINE, IDS_REDO_EXPLODE_POLYLINE);
  else if (id == kClose && velmora::commands::CloseSelectedPolyline(project))
    NotifyAndRecord(0, IDS_UNDO_CLOSE_POLYLINE, IDS_REDO_CLOSE_POLYLINE);
  else if (id == kUnclose && velmora::commands::UncloseSelectedPolyline(project))
    NotifyAndRecord(0, IDS_UNDO_UNCLOSE_POLYLINE, IDS_REDO_UNCLOSE_POLYLINE);
  return true;
}

void CQJ3PlanView::JoinPolylines(CQJ3File& project)
{
  // Polylines of several layers are never joined in part: the layer message ends the item.
  switch (velmora::commands::JoinSelectedPolylines(project)) {
  case velmora::commands::PolylineJoin::Joined:
    NotifyAndRecord(0, IDS_UNDO_JOIN_POLYLINE, IDS_REDO_JOIN_POLYLINE);
    break;
  case velmora::commands::PolylineJoin::OtherLayers:
    AfxMessageBox(velmora::ResourceString(IDS_PV_POLYLINES_NOT_SAME_LAYER), MB_ICONSTOP);
    break;
  case velmora::commands::PolylineJoin::NotContiguous:
    AfxMessageBox(velmora::ResourceString(IDS_PV_POLYLINES_NOT_CONTIGUOUS), MB_ICONSTOP);
    break;
  // Join is offered only for two or more polylines, so this result points to a selection that
  // shrank after the menu opened; the item ends without a message.
  case velmora::commands::PolylineJoin::TooFew:
    break;
  }
}

bool CQJ3PlanView::RunSurfaceItem(UINT id, CQJ3File& project)
{
  struct Kind {
    UINT first;
    const std::vector<std::uint16_t>* list;
    geosurf_SurfaceType type;
    LPARAM hint; // what the views rebuild for it: the grid-minus-TIN differences follow both
  };
  // One row per listed kind. The id ranges do not overlap, so at most one row matches: 127 falls
  // in the first row with k = 2, while 131 lies between ranges and ends in the final return false.
  const Kind kinds[] = {{kFirstTin, &m_menuTins, geosurf_TIN, qj3hint_Tins},
                        {kFirstAlignment, &m_menuAlignments, geosurf_Road, 0},
                        {kFirstPlane, &m_menuPlanes, geosurf_Plane, 0},
                        {kFirstGrid, &m_menuGrids, geosurf_Grid, qj3hint_Grids}};
  for (const Kind& kind : kinds) {
    if (id < kind.first || id >= kind.first + kListedPerKind)
      continue;
    const std::size_t k = id - kind.first;
    // The id is in a valid range but the last menu listed fewer surfaces, for example 128 when
    // only two TINs were listed. It is logged and claimed, and the active surface stays as it was.
    if (k >= kind.list->size()) {
      Log().error("context menu item %u: no surface listed", id);
      return true;
    }
    const std::uint16_t entry = (*kind.list)[k];
    for (std::uint16_t position = 0; position < project.NumberOfSurfaces(kind.type); ++position)
      if (project.ChildSurfaceIndex(kind.type, position) == entry) {
        project.SetCurrentSurfaceIndex(position, kind.type);
        // The points' cuts are to the surfaces now active, and the as-built cut and fill to the
        // TIN now active.
        project.RecalcPointSurfaceCuts(nullptr);
        if (kind.type == geosurf_TIN)
          GetDocument()->UpdateAsBuiltDesignSurface();
        GetDocument()->UpdateAllViews(nullptr, kind.hint, nullptr);
        break;
      }
    return true;
  }
  return false;
}
