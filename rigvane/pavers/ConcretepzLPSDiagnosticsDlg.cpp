/*
 * Shows seven points, a bearing and two slopes of a concrete paver and refreshes them on a timer.
 * The constructor marks the fields unset, OnInitDialog writes the labels and starts the timer, and
 * each of its messages leads to Tick. Tick copies the paver's values into locals under the
 * event-processing lock, moves them into the edit members and calls UpdateData, which runs
 * DoDataExchange to put them on screen. OnDestroy stops the timer. The point order is shared: one
 * index selects a point's edit ids, its members and its place in the GetpzLPSPoints call.
 */
#include "rigvane/pavers/ConcretepzLPSDiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "rigvane/pavers/ConcretePaver.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

namespace concrete_pzlps_diagnostics {
namespace {

// Falls back when the resource is missing and also when it loads as an empty string, so a label is
// blank only if its fallback is.
CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

} // namespace
} // namespace concrete_pzlps_diagnostics

using namespace concrete_pzlps_diagnostics;

BEGIN_MESSAGE_MAP(CConcretepzLPSDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CConcretepzLPSDiagnosticsDlg::CConcretepzLPSDiagnosticsDlg(CConcretePaver* paver, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_paver(paver)
{
  for (auto& pair : m_grid)
    for (CHorizontalDistanceEdit& edit : pair)
      edit.m_value = GEO_UNSET;
  for (CVerticalDistanceEdit& edit : m_elevation)
    edit.m_value = GEO_UNSET;
  m_bearing.m_value = m_mainSlope.m_value = m_crossSlope.m_value = GEO_UNSET;
}

CConcretepzLPSDiagnosticsDlg::~CConcretepzLPSDiagnosticsDlg() = default;

std::wstring CConcretepzLPSDiagnosticsDlg::TabName()
{
  CString name;
  if (m_paver)
    name.LoadString(m_paver->StringID());
  // A paver without a name resource is shown by its identifier; without a paver the tab name is
  // just " pzLPS".
  if (name.IsEmpty() && m_paver)
    name = m_paver->Identifier();
  name += L" pzLPS";
  return name.GetString();
}

void CConcretepzLPSDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (std::size_t point = 0; point < kPoints; ++point) {
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kPointEdits[point][0]), m_grid[point][0]);
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kPointEdits[point][1]), m_grid[point][1]);
    DDX_VerticalDistanceControl(pDX, static_cast<int>(kPointEdits[point][2]), m_elevation[point]);
  }
  DDX_BearingControl(pDX, static_cast<int>(kBearing), m_bearing);
  DDX_VerticalAngleControl(pDX, static_cast<int>(kMainSlope), m_mainSlope);
  DDX_VerticalAngleControl(pDX, static_cast<int>(kCrossSlope), m_crossSlope);
}

BOOL CConcretepzLPSDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(static_cast<int>(kOrientationLabel), Text(13732, L"Orientation :"));
  SetDlgItemText(static_cast<int>(kPitchLabel), Text(13930, L"Sensor pitch :"));
  SetDlgItemText(static_cast<int>(kRollLabel), Text(13931, L"Sensor roll :"));
  const CString northing = Text(13711, L"Northing :"), easting = Text(13379, L"Easting :");
  const CString elevation = Text(13385, L"Elevation :");
  for (const auto& labels : kPointLabels) {
    SetDlgItemText(static_cast<int>(labels[0]), northing);
    SetDlgItemText(static_cast<int>(labels[1]), easting);
    SetDlgItemText(static_cast<int>(labels[2]), elevation);
  }
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  // Fills the edits before the first timer message, which is about 100 ms away.
  UpdateData(FALSE);
  return TRUE;
}

void CConcretepzLPSDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CConcretepzLPSDiagnosticsDlg::Tick()
{
  // Without a paver the fields keep their unset values.
  if (!m_paver)
    return;
  // Declared outside the lock's scope so that the lock is held only while the values are copied,
  // not while the controls are updated.
  std::array<CGeoPoint, kPoints> points;
  double mainSlope = GEO_UNSET, crossSlope = GEO_UNSET, bearing = GEO_UNSET;
  {
    // The receivers, the station and the screed are the event thread's: read between two of its
    // passes, so that one tick never mixes two passes' points.
    CSingleLock pass(&m_paver->EventProcessingLock(), TRUE);
    m_paver->GetpzLPSPoints(points[0], points[1], points[2], points[3], points[4], points[5], points[6], mainSlope,
                            crossSlope);
    bearing = m_paver->Bearing();
  }
  m_bearing.m_value = bearing;
  m_mainSlope.m_value = mainSlope;
  m_crossSlope.m_value = crossSlope;
  for (std::size_t point = 0; point < kPoints; ++point) {
    m_grid[point][0].m_value = points[point].Northing();
    m_grid[point][1].m_value = points[point].Easting();
    m_elevation[point].m_value = points[point].Elevation();
  }
  // UpdateData needs a window; Tick is public and may run without one, and then only the members
  // change.
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

void CConcretepzLPSDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
