// The receiver's settings in the machine file: its "PositionSensor" record with its link, radio
// and antennas, the blade-sensor system's record, and two values of the implement and
// propulsion records; reading them reports whether the link must be reconfigured.
#include "dovrel/gnss/GPS.h"

#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"

#include <utility>
#include <algorithm>

namespace {

bool SameAntennaRecord(const XMLGNSSAntenna& a, const XMLGNSSAntenna& b)
{
  return a == b;
}

const XMLOffset3D* FindEntry(const std::vector<XMLOffset3D>& entries, const CString& name)
{
  for (const XMLOffset3D& e : entries)
    if (e.Name == name)
      return &e;
  return nullptr;
}

int ClampValve(int v)
{
  return v > 1000 ? 0 : v;
}

} // namespace

void CGPS::UpdateParametersFromXML(CXMLMachineFile& file, bool& changed)
{
  changed = false;
  XMLGPS record;
  record.Name = m_strName;
  record.Type.Empty();
  file.ExtractRecord(record);

  // The link: a changed kind of link is closed before the link object is replaced. A receiver
  // without a link of its own shares its primary's and leaves it alone.
  if (!m_bNotConnectable) {
    if (m_pComms && record.Comms.ConnectionType.Left(m_pComms->Identifier().GetLength()) != m_pComms->Identifier())
      CloseComms();
    CCommsAbstractionLayer* comms = m_pComms;
    CCommsAbstractionLayer::ChangeCommsObject(record.Comms, &comms, changed);
    if (comms != m_pComms)
      m_pComms = comms;
  }
  m_strMountedOn = record.MountedOn;
  SetMountPosition(static_cast<int>(SensorMountPointFromIdentifier(record.MountedOn)));

  // The radio: a radio whose record changed in the file is replaced by the one the file names;
  // a change of its rate, format or port asks for the link to be reconfigured.
  if (!m_pRadio || !(m_radioRecord == record.Radio)) {
    if (m_pRadio && (m_radioRecord.BaudRate != record.Radio.BaudRate ||
                     m_radioRecord.CorrectionType != record.Radio.CorrectionType ||
                     m_radioRecord.ComPortNum != record.Radio.ComPortNum))
      changed = true;
    CGNSSRadio* radio = CRadioFactory::Instance()->CreateRadio(&file, m_strName, CString());
    std::lock_guard lock(m_csRadio);
    delete m_pRadio;
    m_pRadio = radio;
  }
  m_bRadioRecordTaken = true;

  // The antennas the file names are made aside and put in place under the antenna lock (the
  // receiver's or the simulator's thread may be reading the old ones); the old ones go after.
  CAntennaFactory* antennas = CAntennaFactory::Instance();
  CGNSSAntenna* primary = m_pPrimaryAntenna;
  CGNSSAntenna* second = m_pSecondAntenna;
  std::unique_ptr<CGNSSAntenna> oldPrimary, oldSecond;
  if (m_primaryAntennaRecord.Name.IsEmpty() || !SameAntennaRecord(m_primaryAntennaRecord, record.Antenna) ||
      !primary) {
    oldPrimary.reset(primary);
    primary = antennas->CreateAntenna(record.Antenna);
    if (!primary)
      primary = antennas->CreateAntenna(antennas->DefaultIdentifier());
  }
  if (record.SecondAntenna.Name.IsEmpty()) {
    if (record.MountedOn != L"Implement Left and Right") {
      if (second) {
        oldSecond.reset(std::exchange(second, nullptr));
        changed = true;
      }
    } else if (!m_secondAntennaRecord.Name.IsEmpty()) {
      oldSecond.reset(second);
      second = antennas->CreateAntenna(antennas->DefaultIdentifier());
    } else if (!second) {
      second = antennas->CreateAntenna(antennas->DefaultIdentifier());
      changed = true;
    }
  } else if (!SameAntennaRecord(m_secondAntennaRecord, record.SecondAntenna) || !second) {
    oldSecond.reset(second);
    second = antennas->CreateAntenna(record.SecondAntenna);
  }
  const bool dualBody = (primary && primary->IsDualAntenna()) || record.MountedOn == L"Body Front and Rear";
  {
    std::lock_guard lock(m_csAntenna);
    m_pPrimaryAntenna = primary;
    m_pSecondAntenna = second;
    if (dualBody && primary)
      primary->SetEbriskOffsets(record.Antenna.EbriskOrientationOffset, record.Antenna.EbriskPitchOffset);
  }
  oldPrimary.reset();
  oldSecond.reset();
  if (dualBody) {
    m_pDualSlopeSensor->SetAxis(static_cast<SlopeSensorAxis>(0));
    m_pDualSlopeSensor->OverrideCanSetSlope(false);
  }

  m_radioRecord = record.Radio;
  m_primaryAntennaRecord = record.Antenna;
  m_secondAntennaRecord = record.SecondAntenna;
  m_dMaxRovingHRMS = record.MaxRovingHRMS;
  m_dMaxRovingVRMS = record.MaxRovingVRMS;
  m_dMaxStaticHRMS = record.MaxStaticHRMS;
  m_dMaxStaticVRMS = record.MaxStaticVRMS;
  m_dMaxControlHRMS = record.MaxControlHRMS;
  m_dMaxControlVRMS = record.MaxControlVRMS;
  m_nAcceptablePrecision = record.AcceptablePrecision;
  m_nReqStaticCount = record.ReqStaticMeasurementCount;
  m_nReqControlCount = record.ReqControlMeasurementCount;
  m_bRoverCoopTracking = record.RoverCoopTracking;
  m_bRoverMultipath = record.RoverMultipath;
  m_bRoverGlonass = record.RoverGlonass;
  m_bRoverBeidou = record.RoverBeidou;
  m_bRoverGalileo = record.RoverGalileo;
  m_bRoverQZSS = record.RoverQZSS;
  m_strReferenceStationManufacturer = record.ReferenceStationManufacturer;
  m_strTervascBasePin = record.BTTervascBasePin;
  SetElevationOffset(record.ElevationOffset);
  if (Connected() && record.ElevationMask != m_nElevationMask.load())
    SetPosElevationMask(record.ElevationMask);
  else
    m_nElevationMask.store(record.ElevationMask);
  m_bRazorivMode = record.RazorivMode;
  m_nOstrevelPort = record.OstrevelPort;
  m_dDualSlopeOffset = record.DualSlopeOffset;

  ReadImplementVector(file, record);
  if (m_pPrimaryAntenna && m_pPrimaryAntenna->IsDualAntenna()) {
    std::lock_guard lock(m_csPosition);
    m_dualAntennaVector = {0.0, -0.32, 0.0};
  }
  XMLPropulsion propulsion;
  if (file.ExtractRecord(propulsion))
    m_dTrackLength = propulsion.TrackLength;
  ReadRazoriv(file);
}

void CGPS::ReadImplementVector(CXMLMachineFile& file, const XMLGPS& record)
{
  XMLImplement implement;
  implement.Name = record.MountedOn;
  bool underMount = file.ExtractRecord(implement);
  if (!underMount) {
    implement = XMLImplement{};
    implement.Name.Empty();
    if (!file.ExtractRecord(implement))
      return;
  }
  const std::vector<XMLOffset3D>& entries = implement.PointsOfInterest;
  if (entries.size() >= 2 && m_pSecondAntenna) {
    const XMLOffset3D* first = FindEntry(entries, record.Antenna.Name);
    if (!first && record.MountedOn == L"Body Front and Rear")
      first = FindEntry(entries, L"Body");
    const XMLOffset3D* second = FindEntry(entries, record.SecondAntenna.Name);
    if (first && second) {
      geo_vector v{second->Right - first->Right, second->Ahead - first->Ahead, second->Above - first->Above};
      if (underMount && !m_bMastlessMode)
        v.x += implement.Width;
      SetDualAntennaVector(v);
    }
  }
  if (Connected())
    SendOn(0x15E, {implement.Width});
  m_dImplementWidth = implement.Width;
  if (const XMLOffset3D* apc = FindEntry(entries, record.Antenna.Name))
    m_apcToBladeCorner = {apc->Right, apc->Ahead, apc->Above};
}

void CGPS::ReadRazoriv(CXMLMachineFile& file)
{
  XMLRazoriv r;
  file.ExtractRecord(r);
  m_dIMUTrackDistance = r.IMUTrackDistance;
  m_valveGains[0] = ClampValve(r.ElevationValveRaiseGain);
  m_valveGains[1] = ClampValve(r.ElevationValveLowerGain);
  m_valveGains[2] = ClampValve(r.SlopeValveGain);
  m_valveOffsets[0] = ClampValve(r.ElevationValveRaiseOffset);
  m_valveOffsets[1] = ClampValve(r.ElevationValveLowerOffset);
  m_valveOffsets[2] = ClampValve(r.SlopeValveLowerOffset);
  m_valveOffsets[3] = ClampValve(r.SlopeValveRaiseOffset);
  m_nValveType = r.ValveType;
  m_nBladeType = (r.BladeType % 2 != 0) ? 1 : 2;
  m_nBodyIMUOrientation = r.BodyIMUOrientation;
  m_nIMUOrientation = r.IMUOrientation;
  m_razorivPoints = r.PointsOfInterest;
  const double offsets[7] = {r.BodyCrossSlopeOffset, r.BodyMainSlopeOffset, r.BodyYawOffset, r.FrameCrossSlopeOffset,
                             r.FrameMainSlopeOffset, r.FrameYawOffset,      r.YawOffset};
  std::copy(std::begin(offsets), std::end(offsets), m_razorivOffsets);
  m_dCrossSlopeOffset = std::clamp(r.CrossSlopeOffset, -1.0, 1.0);
  m_dMainSlopeOffset = std::clamp(r.MainSlopeOffset, -1.0, 1.0);
  if (!r.HeadingCalibration1.IsEmpty() && !r.HeadingCalibration2.IsEmpty() && !r.HeadingCalibration3.IsEmpty())
    m_headingCalibration = {r.HeadingCalibration1, r.HeadingCalibration2, r.HeadingCalibration3};
  m_bThreeIMU = r.Use3IMU;
  m_dBladeMinEdge = r.BladeMinEdgeDistance;
  m_dBladeMaxEdge = r.BladeMaxEdgeDistance;
  std::copy(r.MaxBladeOffset.begin(), r.MaxBladeOffset.end(), m_maxBladeOffsets);
  m_dWorkingWindow = r.WorkingWindow;
  m_elevationFOPDT = r.ElevationFOPDT;
  m_slopeFOPDT = r.SlopeFOPDT;
  if (m_bRazorivMode.load())
    EnableRazoriv();
}

void CGPS::BuildXML(CXMLMachineFile& file)
{
  if (IsWrapped())
    return;
  XMLGPS record;
  record.Type = Identifier();
  record.Name = m_strName;
  record.MountedOn = m_strMountedOn;
  if (m_pComms)
    record.Comms = m_pComms->GetParameters();
  if (m_pAuxiliaryGPS && m_pAuxiliaryGPS->Comms())
    record.AuxComms = m_pAuxiliaryGPS->Comms()->GetParameters();
  XMLGNSSAntenna primary = m_primaryAntennaRecord;
  if (m_pPrimaryAntenna && m_pPrimaryAntenna->Identifier() != CAntennaHalvexEbriskInLine::StaticIdentifier())
    m_pPrimaryAntenna->SetEbriskOffsets(0.0, 0.0);
  if (m_pPrimaryAntenna) {
    primary.EbriskOrientationOffset = m_pPrimaryAntenna->EbriskOrientationOffset();
    primary.EbriskPitchOffset = m_pPrimaryAntenna->EbriskPitchOffset();
  }
  m_primaryAntennaRecord = primary;
  record.Radio = m_radioRecord;
  record.Antenna = primary;
  record.SecondAntenna = m_secondAntennaRecord;
  record.MaxRovingHRMS = m_dMaxRovingHRMS;
  record.MaxRovingVRMS = m_dMaxRovingVRMS;
  record.MaxStaticHRMS = m_dMaxStaticHRMS;
  record.MaxStaticVRMS = m_dMaxStaticVRMS;
  record.MaxControlHRMS = m_dMaxControlHRMS;
  record.MaxControlVRMS = m_dMaxControlVRMS;
  record.AcceptablePrecision = m_nAcceptablePrecision;
  record.RoverCoopTracking = m_bRoverCoopTracking;
  record.RoverMultipath = m_bRoverMultipath;
  record.RoverGlonass = m_bRoverGlonass;
  record.RoverBeidou = m_bRoverBeidou;
  record.RoverGalileo = m_bRoverGalileo;
  record.RoverQZSS = m_bRoverQZSS;
  record.ReferenceStationManufacturer = m_strReferenceStationManufacturer;
  record.BTTervascBasePin = m_strTervascBasePin;
  record.ReqStaticMeasurementCount = m_nReqStaticCount;
  record.ReqControlMeasurementCount = m_nReqControlCount;
  record.Flags = 0;
  record.ElevationOffset = AdditionalElevationOffset();
  record.ElevationMask = m_nElevationMask.load();
  record.RazorivMode = m_bRazorivMode;
  record.OstrevelPort = m_nOstrevelPort;
  record.DualSlopeOffset = m_dDualSlopeOffset;
  if (!file.ModifyRecord(record, 0)) {
    XMLGPS match;
    match.Name = record.Name;
    match.Type = record.Type;
    while (file.RemoveRecord(match, 0)) {
    }
    file.CreateRecord(record);
  }
  WriteRazoriv(file);
}

void CGPS::WriteRazoriv(CXMLMachineFile& file)
{
  XMLRazoriv r;
  if (!m_bRazorivMode) {
    XMLRazoriv existing;
    if (!file.ExtractRecord(existing))
      return;
  }
  r.IMUTrackDistance = m_dIMUTrackDistance;
  r.ElevationValveRaiseGain = m_valveGains[0];
  r.ElevationValveLowerGain = m_valveGains[1];
  r.SlopeValveGain = m_valveGains[2];
  r.ElevationValveRaiseOffset = m_valveOffsets[0];
  r.ElevationValveLowerOffset = m_valveOffsets[1];
  r.SlopeValveLowerOffset = m_valveOffsets[2];
  r.SlopeValveRaiseOffset = m_valveOffsets[3];
  r.ValveType = m_nValveType;
  r.BladeType = m_nBladeType;
  r.BodyIMUOrientation = m_nBodyIMUOrientation;
  r.IMUOrientation = m_nIMUOrientation;
  r.PointsOfInterest = m_razorivPoints;
  r.BodyCrossSlopeOffset = m_razorivOffsets[0];
  r.BodyMainSlopeOffset = m_razorivOffsets[1];
  r.BodyYawOffset = m_razorivOffsets[2];
  r.FrameCrossSlopeOffset = m_razorivOffsets[3];
  r.FrameMainSlopeOffset = m_razorivOffsets[4];
  r.FrameYawOffset = m_razorivOffsets[5];
  r.YawOffset = m_razorivOffsets[6];
  r.CrossSlopeOffset = m_dCrossSlopeOffset;
  r.MainSlopeOffset = m_dMainSlopeOffset;
  if (m_headingCalibration.size() == 3) {
    r.HeadingCalibration1 = m_headingCalibration[0];
    r.HeadingCalibration2 = m_headingCalibration[1];
    r.HeadingCalibration3 = m_headingCalibration[2];
  }
  r.Use3IMU = m_bThreeIMU;
  r.BladeMinEdgeDistance = m_dBladeMinEdge;
  r.BladeMaxEdgeDistance = m_dBladeMaxEdge;
  std::copy(std::begin(m_maxBladeOffsets), std::end(m_maxBladeOffsets), r.MaxBladeOffset.begin());
  r.WorkingWindow = m_dWorkingWindow;
  r.ElevationFOPDT = m_elevationFOPDT;
  r.SlopeFOPDT = m_slopeFOPDT;
  if (!file.ModifyRecord(r, 0)) {
    while (file.RemoveRecord(r, 0)) {
    }
    file.CreateRecord(r);
  }
}
