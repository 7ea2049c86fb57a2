/*
 * Shows a station's position, its current target and its horizontal smoothing on a diagnostics
 * tab. Opening the tab fills the fields and attaches it to the station; from then on the tracking
 * messages refresh or blank the target values. Focusing the smoothing field opens a keypad whose
 * result goes to the station. Destroying the window detaches it again. Without a station the tab
 * still opens, with unset values and a smoothing of 0.
 */
#include "dovrel/totalstation/KorvelmDiagnosticsDlg.h"

#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/NumericKeypad.h"
#include "platform/mfc/DataExchange.h"

#include <cmath>
#include <cwchar>
#include <numbers>

namespace {

// Stores one value in every edit given and redraws each before going on to the next, in argument
// order.
template <class... Edits> void Show(double value, Edits&... edits)
{
  ((edits.m_value = value, edits.Refresh()), ...);
}

} // namespace

BEGIN_MESSAGE_MAP(CKorvelmDiagnosticsDlg, VU21TabDialog)
ON_MESSAGE(PSM_TRACKING_GAINED, &CKorvelmDiagnosticsDlg::OnTrackingGained)
ON_MESSAGE(PSM_TRACKING_LOST, &CKorvelmDiagnosticsDlg::OnTrackingLost)
ON_EN_SETFOCUS(CKorvelmDiagnosticsDlg::kSmoothing, &CKorvelmDiagnosticsDlg::OnSmoothingFocus)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CKorvelmDiagnosticsDlg::CKorvelmDiagnosticsDlg(CKorvelmMC* station, VU21GenericDlg* parent)
    : VU21TabDialog(kTemplate, parent), m_station(station)
{
}

CKorvelmDiagnosticsDlg::~CKorvelmDiagnosticsDlg() = default;

std::wstring CKorvelmDiagnosticsDlg::TabName()
{
  return m_station ? m_station->Name().GetString() : std::wstring();
}

void CKorvelmDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, kNorth, m_north);
  DDX_HorizontalDistanceControl(pDX, kEast, m_east);
  DDX_VerticalDistanceControl(pDX, kElevation, m_elevation);
  DDX_VerticalDistanceControl(pDX, kHeight, m_height);
  DDX_BearingControl(pDX, kHorizontal, m_horizontal);
  DDX_VerticalAngleControl(pDX, kVertical, m_vertical);
  DDX_HorizontalDistanceControl(pDX, kSlope, m_slope);
  DDX_HorizontalDistanceControl(pDX, kHorizontalDistance, m_horizontalDistance);
  DDX_VerticalDistanceControl(pDX, kHeightDifference, m_heightDifference);
  DDX_HorizontalDistanceControl(pDX, kTargetNorth, m_targetNorth);
  DDX_HorizontalDistanceControl(pDX, kTargetEast, m_targetEast);
  DDX_VerticalDistanceControl(pDX, kTargetElevation, m_targetElevation);
}

BOOL CKorvelmDiagnosticsDlg::OnInitDialog()
{
  // Every field starts unset, so whatever is not read below shows as having no value instead of a
  // leftover number.
  for (double* value :
       {&m_north.m_value, &m_east.m_value, &m_elevation.m_value, &m_height.m_value, &m_horizontal.m_value,
        &m_vertical.m_value, &m_slope.m_value, &m_horizontalDistance.m_value, &m_heightDifference.m_value,
        &m_targetNorth.m_value, &m_targetEast.m_value, &m_targetElevation.m_value})
    *value = GEO_UNSET;
  // The station's coordinates and height are read only here, and only while connected; later
  // tracking messages don't refresh them.
  if (m_station && m_station->CommsConnected()) {
    geo_nee station;
    m_station->GetStation(station);
    m_north.m_value = station.north;
    m_east.m_value = station.east;
    m_elevation.m_value = station.elev;
    m_height.m_value = m_station->GetInstrumentHeight();
  }
  VU21TabDialog::OnInitDialog();
  if (m_station) {
    // Attached only after the base has initialised the dialog, so the controls exist before the
    // station is given this window.
    m_station->Attach(this);
    ShowTarget();
  }
  ShowSmoothing();
  return TRUE;
}

// Needs a non-null m_station; both callers test it first.
void CKorvelmDiagnosticsDlg::ShowTarget()
{
  // Preset to unset so that values the station does not fill in are recognised below.
  geo_hvd hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_station->GetTargetHVD(&hvd);
  m_horizontal.m_value = hvd.h;
  m_vertical.m_value = hvd.v;
  m_slope.m_value = hvd.d;
  if (hvd.d != GEO_UNSET && hvd.v != GEO_UNSET) {
    // The vertical angle counts from the zenith, so it is turned into an elevation above the
    // horizon first. With d = 100 and v = 60 degrees the elevation is 30 degrees, giving a
    // horizontal distance of 86.60 and a height difference of 50; v above 90 degrees makes the
    // height difference negative.
    const double elevation = std::numbers::pi / 2.0 - hvd.v;
    m_horizontalDistance.m_value = hvd.d * std::cos(elevation);
    m_heightDifference.m_value = hvd.d * std::sin(elevation);
  } else {
    // Without both slope distance and vertical angle nothing can be derived, and values from an
    // earlier target must not stay on show.
    m_horizontalDistance.m_value = GEO_UNSET;
    m_heightDifference.m_value = GEO_UNSET;
  }
  geo_nee target{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_station->GetTargetNEZ(&target);
  m_targetNorth.m_value = target.north;
  m_targetEast.m_value = target.east;
  m_targetElevation.m_value = target.elev;
  for (CQuantityEdit* edit : std::initializer_list<CQuantityEdit*>{
           &m_horizontal, &m_vertical, &m_slope, &m_horizontalDistance, &m_heightDifference, &m_targetNorth,
           &m_targetEast, &m_targetElevation})
    edit->Refresh();
}

void CKorvelmDiagnosticsDlg::ShowSmoothing()
{
  wchar_t text[16];
  // The longest int takes 11 characters, so 16 hold it with its terminator.
  std::swprintf(text, 16, L"%d", m_station ? m_station->getHorizontalSmoothing() : 0);
  SetDlgItemText(kSmoothing, text);
}

LRESULT CKorvelmDiagnosticsDlg::OnTrackingGained(WPARAM, LPARAM)
{
  if (m_station)
    ShowTarget();
  ShowSmoothing();
  return 0;
}

LRESULT CKorvelmDiagnosticsDlg::OnTrackingLost(WPARAM, LPARAM)
{
  // Blanks the measured and derived values; the target coordinates keep their last values.
  Show(GEO_UNSET, m_horizontal, m_vertical, m_slope, m_horizontalDistance, m_heightDifference);
  return 0;
}

// Leaves value untouched and returns false when the keypad is cancelled or its text is not wholly
// a number.
bool CKorvelmDiagnosticsDlg::AskSmoothing(int& value)
{
  CNumericKeypad keypad(this, 0.0, SW_HIDE, false, false, true);
  keypad.m_text.Format(L"%d", value);
  if (keypad.DoModal() != IDOK)
    return false;
  wchar_t* end = nullptr;
  const long typed = std::wcstol(keypad.m_text.GetString(), &end, 10);
  // The first test rejects text without digits, such as an empty entry; the second rejects
  // trailing characters, so "12x" fails instead of becoming 12.
  if (end == keypad.m_text.GetString() || *end != 0)
    return false;
  value = static_cast<int>(typed);
  return true;
}

void CKorvelmDiagnosticsDlg::OnSmoothingFocus()
{
  // Closing the keypad gives the focus back to the field, which raises this notification again;
  // m_asking stops that from opening a second keypad.
  if (m_asking || !m_station)
    return;
  m_asking = true;
  int value = m_station->getHorizontalSmoothing();
  if (AskSmoothing(value))
    m_station->setHorizontalSmoothing(value);
  // Reads the value back from the station, so the field shows what it holds, also after a cancel.
  ShowSmoothing();
  m_asking = false;
}

void CKorvelmDiagnosticsDlg::OnDestroy()
{
  // Detached before the base handles the destruction, so the station is told to let go while the
  // window still exists.
  if (m_station)
    m_station->Detach(this);
  VU21TabDialog::OnDestroy();
}
