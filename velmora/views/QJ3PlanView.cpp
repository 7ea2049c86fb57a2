/*
 * Keeps a plan view's centre, scale and rotation, and redraws the project on a timer. SetView
 * raises a request counter; the timer compares it with the count last drawn, so several changes
 * between two ticks cost one drawing. OnUpdate uses the document's hint bits to choose which
 * caches to rebuild, then lets ZoomToExtents decide whether the view moves. OnDraw composes the
 * screen picture in a memory bitmap, or fits the same view into the title block's map rectangle
 * when printing.
 */
#include "velmora/views/QJ3PlanView.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/QuietAnswer.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3Surface.h"
#include "project/planwnd/QJ3WndB.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/production/DozerProduction.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/PlanViewCaches.h"
#include "AsBuiltClientView/RenderCache.h"
#include "velmora/VeskClientManager.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_DYNCREATE(CQJ3PlanView, CQJ3PlanViewLayers)

UINT CQJ3PlanView::s_redrawPeriodMs = 33;

namespace {
constexpr UINT kCmdNothing = 33216;
constexpr UINT kCmdScaleBar = 32940;
constexpr UINT_PTR kRedrawTimer = 1;
// Each zoom direction has two command ids, and the message map sends both to the same handler.
constexpr UINT kCmdZoomIn = 32777, kCmdZoomInBar = 32786, kCmdZoomOut = 32778, kCmdZoomOutBar = 32787;
} // namespace

BEGIN_MESSAGE_MAP(CQJ3PlanView, CQJ3PlanViewLayers)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_CONTEXTMENU()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_COMMAND(kCmdNothing, &CQJ3PlanView::OnNothing)
ON_COMMAND(kCmdScaleBar, &CQJ3PlanView::OnScaleBar)
ON_UPDATE_COMMAND_UI(kCmdScaleBar, &CQJ3PlanView::OnUpdateScaleBar)
ON_COMMAND(ID_ZOOM_EXTENTS, &CQJ3PlanView::OnZoomExtents)
ON_COMMAND(kCmdZoomIn, &CQJ3PlanView::OnZoomIn)
ON_COMMAND(kCmdZoomInBar, &CQJ3PlanView::OnZoomIn)
ON_COMMAND(kCmdZoomOut, &CQJ3PlanView::OnZoomOut)
ON_COMMAND(kCmdZoomOutBar, &CQJ3PlanView::OnZoomOut)
ON_UPDATE_COMMAND_UI(kCmdZoomIn, &CQJ3PlanView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(kCmdZoomInBar, &CQJ3PlanView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(kCmdZoomOut, &CQJ3PlanView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(kCmdZoomOutBar, &CQJ3PlanView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_ZOOM_EXTENTS, &CQJ3PlanView::OnUpdateAlwaysEnabled)
// Tools, keys and status panes; tool commands.
ON_WM_SETCURSOR()
ON_WM_KEYDOWN()
ON_WM_RBUTTONUP()
ON_WM_KILLFOCUS()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(kMsgProfilePosition, &CQJ3PlanView::OnProfilePosition)
ON_MESSAGE(kMsgProfileZoom, &CQJ3PlanView::OnProfileZoom)
ON_COMMAND(kCmdPan, &CQJ3PlanView::OnPan)
ON_UPDATE_COMMAND_UI(kCmdPan, &CQJ3PlanView::OnUpdatePan)
ON_COMMAND(kCmdSelect, &CQJ3PlanView::OnSelect)
ON_UPDATE_COMMAND_UI(kCmdSelect, &CQJ3PlanView::OnUpdateSelect)
ON_COMMAND(kCmdSelectPolygon, &CQJ3PlanView::OnSelectPolygon)
ON_UPDATE_COMMAND_UI(kCmdSelectPolygon, &CQJ3PlanView::OnUpdateSelectPolygon)
ON_COMMAND(kCmdDeletePolylines, &CQJ3PlanView::OnDeletePolylines)
ON_UPDATE_COMMAND_UI(kCmdDeletePolylines, &CQJ3PlanView::OnUpdateDeletePolylines)
ON_COMMAND(ID_MENU_NEW_POLYLINE, &CQJ3PlanView::OnNewPolyline)
ON_UPDATE_COMMAND_UI(ID_MENU_NEW_POLYLINE, &CQJ3PlanView::OnUpdateNewPolyline)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_5, &CQJ3PlanView::OnUpdatePane)
ON_COMMAND(kCmdMeasure, &CQJ3PlanView::OnMeasure)
ON_UPDATE_COMMAND_UI(kCmdMeasure, &CQJ3PlanView::OnUpdateMeasure)
ON_COMMAND(kCmdSurfaceTips, &CQJ3PlanView::OnSurfaceTips)
ON_UPDATE_COMMAND_UI(kCmdSurfaceTips, &CQJ3PlanView::OnUpdateSurfaceTips)
ON_COMMAND(kCmdProfileTin, &CQJ3PlanView::OnViewProfile)
ON_UPDATE_COMMAND_UI(kCmdProfileTin, &CQJ3PlanView::OnUpdateProfileTin)
ON_COMMAND(kCmdProfileAlignment, &CQJ3PlanView::OnViewProfile)
ON_UPDATE_COMMAND_UI(kCmdProfileAlignment, &CQJ3PlanView::OnUpdateProfileAlignment)
ON_COMMAND(kCmdGridFromRect, &CQJ3PlanView::OnGridFromRect)
ON_COMMAND(kCmdGridFromRotatedRect, &CQJ3PlanView::OnGridFromRotatedRect)
// (end of tools)
// Selection, zoom and grid tools.
ON_COMMAND(ID_ZOOM_PREVIOUS, &CQJ3PlanView::OnZoomPrevious)
ON_UPDATE_COMMAND_UI(ID_ZOOM_PREVIOUS, &CQJ3PlanView::OnUpdateZoomPrevious)
ON_COMMAND(ID_ZOOM_WINDOW, &CQJ3PlanView::OnZoomWindow)
// (end of selection)
// Cursor feedback.
ON_WM_MOUSEMOVE()
// (end of cursor feedback)
// Editing commands and context menu.
ON_COMMAND(57635, &CQJ3PlanView::OnEditCut) // cut
ON_UPDATE_COMMAND_UI(57635, &CQJ3PlanView::OnUpdateEditCut)
ON_COMMAND(57634, &CQJ3PlanView::OnEditCopy) // copy
ON_UPDATE_COMMAND_UI(57634, &CQJ3PlanView::OnUpdateEditCopy)
ON_COMMAND(57637, &CQJ3PlanView::OnEditPaste) // paste
ON_UPDATE_COMMAND_UI(57637, &CQJ3PlanView::OnUpdateEditPaste)
ON_COMMAND(32865, &CQJ3PlanView::OnSelectAll) // select all
ON_UPDATE_COMMAND_UI(32865, &CQJ3PlanView::OnUpdateAlwaysEnabled)
ON_COMMAND(32914, &CQJ3PlanView::OnDeletePoints)
ON_UPDATE_COMMAND_UI(32914, &CQJ3PlanView::OnUpdateDeletePoints)
ON_COMMAND(32917, &CQJ3PlanView::OnClipTinToSelection)
ON_UPDATE_COMMAND_UI(32917, &CQJ3PlanView::OnUpdateAlwaysEnabled)
ON_COMMAND(32937, &CQJ3PlanView::OnPlaneBoundaryFromSelection)
ON_UPDATE_COMMAND_UI(32937, &CQJ3PlanView::OnUpdatePlaneBoundaryFromSelection)
ON_COMMAND(32938, &CQJ3PlanView::OnPlaneBoundaryFromPolyline)
ON_UPDATE_COMMAND_UI(32938, &CQJ3PlanView::OnUpdatePlaneBoundaryFromPolyline)
ON_COMMAND(32939, &CQJ3PlanView::OnPlaneBoundaryRemove)
ON_UPDATE_COMMAND_UI(32939, &CQJ3PlanView::OnUpdatePlaneBoundaryRemove)
ON_COMMAND(32905, &CQJ3PlanView::OnEntityInfo)
ON_UPDATE_COMMAND_UI(32905, &CQJ3PlanView::OnUpdateEntityInfo)
// (end of editing)
// Draping and pivot line.
// 32921 "Drape polyline(s) onto TIN...", 32979 "Select pivot line".
ON_COMMAND(32921, &CQJ3PlanView::OnDrapePolylines)
ON_UPDATE_COMMAND_UI(32921, &CQJ3PlanView::OnUpdateDrapePolylines)
ON_COMMAND(32979, &CQJ3PlanView::OnSelectPivotLine)
ON_UPDATE_COMMAND_UI(32979, &CQJ3PlanView::OnUpdateSelectPivotLine)
// (end of draping and pivot line)
// Life cycle, as-built layers; grid, TIN and site commands.
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(WM_VESK_SERVER_CONNECTED, &CQJ3PlanView::OnSiteChanged)
ON_REGISTERED_MESSAGE(WM_VESK_SERVER_DISCONNECTED, &CQJ3PlanView::OnSiteChanged)
ON_REGISTERED_MESSAGE(WM_VESK_MACHINE_POSITION_UPDATED, &CQJ3PlanView::OnSiteChanged)
ON_REGISTERED_MESSAGE(WM_VESK_CLIENT_LIST_UPDATED, &CQJ3PlanView::OnSiteChanged)
ON_REGISTERED_MESSAGE(WM_VESK_ASBUILT_NOTIFICATION, &CQJ3PlanView::OnAsBuiltNotification)
ON_REGISTERED_MESSAGE(s_msgProductionProgress, &CQJ3PlanView::OnProductionProgress)
ON_REGISTERED_MESSAGE(s_msgProductionLumbrakd, &CQJ3PlanView::OnProductionLumbrakd)
ON_REGISTERED_MESSAGE(s_msgProductionCompleted, &CQJ3PlanView::OnProductionCompleted)
ON_REGISTERED_MESSAGE(s_msgProductionPosition, &CQJ3PlanView::OnProductionPosition)
ON_COMMAND(ID_RENDER_CACHE_UPDATED, &CQJ3PlanView::OnRenderCacheUpdated)
ON_COMMAND(ID_RENDER_CONFIGURATION_CHANGED, &CQJ3PlanView::OnRenderConfigurationChanged)
ON_COMMAND(ID_BACKGROUND_COLOR, &CQJ3PlanView::OnBackgroundColor)
ON_UPDATE_COMMAND_UI(ID_BACKGROUND_COLOR, &CQJ3PlanView::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_CONFIGURE_RENDER_MODES, &CQJ3PlanView::OnConfigureRenderModes)
ON_UPDATE_COMMAND_UI(ID_CONFIGURE_RENDER_MODES, &CQJ3PlanView::OnUpdateConfigureRenderModes)
ON_COMMAND_RANGE(ID_RENDER_MODE_FIRST, ID_RENDER_MODE_LAST, &CQJ3PlanView::OnRenderMode)
ON_UPDATE_COMMAND_UI_RANGE(ID_RENDER_MODE_FIRST, ID_RENDER_MODE_LAST, &CQJ3PlanView::OnUpdateRenderMode)
ON_COMMAND_RANGE(ID_ASBUILT_LAYER_FIRST, ID_ASBUILT_LAYER_LAST, &CQJ3PlanView::OnAsBuiltLayer)
ON_UPDATE_COMMAND_UI_RANGE(ID_ASBUILT_LAYER_FIRST, ID_ASBUILT_LAYER_LAST, &CQJ3PlanView::OnUpdateAsBuiltLayer)
ON_COMMAND(ID_GRID_SAME_AS_CURRENT, &CQJ3PlanView::OnGridSameAsCurrent)
ON_UPDATE_COMMAND_UI(ID_GRID_SAME_AS_CURRENT, &CQJ3PlanView::OnUpdateCurrentGrid)
ON_UPDATE_COMMAND_UI(ID_GRID_SAME_AS_CURRENT_UPDATE, &CQJ3PlanView::OnUpdateCurrentGrid)
ON_COMMAND(ID_GRID_TRIM_OUTSIDE_POLYGON, &CQJ3PlanView::OnTrimOutsidePolygon)
ON_UPDATE_COMMAND_UI(ID_GRID_TRIM_OUTSIDE_POLYGON, &CQJ3PlanView::OnUpdateTrimOutsidePolygon)
ON_COMMAND(ID_GRID_TRIM_OUTSIDE_POLYLINE, &CQJ3PlanView::OnTrimOutsidePolyline)
ON_UPDATE_COMMAND_UI(ID_GRID_TRIM_OUTSIDE_POLYLINE, &CQJ3PlanView::OnUpdateTrimOutsidePolyline)
ON_COMMAND(ID_TIN_MERGE_VISIBLE, &CQJ3PlanView::OnMergeTins)
ON_UPDATE_COMMAND_UI(ID_TIN_MERGE_VISIBLE, &CQJ3PlanView::OnUpdateMergeTins)
ON_COMMAND(ID_TARVELLO_DATABASE_QUERY, &CQJ3PlanView::OnTarvelloDatabaseQuery)
ON_UPDATE_COMMAND_UI(ID_TARVELLO_DATABASE_QUERY, &CQJ3PlanView::OnUpdateAlwaysEnabled)
// (end of life cycle)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CString CQJ3PlanView::SettingsKey()
{
  // The constructor reads the scale bar flag under this key and the destructor writes it there, so
  // both must go through this function.
  return CQJ3Doc::SettingsKeyName();
}

CQJ3PlanView::CQJ3PlanView()
{
  // Set before the next call, which tests it.
  m_mouseState = 0;
  OnToolTipModeChanged();
  SetCursorMode(planview_Select);
  m_centre.north = 0;
  m_centre.east = 0;
  // Window pixels per ground unit: at 100, a window 800 pixels wide shows 8 units.
  m_scale = 100;
  // This default stands when the key cannot be opened, the value is absent or its size is not four
  // bytes. The stored type is read but not compared.
  m_showScaleBar = TRUE;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    DWORD value = 0, size = sizeof(value), type = 0;
    if (::RegQueryValueExW(key, velmora::ResourceString(IDS_QJ3_SCALE_BAR_VALUE), nullptr, &type,
                           reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
        size == sizeof(value))
      m_showScaleBar = static_cast<BOOL>(value);
    ::RegCloseKey(key);
  }
  // An outline symmetric about x = 0, with y growing downwards: the tip is 15 above the origin,
  // the head 22 wide, and the shaft 12 wide and ending 13 below.
  static const POINT arrow[7] = {{0, -15}, {11, -4}, {6, -4}, {6, 13}, {-6, 13}, {-6, -4}, {-11, -4}};
  std::copy(std::begin(arrow), std::end(arrow), m_northArrow);
  m_drawnChange = 0;
  // Starting one ahead of the drawn count makes the first timer tick draw.
  m_requestedChange = 1;
  m_contextMenuOpen = FALSE;
}

CQJ3PlanView::~CQJ3PlanView()
{
  HKEY key = nullptr;
  // Opens the key without creating it; if that fails, the flag is not stored.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
    // Four bytes, the size that the constructor checks for when it reads the value back.
    const DWORD value = static_cast<DWORD>(m_showScaleBar);
    ::RegSetValueExW(key, velmora::ResourceString(IDS_QJ3_SCALE_BAR_VALUE), 0, REG_BINARY,
                     reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(key);
  }
  // A view deleted while its window lives lets the quiet answer go all the same.
  if (m_holdsQuiet)
    platform::gui::HoldQuietAnswer(false);
  // The layers free the caches, region TINs and selections.
}

// Null when the view has no document or one of another class, so callers test the result.
CQJ3Doc* CQJ3PlanView::GetDocument() const
{
  return dynamic_cast<CQJ3Doc*>(m_pDocument);
}

void CQJ3PlanView::SetCursorMode(planview_CursorMode mode)
{
  // One step of history is kept, and setting the same mode twice overwrites it: Select then Pan
  // leaves Select as the previous mode, but a second Pan leaves Pan.
  m_prevCursorMode = m_cursorMode;
  m_cursorMode = mode;
  OnToolTipModeChanged();
}

void CQJ3PlanView::OnToolTipModeChanged()
{
  // Acts when no tool bit is set and a tip mode is on. Clearing the mode means that a repeated
  // call does not remove the tip tool again.
  if (m_mouseState == 0 && m_toolTipMode != 0) {
    m_toolTipMode = 0;
    RemoveToolTipTool();
  }
}

void CQJ3PlanView::OnInitialUpdate()
{
  CQJ3PlanViewLayers::OnInitialUpdate();
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  if (app && app->Settings())
    SetBackgroundColor(app->Settings()->mapBackgroundColor);
  // Runs the full update path with the initial hint, which sets the units and iterators from the
  // document before the render objects are made.
  OnUpdate(this, qj3hint_InitialUpdate, nullptr);
  if (m_toolTipMode != 1)
    SetToolTipMode(1);
  MakeRenderObjects();
  // Follows MakeRenderObjects, so that the objects exist when the colour taken from the settings
  // is applied.
  ApplyBackgroundColor(m_backgroundColor);
  m_timer = SetTimer(kRedrawTimer, s_redrawPeriodMs, nullptr);
  // Must follow SetTimer: until m_timer is set, a pending redraw does not count as owed, so the
  // SetView calls made during the update above took no hold.
  HoldQuietWhileOwed();
  if (CDozerProduction* production = Production()) {
    production->m_views.AddView(m_hWnd);
    // Remembers which window handle was registered with the production's list.
    m_productionWindow = m_hWnd;
  }
  // The main window takes part in site notifications if it also implements the manager interface;
  // otherwise the flag is left as it was.
  if (auto* manager = dynamic_cast<VeskClientManagerBase*>(AfxGetMainWnd())) {
    manager->AddInterestedWindow(this);
    m_registeredWithSite = true;
  }
}

void CQJ3PlanView::SetView(const geo_nee& centre, double scale, double rotation)
{
  CPlanView::SetView(centre, scale, rotation);
  // The members are read after the base call and the scale is tested because it divides. The
  // viewport size is in ground units: 1000 pixels at scale 50 make 20.
  if (m_renderCache && m_scale > 0)
    m_renderCache->SetViewport(0, 0, m_centre.east, m_centre.north, m_rotation, m_width / m_scale,
                               m_height / m_scale);
  // Counted even if the values are the same. Calling SetView with the current centre, scale and
  // rotation is therefore how other methods ask for a redraw.
  ++m_requestedChange;
  HoldQuietWhileOwed();
}

void CQJ3PlanView::OnSize(UINT nType, int cx, int cy)
{
  CPlanView::OnSize(nType, cx, cy);
  // A minimised window reports a zero size, and the scale may still be unset. Otherwise the same
  // view is set again, so that the render cache gets a viewport for the new width and height.
  if (cx != 0 && cy != 0 && m_scale != GEO_UNSET)
    SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnTimer(UINT_PTR nIDEvent)
{
  // Requests merge here: with 7 requested and 4 drawn, the drawn count jumps to 7 and the project
  // is drawn once.
  if (nIDEvent == kRedrawTimer && m_requestedChange > m_drawnChange) {
    // Taken before drawing, so a request raised during DrawProject remains owed and is served at
    // the next tick.
    m_drawnChange = m_requestedChange;
    if (m_dib)
      DrawProject();
    Invalidate(FALSE);
    HoldQuietWhileOwed();
  }
  // Passes the message on, so timers with other ids still get their default handling.
  Default();
}

// Keeps the global hold in step with the two counters. It is called after each change to them, and
// it holds or releases only when the state turns, so each hold taken is matched by one release.
// The destructor lets go of a hold still in force.
void CQJ3PlanView::HoldQuietWhileOwed()
{
  const bool owed = m_timer != 0 && m_requestedChange > m_drawnChange;
  if (owed == m_holdsQuiet)
    return;
  m_holdsQuiet = owed;
  platform::gui::HoldQuietAnswer(owed);
}

BOOL CQJ3PlanView::OnEraseBkgnd(CDC*)
{
  // Claims the background as erased. OnDraw covers the view with its finished bitmap, so erasing
  // first would only make it flicker.
  return TRUE;
}

// The map entry is what counts: the framework greys a menu item whose command has no handler.
void CQJ3PlanView::OnNothing() {}

void CQJ3PlanView::OnScaleBar()
{
  m_showScaleBar = !m_showScaleBar;
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnUpdateScaleBar(CCmdUI* pCmdUI)
{
  pCmdUI->SetCheck(m_showScaleBar ? 1 : 0);
}

void CQJ3PlanView::OnZoomExtents()
{
  ZoomToExtents(static_cast<int>(qj3hint_AllContent));
}

void CQJ3PlanView::OnZoomIn()
{
  // Pushed while the members still describe the view being left.
  PushZoomHistory();
  // Doubling and halving undo each other exactly in binary floating point: 100 goes to 200 and
  // back to 100.
  SetView(m_centre, m_scale * 2, m_rotation);
}

void CQJ3PlanView::OnZoomOut()
{
  PushZoomHistory();
  SetView(m_centre, m_scale * 0.5, m_rotation);
}

void CQJ3PlanView::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

void CQJ3PlanView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
  CQJ3Doc* doc = GetDocument();
  // This bit ends the update: other bits in the same hint are not looked at.
  if (lHint & qj3hint_AsBuilt) {
    if (m_renderConfigure) {
      BindRenderConfiguration();
      OnRenderConfigurationChanged();
    }
    return;
  }
  if (doc && (lHint & qj3hint_Units) && doc->Units())
    m_rotation = doc->Units()->Coords() == coords_XYZSouthAzimuth ? std::numbers::pi : 0.0;
  // Compared as whole values, unlike the bit tests around them: a redraw hint combined with
  // another bit goes through the full update.
  if (lHint == qj3hint_RedrawA || lHint == qj3hint_RedrawB) {
    SetView(m_centre, m_scale, m_rotation);
    return;
  }
  if (lHint & qj3hint_ProfileClosed) {
    // Clears the profile tool's bit and leaves those of other tools.
    m_mouseState &= ~toolProfileLine;
    SetToolTipMode(1);
  }
  m_units = doc ? doc->Units() : nullptr;
  CQJ3File* project = doc ? doc->Project() : nullptr;
  // Without a project the caches and iterators stay as they are, and the view is just redrawn.
  if (!project) {
    SetView(m_centre, m_scale, m_rotation);
    return;
  }
  // The iterators are pointed at the current surfaces before any rebuilding.
  // RebuildSurfaceIterators reads TIN elevations through m_tinIterator, so a later call here would
  // use the former TIN.
  m_tinIterator.Set(project->CurrentTin());
  m_planeIterator.Set(project->CurrentPlane());
  m_roadIterator.Set(project->CurrentAlignment());
  m_roadIterator.ForceStationReassessment(500);
  m_roadIterator.EnableExtrapolationBeyondRoadExtents(false);
  bool rebuilt = false;
  if (lHint & qj3hint_Alignments) {
    RebuildRoadCaches(*project, IsMineProject(doc->GetPathName()) || doc->FileType().CompareNoCase(L"MS3") == 0);
    rebuilt = true;
  }
  if (lHint & qj3hint_Tins) {
    RebuildContours(*doc);
    RenewTinSelections(*project);
    std::fill(std::begin(m_newExtents), std::end(m_newExtents), 0.0);
    rebuilt = true;
  }
  if (lHint & qj3hint_Planes) {
    RebuildPlaneCaches(*project);
    rebuilt = true;
  }
  if (lHint & qj3hint_Regions)
    RebuildRegionTins(*project);
  // A grid change alone still reaches RebuildSurfaceIterators below, because the difference grid
  // is built there. A hint with only the regions bit rebuilds the region TINs and then takes the
  // short way out.
  if (lHint & qj3hint_Grids)
    std::fill(std::begin(m_newExtents), std::end(m_newExtents), 0.0);
  else if (!rebuilt) {
    ZoomToExtents(static_cast<int>(lHint));
    return;
  }
  RebuildSurfaceIterators();
  ZoomToExtents(static_cast<int>(lHint));
}

void CQJ3PlanView::RebuildSurfaceIterators()
{
  ++m_iteratorRebuilds;
  m_surfaceIterators.clear();
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  // Emptied before the early returns, so that no grid of a former project or selection remains
  // when there is no current one.
  m_grid = CGeoZGrid();
  if (!project)
    return;
  for (CQJ3Surface* surface : project->Surfaces()) {
    CGeoSurfaceIterator iterator(surface, 0.0, 500, 0.001, false, false);
    m_surfaceIterators.push_back(iterator);
  }
  CGeoZGrid* current = project->CurrentGrid();
  if (!current)
    return;
  // Copies the current grid's geometry; the loop below fills the copy with height differences
  // instead of the grid's own values.
  m_grid.SetGrid(current->OriginX(), current->OriginY(), current->Orientation(), current->Interval(),
                 current->NCols(), current->NRows(), 1.0, 0.0);
  m_grid.SetBaseValue(current->BaseValue());
  m_grid.SetColorInterval(current->ColorInterval());
  m_grid.PassColors() = current->PassColors();
  m_grid.PassDifferenceColors() = current->PassDifferenceColors();
  m_grid.CutFillColors() = current->CutFillColors();
  for (int row = 0; row < current->NRows(); ++row)
    for (int column = current->MinRowDataIndex(row); column <= current->MaxRowDataIndex(row); ++column) {
      float value = 0;
      if (!current->GetValue(column, row, &value, nullptr, nullptr, nullptr, nullptr))
        continue;
      geo_nee centre = current->GridCellCentreNEZ(column, row);
      CGeoPoint at(centre);
      // Without a TIN each elevation is unset, so the copy keeps its geometry and colours but gets
      // no values. The same holds for single cells where the TIN gives no elevation.
      const double tin = m_tinIterator.Surface() ? m_tinIterator.Elevation(at) : GEO_UNSET;
      if (tin != GEO_UNSET) {
        // Positive where the grid lies above the TIN: 105.5 over 104.0 gives 1.5.
        const float difference = value - static_cast<float>(tin);
        m_grid.SetValue(column, row, &difference, nullptr, nullptr, nullptr, nullptr);
      }
    }
}

void CQJ3PlanView::ZoomToExtents(int kinds)
{
  PushZoomHistory();
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  SPlaneExtents extents;
  // The extents start inside out, so any content replaces them. A maximum north still at -1e308
  // means that nothing was found, and then the centre and scale are kept.
  extents.maxNorth = -1e308;
  extents.maxEast = -1e308;
  extents.minNorth = 1e308;
  extents.minEast = 1e308;
  if (project)
    project->GetVisibleExtents(extents, static_cast<std::uint32_t>(kinds));
  // The linework's extents are those of its vertices; an arc bulging past them would be cut off.
  if (project && (kinds & 0x40) && extents.maxNorth != -1e308)
    WidenByPolylineArcs(*project, extents.minEast, extents.minNorth, extents.maxEast, extents.maxNorth);
  if (extents.maxNorth != -1e308) {
    geo_nee centre = m_centre;
    centre.north = (extents.maxNorth + extents.minNorth) / 2;
    centre.east = (extents.maxEast + extents.minEast) / 2;
    const double northSpan = extents.maxNorth - extents.minNorth;
    const double eastSpan = extents.maxEast - extents.minEast;
    // One extent may be nothing (content along one north or one east): the other fits then.
    double scale = 100.0;
    if (northSpan != 0 || eastSpan != 0)
      scale = std::min(m_width / eastSpan, m_height / northSpan);
    // A window of no width or height (minimised, split to nothing) fits nothing: the scale of a
    // single point stands in, so the view is still usable once the window is sized back.
    if (!(scale > 0) || !std::isfinite(scale))
      scale = 100.0;
    // True when content passes any edge of the ground area now shown.
    const bool outside = extents.maxNorth > m_northMax || extents.minNorth < m_northMin ||
                         extents.maxEast > m_eastMax || extents.minEast < m_eastMin;
    // An ordinary update leaves the user's view alone while the content still fits in it; a
    // request for all content refits in any case.
    if (kinds == static_cast<int>(qj3hint_AllContent) || outside) {
      m_centre.north = centre.north;
      m_centre.east = centre.east;
      // Leaves a margin: a fitted scale of 12 becomes 10.8, so 50 units take 540 of 600 pixels.
      m_scale = 0.9 * scale;
    }
  }
  // Also reached when nothing moved, since the content may have changed and needs drawing.
  SetView(m_centre, m_scale, m_rotation);
}

BOOL CQJ3PlanView::OnPreparePrinting(CPrintInfo* pInfo)
{
  // One page: the plan fits the sheet.
  pInfo->m_nNumPreviewPages = 1;
  pInfo->SetMaxPage(1);
  const BOOL ok = DoPreparePrinting(pInfo);
  // For a real print, FALSE can simply mean that the user cancelled the dialog, so the message is
  // kept for previews.
  if (!ok && pInfo->m_bPreview)
    AfxMessageBox(velmora::ResourceString(IDS_PV_PRINTER_SETUP_PROBLEM), MB_ICONEXCLAMATION);
  return ok;
}

void CQJ3PlanView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
  CQJ3PlanViewLayers::OnBeginPrinting(pDC, pInfo);
}

void CQJ3PlanView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
  CQJ3PlanViewLayers::OnEndPrinting(pDC, pInfo);
}

void CQJ3PlanView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  // The framework's printing (and preview) path draws through OnDraw, which prints while this
  // runs.
  m_inPrint = true;
  CView::OnPrint(pDC, pInfo);
  m_inPrint = false;
}

void CQJ3PlanView::OnDraw(CDC* pDC)
{
  if (!m_dib || !pDC)
    return;
  // Either condition is enough: the flag also covers output devices that do not report themselves
  // as raster printers, such as plotters.
  if (m_inPrint || pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
    CPrintTitleBlock block(pDC);
    block.SetMargins(static_cast<unsigned short>(m_printMargins));
    block.GetMapRect(m_printMapRect);
    block.GetTitleRect(m_printTitleRect);
    // The block's rectangles are low-metric; the drawing works in device pixels.
    const int oldMode = pDC->SetMapMode(MM_LOMETRIC);
    pDC->LPtoDP(&m_printMapRect);
    pDC->LPtoDP(&m_printTitleRect);
    pDC->SetMapMode(oldMode);
    // Low-metric y grows upwards and device y downwards, so the conversion can swap top and
    // bottom. The fit below needs positive heights and widths.
    m_printMapRect.NormalizeRect();
    m_printTitleRect.NormalizeRect();
    EnterPrintingMode(pDC);
    pDC->IntersectClipRect(&m_printMapRect);
    // The smaller ratio keeps the whole window area on the sheet. A window of 800 by 600 in a map
    // rectangle of 4000 by 2400 gives min(4, 5) = 4, so scale 100 prints at 400.
    const double fit = std::min(static_cast<double>(m_printMapRect.Height()) / m_height,
                                static_cast<double>(m_printMapRect.Width()) / m_width);
    SetPrintView(m_centre, m_scale * fit, m_rotation);
    DrawProject();
    ExitPrintingMode();
    // Drops the clip to the map rectangle, which would otherwise cut off a title block drawn
    // outside it.
    pDC->SelectClipRgn(nullptr);
    // The mapping mode and stock objects chosen for the title block go back with RestoreDC.
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_LOMETRIC);
    pDC->SelectStockObject(BLACK_PEN);
    pDC->SelectStockObject(HOLLOW_BRUSH);
    CQJ3Doc* doc = GetDocument();
    auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
    const CAppSettings* settings = app ? app->Settings() : nullptr;
    const CString projectName = doc ? doc->GetPathName() : CString();
    const CString title = doc ? doc->GetTitle() : CString();
    block.SetStrings(settings ? static_cast<LPCWSTR>(settings->printTitleCompany) : L"", L"", projectName, title);
    if (settings) {
      block.SetCommentString(settings->printTitleComment);
      block.SetFontSize(static_cast<unsigned short>(settings->printFontSize));
    } else {
      block.SetFontSize(10);
    }
    // The plan prints on one page (OnPreparePrinting): page 1 of 1.
    block.SetCurrentPageNum(1, 1);
    block.SetMaxPageNum(1);
    block.PrintTitleBlock(0);
    pDC->RestoreDC(saved);
    return;
  }
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  // Made from pDC, since the new memory DC still holds a monochrome bitmap.
  bitmap.CreateCompatibleBitmap(pDC, m_width + 1, m_height + 1);
  CBitmap* old = memory.SelectObject(&bitmap);
  CPlanView::OnDraw(&memory);
  if (m_mouseState & toolProfileLine) {
    // The complement of the background keeps the line visible on whatever colour the user picked.
    const COLORREF complement = _complementarycolor(m_backgroundColor);
    if (!m_selectionPolygon.empty()) {
      CPen pen(PS_SOLID, 3, complement);
      CPen* oldPen = memory.SelectObject(&pen);
      for (size_t i = 0; i < m_selectionPolygon.size(); ++i) {
        geo_nee v{};
        m_selectionPolygon[i].GetGrid(v);
        int x = 0, y = 0;
        WorldToWindow(v.east, v.north, x, y);
        if (i == 0)
          memory.MoveTo(x, y);
        else
          memory.LineTo(x, y);
      }
      // The line runs through the picked vertices and on to a loose end: the dragged point if one
      // is set, otherwise the cursor.
      const geo_nee end = m_dragCurrent.north != GEO_UNSET ? m_dragCurrent : m_cursorWorld;
      int x = 0, y = 0;
      WorldToWindow(end.east, end.north, x, y);
      memory.LineTo(x, y);
      // The pen is selected out before it goes out of scope, as GDI does not delete a selected
      // object.
      memory.SelectObject(oldPen);
    }
    auto disc = [&](const geo_nee& p, COLORREF colour) {
      // A point with any unset ordinate, elevation included, gets no disc.
      if (p.north == GEO_UNSET || p.east == GEO_UNSET || p.elev == GEO_UNSET)
        return;
      int x = 0, y = 0;
      WorldToWindow(p.east, p.north, x, y);
      // DrawDisc takes y before x.
      DrawDisc(y, x, &memory, colour);
    };
    disc(m_dragStart, RGB(255, 0, 0));
    disc(m_dragCurrent, RGB(255, 0, 0));
    if (m_cursorMode == planview_Pan)
      for (size_t i = 0; i < m_pickedPoints.size(); ++i) {
        geo_nee p{};
        m_pickedPoints[i].GetGrid(p);
        disc(p, RGB(0, 255, 0));
      }
  }
  // Drawn last, so that it lies over the plan and the tool marks.
  DrawProductionOverlay(memory);
  pDC->BitBlt(0, 0, m_width, m_height, &memory, 0, 0, SRCCOPY);
  // Needed before the function ends: `bitmap` is destroyed before `memory` and must no longer be
  // selected by then.
  memory.SelectObject(old);
}

void DrawDisc(int y, int x, CDC* dc, COLORREF colour)
{
  CBrush brush(colour);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CGdiObject* oldPen = dc->SelectStockObject(WHITE_PEN);
  // Ellipse leaves out the right and bottom edges, so the uneven offsets centre the disc: for x =
  // 100 it covers 93 to 107, 15 pixels.
  dc->Ellipse(x - 7, y - 7, x + 8, y + 8);
  dc->SelectObject(oldPen);
  // Puts the former brush back before the local one is destroyed.
  dc->SelectObject(oldBrush);
}
