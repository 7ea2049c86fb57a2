// The query accessors: each sends the receiver's print command for a value and returns what the
// answer left in the driver (or in the caller's slot). They run a command exchange, so they are
// never called on the read thread.
#include "dovrel/gnss/GPS.h"

#include <algorithm>
#include <iterator>

bool CGPS::QueryOffset(jgps_CommandType number, int index, bool refresh, double& out)
{
  if (refresh && !RetryJCommand(number, 5))
    return false;
  std::lock_guard lock(m_answerValueLock);
  out = m_answers.Offsets[index];
  return true;
}

bool CGPS::GetSlopeOffset(double& out, bool refresh)
{
  // Outside blade-sensor mode the offset is the antenna attitude's, which the attitude reader
  // keeps; that reader is not part of the driver yet.
  return m_bRazorivMode && QueryOffset(0x134, 0, refresh, out);
}

bool CGPS::GetPitchOffset(double& out, bool refresh) { return QueryOffset(0x13A, 1, refresh, out); }
bool CGPS::GetYawOffset(double& out, bool refresh) { return QueryOffset(0x13D, 2, refresh, out); }
bool CGPS::GetBodySlopeOffset(double& out, bool refresh) { return QueryOffset(0x13F, 3, refresh, out); }
bool CGPS::GetBodyPitchOffset(double& out, bool refresh) { return QueryOffset(0x142, 4, refresh, out); }
bool CGPS::GetBodyYawOffset(double& out, bool refresh) { return QueryOffset(0x144, 5, refresh, out); }
bool CGPS::GetFrameSlopeOffset(double& out, bool refresh) { return QueryOffset(0x17B, 6, refresh, out); }
bool CGPS::GetFramePitchOffset(double& out, bool refresh) { return QueryOffset(0x179, 7, refresh, out); }
bool CGPS::GetFrameYawOffset(double& out, bool refresh) { return QueryOffset(0x17D, 8, refresh, out); }
bool CGPS::SlopeOffsetUpdated() { return RetryJCommand(0x152, 5); }
bool CGPS::PitchOffsetUpdated() { return RetryJCommand(0x153, 5); }

int CGPS::QueryRevision(jgps_CommandType number)
{
  SendJCommand(number);
  std::lock_guard lock(m_answerValueLock);
  return m_answers.IMURevisions[number - 0x1E3];
}

int CGPS::GetIMUFirmwareVersion() { return QueryRevision(0x1E3); }
int CGPS::GetIMUPCBVersion() { return QueryRevision(0x1E4); }
int CGPS::GetBodyIMUFirmwareVersion() { return QueryRevision(0x1E5); }
int CGPS::GetBodyIMUPCBVersion() { return QueryRevision(0x1E6); }
int CGPS::GetFrameIMUFirmwareVersion() { return QueryRevision(0x1E7); }
int CGPS::GetFrameIMUPCBVersion() { return QueryRevision(0x1E8); }

// The offsets the receiver computed in its last blade-rotation calibration become the stored
// ones, so that SetMaxBladeOffsets() writes back what was fetched and the machine file keeps it.
// A query without an answer leaves the stored offsets as they were.
bool CGPS::GetLastCalibrationMaxBladeOffsets()
{
  if (!SendJCommand(0x170))
    return false;
  double fetched[9];
  {
    std::lock_guard lock(m_answerValueLock);
    std::copy(std::begin(m_answers.BladeAngleCorrection), std::end(m_answers.BladeAngleCorrection), fetched);
  }
  std::lock_guard lock(m_machineLock);
  std::copy(std::begin(fetched), std::end(fetched), m_maxBladeOffsets);
  return true;
}

bool CGPS::GetRazorivHeadingCalibrationRound(int& round)
{
  std::lock_guard exchange(m_csCommand);
  if (!SendJCommand(0x158))
    return false;
  round = m_pParams->CalibrationRound;
  return true;
}

bool CGPS::GetRazorivHeadingCalibrationOffsets(double& minimum, double& maximum)
{
  minimum = m_dBladeMinEdge;
  maximum = m_dBladeMaxEdge;
  return true;
}

bool CGPS::QueryValveFlag(jgps_CommandType number, bool elevation, bool upper, bool& flag)
{
  if (!SendJCommand(number))
    return false;
  std::lock_guard lock(m_answerValueLock);
  const GPSAnswerValues::ValveModel& model = elevation ? m_answers.Elevation : m_answers.Slope;
  flag = upper ? model.Upper : model.Lower;
  return true;
}

bool CGPS::CheckElevationValveCalibrationUpper(bool& flag) { return QueryValveFlag(0x192, true, true, flag); }
bool CGPS::CheckElevationValveCalibrationLower(bool& flag) { return QueryValveFlag(0x193, true, false, flag); }
bool CGPS::CheckSlopeValveCalibrationUpper(bool& flag) { return QueryValveFlag(0x197, false, true, flag); }
bool CGPS::CheckSlopeValveCalibrationLower(bool& flag) { return QueryValveFlag(0x198, false, false, flag); }

bool CGPS::GetElevationValveCalibrationState(int& state)
{
  if (!SendJCommand(0x194))
    return false;
  std::lock_guard lock(m_answerValueLock);
  state = m_answers.Elevation.State;
  return true;
}

bool CGPS::GetSlopeValveCalibrationState(int& state)
{
  if (!SendJCommand(0x199))
    return false;
  std::lock_guard lock(m_answerValueLock);
  state = m_answers.Slope.State;
  return true;
}

bool CGPS::GetElevationValveCalibrationResult(int& r1, int& r2, int& r3, int& r4)
{
  if (!SendJCommand(0x195))
    return false;
  std::lock_guard lock(m_answerValueLock);
  const int* r = m_answers.Elevation.Result;
  r1 = r[0], r2 = r[1], r3 = r[2], r4 = r[3];
  return true;
}

bool CGPS::GetSlopeValveCalibrationResult(int& r1, int& r2, int& r3, int& r4)
{
  if (!SendJCommand(0x19A))
    return false;
  std::lock_guard lock(m_answerValueLock);
  const int* r = m_answers.Slope.Result;
  r1 = r[0], r2 = r[1], r3 = r[2], r4 = r[3];
  return true;
}

bool CGPS::QueryFOPDT(jgps_CommandType number, bool elevation, int index, std::array<double, 6>& values)
{
  std::lock_guard exchange(m_csCommand);
  // The index goes into the command's text and into the slot the answer files its values under.
  m_pParams->CalibrationRound = index;
  if (!SendOn(number, {static_cast<long long>(index)}))
    return false;
  std::lock_guard lock(m_answerValueLock);
  const auto& sets = (elevation ? m_answers.Elevation : m_answers.Slope).FOPDT;
  const auto found = sets.find(index);
  if (found == sets.end())
    return false;
  values = found->second;
  return true;
}

bool CGPS::GetElevationFOPDT(int index, std::array<double, 6>& values) { return QueryFOPDT(0x196, true, index, values); }
bool CGPS::GetSlopeFOPDT(int index, std::array<double, 6>& values) { return QueryFOPDT(0x19B, false, index, values); }

// The most valve models one table holds (their index is a byte).
constexpr int kMaxValveModels = 255;

bool CGPS::GetAllFOPDT(std::map<int, std::array<double, 6>>& elevation, std::map<int, std::array<double, 6>>& slope)
{
  // A receiver that answers every index would hold the caller (the UI thread) for ever: the walk
  // stops at the most models a table can hold.
  std::array<double, 6> values{};
  for (int index = 1; index <= kMaxValveModels && GetElevationFOPDT(index, values); ++index)
    elevation[index] = values;
  for (int index = 1; index <= kMaxValveModels && GetSlopeFOPDT(index, values); ++index)
    slope[index] = values;
  return true;
}

bool CGPS::GetELCMode()
{
  if (!SendJCommand(0x20D))
    return false;
  {
    std::lock_guard lock(m_answerValueLock);
    if (!m_answers.ELCMode)
      return false;
  }
  SendOn(0x21A, {Port()});
  return true;
}

bool CGPS::GetELCCurrCalibrationStatus(int& mode)
{
  if (!SendJCommand(0x212))
    return false;
  std::lock_guard lock(m_answerValueLock);
  mode = m_answers.ELCCalibrationMode;
  return true;
}

bool CGPS::GetELCCurrCalibrationTime(int& seconds)
{
  if (!SendJCommand(0x213))
    return false;
  std::lock_guard lock(m_answerValueLock);
  seconds = m_answers.ELCRunTime;
  return true;
}

CString CGPS::QueryDate(jgps_CommandType number, int index)
{
  if (!SendJCommand(number))
    return CString();
  std::lock_guard lock(m_answerValueLock);
  return m_answers.ELCDates[index];
}

CString CGPS::GetELCLevelCalibrationTime() { return QueryDate(0x214, 0); }
CString CGPS::GetELCCompassCalibrationTime() { return QueryDate(0x215, 1); }
CString CGPS::GetELCCompassACalibrationTime() { return QueryDate(0x216, 2); }

bool CGPS::QueryNeeded(jgps_CommandType number, int index)
{
  if (!SendJCommand(number))
    return false;
  std::lock_guard lock(m_answerValueLock);
  return m_answers.ELCNeeded[index];
}

bool CGPS::IsELCLevelCalibrationNeeded() { return QueryNeeded(0x217, 0); }
bool CGPS::IsELCCompassCalibrationNeeded() { return QueryNeeded(0x218, 1); }
bool CGPS::IsELCCompassACalibrationNeeded() { return QueryNeeded(0x219, 2); }
