// The project plan view's life cycle and live as-built layers: the render cache, its renderer
// and render-mode configuration made at initial update and released at tear-down, the switch of
// the remote surface updates between documents on activation, the site client's notifications,
// the intake of as-built cells into the project grids, the background colour and the render-mode
// and as-built layer commands.
#include "velmora/views/QJ3PlanView.h"


#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/RenderCacheRender.h"
#include "AsBuiltClientView/SurfaceUpdaterRemote.h"
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3Surface.h"
#include "velmora/AppSettings.h"
#include "velmora/AsBuiltProjectHandle.h"
#include "velmora/AsBuiltRenderModeOptionsDlg.h"
#include "velmora/QJ3Doc.h"
#include "velmora/production/DozerProduction.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/VelmoraApp.h"
#include "velmora/VeskClientManager.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/resources/PlanViewLifecycleResource.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <exception>
#include <map>

// Builds the cache, renderer and configuration that draw the site's as-built layers, tears them
// down with the window, and feeds arriving cells into the project's grids. The renderer and the
// configuration work on the render cache, so the cache is made first and released last. Callbacks
// from these objects only post commands to the window, and the handlers refresh and redraw from
// there. Calls into the configuration go through one guard that falls back to no render mode on
// failure. The static pointer below is shared by the plan views and records whose document last
// had its remote updates switched on.
CView* CQJ3PlanView::s_lastActivePlanView = nullptr;

namespace {

// The largest finite float marks a cell without a value. It is compared exactly, so test for it
// before doing arithmetic, because a difference taken from it would no longer be recognised.
constexpr float kNoValue = 3.4028235e38f;
constexpr UINT_PTR kRedrawTimer = 1;

// Null covers both a missing document and a document without an as-built project, so callers need
// one test. The shared pointer keeps the project alive while the caller uses it.
std::shared_ptr<asbuilt_client_view::ClientView::Project> AsBuiltProjectOf(const CQJ3Doc* doc)
{
  return doc && doc->m_asBuiltProject ? doc->m_asBuiltProject->project : nullptr;
}

// Runs a call into the as-built configuration in the view's guard; when it throws, the failure is
// logged and the render mode becomes None.
template <typename Fn>
void Guarded(const char* where, asbuilt_client_view_orvan::RenderCacheConfigureorvan* configure, Fn fn)
{
  // Becomes true only when fn returns normally; an exception caught by RunGuarded leaves it false,
  // and that is how the failure is noticed here.
  bool done = false;
  CQJ3PlanView::RunGuarded(where, [&] {
    fn();
    done = true;
  });
  if (!done && configure)
    configure->renderMode = asbuilt_client_view_orvan::kNone;
}

// The project's lock covers only the copying of the pointer. SetEnabled then runs without the
// lock, on a reference that keeps the updater alive even if the project replaces it meanwhile.
void SetRemoteUpdates(const std::shared_ptr<asbuilt_client_view::ClientView::Project>& project, bool on)
{
  if (!project)
    return;
  std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote> updater;
  {
    std::lock_guard lock(project->lock);
    updater = project->remoteUpdater;
  }
  if (updater)
    updater->SetEnabled(on);
}

// The empty name ("None") followed by the site's layer names in the set's order.
std::vector<std::wstring> AsBuiltLayerList(asbuilt_client_view::ClientView::Project& project)
{
  // The map sorts the names, so a menu position follows from the sort order: layers "B" and "A"
  // give the list "", "A", "B" at positions 0, 1 and 2.
  std::map<std::wstring, asbuilt_client_view::SiteLayerInfo> names;
  project.GetAsBuiltLayerNames(names);
  std::vector<std::wstring> list{std::wstring()};
  for (const auto& entry : names)
    list.push_back(entry.first);
  return list;
}

// Gives the smallest power of two not below the value: 1920 gives 2048, 2048 stays 2048, and zero
// or less gives 1. The bound at 2^30 keeps the shift from overflowing an int.
int NextPowerOfTwo(int value)
{
  int side = 1;
  while (side < value && side < (1 << 30))
    side <<= 1;
  return side;
}

} // namespace

void CQJ3PlanView::MakeRenderObjects()
{
  const auto clientView = ProgramClientView();
  const auto project = AsBuiltProjectOf(GetDocument());
  if (!clientView || !project)
    return;
  // The longer screen side decides, so one square size covers either orientation: 2560 by 1440
  // gives 4096.
  const int side = NextPowerOfTwo(std::max(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  int bytesPerPixel = 4;
  if (HDC screen = ::GetDC(nullptr)) {
    bytesPerPixel = ::GetDeviceCaps(screen, BITSPIXEL) / 8;
    ::ReleaseDC(nullptr, screen);
  }
  // The callbacks capture the window handle instead of the view. Posting makes the work run later
  // on the window's own thread, whichever thread reports the change.
  const HWND window = GetSafeHwnd();
  Guarded("render cache", nullptr, [&] {
    m_renderCache = std::make_shared<asbuilt_client_view::RenderCache>(
        clientView->surfaceManager, clientView->worker, side, bytesPerPixel,
        [window] { ::PostMessageW(window, WM_COMMAND, ID_RENDER_CACHE_UPDATED, 0); });
    m_renderCacheRender = std::make_shared<asbuilt_client_view::RenderCacheRender>(*m_renderCache);
  });
  // Without a cache there is nothing to configure. The renderer is tested separately when drawing,
  // so the two can fail independently.
  if (!m_renderCache)
    return;
  Guarded("render configuration", nullptr, [&] {
    m_renderConfigure =
        std::make_shared<asbuilt_client_view_orvan::RenderCacheConfigureorvan>(*m_renderCache, bytesPerPixel);
  });
  if (m_renderConfigure)
    BindRenderConfiguration();
}

void CQJ3PlanView::BindRenderConfiguration()
{
  if (!m_renderConfigure)
    return;
  const HWND window = GetSafeHwnd();
  const auto project = AsBuiltProjectOf(GetDocument());
  Guarded("render configuration", m_renderConfigure.get(), [&] {
    m_renderConfigure->SetProject(
        project, [window] { ::PostMessageW(window, WM_COMMAND, ID_RENDER_CONFIGURATION_CHANGED, 0); });
  });
}

void CQJ3PlanView::ApplyBackgroundColor(COLORREF colour)
{
  // The view's own colour is set first, so it changes even when there is no render configuration
  // to pass it on to.
  SetBackgroundColor(colour);
  if (!m_renderConfigure)
    return;
  const std::string key(CT2A(CAsBuiltRenderModeOptionsDlg::ColorToHex(colour)));
  Guarded("colour key", m_renderConfigure.get(), [&] {
    m_renderConfigure->SetColorKey(key);
    m_renderConfigure->Refresh();
  });
}

int CQJ3PlanView::RenderMode() const
{
  // Without a configuration the mode reads as 0, the value the option commands below treat as no
  // mode chosen.
  return m_renderConfigure ? m_renderConfigure->renderMode : 0;
}

void CQJ3PlanView::OnDestroy()
{
  if (m_registeredWithSite)
    if (auto* manager = dynamic_cast<VeskClientManagerBase*>(AfxGetMainWnd()))
      manager->RemoveInterestedWindow(this);
  m_registeredWithSite = false;
  if (m_productionWindow)
    if (CDozerProduction* production = Production())
      production->m_views.RemoveView(m_productionWindow);
  m_productionWindow = nullptr;
  if (m_timer)
    KillTimer(kRedrawTimer);
  m_timer = 0;
  HoldQuietWhileOwed();
  // The configuration and the renderer were built on a reference to the cache, so they go before
  // it. Shutdown is called explicitly because dropping this pointer destroys the cache only if no
  // other owner is left.
  if (m_renderCache) {
    m_renderConfigure.reset();
    m_renderCacheRender.reset();
    m_renderCache->Shutdown();
    m_renderCache.reset();
  }
  if (CQJ3Doc* doc = GetDocument())
    doc->UpdateAllViews(this, 0x80000, nullptr);
  // This view is still in the document's list here, since MFC removes a view in its destructor. A
  // count of 1 therefore means that this is the last plan view.
  int planViews = 0;
  if (CDocument* doc = GetDocument())
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
      planViews += doc->GetNextView(pos)->IsKindOf(RUNTIME_CLASS(CQJ3PlanView)) ? 1 : 0;
  // The last active view is forgotten when it goes, or when its document's last plan view goes;
  // another document's is kept, so that the next activation turns that document's updates off.
  if (s_lastActivePlanView == this ||
      (planViews <= 1 && s_lastActivePlanView && s_lastActivePlanView->GetDocument() == GetDocument()))
    s_lastActivePlanView = nullptr;
  // The layers release the marker stamps, then the base view goes.
  CQJ3PlanViewLayers::OnDestroy();
}

void CQJ3PlanView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
  // Deactivation and reactivation of the same view change nothing here. Moving between two plan
  // views of one document only updates the remembered view, because the switch below compares
  // documents.
  if (bActivate && pActivateView != s_lastActivePlanView) {
    CDocument* last = s_lastActivePlanView ? s_lastActivePlanView->GetDocument() : nullptr;
    CQJ3Doc* doc = GetDocument();
    if (last != doc) {
      // The previous document's updates go off before the new one's go on. Either side may be
      // null, which SetRemoteUpdates ignores.
      SetRemoteUpdates(AsBuiltProjectOf(dynamic_cast<CQJ3Doc*>(last)), false);
      SetRemoteUpdates(AsBuiltProjectOf(doc), true);
      if (doc)
        doc->UpdateTarvelloConnection();
    }
    s_lastActivePlanView = pActivateView;
  }
  CQJ3PlanViewLayers::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

bool CQJ3PlanView::DocumentIsActive() const
{
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
  // Compares documents, not views, so this also holds while another view of the same document is
  // in front.
  return child && GetDocument() && child->GetActiveDocument() == GetDocument();
}

LRESULT CQJ3PlanView::OnSiteChanged(WPARAM, LPARAM)
{
  // Setting the view to its present centre, scale and rotation moves nothing; it serves as the
  // redraw request here and in the commands below.
  if (DocumentIsActive())
    SetView(m_centre, m_scale, m_rotation);
  return 0;
}

LRESULT CQJ3PlanView::OnAsBuiltNotification(WPARAM, LPARAM)
{
  if (DocumentIsActive())
    TakeAsBuiltCells(PendingAsBuiltCells());
  return 0;
}

std::vector<CQJ3PlanView::AsBuiltCell> CQJ3PlanView::PendingAsBuiltCells()
{
  std::vector<AsBuiltCell> cells;
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!site)
    return cells;
  // Bounded, so that a queue that keeps filling cannot hold the user-interface thread.
  for (std::size_t i = 0; i < kAsBuiltCellsPerNotice; ++i) {
    AsBuiltCell cell;
    // Zero means a cell was delivered. Any other answer ends the collection, and the partly filled
    // cell is dropped.
    if (site->GetAsBuiltCellData(cell.grid, cell.column, cell.row, cell.value, cell.time, cell.word) != 0)
      break;
    cells.push_back(cell);
  }
  return cells;
}

bool CQJ3PlanView::TakeAsBuiltCell(const AsBuiltCell& cell)
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project)
    return false;
  CGeoZGrid* grid = nullptr;
  // The loop counts grids only. ChildSurfaceIndex turns that number into a surface index for the
  // identifier test, while Grid takes the grid number itself.
  for (std::uint16_t i = 0; i < project->NumberOfGrids() && !grid; ++i) {
    CQJ3Surface* entry = project->Surface(project->ChildSurfaceIndex(geosurf_Grid, i));
    if (entry && entry->Id() == cell.grid)
      grid = project->Grid(i);
  }
  if (!grid || cell.column >= grid->NCols() || cell.row >= grid->NRows())
    return false;
  float old = 0;
  std::uint32_t flags = 0, count = 0;
  std::uint64_t time = 0;
  float change = 0;
  const bool had = grid->GetValue(cell.column, cell.row, &old, &flags, &count, &time, &change);
  // A cell older than the stored one is refused, but an equal time is accepted: with 500 stored,
  // 499 is dropped and 500 replaces the value.
  if (had && time > cell.time)
    return false;
  // A cell without earlier data starts from zero, so its first report stores a count of 1.
  if (!had) {
    flags = 0;
    count = 0;
  }
  ++count;
  const float value = cell.value;
  // The change is new minus old: 10.0 followed by 9.4 gives about -0.6. With either value missing
  // there is no difference to take, so the marker is stored instead.
  change = (had && old != kNoValue && value != kNoValue) ? value - old : kNoValue;
  if (!grid->SetValue(cell.column, cell.row, &value, &flags, &count, &cell.time, &change))
    return false;
  const double east = grid->GridCellCentreEasting(cell.column, cell.row);
  const double north = grid->GridCellCentreNorthing(cell.column, cell.row);
  CGeoPoint at(north, east, 0.0);
  const double tin = m_tinIterator.Surface() ? m_tinIterator.Elevation(at) : GEO_UNSET;
  // The working value is the cell's height above the TIN at its centre: 102.5 over a TIN at 100.0
  // gives 2.5. Without a TIN elevation there the cell gets the no-value marker.
  const float working = (tin == GEO_UNSET || value == kNoValue) ? kNoValue : value - static_cast<float>(tin);
  // The working grid has its own dimensions, so the cell is checked against them separately from
  // the project grid.
  if (cell.column < m_grid.NCols() && cell.row < m_grid.NRows())
    m_grid.SetValue(cell.column, cell.row, &working, &flags, &count, &cell.time, &change);
  // Only this one cell is redrawn into the bitmap; the window itself is repainted once, after the
  // whole batch.
  if (m_dib)
    DrawGridCells(*project, doc->m_nPlanDrawFlags, grid, cell.column, cell.column, cell.row, cell.row);
  return true;
}

int CQJ3PlanView::TakeAsBuiltCells(const std::vector<AsBuiltCell>& cells)
{
  int taken = 0;
  for (const AsBuiltCell& cell : cells)
    taken += TakeAsBuiltCell(cell) ? 1 : 0;
  // When no cell was accepted, the window is not repainted and the project is not marked as
  // changed.
  if (taken == 0)
    return 0;
  InvalidateRect(nullptr, FALSE);
  UpdateWindow();
  if (CQJ3Doc* doc = GetDocument(); doc && doc->Project())
    doc->Project()->SetGridChanged(true);
  return taken;
}

void CQJ3PlanView::OnRenderCacheUpdated()
{
  SetView(m_centre, m_scale, m_rotation);
}

// The render cache takes a new configuration without evaluating it (and announces no image it
// empties): the redraw request that follows each change makes its next pass evaluate the new
// expression, and the drawing shows the cache only while a render mode is chosen.
void CQJ3PlanView::OnRenderConfigurationChanged()
{
  if (!m_renderConfigure)
    return;
  Guarded("render configuration", m_renderConfigure.get(), [&] { m_renderConfigure->Refresh(); });
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnBackgroundColor()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  CAppSettings* settings = app ? app->Settings() : nullptr;
  CColorDialog dialog(settings ? settings->mapBackgroundColor : m_backgroundColor,
                      CC_ANYCOLOR | CC_PREVENTFULLOPEN, this);
  if (dialog.DoModal() != IDOK)
    return;
  // The choice is stored when application settings exist; otherwise it lasts only in this view.
  if (settings)
    settings->mapBackgroundColor = dialog.GetColor();
  ApplyBackgroundColor(dialog.GetColor());
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnUpdateDisabled(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(FALSE);
}

void CQJ3PlanView::OnConfigureRenderModes()
{
  CQJ3Doc* doc = GetDocument();
  if (!m_renderConfigure || m_renderConfigure->renderMode == 0 || !doc)
    return;
  CQuantityUnits* units = doc->Units() ? doc->Units() : CQuantityUnits::Instance();
  Guarded("render mode options", m_renderConfigure.get(), [&] {
    CAsBuiltRenderModeOptionsDlg dialog(*m_renderConfigure, *units);
    dialog.DoModal();
  });
  // The redraw does not depend on how the dialog was closed, as its result is not examined.
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnUpdateConfigureRenderModes(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_renderConfigure && m_renderConfigure->renderMode != 0);
}

void CQJ3PlanView::OnRenderMode(UINT id)
{
  if (!m_renderConfigure)
    return;
  // The command's distance from the first identifier is the mode number, so ID_RENDER_MODE_FIRST +
  // 2 selects mode 2.
  Guarded("render mode", m_renderConfigure.get(),
          [&] { m_renderConfigure->SetRenderMode(static_cast<int>(id - ID_RENDER_MODE_FIRST)); });
  SetView(m_centre, m_scale, m_rotation);
}

void CQJ3PlanView::OnUpdateRenderMode(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_renderConfigure != nullptr);
  pCmdUI->SetCheck(m_renderConfigure &&
                   pCmdUI->m_nID == static_cast<UINT>(m_renderConfigure->renderMode) + ID_RENDER_MODE_FIRST);
}

void CQJ3PlanView::OnAsBuiltLayer(UINT id)
{
  const auto project = AsBuiltProjectOf(GetDocument());
  if (!project)
    return;
  // The list is built anew for the command, so the position refers to the names present now. A
  // position past the end selects the empty name: with two layers the list has three entries, and
  // position 3 gives "None".
  const std::vector<std::wstring> list = AsBuiltLayerList(*project);
  const size_t k = id - ID_ASBUILT_LAYER_FIRST;
  Guarded("as-built layer", m_renderConfigure.get(),
          [&] { project->SetCurrentAsBuiltLayer(k < list.size() ? list[k] : std::wstring()); });
}

void CQJ3PlanView::OnUpdateAsBuiltLayer(CCmdUI* pCmdUI)
{
  const auto project = AsBuiltProjectOf(GetDocument());
  // Positions 0 to 8 are served. The subtraction is unsigned, so an identifier below the first one
  // wraps to a huge number and is disabled too.
  const size_t k = pCmdUI->m_nID - ID_ASBUILT_LAYER_FIRST;
  if (!project || k > 8) {
    pCmdUI->Enable(FALSE);
    return;
  }
  const std::vector<std::wstring> list = AsBuiltLayerList(*project);
  if (k >= list.size()) {
    pCmdUI->Enable(FALSE);
    return;
  }
  pCmdUI->Enable(TRUE);
  // The item of the current layer's name is checked, whichever kind of layer bears it ("None",
  // the empty name, while no named layer is current).
  pCmdUI->SetCheck(project->GetCurrentAsBuiltLayer().name == list[k] ? 1 : 0);
}

void CQJ3PlanView::DrawAsBuiltLayer()
{
  // The layer is left out of printing and needs a bitmap to draw into. The positive scale protects
  // the reciprocal below: 4 pixels per metre are passed as 0.25 metres per pixel.
  if (!m_renderCacheRender || RenderMode() == asbuilt_client_view_orvan::kNone || m_printing || !m_bits ||
      !(m_scale > 0))
    return;
  RunGuarded("as-built drawing", [&] {
    m_renderCacheRender->Render(m_centre.east, m_centre.north, m_rotation, 1.0 / m_scale, m_width, m_height,
                                m_bits, m_stride, true);
  });
}

// Asks for a named current layer as well as a render mode, whereas DrawAsBuiltLayer does not test
// the layer's name.
bool CQJ3PlanView::AsBuiltLayerShown() const
{
  const auto project = AsBuiltProjectOf(GetDocument());
  return m_renderCache && m_renderConfigure && m_renderConfigure->renderMode != 0 && project &&
         !project->GetCurrentAsBuiltLayer().name.empty();
}
