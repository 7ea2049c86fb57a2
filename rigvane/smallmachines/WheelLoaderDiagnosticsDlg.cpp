/*
 * Shows live wheel loader values in a diagnostics tab. Opening the dialog sets the label texts,
 * starts a timer and does a first refresh, which each message of that timer repeats. A refresh
 * copies the bearing and three points from the loader into the edit members, and UpdateData
 * carries them through DoDataExchange to the controls. Destroying the window stops the timer.
 */
#include "rigvane/smallmachines/WheelLoaderDiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "rigvane/smallmachines/WheelLoader.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

namespace wheelloader_diagnostics {
namespace {

// The label controls and the strings they show.
struct Label {
  UINT control;
  UINT text;
};
constexpr Label kLabels[] = {
    {14512, 13732},                                 // "Orientation :"
    {14627, 13930}, {14634, 13930},                 // "Sensor pitch :"
    {14635, 13931}, {14640, 13931},                 // "Sensor roll :"
    {14201, 13711}, {14198, 13711}, {14257, 13711}, // "Northing :"
    {14199, 13379}, {14196, 13379}, {14255, 13379}, // "Easting :"
    {14200, 13385}, {14197, 13385}, {14256, 13385}, // "Elevation :"
};

} // namespace
} // namespace wheelloader_diagnostics

BEGIN_MESSAGE_MAP(CWheelLoaderDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWheelLoaderDiagnosticsDlg::CWheelLoaderDiagnosticsDlg(CWheelLoader* loader, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_loader(loader)
{
  m_bearing.m_value = GEO_UNSET;
  for (CVerticalAngleEdit& edit : m_attitude)
    edit.m_value = GEO_UNSET;
}

CWheelLoaderDiagnosticsDlg::~CWheelLoaderDiagnosticsDlg() = default;

std::wstring CWheelLoaderDiagnosticsDlg::TabName()
{
  CString name;
  // Without a loader the class's own string id is used; a text that is missing or empty falls back
  // to the type's identifier.
  if (!name.LoadString(m_loader ? m_loader->StringID() : CWheelLoader::kStringId) || name.IsEmpty())
    name = CWheelLoader::StaticIdentifier();
  return name.GetString();
}

void CWheelLoaderDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_BearingControl(pDX, kBearing, m_bearing);
  for (int i = 0; i < 6; ++i)
    DDX_VerticalAngleControl(pDX, static_cast<int>(kAttitudeFields[i]), m_attitude[i]);
  for (int p = 0; p < 3; ++p) {
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kPointFields[p][0]), m_horizontal[p][0]);
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kPointFields[p][1]), m_horizontal[p][1]);
    DDX_VerticalDistanceControl(pDX, static_cast<int>(kPointFields[p][2]), m_elevation[p]);
  }
}

BOOL CWheelLoaderDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (const auto& label : wheelloader_diagnostics::kLabels) {
    CString text;
    // A string that fails to load leaves the control with the text it already has.
    if (text.LoadString(label.text))
      SetDlgItemText(static_cast<int>(label.control), text);
  }
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  // Fills the fields at once instead of waiting 100 ms for the first timer message.
  Tick();
  return TRUE;
}

void CWheelLoaderDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CWheelLoaderDiagnosticsDlg::Tick()
{
  if (!m_loader)
    return;
  m_bearing.m_value = m_loader->Bearing();
  for (CVerticalAngleEdit& edit : m_attitude)
    edit.m_value = GEO_UNSET;
  CGeoPoint points[3];
  // The order of the arguments must match the rows of kPointFields. The points come in the
  // machine's body frame, not in grid coordinates.
  m_loader->GetPoints(points[0], points[1], points[2]);
  for (int p = 0; p < 3; ++p) {
    m_horizontal[p][0].m_value = points[p].Easting();
    m_horizontal[p][1].m_value = points[p].Northing();
    m_elevation[p].m_value = points[p].Elevation();
  }
  // Tick is public and may run before the window exists; the members are then updated without
  // touching a control.
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

void CWheelLoaderDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
