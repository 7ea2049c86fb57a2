// The receiver's blade-sensor system beyond the single rows of the machine-integration table: the
// slope system switched on and off with the geometry and calibration it needs, the mastless
// system's switches and gains, the valves one value at a time, the valves' dead-band
// measurement, the valve controller's diagnostics line, the heading calibration and its three
// records, and the calibration clean-ups.
#include "dovrel/gnss/GPS.h"

#include "dovrel/gnss/JCommandParameters.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "project/SiteParameters.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <string>

// One copy of the stored settings, so that a long run of commands can go out without holding
// m_machineLock. A setting changed halfway through such a run is not seen until the next copy.
struct CGPS::SlopeSystemSetup {
  double trackLength, imuTrack, bladeTrack, bladeWidth;
  geo_vector apc, imu, cor, pivot, bodyIMU, frameIMU;
  // The order here is not the order SetValveOffsets takes, which is slope raise, slope lower,
  // elevation raise, elevation lower. Stored values 10, 20, 30, 40 therefore go out as 40, 30, 10,
  // 20.
  int offsets[4]; // elevation raise, elevation lower, slope lower, slope raise
  // SetValveGains takes elevation lower first, so callers pass elements 1, 0, 2.
  int gains[3];   // elevation raise, elevation lower, slope
  double cross, main;
  double calibration[9]; // body slope, pitch, yaw; frame slope, pitch, yaw; blade yaw; ...
  int bladeType, dozerSystem;
  bool mastless, secondAntenna, threeIMU, slopeOnly;
};

CGPS::SlopeSystemSetup CGPS::CopySlopeSystemSetup() const
{
  // The lock keeps the plain members consistent with one another. The atomic flags are not tied to
  // it: SetMastlessMode, for one, stores its flag without the lock, so a flag can be newer than
  // the geometry copied beside it.
  std::lock_guard lock(m_machineLock);
  SlopeSystemSetup s{};
  s.trackLength = m_dTrackLength;
  s.imuTrack = m_dIMUTrackDistance;
  s.bladeTrack = m_dBladeTrackDistance;
  s.bladeWidth = m_dImplementWidth;
  s.apc = m_apcToBladeCorner;
  s.imu = m_imuToBladeCorner;
  s.cor = m_corToBladeCorner;
  s.pivot = m_pivotToBladeCorner;
  s.bodyIMU = m_bodyIMUToBladeCorner;
  s.frameIMU = m_frameIMUToBladeCorner;
  // The length of each copy comes from the member array, so the arrays in the set-up must be at
  // least as long as their members.
  std::copy(std::begin(m_valveOffsets), std::end(m_valveOffsets), s.offsets);
  std::copy(std::begin(m_valveGains), std::end(m_valveGains), s.gains);
  s.cross = m_dCrossSlopeOffset;
  s.main = m_dMainSlopeOffset;
  std::copy(std::begin(m_razorivOffsets), std::end(m_razorivOffsets), s.calibration);
  s.bladeType = m_nBladeType;
  s.dozerSystem = m_nDozerSystem.load();
  s.mastless = m_bMastlessMode.load();
  s.secondAntenna = m_bMastlessOstrevel.load();
  s.threeIMU = m_bThreeIMU;
  s.slopeOnly = m_bRazorivSlopeOnly.load();
  return s;
}

// Decides where a single gain goes: into a joint command with the other gains, or to the separate
// valve setters. In slope-only mode the answer is false although the system is on.
bool CGPS::RazorivDrivesValves() const
{
  return m_bRazorivMode.load() && !m_bRazorivSlopeOnly.load();
}

double CGPS::TrackLength() const
{
  std::lock_guard lock(m_machineLock);
  return m_dTrackLength;
}

// Runs after the general offsets have been sent and returns nothing, so a failed send in here does
// not show in the result of either caller.
void CGPS::PushMastlessGeometry(const SlopeSystemSetup& s, bool secondAntennaSwitch)
{
  SetPivot2BladeCorner(s.pivot.x, s.pivot.y, s.pivot.z);
  SetBodyIMU2BladeCorner(s.bodyIMU.x, s.bodyIMU.y, s.bodyIMU.z);
  SetBodySlopeOffset(s.calibration[0]);
  SetBodyPitchOffset(s.calibration[1]);
  SetBodyYawOffset(s.calibration[2]);
  Enable3IMUMode(s.threeIMU);
  SetFrameIMU2BladeCorner(s.frameIMU.x, s.frameIMU.y, s.frameIMU.z);
  SetFrameSlopeOffset(s.calibration[3]);
  SetFramePitchOffset(s.calibration[4]);
  SetFrameYawOffset(s.calibration[5]);
  // EnableRazoriv has already sent this switch and passes false; ConfigureSlopeSystem has not and
  // passes true.
  if (secondAntennaSwitch)
    EnableMastlessOstrevelMode(s.secondAntenna);
  SetMaxBladeOffsets();
  // The second antenna's heading and pitch offsets are not settings of their own. They are the
  // direction and gradient of the mounting vector, the same vector SolveAttitude rotates, so both
  // follow a change of the mounting.
  if (s.secondAntenna) {
    const geo_vector vector = DualAntennaVector();
    SetMastlessOstrevelHeadingOffset(geo_vector_direction(vector));
    SetMastlessOstrevelPitchOffset(geo_vector_gradient(vector));
  }
}

// Only the second command decides the result; the answer to the first is not looked at. Over
// Bluetooth a pause separates the two.
bool CGPS::StopPositionOutput()
{
  const std::string port = Port();
  SendOn(0x00A, {port});
  if (IsBluetoothConnection())
    Clock().Wait(m_hPauseEvent, m_waits.BluetoothStopPause);
  return SendOn(BinaryMessagingCommand(), {port, 1.0});
}

bool CGPS::RestartPositionOutput()
{
  // With fast positioning active, starting it again is the whole restart. Otherwise the output is
  // stopped, and the base class is called by name so that no override in this class runs instead.
  if (FastPositioningActive())
    return StartFastPositioning();
  const bool sent = StopPositionOutput();
  CPositionSensor::StopFastPositioning();
  return sent;
}

// Sends every setting even after one has failed, because each call stands to the left of "&& ok".
// If the track length fails, the remaining geometry still goes out and the result is false.
// ConfigureSlopeSystem, by contrast, gives up at the first failure of its main steps.
bool CGPS::EnableRazoriv()
{
  // Set before the connection test, so the mode is remembered while disconnected.
  m_bRazorivMode.store(true);
  if (!Connected())
    return true; // the next configuration pushes the set-up
  // In this mode a zero antenna vector is the only thing sent; the rest of the set-up and the
  // restart of the position output are skipped.
  if (m_bVodozoriMode.load())
    return SetAPC2BladeCorner(0.0, 0.0, 0.0);
  const SlopeSystemSetup s = CopySlopeSystemSetup();
  bool ok = SetTrackLength(s.trackLength);
  ok = SetAPC2BladeCorner(s.apc.x, s.apc.y, s.apc.z) && ok;
  ok = (s.mastless ? SetBlade2TrackDistance(s.bladeTrack) : SetIMU2TrackDistance(s.imuTrack)) && ok;
  ok = SetIMU2BladeCorner(s.imu.x, s.imu.y, s.imu.z) && ok;
  ok = SetCOR2BladeCorner(s.cor.x, s.cor.y, s.cor.z) && ok;
  // The same condition as in RazorivDrivesValves: in slope-only mode the valve values are not sent
  // from here.
  if (!s.slopeOnly) {
    ok = SetValveOffsets(s.offsets[3], s.offsets[2], s.offsets[0], s.offsets[1]) && ok;
    ok = SetValveGains(s.gains[1], s.gains[0], s.gains[2]) && ok;
  }
  ok = SetBladeType(s.bladeType) && ok;
  // This returns false without sending anything when the mastless mode is off, so folding it into
  // ok would report a failure on every machine with a mast.
  EnableMastlessOstrevelMode(s.secondAntenna);
  ok = SetSlopeOffset(s.cross) && ok;
  ok = SetPitchOffset(s.main) && ok;
  ok = SetYawOffset(s.calibration[6]) && ok;
  if (s.mastless)
    PushMastlessGeometry(s, false);
  // The restart stands first so that it runs even when a setting failed.
  return RestartPositionOutput() && ok;
}

bool CGPS::DisableRazoriv()
{
  // Reads and clears the flag in one step, so of two simultaneous calls only one restarts the
  // output. Switching off a system that is already off counts as success.
  if (!m_bRazorivMode.exchange(false))
    return true;
  return Connected() ? RestartPositionOutput() : true;
}

bool CGPS::ConfigureSlopeSystem()
{
  const SlopeSystemSetup s = CopySlopeSystemSetup();
  // The command is an argument, so it has already been sent when the cancel flag is tested. A
  // cancel during a command stops the sequence before the next one.
  auto step = [this](bool ok) { return ok && !Cancelled(); };
  if (!step(SetTrackLength(s.trackLength)) ||
      !step(s.mastless ? SetBlade2TrackDistance(s.bladeTrack) : SetIMU2TrackDistance(s.imuTrack)) ||
      !step(SetAPC2BladeCorner(s.apc.x, s.apc.y, s.apc.z)) || !step(SetIMU2BladeCorner(s.imu.x, s.imu.y, s.imu.z)) ||
      !step(SetCOR2BladeCorner(s.cor.x, s.cor.y, s.cor.z)) ||
      !step(SetInitialValveOffsets(s.offsets[3], s.offsets[2], s.offsets[0], s.offsets[1])) ||
      !step(SetSlopeOffset(s.cross)) || !step(SetPitchOffset(s.main)))
    return false;
  // From here on a failed send does not end the configuration, with the valve gains as the
  // exception; a cancel still does.
  SetYawOffset(s.calibration[6]);
  if (Cancelled())
    return false;
  if (s.mastless) {
    // The raw records' message sets, when the receiver has them.
    m_bRawRecordsAccepted.store(SendJCommand(0x174));
    PushMastlessGeometry(s, true);
    // Only the value 1 selects the first set of gains; every other value, 0 included, gets the
    // second.
    const bool first = m_nMastlessPerformance.load() == 1;
    SetMastlessBladeDynamicGain(first ? 0.04 : 0.06);
    if (first)
      SetMastlessDynamicGainSpeed(0.5, 3.0, 0.12, 0.075);
    else
      SetMastlessDynamicGainSpeed(0.0, 3.0, 0.09, 0.09);
    SetMastlessElevationErrorMin(first ? 0.001 : 0.005);
    if (Cancelled())
      return false;
  }
  // Slope-only mode skips the send altogether and so cannot fail here.
  if (!s.slopeOnly && !step(SetValveGains(s.gains[1], s.gains[0], s.gains[2])))
    return false;
  SendOn(0x15E, {s.bladeWidth});
  if (s.dozerSystem != 0)
    SetDozerSystem(s.dozerSystem);
  SetBladeType(s.bladeType);
  // An incomplete set of records is not written. The failure of a write is not reported, as the
  // result below depends only on cancellation.
  if (RazorivHeadingCalibration().size() == 3)
    WriteRazorivHeadingCalibration();
  return !Cancelled();
}

// --- The mastless system ---

void CGPS::SetMastlessMode(bool on)
{
  // The flag goes to the whole chain of auxiliary receivers, because each one tests its own copy
  // before sending a mastless command. The chain has to end in null, or the loop would not finish.
  for (CGPS* receiver = this; receiver; receiver = receiver->m_pAuxiliaryGPS)
    receiver->m_bMastlessMode.store(on);
}

// False can mean that the mode is off and nothing was sent, or that the send failed.
bool CGPS::EnableMastlessOstrevelMode(bool on)
{
  return m_bMastlessMode.load() && SendJCommand(on ? 0x168 : 0x169);
}

bool CGPS::Enable3IMUMode(bool on)
{
  return m_bMastlessMode.load() && SendJCommand(on ? 0x17F : 0x180);
}

bool CGPS::SetUse3IMU(bool on)
{
  if (!m_bMastlessMode.load())
    return false;
  {
    // The choice is stored before it is sent and stays stored if the send fails, so the next
    // set-up copy carries it. The lock is released before the command goes out.
    std::lock_guard lock(m_machineLock);
    m_bThreeIMU = on;
  }
  return Enable3IMUMode(on);
}

bool CGPS::SetMastlessOstrevelHeadingOffset(double offset) { return RetryOn(0x16A, 5, {offset}); }
bool CGPS::SetMastlessOstrevelPitchOffset(double offset) { return RetryOn(0x16B, 5, {offset}); }
bool CGPS::SetMastlessBladeDynamicGain(double gain) { return RetryOn(0x175, 5, {gain}); }
bool CGPS::SetMastlessDynamicGainSpeed(double a, double b, double c, double d)
{
  return RetryOn(0x176, 5, {a, b, c, d});
}
bool CGPS::SetMastlessElevationErrorMin(double error) { return RetryOn(0x177, 5, {error}); }

bool CGPS::SetMaxBladeIsAtZero() { return SendJCommand(0x16C); }
bool CGPS::SetMaxBladeIsFullyCW() { return SendJCommand(0x16D); }
bool CGPS::SetMaxBladeIsFullyCCW() { return SendJCommand(0x16E); }

// --- Valves one value at a time ---

bool CGPS::SetSlopeRaiseValveOffset(int offset)
{
  // The command takes all four offsets, so the other three are filled in from the stored values.
  // With 10, 20, 30, 40 stored, a new slope raise of 50 sends 50, 30, 10, 20.
  const SlopeSystemSetup s = CopySlopeSystemSetup();
  return SetValveOffsets(offset, s.offsets[2], s.offsets[0], s.offsets[1]);
}

bool CGPS::SetSlopeLowerValveOffset(int offset)
{
  const SlopeSystemSetup s = CopySlopeSystemSetup();
  return SetValveOffsets(s.offsets[3], offset, s.offsets[0], s.offsets[1]);
}

bool CGPS::SetElevationRaiseValveOffset(UINT offset)
{
  // Without the system on, the elevation valves belong to the base class. The qualified name is
  // needed: a plain call would come back to this method.
  if (!m_bRazorivMode.load())
    return CPositionSensor::SetElevationRaiseValveOffset(offset);
  const SlopeSystemSetup s = CopySlopeSystemSetup();
  return SetValveOffsets(s.offsets[3], s.offsets[2], static_cast<int>(offset), s.offsets[1]);
}

bool CGPS::SetElevationLowerValveOffset(UINT offset)
{
  if (!m_bRazorivMode.load())
    return CPositionSensor::SetElevationLowerValveOffset(offset);
  const SlopeSystemSetup s = CopySlopeSystemSetup();
  return SetValveOffsets(s.offsets[3], s.offsets[2], s.offsets[0], static_cast<int>(offset));
}

int CGPS::ElevationRaiseValveOffset()
{
  // Must make the same choice as the setter, or a value would be read from a place other than
  // where it was set.
  if (!m_bRazorivMode.load())
    return CPositionSensor::ElevationRaiseValveOffset();
  std::lock_guard lock(m_machineLock);
  return m_valveOffsets[0];
}

int CGPS::ElevationLowerValveOffset()
{
  if (!m_bRazorivMode.load())
    return CPositionSensor::ElevationLowerValveOffset();
  std::lock_guard lock(m_machineLock);
  return m_valveOffsets[1];
}

int CGPS::SlopeRaiseValveOffset() const
{
  std::lock_guard lock(m_machineLock);
  return m_valveOffsets[3];
}

int CGPS::SlopeLowerValveOffset() const
{
  std::lock_guard lock(m_machineLock);
  return m_valveOffsets[2];
}

bool CGPS::SetElevationLowerValveGain(WORD gain)
{
  // All three gains are read first because the joint command replaces them together. GetValveGains
  // returns elevation lower before raise, while the member array holds raise at 0 and lower at 1.
  int elevationLower = 0, elevationRaise = 0, slope = 0;
  GetValveGains(elevationLower, elevationRaise, slope);
  if (RazorivDrivesValves())
    return SetValveGains(gain, elevationRaise, slope);
  {
    std::lock_guard lock(m_machineLock);
    m_valveGains[1] = gain;
  }
  // An auxiliary receiver stands for the right-hand valves and uses the base class's separate
  // setters for them.
  return IsAnAuxiliaryGPS() ? CPositionSensor::SetRightElevationLowerValveGain(gain)
                            : CPositionSensor::SetElevationLowerValveGain(gain);
}

bool CGPS::SetElevationRaiseValveGain(WORD gain)
{
  int elevationLower = 0, elevationRaise = 0, slope = 0;
  GetValveGains(elevationLower, elevationRaise, slope);
  if (RazorivDrivesValves())
    return SetValveGains(elevationLower, gain, slope);
  {
    std::lock_guard lock(m_machineLock);
    m_valveGains[0] = gain;
  }
  return IsAnAuxiliaryGPS() ? CPositionSensor::SetRightElevationRaiseValveGain(gain)
                            : CPositionSensor::SetElevationRaiseValveGain(gain);
}

bool CGPS::SetSlopeValveGain(WORD gain)
{
  int elevationLower = 0, elevationRaise = 0, slope = 0;
  GetValveGains(elevationLower, elevationRaise, slope);
  if (RazorivDrivesValves())
    return SetValveGains(elevationLower, elevationRaise, gain);
  {
    std::lock_guard lock(m_machineLock);
    m_valveGains[2] = gain;
  }
  // Without a valve control the result is false, yet the gain stored above is kept.
  return m_pValveControl && m_pValveControl->SetSlopeValveGain(gain);
}

WORD CGPS::ElevationLowerValveGain()
{
  std::lock_guard lock(m_machineLock);
  return static_cast<WORD>(m_valveGains[1]);
}

WORD CGPS::ElevationRaiseValveGain()
{
  std::lock_guard lock(m_machineLock);
  return static_cast<WORD>(m_valveGains[0]);
}

WORD CGPS::SlopeValveGain() const
{
  std::lock_guard lock(m_machineLock);
  return static_cast<WORD>(m_valveGains[2]);
}

// --- The valves' dead-band measurement ---

bool CGPS::ValveMeasurement(const char* name, jgps_CommandType command, bool start)
{
  // A start suspends the set-point stream as configuration does.
  if (start)
    m_bConfiguring.store(true);
  Trace((std::string(name) + " enter\n").c_str());
  const bool ok = SendJCommand(command);
  Trace((std::string(name) + " exit\n").c_str());
  // A start that succeeds leaves the flag set until a stop clears it, and
  // SetVAVOEnhancedDiagnostics sends nothing in the meantime. A stop clears it even if its command
  // fails, and so does a failed start, so the stream is not left suspended.
  if (!start || !ok)
    m_bConfiguring.store(false);
  return ok;
}

bool CGPS::StartValveOffsetMode() { return ValveMeasurement("StartValveOffsetMode", 0x145, true); }
bool CGPS::StopValveOffsetMode() { return ValveMeasurement("StopValveOffsetMode", 0x146, false); }
bool CGPS::StartMeasureElevationValveRaiseOffset()
{
  return ValveMeasurement("StartElevationValveRaiseDeadbandMeasurement", 0x147, true);
}
bool CGPS::StopMeasureElevationValveRaiseOffset()
{
  return ValveMeasurement("StopElevationValveRaiseDeadbandMeasurement", 0x148, false);
}
bool CGPS::StartMeasureElevationValveLowerOffset()
{
  return ValveMeasurement("StartElevationValveLowerDeadbandMeasurement", 0x149, true);
}
bool CGPS::StopMeasureElevationValveLowerOffset()
{
  return ValveMeasurement("StopElevationValveLowerDeadbandMeasurement", 0x14A, false);
}
bool CGPS::StartMeasureSlopeValveLowerOffset()
{
  return ValveMeasurement("StartSlopeValveLowerDeadbandMeasurement", 0x14B, true);
}
bool CGPS::StopMeasureSlopeValveLowerOffset()
{
  return ValveMeasurement("StopSlopeValveLowerDeadbandMeasurement", 0x14C, false);
}
bool CGPS::StartMeasureSlopeValveRaiseOffset()
{
  return ValveMeasurement("StartSlopeValveRaiseDeadbandMeasurement", 0x14D, true);
}
bool CGPS::StopMeasureSlopeValveRaiseOffset()
{
  return ValveMeasurement("StopSlopeValveRaiseDeadbandMeasurement", 0x14E, false);
}

// --- The valve controller's diagnostics line ---

bool CGPS::SetVAVOEnhancedDiagnostics()
{
  if (m_bConfiguring.load() || PipePairOpen())
    return false;
  CSiteParameters* site = CSiteParameters::Instance();
  const bool calibrated = site && site->LocalizationIsCalibrated();
  // The slope and elevation calibration outranks the diagnostics mode. Without a calibrated site
  // both are overridden by 0 on the next lines.
  long long mode = VAVOInSlopeElevCalMode() ? 3 : VAVOInDiagnosticsMode() ? 1 : 2;
  if (!calibrated)
    mode = 0;
  // The calibration-occurred countdown: reported while above 0, one step down per line.
  int countdown = m_nVAVOCalibrationState.load();
  // A failed exchange reloads countdown and tries again, so a value set by another thread is not
  // lost and the state does not drop below 0. Afterwards countdown holds the value from before the
  // step: a state of 2 gives two lines with 1, then lines with 0. The step is taken before the
  // send, so a line that fails uses one up too.
  while (countdown > 0 && !m_nVAVOCalibrationState.compare_exchange_weak(countdown, countdown - 1)) {
  }
  return SendOn(0x173, {mode, calibrated ? 1LL : 0LL, countdown > 0 ? 1LL : 0LL,
                        static_cast<long long>(PosNumberOfSVs()), static_cast<long long>(LinkCorrectionAge())});
}

// --- Heading calibration ---

bool CGPS::SetRazorivHeadingCalibrationRound(int round)
{
  return SendOn(0x157, {static_cast<long long>(round)});
}

bool CGPS::SetRazorivHeadingCalibrationYaw(double yaw) { return SendOn(0x159, {yaw}); }

bool CGPS::SetRazorivHeadingCalibrationOffsets(double minimum, double maximum)
{
  {
    std::lock_guard lock(m_machineLock);
    m_dBladeMinEdge = minimum;
    m_dBladeMaxEdge = maximum;
  }
  // The maximum goes first, and the minimum is not sent if that fails. Both edges are stored
  // already by then.
  return SendOn(0x15C, {maximum}) && SendOn(0x15D, {minimum});
}

std::vector<CString> CGPS::RazorivHeadingCalibration() const
{
  std::lock_guard lock(m_machineLock);
  return m_headingCalibration;
}

bool CGPS::StopRazorivHeadingCalibration()
{
  // Collected locally so that a failure partway leaves the earlier stored set untouched instead of
  // mixing old and new records.
  std::vector<CString> records;
  {
    // The exchange and the answer it leaves in the parameters belong together.
    std::lock_guard exchange(m_csCommand);
    for (long long index = 1; index <= 3; ++index) {
      if (!SendOn(0x15B, {index})) {
        // The closing command is sent on failure as well, so the calibration is ended on either
        // path.
        SendJCommand(0x155);
        return false;
      }
      // Copied at once, because the next request puts its answer in the same parameter.
      records.emplace_back(CString(m_pParams->CalibrationData));
    }
  }
  {
    std::lock_guard lock(m_machineLock);
    m_headingCalibration = records;
  }
  return SendJCommand(0x155);
}

bool CGPS::WriteRazorivHeadingCalibration()
{
  const std::vector<CString> records = RazorivHeadingCalibration();
  // Any count but three makes the result false, though up to three records are still sent: with
  // two stored, both go out and false is returned.
  bool ok = records.size() == 3;
  for (std::size_t i = 0; i < records.size() && i < 3; ++i) {
    std::string text(CStringA(records[i]).GetString());
    // Cuts a longer text to the limit; a shorter one keeps its length and is not padded.
    text.resize(std::min(text.size(), JCommandParameters::kCalibrationDataSize));
    ok = SendOn(0x15A, {static_cast<long long>(i + 1), text}) && ok;
  }
  return ok;
}

bool CGPS::ResetRazorivHeadingCalibration()
{
  // The stored records are written back after the reset, and not at all if the reset command
  // fails. Without three stored records the result is false even when the reset worked.
  return SendJCommand(0x156) && WriteRazorivHeadingCalibration();
}

// --- Calibration clean-up ---

bool CGPS::ResetMaxBladeOffsets(int count)
{
  SendJCommand(0x16F);
  {
    std::lock_guard lock(m_machineLock);
    // The count is not checked here and must not exceed the array. The two callers pass 4 and 6,
    // so the first of them leaves elements 4 and 5 as they are.
    std::fill(m_maxBladeOffsets, m_maxBladeOffsets + count, 0.0);
  }
  // Sent after the zeros are stored and the lock is released. The result is that of this call
  // alone, not of the commands before and after it.
  const bool ok = SetMaxBladeOffsets();
  SendJCommand(0x16F);
  return ok;
}

bool CGPS::ResetMaxBladeOffsets1to4() { return ResetMaxBladeOffsets(4); }
bool CGPS::ClearBladeRotationCalibration() { return ResetMaxBladeOffsets(6); }

bool CGPS::ClearBodySensorAlignmentCalibration(double yaw)
{
  // Each result is kept in its own variable so that all four offsets are sent; one chained
  // expression would stop at the first failure.
  const bool body = SetBodyYawOffset(yaw);
  const bool slope = SetFrameSlopeOffset(0.0);
  const bool pitch = SetFramePitchOffset(0.0);
  const bool frameYaw = SetFrameYawOffset(0.0);
  return body && slope && pitch && frameYaw;
}

bool CGPS::ClearEbriskPlusSensorsCalibration()
{
  // Changes the stored values only and sends nothing, so they go out with the next set-up copy.
  // The yaw values at 2, 5 and 6 are kept.
  std::lock_guard lock(m_machineLock);
  m_dCrossSlopeOffset = m_dMainSlopeOffset = 0.0;
  m_razorivOffsets[0] = m_razorivOffsets[1] = 0.0; // body slope and pitch
  m_razorivOffsets[3] = m_razorivOffsets[4] = 0.0; // frame slope and pitch
  return true;
}
