/*
 * Asks how a road is to be sampled for a TIN: by which method and distance, and over the entire
 * road or between two stations. DoDataExchange moves the values between the controls and the
 * members. A click on a radio button reads the controls back and then enables the fields that
 * belong to the choice. OnOK checks just those fields and closes the dialog once they pass,
 * leaving the answers in the members.
 */
#include "velmora/dialogs/TINFromRoadDlg.h"

#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "zentha/GeoTypes.h"

namespace {

// A distance the sampling needs: set and above 0.
bool IsUsableDistance(double value)
{
  // GEO_UNSET is itself above 0, so the second test alone would let an empty field through.
  return value != GEO_UNSET && value > 0.0;
}

} // namespace

// The buttons of a group share one handler, which reads the choice back from the controls.
BEGIN_MESSAGE_MAP(CTINFromRoadDlg, CDialog)
ON_BN_CLICKED(IDC_TR_REGULAR_INTERVAL, &CTINFromRoadDlg::OnMethod)
ON_BN_CLICKED(IDC_TR_WHERE_NECESSARY, &CTINFromRoadDlg::OnMethod)
ON_BN_CLICKED(IDC_TR_ENTIRE_ROAD, &CTINFromRoadDlg::OnExtents)
ON_BN_CLICKED(IDC_TR_BETWEEN_STATIONS, &CTINFromRoadDlg::OnExtents)
END_MESSAGE_MAP()

CTINFromRoadDlg::CTINFromRoadDlg(CQuantityUnits* units, CWnd* parent)
    : CDialog(IDD_TIN_FROM_ROAD, parent), m_units(units)
{
  m_interval.m_value = GEO_UNSET;
  m_separation.m_value = GEO_UNSET;
  m_startStation.m_value = GEO_UNSET;
  m_endStation.m_value = GEO_UNSET;
}

CTINFromRoadDlg::~CTINFromRoadDlg() = default;

void CTINFromRoadDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TR_INTERVAL_LABEL, m_intervalLabel);
  DDX_Control(pDX, IDC_TR_SEPARATION_LABEL, m_separationLabel);
  DDX_Control(pDX, IDC_TR_START_LABEL, m_startLabel);
  DDX_Control(pDX, IDC_TR_END_LABEL, m_endLabel);
  DDX_HorizontalDistanceControl(pDX, IDC_TR_INTERVAL, m_interval);
  DDX_HorizontalDistanceControl(pDX, IDC_TR_SEPARATION, m_separation);
  DDX_StationingControl(pDX, IDC_TR_START_STATION, m_startStation);
  DDX_StationingControl(pDX, IDC_TR_END_STATION, m_endStation);
  // Given the first button of a group, DDX_Radio stores the position of the checked one: 0 for the
  // first, 1 for the second, -1 for none.
  DDX_Radio(pDX, IDC_TR_REGULAR_INTERVAL, m_method);
  DDX_Radio(pDX, IDC_TR_ENTIRE_ROAD, m_extents);
}

BOOL CTINFromRoadDlg::OnInitDialog()
{
  // Units are set before the base call, which runs the data exchange that puts the values into the
  // controls.
  m_interval.SetUnits(m_units);
  m_separation.SetUnits(m_units);
  m_startStation.SetUnits(m_units);
  m_endStation.SetUnits(m_units);
  CDialog::OnInitDialog();
  // Has to follow the base call, which attaches the label members to their windows.
  ApplyMethodState();
  ApplyExtentsState();
  return TRUE;
}

void CTINFromRoadDlg::ApplyMethodState()
{
  const bool regular = m_method == 0;
  m_intervalLabel.EnableWindow(regular);
  m_interval.EnableWindow(regular);
  // Tested against 1 and not as the opposite of `regular`, so with no method chosen both distances
  // are disabled.
  m_separationLabel.EnableWindow(m_method == 1);
  m_separation.EnableWindow(m_method == 1);
}

void CTINFromRoadDlg::ApplyExtentsState()
{
  const bool between = m_extents == 1;
  m_startLabel.EnableWindow(between);
  m_startStation.EnableWindow(between);
  m_endLabel.EnableWindow(between);
  m_endStation.EnableWindow(between);
}

void CTINFromRoadDlg::OnMethod()
{
  // Reads the new choice into m_method first; without it the fields would follow the previous one.
  UpdateData(TRUE);
  ApplyMethodState();
}

void CTINFromRoadDlg::OnExtents()
{
  UpdateData(TRUE);
  ApplyExtentsState();
}

void CTINFromRoadDlg::OnOK()
{
  // A field that cannot be read ends the attempt here and the dialog stays open.
  if (!UpdateData(TRUE))
    return;
  // Only the chosen method's distance is checked; the other one is handed back as it stands.
  const bool refused = (m_method == 0 && !IsUsableDistance(m_interval.m_value)) ||
                       (m_method == 1 && !IsUsableDistance(m_separation.m_value)) ||
                       // An empty end station holds GEO_UNSET, which is above 0: it passes and
                       // reaches the generator unset, which then runs to the road's own end.
                       (m_extents == 1 && (m_startStation.m_value == GEO_UNSET || !(m_endStation.m_value > 0.0)));
  // Returning without the base OnOK keeps the dialog open for another try.
  if (refused) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  CDialog::OnOK();
}
