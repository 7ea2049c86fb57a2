// Positions, fixes and their notification: the high-rate and low-rate paths from a decoded
// position to the path estimator, the base's position and the attached windows; the answers
// about the usability of positions; and the accessors through which the rest of the system
// reads what the receiver reported.
#include "dovrel/gnss/GPS.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/StdTransform.h"
#include "pemrin/SensorMountPoint.h"
#include "pemvis/GPSElevationControlButton.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"
#include "zentha/Conversions.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// One unset component spoils the whole position. The comparison can be exact because the marker is
// stored as it stands and not computed.
bool AnyUnset(const geo_llh& p)
{
  return p.lat == JGPS_UnsetDouble || p.lon == JGPS_UnsetDouble || p.height == JGPS_UnsetDouble;
}

// Both bits must be set: 0x1A passes, 0x0A and 0x12 do not.
bool Acceptable(WORD fix)
{
  return (fix & 0x08) && (fix & 0x10);
}

// Limit on the bearings that PosHorzVel_Dir averages; the oldest drop out first.
constexpr std::size_t kDirectionHistory = 30;

} // namespace

// --- Notification ---

void CGPS::Notify10HzPosition(const geo_llh& position, WORD fix, DWORD msecsOfWeek)
{
  {
    // The lock ends with this block, before the notifications and PositionChange10Hz, which take
    // m_csPosition again themselves.
    std::lock_guard lock(m_csPosition);
    // The previous values are taken over before the members below are overwritten; in the other
    // order they would equal the new ones.
    m_dwPreviousMsecs = m_dwMsecsOfWeek;
    m_wPreviousFix = m_wFixAtPosition;
    m_previousPosition = m_position;
    m_dwLastPositionTick = Now();
    m_wFixAtPosition = fix;
    m_dwMsecsOfWeek = msecsOfWeek;
    m_dwDecoderMsecs = msecsOfWeek;
    m_position = position;
  }
  // An unset position is stored all the same, so later readers see that there is none, but it goes
  // no further: the path and the base's position are left alone.
  if (AnyUnset(position)) {
    if (Connected()) {
      NotifyUI_NoPosition();
      NotifyAll(PSM_UNDEFINED_FAST_POSITION, 0, 0);
    }
    return;
  }
  if (Connected())
    PositionChange10Hz();
}

// Sends an epoch through the normal path even when it brought no new position. Notify10HzPosition
// stamps the last-position tick on every call, so the old tick is saved first and put back, and
// the age of the last real position keeps growing.
void CGPS::PassOnEpochPosition(const geo_llh& stored, WORD fix, DWORD msecsOfWeek, bool newPosition)
{
  DWORD lastPositionTick = 0;
  {
    std::lock_guard lock(m_csPosition);
    lastPositionTick = m_dwLastPositionTick;
  }
  Notify10HzPosition(stored, fix, msecsOfWeek);
  if (!newPosition) {
    std::lock_guard lock(m_csPosition);
    m_dwLastPositionTick = lastPositionTick;
  }
}

// The point is filled in either way; only the result tells whether all three components were set.
// Without a site or a localization the point gets no transformation.
bool CGPS::BuildGridPoint(CGeoPoint& point)
{
  geo_llh position{};
  // The receiver's own position: a class that reports another one (a displaced position) must
  // not feed it back into the receiver's positions.
  CGPS::GetWGS84(position);
  if (CSiteParameters* site = CSiteParameters::Instance())
    if (jp_Calvoro::CStdTransform* localization = site->Localization())
      point.SetTransformation(*localization);
  point.SetWGS84(position);
  return !AnyUnset(position);
}

// High-rate path. It runs only while fast positioning is active, and PositionChange1Hz returns in
// just that case, so a position reaches the path estimator by one of the two routes and not by
// both.
void CGPS::PositionChange10Hz()
{
  if (!FastPositioningActive())
    return;
  if (!(PosFix() & 0x02)) {
    // Without a position of this receiver's own the slope to the second antenna is no longer
    // known either.
    if (m_pAuxiliaryGPS && !m_pAuxiliaryGPS->m_bIsSlave)
      m_pDualSlopeSensor->SetSlopeValid(false);
    NotifyUI_NoPosition();
    return;
  }
  const DWORD epoch = PosMsecsOfWeek();
  {
    // Compare and store share one lock, so two threads that bring the same epoch cannot both get
    // past the test.
    std::lock_guard lock(m_csPosition);
    if (epoch == m_dwLastHighRateEpoch)
      return; // each epoch is passed on once
    m_dwLastHighRateEpoch = epoch;
  }
  CGeoPoint point;
  BuildGridPoint(point);
  const double hrms = PosHorzRMS();
  // The path is updated before the log line below, which reads bearing and velocity from
  // SensorPath().
  UpdatePath(point, hrms);
  m_dPositionPrecision = hrms;
  // The pointer is loaded once, so the test and the use see the same log even if another thread
  // exchanges it in between.
  if (CLogFile* log = m_pLog.load()) {
    CString line;
    line.Format(L"%u, %.3f, %.3f, %.3f, %.3f, %.6f, %.3f", static_cast<unsigned>(epoch), point.Northing(),
                point.Easting(), point.Elevation(), hrms, SensorPath().Bearing(), SensorPath().Velocity());
    log->Text(line, 1);
  }
  if (m_sbEnableFileLogging.load()) {
    if (CLogFile* log = m_PosSensorLogFile.load()) {
      CGeoPoint current;
      // GetPosition runs before the lock is taken; the lock then keeps fix, satellite count,
      // precision and PDOP of the record together.
      GetPosition(current);
      std::lock_guard lock(m_csPosition);
      log->WriteGPSPosNEZ(Now() - m_dwStartTickCount.load(), current.Northing(), current.Easting(),
                          current.Elevation(), m_wFix, m_nSVs, m_d3DRMS, m_dPDOP, m_strName, 1);
    }
  }
  NewPosition(point);
  if (m_pAuxiliaryGPS && !m_pAuxiliaryGPS->m_bIsSlave) {
    CGeoPoint other;
    CGeoPoint mine;
    // The second receiver's point stands only while it has a position: without one it keeps the
    // last, which is no longer where its antenna is.
    if ((m_pAuxiliaryGPS->PosFix() & 0x02) && m_pAuxiliaryGPS->GetPosition(other) && GetPosition(mine)) {
      // Slope from this antenna to the second, less the gradient the mounting vector already has,
      // plus the set offset. With a grade of 0.050, a vector gradient of 0.020 and an offset of
      // 0.005 the sensor gets 0.035.
      CGeoLine line(mine, other);
      double slope = line.GeoidGrade();
      geo_vector vector{};
      {
        std::lock_guard lock(m_csPosition);
        vector = m_dualAntennaVector;
      }
      // A vector of practically no length has no usable gradient, so nothing is subtracted for it.
      if (geo_vector_len(vector) > 0.0001)
        slope -= geo_vector_gradient(vector);
      slope += m_dDualSlopeOffset;
      // The value goes in before the sensor is marked valid, so that a valid mark does not stand
      // beside an outdated slope.
      m_pDualSlopeSensor->NewSlope(slope);
      m_pDualSlopeSensor->SetSlopeValid(true);
    } else {
      m_pDualSlopeSensor->SetSlopeValid(false);
    }
  }
  NotifyUI_NewPosition(false);
}

// Low-rate path, used while fast positioning is off. It has no check for a repeated epoch, so each
// call passes the position on.
void CGPS::PositionChange1Hz()
{
  if (!Connected())
    return;
  if (FastPositioningActive())
    return;
  if (!(PosFix() & 0x02)) {
    NotifyUI_NoPosition();
    return;
  }
  CGeoPoint point;
  BuildGridPoint(point);
  // The low-rate path hands on a tighter figure than the high-rate one, which uses the horizontal
  // RMS itself: an RMS of 0.05 becomes 0.02 here.
  const double tolerance = 0.4 * PosHorzRMS();
  UpdatePath(point, tolerance);
  m_dPositionPrecision = tolerance;
  CGeoPoint now;
  ExtrapolatePosition(0, 0.0, now);
  NewPosition(point);
  NotifyUI_NewPosition(true);
}

void CGPS::NotifyUI_NoPosition()
{
  NotifyAll(PSM_GNSS_NO_POSITION, 0, 0);
}

void CGPS::NotifyUI_NewPosition(bool lowRate)
{
  NotifyAll(lowRate ? PSM_NEW_POSITION_SLOW : PSM_NEW_POSITION_FAST, 0, 0);
}

// The lower of the two fix words wins, compared as plain numbers: own 0x1A with 0x0A from the
// auxiliary gives 0x0A, and quality turns false. The result says whether an auxiliary takes part,
// not whether the fix is good.
bool CGPS::CombinedFix(WORD& fix, bool& quality)
{
  fix = PosFix();
  quality = Acceptable(fix);
  if (m_pAuxiliaryGPS && m_pAuxiliaryGPS->m_bCombinedFix) {
    const WORD other = m_pAuxiliaryGPS->PosFix();
    if (other < fix) {
      fix = other;
      quality = Acceptable(fix);
    }
    return true;
  }
  return false;
}

// The receiver keeps its own fix unreduced; only the button and the auxiliary get the combined
// one. The position lock is released before the button lock is taken, because CombinedFix reads
// the fix again.
void CGPS::SetPosFix(WORD fix)
{
  {
    std::lock_guard lock(m_csPosition);
    m_wFix = fix;
  }
  WORD shown = fix;
  {
    std::lock_guard lock(m_csButton);
    if (m_pButton) {
      bool quality = false;
      CombinedFix(shown, quality);
      m_pButton->UpdatePosFix(shown, quality);
    } else {
      // The combined fix is needed without a button too, since it is what gets forwarded below.
      bool quality = false;
      CombinedFix(shown, quality);
    }
  }
  if (m_pAuxiliaryGPS && m_bForwardsFix)
    m_pAuxiliaryGPS->SetPosFix(shown);
}

void CGPS::StorePrecisions(double horizontal, double vertical)
{
  std::lock_guard lock(m_csPosition);
  m_dHRMS = horizontal;
  m_dVRMS = vertical;
  m_d3DRMS = std::sqrt(horizontal * horizontal + vertical * vertical);
}

void CGPS::SetPosRMS(double horizontal, double vertical)
{
  // Must come first: the two tolerance checks below read the stored values back. An unset
  // precision counts as out of tolerance.
  StorePrecisions(horizontal, vertical);
  const bool within = HorzPrecisionWithinTolerance() && VertPrecisionWithinTolerance();
  WithButton([within](CGPSElevationControlButton& b) { b.UpdateLowPrecisions(!within); });
}

void CGPS::RadioLinkMessage()
{
  NotifyAll(PSM_RADIO_LINK_MESSAGE, 0, 0);
  const int age = LinkCorrectionAge();
  WithButton([age](CGPSElevationControlButton& b) { b.UpdateLinkCorrectionAge(age); });
}

// The localization is checked before the link. With fixedSolution the fix needs bit 0x10 as well
// as 0x02. When the receiver is not connected the result is false and text stays as the caller
// passed it.
bool CGPS::PositionDataValid(CString& text, bool fixedSolution)
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->LocalizationIsCalibrated()) {
    text.LoadString(IDS_GPS_NO_LOCALIZATION);
    return false;
  }
  if (GetCommsState() == COMMS_CONNECTED) {
    const WORD fix = PosFix();
    if ((fix & 0x02) && (!fixedSolution || (fix & 0x10)))
      return true;
    text.LoadString(IDS_GPS_FIX);
    return false;
  }
  return false;
}

// Bits are only added, so flags the caller has set survive. Fix bits 0x02 to 0x10 land 15 places
// higher: a fix of 0x1A adds 0xD0000, and with the fixed 0x1 that makes 0xD0001.
void CGPS::UpdateVeskLogFlags(UINT& flags)
{
  flags |= 0x1;
  const WORD fix = PosFix();
  if (fix & 0x02)
    flags |= 0x10000;
  if (fix & 0x04)
    flags |= 0x20000;
  if (fix & 0x08)
    flags |= 0x40000;
  if (fix & 0x10)
    flags |= 0x80000;
  if (m_bRazorivMode && m_nRazorivStatus != 2)
    flags |= 0x200000;
  if (!FastPositioningActive())
    flags |= 0x8000;
}

void CGPS::SetStatus(CImplementControlInterface* controller)
{
  if (!controller)
    return;
  const SensorMountPoint mount = SensorMountPointFromIdentifier(MountedOn());
  std::vector<ImplementControlPosition> sides;
  // A mount outside these cases leaves the list empty, and the controller is then told nothing at
  // all. A mold counts as the left side, a body mount as the right.
  switch (mount) {
  case SMP_IMPLEMENT_LEFT:
  case SMP_MOLD:
    sides = {IMPLEMENT_CONTROL_LEFT};
    break;
  case SMP_BODY:
  case SMP_IMPLEMENT_RIGHT:
    sides = {IMPLEMENT_CONTROL_RIGHT};
    break;
  case SMP_IMPLEMENT_LEFT_AND_RIGHT:
    sides = {IMPLEMENT_CONTROL_LEFT, IMPLEMENT_CONTROL_RIGHT};
    break;
  default:
    break;
  }
  const bool fixed = (PosFix() & 0x10) != 0;
  const bool satellites = PosNumberOfSVs() > 4;
  for (ImplementControlPosition side : sides) {
    controller->SetGPSOn(side, fixed, false);
    controller->Set5OrMoreSatellites(side, satellites);
  }
}

// The point carries an ellipsoidal height and a grid elevation; both are lowered by the same
// amount, or they would drift apart. A positive height lowers the point.
void CGPS::ReduceObservation(CGeoPoint& point, double height)
{
  point.AdjustWGS84Height(-height);
  point.AdjustGridElevation(-height);
}

void CGPS::ReduceObservation(SensorObservation& observation, double height)
{
  // The observation's point is lowered as a point of its own would be.
  ReduceObservation(observation.point, height);
}

void CGPS::GoVirtual()
{
  CPositionSensor::GoVirtual();
  // With no real link, the state is set to connected so that code which asks for it carries on.
  SetControlCommsState(COMMS_CONNECTED);
}

void CGPS::LeaveVirtual()
{
  // A receiver without an auxiliary leaves virtual mode through the base as well: otherwise the
  // base would refuse ever to open its link again.
  if (m_pAuxiliaryGPS)
    m_pAuxiliaryGPS->LeaveVirtual();
  CPositionSensor::LeaveVirtual();
}

// Milliseconds since 1970-01-01 in UTC. One second past midnight on 1970-01-02 is day 40588, so 1
// * 86400000 + 1000 = 86401000. Without a UTC time the last stored value stays.
void CGPS::CalculatePositionJavaTime()
{
  SYSTEMTIME t{};
  if (!GetUTCTime(t))
    return;
  const double mjd = static_cast<double>(_greg2mjd(t.wYear, t.wMonth, t.wDay));
  const double days = mjd - 40587.0; // 1970-01-01
  const double ms = days * 86400000.0 + t.wHour * 3600000.0 + t.wMinute * 60000.0 + t.wSecond * 1000.0 +
                    t.wMilliseconds;
  m_nPositionJavaTime.store(static_cast<ULONGLONG>(ms));
}

// Writes the same record as the high-rate path, but does not ask m_sbEnableFileLogging; an open
// log is enough.
void CGPS::LogSensorData()
{
  CLogFile* log = m_PosSensorLogFile.load();
  if (!log)
    return;
  CGeoPoint current;
  GetPosition(current);
  std::lock_guard lock(m_csPosition);
  log->WriteGPSPosNEZ(Now() - m_dwStartTickCount.load(), current.Northing(), current.Easting(), current.Elevation(),
                      m_wFix, m_nSVs, m_d3DRMS, m_dPDOP, m_strName, 1);
}

// --- Accessors ---

void CGPS::GetWGS84(geo_llh& out)
{
  // Copied under one lock, so the three components belong together. Separate calls of PosLatitude,
  // PosLongitude and PosHeight may straddle two epochs.
  std::lock_guard lock(m_csPosition);
  out = m_position;
}

double CGPS::PosLatitude()
{
  return Locked(m_position.lat);
}

double CGPS::PosLongitude()
{
  return Locked(m_position.lon);
}

double CGPS::PosHeight()
{
  return Locked(m_position.height);
}

double CGPS::PosRMS()
{
  return Locked(m_d3DRMS);
}

double CGPS::PosHorzRMS()
{
  return Locked(m_dHRMS);
}

double CGPS::PosVertRMS()
{
  return Locked(m_dVRMS);
}

double CGPS::PosPDOP()
{
  return Locked(m_dPDOP);
}

int CGPS::PosNumberOfSVs() { return Locked(m_nSVs); }
int CGPS::PosNumberOfGPSSVs() { return Locked(m_nGPSSVs); }
int CGPS::PosNumberOfGLOSVs() { return Locked(m_nGLOSVs); }
int CGPS::PosNumberOfSBASSVs() { return Locked(m_nSBASSVs); }
int CGPS::PosNumberOfGalileoSVs() { return Locked(m_nGalileoSVs); }
int CGPS::PosNumberOfBeidouSVs() { return Locked(m_nBeidouSVs); }
int CGPS::PosNumberOfQZSSSVs() { return Locked(m_nQZSSSVs); }

DWORD CGPS::PosMsecsOfWeek()
{
  return Locked(m_dwMsecsOfWeek);
}

double CGPS::PosVelocityN()
{
  return Locked(m_dVelN);
}

double CGPS::PosVelocityE()
{
  return Locked(m_dVelE);
}

double CGPS::PosVelocityU()
{
  return Locked(m_dVelU);
}

double CGPS::PosVelocitySEP()
{
  return Locked(m_dVelSEP);
}

WORD CGPS::PosFix()
{
  return Locked(m_wFix);
}

void CGPS::GetPosCovariance(double& xx, double& yy, double& zz, double& xy, double& yz, double& xz)
{
  std::lock_guard lock(m_csPosition);
  xx = m_covariance[0];
  yy = m_covariance[1];
  zz = m_covariance[2];
  // The parameters run xy, yz, xz, but the array holds xz before yz; index 4 therefore belongs to
  // xz and 5 to yz.
  xy = m_covariance[3];
  xz = m_covariance[4];
  yz = m_covariance[5];
}

void CGPS::GetBaseStationPosition(geo_llh& out)
{
  std::lock_guard lock(m_csPosition);
  out = m_basePosition;
}

// Straight line between two earth-centred points, so a height difference counts too and the result
// is not a distance along the ground. It is unset when either end is.
double CGPS::PosDistanceToBase()
{
  geo_llh base{}, here{};
  GetBaseStationPosition(base);
  GetWGS84(here);
  if (AnyUnset(base) || AnyUnset(here))
    return JGPS_UnsetDouble;
  geo_vector a{}, b{};
  _llh2xyz(&base, &a);
  _llh2xyz(&here, &b);
  return geo_vector_length(a, b);
}

bool CGPS::UsesDifferentialCorrections()
{
  return m_bUseCorrections && CorrectionType() != GPS_CORRECTION_NONE;
}

bool CGPS::UsesSatelliteBasedDifferentialCorrections()
{
  return false;
}

// Returns whether the receiver moves. direction is written only when withDirection is set, and
// only then does the history grow, so its span depends on how often callers ask.
bool CGPS::PosHorzVel_Dir(double& speed, double& direction, bool withDirection)
{
  std::lock_guard lock(m_csPosition);
  const double north = m_dVelN == JGPS_UnsetDouble ? 0.0 : m_dVelN;
  const double east = m_dVelE == JGPS_UnsetDouble ? 0.0 : m_dVelE;
  speed = std::sqrt(north * north + east * east);
  bool moving = true;
  // Below 0.1 it stands still, above 0.894 it moves. In between the speed must be at least 2.079
  // times its error: 0.5 with an error of 0.2 gives 2.5 and counts as moving, with 0.3 it gives
  // 1.67 and does not. The test for a tiny error comes first and keeps the division from a zero.
  if (speed < 0.1)
    moving = false;
  else if (speed <= 0.894 && (m_dVelSEP < 1e-12 || speed / m_dVelSEP < 2.079))
    moving = false;
  if (withDirection) {
    m_directionHistory.insert(m_directionHistory.begin(), geo_normalised_bearing(std::atan2(east, north)));
    if (m_directionHistory.size() > kDirectionHistory)
      m_directionHistory.resize(kDirectionHistory);
    double previous = m_directionHistory.front();
    double sum = 0.0;
    // Each bearing is turned to within half a circle of the one before it. Otherwise 359 and 1
    // degrees would average to 180; here 1 becomes 361, the mean is 360, and that normalises to 0.
    // The loop works on copies, so the history keeps its values.
    for (double d : m_directionHistory) {
      while (d - previous > std::numbers::pi)
        d -= 2.0 * std::numbers::pi;
      while (previous - d > std::numbers::pi)
        d += 2.0 * std::numbers::pi;
      sum += d;
      previous = d;
    }
    m_dLastDirection = geo_normalised_bearing(sum / static_cast<double>(m_directionHistory.size()));
    direction = m_dLastDirection;
  }
  return moving;
}

bool CGPS::PosIsMoving()
{
  double speed = 0.0, direction = 0.0;
  return PosHorzVel_Dir(speed, direction, false);
}

// The week is handed out as received; JGPSFullWeek makes the full number of it.
bool CGPS::GPSTime(WORD& week, DWORD& ms)
{
  if (!Connected())
    return false;
  std::lock_guard lock(m_csPosition);
  week = m_wWeek;
  ms = m_dwMsecsOfWeek;
  return true;
}

bool CGPS::GetUTCTime(SYSTEMTIME& out)
{
  std::lock_guard lock(m_csPosition);
  // Without a position, a week, a time of week or received UTC parameters there is nothing to
  // convert, and out stays untouched.
  if (!(m_wFix & 0x02) || m_wWeek == 0xFFFF || m_dwTimeOfWeek == 0xFFFFFFFF || !m_bUTCReceived || m_utc.wnt == 0)
    return false;
  const double t = m_dwTimeOfWeek / 1000.0;
  // An announced change of the leap seconds holds from its moment on, before the receiver sends
  // the new count as the current one: the end of the announced day (1 to 7 from the week's start)
  // of the announced week, the new count later in GPS time. The announced week may come whole or
  // shortened; every form agrees modulo 256, and the announcement lies within 128 weeks of now.
  int leapSeconds = m_utc.LeapSeconds;
  if (m_utc.NextLeapSeconds != m_utc.LeapSeconds && m_utc.DayNumber >= 1 && m_utc.DayNumber <= 7) {
    // The remainder keeps its sign, so it lies between -255 and 255 and is folded into -128 to
    // 127. Week 1030 against an announced 5 gives 1025 % 256 = 1: the announced week was the last
    // one.
    int weeks = (static_cast<int>(m_wWeek) - static_cast<int>(m_utc.NextLeapWeek)) % 256;
    if (weeks < -128)
      weeks += 256;
    else if (weeks >= 128)
      weeks -= 256;
    // For day 7 and a new count of 18 the limit is 604818 seconds, which is 18 seconds into the
    // following week.
    if (weeks * 604800.0 + t >= m_utc.DayNumber * 86400.0 + m_utc.NextLeapSeconds)
      leapSeconds = m_utc.NextLeapSeconds;
  }
  const double delta =
      m_utc.a0 + leapSeconds +
      m_utc.a1 * (t - static_cast<double>(m_utc.tot) +
                  (static_cast<double>(m_wWeek) - static_cast<double>(m_utc.wnt)) * 604800.0);
  // The parameters come from the receiver: a correction beyond a week is no UTC offset, and
  // would otherwise carry the date out of any calendar (and the whole-week loop far away).
  if (!std::isfinite(delta) || std::fabs(delta) > 604800.0)
    return false;
  // Early in a week the correction reaches back into the one before: t = 10 with delta = 18 gives
  // -8, which becomes second 604792 of the previous week. One step is enough, as delta is at most
  // a week.
  double u = t - delta;
  int week = JGPSFullWeek(m_wWeek);
  if (u < 0.0) {
    u += 604800.0;
    --week;
  }
  while (u >= 604800.0) {
    u -= 604800.0;
    ++week;
  }
  // The week is narrowed to 16 bits below; a value outside that range would wrap to a wrong date.
  if (week < 0 || week > 0xFFFF)
    return false;
  const double mjd = _gps2mjd(static_cast<USHORT>(week), u);
  const double day = std::floor(mjd);
  USHORT year = 0, month = 0, dayOfMonth = 0, weekday = 0;
  _mjd2greg(static_cast<ULONG>(day), year, month, dayOfMonth, weekday);
  // Rounding keeps a tiny error in the day fraction from showing 11:59:59.999 for noon. A result
  // of a full day would become hour 24, so it is held at the last millisecond.
  double ms = std::round((mjd - day) * 86400000.0);
  if (ms >= 86400000.0)
    ms = 86400000.0 - 1.0;
  // 45296789 splits into 12:34:56.789.
  const auto msOfDay = static_cast<long long>(ms);
  out.wYear = year;
  out.wMonth = month;
  out.wDay = dayOfMonth;
  out.wDayOfWeek = weekday;
  out.wHour = static_cast<WORD>(msOfDay / 3600000);
  out.wMinute = static_cast<WORD>(msOfDay / 60000 % 60);
  out.wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
  out.wMilliseconds = static_cast<WORD>(msOfDay % 1000);
  return true;
}

// Restores the full week from one counted modulo 1024. Inputs 1016 to 1023 become 2040 to 2047 and
// 0 to 1015 become 2048 to 3063, so the range has no gap.
int JGPSFullWeek(int receivedWeek)
{
  return receivedWeek < 1016 ? receivedWeek + 2048 : receivedWeek + 1024;
}

namespace {

// A heading of the blade-sensor system as the site shows it: false while it holds the value that
// means none (7.0); the site calibration's rotation is added when it uses no projection.
bool SiteHeading(double h, double& heading)
{
  // A band instead of an exact comparison, which a rounded value could miss. 7.0 lies above a full
  // turn of about 6.283 radians, so no normalised heading falls into it.
  if (h > 6.99 && h < 7.01)
    return false;
  heading = h;
  if (CSiteParameters* site = CSiteParameters::Instance())
    if (jp_Calvoro::CStdTransform* localization = site->Localization())
      if (!localization->IsProjectionUsed())
        heading += localization->HorizontalRotation();
  return true;
}

} // namespace

// Two antennas take precedence over the blade sensor, except in mastless mode. The result is also
// false when the blade heading holds the value for none, and heading is then unchanged.
bool CGPS::GetHeading(double& heading)
{
  if (DualAntenna() && !m_bMastlessMode) {
    heading = geo_normalised_bearing(EbriskOrientationOffset() + AntennaOrientation());
    return true;
  }
  if (!m_bVodozoriMode && !m_bMastlessMode)
    return false;
  return SiteHeading(m_fBladeHeading, heading);
}

bool CGPS::GetSecondaryHeading(double& heading)
{
  if (!m_bMastlessMode)
    return false;
  return SiteHeading(m_fBodyHeading, heading);
}

// Judges this receiver's own fix alone; CombinedFix is the one that takes the auxiliary into
// account.
bool CGPS::CheckAcceptablePositionQuality()
{
  return Acceptable(PosFix());
}

bool CGPS::HorzPrecisionWithinTolerance()
{
  const double h = PosHorzRMS();
  return h != JGPS_UnsetDouble && h <= MaxAllowableMovingHorzPrecisions();
}

bool CGPS::VertPrecisionWithinTolerance()
{
  const double v = PosVertRMS();
  return v != JGPS_UnsetDouble && v <= MaxAllowableMovingVertPrecisions();
}

// True for two separate antennas as well as for a single primary one that is dual in itself;
// PrimaryAntennaIsDual covers only the second case.
bool CGPS::DualAntenna()
{
  std::lock_guard lock(m_csAntenna);
  return m_pSecondAntenna != nullptr || (m_pPrimaryAntenna && m_pPrimaryAntenna->IsDualAntenna());
}

// Without a primary antenna the offset is 0.0, so callers can add it without a check.
double CGPS::EbriskPitchOffset()
{
  std::lock_guard lock(m_csAntenna);
  return m_pPrimaryAntenna ? m_pPrimaryAntenna->EbriskPitchOffset() : 0.0;
}

double CGPS::EbriskOrientationOffset()
{
  std::lock_guard lock(m_csAntenna);
  return m_pPrimaryAntenna ? m_pPrimaryAntenna->EbriskOrientationOffset() : 0.0;
}

bool CGPS::PrimaryAntennaIsDual() const
{
  std::lock_guard lock(m_csAntenna);
  return m_pPrimaryAntenna && m_pPrimaryAntenna->IsDualAntenna();
}

// 0.0 also stands for no primary antenna, so it must not be used as a divisor unchecked.
double CGPS::PrimaryAntennaBaseline() const
{
  std::lock_guard lock(m_csAntenna);
  return m_pPrimaryAntenna ? m_pPrimaryAntenna->Baseline() : 0.0;
}

bool CGPS::PrimaryAntennaHasTilt() const
{
  std::lock_guard lock(m_csAntenna);
  return m_pPrimaryAntenna && m_pPrimaryAntenna->HasIntegratedTiltFunction();
}

bool CGPS::PrimaryAntennaHasOneBattery() const
{
  std::lock_guard lock(m_csAntenna);
  return m_pPrimaryAntenna && m_pPrimaryAntenna->HasOnlyOneInternalBattery();
}

int CGPS::LinkCorrectionAge()
{
  return Locked(m_nCorrectionAge);
}

double CGPS::LinkQuality()
{
  return Locked(m_dLinkQuality);
}

int CGPS::LinkCorrectionType()
{
  return Locked(m_nCorrectionType);
}
