// The GNSS simulator: its opening and closing, the simulation thread and its tick, the moves it
// hands on to the machine's other simulators and to the auxiliary receiver, the keyboard, and the
// fixed answers of a simulated receiver.
#include "dovrel/gnss/GPSSimulator.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/OwnedThread.h"
#include "dovrel/gnss/SimulatedPosition.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "morvath/Geo7PTrans.h"
#include "morvath/StdTransform.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kArrowStep = 0.04;
constexpr double kFineStep = 0.001;
constexpr DWORD kSimulatedOptions = 0xE03FF;

bool Held(int key)
{
  return (::GetAsyncKeyState(key) & 0x8000) != 0;
}

// An angle of the machine attitude; one not set yet counts as level.
double AttitudeAngle(double angle)
{
  return angle == GEO_UNSET ? 0.0 : angle;
}

// T(rx, ry, rz; shift) applied to the local (ahead, right, up) given as northing, easting and
// elevation.
CGeoPoint Turned(double rx, double ry, double rz, double shiftEast, double shiftNorth, double shiftElevation,
                 double ahead, double right, double up)
{
  CGeo7PTrans t(geo_nee{0.0, 0.0, 0.0}, rx, ry, rz, shiftEast, shiftNorth, shiftElevation, 1.0, 0.0, 0.0);
  CGeoPoint p;
  p.SetGrid(ahead, right, up);
  p.GridTransform(t);
  return p;
}

CGeoPoint Along(CGeoPoint& from, double azimuth, double distance, double grade)
{
  CGeoLine line(from, geo_normalised_bearing(azimuth), distance, grade);
  return line.EndPt();
}

// The simulated constellation: satellite number, elevation and azimuth in degrees.
struct SimulatedSatellite {
  int number;
  double elevation;
  double azimuth;
};
constexpr SimulatedSatellite kConstellation[15] = {
    {20, 20, 20}, {20, 20, 100}, {20, 9, 182},  {20, 34, 176}, {20, 2, 244},
    {44, 56, 350}, {20, 77, 40}, {44, 81, 276}, {20, 9, 324},  {20, 30, 260},
    {20, 45, 290}, {50, 20, 100}, {50, 20, 320}, {50, 20, 20}, {20, 50, 95},
};
constexpr int kSatelliteRecords = 20;

} // namespace

CGPSSimulator::CGPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                             std::vector<CPositionSensorSimulator*> simulators, bool machinePlayback,
                             ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory,
                             const GPSSimulatorSeams& seams)
    : CGPS(name, file, positionEvent, std::move(buttonFactory), std::move(adjustmentFactory)),
      CPositionSensorSimulator(name, file, positionEvent, initialPos, simulators),
      m_bMachinePlayback(machinePlayback)
{
  Construct(name, seams);
}

CGPSSimulator::CGPSSimulator(DeferThread, CString name, CXMLMachineFile& file, HANDLE positionEvent,
                             CGeoPoint& initialPos, std::vector<CPositionSensorSimulator*> simulators,
                             bool machinePlayback, ButtonFactory buttonFactory,
                             AdjustmentDlgFactory adjustmentFactory, const GPSSimulatorSeams& seams)
    : CGPS(name, file, positionEvent, std::move(buttonFactory), std::move(adjustmentFactory)),
      CPositionSensorSimulator(name, file, positionEvent, initialPos, simulators),
      m_bMachinePlayback(machinePlayback), m_bDeferThread(true)
{
  Construct(name, seams);
}

void CGPSSimulator::Construct(const CString& name, const GPSSimulatorSeams& seams)
{
  // The simulator answers to its sensor's name (playback records name their sensors).
  CPositionSensorSimulator::m_strName = name;
  if (seams.Clock)
    SetClock(seams.Clock);
  m_dwTickMs = seams.TickMs;
  m_random = seams.Random;
  m_hStopEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);

  m_dHeading = 0.0;
  m_dSpeed = 0.0;
  m_dKeyedOffset = 0.0;
  m_dSurfaceElevation = 0.0;
  m_bOnRotatingBlade = false;

  StoreReceiverIdentity(L"SIM1234", L"Sim 1.23");
  StoreSatelliteCount(15);
  StoreOptions(kSimulatedOptions);
  StoreAntennaOrientation(0.0);
  m_bFastPositioning.store(true);

  CGPSSimulator::OpenSensorComms(true);
}

CGPSSimulator::~CGPSSimulator()
{
  m_bUserCancelled.store(true);
  CloseSimulator();
  StopThreads();
  { std::lock_guard open(OpenConfigureLock()); }
  if (m_hStopEvent)
    ::CloseHandle(m_hStopEvent);
  m_hStopEvent = nullptr;
}

// --- Opening and closing ---

bool CGPSSimulator::OpenSensorComms(bool first)
{
  std::lock_guard open(OpenConfigureLock());
  if (GetCommsState() == COMMS_CONNECTED)
    CloseSimulator();

  ClearCancel();
  m_bOpenFlag = first;
  SetPosFix(0);
  StoreLinkValues(1, 0.0, GPS_CORRECTION_NONE);
  {
    CSingleLock lock(&m_mutex, TRUE);
    m_nPipesOpen = 0;
    m_bPipeBlocked = false;
  }

  SetGPSCommsState(COMMS_CONNECTED);
  {
    CSingleLock lock(&m_mutex, TRUE);
    m_nNotifyCounter = 0;
    m_nDirectionState = 1;
  }
  if (m_bZeroInitialPosition && !m_bMachinePlayback && !m_bDeferThread)
    StartThread();

  NotifyAll(PSM_COMMS_STATE_CHANGED, 0, 0);
  SetPosFix(31);
  if (CConnectingToSensorDlg* dialog = ConnectingDialog())
    dialog->CommsOpened();

  const WORD fix = PosFix();
  const bool acceptable = CheckAcceptablePositionQuality();
  WithStatusButton([&](CGPSElevationControlButton& b) {
    b.UpdateCommsStatus(true);
    b.UpdatePosFix(fix, acceptable);
    b.SetWithinDesignArea(false);
    b.UpdatePositionDataValid(true);
    b.UpdateAuto(false);
    b.UpdateLowPrecisions(false);
    b.UpdateConfiguringGPS(false);
    b.UpdateLinkCorrectionAge(0);
    b.UpdateRazorivReady(true);
  });

  // The blade-sensor system's own slope sensors (cross first), then the one of two antennas.
  for (SlopeSensorAxis axis : {SLOPE_AXIS_CROSS, SLOPE_AXIS_MAIN}) {
    if (CSlopeSensor* sensor = BuiltInSlopeSensor(axis)) {
      sensor->SetCommsState(COMMS_CONNECTED);
      sensor->NewSlope(0.0);
      // The blade-sensor system's readiness flags belong to its own sensor class, which is not
      // part of the library yet.
    }
  }
  if (CSlopeSensor* attached = DualSlopeSensor()) {
    attached->SetCommsState(COMMS_CONNECTED);
    attached->NewSlope(0.0);
  }

  RebuildSatellites();
  StoreDozerStatus(2);
  return true;
}

void CGPSSimulator::RebuildSatellites()
{
  const double mask = PosElevationMask() * kDegree;
  std::vector<gps_SatelliteData> satellites(kSatelliteRecords);
  for (std::size_t i = 0; i < std::size(kConstellation); ++i) {
    satellites[i].number = kConstellation[i].number;
    satellites[i].elevation = kConstellation[i].elevation * kDegree;
    satellites[i].azimuth = kConstellation[i].azimuth * kDegree;
    satellites[i].used = mask <= satellites[i].elevation;
  }
  StoreSatellites(std::move(satellites));
}

bool CGPSSimulator::StartThread()
{
  std::lock_guard lock(m_threadLock);
  if (m_pThread)
    return true;
  ::ResetEvent(m_hStopEvent);
  CWinThread* thread = AfxBeginThread(&CGPSSimulator::ThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!thread)
    return false;
  thread->m_bAutoDelete = FALSE;
  m_pThread = thread;
  m_bThreadRunning.store(true);
  thread->ResumeThread();
  return true;
}

void CGPSSimulator::StopSimulationThread()
{
  CWinThread* thread = nullptr;
  {
    std::lock_guard lock(m_threadLock);
    thread = m_pThread;
    m_pThread = nullptr;
  }
  if (!thread)
    return;
  ::SetEvent(m_hStopEvent);
  JoinAndDelete(thread);
  m_bThreadRunning.store(false);
}

bool CGPSSimulator::SimulationThreadRunning() const
{
  std::lock_guard lock(m_threadLock);
  return m_pThread != nullptr;
}

bool CGPSSimulator::CloseSimulator()
{
  StopSimulationThread();
  SetGPSCommsState(COMMS_DISCONNECTED);
  return true;
}

void CGPSSimulator::ShowSimulatedConnection(CGPSElevationControlButton& b, WORD fix, bool acceptable)
{
  b.UpdateCommsStatus(true);
  b.UpdatePosFix(fix, acceptable);
  b.SetWithinDesignArea(false);
  b.UpdatePositionDataValid(true);
  b.UpdateAuto(false);
  b.UpdateHasEbriskInLine(false);
  b.UpdateLowPrecisions(false);
  b.UpdateConfiguringGPS(false);
}

bool CGPSSimulator::CloseComms()
{
  return CloseSimulator();
}

void CGPSSimulator::GoVirtual()
{
  CGPS::GoVirtual();
  SetGPSCommsState(COMMS_CONNECTED);
}

UINT CGPSSimulator::ThreadProc(void* param)
{
  return static_cast<CGPSSimulator*>(param)->Run();
}

UINT CGPSSimulator::Run()
{
  if (PlaybackMode()) {
    PlayBackPositionLog(m_hStopEvent, &Clock());
    return 0;
  }
  for (;;) {
    const DWORD result = Clock().Wait(m_hStopEvent, m_dwTickMs);
    // The stop, or a wait that failed (it would fail again at once: the thread would spin and
    // never see its stop).
    if (result != WAIT_TIMEOUT)
      return result == WAIT_OBJECT_0 ? 0 : 1;
    UpdatePosition();
  }
}

CSensorButton* CGPSSimulator::GetButton(CWnd* parent, UINT id)
{
  CSensorButton* button = CGPS::GetButton(parent, id);
  if (GetCommsState() == COMMS_CONNECTED) {
    const WORD fix = PosFix();
    const bool acceptable = CheckAcceptablePositionQuality();
    WithStatusButton([&](CGPSElevationControlButton& b) {
      b.UpdateCommsStatus(true);
      b.UpdatePosFix(fix, acceptable);
      b.SetWithinDesignArea(false);
      b.UpdatePositionDataValid(true);
      b.UpdateAuto(false);
      b.UpdateLowPrecisions(false);
      b.UpdateConfiguringGPS(false);
      b.UpdateLinkCorrectionAge(0);
    });
  }
  return button;
}

// --- The tick ---

int CGPSSimulator::Noise()
{
  const int value = m_random ? m_random() : static_cast<int>(m_engine() % (static_cast<unsigned>(RAND_MAX) + 1u));
  return value % 10 - 5;
}

void CGPSSimulator::UpdatePosition()
{
  CSingleLock lock(&m_mutex, TRUE);
  double v = m_bReverseMachineVelocity ? -m_dSpeed : m_dSpeed;
  if (GetCommsState() == COMMS_DISCONNECTED)
    return;
  if (m_bReverse)
    v = -v;

  double turn = 0.0;
  if (m_bUTurnMode && m_bTurning)
    turn = m_dPassPosition > 0.0 ? -kPi / 2.0 : kPi / 2.0;
  const double heading =
      geo_normalised_bearing(StoredAntennaOrientation() - m_dOstrevelOrientationOffset + m_dHeadingTrim + turn);
  m_dHeading = heading;
  SetInitialHeading(heading);

  CGeoPoint centre;
  centre.SetGrid(m_ptCentreOfRotation.Northing() + std::cos(heading) * v,
                 m_ptCentreOfRotation.Easting() + std::sin(heading) * v, m_ptCentreOfRotation.Elevation());
  m_ptCentreOfRotation = centre;

  CGeoPoint surface;
  double along = GEO_UNSET;
  double across = GEO_UNSET;
  CGeoSurfaceIterator& iterator = ElevationIterator();
  iterator.Intersection(centre, heading, surface, along, across);
  double z = surface.Elevation();
  if (z == GEO_UNSET) {
    z = m_dSurfaceElevation;
  } else {
    z -= iterator.AdditionalOffset();
    m_dSurfaceElevation = z;
  }
  if (!m_bSteadyElevation)
    z += Noise() * 0.0002;

  double attitudeHeading = GEO_UNSET, pitch = GEO_UNSET, roll = GEO_UNSET;
  GetMachineAttitude(attitudeHeading, pitch, roll);
  pitch = AttitudeAngle(pitch);
  roll = AttitudeAngle(roll);

  CGeoPoint antenna;
  if (m_bCORFollowsSurface) {
    m_ptCentreOfRotation.SetGridElevation(z);
    double rx = 0.0;
    if (m_bHaveSimulatedOrientation) {
      rx = pitch;
    } else {
      if (along != GEO_UNSET)
        pitch = along;
      if (across != GEO_UNSET)
        roll = across;
      SetMachineAttitude(attitudeHeading, pitch, roll);
      rx = -(along != GEO_UNSET ? along : pitch);
    }
    CGeoPoint offset =
        Turned(rx, roll, heading, 0.0, 0.0, 0.0, m_dCOROffsetAhead, m_dCOROffsetRight, m_dCOROffsetUp);
    antenna.SetGrid(centre.Northing() - offset.Northing(), centre.Easting() - offset.Easting(),
                    z + m_dHeightOffset - offset.Elevation());
  } else {
    const double elevation = z + m_dHeightOffset + m_dCOROffsetUp;
    antenna = Turned(-pitch, -roll, heading + kPi, centre.Easting(), centre.Northing(), elevation, m_dCOROffsetAhead,
                     m_dCOROffsetRight, -m_dCOROffsetUp);
  }

  m_bInUpdatePosition = true;
  ChangeSimulatorPos(antenna);
  m_bInUpdatePosition = false;

  FeedPath(antenna);

  if (CSlopeSensor* cross = BuiltInSlopeSensor(SLOPE_AXIS_CROSS))
    cross->SetDynamicSimulatedSlope(across);
  if (CSlopeSensor* main = BuiltInSlopeSensor(SLOPE_AXIS_MAIN))
    main->SetDynamicSimulatedSlope(along);
  if (CSlopeSensor* attached = DualSlopeSensor()) {
    if (attached->Axis() == SLOPE_AXIS_CROSS) {
      double slope = across;
      CGPS* auxiliary = GetAuxiliaryGPS();
      CGeoPoint other;
      if (auxiliary && !auxiliary->IsAnAuxiliaryOstrevelSlave() && auxiliary->GetPosition(other)) {
        CGeoLine line(antenna, other);
        slope = line.GeoidGrade() - geo_vector_gradient(GetDualAntennaVector());
      }
      attached->SetDynamicSimulatedSlope(slope);
    } else if (attached->Axis() == SLOPE_AXIS_MAIN) {
      attached->SetDynamicSimulatedSlope(along);
    }
  }

  if (m_bUTurnMode) {
    if (m_bTurning) {
      m_dTurnTravelled += std::abs(m_dSpeed);
      if (m_dTurnTravelled >= m_dTurnLength) {
        m_bTurning = false;
        m_dSpeed = -m_dSpeed;
      }
    } else {
      m_dPassPosition += m_bReverseMachineVelocity ? m_dSpeed : -m_dSpeed;
      if (m_dPassPosition >= m_dPassLength || m_dPassPosition <= 0.0) {
        m_bTurning = true;
        m_dTurnTravelled = 0.0;
      }
    }
  }
}

// --- Moving ---

void CGPSSimulator::FeedPath(CGeoPoint& point)
{
  UpdatePath(point, 0.4 * CGPS::PosHorzRMS());
  // The extrapolation keeps the estimator current; its result is not the simulated position.
  CGeoPoint extrapolated;
  ExtrapolatePosition(0, 0.0, extrapolated);
}

void CGPSSimulator::ChangeSimulatorPos(CGeoPoint& point)
{
  CSingleLock lock(&m_mutex, TRUE);
  if (!m_bZeroInitialPosition)
    FeedPath(point);
  double attitudeHeading = GEO_UNSET, pitch = GEO_UNSET, roll = GEO_UNSET;
  GetMachineAttitude(attitudeHeading, pitch, roll);
  const double orientation = StoredAntennaOrientation();
  const double pitchAngle = AttitudeAngle(pitch);
  const double rollAngle = AttitudeAngle(roll);

  for (CPositionSensorSimulator* simulator : m_vecSimulators) {
    if (!simulator)
      continue;
    if (m_bCORFollowsSurface) {
      CGeoPoint moved = Turned(-pitchAngle, rollAngle, orientation, m_ptCentreOfRotation.Easting(),
                               m_ptCentreOfRotation.Northing(), m_ptCentreOfRotation.Elevation(),
                               -simulator->m_dCOROffsetAhead, -simulator->m_dCOROffsetRight,
                               -simulator->m_dCOROffsetUp);
      simulator->ChangeSimulatorPos(moved);
    } else {
      CGeoLine line(m_ptPosition, simulator->m_ptPosition);
      CGeoPoint moved = Along(point, line.GridAzimuth(), line.GridHDistance(), line.GeoidGrade());
      simulator->ChangeSimulatorPos(moved);
    }
  }

  if (CGPS* auxiliary = GetAuxiliaryGPS()) {
    if (auxiliary->IsAnAuxiliaryGPS() && auxiliary->IsAnAuxiliaryOstrevelSlave() && !auxiliary->IsNotConnectable()) {
      const double azimuth = m_lineOstrevelOffset.GridAzimuth() + orientation;
      const double distance = m_lineOstrevelOffset.GridHDistance();
      const double grade = m_lineOstrevelOffset.GeoidGrade();
      CGeoPoint moved = Along(point, azimuth, distance, grade);
      auxiliary->ChangeSimulatorPos(moved);
      CGeoPoint origin;
      origin.SetGrid(0.0, 0.0, 0.0);
      CGeoPoint baseline = Along(origin, azimuth, distance, grade);
      StoreBaselineOffset(geo_nee{baseline.Northing(), baseline.Easting(), baseline.Elevation()});
    }
  }

  CGeoPoint reported;
  reported.SetGrid(point.Northing(), point.Easting(), point.Elevation() + m_dKeyedOffset);
  CPositionSensor::NewPosition(reported);

  NotifyUI_NewPosition(false);
  if (m_nNotifyCounter == 0)
    NotifyUI_NewPosition(true);
  m_nNotifyCounter = (m_nNotifyCounter + 1) % 10;

  m_ptPosition = point;
  if (!m_bInUpdatePosition)
    UpdateCentreOfRotationPosition();
  if (DualAntenna())
    NotifyAll(PSM_ATTITUDE_UPDATED, 0, 0);
}

void CGPSSimulator::UpdateCentreOfRotationPosition()
{
  CSingleLock lock(&m_mutex, TRUE);
  double attitudeHeading = GEO_UNSET, pitch = GEO_UNSET, roll = GEO_UNSET;
  GetMachineAttitude(attitudeHeading, pitch, roll);
  m_ptCentreOfRotation =
      Turned(-AttitudeAngle(pitch), AttitudeAngle(roll), m_dHeading, m_ptPosition.Easting(), m_ptPosition.Northing(),
             m_ptPosition.Elevation(), m_dCOROffsetAhead, m_dCOROffsetRight, m_dCOROffsetUp);
}

void CGPSSimulator::RotateSensors(double angle)
{
  CSingleLock lock(&m_mutex, TRUE);
  double attitudeHeading = GEO_UNSET, pitch = GEO_UNSET, roll = GEO_UNSET;
  GetMachineAttitude(attitudeHeading, pitch, roll);
  const double orientation = StoredAntennaOrientation();
  auto turned = [&](double ahead, double right, double up) {
    return Turned(-AttitudeAngle(pitch), AttitudeAngle(roll), orientation, m_ptCentreOfRotation.Easting(),
                  m_ptCentreOfRotation.Northing(), m_ptCentreOfRotation.Elevation(), ahead, right, up);
  };
  for (CPositionSensorSimulator* simulator : m_vecSimulators) {
    if (!simulator)
      continue;
    if (m_bCORFollowsSurface) {
      CGeoPoint moved =
          turned(-simulator->m_dCOROffsetAhead, -simulator->m_dCOROffsetRight, -simulator->m_dCOROffsetUp);
      simulator->ChangeSimulatorPos(moved);
    } else {
      CGeoLine line(m_ptPosition, simulator->m_ptPosition);
      CGeoPoint moved = Along(m_ptPosition, line.GridAzimuth() + angle, line.GridHDistance(), line.GeoidGrade());
      simulator->ChangeSimulatorPos(moved);
    }
  }
  if (m_bCORFollowsSurface)
    m_ptPosition = turned(-m_dCOROffsetAhead, -m_dCOROffsetRight, -m_dCOROffsetUp);
}

void CGPSSimulator::UpdatePlaybackPosition()
{
  CLogFile* log = CPositionSensor::m_PosSensorLogFile.load();
  if (!log)
    return;
  CGeoPoint point;
  point.SetGrid(log->GetNorthing(), log->GetEasting(), log->GetElevation());
  const CString name = log->GetSensorName();
  if (name.Left(2) != L"Ri") {
    ChangeSimulatorPos(point);
    FeedPath(point);
    return;
  }
  CSingleLock lock(&m_mutex, TRUE);
  for (CPositionSensorSimulator* simulator : m_vecSimulators)
    if (simulator && simulator->m_strName == L"Implement Right")
      simulator->ChangeSimulatorPos(point);
}

void CGPSSimulator::AddKeyedOffset(double offset)
{
  CSingleLock lock(&m_mutex, TRUE);
  m_dKeyedOffset += offset;
}

void CGPSSimulator::SetSteadyElevation(bool on)
{
  SetLocked(m_bSteadyElevation, on);
}

void CGPSSimulator::SetCORFollowsSurfaceMode(bool on)
{
  SetLocked(m_bCORFollowsSurface, on);
}

void CGPSSimulator::SetHaveSimulatedOrientationMode(bool on)
{
  SetLocked(m_bHaveSimulatedOrientation, on);
}

void CGPSSimulator::SetOstrevelOffset(CGeoLine line)
{
  SetLocked(m_lineOstrevelOffset, line);
}

void CGPSSimulator::SetOstrevelOrientationOffset(double offset)
{
  SetLocked(m_dOstrevelOrientationOffset, offset);
}

// --- Keyboard ---

bool CGPSSimulator::TransitionForwardToReverse(double step)
{
  if (std::abs(m_dSpeed) >= step)
    return true;
  if (m_nDirectionState >= 0) {
    --m_nDirectionState;
    return false;
  }
  return true;
}

bool CGPSSimulator::TransitionReverseToForward(double step)
{
  if (std::abs(m_dSpeed) >= step)
    return true;
  if (m_nDirectionState < 1) {
    ++m_nDirectionState;
    return false;
  }
  return true;
}

double CGPSSimulator::TurnStep() const
{
  const bool shift = Held(VK_SHIFT);
  const bool control = Held(VK_CONTROL);
  if (shift && control)
    return 0.5 * kDegree;
  if (shift)
    return 1.0 * kDegree;
  return 2.0 * kDegree;
}

bool CGPSSimulator::KeyPressed(unsigned char key)
{
  CSingleLock lock(&m_mutex, TRUE);
  switch (key) {
  case VK_UP:
  case VK_NUMPAD8:
    if (TransitionReverseToForward(kArrowStep))
      m_dSpeed += kArrowStep;
    return true;
  case VK_DOWN:
  case VK_NUMPAD2:
    if (TransitionForwardToReverse(kArrowStep))
      m_dSpeed -= kArrowStep;
    return true;
  case 'A':
  case VK_ADD:
    if (TransitionReverseToForward(kFineStep))
      m_dSpeed += kFineStep;
    return true;
  case 'Z':
  case VK_SUBTRACT:
    if (TransitionForwardToReverse(kFineStep))
      m_dSpeed -= kFineStep;
    return true;
  case VK_LEFT:
  case VK_NUMPAD4:
  case VK_RIGHT:
  case VK_NUMPAD6: {
    const double a = TurnStep();
    double s = m_dSpeed < 0.0 ? -a : a;
    if (key == VK_LEFT || key == VK_NUMPAD4)
      s = -s;
    const double orientation = geo_normalised_bearing(StoredAntennaOrientation() + s);
    StoreAntennaOrientation(orientation);
    m_dHeading = orientation;
    RotateSensors(s);
    return true;
  }
  case 'F':
  case VK_NUMPAD9:
  case 'V':
  case VK_NUMPAD3: {
    if (!m_vecSimulators.empty())
      return CPositionSensorSimulator::KeyPressed(key);
    CGNSSAntenna* antenna = PrimaryAntenna();
    if (antenna && antenna->IsDualAntenna()) {
      if (CSlopeSensor* attached = DualSlopeSensor()) {
        const bool shift = Held(VK_SHIFT);
        const bool control = Held(VK_CONTROL);
        double d = shift && control ? 8.0 : shift ? 4.0 : control ? 0.5 : 2.0;
        if (key == 'V' || key == VK_NUMPAD3)
          d = -d;
        attached->SetExtraSimulatedSlope(attached->ExtraSimulatedSlope() + d * kDegree);
      }
    }
    return true;
  }
  case VK_F11:
    m_dSecondaryHeadingOffset += 5.0 * kDegree;
    return true;
  case 'O':
  case VK_F12:
    m_dSecondaryHeadingOffset -= 5.0 * kDegree;
    return true;
  case 'G': {
    StoreSatelliteCount(15);
    const WORD old = PosFix();
    WORD fix = old;
    if (old & 0x10) {
      StoreSatelliteCount(4);
      fix = 0;
    } else if (old & 0x04) {
      fix = static_cast<WORD>(old | 0x10);
    } else if (old & 0x02) {
      fix = static_cast<WORD>(old | 0x0C);
    } else if ((old & ~0x20) == 0) {
      fix = 3;
    }
    fix = static_cast<WORD>(fix | (old & 0x20));
    SetPosFix(fix);
    return true;
  }
  case 'H':
    if (!m_vecSimulators.empty() && m_vecSimulators.front())
      m_vecSimulators.front()->KeyPressed('G');
    return true;
  case 'B':
    StoreVodozoriBladeType((GetVodozoriBladeType() + 1) % 4);
    if (CRazorivSlopeSensor* cross = BladeCrossSlopeSensor())
      cross->SetVodozoriExternalFrameMode(BladeType() != 0);
    return CPositionSensorSimulator::KeyPressed(key);
  case 'Y': {
    int values[5] = {};
    bool flag = false;
    GetVAVOData(values[0], values[1], values[2], values[3], values[4], flag);
    StoreVAVOValue(0, values[0] ? 0 : 1);
    return true;
  }
  case '1':
  case '2':
  case '3':
    StoreVAVOValue(2, key - '1');
    return true;
  case '4':
  case '5':
  case '6':
    StoreVAVOValue(3, key - '4');
    return true;
  case '7':
  case '8':
  case '9':
    StoreVAVOValue(4, key - '7');
    return true;
  case '0': {
    int values[5] = {};
    bool flag = false;
    GetVAVOData(values[0], values[1], values[2], values[3], values[4], flag);
    StoreVAVOFlag(!flag);
    return true;
  }
  default:
    return CPositionSensorSimulator::KeyPressed(key);
  }
}

// --- Heading and speed ---

void CGPSSimulator::SetSimHeading(double heading)
{
  CSingleLock lock(&m_mutex, TRUE);
  m_dHeading = heading;
  StoreAntennaOrientation(heading);
}

bool CGPSSimulator::SimHeading(double& heading)
{
  CSingleLock lock(&m_mutex, TRUE);
  heading = m_dHeading;
  return true;
}

bool CGPSSimulator::GetHeading(double& heading)
{
  {
    CSingleLock lock(&m_mutex, TRUE);
    if (!m_vecSimulators.empty() && !m_bOnIndependentBlade)
      return false;
  }
  SimHeading(heading);
  return true;
}

bool CGPSSimulator::GetSecondaryHeading(double& heading)
{
  GetHeading(heading);
  CSingleLock lock(&m_mutex, TRUE);
  heading += m_dSecondaryHeadingOffset;
  return MastlessMode();
}

void CGPSSimulator::AdjustSimulatorHeading(double delta)
{
  CSingleLock lock(&m_mutex, TRUE);
  const double step = delta * 3.0 * kDegree;
  const double orientation = geo_normalised_bearing(StoredAntennaOrientation() + step);
  StoreAntennaOrientation(orientation);
  m_dHeading = orientation;
  RotateSensors(step);
}

void CGPSSimulator::AdjustSimulatorHeadingAbs(double heading)
{
  CSingleLock lock(&m_mutex, TRUE);
  const double delta = geo_normalised_bearing(heading - m_dHeading);
  const double orientation = geo_normalised_bearing(heading);
  StoreAntennaOrientation(orientation);
  m_dHeading = orientation;
  RotateSensors(delta);
}

bool CGPSSimulator::SimReversing()
{
  CSingleLock lock(&m_mutex, TRUE);
  if (m_dSpeed > 0.0)
    m_bReversing = false;
  else if (m_dSpeed < 0.0)
    m_bReversing = true;
  return m_bReversing;
}

void CGPSSimulator::SetSimulatorVelocity(double velocity)
{
  SetLocked(m_dSpeed, 0.2 * velocity);
}

double CGPSSimulator::AdjustSimulatorSpeed(double delta)
{
  CSingleLock lock(&m_mutex, TRUE);
  m_dSpeed += 0.2 * delta;
  m_dSpeed = std::clamp(m_dSpeed, -1.0, 1.0);
  return m_dSpeed;
}

void CGPSSimulator::SetSimPosition(CGeoPoint& position)
{
  SetLocked(m_ptPosition, position);
}

void CGPSSimulator::SetSimulatorHeightOffset(double offset)
{
  SetLocked(m_dHeightOffset, offset);
}

// --- Simulated receiver values ---

double CGPSSimulator::Velocity()
{
  CSingleLock lock(&m_mutex, TRUE);
  return m_dSpeed;
}

bool CGPSSimulator::PosHorzVel_Dir(double& speed, double& direction, bool withDirection)
{
  CSingleLock lock(&m_mutex, TRUE);
  speed = m_bReverseMachineVelocity ? -m_dSpeed : m_dSpeed;
  if (withDirection)
    direction = StoredAntennaOrientation();
  return std::abs(m_dSpeed) > 0.01;
}

bool CGPSSimulator::PosIsMoving()
{
  double speed = 0.0, direction = 0.0;
  return PosHorzVel_Dir(speed, direction, false);
}

double CGPSSimulator::PosVelocityN()
{
  CSingleLock lock(&m_mutex, TRUE);
  double v = std::cos(StoredAntennaOrientation()) * m_dSpeed;
  if (m_bReverseMachineVelocity)
    v = -v;
  if (m_bReverse)
    v = -v;
  return v;
}

double CGPSSimulator::PosVelocityE()
{
  CSingleLock lock(&m_mutex, TRUE);
  double v = std::sin(StoredAntennaOrientation()) * m_dSpeed;
  if (m_bReverseMachineVelocity)
    v = -v;
  if (m_bReverse)
    v = -v;
  return v;
}

namespace {

// The point with the site's localization, so that its WGS84 position can be derived.
CGeoPoint Localized(CGeoPoint& point)
{
  CGeoPoint p;
  if (CSiteParameters* site = CSiteParameters::Instance())
    if (jp_Calvoro::CStdTransform* localization = site->Localization())
      p.SetTransformation(*localization);
  p.SetGrid(point.Northing(), point.Easting(), point.Elevation());
  return p;
}

} // namespace

double CGPSSimulator::PosLatitude()
{
  CSingleLock lock(&m_mutex, TRUE);
  return Localized(m_ptPosition).WGS84Lat();
}

double CGPSSimulator::PosLongitude()
{
  CSingleLock lock(&m_mutex, TRUE);
  return Localized(m_ptPosition).WGS84Lon();
}

double CGPSSimulator::PosHeight()
{
  CSingleLock lock(&m_mutex, TRUE);
  return Localized(m_ptPosition).WGS84Hgt();
}

void CGPSSimulator::GetWGS84(geo_llh& out)
{
  CSiteParameters* site = CSiteParameters::Instance();
  jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
  if (!localization)
    return;
  if (localization->IsCalibrated()) {
    CSingleLock lock(&m_mutex, TRUE);
    const geo_nee grid{m_ptPosition.Northing(), m_ptPosition.Easting(), m_ptPosition.Elevation()};
    localization->Reverse(grid, out);
    return;
  }
  out = kUncalibratedSimulatedPosition;
}

void CGPSSimulator::SetSatelliteSystem(bool gps, bool glonass)
{
  CSingleLock lock(&m_mutex, TRUE);
  m_bGPS = gps;
  m_bGLONASS = glonass;
}

bool CGPSSimulator::StationPos(CGeoPoint& station)
{
  station.SetGrid(0.0, 0.0, 0.0);
  return false;
}

int CGPSSimulator::BatteryPercentageRemaining()
{
  const int type = ReceiverType();
  return type == 4 || type == 5 ? 90 : -1;
}

void CGPSSimulator::CalculatePositionJavaTime()
{
  m_nPositionJavaTime.store(Clock().JavaTime());
}

// --- Correction links ---

bool CGPSSimulator::SetRTKRover(int port, int setting, int correction, int, int)
{
  CSingleLock lock(&m_mutex, TRUE);
  m_nRTKRoverPort = port;
  m_nRTKRoverSetting = setting;
  m_nRTKRoverCorrection = correction;
  return true;
}

bool CGPSSimulator::GetRTKRover(int& port, int& setting, int& correction)
{
  CSingleLock lock(&m_mutex, TRUE);
  port = m_nRTKRoverPort;
  setting = m_nRTKRoverSetting;
  correction = m_nRTKRoverCorrection;
  return true;
}

bool CGPSSimulator::SetOstrevelRover(int portIndex, int, double)
{
  CSingleLock lock(&m_mutex, TRUE);
  m_bOstrevelRover = true;
  m_cOstrevelRoverPort = static_cast<char>('a' + portIndex);
  return true;
}

bool CGPSSimulator::SetRTKFast(bool)
{
  m_bFastPositioning.store(true);
  return true;
}

bool CGPSSimulator::SetRTKSlow()
{
  m_bFastPositioning.store(false);
  return true;
}

bool CGPSSimulator::SetRTKPositioning()
{
  m_bFastPositioning.store(true);
  return true;
}

bool CGPSSimulator::SetRTKStatic()
{
  m_bFastPositioning.store(false);
  return true;
}

int CGPSSimulator::PipeOpen(char*, char*, unsigned long, unsigned char, unsigned char, unsigned char)
{
  CSingleLock lock(&m_mutex, TRUE);
  m_pipeCounters[0] = m_pipeCounters[1] = 0;
  ++m_nPipesOpen;
  return m_nPipesOpen - 1;
}

void CGPSSimulator::PipeClose(int& pipe)
{
  CSingleLock lock(&m_mutex, TRUE);
  if (pipe != -1 && pipe <= 4) {
    m_bPipeOpen = false;
    pipe = -1;
    --m_nPipesOpen;
  }
}

void CGPSSimulator::CloseAllPipes()
{
  CSingleLock lock(&m_mutex, TRUE);
  for (int i = m_nPipesOpen - 1; i >= 0; --i) {
    int pipe = i;
    PipeClose(pipe);
  }
}

int CGPSSimulator::PipeReceive(int pipe, unsigned char*, int)
{
  CSingleLock lock(&m_mutex, TRUE);
  return !m_bPipeBlocked && pipe != -1 ? 1 : 0;
}

int CGPSSimulator::PipeSendAndReceive(int pipe, int otherPipe, const unsigned char*, int)
{
  CSingleLock lock(&m_mutex, TRUE);
  return !m_bPipeBlocked && pipe != -1 && otherPipe != -1 ? 1 : 0;
}

int CGPSSimulator::OpenPipeCount()
{
  CSingleLock lock(&m_mutex, TRUE);
  return m_nPipesOpen;
}

// --- Valve calibration ---

bool CGPSSimulator::CheckElevationValveCalibrationUpper(bool& done)
{
  done = true;
  return true;
}

bool CGPSSimulator::CheckElevationValveCalibrationLower(bool& done)
{
  done = true;
  return true;
}

bool CGPSSimulator::CheckSlopeValveCalibrationUpper(bool& done)
{
  done = true;
  return true;
}

bool CGPSSimulator::CheckSlopeValveCalibrationLower(bool& done)
{
  done = true;
  return true;
}

bool CGPSSimulator::GetElevationValveCalibrationState(int& state)
{
  state = 100;
  return true;
}

bool CGPSSimulator::GetSlopeValveCalibrationState(int& state)
{
  state = 100;
  return true;
}

bool CGPSSimulator::GetElevationValveCalibrationResult(int& r1, int& r2, int& r3, int& r4)
{
  r1 = 1;
  r2 = 2;
  r3 = 3;
  r4 = 4;
  return true;
}

bool CGPSSimulator::GetSlopeValveCalibrationResult(int& r1, int& r2, int& r3, int& r4)
{
  r1 = 5;
  r2 = 6;
  r3 = 7;
  r4 = 8;
  return true;
}

namespace {

bool SimulatedFOPDT(int index, double first, std::array<double, 6>& values)
{
  if (index > 9)
    return false;
  for (std::size_t k = 0; k < values.size(); ++k)
    values[k] = index * (first + 0.5 * static_cast<double>(k));
  return true;
}

} // namespace

bool CGPSSimulator::GetElevationFOPDT(int index, std::array<double, 6>& values)
{
  return SimulatedFOPDT(index, 0.5, values);
}

bool CGPSSimulator::GetSlopeFOPDT(int index, std::array<double, 6>& values)
{
  return SimulatedFOPDT(index, 3.5, values);
}
