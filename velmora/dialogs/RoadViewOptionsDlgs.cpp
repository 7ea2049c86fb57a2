/*
 * Two property pages whose public members carry the options: data exchange moves them between the
 * members and the controls. Each change of a control is reported to the parent window at once, by
 * a message without details. The plan page also ties its interval edit to the station lines check
 * box, and the profile page checks its exaggeration before it lets go.
 */
#include "velmora/dialogs/RoadViewOptionsDlgs.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "zentha/GeoTypes.h"

#include <climits>

// ----- Plan view page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRoadPlanViewOptionsDlg, CPropertyPage)
ON_BN_CLICKED(IDC_RPO_STATION_LINES, &CRoadPlanViewOptionsDlg::OnStationLines)
ON_BN_CLICKED(IDC_RPO_FEATURE_LINES, &CRoadPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_RPO_TRANSITIONS, &CRoadPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_RPO_VERTICAL_TRANSITIONS, &CRoadPlanViewOptionsDlg::OnChanged)
ON_EN_CHANGE(IDC_RPO_STATION_INTERVAL, &CRoadPlanViewOptionsDlg::OnChanged)
END_MESSAGE_MAP()

CRoadPlanViewOptionsDlg::CRoadPlanViewOptionsDlg(CQuantityUnits* units)
    : CPropertyPage(IDD_ROAD_PLAN_VIEW_OPTIONS), m_units(units ? units : CQuantityUnits::Instance())
{
  // Leaves the interval empty unless the opener sets one.
  m_stationInterval.m_value = GEO_UNSET;
}

CRoadPlanViewOptionsDlg::~CRoadPlanViewOptionsDlg() = default;

void CRoadPlanViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_RPO_FEATURE_LINES, m_showFeatureLines);
  DDX_Check(pDX, IDC_RPO_TRANSITIONS, m_showTransitions);
  DDX_Check(pDX, IDC_RPO_STATION_LINES, m_showStationLines);
  DDX_Check(pDX, IDC_RPO_VERTICAL_TRANSITIONS, m_showVerticalTransitions);
  DDX_HorizontalDistanceControl(pDX, IDC_RPO_STATION_INTERVAL, m_stationInterval);
}

BOOL CRoadPlanViewOptionsDlg::OnInitDialog()
{
  // The units go in before the base call, which runs the data exchange and so shows the interval,
  // held in metres, in those units.
  m_stationInterval.SetUnits(m_units);
  CPropertyPage::OnInitDialog();
  // Enabling waits for the base call, since the exchange attaches the edit to its window.
  m_stationInterval.EnableWindow(m_showStationLines != 0);
  return TRUE;
}

void CRoadPlanViewOptionsDlg::OnStationLines()
{
  // Reads the new check state into m_showStationLines first; without it the edit would follow the
  // state from before the click.
  UpdateData(TRUE);
  m_stationInterval.EnableWindow(m_showStationLines != 0);
  OnChanged();
}

void CRoadPlanViewOptionsDlg::OnChanged()
{
  // SendMessage returns only after the parent has handled the notice.
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_USER + 1, 0, 0);
}

// ----- Profile view page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRoadProfileViewOptionsDlg, CPropertyPage)
ON_BN_CLICKED(IDC_RFO_TRANSITIONS, &CRoadProfileViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_RFO_TRANSITION_LABELS, &CRoadProfileViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_RFO_TANGENTS, &CRoadProfileViewOptionsDlg::OnChanged)
ON_EN_CHANGE(IDC_RFO_EXAGGERATION, &CRoadProfileViewOptionsDlg::OnChanged)
END_MESSAGE_MAP()

CRoadProfileViewOptionsDlg::CRoadProfileViewOptionsDlg() : CPropertyPage(IDD_ROAD_PROFILE_VIEW_OPTIONS)
{
  m_exaggeration.m_value = INT_MAX;
}

CRoadProfileViewOptionsDlg::~CRoadProfileViewOptionsDlg() = default;

void CRoadProfileViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_RFO_TRANSITIONS, m_showTransitions);
  DDX_Check(pDX, IDC_RFO_TRANSITION_LABELS, m_showTransitionLabels);
  DDX_Check(pDX, IDC_RFO_TANGENTS, m_showTangents);
  DDX_IntegerControl(pDX, IDC_RFO_EXAGGERATION, m_exaggeration);
}

void CRoadProfileViewOptionsDlg::OnChanged()
{
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_USER + 1, 0, 0);
}

BOOL CRoadProfileViewOptionsDlg::OnKillActive()
{
  // Runs when the user leaves the page or presses OK; FALSE keeps the page active, so a refused
  // value cannot leave the sheet that way.
  if (!UpdateData(TRUE))
    return FALSE;
  // Empty reads as INT_MAX, outside the range too.
  const int factor = m_exaggeration.m_value;
  // Both ends are allowed: 1 and 100 pass, 0 and 101 are refused.
  if (factor < 1 || factor > 100) {
    AfxMessageBox(velmora::ResourceString(IDS_RFO_EXAGGERATION_RANGE), MB_OK | MB_ICONSTOP);
    m_exaggeration.SetFocus();
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}
