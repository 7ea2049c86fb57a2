#include "rigvane/excavators/ExcavatorDiagnosticsDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/excavators/Excavator.h"
#include "tessam/GeoPoint.h"

#include <algorithm>

namespace excavator_diagnostics {
namespace {

constexpr double kUnset = 2e-308;

// a - b, empty when either is.
double Difference(double a, double b)
{
  return a == kUnset || b == kUnset ? kUnset : a - b;
}

// The value shown by the edit of `edits` whose id stands at the same place in `ids`.
template <class Ids, class Edits> bool FindValue(const Ids& ids, const Edits& edits, UINT id, double& value)
{
  const auto found = std::find(ids.begin(), ids.end(), id);
  if (found == ids.end())
    return false;
  value = edits[static_cast<std::size_t>(found - ids.begin())].m_value;
  return true;
}

template <class Edits> void Blank(Edits& edits)
{
  for (auto& edit : edits)
    edit.m_value = kUnset;
}

void SetLabel(CWnd& tab, UINT id, UINT textId)
{
  CString text;
  if (tab.GetDlgItem(static_cast<int>(id)) && text.LoadString(textId))
    tab.SetDlgItemText(static_cast<int>(id), text);
}

} // namespace
} // namespace excavator_diagnostics

using namespace excavator_diagnostics;

// ---- The refreshed tab ----

IMPLEMENT_DYNAMIC(CExcavatorRefreshedTab, VU21TabDialog)

BEGIN_MESSAGE_MAP(CExcavatorRefreshedTab, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorRefreshedTab::CExcavatorRefreshedTab(UINT templateId, UINT_PTR timer, VU21GenericDlg* parent)
    : VU21TabDialog(templateId, parent), m_timer(timer)
{
}

void CExcavatorRefreshedTab::StartRefresh(bool now)
{
  if (now)
    Tick();
  SetTimer(m_timer, m_period, nullptr);
}

void CExcavatorRefreshedTab::OnTimer(UINT_PTR id)
{
  if (id == m_timer)
    Tick();
}

void CExcavatorRefreshedTab::OnDestroy()
{
  KillTimer(m_timer);
  VU21TabDialog::OnDestroy();
}

// ---- The excavator tab ----

IMPLEMENT_DYNCREATE(CExcavatorDiagnosticsDlg, CExcavatorRefreshedTab)

CExcavatorDiagnosticsDlg::CExcavatorDiagnosticsDlg(
    CExcavator* excavator, const std::array<vendrak::CAttitudeSensor*, kRoles>& sensors,
    VU21GenericDlg* parent)
    : CExcavatorRefreshedTab(IDD, kTimer, parent), m_excavator(excavator), m_sensors(sensors)
{
  m_orientation.m_value = m_compass.m_value = m_laserRaw.m_value = m_laserPlumb.m_value = kUnset;
  Blank(m_angles);
}

CExcavatorDiagnosticsDlg::CExcavatorDiagnosticsDlg() : CExcavatorDiagnosticsDlg(nullptr, {}, nullptr) {}

CExcavatorDiagnosticsDlg::~CExcavatorDiagnosticsDlg() = default;

std::wstring CExcavatorDiagnosticsDlg::TabName()
{
  CString name;
  if (m_excavator && name.LoadString(m_excavator->StringID()))
    return name.GetString();
  return L"Excavator";
}

void CExcavatorDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CExcavatorRefreshedTab::DoDataExchange(pDX);
  DDX_BearingControl(pDX, kOrientation, m_orientation);
  // The raw compass heading only where the template has its field.
  if (GetDlgItem(static_cast<int>(kCompass)))
    DDX_BearingControl(pDX, kCompass, m_compass);
  for (std::size_t i = 0; i < kAngles.size(); ++i)
    DDX_VerticalAngleControl(pDX, static_cast<int>(kAngles[i]), m_angles[i]);
  DDX_VerticalDistanceControl(pDX, kLaserRaw, m_laserRaw);
  DDX_VerticalDistanceControl(pDX, kLaserPlumb, m_laserPlumb);
}

BOOL CExcavatorDiagnosticsDlg::OnInitDialog()
{
  CExcavatorRefreshedTab::OnInitDialog();
  // The groups' titles: body, boom, stick, attachment, tilt bucket.
  const std::pair<UINT, UINT> groups[] = {
      {14178, 13169}, {14185, 13176}, {14666, 14030}, {14202, 13183}, {14685, 14068}};
  for (const auto& [control, text] : groups)
    SetLabel(*this, control, text);
  StartRefresh();
  return TRUE;
}

double CExcavatorDiagnosticsDlg::Value(UINT id) const
{
  switch (id) {
  case kOrientation:
    return m_orientation.m_value;
  case kCompass:
    return m_compass.m_value;
  case kLaserRaw:
    return m_laserRaw.m_value;
  case kLaserPlumb:
    return m_laserPlumb.m_value;
  default:
    break;
  }
  double value = kUnset;
  FindValue(kAngles, m_angles, id, value);
  return value;
}

void CExcavatorDiagnosticsDlg::Tick()
{
  Blank(m_angles);
  m_orientation.m_value = m_compass.m_value = m_laserRaw.m_value = m_laserPlumb.m_value = kUnset;
  ExcavatorArmReadout arm;
  if (m_excavator)
    m_excavator->ReadArmBetweenPasses(arm);
  const XMLExcavator& r = arm.record;
  const auto set = [this](UINT id, double value) {
    const auto found = std::find(kAngles.begin(), kAngles.end(), id);
    if (found != kAngles.end())
      m_angles[static_cast<std::size_t>(found - kAngles.begin())].m_value = value;
  };

  // The body's pitch and roll come in one read: a failed read leaves both empty.
  if (vendrak::CAttitudeSensor* body = m_sensors[Body]; body && body->IsOnline()) {
    float pitch = 0.0F, roll = 0.0F;
    if (body->GetData(pitch, roll)) {
      set(kBodyPitch, pitch + r.BodySensorPitchOffset);
      set(kBodyRoll, -(roll + r.BodySensorRollOffset));
    }
  }
  // The arm's sensors: pitch and roll read apart, each shown when its read succeeds.
  struct ArmSensor {
    SensorRole role;
    UINT pitchId, rollId;
    double pitchOffset, rollOffset;
  };
  const ArmSensor arms[] = {
      {Boom, kBoomPitch, kBoomRoll, r.BoomSensorPitchOffset, r.BoomSensorRollOffset},
      {Stick, kStickPitch, kStickRoll, r.StickSensorPitchOffset, r.StickSensorRollOffset},
      {Bucket, kBucketPitch, kBucketRoll, r.BucketSensorPitchOffset, r.BucketSensorRollOffset},
      {Tilt, kTiltPitch, kTiltRoll, 0.0, 0.0},
  };
  for (const ArmSensor& a : arms) {
    vendrak::CAttitudeSensor* sensor = m_sensors[a.role];
    if (!sensor || !sensor->IsOnline())
      continue;
    float pitch = 0.0F, roll = 0.0F;
    if (sensor->GetPitch(pitch))
      set(a.pitchId, pitch + a.pitchOffset);
    if (sensor->GetRoll(roll))
      set(a.rollId, -(roll + a.rollOffset));
  }

  if (m_excavator) {
    m_orientation.m_value = arm.bearing;
    m_compass.m_value = arm.compassRawHeading;
    const ExcavatorPoseAngles& a = arm.angles;
    set(kBoomJoint, Difference(a.boom, a.bodyPitch));
    set(kStickJoint, Difference(a.stick, a.boom));
    set(kBucketJoint, Difference(a.attachment, a.stick));
    set(kTiltJoint, a.attachmentRoll);
    m_laserRaw.m_value = arm.laserOffsetRaw;
    m_laserPlumb.m_value = arm.laserOffsetPlumb;
  }
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

// ---- The joint tab ----

IMPLEMENT_DYNCREATE(CExcavatorJointDiagnosticsDlg, CExcavatorRefreshedTab)

CExcavatorJointDiagnosticsDlg::CExcavatorJointDiagnosticsDlg(CExcavator* excavator, VU21GenericDlg* parent)
    : CExcavatorRefreshedTab(IDD, kTimer, parent), m_excavator(excavator)
{
  Blank(m_plan);
  Blank(m_elevations);
  Blank(m_angles);
}

CExcavatorJointDiagnosticsDlg::CExcavatorJointDiagnosticsDlg()
    : CExcavatorJointDiagnosticsDlg(nullptr, nullptr)
{
}

CExcavatorJointDiagnosticsDlg::~CExcavatorJointDiagnosticsDlg() = default;

void CExcavatorJointDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CExcavatorRefreshedTab::DoDataExchange(pDX);
  for (std::size_t i = 0; i < kPoints.size(); ++i) {
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kPoints[i][0]), m_plan[2 * i]);
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kPoints[i][1]), m_plan[2 * i + 1]);
    DDX_VerticalDistanceControl(pDX, static_cast<int>(kPoints[i][2]), m_elevations[i]);
  }
  for (std::size_t i = 0; i < kAngles.size(); ++i)
    DDX_VerticalAngleControl(pDX, static_cast<int>(kAngles[i]), m_angles[i]);
}

BOOL CExcavatorJointDiagnosticsDlg::OnInitDialog()
{
  CExcavatorRefreshedTab::OnInitDialog();
  StartRefresh();
  return TRUE;
}

double CExcavatorJointDiagnosticsDlg::Value(UINT id) const
{
  for (std::size_t i = 0; i < kPoints.size(); ++i) {
    if (kPoints[i][0] == id)
      return m_plan[2 * i].m_value;
    if (kPoints[i][1] == id)
      return m_plan[2 * i + 1].m_value;
    if (kPoints[i][2] == id)
      return m_elevations[i].m_value;
  }
  double value = kUnset;
  FindValue(kAngles, m_angles, id, value);
  return value;
}

void CExcavatorJointDiagnosticsDlg::Tick()
{
  Blank(m_plan);
  Blank(m_elevations);
  Blank(m_angles);
  if (m_excavator) {
    ExcavatorJointReadout joints;
    m_excavator->ReadJointsBetweenPasses(joints);
    // Row 2k is point k in the machine frame, row 2k + 1 in grid.
    for (std::size_t point = 0; point < 4; ++point) {
      if (point == 3 && !joints.edgeKnown)
        break;
      CGeoPoint* frames[] = {&joints.frame[point], &joints.grid[point]};
      for (std::size_t f = 0; f < 2; ++f) {
        const std::size_t row = 2 * point + f;
        m_plan[2 * row].m_value = frames[f]->Northing();
        m_plan[2 * row + 1].m_value = frames[f]->Easting();
        m_elevations[row].m_value = frames[f]->Elevation();
      }
    }
    const ExcavatorPoseAngles& a = joints.angles;
    const double angles[] = {a.bodyPitch, a.bodyRoll, a.boom, a.secondaryBoom, a.stick, a.attachment};
    for (std::size_t i = 0; i < m_angles.size(); ++i)
      m_angles[i].m_value = angles[i];
  }
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

// ---- The machine interface tab ----

IMPLEMENT_DYNCREATE(CExcavatorKomatsuDiagnosticsDlg, CExcavatorRefreshedTab)

BEGIN_MESSAGE_MAP(CExcavatorKomatsuDiagnosticsDlg, CExcavatorRefreshedTab)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorKomatsuDiagnosticsDlg::CExcavatorKomatsuDiagnosticsDlg(CExcavator* excavator,
                                                                 VU21GenericDlg* parent)
    : CExcavatorRefreshedTab(IDD, kTimer, parent), m_excavator(excavator)
{
  m_heading.m_value = kUnset;
  Blank(m_angles);
  Blank(m_distances);
}

CExcavatorKomatsuDiagnosticsDlg::CExcavatorKomatsuDiagnosticsDlg()
    : CExcavatorKomatsuDiagnosticsDlg(nullptr, nullptr)
{
}

CExcavatorKomatsuDiagnosticsDlg::~CExcavatorKomatsuDiagnosticsDlg() = default;

void CExcavatorKomatsuDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CExcavatorRefreshedTab::DoDataExchange(pDX);
  DDX_BearingControl(pDX, kHeading, m_heading);
  for (std::size_t i = 0; i < kAngles.size(); ++i)
    DDX_VerticalAngleControl(pDX, static_cast<int>(kAngles[i]), m_angles[i]);
  for (std::size_t i = 0; i < kDistances.size(); ++i)
    DDX_VerticalDistanceControl(pDX, static_cast<int>(kDistances[i]), m_distances[i]);
}

BOOL CExcavatorKomatsuDiagnosticsDlg::OnInitDialog()
{
  CExcavatorRefreshedTab::OnInitDialog();
  CheckDlgButton(static_cast<int>(kSecondCheck), m_keptSecondCheck ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(FALSE);
  StartRefresh(false);
  return TRUE;
}

double CExcavatorKomatsuDiagnosticsDlg::Value(UINT id) const
{
  if (id == kHeading)
    return m_heading.m_value;
  double value = kUnset;
  if (!FindValue(kAngles, m_angles, id, value))
    FindValue(kDistances, m_distances, id, value);
  return value;
}

void CExcavatorKomatsuDiagnosticsDlg::Tick()
{
  // Nothing feeds these fields yet: every refresh shows them empty.
  m_heading.m_value = kUnset;
  Blank(m_angles);
  Blank(m_distances);
  if (!GetSafeHwnd())
    return;
  CheckDlgButton(static_cast<int>(kSecondCheck), BST_UNCHECKED);
  UpdateData(FALSE);
}

void CExcavatorKomatsuDiagnosticsDlg::OnDestroy()
{
  m_keptSecondCheck = IsDlgButtonChecked(static_cast<int>(kSecondCheck)) == BST_CHECKED;
  CExcavatorRefreshedTab::OnDestroy();
}
