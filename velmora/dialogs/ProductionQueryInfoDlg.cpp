/*
 * Fills the page's members from the query, shows them in the controls and keeps the work directory
 * and data source in step with the user's clicks. OnInitDialog loads the plain values first, lets
 * the base class bind the controls, then sets up those that need a window. The query is not
 * written here: edits stay in the page until the sheet collects them. List rows are made once,
 * from the entries AddCandidateGrid has stored by then, so those calls must come before the page
 * is first shown.
 */
#include "velmora/dialogs/ProductionQueryInfoDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3Surface.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/FolderDialog.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/resources/ProductionQueryResource.h"

// ----- The list without scroll bars ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListCtrlHiddenSB, CListCtrl)
  ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

void CListCtrlHiddenSB::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
  (void)bCalcValidRects;
  (void)lpncsp;
  DWORD remove = 0;
  switch (m_hiddenScrollBars) {
  case kHorizontal:
    remove = WS_HSCROLL;
    break;
  case kVertical:
    remove = WS_VSCROLL;
    break;
  case kBoth:
    remove = WS_HSCROLL | WS_VSCROLL;
    break;
  default:
    break;
  }
  // The style bits must go before Default() runs, because the standard calculation reserves room
  // for a bar whose style is set. kHorizontal is 0, so a zero setting hides a bar rather than
  // none.
  if (remove != 0)
    ModifyStyle(remove, 0);
  Default();
}

// ----- The page -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CProductionQueryInfoDlg, CPropertyPage)
  ON_BN_CLICKED(IDC_PQ_BROWSE, &CProductionQueryInfoDlg::OnBrowse)
  ON_BN_CLICKED(IDC_PQ_TRAJECTORY_FILE, &CProductionQueryInfoDlg::OnTrajectoryFile)
  ON_BN_CLICKED(IDC_PQ_POSITION_LOGS, &CProductionQueryInfoDlg::OnPositionLogs)
  ON_BN_CLICKED(IDC_PQ_DATABASE, &CProductionQueryInfoDlg::OnDatabase)
END_MESSAGE_MAP()

CProductionQueryInfoDlg::CProductionQueryInfoDlg(CQueryAction* query)
    : CPropertyPage(static_cast<UINT>(IDD_PRODUCTION_QUERY_INFO)), m_query(query)
{
}

CProductionQueryInfoDlg::~CProductionQueryInfoDlg()
{
  // An entry destroys the surface it still holds; the offered grids are the caller's.
  for (const std::unique_ptr<CQJ3Surface>& grid : m_grids)
    if (grid)
      grid->Set(nullptr, geosurf_None);
}

void CProductionQueryInfoDlg::AddCandidateGrid(std::unique_ptr<CQJ3Surface> grid)
{
  // A null entry is dropped, since OnInitDialog calls Name() on each one.
  if (grid)
    m_grids.push_back(std::move(grid));
}

CString CProductionQueryInfoDlg::WithTrailingBackslash(const CString& folder)
{
  CString path = folder;
  // The empty test comes first so that index -1 is not read. "D:\Jobs" becomes "D:\Jobs\", "D:\"
  // stays as it is, and an empty text becomes a lone backslash.
  if (path.IsEmpty() || path[path.GetLength() - 1] != L'\\')
    path += L'\\';
  return path;
}

void CProductionQueryInfoDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PQ_GRIDS, m_gridList);
  DDX_Control(pDX, IDC_PQ_START, m_startTime);
  DDX_Text(pDX, IDC_PQ_WORK_DIRECTORY, m_workDirectory);
  DDX_Text(pDX, IDC_PQ_INTERVAL, m_timeInterval);
  DDX_Text(pDX, IDC_PQ_PERIOD, m_timePeriod);
  // Tolerance and swell travel as text, so the exchange takes whatever is typed and the sheet
  // converts it; the int fields above are refused by the exchange itself when they hold no number.
  DDX_Text(pDX, IDC_PQ_TOLERANCE, m_rehandleTolerance);
  DDX_Text(pDX, IDC_PQ_SWELL, m_swellFactor);
  DDX_Check(pDX, IDC_PQ_GRID_NAME_DIRECTORY, m_useGridNameAsDirectory);
  DDX_Check(pDX, IDC_PQ_UPDATE_START_MODEL, m_updateStartModel);
  DDX_Check(pDX, IDC_PQ_UPDATE_START_DATE, m_updateStartDate);
  DDX_Check(pDX, IDC_PQ_CREATE_REPORTS, m_createReports);
}

BOOL CProductionQueryInfoDlg::OnInitDialog()
{
  CQueryAction& query = *m_query;
  m_workDirectory = query.m_workDirectory;
  m_dataSource = query.m_dataSource;
  m_timeInterval = query.m_timeInterval;
  m_timePeriod = query.m_timeLength;
  wchar_t tolerance[64] = {};
  // The sheet formats the query's tolerance again with the same two decimals and compares the
  // texts to see whether the user changed it, so both calls must stay alike. The swell format
  // below is paired in the same way.
  CQuantityUnits::Instance()->FormatHDistance(query.m_rehandleTolerance, 2, tolerance, 64);
  m_rehandleTolerance = tolerance;
  m_swellFactor.Format(velmora::ResourceString(IDS_PQ_SWELL_FORMAT), query.m_swellFactor);
  m_recalculateTravel = query.m_recalculateTravel;
  m_useGridNameAsDirectory = query.m_useGridNameAsDirectory ? TRUE : FALSE;
  m_updateStartModel = query.m_updateStartModel ? TRUE : FALSE;
  m_updateStartDate = query.m_updateStartDate ? TRUE : FALSE;
  m_createReports = query.m_createReports ? TRUE : FALSE;

  // Binds the controls and shows the values.
  CPropertyPage::OnInitDialog();
  // The date control has a window only after the exchange in the base call has bound it.
  SYSTEMTIME start = query.m_startTime;
  m_startTime.SetTime(&start);

  CRect client;
  m_gridList.GetClientRect(&client);
  m_gridList.InsertColumn(0, L"", LVCFMT_LEFT, client.Width());
  m_gridList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
  for (size_t i = 0; i < m_grids.size(); ++i)
    m_gridList.InsertItem(static_cast<int>(i), m_grids[i]->Name());
  // The default of -1, or an index past the grids offered, leaves no row selected.
  if (m_currentGrid >= 0 && m_currentGrid < m_gridList.GetItemCount()) {
    m_gridList.SetItemState(m_currentGrid, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_gridList.EnsureVisible(m_currentGrid, FALSE);
  }
  m_gridList.SetFocus();
  m_startTime.SetFormat(velmora::ResourceString(IDS_PQ_START_FORMAT));
  UpdateData(FALSE);
  SetDataSource(m_dataSource);
  // The sheet skips this page's values until this is set, because before that the members do not
  // hold the query's settings.
  m_initialised = true;
  return FALSE; // the focus is on the grid list
}

BOOL CProductionQueryInfoDlg::OnSetActive()
{
  const BOOL result = CPropertyPage::OnSetActive();
  m_gridList.SetFocus();
  return result;
}

void CProductionQueryInfoDlg::OnBrowse()
{
  CFolderDialog browser(this);
  LPITEMIDLIST chosen = browser.BrowseForFolder(velmora::ResourceString(IDS_QI_WORK_DIRECTORY), BIF_RETURNONLYFSDIRS);
  if (!chosen)
    return;
  const CString path = CFolderDialog::PathFromIdList(chosen);
  // Freed before the empty test so that both ways out release the list.
  CFolderDialog::FreeIdList(chosen);
  if (path.IsEmpty())
    return;
  m_workDirectory = WithTrailingBackslash(path);
  // Writes this one field; a full UpdateData(FALSE) would overwrite text typed elsewhere on the
  // page but not yet read.
  SetDlgItemText(IDC_PQ_WORK_DIRECTORY, m_workDirectory);
}

// Keeps the member and the three buttons together, as DoDataExchange does not cover the data
// source. A value outside 0 to 2 clears all three buttons.
void CProductionQueryInfoDlg::SetDataSource(int source)
{
  m_dataSource = source;
  CheckDlgButton(IDC_PQ_TRAJECTORY_FILE, source == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PQ_POSITION_LOGS, source == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PQ_DATABASE, source == 2 ? BST_CHECKED : BST_UNCHECKED);
}

void CProductionQueryInfoDlg::OnTrajectoryFile() { SetDataSource(0); }
void CProductionQueryInfoDlg::OnPositionLogs() { SetDataSource(1); }
void CProductionQueryInfoDlg::OnDatabase() { SetDataSource(2); }
