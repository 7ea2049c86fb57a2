// The plan view's side of a dozer production run: it registers with its document's production,
// follows the run's progress, changed cells, machine positions and end through the production's
// registered messages, and while the run goes draws the run's first grid in place of the current
// grid, each dozer's footprint and the time of the position being worked.
//
// The worker sends every message synchronously and waits in its send until the view has handled
// it, so the view reads the production's grids and dozers only inside those handlers and keeps
// copies of what it draws; a drawing pass between two messages (a timer tick, a paint) draws the
// copies and never reads what the worker is writing.
#include "velmora/views/QJ3PlanView.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/Shell.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/DozerProductionResultsDlg.h"
#include "velmora/production/DozerProduction.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PlanViewResource.h"
#include "zentha/DrawingHelpers.h"

#include <chrono>
#include <vector>

const UINT CQJ3PlanView::s_msgProductionCompleted = dozerproduction::CompletedMessage();
const UINT CQJ3PlanView::s_msgProductionProgress = dozerproduction::ProgressUpdatedMessage();
const UINT CQJ3PlanView::s_msgProductionLumbrakd = dozerproduction::LumbrakdMessage();
const UINT CQJ3PlanView::s_msgProductionPosition = dozerproduction::PositionUpdatedMessage();

CDozerProduction* CQJ3PlanView::Production() const
{
  CQJ3Doc* doc = GetDocument();
  return doc ? doc->m_pDozerProduction : nullptr;
}

bool CQJ3PlanView::ProductionRunning()
{
  CDozerProduction* production = Production();
  return production && production->ReapFinishedWorker(true);
}

bool CQJ3PlanView::LeadsProductionViews() const
{
  // The last activated plan view leads when it shows this document; else the document's first
  // plan view does, so that the bar moves and the results show once, whichever view is active.
  CDocument* doc = GetDocument();
  if (!doc)
    return false;
  if (s_lastActivePlanView && s_lastActivePlanView->GetDocument() == doc)
    return s_lastActivePlanView == this;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;)
    if (CView* view = doc->GetNextView(pos); view && view->IsKindOf(RUNTIME_CLASS(CQJ3PlanView)))
      return view == this;
  return false;
}

void CQJ3PlanView::TakeProductionGrid(CDozerProduction& production)
{
  m_productionGrid.reset();
  m_productionSource = nullptr;
  if (production.m_pushGrids.empty() || !production.m_pushGrids[0])
    return;
  const CDozerPushGrid& first = *production.m_pushGrids[0];
  m_productionGrid = std::make_unique<CGeoZGrid>(static_cast<const CGeoZGrid&>(first));
  // While a run goes its grid shows every cell by its flags in the production's colours.
  m_productionGrid->SetType(geogrid_DozerProductivity);
  m_productionSource = &first;
}

void CQJ3PlanView::TakeDozerOutlines(CDozerProduction& production)
{
  m_dozerOutlines.clear();
  for (CDozerData* dozer : production.m_dozers) {
    if (!dozer)
      continue;
    const tDozerData& at = dozer->Current();
    if (at.time == 0) // not placed by the run yet
      continue;
    DozerOutline outline;
    for (int k = 0; k < 4; ++k)
      outline.corners[k] = geo_nee{at.bodyFootprint[k][1], at.bodyFootprint[k][0], at.bodyFootprint[k][2]};
    m_dozerOutlines.push_back(outline);
  }
}

void CQJ3PlanView::RedrawChangedCells(CDozerProduction& production)
{
  CGridCellDirtyList* list = production.m_views.FindChangedCells(m_hWnd);
  if (!list)
    return;
  const CGeoZGrid* first = production.m_pushGrids.empty() ? nullptr : production.m_pushGrids[0];
  if (!m_productionGrid || m_productionSource != first)
    TakeProductionGrid(production); // a view that came after the run's start takes it now
  CSingleLock lock(&list->m_lock, TRUE);
  qj3paint_Record record{this, m_productionGrid.get()};
  for (INT_PTR n = 0; n < list->m_cells.GetSize(); ++n) {
    const CGridCellDirty& cell = list->m_cells[n];
    // Only the run's first grid is shown while it goes; the others' cells have nothing to redraw.
    if (!m_productionGrid || !cell.grid || cell.grid != m_productionSource)
      continue;
    if (cell.column < 0 || cell.row < 0 || cell.column >= m_productionGrid->NCols() ||
        cell.row >= m_productionGrid->NRows())
      continue;
    float elevation = 0.0f, attribute = 0.0f;
    std::uint32_t flags = 0, value = 0;
    std::uint64_t updated = 0;
    if (!cell.grid->GetValue(cell.column, cell.row, &elevation, &flags, &value, &updated, &attribute))
      continue;
    m_productionGrid->SetValue(cell.column, cell.row, &elevation, &flags, &value, &updated, &attribute);
    if (m_dib)
      PaintGridCell(cell.column, cell.row, nullptr, &record);
  }
  list->m_cells.RemoveAll();
}

bool CQJ3PlanView::DrawProductionGrid()
{
  if (!ProductionRunning() || !m_productionGrid)
    return false;
  CGeoZGrid& grid = *m_productionGrid;
  grid.Select(m_drawnExtents.left, m_drawnExtents.top, m_drawnExtents.right, m_drawnExtents.bottom);
  qj3paint_Record record{this, &grid};
  grid.IterateAllSelectedCells(&CQJ3PlanViewLayers::PaintGridCell, &record);
  return true;
}

CString CQJ3PlanView::ProductionTimeText(std::int64_t localMilliseconds)
{
  using namespace std::chrono;
  const milliseconds since{localMilliseconds};
  const sys_days day = floor<days>(sys_time<milliseconds>(since));
  const year_month_day date(day);
  if (static_cast<int>(date.year()) <= 1970)
    return CString();
  const hh_mm_ss<milliseconds> clock(sys_time<milliseconds>(since) - day);
  CString text;
  text.Format(L"%02d/%02d/%04d %02d:%02d:%02d", static_cast<int>(static_cast<unsigned>(date.day())),
              static_cast<int>(static_cast<unsigned>(date.month())), static_cast<int>(date.year()),
              static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
              static_cast<int>(clock.seconds().count()));
  return text;
}

void CQJ3PlanView::DrawProductionOverlay(CDC& memory)
{
  if (m_printing || !ProductionRunning())
    return;
  CDozerProduction* production = Production();
  const COLORREF complement = _complementarycolor(m_backgroundColor);
  {
    // The dozers have no machine of their own to draw: each shows its body's outline.
    CPen pen(PS_SOLID, 2, complement);
    CPen* oldPen = memory.SelectObject(&pen);
    for (const DozerOutline& outline : m_dozerOutlines) {
      POINT points[5];
      for (int k = 0; k < 4; ++k) {
        int x = 0, y = 0;
        WorldToWindow(outline.corners[k].east, outline.corners[k].north, x, y);
        points[k] = POINT{x, y};
      }
      points[4] = points[0];
      memory.Polyline(points, 5);
    }
    memory.SelectObject(oldPen);
  }
  if (m_height < 100)
    return;
  const CString text = ProductionTimeText(production->m_currentTime.load());
  if (text.IsEmpty())
    return;
  CRect box(10, m_height - 35, 170, m_height - 15);
  memory.FillSolidRect(&box, m_backgroundColor);
  CFont font;
  font.CreatePointFont(120, velmora::ResourceString(IDS_PLAN_FONT_FACE), &memory);
  CFont* oldFont = memory.SelectObject(&font);
  const COLORREF oldColour = memory.SetTextColor(complement);
  const int oldMode = memory.SetBkMode(TRANSPARENT);
  memory.DrawText(text, -1, &box, DT_CENTER | DT_NOCLIP);
  memory.SetBkMode(oldMode);
  memory.SetTextColor(oldColour);
  memory.SelectObject(oldFont);
}

LRESULT CQJ3PlanView::OnProductionProgress(WPARAM, LPARAM)
{
  CDozerProduction* production = Production();
  if (production && LeadsProductionViews())
    production->UpdateProgressBar();
  return 0;
}

LRESULT CQJ3PlanView::OnProductionLumbrakd(WPARAM wParam, LPARAM)
{
  CDozerProduction* production = Production();
  if (!production)
    return 0;
  if (wParam == 1) {
    // The run begins: its grids as they start, no dozer placed yet, the whole content in view.
    TakeProductionGrid(*production);
    m_dozerOutlines.clear();
    ZoomToExtents(static_cast<int>(qj3hint_AllContent));
    return 0;
  }
  RedrawChangedCells(*production);
  TakeDozerOutlines(*production);
  production->m_views.ClearNotified(m_hWnd);
  Invalidate(FALSE);
  UpdateWindow();
  return 0;
}

LRESULT CQJ3PlanView::OnProductionPosition(WPARAM, LPARAM)
{
  CDozerProduction* production = Production();
  if (!production)
    return 0;
  TakeDozerOutlines(*production);
  Invalidate(FALSE);
  UpdateWindow();
  return 0;
}

LRESULT CQJ3PlanView::OnProductionCompleted(WPARAM wParam, LPARAM)
{
  // The run has ended: its copies are not drawn any more.
  m_productionGrid.reset();
  m_productionSource = nullptr;
  m_dozerOutlines.clear();
  CDozerProduction* production = Production();
  // The run's grids join the project here, on the window thread that reads it. A grid they replace
  // is freed: every view looks its surfaces up again, as after an undo. They are an undo step of
  // their own, so that Undo or Redo of another change does not take them out again.
  if (production && production->TakeResultsIntoProject())
    if (CQJ3Doc* doc = GetDocument()) {
      doc->UpdateAllViews(nullptr, 0x7C000);
      doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
    }
  if (production && LeadsProductionViews()) {
    production->DeleteProgressBar();
    if (wParam == 1) {
      const CString folder = production->ResultsFolderText();
      const std::vector<CDozerPushGrid*> grids(production->m_pushGrids.begin(),
                                               production->m_pushGrids.end());
      const std::vector<CDozerData*> dozers(production->m_dozers.begin(), production->m_dozers.end());
      CQJ3Doc* doc = GetDocument();
      CQuantityUnits* units = doc && doc->Units() ? doc->Units() : CQuantityUnits::Instance();
      CDozerProductionResultsDlg dialog(grids, dozers, units, this);
      dialog.m_resultsText = folder;
      // The dialog's loop may close this view (its frame going), which frees it: after the dialog
      // only the window handle is looked at.
      const HWND window = m_hWnd;
      dialog.DoModal();
      const bool closed = !::IsWindow(window);
      ::ShellExecuteW(closed ? nullptr : window, L"open", folder, nullptr, nullptr, SW_SHOWNORMAL);
      if (closed)
        return 0;
    }
  }
  // Every view then draws itself anew: the frame buffer still holds the run's grid, dozers and
  // time, which a view drawn only from its copies would go on showing.
  SetView(Centre(), Scale(), Rotation());
  return 0;
}
