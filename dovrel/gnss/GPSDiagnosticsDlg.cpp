/*
 * Shows the receiver's position in three edits that hold kUnset until the first reading arrives.
 * OnInitDialog registers the window with the receiver, each PSM_NEW_POSITION_FAST message then
 * makes OnPositionUpdate pull the position and refresh the edits, and OnDestroy ends the
 * registration.
 */
#include "dovrel/gnss/GPSDiagnosticsDlg.h"

#include "dovrel/gnss/GPS.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {
constexpr double kUnset = 2e-308;
}

BEGIN_MESSAGE_MAP(CGPSDiagnosticsDlg, VU21TabDialog)
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CGPSDiagnosticsDlg::OnPositionUpdate)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSDiagnosticsDlg::CGPSDiagnosticsDlg(CGPS* gps, VU21GenericDlg* window) : VU21TabDialog(IDD, window), m_pGPS(gps)
{
  m_editLatitude.m_value = kUnset;
  m_editLongitude.m_value = kUnset;
  m_editHeight.m_value = kUnset;
}

CGPSDiagnosticsDlg::~CGPSDiagnosticsDlg() = default;

void CGPSDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_LatitudeControl(pDX, kLatitude, m_editLatitude);
  DDX_LongitudeControl(pDX, kLongitude, m_editLongitude);
  DDX_VerticalDistanceControl(pDX, kHeight, m_editHeight);
}

BOOL CGPSDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kLatitudeLabel, L"WGS84 latitude:");
  SetDlgItemText(kLongitudeLabel, L"WGS84 longitude:");
  SetDlgItemText(kHeightLabel, L"WGS84 height:");
  SetDlgItemText(kStatusGroup, L"Status");
  SetDlgItemText(kSettingsGroup, L"Settings");
  if (m_pGPS) {
    m_pGPS->Attach(this);
    m_attached = true;
  }
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CGPSDiagnosticsDlg::OnPositionUpdate(WPARAM, LPARAM)
{
  if (!m_pGPS || !m_pGPS->CommsConnected())
    return 0;
  // GetWGS84 can return without writing its argument, as the live simulator's does when it has no
  // position. Starting from kUnset gives the edits the marker then, not leftover stack values.
  geo_llh position{kUnset, kUnset, kUnset};
  m_pGPS->GetWGS84(position);
  m_editLatitude.m_value = position.lat;
  m_editLongitude.m_value = position.lon;
  m_editHeight.m_value = position.height;
  m_editLatitude.Refresh();
  m_editLongitude.Refresh();
  m_editHeight.Refresh();
  return 0;
}

void CGPSDiagnosticsDlg::OnDestroy()
{
  // Detaching comes before the base class's handling, and only if OnInitDialog got as far as
  // Attach.
  if (m_attached && m_pGPS)
    m_pGPS->Detach(this);
  m_attached = false;
  VU21TabDialog::OnDestroy();
}
