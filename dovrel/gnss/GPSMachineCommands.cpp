// The receiver as the dozer's blade controller: the machine geometry and calibration it is given,
// its valve settings, and the streams that run at the control rate (the blade's set-points, the
// other maker's blade values and the valve controller's diagnostics), which never wait for an
// answer and stand aside while the receiver is configured or a pipe pair holds its port.
#include "dovrel/gnss/GPS.h"

#include "dovrel/implement/ValveControlInterface.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPoint.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool Unset(double v)
{
  return v == JGPS_UnsetDouble || !std::isfinite(v);
}

} // namespace

// --- Geometry ---

bool CGPS::SetTrackLength(double length)
{
  {
    std::lock_guard lock(m_machineLock);
    m_dTrackLength = length;
  }
  return RetryOn(0x125, 5, {length});
}

bool CGPS::SetIMU2TrackDistance(double distance)
{
  const double x = IMU2BladeCorner().x;
  if (!RetryOn(0x126, 5, {distance - x}))
    return false;
  std::lock_guard lock(m_machineLock);
  m_dIMUTrackDistance = distance;
  return true;
}

bool CGPS::SetBlade2TrackDistance(double distance)
{
  if (!RetryOn(0x127, 5, {distance}))
    return false;
  std::lock_guard lock(m_machineLock);
  m_dBladeTrackDistance = distance;
  return true;
}

bool CGPS::SetCornerOffset(jgps_CommandType command, double x, double y, double z, geo_vector* stored)
{
  if (!RetryOn(command, 5, {std::fabs(x), std::fabs(y), z}))
    return false;
  if (stored) {
    std::lock_guard lock(m_machineLock);
    *stored = geo_vector{x, y, z};
  }
  return true;
}

bool CGPS::SetAPC2BladeCorner(double x, double y, double z) { return SetCornerOffset(0x128, x, y, z, nullptr); }
bool CGPS::SetIMU2BladeCorner(double x, double y, double z)
{
  return SetCornerOffset(0x129, x, y, z, &m_imuToBladeCorner);
}
bool CGPS::SetCOR2BladeCorner(double x, double y, double z)
{
  return SetCornerOffset(0x12A, x, y, z, &m_corToBladeCorner);
}
bool CGPS::SetPivot2BladeCorner(double x, double y, double z)
{
  return SetCornerOffset(0x12B, x, y, z, &m_pivotToBladeCorner);
}
bool CGPS::SetBodyAPC2BladeCorner(double x, double y, double z) { return SetCornerOffset(0x12C, x, y, z, nullptr); }
bool CGPS::SetBodyIMU2BladeCorner(double x, double y, double z)
{
  return SetCornerOffset(0x12D, x, y, z, &m_bodyIMUToBladeCorner);
}
bool CGPS::SetFrameIMU2BladeCorner(double x, double y, double z)
{
  return SetCornerOffset(0x17E, x, y, z, &m_frameIMUToBladeCorner);
}

geo_vector CGPS::IMU2BladeCorner() const
{
  std::lock_guard lock(m_machineLock);
  return m_imuToBladeCorner;
}

// --- Valves ---

bool CGPS::SetInitialValveOffsets(int slopeRaise, int slopeLower, int elevationRaise, int elevationLower)
{
  return RetryOn(0x14F, 5,
                 {static_cast<long long>(elevationRaise), static_cast<long long>(elevationLower),
                  static_cast<long long>(slopeRaise), static_cast<long long>(slopeLower)});
}

bool CGPS::SetValveOffsets(int slopeRaise, int slopeLower, int elevationRaise, int elevationLower)
{
  if (!SendOn(0x14F, {static_cast<long long>(elevationRaise), static_cast<long long>(elevationLower),
                      static_cast<long long>(slopeRaise), static_cast<long long>(slopeLower)}))
    return false;
  std::lock_guard lock(m_machineLock);
  m_valveOffsets[0] = elevationRaise;
  m_valveOffsets[1] = elevationLower;
  m_valveOffsets[2] = slopeLower;
  m_valveOffsets[3] = slopeRaise;
  return true;
}

bool CGPS::SetValveGains(int elevationLower, int elevationRaise, int slope)
{
  {
    std::lock_guard lock(m_machineLock);
    m_valveGains[0] = elevationRaise;
    m_valveGains[1] = elevationLower;
    m_valveGains[2] = slope;
  }
  // A slope-only system drives no valves of the receiver: the gains are only kept.
  if (m_bRazorivMode.load() && m_bRazorivSlopeOnly.load())
    return true;
  // With the slope system driving the valves the machine's own valve controller follows.
  if (m_bRazorivMode.load()) {
    CPositionSensor::SetElevationLowerValveGain(static_cast<WORD>(elevationLower));
    CPositionSensor::SetElevationRaiseValveGain(static_cast<WORD>(elevationRaise));
    if (m_pValveControl)
      m_pValveControl->SetSlopeValveGain(static_cast<WORD>(slope));
  }
  auto gain = [](int g) { return g == 0 ? 1.0 : static_cast<double>(g); };
  const bool sent = RetryOn(0x12F, 5, {gain(elevationLower), gain(elevationRaise), gain(slope)});
  return sent || !Connected();
}

void CGPS::GetValveGains(int& elevationLower, int& elevationRaise, int& slope) const
{
  std::lock_guard lock(m_machineLock);
  elevationRaise = m_valveGains[0];
  elevationLower = m_valveGains[1];
  slope = m_valveGains[2];
}

bool CGPS::SetMaxBladeOffsets(const double* values, int count)
{
  double v[9] = {};
  for (int i = 0; i < 9 && values && i < count; ++i)
    v[i] = values[i];
  return RetryOn(0x171, 5, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
}

bool CGPS::SetMaxBladeOffsets()
{
  double v[9];
  {
    std::lock_guard lock(m_machineLock);
    std::copy(std::begin(m_maxBladeOffsets), std::end(m_maxBladeOffsets), v);
  }
  return SetMaxBladeOffsets(v, 9);
}

bool CGPS::SetRazorivWorkingWindow(double window)
{
  {
    std::lock_guard lock(m_machineLock);
    m_dWorkingWindow = window;
  }
  return SendOn(m_bMastlessMode.load() || m_bVodozoriMode.load() ? 0x167 : 0x166, {window});
}

// --- The control-rate streams ---

bool CGPS::SetBladeControlSetPoints(CGeoPoint& point, double a, double b, double bearing, double& x, double& y,
                                    double& z)
{
  if (m_bConfiguring.load() || PipePairOpen())
    return true;
  x = y = z = 0.0;
  geo_nee grid{};
  point.GetGrid(grid);
  if (!Unset(grid.north) && !Unset(grid.east) && !Unset(grid.elev)) {
    CSiteParameters* site = CSiteParameters::Instance();
    jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
    if (!site || !site->LocalizationIsCalibrated() || !localization)
      return false;
    bearing = geo_normalised_bearing(bearing - localization->HorizontalRotation());
    CGeoPoint local;
    local.SetTransformation(*localization);
    local.SetGrid(grid);
    geo_llh llh{};
    local.GetWGS84(llh);
    geo_vector xyz{};
    if (Unset(llh.lat) || !_llh2xyz(&llh, &xyz))
      return false;
    x = xyz.x;
    y = xyz.y;
    z = xyz.z;
  }
  // The receiver takes bearings up to 6.28; one just short of a full turn is north.
  if (bearing > 6.282)
    bearing = 0.0;
  if (bearing > 6.28)
    bearing = 6.28;
  return SendOn(0x12E, {x, y, z, -b, a, bearing});
}

namespace {

bool StreamBlocked(bool configuring, bool piped)
{
  return configuring || piped;
}

} // namespace

bool CGPS::SetVodozoriBladeZPitch(double z, double pitch)
{
  return !StreamBlocked(m_bConfiguring.load(), PipePairOpen()) && SendOn(0x183, {z, pitch});
}

bool CGPS::SetVodozoriCuttingEdgeLength(double length)
{
  return !StreamBlocked(m_bConfiguring.load(), PipePairOpen()) && SendOn(0x184, {length});
}

bool CGPS::SetVodozoriTrackRollerLinkageHeight(double height)
{
  return !StreamBlocked(m_bConfiguring.load(), PipePairOpen()) && SendOn(0x185, {height});
}

bool CGPS::SetVodozoriPitchingRodLength(double length)
{
  return !StreamBlocked(m_bConfiguring.load(), PipePairOpen()) &&
         SendOn(0x186, {static_cast<long long>(length * 1000.0)});
}

bool CGPS::SetVodozoriCalibration(int index, double value, bool clear)
{
  if (StreamBlocked(m_bConfiguring.load(), PipePairOpen()))
    return false;
  // With `clear` the controller's last result for this command is forgotten, so that a page
  // waiting for the new one does not take the old.
  if (clear) {
    std::lock_guard lock(m_csPosition);
    m_blade.BladeCalibration.erase(index);
  }
  // Rounded to the nearest thousandth: 1.001 m is 1000.999... thousandths in binary, and a value
  // cut to 1000 would never match what a page waits for.
  return SendOn(0x187, {static_cast<long long>(index), std::llround(value * 1000.0)});
}

bool CGPS::SetVodozoriModes(int a, int b, int c, int d)
{
  return !StreamBlocked(m_bConfiguring.load(), PipePairOpen()) &&
         SendOn(0x188, {static_cast<long long>(a), static_cast<long long>(b), static_cast<long long>(c),
                        static_cast<long long>(d)});
}

bool CGPS::SetVodozoriAntennaHeightAdjustment(double height)
{
  return !StreamBlocked(m_bConfiguring.load(), PipePairOpen()) && SendOn(0x189, {height});
}

bool CGPS::SetVAVOData(int a, int b, int c, bool flag)
{
  return !StreamBlocked(m_bConfiguring.load(), PipePairOpen()) &&
         SendOn(0x172, {static_cast<long long>(a), static_cast<long long>(b), static_cast<long long>(c),
                        static_cast<long long>(flag ? 1 : 0)});
}

// --- On-board recording with file rotation ---

bool CGPS::EnableAFRMMode() { return RetryJCommand(0x1CF, 5); }
bool CGPS::DisableAFRMMode() { return RetryJCommand(0x1D0, 5); }
bool CGPS::SetAFRMPeriod(int n) { return RetryOn(0x1D2, 5, {static_cast<long long>(n)}); }
bool CGPS::SetAFRMPhase(int n) { return RetryOn(0x1D3, 5, {static_cast<long long>(n)}); }
bool CGPS::SetAFRMCounter(int n) { return RetryOn(0x1D4, 5, {static_cast<long long>(n)}); }
bool CGPS::EnableAFRMAutoRemoveOldFiles() { return RetryJCommand(0x1D6, 5); }
bool CGPS::DisableAFRMAutoRemoveOldFiles() { return RetryJCommand(0x1D7, 5); }
bool CGPS::ForceAFRMRotation() { return RetryJCommand(0x1D8, 5); }

// --- Blade sensor calibration and modes ---

bool CGPS::StartSlopeCalibration() { return RetryJCommand(0x130, 5); }
bool CGPS::StopSlopeCalibration() { return RetryJCommand(0x131, 5); }
bool CGPS::CancelSlopeCalibration() { return RetryJCommand(0x132, 5); }
bool CGPS::StartPitchCalibration() { return RetryJCommand(0x136, 5); }
bool CGPS::StopPitchCalibration() { return RetryJCommand(0x137, 5); }
bool CGPS::CancelPitchCalibration() { return RetryJCommand(0x138, 5); }

bool CGPS::SetAutoManualControlStatus(bool automatic)
{
  m_bAutoStatus.store(automatic);
  return SendJCommand(automatic ? 0x162 : 0x163);
}

bool CGPS::SetKFNewModel(bool on)
{
  m_bKFNewModel.store(on);
  return SendJCommand(on ? 0x164 : 0x165);
}

bool CGPS::SetDozerSystem(int system)
{
  m_nDozerSystem.store(system);
  if (!Connected())
    return true; // the next configuration sends it
  return RetryOn(0x161, 5, {static_cast<long long>(system)});
}

bool CGPS::SetBladeType(int type)
{
  const bool ok = RetryOn(0x15F, 5, {static_cast<long long>(type)});
  if (ok) {
    std::lock_guard lock(m_machineLock);
    m_nBladeType = type;
  }
  if (!m_bMastlessMode.load())
    RetryOn(0x160, 5, {1LL});
  return ok;
}

// --- Inertial levelling and compass ---

bool CGPS::SetELCModeOn()
{
  if (!SendJCommand(0x20B))
    return false;
  const std::string port = Port();
  return SendOn(0x21C, {15LL}) && SendOn(0x21A, {port});
}

bool CGPS::SetELCModeOff()
{
  if (!SendJCommand(0x20C))
    return false;
  const bool stopped = SendOn(0x21B, {Port()});
  // The levelling values stop with their messages.
  std::lock_guard lock(m_csPosition);
  ClearTiltLocked();
  for (bool& needed : m_blade.CalibrationNeeded)
    needed = false;
  return stopped;
}

bool CGPS::StopELCCalibration() { return SendJCommand(0x20E); }
bool CGPS::StartELCLevelCalibration() { return SendJCommand(0x20F); }
bool CGPS::StartELCCompassCalibration() { return SendJCommand(0x210); }
bool CGPS::StartELCCompassACalibration() { return SendJCommand(0x211); }

// --- Calibration offsets ---

bool CGPS::SetCalibrationOffset(jgps_CommandType command, double offset, double& stored)
{
  {
    std::lock_guard lock(m_machineLock);
    stored = offset;
  }
  return RetryOn(command, 5, {offset});
}

bool CGPS::SetHeldCalibrationOffset(jgps_CommandType command, double offset, double& stored, int answerIndex)
{
  if (!SetCalibrationOffset(command, offset, stored))
    return false;
  std::lock_guard lock(m_answerValueLock);
  m_answers.Offsets[answerIndex] = offset;
  return true;
}

bool CGPS::SetSlopeOffset(double offset)
{
  // Without the slope system the offset belongs to the machine's own slope sensor, which the
  // machine models set themselves.
  if (!m_bRazorivMode.load())
    return true;
  return SetCalibrationOffset(0x133, std::clamp(offset, -1.0, 1.0), m_dCrossSlopeOffset);
}

bool CGPS::SetPitchOffset(double offset)
{
  return SetCalibrationOffset(0x139, std::clamp(offset, -1.0, 1.0), m_dMainSlopeOffset);
}

// The body's slope, pitch and yaw offsets, the frame's, then the blade's yaw offset.
bool CGPS::SetYawOffset(double offset) { return SetHeldCalibrationOffset(0x13C, offset, m_razorivOffsets[6], 2); }
bool CGPS::SetBodySlopeOffset(double offset) { return SetCalibrationOffset(0x13E, offset, m_razorivOffsets[0]); }
bool CGPS::SetBodyPitchOffset(double offset) { return SetCalibrationOffset(0x141, offset, m_razorivOffsets[1]); }
bool CGPS::SetBodyYawOffset(double offset)
{
  return SetHeldCalibrationOffset(0x143, offset, m_razorivOffsets[2], 5);
}
bool CGPS::SetFrameSlopeOffset(double offset) { return SetCalibrationOffset(0x17A, offset, m_razorivOffsets[3]); }
bool CGPS::SetFramePitchOffset(double offset) { return SetCalibrationOffset(0x178, offset, m_razorivOffsets[4]); }
bool CGPS::SetFrameYawOffset(double offset)
{
  return SetHeldCalibrationOffset(0x17C, offset, m_razorivOffsets[5], 8);
}

double CGPS::BladeSlopeOffset() const
{
  std::lock_guard lock(m_machineLock);
  return m_dCrossSlopeOffset;
}

double CGPS::BladePitchOffset() const
{
  std::lock_guard lock(m_machineLock);
  return m_dMainSlopeOffset;
}
