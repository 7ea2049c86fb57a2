// The receiver state that the receiver variants, the simulators and the built-in sensor read and
// write beside the receiver's own decoding: the satellite list and counts, the option bits, the
// identity texts, the antenna orientation, the link values, the position and its covariance,
// the dual-receiver baseline, the dozer and valve-controller values, and the slope sensors.
#include "dovrel/gnss/GPS.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include "dovrel/slope/SlopeSensor.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "zentha/Geodesy.h"

CString CGPS::ReceiverFirmware() const
{
  std::lock_guard lock(m_answerValueLock);
  return m_strFirmware;
}

DWORD CGPS::OptionsEnabled()
{
  return GetCommsState() == COMMS_CONNECTED ? m_dwOptions.load() : 0;
}

bool CGPS::GetNthSatelliteData(int index, gps_SatelliteData& out)
{
  std::lock_guard lock(m_csPosition);
  if (index < 0 || static_cast<std::size_t>(index) >= m_satellites.size())
    return false;
  out = m_satellites[static_cast<std::size_t>(index)];
  return true;
}

geo_nee CGPS::GetBaselineOffset() const
{
  std::lock_guard lock(m_csPosition);
  return m_baselineOffset;
}

int CGPS::GetVodozoriBladeType() const
{
  std::lock_guard lock(m_csPosition);
  return m_nVodozoriBladeType;
}

void CGPS::GetVAVOData(int& first, int& second, int& third, int& fourth, int& fifth, bool& flag) const
{
  std::lock_guard lock(m_csPosition);
  first = m_vavo[0];
  second = m_vavo[1];
  third = m_vavo[2];
  fourth = m_vavo[3];
  fifth = m_vavo[4];
  flag = m_bVAVOFlag;
}

void CGPS::SetTestModeOperation(bool active, int maxTimeToInit)
{
  m_bInitializationTest.store(active);
  m_nMaxTimeToInit.store(maxTimeToInit);
}

CString CGPS::GetBTTervascClientPincode() const
{
  std::lock_guard lock(m_answerValueLock);
  return m_strBTTervascClientPin;
}

bool CGPS::SetBTTervascClientPincode(CString pin)
{
  std::lock_guard lock(m_answerValueLock);
  m_strBTTervascClientPin = pin;
  return true;
}

CConnectingToSensorDlg* CGPS::ConnectingDialog() const
{
  return m_pConnectingDlg.get();
}

void CGPS::StoreReceiverIdentity(const CString& id, const CString& firmware)
{
  std::lock_guard lock(m_answerValueLock);
  m_strReceiverId = id;
  m_strFirmware = firmware;
}

void CGPS::StoreSatellites(std::vector<gps_SatelliteData> satellites)
{
  std::lock_guard lock(m_csPosition);
  m_satellites = std::move(satellites);
}

void CGPS::StoreAntennaOrientation(double orientation)
{
  std::lock_guard lock(m_csPosition);
  m_dAntennaOrientation = orientation;
}

double CGPS::StoredAntennaOrientation() const
{
  std::lock_guard lock(m_csPosition);
  return m_dAntennaOrientation;
}

void CGPS::StoreLinkValues(int age, double quality, int type)
{
  std::lock_guard lock(m_csPosition);
  m_nCorrectionAge = age;
  m_dLinkQuality = quality;
  m_nCorrectionType = type;
}

void CGPS::StoreWGS84(const geo_llh& position, int svs, int gpsSVs, int gloSVs)
{
  std::lock_guard lock(m_csPosition);
  m_position = position;
  m_nSVs = svs;
  m_nGPSSVs = gpsSVs;
  m_nGLOSVs = gloSVs;
}

void CGPS::ResetCovariance()
{
  std::lock_guard lock(m_csPosition);
  for (double& term : m_covariance)
    term = JGPS_UnsetDouble;
}

void CGPS::StoreBaselineOffset(const geo_nee& offset)
{
  std::lock_guard lock(m_csPosition);
  m_baselineOffset = offset;
}

void CGPS::StoreVodozoriBladeType(int type)
{
  std::lock_guard lock(m_csPosition);
  m_nVodozoriBladeType = type;
}

void CGPS::StoreVAVOValue(int index, int value)
{
  if (index < 0 || index >= static_cast<int>(std::size(m_vavo)))
    return;
  std::lock_guard lock(m_csPosition);
  m_vavo[index] = value;
}

void CGPS::StoreVAVOFlag(bool flag)
{
  std::lock_guard lock(m_csPosition);
  m_bVAVOFlag = flag;
}

CSlopeSensor* CGPS::BuiltInSlopeSensor(SlopeSensorAxis axis) const
{
  if (!m_bRazorivMode.load())
    return nullptr;
  // The first two of the blade-sensor system's sensors: the main-slope one, then the cross-slope.
  if (axis == SLOPE_AXIS_MAIN)
    return m_bladeSlopeSensors[0].get();
  if (axis == SLOPE_AXIS_CROSS)
    return m_bladeSlopeSensors[1].get();
  return nullptr;
}

void CGPS::StoreAntennaPitch(double pitch)
{
  std::lock_guard lock(m_csPosition);
  m_dAntennaPitch = pitch;
}

void CGPS::GetDualAntennaCalcs(double& rawHeading, double& rawPitch, double& calcHeading, double& calcPitch,
                               double& calcRoll, int& iterations)
{
  const geo_vector vector = DualAntennaVector();
  rawHeading = geo_vector_direction(vector);
  rawPitch = geo_vector_gradient(vector);
  calcHeading = AntennaOrientation();
  const double pitch = AntennaPitch();
  CSlopeSensor* sensor = m_pDualSlopeSensor.get();
  if (sensor && sensor->Axis() != SLOPE_AXIS_MAIN)
    calcRoll = pitch;
  else
    calcPitch = pitch;
  iterations = m_nConvergenceIterations.load();
}

void CGPS::StoreSkyCounts(const int (&used)[6], const int (&tracked)[6])
{
  std::lock_guard lock(m_csPosition);
  m_nGPSSVs = used[0];
  m_nGLOSVs = used[1];
  m_nGalileoSVs = used[2];
  m_nSBASSVs = used[3];
  m_nQZSSSVs = used[4];
  m_nBeidouSVs = used[5];
  m_nSVs = used[0] + used[1] + used[2] + used[3] + used[4] + used[5];
  for (std::size_t i = 0; i < std::size(m_trackCounts); ++i)
    m_trackCounts[i] = tracked[i];
}

void CGPS::StoreAlmanac(const gps_Almanac& almanac)
{
  std::lock_guard lock(m_csPosition);
  m_almanac = almanac;
}

void CGPS::SetUTCReceived(bool received)
{
  std::lock_guard lock(m_csPosition);
  m_bUTCReceived = received;
}

bool CGPS::UTCReceived() const
{
  std::lock_guard lock(m_csPosition);
  return m_bUTCReceived;
}

void CGPS::ClearFixWords()
{
  std::lock_guard lock(m_csPosition);
  m_wFix = 0;
  m_wFixAtPosition = 0;
}

void CGPS::AttachAuxiliary(CGPS* auxiliary)
{
  // One made from the record is replaced as SetAuxiliaryGPS replaces it.
  if (m_bOwnsAuxiliary && m_pAuxiliaryGPS) {
    if (m_pAuxiliaryGPS->GetCommsState() != COMMS_DISCONNECTED)
      m_pAuxiliaryGPS->CloseComms();
    delete m_pAuxiliaryGPS;
  }
  m_pAuxiliaryGPS = auxiliary;
  m_bOwnsAuxiliary = false;
  m_bForwardsFix = false;
}
