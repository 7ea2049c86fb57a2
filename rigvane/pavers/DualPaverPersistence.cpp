// The dual paver's machine-file records: what it writes (BuildXML) and what it reads back and
// derives from the file when it changed (UpdateParametersFromXML).
//
// What BuildXML writes of the paver record (the screed list and current screed, the inserter
// settings, the three slope-sensor names) and of the Tervasc record (the names, rates and
// tolerances) is read back here, so that the first save after a restart writes the user's
// values again instead of empty ones. The standby flags stay as the construction set them.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/Sync.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The four-track's legs numbered as the track layout numbers them: 1 front right, 2 front left,
// 3 rear right, 4 rear left (the order of their records).
C4Track::Leg LegByNumber(const C4Track& track, int number)
{
  switch (number) {
  case 1:
    return track.FrontRightLeg();
  case 2:
    return track.FrontLeftLeg();
  case 3:
    return track.RearRightLeg();
  default:
    return track.RearLeftLeg();
  }
}

const wchar_t* LegName(int number)
{
  switch (number) {
  case 1:
    return C4Track::kFrontRightLeg;
  case 2:
    return C4Track::kFrontLeftLeg;
  case 3:
    return C4Track::kRearRightLeg;
  default:
    return C4Track::kRearLeftLeg;
  }
}

bool Unset(double value) { return value == GEO_UNSET; }

} // namespace

// ---- Sensor baseline ----

double CDualPaver::SensorBaselineAngle(double r1, double a1, double r2, double a2, double width, bool headingOnlyOnRight)
{
  double angle = kPi / 2.0;
  if (r1 != r2) {
    angle = std::atan((width + a1 - a2) / (r1 - r2));
    if (angle <= 0.0)
      angle += kPi;
  }
  if (headingOnlyOnRight)
    angle = geo_normalised_bearing(angle + kPi);
  return angle;
}

// ---- BuildXML ----

void CDualPaver::BuildXML(CXMLMachineFile& file)
{
  // The machine's records are rewritten where they stand, so the paver's, created after them on
  // a first save, keep their place on every later save.
  CMachine::BuildXML(file);
  BuildPaverRecords(file);
}

void CDualPaver::BuildPaverRecords(CXMLMachineFile& file)
{
  for (const XMLTotalStation& record : m_otherTotalStations)
    file.ModifyRecord(record, true, 0);
  // A standby station in the machine's sensor list (its record exists and it is in use) is
  // written with the list; one whose record exists but is not in use writes its own, so that its
  // settings are kept. A standby station the file never held writes nothing.
  const bool recorded[2] = {m_leftStandbyRecorded, m_rightStandbyRecorded};
  CTotalStation* const standbys[2] = {m_leftStandbyTS, m_rightStandbyTS};
  for (int i = 0; i < 2; ++i)
    if (standbys[i] && recorded[i] && !standbys[i]->InUse())
      standbys[i]->BuildXML(file);

  XMLPaver paver;
  if (m_leftTS)
    paver.MainPrimaryActive = !IsStandby(m_leftTS);
  if (m_rightTS)
    paver.SecondaryPrimaryActive = !IsStandby(m_rightTS);
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    const SensorMountPoint mount = sensor->MountPoint();
    if (mount == SMP_BODY_LEFT || mount == SMP_IMPLEMENT_LEFT)
      paver.LeftThicknessOffset = sensor->ThicknessOffset();
    else if (mount == SMP_BODY_RIGHT || mount == SMP_IMPLEMENT_RIGHT)
      paver.RightThicknessOffset = sensor->ThicknessOffset();
  }
  paver.CrossSlopeSensor = m_crossSlopeSensorName;
  paver.LeftMainSlopeSensor = m_leftMainSlopeSensorName;
  paver.RightMainSlopeSensor = m_rightMainSlopeSensorName;
  if (auto* controller = dynamic_cast<CControlInterface*>(m_2DElevationControl))
    paver.Source2D = controller->Identifier();
  if (m_primaryGPS && m_secondaryGPS && m_primaryGPS->Comms() && m_primaryGPS->Comms()->GetCommsType() == SerialCable)
    paver.RightElevationOffset = m_secondaryGPS->AdditionalElevationOffset();
  paver.CurrentScreed = m_currentScreedName;
  for (const auto& [name, screed] : m_screeds) {
    XMLPaverScreed entry;
    entry.Name = screed.name;
    entry.Width = screed.width;
    entry.LeftWidth = screed.leftWidth;
    paver.Screeds[name] = entry;
  }
  if (m_screed) {
    double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
    if (m_screed->GetSonicOffsets(leftAhead, leftRight, rightAhead, rightRight)) {
      paver.LeftSonicOffset.Ahead = leftAhead;
      paver.LeftSonicOffset.Right = leftRight;
      paver.RightSonicOffset.Ahead = rightAhead;
      paver.RightSonicOffset.Right = rightRight;
    }
  }
  double* offsets[6] = {&paver.InsertOffset0, &paver.InsertOffset1, &paver.InsertOffset2,
                        &paver.InsertOffset3, &paver.InsertOffset4, &paver.InsertOffset5};
  for (int i = 0; i < 6; ++i)
    *offsets[i] = m_insertOffsets[i];
  paver.InsertAlignment = m_insertAlignment;
  paver.InsertType = m_insertType;
  paver.InsertStart = m_insertStart;
  paver.InsertEnd = m_insertEnd;
  paver.InsertInterval = m_insertInterval;
  paver.UseInsertCSV = m_useInsertCSV;
  file.ModifyRecord(paver, true, 0);

  XMLTervascLPS tervasc;
  tervasc.PrimaryLPSName = m_primaryLPSName;
  tervasc.SecondaryLPSName = m_secondaryLPSName;
  tervasc.LeftLPSTransitionRate = m_leftLPSTransitionRate;
  tervasc.RightLPSTransitionRate = m_rightLPSTransitionRate;
  tervasc.LPSHorizontalTolerance = m_lpsHorizontalTolerance;
  tervasc.LPSElevationTolerance = m_lpsElevationTolerance;
  tervasc.LPSPrismSeparationTolerance = m_lpsPrismSeparationTolerance;
  tervasc.TransitionLPSElevation = m_transitionLPSElevation;
  file.ModifyRecord(tervasc, true, 0);
}

// ---- UpdateParametersFromXML ----

void CDualPaver::ReadPaverRecords(CXMLMachineFile& file)
{
  XMLPaver paver;
  if (file.ExtractRecord(paver, 0)) {
    m_source2D = paver.Source2D;
    m_crossSlopeSensorName = paver.CrossSlopeSensor;
    m_leftMainSlopeSensorName = paver.LeftMainSlopeSensor;
    m_rightMainSlopeSensorName = paver.RightMainSlopeSensor;
    const double offsets[6] = {paver.InsertOffset0, paver.InsertOffset1, paver.InsertOffset2,
                               paver.InsertOffset3, paver.InsertOffset4, paver.InsertOffset5};
    for (int i = 0; i < 6; ++i)
      m_insertOffsets[i] = offsets[i];
    m_insertAlignment = paver.InsertAlignment;
    m_insertType = paver.InsertType;
    m_insertStart = paver.InsertStart;
    m_insertEnd = paver.InsertEnd;
    m_insertInterval = paver.InsertInterval;
    m_useInsertCSV = paver.UseInsertCSV;
    {
      CSingleLock pass(&m_eventProcessingLock, TRUE);
      m_screeds.clear();
      for (const auto& [name, entry] : paver.Screeds)
        m_screeds[name] = DualPaverScreed{entry.Name, entry.Width, entry.LeftWidth};
    }
    if (!paver.CurrentScreed.IsEmpty() && !SetCurrentScreed(paver.CurrentScreed)) {
      // A current screed not in the list is still the user's choice: it is kept and written back.
      CSingleLock pass(&m_eventProcessingLock, TRUE);
      m_currentScreedName = paver.CurrentScreed;
    }
  }
  XMLTervascLPS tervasc;
  if (file.ExtractRecord(tervasc, 0)) {
    m_primaryLPSName = tervasc.PrimaryLPSName;
    m_secondaryLPSName = tervasc.SecondaryLPSName;
    if (m_sensorMount == SMP_IMPLEMENT_LEFT || m_sensorMount == SMP_IMPLEMENT_RIGHT)
      m_secondaryLPSName.Empty();
    m_leftLPSTransitionRate = tervasc.LeftLPSTransitionRate;
    m_rightLPSTransitionRate = tervasc.RightLPSTransitionRate;
    m_lpsHorizontalTolerance = tervasc.LPSHorizontalTolerance;
    m_lpsElevationTolerance = tervasc.LPSElevationTolerance;
    m_lpsPrismSeparationTolerance = tervasc.LPSPrismSeparationTolerance;
    m_transitionLPSElevation = tervasc.TransitionLPSElevation;
  }
}

void CDualPaver::SetPropulsionLegs(CXMLMachineFile& file, const std::vector<XMLOffset2D>& legs)
{
  // The propulsion reads its legs from a record: it is given a copy of its own record with the
  // new legs in a scratch file, and the user's file is left as it is.
  XMLPropulsion record;
  file.ExtractRecord(record, 0);
  record.Offsets = legs;
  CXMLMachineFile scratch;
  scratch.NewDocument();
  scratch.CreateHeader(XMLMachine{});
  scratch.CreateRecord(record);
  m_propulsion->UpdateParametersFromXML(scratch);
}

void CDualPaver::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Between two passes of the event thread, as the machine's own reading: its passes read the
  // sensor baseline, the screed's slope and override settings, the propulsion and the
  // controller's track layout set here, and write the screed's offsets read first.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CGeoPoint simulated;
  GetSimulatedSensorOffsetPoint(simulated);
  CMachine::UpdateParametersFromXML(file);
  ReadPaverRecords(file);

  const double width = m_screed ? m_screed->Width() : 0.0;
  if (m_screed) {
    double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
    m_screed->GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
    const bool headingOnlyOnRight = m_secondarySensor->IsHeadingOnly() && m_sensorMount == SMP_IMPLEMENT_RIGHT;
    m_twinBaselineAngle = SensorBaselineAngle(lR, lH, rR, rH, width, headingOnlyOnRight);
  }

  const CString& control = m_controlInterfaceName;
  if (control == L"Kordel" && SensorFamily() != kQuolvern) {
    if (m_fourTrack) {
      const double ahead[5] = {0.0, -0.05, 0.05, -0.05, 0.05};
      const double right[5] = {0.0, 0.75 * width, 0.75 * width, -0.75 * width, -0.75 * width};
      std::vector<XMLOffset2D> legs;
      for (int n = 1; n <= 4; ++n)
        legs.push_back(XMLOffset2D{LegName(n), ahead[n], right[n]});
      SetPropulsionLegs(file, legs);
    } else if (m_twoTrack) {
      SetPropulsionLegs(file, {XMLOffset2D{C2Track::kLeftLeg, 0.0, 3.0}, XMLOffset2D{C2Track::kRightLeg, 0.0, 3.0}});
    }
  }
  UpdateBodyDimension();

  if (m_fourTrack) {
    if (auto* wirtgen = dynamic_cast<CWirtgenVAra*>(m_paverController)) {
      // Tracks 1 to 4 of the controller are legs 3, 4, 1 and 2; tracks 2 and 4 stand the screed
      // width further ahead.
      const int legs[4] = {3, 4, 1, 2};
      for (int track = 1; track <= 4; ++track) {
        const C4Track::Leg leg = LegByNumber(*m_fourTrack, legs[track - 1]);
        const double ahead = leg.ahead + (track == 2 || track == 4 ? width : 0.0);
        wirtgen->SetTrackConfiguration(static_cast<WirtgenTrackOffset>(track), leg.right, ahead);
      }
      if (m_screed)
        m_screed->SetSlopeAuto(true);
    }
  }
  if (control == L"Navitronic" || control == L"NavitronicCAN" || control == L"Niveltronic3D") {
    m_propulsion->SetCrossTrackOnly(true);
    if (m_secondarySensor->IsHeadingOnly() && m_screed && m_screed->CrossSlopeSensor())
      m_screed->CrossSlopeSensor()->SetGPSMode();
  }
  if (control == L"Guntert and Zimmerman" && m_fourTrack && m_screed)
    m_screed->SetOverrideFrontRear(LegByNumber(*m_fourTrack, 3).right, LegByNumber(*m_fourTrack, 4).right,
                                   LegByNumber(*m_fourTrack, 1).right, LegByNumber(*m_fourTrack, 2).right);
  if (m_steeringControl && Unset(m_steeringControl->RadiusForwardPosition())) {
    if (m_fourTrack)
      m_steeringControl->SetRadiusForwardPosition(
          (LegByNumber(*m_fourTrack, 1).right + LegByNumber(*m_fourTrack, 3).right) / 2.0);
    else if (m_twoTrack)
      m_steeringControl->SetRadiusForwardPosition(std::fabs(m_twoTrack->LeftLeg().right));
  }
  if (control == L"Wirtgen SP") {
    m_propulsion->SetCrossTrackOnly(true);
    m_extendBeyondExtents = false;
  }
  if (m_primaryGPS) {
    const bool body = SensorMountPointOnBody(m_sensorMount);
    m_primaryGPS->SetMastlessMode(body);
    m_primaryGPS->SetDozerSystem(body ? 6 : 1);
  }
  CreateDrawingPolys();
  SetupMachineConfiguration();
}
