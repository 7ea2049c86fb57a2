#include "rigvane/trenchers/TrencherDiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "rigvane/trenchers/Trencher.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

namespace trencher_diagnostics {
namespace {

// The label controls and the strings they show.
struct Label {
  UINT control;
  UINT text;
};
constexpr Label kLabels[] = {
    {14512, 13732},                                 // "Orientation :"
    {14518, 13752},                                 // "Pitch :"
    {14600, 13867},                                 // "Roll :"
    {14627, 13930},                                 // "Sensor pitch :"
    {14635, 13931},                                 // "Sensor roll :"
    {14201, 13711}, {14198, 13711}, {14257, 13711}, // "Northing :"
    {14199, 13379}, {14196, 13379}, {14255, 13379}, // "Easting :"
    {14200, 13385}, {14197, 13385}, {14256, 13385}, // "Elevation :"
};

} // namespace
} // namespace trencher_diagnostics

BEGIN_MESSAGE_MAP(CTrencherDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CTrencherDiagnosticsDlg::kCrossTrackOnly, &CTrencherDiagnosticsDlg::OnCrossTrackOnly)
END_MESSAGE_MAP()

CTrencherDiagnosticsDlg::CTrencherDiagnosticsDlg(CTrencher* trencher, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_trencher(trencher)
{
  for (CAngleEdit* edit : {static_cast<CAngleEdit*>(&m_bearing), static_cast<CAngleEdit*>(&m_pitch),
                           static_cast<CAngleEdit*>(&m_roll), static_cast<CAngleEdit*>(&m_sensorPitch),
                           static_cast<CAngleEdit*>(&m_sensorRoll)})
    edit->m_value = GEO_UNSET;
}

CTrencherDiagnosticsDlg::~CTrencherDiagnosticsDlg() = default;

std::wstring CTrencherDiagnosticsDlg::TabName()
{
  CString name;
  if (!name.LoadString(m_trencher ? m_trencher->StringID() : CTrencher::kStringId) || name.IsEmpty())
    name = L"Trencher";
  return name.GetString();
}

void CTrencherDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_BearingControl(pDX, kBearing, m_bearing);
  DDX_VerticalAngleControl(pDX, kPitch, m_pitch);
  DDX_VerticalAngleControl(pDX, kRoll, m_roll);
  DDX_VerticalAngleControl(pDX, kSensorPitch, m_sensorPitch);
  DDX_VerticalAngleControl(pDX, kSensorRoll, m_sensorRoll);
  DDX_HorizontalDistanceControl(pDX, kPivotEasting, m_pivotEasting);
  DDX_VerticalDistanceControl(pDX, kPivotElevation, m_pivotElevation);
  DDX_HorizontalDistanceControl(pDX, kPivotNorthing, m_pivotNorthing);
  DDX_HorizontalDistanceControl(pDX, kAttachEasting, m_attachEasting);
  DDX_VerticalDistanceControl(pDX, kAttachElevation, m_attachElevation);
  DDX_HorizontalDistanceControl(pDX, kAttachNorthing, m_attachNorthing);
  DDX_HorizontalDistanceControl(pDX, kContactEasting, m_contactEasting);
  DDX_VerticalDistanceControl(pDX, kContactElevation, m_contactElevation);
  DDX_HorizontalDistanceControl(pDX, kContactNorthing, m_contactNorthing);
  DDX_Control(pDX, kCrossTrackOnly, m_crossTrackOnly);
}

BOOL CTrencherDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (const auto& label : trencher_diagnostics::kLabels) {
    CString text;
    if (text.LoadString(label.text))
      SetDlgItemText(static_cast<int>(label.control), text);
  }
  if (m_trencher)
    m_crossTrackOnly.SetCheck(m_trencher->InCrossTrackOnlyMode() ? BST_CHECKED : BST_UNCHECKED);
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Tick();
  return TRUE;
}

void CTrencherDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CTrencherDiagnosticsDlg::Tick()
{
  if (!m_trencher)
    return;
  double bearing = GEO_UNSET;
  CGeoPoint pivot, attach, contact;
  m_trencher->ReadArmPointsBetweenPasses(bearing, pivot, attach, contact);
  m_bearing.m_value = bearing;
  // The trencher's attitude is shown on its sensors' own pages: these stay blank.
  m_pitch.m_value = m_roll.m_value = m_sensorPitch.m_value = m_sensorRoll.m_value = GEO_UNSET;
  m_pivotNorthing.m_value = pivot.Northing();
  m_pivotEasting.m_value = pivot.Easting();
  m_pivotElevation.m_value = pivot.Elevation();
  m_attachNorthing.m_value = attach.Northing();
  m_attachEasting.m_value = attach.Easting();
  m_attachElevation.m_value = attach.Elevation();
  m_contactNorthing.m_value = contact.Northing();
  m_contactEasting.m_value = contact.Easting();
  m_contactElevation.m_value = contact.Elevation();
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

void CTrencherDiagnosticsDlg::OnCrossTrackOnly()
{
  if (m_trencher)
    m_trencher->SetCrossTrackOnlyMode(m_crossTrackOnly.GetCheck() == BST_CHECKED);
}

void CTrencherDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
