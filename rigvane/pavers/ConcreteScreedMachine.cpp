// The concrete screed machine model: construction, the file's adjustments (fixed track layout and
// body colour), the heading held across direction changes, the profile drawing, the sensor
// buttons and the diagnostics tab.
#include "rigvane/pavers/ConcreteScreedMachine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/Zuzizoru.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "platform/base/Sync.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/pavers/ConcreteScreedDimensionsDlg.h"
#include "rigvane/pavers/ConcreteScreedMachineDiagnosticsDlg.h"
#include "rigvane/views/SensorButtonList.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace concrete_screed_model {
namespace {

// The path estimator's limits for a machine that creeps back and forth along its rails.
constexpr double kMaxHorizontalVelocity = 15.0;
constexpr double kMaxVerticalVelocity = 3.0;
constexpr unsigned long kUpdateRateMs = 100;
constexpr int kRegressionCount = 3;
constexpr double kMinPosTolerance = 0.03;

// The directions that carry no direction change (standing, or no reading).
bool RearmingDirection(int direction)
{
  return direction != 0 && direction != 3;
}

constexpr const wchar_t* kButton2DSensor = L"2DSensor";

SensorButtonID Button(const CString& identifier, SensorMountPoint mount, bool is3D)
{
  SensorButtonID id;
  id.identifier = identifier;
  id.mountPoint = mount;
  id.is3D = is3D;
  return id;
}

CGeoPoint Grid(double north, double east, double elevation)
{
  CGeoPoint point;
  point.SetGrid(north, east, elevation);
  return point;
}

} // namespace
} // namespace concrete_screed_model

using namespace concrete_screed_model;

CConcreteScreedMachine::CConcreteScreedMachine() = default;

CConcreteScreedMachine::CConcreteScreedMachine(const CString& name, CXMLMachineFile& file) : CDualPaver(name, file)
{
  // The first implement record names the screed.
  XMLImplement record;
  record.Name.Empty();
  file.ExtractRecord(record, 0);
  m_screed = new CScreed(record.Name, file);
  SetupScreed();
  // Single point on the blade: the machine levels from its one control point.
  m_screed->EnableBestFitElevationControl(false);
  m_screed->SetNoSlopeControlDialog(true, true);
  m_path.SetMaxExpectedVelocities(kMaxHorizontalVelocity, kMaxVerticalVelocity);
  m_path.SetExpectedUpdateRate(kUpdateRateMs);
  m_path.SetMaxRegressionCount(kRegressionCount);
  m_path.SetMinPosTolerance(kMinPosTolerance);
}

CConcreteScreedMachine::~CConcreteScreedMachine()
{
  // The tab reads the screed: it goes while the paver's parts are still there.
  DropScreedDiagnosticsPage();
}

void CConcreteScreedMachine::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // tracks its passes steer by are moved back to the machine's places, and their outlines rebuilt,
  // between two of them (the paver takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CDualPaver::UpdateParametersFromXML(file);
  if (m_fourTrack && m_screed) {
    // The machine's tracks sit at fixed places behind the screed, whatever the file holds.
    m_fourTrack->SetLeg(C4Track::kFrontLeftLeg, {-3.0, 1.2});
    m_fourTrack->SetLeg(C4Track::kFrontRightLeg, {-3.0, -1.2});
    m_fourTrack->SetLeg(C4Track::kRearLeftLeg, {-4.5, 1.2});
    m_fourTrack->SetLeg(C4Track::kRearRightLeg, {-4.5, -1.2});
    CGeoPoint left, right;
    m_screed->LeftEdge(left, false, false);
    m_screed->RightEdge(right, false, false);
    if (m_sensorMount == SMP_DUAL_SENSORS)
      right.SetGrid(right.Northing(), m_screed->Width() - right.Easting(), right.Elevation());
    m_fourTrack->CreateDrawingPolys(left, right, m_screed->Length());
  }
  // The machine's colour is fixed: the options page offers no colour button for it.
  SetBodyColor(kBodyColour);
}

// ---- Heading ----

void CConcreteScreedMachine::CalcHeading(double minimumMove)
{
  auto* zuzizoru = dynamic_cast<CZuzizoru*>(m_steeringControl);
  const bool sideMount = m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT;
  if (ControlType() != CZuzizoru::StaticIdentifier() || !sideMount || !zuzizoru) {
    CMachine::CalcHeading(minimumMove);
    return;
  }

  // 1. The controller's directions; the first call only learns them.
  const int screedDirection = static_cast<int>(zuzizoru->ScreedDirection());
  const int drivingDirection = static_cast<int>(zuzizoru->DrivingDirection());
  if (!m_directionsSeen) {
    m_directionsSeen = true;
    m_lastScreedDirection = screedDirection;
    m_lastDrivingDirection = drivingDirection;
  }
  const bool changed = (screedDirection != m_lastScreedDirection && RearmingDirection(screedDirection)) ||
                       (drivingDirection != m_lastDrivingDirection && RearmingDirection(drivingDirection));
  m_lastScreedDirection = screedDirection;
  m_lastDrivingDirection = drivingDirection;

  CGeoPoint last;
  double heading = GEO_UNSET;
  bool reversing = false;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    last = m_lastPosition;
    heading = m_heading;
    reversing = m_reversing;
  }

  // 2. A change starts a new path, seeded with the travel direction, and holds the heading.
  if (changed) {
    CSingleLock hold(&m_positionLock, TRUE);
    m_path.Reset(false, nullptr);
    m_path.SetBearing(reversing ? heading + std::numbers::pi : heading);
    m_holdHeading = true;
    m_heldHeading = heading;
  }

  // 3. The position goes to the path; the distance moved since the change is measured.
  CGeoPoint point;
  double moved = 0.0;
  CString reason;
  if (last.Ok3DGrid() && m_primarySensor->PositionDataValid(reason, true)) {
    m_primarySensor->ExtrapolatePosition(0, 0.0, point);
    {
      CSingleLock hold(&m_positionLock, TRUE);
      m_path.UpdatePosition(point, minimumMove);
    }
    if (changed)
      m_holdPoint = point;
    else if (m_holdPoint.Ok2DGrid())
      moved = std::hypot(point.Northing() - m_holdPoint.Northing(), point.Easting() - m_holdPoint.Easting());
  }

  // 4. The heading at the primary point: the propulsion's when it overrides it, else the path's.
  if (!GetPointOfInterest(m_poiImplement[1], m_poiName[1], point, true))
    PrimaryPointOfInterest(POI_TYPE_GUIDANCE, point, true);
  double h = GEO_UNSET;
  if (m_propulsion->OverrideHeading(point, h)) {
    m_primarySensor->SetSimHeading(h);
  } else {
    CSingleLock hold(&m_positionLock, TRUE);
    h = m_path.Bearing();
  }

  // 5. Reversing: the screed's direction decides first, then the driving direction.
  if (screedDirection == 1)
    reversing = true;
  else if (screedDirection == 2)
    reversing = false;
  else if (drivingDirection == 1)
    reversing = false;
  else if (drivingDirection == 2)
    reversing = true;

  // 6. The hold: the held heading, forwards, until the machine has moved far enough.
  if (m_holdHeading) {
    if (moved < kHoldDistance) {
      h = m_heldHeading;
      reversing = false;
    } else {
      m_holdHeading = false;
    }
  } else {
    m_heldHeading = h;
  }

  if (SimulatorActive())
    reversing = m_primarySensor->SimReversing();
  if (reversing)
    h = geo_normalised_bearing(h + std::numbers::pi);

  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = h;
    m_reversing = reversing;
  }
  m_implement->SetHeading(h);
  if (m_steeringControl)
    m_steeringControl->SetReversing(reversing);
}

// ---- Sensor buttons ----

void CConcreteScreedMachine::PopulateSensorButtonList()
{
  if (!m_sensorButtonList)
    return;
  CSensorButtonList& list = *m_sensorButtonList;
  auto add = [&list](unsigned id, std::vector<SensorButtonID> buttons) { list.AddButtonCombination(id, buttons); };
  const SensorButtonID a = Button(m_primarySensor->Name(), SMP_IMPLEMENT_LEFT, true);
  const SensorButtonID b = Button(m_secondarySensor->Name(), SMP_IMPLEMENT_RIGHT, true);
  const SensorButtonID c = Button(kButton2DSensor, SMP_IMPLEMENT_LEFT, false);
  const SensorButtonID d = Button(kButton2DSensor, SMP_IMPLEMENT_RIGHT, false);
  unsigned defaultMode = 0;
  if (m_sensorMount == SMP_DUAL_SENSORS) {
    add(13007, {a, b});
    add(13019, {c, b});
    add(13018, {a, d});
    defaultMode = 13007;
  } else if (m_sensorMount == SMP_IMPLEMENT_RIGHT) {
    add(13019, {c, Button(m_primarySensor->Name(), SMP_IMPLEMENT_RIGHT, true)});
    defaultMode = 13019;
  } else {
    add(13018, {a, d});
    defaultMode = 13018;
  }
  if (m_2DElevationSensors.empty())
    for (unsigned id : {13018u, 13019u, 13013u, 13015u, 13016u, 13020u})
      list.RemoveButtonCombination(id);
  m_defaultCombination = defaultMode;
  list.SetDefaultCombination(defaultMode);
}

// ---- Drawing ----

void CConcreteScreedMachine::CreateDrawingPolys()
{
  // The plan outlines and the propulsion's stay the dual paver's; the profile is this machine's.
  CDualPaver::CreateDrawingPolys();
  if (!m_screed)
    return;
  CGeoPoint m;
  m_screed->MidEdge(m, false);
  const double n = m.Northing(), e = m.Easting() + 0.5, z = m.Elevation();
  std::vector<CGeoPoint> front, rear, frontInner, rearInner;
  CreateProfileViewCircle(n - 3.0, z + 0.5, 0.5, front, 0.5);
  CreateProfileViewCircle(n - 4.5, z + 0.5, 0.5, rear, 0.5);
  CreateProfileViewCircle(n - 3.0, z + 0.5, 0.2, frontInner, 0.5);
  CreateProfileViewCircle(n - 4.5, z + 0.5, 0.2, rearInner, 0.5);
  std::vector<CGeoPoint> body = {Grid(n - 5.0, e, z + 1.0), Grid(n - 5.0, e, z + 2.0), Grid(n - 2.5, e, z + 2.0),
                                 Grid(n - 2.5, e, z + 1.0)};
  CSingleLock hold(&m_drawLock, TRUE);
  m_frontCircle = std::move(front);
  m_rearCircle = std::move(rear);
  m_frontInnerCircle = std::move(frontInner);
  m_rearInnerCircle = std::move(rearInner);
  m_drawingPolys[0] = std::move(body);
}

std::vector<CGeoPoint> CConcreteScreedMachine::ProfileCircle(int index)
{
  CSingleLock hold(&m_drawLock, TRUE);
  switch (index) {
  case 0:
    return m_frontCircle;
  case 1:
    return m_rearCircle;
  case 2:
    return m_frontInnerCircle;
  case 3:
    return m_rearInnerCircle;
  default:
    return {};
  }
}

void CConcreteScreedMachine::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CGeo7PTrans implementTrans;
  CGeoPoint left, right, rightLocal, leftRaised;
  double thickness = 0.0;
  {
    // The screed's frame and edges are the event thread's: read between two of its passes.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    implementTrans = m_implement->Trans();
    const bool localization = m_primarySensor->IsLocalizationRequiredAndNotAvailable();
    m_implement->LeftEdge(left, false, localization);
    m_implement->RightEdge(right, true, false);
    m_implement->RightEdge(rightLocal, false, false);
    thickness = m_implement->Width() * 0.25;
  }
  std::vector<CGeoPoint> front = ProfileCircle(0), rear = ProfileCircle(1), frontInner = ProfileCircle(2),
                         rearInner = ProfileCircle(3);
  std::vector<CGeoPoint> body = DrawingPolys()[0];

  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CPen grey;
  grey.CreatePen(PS_SOLID, 3, RGB(50, 50, 50));
  CBrush greyBrush;
  greyBrush.CreateSolidBrush(RGB(80, 80, 80));
  CBrush bodyBrush, propulsionBrush;
  GetBodyBrush(&bodyBrush);
  GetPropulsionBrush(&propulsionBrush);

  CPen* oldPen = dc->SelectObject(&grey);
  CBrush* oldBrush = dc->SelectObject(&propulsionBrush);
  DrawProfileViewPolygon(dc, front, implementTrans, viewTrans);
  DrawProfileViewPolygon(dc, rear, implementTrans, viewTrans);
  dc->SelectObject(&bodyBrush);
  DrawProfileViewPolygon(dc, frontInner, implementTrans, viewTrans);
  DrawProfileViewPolygon(dc, rearInner, implementTrans, viewTrans);
  DrawProfileViewPolygon(dc, body, implementTrans, viewTrans);

  // The screed's section: a quarter of its width thick.
  const auto toScreen = [&](CGeoPoint p, double raise, bool throughImplement) {
    geo_nee g{};
    p.GetGrid(g);
    g.elev += raise;
    if (throughImplement)
      implementTrans.Transform(g);
    viewTrans.Transform(g);
    return POINT{static_cast<LONG>(g.elev), static_cast<LONG>(g.north)};
  };
  POINT screed[4] = {toScreen(left, 0.0, true), toScreen(right, 0.0, false), toScreen(rightLocal, thickness, true),
                     toScreen(left, thickness, true)};
  dc->SelectObject(&greyBrush);
  dc->SelectObject(&outline);
  dc->Polygon(screed, 4);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// ---- Diagnostics and shortcuts ----

void CConcreteScreedMachine::DropScreedDiagnosticsPage()
{
  // The tab's window (and its refresh timer) goes with it.
  if (m_screedDiagnosticsPage && m_screedDiagnosticsPage->GetSafeHwnd())
    m_screedDiagnosticsPage->DestroyWindow();
  m_screedDiagnosticsPage.reset();
}

void CConcreteScreedMachine::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  DropScreedDiagnosticsPage();
  m_screedDiagnosticsPage = std::make_unique<CConcreteScreedMachineDiagnosticsDlg>(this, parent);
  pages.push_back(m_screedDiagnosticsPage.get());
  CMachine::GetDiagnosticPages(pages, parent);
}

void CConcreteScreedMachine::EndDiagnostics()
{
  DropScreedDiagnosticsPage();
  CDualPaver::EndDiagnostics();
}

void CConcreteScreedMachine::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons,
                                                int& next)
{
  CDualPaver::GetShortcutButtons(manager, buttons, next);
}

bool CConcreteScreedMachine::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                                     MachineShortcutAction& action)
{
  return CDualPaver::OnMachineShortcutButton(button, dialogId, flag, action);
}
