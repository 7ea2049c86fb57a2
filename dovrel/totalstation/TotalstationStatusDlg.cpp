/*
 * Fills the total station's position page once, when the dialog opens, from the angles, distance
 * and target the station holds at that moment. Later measurements do not refresh it. A null
 * station is accepted: the values then stay GEO_UNSET and no status text is set. Tab changes hide
 * and show the page's controls, and the station is told to detach when the window goes.
 */
#include "dovrel/totalstation/TotalstationStatusDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"

namespace {

constexpr UINT kPositionTab = 15648;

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

// The connection is tested first, so a station that is still tracking but has lost its link reads
// as not connected.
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
  DDX_Control(pDX, kStatus, m_status);
  Exchange(pDX);
  DDX_CoordinateControl(pDX, kCoordinate, m_coordinate);
}

BOOL CTotalstationStatusDlg::OnInitDialog()
{
  // The base call comes first because it runs DoDataExchange, which attaches m_status and m_tabs
  // to their windows; the calls below need them attached.
  CSensorStatusDlg::OnInitDialog();
  SetLabels(*this);
  SetOKCancelButtons(kOk, kCancel);
  InitialiseCoordinate(m_coordinate, &m_target);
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
  ShowHVD(hvd);
}

void CTotalstationStatusDlg::LoadTarget()
{
  // Starts as unset so that a dialog without a station shows no position instead of a point at
  // zero.
  geo_nee target{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (m_station)
    target = ImplementTarget(*m_station, m_implement);
  m_target.SetGrid(target);
  m_coordinate.Refresh();
}

// The coordinate edit is not in kPositionControls, so this leaves it as it is. Controls absent
// from the dialog template are skipped.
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
  // Zero lets the tab change go ahead; a nonzero result would block it.
  if (result)
    *result = 0;
}

void CTotalstationStatusDlg::OnSelchangeTab(NMHDR*, LRESULT* result)
{
  // By now the tab control has its new selection, so the page hidden in OnSelchangingTab comes
  // back just for tab 0.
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
  // Marks the whole client area as painted. Without it, or a paint DC, Windows would keep sending
  // WM_PAINT.
  ValidateRect(nullptr);
}
