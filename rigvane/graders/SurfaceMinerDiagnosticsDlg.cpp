/*
 * Fills and refreshes the miner's diagnostics tab. Opening the tab binds the controls, writes the
 * label texts, starts a timer and runs one Tick; after that each message of that timer runs Tick
 * again. Tick takes one snapshot through the miner's ReadDiagnostics and copies it into the edit
 * members, and UpdateData(FALSE) then has DoDataExchange push those members to the controls. The
 * control ids there and the values in Tick are matched by index alone, so their orders must change
 * together.
 */
#include "rigvane/graders/SurfaceMinerDiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "rigvane/graders/SurfaceMiner.h"
#include "zentha/GeoTypes.h"

namespace surface_miner_diagnostics {
namespace {

// The label controls and the strings they show.
struct Label {
  UINT control;
  UINT text;
};
constexpr Label kTexts[] = {
    {14060, 13752}, // "Pitch :"
    {14098, 13867}, // "Roll :"
    {13012, 13174}, // "Body:"
    {14095, 13855}, // "Right edge"
    {14037, 13571}, // "Left edge"
    {14414, 13711}, {14576, 13711}, {14143, 13711}, {14144, 13711}, // "Northing :"
    {14405, 13379}, {14567, 13379}, {14139, 13379}, {14140, 13379}, // "Easting :"
    {14408, 13385}, {14570, 13385}, {14141, 13385}, {14142, 13385}, // "Elevation :"
};
// The label statics the page binds, in the order of its members.
constexpr UINT kLabelStatics[] = {14143, 14139, 14141, 14144, 14140, 14142, 14414, 14405, 14408, 14576, 14567, 14570};

} // namespace
} // namespace surface_miner_diagnostics

using namespace surface_miner_diagnostics;

BEGIN_MESSAGE_MAP(CSurfaceMinerDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSurfaceMinerDiagnosticsDlg::CSurfaceMinerDiagnosticsDlg(CSurfaceMiner* miner, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_miner(miner)
{
  // The first data exchange comes from the base OnInitDialog, before Tick has read anything, so
  // the angles start as unset instead of looking like a reading.
  for (CBearingEdit& edit : m_bearings)
    edit.m_value = GEO_UNSET;
  for (CGradeEdit& edit : m_slopes)
    edit.m_value = GEO_UNSET;
}

CSurfaceMinerDiagnosticsDlg::~CSurfaceMinerDiagnosticsDlg() = default;

std::wstring CSurfaceMinerDiagnosticsDlg::TabName()
{
  CString name;
  // Without a miner the type's own string id serves. A string that is missing or empty falls back
  // to the fixed English name, so the tab still gets a title.
  if (!name.LoadString(m_miner ? m_miner->StringID() : CSurfaceMiner::kStringId) || name.IsEmpty())
    name = L"Surface Miner";
  return name.GetString();
}

void CSurfaceMinerDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  const UINT bearings[] = {kHeadHeading, kTrackAzimuth, kAzimuthLessHeading};
  for (std::size_t i = 0; i < m_bearings.size(); ++i)
    DDX_BearingControl(pDX, static_cast<int>(bearings[i]), m_bearings[i]);
  DDX_GradeControl(pDX, kMainSlope, m_slopes[0]);
  DDX_GradeControl(pDX, kCrossSlope, m_slopes[1]);
  DDX_HorizontalDistanceControl(pDX, kBodyCrossTrack, m_crossTracks[0]);
  DDX_HorizontalDistanceControl(pDX, kMidCrossTrack, m_crossTracks[1]);
  const std::array<UINT, 3>* points[] = {&kLeftReceiver, &kRightReceiver, &kLeftEdge, &kRightEdge};
  // Each point takes two slots of m_planes and one of m_elevations: the left edge, i = 2, uses
  // planes 4 and 5 and elevation 2, as in Tick.
  for (std::size_t i = 0; i < std::size(points); ++i) {
    DDX_HorizontalDistanceControl(pDX, static_cast<int>((*points[i])[0]), m_planes[2 * i]);
    DDX_HorizontalDistanceControl(pDX, static_cast<int>((*points[i])[1]), m_planes[2 * i + 1]);
    DDX_VerticalDistanceControl(pDX, static_cast<int>((*points[i])[2]), m_elevations[i]);
  }
  for (std::size_t i = 0; i < m_depths.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kDepths[i]), m_depths[i]);
  for (std::size_t i = 0; i < m_labels.size(); ++i)
    DDX_Control(pDX, static_cast<int>(kLabelStatics[i]), m_labels[i]);
}

BOOL CSurfaceMinerDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (const Label& label : kTexts) {
    CString text;
    if (text.LoadString(label.text))
      SetDlgItemText(static_cast<int>(label.control), text);
  }
  // The first timer message is a full period away, so Tick is also called directly to show values
  // at once.
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Tick();
  return TRUE;
}

void CSurfaceMinerDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CSurfaceMinerDiagnosticsDlg::Tick()
{
  if (!m_miner)
    return;
  const SurfaceMinerDiagnostics values = m_miner->ReadDiagnostics();
  m_bearings[0].m_value = values.headHeading;
  m_bearings[1].m_value = values.trackAzimuth;
  m_bearings[2].m_value = values.azimuthLessHeading;
  m_slopes[0].m_value = values.mainSlope;
  m_slopes[1].m_value = values.crossSlope;
  m_crossTracks[0].m_value = values.bodyCrossTrack;
  m_crossTracks[1].m_value = values.midCrossTrack;
  const geo_nee* points[] = {&values.leftReceiver, &values.rightReceiver, &values.leftEdge, &values.rightEdge};
  for (std::size_t i = 0; i < std::size(points); ++i) {
    m_planes[2 * i].m_value = points[i]->north;
    m_planes[2 * i + 1].m_value = points[i]->east;
    m_elevations[i].m_value = points[i]->elev;
  }
  // Groups of three go left, right, centre, so index 3 is the right depth and index 6 the centre
  // one.
  for (std::size_t i = 0; i < m_depths.size(); ++i)
    m_depths[i].m_value = values.depths[i];
  // Before the window exists only the members are updated, as there are no controls to write to.
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

void CSurfaceMinerDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
