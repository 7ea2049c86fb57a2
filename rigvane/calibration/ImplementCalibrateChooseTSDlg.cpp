/*
 * Lets the operator pick the total station for a calibration and, when m_useNames is set,
 * reflectorless or prism measuring. The constructor indexes the given stations by name, and
 * OnInitDialog fills the station combo from that index with names or channels. The choices reach
 * the sheet by two routes: OnWizardNext stores the station, OnKillActive the mode. m_useNames must
 * be settled before the dialog is initialised, because Chosen reads the same flag to interpret the
 * rows.
 */
#include "rigvane/calibration/ImplementCalibrateChooseTSDlg.h"

#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"

BEGIN_MESSAGE_MAP(CImplementCalibrateChooseTSDlg, CWizardPage)
END_MESSAGE_MAP()

CImplementCalibrateChooseTSDlg::CImplementCalibrateChooseTSDlg(const std::vector<CTotalStation*>& stations,
                                                               const CString& currentName, int pageIndex)
    : CWizardPage(implcal_ids::kChooseStationPage, nullptr), m_currentName(currentName),
      m_pageIndex(pageIndex)
{
  // Null entries are dropped, so the later loops use the pointers unchecked. Stations with the
  // same name share one key, and the later in the vector replaces the earlier. The page does not
  // delete them, so they must outlive it.
  for (CTotalStation* station : stations)
    if (station)
      m_stations[std::wstring(station->Name().GetString())] = station;
}

CImplementCalibrateChooseTSDlg::~CImplementCalibrateChooseTSDlg() = default;

void CImplementCalibrateChooseTSDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, implcal_ids::kStationCombo, m_stationCombo);
  DDX_V21ComboControl(pDX, implcal_ids::kModeCombo, m_modeCombo);
}

BOOL CImplementCalibrateChooseTSDlg::OnInitDialog()
{
  m_stationCombo.SetUnits(CQuantityUnits::Instance());
  m_modeCombo.SetUnits(CQuantityUnits::Instance());
  CWizardPage::OnInitDialog();
  SetDlgItemText(implcal_ids::kInstruction,
                 L"Choose the channel of the totalstation you wish to use to measure "
                 L"all calibration points with and press Next.");
  implcal::SetSheetTitle(m_sheet, L"Select TotalStation");
  if (m_useNames) {
    SetDlgItemText(implcal_ids::kStationLabel, L"Name:");
    SetDlgItemText(implcal_ids::kModeLabel, L"Mode");
    m_modeCombo.AddString(L"Reflectorless", 0, 0);
    m_modeCombo.AddString(L"Prism", 0, 0);
    m_modeCombo.SetCurSel(1);
    // Without a match for m_currentName row 0 stays selected. With stations A, B, C and current
    // name B, index is 1 at the match, so row 1 is selected.
    int selected = 0, index = 0;
    for (const auto& [name, station] : m_stations) {
      m_stationCombo.AddString(name.c_str(), 0, 0);
      if (name == m_currentName.GetString())
        selected = index;
      ++index;
    }
    m_stationCombo.SetCurSel(selected);
  } else {
    SetDlgItemText(implcal_ids::kStationLabel, L"Channel:");
    if (CWnd* label = GetDlgItem(implcal_ids::kModeLabel))
      label->ShowWindow(SW_HIDE);
    m_modeCombo.ShowWindow(SW_HIDE);
    for (const auto& [name, station] : m_stations) {
      CString channel;
      channel.Format(L"%d", station->Channel());
      m_stationCombo.AddString(channel, 0, static_cast<DWORD>(station->Channel()));
    }
    m_stationCombo.SetCurSel(0);
  }
  return TRUE;
}

BOOL CImplementCalibrateChooseTSDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_sheet, PSWIZB_BACK | PSWIZB_NEXT);
  // The sheet's stored mode replaces the Prism default from initialisation, so returning to the
  // page shows the earlier choice.
  if (m_useNames && m_sheet)
    m_modeCombo.SetCurSel(m_sheet->m_reflectorless ? 0 : 1);
  return CWizardPage::OnSetActive();
}

BOOL CImplementCalibrateChooseTSDlg::OnKillActive()
{
  // Row 0 is Reflectorless; Prism or no selection stores false.
  if (m_sheet)
    m_sheet->m_reflectorless = m_modeCombo.GetCurSel() == 0;
  return CWizardPage::OnKillActive();
}

CTotalStation* CImplementCalibrateChooseTSDlg::Chosen()
{
  const int selection = m_stationCombo.GetCurSel();
  if (selection < 0)
    return nullptr;
  if (m_useNames) {
    CString text;
    m_stationCombo.GetLBText(selection, text);
    const auto found = m_stations.find(std::wstring(text.GetString()));
    return found == m_stations.end() ? nullptr : found->second;
  }
  // Of two instruments on one channel the first by name.
  const int channel = static_cast<int>(m_stationCombo.GetItemData(selection));
  // Stations A and B both on channel 3 give two rows reading 3, and either row yields A.
  for (const auto& [name, station] : m_stations)
    if (station->Channel() == channel)
      return station;
  return nullptr;
}

LRESULT CImplementCalibrateChooseTSDlg::OnWizardBack()
{
  return implcal::GoBack(m_sheet, m_pageIndex);
}

LRESULT CImplementCalibrateChooseTSDlg::OnWizardNext()
{
  if (!m_sheet)
    return 0;
  // A null from Chosen keeps the sheet's earlier station, and GoNext is still called.
  if (CTotalStation* station = Chosen())
    m_sheet->m_totalStation = station;
  return implcal::GoNext(m_sheet, m_pageIndex);
}
