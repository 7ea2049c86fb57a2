#include "velmora/dialogs/ProductionQueryPropertiesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/ProductionQueryResource.h"

#include <cmath>
#include <cwchar>

CProductionQueryPropertiesDlg::CProductionQueryPropertiesDlg(LPCTSTR caption)
    : CPropertySheet(caption, nullptr, 0), m_queryPage(&m_query), m_dataPage(&m_query)
{
  AddPage(&m_queryPage);
  AddPage(&m_dataPage);
}

CProductionQueryPropertiesDlg::~CProductionQueryPropertiesDlg() = default;

INT_PTR CProductionQueryPropertiesDlg::DoModal()
{
  m_queryPage.m_currentGrid = m_currentGrid;
  return CPropertySheet::DoModal();
}

BOOL CProductionQueryPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (CPropertySheet::OnCommand(wParam, lParam))
    return TRUE;
  const HWND control = reinterpret_cast<HWND>(lParam);
  if (!control || HIWORD(wParam) != BN_CLICKED)
    return FALSE;
  const UINT kind = static_cast<UINT>(::GetWindowLongW(control, GWL_STYLE)) & 0x0F;
  if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_USERBUTTON && kind != BS_OWNERDRAW)
    return FALSE;
  switch (LOWORD(wParam)) {
  case IDOK:
    if (ValidateAndApply())
      EndDialog(IDOK);
    return TRUE;
  case ID_APPLY_NOW:
    return TRUE;
  case IDCANCEL:
    EndDialog(IDCANCEL);
    return TRUE;
  default:
    return FALSE;
  }
}

bool CProductionQueryPropertiesDlg::ValidateAndApply()
{
  CQueryAction copy;
  copy.CopyFrom(m_query);

  if (m_queryPage.m_initialised && m_queryPage.m_hWnd) {
    // A value that does not convert is refused by the exchange itself.
    if (!m_queryPage.UpdateData(TRUE))
      return false;
    copy.m_gridNames.clear();
    POSITION position = m_queryPage.m_gridList.GetFirstSelectedItemPosition();
    if (!position) {
      AfxMessageBox(velmora::ResourceString(IDS_PQ_SELECT_GRID), MB_OK);
      return false;
    }
    while (position) {
      const int row = m_queryPage.m_gridList.GetNextSelectedItem(position);
      copy.m_gridNames.push_back(m_queryPage.m_gridList.GetItemText(row, 0));
    }
    copy.m_workDirectory = m_queryPage.m_workDirectory;
    copy.m_dataSource = m_queryPage.m_dataSource;
    SYSTEMTIME start{};
    if (m_queryPage.m_startTime.GetTime(&start) == GDT_VALID)
      copy.m_startTime = start;
    copy.m_timeInterval = m_queryPage.m_timeInterval;
    copy.m_timeLength = m_queryPage.m_timePeriod;
    copy.UpdateEndTime();
    // The page shows the tolerance and the swell to two decimals; a text still as the page
    // showed it keeps the query's own value, so OK does not round what the user left alone.
    wchar_t shownTolerance[64] = {};
    CQuantityUnits::Instance()->FormatHDistance(m_query.m_rehandleTolerance, 2, shownTolerance, 64);
    if (m_queryPage.m_rehandleTolerance != shownTolerance)
      copy.m_rehandleTolerance = CQuantityUnits::Instance()->ParseDistance(m_queryPage.m_rehandleTolerance);
    CString shownSwell;
    shownSwell.Format(velmora::ResourceString(IDS_PQ_SWELL_FORMAT), m_query.m_swellFactor);
    if (!std::isfinite(m_query.m_swellFactor) || m_queryPage.m_swellFactor != shownSwell) {
      // A swell without a number is 0; so is what the C library reads as no finite number ("nan",
      // "inf", beyond a double), which would go on into the record and the profile.
      const double swell = std::wcstod(static_cast<LPCWSTR>(m_queryPage.m_swellFactor), nullptr);
      copy.m_swellFactor = std::isfinite(swell) ? swell : 0.0;
    }
    copy.m_recalculateTravel = m_queryPage.m_recalculateTravel;
    copy.m_useGridNameAsDirectory = m_queryPage.m_useGridNameAsDirectory != FALSE;
    copy.m_updateStartModel = m_queryPage.m_updateStartModel != FALSE;
    copy.m_updateStartDate = m_queryPage.m_updateStartDate != FALSE;
    copy.m_createReports = m_queryPage.m_createReports != FALSE;
  }

  if (m_dataPage.m_initialised && m_dataPage.m_hWnd) {
    if (!m_dataPage.UpdateData(TRUE))
      return false;
    copy.m_positionLogsDirectory = m_dataPage.m_positionLogsDirectory;
    copy.m_dbServer = m_dataPage.m_server;
    copy.m_windowsAuthentication = m_dataPage.m_authentication == 0;
    copy.m_dbLogin = m_dataPage.m_login;
    copy.m_dbPassword = m_dataPage.m_password;
    copy.m_dbDatabase = m_dataPage.m_database;
  }

  // An empty tolerance is a missing value, refused like a negative one.
  if (copy.m_timeInterval < 1 || copy.m_timeLength < 1 ||
      velmora::dialogs::IsRefusedValue(copy.m_rehandleTolerance, false)) {
    velmora::dialogs::RefuseNullValue();
    return false;
  }
  if (copy.m_dataSource == CQueryAction::kDatabase && (copy.m_dbServer.IsEmpty() || copy.m_dbDatabase.IsEmpty())) {
    AfxMessageBox(velmora::ResourceString(IDS_PQ_COMPLETE_DATABASE), MB_OK | MB_ICONSTOP);
    return false;
  }
  m_query.CopyFrom(copy);
  m_query.SaveSettings();
  return true;
}
