// CKordel: what the driver does with each packet the box sends -- the sensor data and its
// filtering, the switches (plain and timed), IMU, local-positioning and dozer records and the
// acknowledgements that complete a request.
#include "dovrel/dialogs/KordelDiagnosticsDlg.h"
#include "dovrel/elevation2d/LaserReceiver.h"
#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/kordel/KordelSensors.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <cmath>

unsigned char CKordel::DecodePacket(const unsigned char* packet, unsigned long etx)
{
  const auto decoded = kordel::Unframe(packet, etx);
  if (!decoded)
    return 0;
  switch (decoded->id) {
  case kordel::PACKET_Acknowledge:
  case kordel::PACKET_ValveSettings:
  case kordel::PACKET_Options:
  case kordel::PACKET_BoardSerial:
  case kordel::PACKET_AssemblySerial:
  case kordel::PACKET_LPSPosition:
  case kordel::PACKET_SensorData:
  case kordel::PACKET_LPSControl:
  case kordel::PACKET_AdvDozerData:
  case kordel::PACKET_IMUData:
  case kordel::PACKET_MachineOptions:
    break;
  default:
    return 0;
  }
  HandlePacket(*decoded);
  return decoded->id;
}

namespace {
// The minimum data length of each packet the driver reads.
std::size_t MinimumLength(std::uint8_t id)
{
  switch (id) {
  case 0x15: return 4;
  case 0x1B: return 8;
  case 0x33: return 1;
  case 0x40: case 0x43: return 4;
  case 0x50: return 7;
  case 0x51: return 14;
  case 0x52: return 10;
  case 0x57: return 70;
  case 0x5D: return 38;
  case 0x66: return 8;
  default: return 0;
  }
}
} // namespace

void CKordel::HandlePacket(const kordel::Packet& packet)
{
  const std::vector<std::uint8_t>& d = packet.data;
  if (d.size() < MinimumLength(packet.id))
    return;
  switch (packet.id) {
  case kordel::PACKET_Acknowledge:
    Answer(d[0], d[1] != 0, kordel::U16(&d[2]));
    break;
  case kordel::PACKET_ValveSettings: {
    CSingleLock hold(&m_recordLock, TRUE);
    XMLKordel& r = m_record;
    const bool right = d[0] != 0;
    (right ? r.RightValveType : r.LeftValveType) = d[1];
    (right ? r.RightValveDrive : r.LeftValveDrive) = d[2];
    (right ? r.RightValveMaxCurrent : r.LeftValveMaxCurrent) = d[3];
    (right ? r.RightValveHysteresis : r.LeftValveHysteresis) = d[4];
    (right ? r.RightDither : r.LeftDither) = d[5];
    (right ? r.RightValveDitherFrequency : r.LeftValveDitherFrequency) = d[6];
    (right ? r.RightValvePWMFrequency : r.LeftValvePWMFrequency) = d[7];
  }
    Answer(0x1A, true, 0);
    break;
  case kordel::PACKET_Options:
    m_optionByte.store(d[0]);
    Answer(0x32, true, 0);
    break;
  case kordel::PACKET_BoardSerial:
    m_boardSerial.store(kordel::U32(d.data()));
    break;
  case kordel::PACKET_AssemblySerial:
    m_assemblySerial.store((DWORD(d[0]) << 24) | (DWORD(d[1]) << 16) | (DWORD(d[2]) << 8) | DWORD(d[3]));
    break;
  case kordel::PACKET_LPSPosition:
    HandleLPSPosition(d);
    break;
  case kordel::PACKET_SensorData: {
    kordel_SensorData raw;
    kordel::DecodeSensorData(d, raw);
    HandleSensorData(raw);
    break;
  }
  case kordel::PACKET_LPSControl:
    HandleLPSControl(d);
    break;
  case kordel::PACKET_AdvDozerData: {
    CSingleLock hold(&m_dataLock, TRUE);
    kordel::DecodeAdvDozerData(d, m_advDozer);
    break;
  }
  case kordel::PACKET_IMUData:
    HandleIMUData(d);
    break;
  case kordel::PACKET_MachineOptions: {
    {
      // Under the data lock, which GetMachineOptions also takes to withdraw its event before it
      // closes it: a packet arriving as the wait ends never sets a closed (or reused) handle.
      CSingleLock hold(&m_dataLock, TRUE);
      std::copy(d.begin(), d.begin() + 8, m_machineOptions.begin());
      if (HANDLE event = m_machineOptionsEvent.load())
        ::SetEvent(event);
    }
    Answer(0x65, true, 0);
    break;
  }
  default:
    break;
  }
}

void CKordel::FilterSensorData(const kordel_SensorData& raw)
{
  CSingleLock hold(&m_dataLock, TRUE);
  kordel_SensorData& s = m_sensorData;
  int& left = m_elevationMisses[0];
  int& right = m_elevationMisses[1];
  left = (raw.flags & KORDEL_LeftElevationValid) ? 0 : std::min(left + 1, 1000);
  right = (raw.flags & KORDEL_RightElevationValid) ? 0 : std::min(right + 1, 1000);
  const std::uint32_t old = s.flags;
  std::uint32_t flags = raw.flags & ~(KORDEL_LeftMastLimit | KORDEL_RightMastLimit);
  const std::uint32_t leftLimits = KORDEL_LeftMastMax | KORDEL_LeftMastMin;
  const std::uint32_t rightLimits = KORDEL_RightMastMax | KORDEL_RightMastMin;
  if ((raw.flags & leftLimits & ~old) || (old & KORDEL_LeftMastLimit))
    flags |= KORDEL_LeftMastLimit;
  if ((raw.flags & rightLimits & ~old) || (old & KORDEL_RightMastLimit))
    flags |= KORDEL_RightMastLimit;
  if (left < 2)
    flags |= KORDEL_LeftElevationValid;
  if (right < 2)
    flags |= KORDEL_RightElevationValid;
  s.flags = flags;
  if (left == 0)
    s.leftElevation = raw.leftElevation;
  if (right == 0)
    s.rightElevation = raw.rightElevation;
  s.mainSlope = raw.mainSlope;
  s.crossSlope = raw.crossSlope;
  s.perpCrossSlope = raw.perpCrossSlope;
  s.rotation = raw.rotation;
}

void CKordel::HandleSensorData(const kordel_SensorData& decoded)
{
  m_sensorDataReceived.store(true);
  kordel_SensorData raw = decoded;
  const std::uint32_t all3 = KORDEL_CrossSlopeValid | KORDEL_MainSlopeValid | KORDEL_RotationValid;
  raw.perpCrossSlope = (raw.flags & all3) == all3 ? True2PerpSlope(raw.crossSlope, raw.mainSlope, raw.rotation)
                                                  : raw.crossSlope;
  FilterSensorData(raw);
  kordel_SensorData s;
  GetSensorData(s);
  const std::uint32_t f = s.flags;
  auto bit = [f](std::uint32_t b) { return (f & b) != 0; };
  if (bit(KORDEL_MainSlopeValid)) {
    m_mainSlope->NewSlope(s.mainSlope);
    m_mainSlope->SetSlopeValid(true);
  } else {
    m_mainSlope->SetSlopeValid(false);
  }
  m_imuAugmentation.store((raw.flags & KORDEL_IMUAugmentation) != 0);
  if (bit(KORDEL_CrossSlopeValid)) {
    m_crossSlope->NewSlope(s.crossSlope);
    m_crossSlope->SetSlopeValid(true);
  } else {
    m_crossSlope->SetSlopeValid(false);
  }
  CImplement* implement = m_implement.load();
  if (implement)
    implement->NewPerpSlope(s.perpCrossSlope);
  if (bit(KORDEL_RotationValid))
    m_rotation->NewRotation(s.rotation);
  m_rotation->SetRotationValid(bit(KORDEL_RotationValid));
  m_leftSonic->SetConnected(bit(KORDEL_LeftSonic));
  m_rightSonic->SetConnected(bit(KORDEL_RightSonic));
  m_leftLaser->SetConnected(bit(KORDEL_LeftLaser));
  m_rightLaser->SetConnected(bit(KORDEL_RightLaser));
  C2DElevationSensor *left = nullptr, *right = nullptr;
  {
    CSingleLock hold(&m_selectionLock, TRUE);
    left = m_currentLeft;
    right = m_currentRight;
  }
  struct Side {
    C2DElevationSensor* sensor;
    std::uint32_t autoBit, maxBit, minBit, sonic, laser, valid;
    double elevation;
  };
  for (const Side& side : {Side{left, KORDEL_AutoLeft, KORDEL_LeftMastMax, KORDEL_LeftMastMin, KORDEL_LeftSonic,
                                KORDEL_LeftLaser, KORDEL_LeftElevationValid, s.leftElevation},
                           Side{right, KORDEL_AutoRight, KORDEL_RightMastMax, KORDEL_RightMastMin, KORDEL_RightSonic,
                                KORDEL_RightLaser, KORDEL_RightElevationValid, s.rightElevation}}) {
    if (!m_inhibitSwitches.load())
      side.sensor->SetAuto(bit(side.autoBit));
    side.sensor->SetElevationAtMax(bit(side.maxBit));
    side.sensor->SetElevationAtMin(bit(side.minBit));
    if (bit(side.sonic) || bit(side.laser)) {
      side.sensor->NewElevation(side.elevation);
      side.sensor->SetPositionValid(bit(side.valid));
    } else {
      side.sensor->SetPositionValid(false);
      side.sensor->SetConnected(false);
    }
  }
  const std::uint32_t selection = f & (KORDEL_LeftSonic | KORDEL_RightSonic | KORDEL_LeftLaser | KORDEL_RightLaser);
  if (selection != m_lastSelectionFlags) {
    m_lastSelectionFlags = selection;
    {
      CSingleLock hold(&m_selectionLock, TRUE);
      if (bit(KORDEL_LeftSonic))
        m_currentLeft = m_leftSonic.get();
      else if (bit(KORDEL_LeftLaser))
        m_currentLeft = m_leftLaser.get();
      if (bit(KORDEL_RightSonic))
        m_currentRight = m_rightSonic.get();
      else if (bit(KORDEL_RightLaser))
        m_currentRight = m_rightLaser.get();
    }
    if (HANDLE event = m_sensorChangeEvent.load())
      ::SetEvent(event);
  }
  if (implement)
    implement->NewSensorData();
  UpdateSwitches(f, m_previousFlags);
  if (((f | m_previousFlags) & 0x4FF8) != 0)
    if (HANDLE event = m_switchChangeEvent.load())
      ::SetEvent(event);
  m_previousFlags = f;
  NotifyPageOfData(s);
}

bool CKordel::TimedSwitchMode() const
{
  CSingleLock hold(&m_recordLock, TRUE);
  return (m_record.LeftValveType == 8 || m_record.LeftValveType == 10) && m_record.SwitchConfiguration == 5;
}

void CKordel::UpdatePlainSwitch(int record, DWORD flags, DWORD previous, DWORD bit)
{
  SwitchData& s = m_switches[std::size_t(record)];
  s.State[2] = (flags & bit) ? 1 : 0;
  if ((flags & bit) && !(previous & bit))
    ++s.Count;
}

void CKordel::UpdateTimedSwitch(int index, bool pressed, int shortRecord, int longRecord, DWORD now)
{
  TimedSwitch& t = m_timedSwitches[std::size_t(index)];
  SwitchData& shortPress = m_switches[std::size_t(shortRecord)];
  SwitchData& longPress = m_switches[std::size_t(longRecord)];
  if (pressed && !t.previous) {
    t.pressTime = now;
    t.pressNoted = true;
    t.done = false;
    longPress.State[2] = 0;
    shortPress.State[2] = 0;
  } else if (!pressed && !t.previous) {
    t.pressNoted = false;
    t.done = false;
    longPress.State[2] = 0;
    shortPress.State[2] = 0;
  } else if (!t.done) {
    if (t.pressNoted && now - t.pressTime > m_timing.longPress) {
      ++longPress.Count;
      longPress.State[2] = 1;
      t.done = true;
      t.pressNoted = false;
      shortPress.State[2] = 0;
    } else if (t.previous && !pressed) {
      ++shortPress.Count;
      shortPress.State[2] = 1;
      longPress.State[2] = 0;
      t.done = true;
      t.pressNoted = false;
    }
  }
  t.previous = pressed;
}

void CKordel::UpdateSwitches(DWORD flags, DWORD previous)
{
  const bool timed = TimedSwitchMode();
  CSingleLock hold(&m_switchLock, TRUE);
  UpdatePlainSwitch(SW_REVERSE, flags, previous, KORDEL_Reverse);
  UpdatePlainSwitch(SW_AUTO_LEFT, flags, previous, KORDEL_AutoLeft);
  UpdatePlainSwitch(SW_AUTO_RIGHT, flags, previous, KORDEL_AutoRight);
  UpdatePlainSwitch(SW_AUTO_SIDESHIFT, flags, previous, KORDEL_AutoSideShift);
  for (int r : {SW_MOMENTARY_LEFT, SW_MOMENTARY_RIGHT, SW_SURVEY_LEFT, SW_SURVEY_RIGHT})
    m_switches[std::size_t(r)].State[1] = timed ? 1 : 0;
  m_switches[SW_SURVEY_LEFT].State[0] = timed ? 1 : 0;
  m_switches[SW_SURVEY_RIGHT].State[0] = timed ? 1 : 0;
  if (timed) {
    const DWORD now = Now();
    UpdateTimedSwitch(0, flags & KORDEL_RaiseLeft, SW_RAISE_LEFT, SW_MOMENTARY_LEFT, now);
    UpdateTimedSwitch(1, flags & KORDEL_RaiseRight, SW_RAISE_RIGHT, SW_MOMENTARY_RIGHT, now);
    UpdateTimedSwitch(2, flags & KORDEL_LowerLeft, SW_LOWER_LEFT, SW_SURVEY_LEFT, now);
    UpdateTimedSwitch(3, flags & KORDEL_LowerRight, SW_LOWER_RIGHT, SW_SURVEY_RIGHT, now);
    return;
  }
  UpdatePlainSwitch(SW_RAISE_LEFT, flags, previous, KORDEL_RaiseLeft);
  UpdatePlainSwitch(SW_RAISE_RIGHT, flags, previous, KORDEL_RaiseRight);
  UpdatePlainSwitch(SW_LOWER_LEFT, flags, previous, KORDEL_LowerLeft);
  UpdatePlainSwitch(SW_LOWER_RIGHT, flags, previous, KORDEL_LowerRight);
  UpdatePlainSwitch(SW_MOMENTARY_LEFT, flags, previous, KORDEL_MomentaryLeft);
  UpdatePlainSwitch(SW_MOMENTARY_RIGHT, flags, previous, KORDEL_MomentaryRight);
}

void CKordel::HandleIMUData(const std::vector<std::uint8_t>& d)
{
  const unsigned status = kordel::U16(d.data());
  double roll = 0.0, cross = 0.0;
  {
    CSingleLock hold(&m_dataLock, TRUE);
    m_sensorData.imuStatus = status;
    m_sensorData.imuRoll = kordel::F64(&d[2]);
    m_sensorData.imuValue2 = kordel::F64(&d[10]);
    m_sensorData.imuValue3 = kordel::F64(&d[18]);
    m_sensorData.imuWord1 = kordel::U16(&d[26]);
    m_sensorData.imuWord2 = kordel::U16(&d[28]);
    m_sensorData.imuValue4 = kordel::F64(&d[30]);
    roll = m_sensorData.imuRoll;
    cross = m_sensorData.crossSlope;
  }
  const bool augmentation = m_imuAugmentation.load();
  m_crossSlope->SetIMUStatus(augmentation, status);
  m_implementMainSlope->SetIMUStatus(augmentation, status);
  if (!augmentation)
    return;
  if (!(status & 0x2) || !std::isfinite(roll) || !std::isfinite(cross)) {
    m_implementMainSlope->SetSlopeValid(false);
    return;
  }
  const double ratio = std::clamp(std::sin(roll) / std::cos(cross), -1.0, 1.0);
  m_implementMainSlope->NewSlope(std::asin(ratio) + m_implementMainSlope->GetOffset(false));
  m_implementMainSlope->SetSlopeValid(true);
}

void CKordel::HandleLPSPosition(const std::vector<std::uint8_t>& d)
{
  std::uint16_t status = std::uint16_t(d[0] << 8);
  const std::int16_t raw[3] = {kordel::S16(&d[1]), kordel::S16(&d[3]), kordel::S16(&d[5])};
  if (raw[0] == 32766 || raw[0] == -32766)
    status &= std::uint16_t(~0x200);
  if (raw[1] == 32766 || raw[1] == -32766)
    status &= std::uint16_t(~0x400);
  const double values[3] = {raw[0] / 100.0, raw[1] / 100.0, raw[2] / 1000.0};
  static constexpr std::uint16_t kBits[3] = {0x200, 0x400, 0x800};
  static constexpr int kHold[3] = {3, 3, 5};
  CSingleLock hold(&m_dataLock, TRUE);
  m_lpsStatus = status;
  for (int i = 0; i < 3; ++i) {
    int& misses = m_lpsPositionMisses[std::size_t(i)];
    misses = (status & kBits[i]) ? 0 : std::min(misses + 1, 1000);
    if (misses < kHold[i])
      m_lpsStatus |= kBits[i];
    if (status & kBits[i])
      m_lpsPosition[std::size_t(i)] = values[i];
  }
}

void CKordel::HandleLPSControl(const std::vector<std::uint8_t>& d)
{
  const std::uint16_t status = kordel::U16(d.data());
  const double values[4] = {std::atan(kordel::S16(&d[2]) / 1000.0), -kordel::S16(&d[4]) * 0.0025 * 0.3048,
                            -kordel::S16(&d[6]) / 1000.0, kordel::S16(&d[8]) / 100.0};
  bool clearOffsets = false;
  {
    CSingleLock hold(&m_dataLock, TRUE);
    const std::uint16_t old = m_lpsControlStatus;
    std::uint16_t filtered = status;
    int& trackMisses = m_lpsControlMisses[0];
    trackMisses = (status & 0x30) ? 0 : std::min(trackMisses + 1, 1000);
    if (trackMisses == 1 || trackMisses == 2)
      filtered = std::uint16_t((filtered & ~0x30) | (old & 0x30));
    static constexpr std::uint16_t kBits[3] = {0x200, 0x400, 0x800};
    for (int i = 0; i < 3; ++i) {
      int& misses = m_lpsControlMisses[std::size_t(i + 1)];
      misses = (status & kBits[i]) ? 0 : std::min(misses + 1, 1000);
      if (misses < 3)
        filtered |= kBits[i];
      if (misses == 0)
        m_lpsControl[std::size_t(i)] = values[i];
    }
    m_lpsControl[3] = values[3];
    m_lpsControlStatus = filtered;
    clearOffsets = !(status & 0x100);
  }
  if (clearOffsets) {
    CSingleLock hold(&m_setpointLock, TRUE);
    m_elevationOffset = {kordel::kUnset, kordel::kUnset};
  }
}

// The diagnostics page hears of every control-data send and every sensor-data packet. The calls
// are made under the page lock, so that a page being cleared (SetDiagnosticsPage, EndDiagnostics)
// is never called after.
void CKordel::NotifyPageOfSend(std::uint16_t elevationWord, std::uint16_t slopeWord)
{
  CSingleLock hold(&m_pageLock, TRUE);
  if (m_page)
    m_page->NewSendControlDataA(elevationWord, slopeWord);
}

void CKordel::NotifyPageOfData(const kordel_SensorData& data)
{
  CSingleLock hold(&m_pageLock, TRUE);
  if (m_page)
    m_page->Update(data, ValveControlMode());
}
