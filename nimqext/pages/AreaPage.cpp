// The area page: the closed polylines of the project's layers and the regions of its TIN
// surfaces, of which the user picks the areas the run's positions must lie in. The query object
// keeps the chosen areas' vertices (easting, northing, elevation), so a saved query carries them
// without the project; loading marks the project's areas whose vertices are the same.
#include "nimqext/HostPages.h"

#include "nimqext/QueryController.h"
#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"
#include "project/QJ3File.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"

namespace nimq_ext {

using pages::HostResources;
using pages::HostText;

namespace {

// The match is exact and ordered: each vertex is compared with the one at the same place, without
// a tolerance. The same outline that starts at another vertex or runs the other way counts as a
// different area.
bool SameArea(const AreaPolygon& a, const AreaPolygon& b)
{
  // The sizes must agree before the loop, which indexes both lists with one counter.
  if (a.vertices.size() != b.vertices.size())
    return false;
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const Nimbrel::cCoordinate &p = a.vertices[i], &q = b.vertices[i];
    if (p.easting != q.easting || p.northing != q.northing || p.elevation != q.elevation)
      return false;
  }
  return true;
}

} // namespace

CWPAreaSelectDlg::CWPAreaSelectDlg() : CWizardPage(IDD_NQ_AREA, HostResources()) {}

CString CWPAreaSelectDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_AREA);
}

// Closed polylines with at least three vertices, layer by layer, then each TIN's regions.
void CWPAreaSelectDlg::CollectCandidates()
{
  // The list is emptied before the project is looked up, so that without a project no candidates
  // of an earlier one remain.
  m_candidates.clear();
  CQJ3File* project = QueryController::Get().GetProject();
  if (!project)
    return;
  for (std::uint16_t layer = 0; layer < project->NumberOfLayers(); ++layer) {
    const std::uint16_t lines = project->NumberOfPLines(layer, 1);
    unsigned number = 0;
    for (std::uint16_t line = 0; line < lines; ++line) {
      if (project->PLineFlags(layer, line) & qjfile_PLDeleted)
        continue;
      // Deleted polylines take no number, while open and too short ones do. With a deleted, an
      // open and a closed line in a layer, the closed one is listed as number 2.
      ++number;
      const std::uint16_t count = project->PLineVCount(layer, line);
      if (!project->PLineClosed(layer, line) || count < 3)
        continue;
      Candidate c;
      for (std::uint16_t v = 0; v < count; ++v) {
        const geo_nee& p = project->PLineNEZ(layer, line, v);
        c.polygon.vertices.emplace_back(p.east, p.north, p.elev);
      }
      c.text.Format(HostText(IDS_NQ_AREA_POLYLINE), number, project->LayerName(layer));
      m_candidates.push_back(std::move(c));
    }
  }
  for (std::uint16_t t = 0; t < project->NumberOfTins(); ++t) {
    CGeoTIN* tin = project->Tin(t);
    if (!tin)
      continue;
    for (std::uint32_t r = 0; r < tin->NumberOfRegions(); ++r) {
      CGeoPolyLine outline;
      // A region that gives no outline, or one of fewer than three points, is left out but still
      // uses up its number, since the text below shows r + 1.
      if (!tin->GetRegion(r, outline) || outline.GetSize() < 3)
        continue;
      Candidate c;
      for (int v = 0; v < outline.GetSize(); ++v) {
        CGeoPoint& p = outline[v];
        c.polygon.vertices.emplace_back(p.Easting(), p.Northing(), p.Elevation());
      }
      c.text.Format(HostText(IDS_NQ_AREA_TIN_REGION), r + 1, static_cast<LPCWSTR>(tin->Name()));
      m_candidates.push_back(std::move(c));
    }
  }
}

BOOL CWPAreaSelectDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  // The object must be set before the load, because Serialise returns at once without it.
  m_query = ActiveQueryObject();
  Serialise(true);
  // The load above has just filled the controls, so a reset or load requested before the window
  // existed is no longer due.
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

void CWPAreaSelectDlg::ResetState()
{
  // Without a window there are no controls to reset, so only the request is noted.
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  // The index -1 in the message below clears the selection of the whole list at once.
  CheckDlgButton(IDC_NQ_AREA_ENABLE, BST_UNCHECKED);
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_AREA_LIST, LB_SETSEL, FALSE, -1);
  UpdateControls();
  CWizardPage::ResetState();
}

bool CWPAreaSelectDlg::Serialise(bool load)
{
  if (!m_hWnd || !m_query)
    return false;
  QueryObject& query = *m_query;
  HWND list = ::GetDlgItem(m_hWnd, IDC_NQ_AREA_LIST);
  if (load) {
    // Row i of the list stands for m_candidates[i], both here and when storing. This holds only
    // while the list box keeps the order in which rows are added.
    CollectCandidates();
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < m_candidates.size(); ++i) {
      ::SendMessageW(list, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_candidates[i].text)));
      for (const AreaPolygon& kept : query.m_areas)
        if (SameArea(kept, m_candidates[i].polygon))
          ::SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
    }
    CheckDlgButton(IDC_NQ_AREA_ENABLE, query.m_filterByArea ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_NQ_STATUS, m_candidates.empty() ? HostText(IDS_NQ_AREA_NO_PROJECT) : CString());
    UpdateControls();
    return true;
  }
  query.m_filterByArea = IsDlgButtonChecked(IDC_NQ_AREA_ENABLE) != 0;
  // Emptied first, so that storing again does not add the same areas twice.
  query.m_areas.clear();
  for (size_t i = 0; i < m_candidates.size(); ++i)
    if (::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
      query.m_areas.push_back(m_candidates[i].polygon);
  return true;
}

LRESULT CWPAreaSelectDlg::OnWizardNext()
{
  // A filter that is switched on needs at least one area; with the box unticked, an empty
  // selection passes.
  if (IsDlgButtonChecked(IDC_NQ_AREA_ENABLE) &&
      ::SendDlgItemMessageW(m_hWnd, IDC_NQ_AREA_LIST, LB_GETSELCOUNT, 0, 0) <= 0) {
    SetDlgItemText(IDC_NQ_STATUS, HostText(IDS_NQ_AREA_NONE));
    return -1;
  }
  Serialise(false);
  return 0;
}

LRESULT CWPAreaSelectDlg::OnWizardBack()
{
  // Going back stores the choice without the check made in OnWizardNext, so an unfinished choice
  // does not hold the user on the page.
  Serialise(false);
  return 0;
}

BOOL CWPAreaSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == IDC_NQ_AREA_ENABLE && HIWORD(wParam) == BN_CLICKED) {
    UpdateControls();
    return TRUE;
  }
  return CWizardPage::OnCommand(wParam, lParam);
}

void CWPAreaSelectDlg::UpdateControls()
{
  // The box can be ticked only when there are candidates, but a ticked box stays usable without
  // them, so that a loaded query's filter can still be switched off.
  const bool enabled = IsDlgButtonChecked(IDC_NQ_AREA_ENABLE) != 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_AREA_LIST), enabled);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_AREA_ENABLE), enabled || !m_candidates.empty());
}

} // namespace nimq_ext
