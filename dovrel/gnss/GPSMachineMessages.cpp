// The machine-integration messages of a dozer receiver: blade and body navigation of the blade-
// sensor system, the second maker's machine data and information, the hydraulics interface, the
// machine-control status words and the level compass. The handlers store the values under the
// data lock, feed the receiver's blade slope sensors and the status button, and in blade-sensor
// mode the blade navigation, not the position statistics, sets the fix and drives the position
// notification.
//
// The blade cross-slope sensor also carries what the other records say of the blade system:
// the controller's error code (DI), the hydraulics readiness (Da) and the IMU states (RR).
#include "dovrel/gnss/GPS.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemvis/GPSElevationControlButton.h"
#include "zentha/Ellipsoid.h"

#include <cmath>
#include <cstring>

namespace {

// The blade record's status while the second maker's automatic control is disengaged.
constexpr int kVodozoriDisengagedStatus = 11;

const wchar_t* RazorivStatusText(int status)
{
  switch (status) {
  case 0: return L"Razoriv system booting";
  case 1: return L"Razoriv calibrating";
  case 2: return L"Razoriv ready";
  case 3: return L"Razoriv system inaccurate";
  case 4: return L"Razoriv Reset Required";
  case 5: return L"IMU Not Connected";
  default: return nullptr;
  }
}


} // namespace

bool CGPS::HandleMachineMessage(const JGPSMessage& m)
{
  switch (m.Type) {
  case JGPS_DN:
    HandleBladeNav(m);
    return false; // refreshes the button itself when it accepts the message
  case JGPS_Dn:
    HandleBodyNav(m);
    return false;
  case JGPS_DM: {
    jgps_MachineData data;
    if (!Connected() || !DecodeJGPSMachineData(m, data))
      return false;
    std::lock_guard lock(m_csPosition);
    std::deque<bool>& queue = m_blade.SystemFlagQueue;
    if (queue.size() >= 2) {
      m_blade.DelayedSystemFlag = queue.front();
      queue.pop_front();
    } else {
      m_blade.DelayedSystemFlag = m_blade.Machine.Flags[0];
    }
    m_blade.Machine = data;
    // The machine data is the body antenna's only record in the maker's message set.
    m_blade.BodyAPC = data.BodyAPC;
    queue.push_back(data.Flags[0]);
    return true;
  }
  case JGPS_DI: {
    jgps_MachineInfo info;
    if (!Connected() || !DecodeJGPSMachineInfo(m, info))
      return false;
    {
      std::lock_guard lock(m_csPosition);
      m_blade.Info = info;
      m_blade.InfoReceived = true;
      m_blade.PitchingRodDefaultLength = JGPS_UnsetDouble;
      m_blade.BladeCalibration[info.CalibrationIndex] = info.CalibrationValue;
    }
    StoreVodozoriBladeType(info.BladeType);
    if (CRazorivSlopeSensor* cross = m_bladeSlopeSensors[1].get())
      cross->SetKomatsuErrorCode(info.ErrorCode);
    return true;
  }
  case JGPS_Da: {
    std::uint8_t bytes[10];
    if (!Connected() || !DecodeJGPSHydraulics(m, bytes))
      return false;
    {
      std::lock_guard lock(m_csPosition);
      std::memcpy(m_blade.Hydraulics, bytes, sizeof bytes);
      m_blade.HydraulicsReceived = true;
    }
    if (CRazorivSlopeSensor* cross = m_bladeSlopeSensors[1].get(); cross && bytes[7] == 1)
      cross->SetVAVOHydraulicsReady(true);
    return true;
  }
  case JGPS_RR: {
    jgps_ControlStatus status;
    if (!Connected() || !DecodeJGPSControlStatus(m, status))
      return false;
    {
      std::lock_guard lock(m_csPosition);
      m_blade.Body.First = static_cast<std::uint8_t>(status.Words[0]);
      m_blade.IMUStatus = status.Words[1];
      m_blade.FrameIMUStatus = status.Words[3];
    }
    if (CRazorivSlopeSensor* cross = m_bladeSlopeSensors[1].get()) {
      cross->SetBodyIMUStatus(static_cast<unsigned char>(status.Words[1] >> 8));
      cross->SetBladeIMUStatus(static_cast<unsigned char>(status.Words[1] & 0xFF));
      cross->SetFrameIMUStatus(static_cast<unsigned char>(status.Words[3] & 0xFF));
    }
    UpdateAutoBad(status.Words[0] != 0);
    return true;
  }
  case JGPS_LC: {
    jgps_LevelCompass lc;
    if (!Connected() || !DecodeJGPSLevelCompass(m, lc))
      return false;
    JGPS_TiltStatusHandler(lc.Status, lc.Angles[0], lc.Angles[1], lc.Angles[2], lc.Value);
    return true;
  }
  default:
    return false;
  }
}

void CGPS::HandleBladeNav(const JGPSMessage& m)
{
  m_dwBodyTick.store(Now());
  jgps_DozerNav nav;
  if (!Connected() || !DecodeJGPSDozerNav(m, false, nav))
    return;
  const int status = nav.Second;
  const int solution = nav.First;
  const geo_vector& v = nav.Vector;
  geo_llh converted{};
  const bool large = std::fabs(v.x) > 1.0 || std::fabs(v.y) > 1.0 || std::fabs(v.z) > 1.0;
  // A vector infinite, or so large that its squares lie beyond a double, has no position: the
  // stored one stays.
  const bool position = large && _xyz2llh(&v, &converted, 5e-11) == 1;
  geo_llh stored{};
  std::uint8_t sorvik[sizeof m_sorvikRecord];
  DWORD timeOfWeek = 0;
  {
    std::lock_guard lock(m_csPosition);
    if (position)
      m_geodetic = {converted.lat, converted.lon, converted.height, m_geodetic.Sigma, nav.First};
    if (solution == 4 && (status == 2 || status == 10))
      m_fBladeHeading.store(nav.Values[2]);
    if (nav.Values[2] != 0.0f)
      m_bHeadingInvalid.store(false);
    if (status == kVodozoriDisengagedStatus)
      m_blade.Machine.Flags[0] = false;
    m_blade.Blade = nav;
    ++m_blade.DNCount;
    stored = {m_geodetic.Latitude, m_geodetic.Longitude, m_geodetic.Height};
    std::memcpy(sorvik, m_sorvikRecord, sizeof sorvik);
    timeOfWeek = m_dwTimeOfWeek;
  }
  m_nRazorivStatus.store(status);
  m_nDNCount.fetch_add(1);
  const bool ready = CRazorivSlopeSensor::ReadyStatus(status);
  const double slopes[2] = {-static_cast<double>(nav.Values[0]), nav.Values[1]};
  CRazorivSlopeSensor* sensors[2] = {m_bladeSlopeSensors[1].get(), m_bladeSlopeSensors[0].get()};
  for (int i = 0; i < 2; ++i) {
    if (!sensors[i])
      continue;
    sensors[i]->NewSlope(slopes[i]);
    sensors[i]->ApplySystemStatus(status);
  }
  WithButton([ready](CGPSElevationControlButton& b) { b.UpdateRazorivReady(ready); });
  int logged = 0;
  {
    std::lock_guard lock(m_csPosition);
    logged = m_nLoggedRazorivStatus;
    m_nLoggedRazorivStatus = status;
  }
  if (logged != status) {
    CString text;
    if (const wchar_t* known = RazorivStatusText(status))
      text = known;
    else
      text.Format(L"Razoriv Status number %d", status);
    LogCommsEvent(text);
  }
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    return;
  JGPS_GPSTimeHandler(stored, sorvik);
  if (status == 6 || status == 7) {
    SetPosFix(0);
  } else if (solution <= 4) {
    const WORD base = m_dSorvikHeightB != JGPS_UnsetDouble ? 0x20 : 0;
    static constexpr WORD kBits[5] = {0x00, 0x03, 0x07, 0x0B, 0x1B};
    WORD fix = static_cast<WORD>(base | kBits[solution]);
    if (solution == 4 && m_bOstrevel && Now() - m_dwLastGoodSecondReceiver.load() > m_waits.StaleSecondReceiver)
      fix = static_cast<WORD>(base | 0x0B);
    SetPosFix(fix);
  }
  PassOnEpochPosition(stored, PosFix(), timeOfWeek, position);
  if (timeOfWeek % 1000 == 0 && Connected())
    PositionChange1Hz();
  RefreshButtonComms();
}

void CGPS::HandleBodyNav(const JGPSMessage& m)
{
  m_dwFrameTick.store(Now());
  if (!Connected())
    return;
  jgps_DozerNav nav;
  if (!DecodeJGPSDozerNav(m, true, nav)) {
    if (m.Length < JGPS_DozerNavLength + 1)
      Trace("JGPS_DozerBodyNavigation: packetDataLength < sizeof(jDozerNav)\r\n");
    else
      Trace("JGPS_DozerBodyNavigation: checksum mismatch\r\n");
    return;
  }
  {
    std::lock_guard lock(m_csPosition);
    m_blade.Body = nav;
    m_blade.BodyAPC = nav.Vector;
    ++m_blade.DnCount;
    m_fBodyHeading.store(nav.Values[2]);
  }
  m_nDnCount.fetch_add(1);
  const bool dual = PrimaryAntennaIsDual();
  const bool mastless = m_bMastlessMode.load();
  const bool mastlessOstrevel = m_bMastlessOstrevel;
  WithButton([&](CGPSElevationControlButton& b) {
    b.UpdateHasEbriskInLine(dual);
    b.UpdateHasMastless(mastless, mastlessOstrevel);
  });
  UpdateAutoBad(nav.First != 0);
  const double slopes[3] = {-static_cast<double>(nav.Values[0]), nav.Values[1], nav.Frame[0]};
  CRazorivSlopeSensor* sensors[3] = {m_bladeSlopeSensors[3].get(), m_bladeSlopeSensors[2].get(),
                                     m_bladeSlopeSensors[4].get()};
  for (int i = 0; i < 3; ++i) {
    if (!sensors[i])
      continue;
    sensors[i]->NewSlope(slopes[i]);
    sensors[i]->ApplyBodyRecord();
  }
  WithButton([](CGPSElevationControlButton& b) { b.UpdateRazorivBodyReady(true); });
  RefreshButtonComms();
}

void CGPS::JGPS_TiltStatusHandler(std::uint8_t status, double a, double b, double c, std::uint16_t value)
{
  if (!PrimaryAntennaHasTilt())
    return;
  std::lock_guard lock(m_csPosition);
  m_tilt[0] = a;
  m_tilt[1] = b;
  m_tilt[2] = c;
  m_tiltStatus[0] = status;
  m_tiltStatus[1] = value;
  m_bTiltThisEpoch = true;
  m_blade.CalibrationNeeded[0] = status & 0x80;
  m_blade.CalibrationNeeded[1] = status & 0x40;
  m_blade.CalibrationNeeded[2] = status & 0x20;
}

void CGPS::ClearTiltLocked()
{
  for (double& t : m_tilt)
    t = JGPS_UnsetDouble;
  m_tiltStatus[0] = m_tiltStatus[1] = JGPS_UnsetInt;
}

CGPS::TiltReading CGPS::ObservationTilt() const
{
  std::lock_guard lock(m_csPosition);
  return m_observationTilt;
}

double CGPS::TiltValue(int index) const
{
  std::lock_guard lock(m_csPosition);
  return m_tilt[index];
}

int CGPS::TiltStatusValue(int index) const
{
  std::lock_guard lock(m_csPosition);
  return m_tiltStatus[index];
}

GPSBladeValues CGPS::BladeValues() const
{
  return Locked(m_blade);
}

void CGPS::GetBodyAPC(geo_vector& out) const
{
  std::lock_guard lock(m_csPosition);
  out = m_blade.BodyAPC;
}

void CGPS::GetMastlessParameters(double& bladeFall, double& bladeCross, double& bladeHeading, double& bodyFall,
                                 double& bodyCross, double& bodyHeading)
{
  std::lock_guard lock(m_csPosition);
  bladeCross = m_blade.Blade.Values[0];
  bladeFall = m_blade.Blade.Values[1];
  bladeHeading = m_blade.Blade.Values[2];
  bodyCross = m_blade.Body.Values[0];
  bodyFall = m_blade.Body.Values[1];
  bodyHeading = m_blade.Body.Values[2];
}

void CGPS::GetRazorivRaw(unsigned& time, gps_DozerStatus& status, float& a1, float& a2, float& a3, float& a4,
                         float& a5, float& a6, geo_vector& position, unsigned char& solution,
                         unsigned short& statusWord) const
{
  std::lock_guard lock(m_csPosition);
  const jgps_DozerNav& blade = m_blade.Blade;
  time = blade.TimeTag;
  status = static_cast<gps_DozerStatus>(blade.Second);
  float* values[6] = {&a1, &a2, &a3, &a4, &a5, &a6};
  for (int i = 0; i < 6; ++i)
    *values[i] = blade.Values[i];
  position = blade.Vector;
  solution = blade.First;
  statusWord = m_blade.IMUStatus;
}

void CGPS::GetRazorivBodyRaw(unsigned& time, gps_DozerControllerStatus& status, float& a1, float& a2, float& a3,
                             float& a4, float& a5, float& a6, geo_vector& position, unsigned char& bodyStatus,
                             float& a7, float& a8, float& a9) const
{
  std::lock_guard lock(m_csPosition);
  const jgps_DozerNav& body = m_blade.Body;
  time = body.TimeTag;
  status = static_cast<gps_DozerControllerStatus>(body.First);
  float* values[9] = {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
  for (int i = 0; i < 6; ++i)
    *values[i] = body.Values[i];
  for (int i = 0; i < 3; ++i)
    *values[6 + i] = body.Frame[i];
  position = body.Vector;
  bodyStatus = body.Second;
}

void CGPS::GetRazorivFrameRaw(unsigned& time, gps_DozerStatus& status, float& f1, float& f2, float& f3) const
{
  std::lock_guard lock(m_csPosition);
  time = m_blade.Body.TimeTag;
  status = static_cast<gps_DozerStatus>(m_blade.Blade.Second);
  f1 = m_blade.Body.Frame[0];
  f2 = m_blade.Body.Frame[1];
  f3 = m_blade.Body.Frame[2];
}

bool CGPS::GetVodozoriBladeCalibrationData(int index, double& value) const
{
  std::lock_guard lock(m_csPosition);
  const auto found = m_blade.BladeCalibration.find(index);
  if (found == m_blade.BladeCalibration.end())
    return false;
  value = found->second;
  return true;
}

void CGPS::GetVodozoriData(geo_vector& left, geo_vector& right, bool& automatic, bool& stepUp, bool& stepDown,
                           bool& infoFlag, bool& fifth) const
{
  std::lock_guard lock(m_csPosition);
  const jgps_MachineData& machine = m_blade.Machine;
  left = machine.First;
  right = machine.Second;
  automatic = machine.Flags[0];
  stepUp = machine.Flags[1];
  stepDown = machine.Flags[2];
  infoFlag = m_blade.Info.Flag;
  fifth = false;
}

void CGPS::GetVodozoriBodyData(geo_vector& idlerLeft, geo_vector& idlerRight, geo_vector& sprocketLeft,
                               geo_vector& sprocketRight, double& idlerGroundLeft, double& idlerGroundRight,
                               double& sprocketGroundLeft, double& sprocketGroundRight, double& shoeWidth) const
{
  std::lock_guard lock(m_csPosition);
  const jgps_MachineInfo& info = m_blade.Info;
  idlerLeft = info.Vectors[0];
  idlerRight = info.Vectors[1];
  sprocketLeft = info.Vectors[2];
  sprocketRight = info.Vectors[3];
  idlerGroundLeft = info.BodyValues[0];
  idlerGroundRight = info.BodyValues[1];
  sprocketGroundLeft = info.BodyValues[2];
  sprocketGroundRight = info.BodyValues[3];
  shoeWidth = info.BodyValues[4];
}

void CGPS::GetVodozoriErrorStatus(int& errorCode, int& cylinderResetting, int& alarmSignal) const
{
  std::lock_guard lock(m_csPosition);
  errorCode = m_blade.Info.ErrorCode;
  cylinderResetting = m_blade.Info.CylinderResetting;
  alarmSignal = m_blade.Info.AlarmSignal;
}

void CGPS::GetVodozoriCuttingEdgeDefaultLength(double& length) const
{
  std::lock_guard lock(m_csPosition);
  length = m_blade.InfoReceived ? m_blade.Info.CuttingEdgeLength : JGPS_UnsetDouble;
}

void CGPS::GetVodozoriTrackRollerLinkageDefaultHeight(double& height) const
{
  std::lock_guard lock(m_csPosition);
  height = m_blade.InfoReceived ? m_blade.Info.TrackRollerLinkageHeight : JGPS_UnsetDouble;
}

void CGPS::GetVodozoriPitchingRodDefaultLength(double& length) const
{
  std::lock_guard lock(m_csPosition);
  length = m_blade.PitchingRodDefaultLength;
}

void CGPS::GetVodozoriAlarmSignal(std::uint8_t& alarm) const
{
  std::lock_guard lock(m_csPosition);
  alarm = m_blade.Info.AlarmSignal;
}

void CGPS::GetVodozoriSystemError(CString& text, bool& beep) const
{
  bool error = false;
  {
    std::lock_guard lock(m_csPosition);
    const bool disengaged = m_blade.Blade.Second == kVodozoriDisengagedStatus;
    error = m_blade.Info.ErrorCode != 0 || (disengaged && m_blade.DelayedSystemFlag) ||
            (m_blade.Info.AlarmSignal & 0x02) != 0;
    beep = error && disengaged;
  }
  text.Empty();
  if (error)
    text.LoadString(IDS_GPS_AUTO_DISENGAGED);
}

void CGPS::GetVodozoriCylinderResetting(CString& text) const
{
  // The request for each cylinder-resetting code, from 1.
  static constexpr UINT kRequests[] = {IDS_GPS_RESET_LIFT,      IDS_GPS_RESET_TILT,       IDS_GPS_RESET_ANGLE,
                                       IDS_GPS_RESET_TILT_LEFT, IDS_GPS_RESET_TILT_RIGHT, IDS_GPS_RESET_LIFT_UP};
  int code = 0;
  {
    std::lock_guard lock(m_csPosition);
    if (m_blade.Blade.Second != kVodozoriDisengagedStatus)
      code = m_blade.Info.CylinderResetting;
  }
  text.Empty();
  if (code >= 1 && code <= static_cast<int>(std::size(kRequests)))
    text.LoadString(kRequests[code - 1]);
}

void CGPS::GetVodozoriBladeCalibration(std::map<int, double>& values) const
{
  std::lock_guard lock(m_csPosition);
  values = m_blade.BladeCalibration;
}

bool CGPS::GetVAVOData(int& b0, int& b7, int& b1, int& b2, int& b3, bool& b4, int& b5, int& b6, int& b8,
                       int& b9) const
{
  std::lock_guard lock(m_csPosition);
  if (!m_blade.HydraulicsReceived)
    return false;
  const std::uint8_t* h = m_blade.Hydraulics;
  b0 = h[0];
  b7 = h[7];
  b1 = h[1];
  b2 = h[2];
  b3 = h[3];
  b4 = h[4] != 0;
  b5 = h[5];
  b6 = h[6];
  b8 = h[8];
  b9 = h[9];
  return true;
}

int CGPS::GetELCTiltStatus() const
{
  std::lock_guard lock(m_csPosition);
  const bool* needed = m_blade.CalibrationNeeded;
  if (needed[0] || needed[1] || needed[2])
    return 1;
  constexpr double kFifteenDegrees = 0.2617993877991494;
  auto tilted = [](double angle) { return angle != JGPS_UnsetDouble && std::fabs(angle) >= kFifteenDegrees; };
  if (tilted(m_tilt[0]) || tilted(m_tilt[1]))
    return 2;
  const int value = m_tiltStatus[1];
  if (value != JGPS_UnsetInt) {
    if (value >= 91)
      return 4;
    if (value > 60)
      return 3;
  }
  return 0;
}

bool CGPS::ELCIsTiltCalibrationNeeded() const
{
  std::lock_guard lock(m_csPosition);
  return m_blade.CalibrationNeeded[0] || m_blade.CalibrationNeeded[1] || m_blade.CalibrationNeeded[2];
}
