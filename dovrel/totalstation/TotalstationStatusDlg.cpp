#include "dovrel/totalstation/TotalstationStatusDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"

namespace {

constexpr UINT kPositionTab = 15648;
constexpr UINT kNorthingText = 15348;
constexpr UINT kEastingText = 15337;
constexpr UINT kElevationText = 15338;
constexpr UINT kHzText = 15381;
constexpr UINT kVText = 16015;
constexpr UINT kSdText = 15743;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The controls of the Position page.
constexpr UINT kPositionControls[] = {
    CTotalstationStatusDlg::kNorthingLabel,   CTotalstationStatusDlg::kNorthing,
    CTotalstationStatusDlg::kEastingLabel,    CTotalstationStatusDlg::kEasting,
    CTotalstationStatusDlg::kElevationLabel,  CTotalstationStatusDlg::kElevation,
    CTotalstationStatusDlg::kHorizontalLabel, CTotalstationStatusDlg::kHorizontalAngle,
    CTotalstationStatusDlg::kVerticalLabel,   CTotalstationStatusDlg::kVerticalAngle,
    CTotalstationStatusDlg::kSlopeLabel,      CTotalstationStatusDlg::kSlopeDistance,
    CTotalstationStatusDlg::kStatus,
};

} // namespace

BEGIN_MESSAGE_MAP(CTotalstationStatusDlg, CSensorStatusDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_BN_CLICKED(CTotalstationStatusDlg::kOk, &CTotalstationStatusDlg::OnOK)
ON_BN_CLICKED(CTotalstationStatusDlg::kCancel, &CTotalstationStatusDlg::OnCancel)
ON_NOTIFY(TCN_SELCHANGING, CTotalstationStatusDlg::kTabs, &CTotalstationStatusDlg::OnSelchangingTab)
ON_NOTIFY(TCN_SELCHANGE, CTotalstationStatusDlg::kTabs, &CTotalstationStatusDlg::OnSelchangeTab)
END_MESSAGE_MAP()

CTotalstationStatusDlg::CTotalstationStatusDlg(CTotalStation* station, CImplement* implement, CWnd* parent, int)
    : CSensorStatusDlg(implement, IDD, parent, 0), m_station(station)
{
}

CTotalstationStatusDlg::~CTotalstationStatusDlg() = default;

CString CTotalstationStatusDlg::InfoButtonString()
{
  return Text(kInfoButtonText);
}

UINT CTotalstationStatusDlg::StatusTextID(CTotalStation& station)
{
  if (!station.CommsConnected())
    return tsstrings::kNotConnected;
  return station.FastPositioningActive() ? tsstrings::kTrackingOK : tsstrings::kConnected;
}

void CTotalstationStatusDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorStatusDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
  DDX_Control(pDX, kNorthingLabel, m_northingLabel);
  DDX_Control(pDX, kEastingLabel, m_eastingLabel);
  DDX_Control(pDX, kElevationLabel, m_elevationLabel);
  DDX_Control(pDX, kStatus, m_status);
  DDX_HorizontalDistanceControl(pDX, kNorthing, m_northing);
  DDX_HorizontalDistanceControl(pDX, kEasting, m_easting);
  DDX_VerticalDistanceControl(pDX, kElevation, m_elevation);
  DDX_BearingControl(pDX, kHorizontalAngle, m_horizontal);
  DDX_VerticalAngleControl(pDX, kVerticalAngle, m_vertical);
  DDX_HorizontalDistanceControl(pDX, kSlopeDistance, m_slope);
  DDX_CoordinateControl(pDX, kCoordinate, m_coordinate);
}

BOOL CTotalstationStatusDlg::OnInitDialog()
{
  CSensorStatusDlg::OnInitDialog();
  SetDlgItemText(kNorthingLabel, Text(kNorthingText));
  SetDlgItemText(kEastingLabel, Text(kEastingText));
  SetDlgItemText(kElevationLabel, Text(kElevationText));
  SetDlgItemText(kHorizontalLabel, Text(kHzText));
  SetDlgItemText(kVerticalLabel, Text(kVText));
  SetDlgItemText(kSlopeLabel, Text(kSdText));
  SetOKCancelButtons(kOk, kCancel);
  m_coordinate.Initialise(&m_target, &m_northing, &m_easting, &m_elevation, &m_northingLabel, &m_eastingLabel,
                          &m_elevationLabel, CQuantityUnits::Instance(), false, 0, coordedit_Words);
  if (m_station)
    m_status.SetWindowText(Text(StatusTextID(*m_station)));
  m_tabs.InsertItem(0, Text(kPositionTab));
  LoadHVD();
  LoadTarget();
  ShowPosition(true);
  return TRUE;
}

void CTotalstationStatusDlg::LoadHVD()
{
  geo_hvd hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (m_station)
    m_station->GetTargetHVD(&hvd);
  m_horizontal.m_value = hvd.h;
  m_vertical.m_value = hvd.v;
  m_slope.m_value = hvd.d;
  m_horizontal.Refresh();
  m_vertical.Refresh();
  m_slope.Refresh();
}

void CTotalstationStatusDlg::LoadTarget()
{
  geo_nee target{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (m_station)
    m_station->GetTargetNEZ(&target);
  // The prism stands above the implement's point of interest by the implement's sensor offset,
  // so the point of interest lies that much below the measured one. A reflectorless measurement
  // is taken on the point itself, and an elevation not measured yet stays unset.
  if (m_station && m_implement && !m_station->ReflectorlessMode() && target.elev != GEO_UNSET)
    target.elev -= m_implement->SensorOffsetAbove();
  m_target.SetGrid(target);
  m_coordinate.Refresh();
}

void CTotalstationStatusDlg::ShowPosition(bool show)
{
  for (UINT id : kPositionControls)
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTotalstationStatusDlg::OnOK()
{
  UpdateData(TRUE);
  m_saved = true;
  CSensorStatusDlg::OnOK();
}

void CTotalstationStatusDlg::OnCancel()
{
  CSensorStatusDlg::OnCancel();
}

void CTotalstationStatusDlg::OnSelchangingTab(NMHDR*, LRESULT* result)
{
  ShowPosition(false);
  if (result)
    *result = 0;
}

void CTotalstationStatusDlg::OnSelchangeTab(NMHDR*, LRESULT* result)
{
  ShowPosition(m_tabs.GetCurSel() == 0);
  if (result)
    *result = 0;
}

void CTotalstationStatusDlg::OnDestroy()
{
  if (m_station)
    m_station->Detach(this);
  CSensorStatusDlg::OnDestroy();
}

void CTotalstationStatusDlg::OnPaint()
{
  ValidateRect(nullptr);
}
