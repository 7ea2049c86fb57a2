// The dual paver's two calibration commands: the sheet preset from the screed's sensor offsets,
// its width and the track model's legs, its pages made by the Setup virtuals, and on OK the
// results back to the screed and the tracks and the file saved; the dual-machine dialog's
// results to the screed.
#include "rigvane/pavers/DualPaverCalibration.h"

#include "dovrel/implement/Screed.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/calibration/CalibrateDualMachineDlg.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "zentha/GeoTypes.h"

#include <array>

namespace dual_paver_calibration {
namespace {

constexpr const wchar_t* kGuntertZimmerman = L"Guntert and Zimmerman";

// The tracks in the sheet's order: 1 and 3 on the left, 2 and 4 on the right; a two-track
// machine has the first two.
constexpr std::array<const wchar_t*, 4> kFourTrackLegs = {C4Track::kFrontLeftLeg, C4Track::kFrontRightLeg,
                                                          C4Track::kRearLeftLeg, C4Track::kRearRightLeg};
constexpr std::array<const wchar_t*, 2> kTwoTrackLegs = {C2Track::kLeftLeg, C2Track::kRightLeg};

// The legs of a track model are read from its offset records: the records given set their legs
// and leave the others as they are.
struct LegsOf : CPropulsion {
  static void Set(CPropulsion& propulsion, const std::vector<XMLOffset2D>& legs)
  {
    (propulsion.*(&LegsOf::ExtractOffsetData))(legs);
  }
};

legs::LegOffset FourTrackLeg(const C4Track& track, int index)
{
  switch (index) {
  case 0:
    return track.FrontLeftLeg();
  case 1:
    return track.FrontRightLeg();
  case 2:
    return track.RearLeftLeg();
  default:
    return track.RearRightLeg();
  }
}

// The model's track pairs in the sheet's order.
std::vector<legs::LegOffset> TrackPairs(const C2Track* two, const C4Track* four)
{
  std::vector<legs::LegOffset> pairs;
  if (four)
    for (int i = 0; i < 4; ++i)
      pairs.push_back(FourTrackLeg(*four, i));
  else if (two)
    pairs = {two->LeftLeg(), two->RightLeg()};
  return pairs;
}

} // namespace
} // namespace dual_paver_calibration

using namespace dual_paver_calibration;

void CDualPaver::DualCalibrationDeleter::operator()(DualCalibration* calibration) const
{
  delete calibration;
}

CImplementCalibrateWizard* CDualPaver::DualCalibrateWizard() const
{
  return m_dualCal ? m_dualCal->Sheet() : nullptr;
}

bool CDualPaver::DualCalibrationOffered(bool totalStation)
{
  if (totalStation)
    return m_primaryLPS && m_secondaryLPS;
  // The machine's placeholder sensor stands in for a sensor the paver does not have.
  CPositionSensor* primary = PrimarySensor();
  return primary && primary != static_cast<CPositionSensor*>(m_noPositionSensor) && HasSecondarySensor();
}

CWnd* CDualPaver::OpenDualCalibration(bool totalStation, CWnd*)
{
  // The sheet of the other command, or of an earlier one that never ended, goes with its pages.
  m_dualCal.reset();
  if (!DualCalibrationOffered(totalStation))
    return nullptr;
  m_dualCal.reset(new DualCalibration);
  CImplementCalibrateWizard* sheet = nullptr;
  if (totalStation) {
    const int mode = ScreedRearIsAlwaysPerpendicular() ? implcal_RearPerpendicular : implcal_TwoEdges;
    m_dualCal->m_dualCalTSWizard = std::make_unique<CImplementCalibrateTSWizard>(mode);
    sheet = m_dualCal->m_dualCalTSWizard.get();
  } else {
    m_dualCal->m_dualCalWizard = std::make_unique<CImplementCalibrateWizard>(implcal_TwoEdges);
    sheet = m_dualCal->m_dualCalWizard.get();
    sheet->m_sensor1 = PrimarySensor();
    sheet->m_sensor2 = m_secondarySensor;
    sheet->m_defaultHeading = Bearing();
  }
  sheet->SetWizardMode();
  sheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet->m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);

  // The sheet is preset from the screed's width and offsets, which the event thread changes with
  // the table's extensions: they are read between two of its passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (m_screed && !totalStation)
    sheet->m_width = m_screed->Width();
  if (m_screed) {
    ImplementOffsets& first = sheet->m_offsets[implcal_LeftSensor];
    ImplementOffsets& second = sheet->m_offsets[implcal_RightSensor];
    m_screed->GetDualCalibrationOffsets(first.above, first.ahead, first.right, second.above, second.ahead,
                                        second.right);
  }
  const std::vector<legs::LegOffset> pairs = TrackPairs(m_twoTrack, m_fourTrack);
  for (size_t i = 0; i < pairs.size(); ++i) {
    ImplementOffsets& track = sheet->m_offsets[implcal_Track1Offset + static_cast<int>(i)];
    track.ahead = pairs[i].ahead;
    track.right = pairs[i].right;
  }
  pass.Unlock();

  if (totalStation)
    SetupDualCalibrateTSWizard(nullptr);
  else
    SetupDualCalibrateWizard(nullptr);
  return sheet;
}

void CDualPaver::EndDualCalibration(int result)
{
  std::unique_ptr<DualCalibration, DualCalibrationDeleter> calibration = std::move(m_dualCal);
  CImplementCalibrateWizard* sheet = calibration ? calibration->Sheet() : nullptr;
  // A sheet run modally ends its Finish with ID_WIZFINISH: the command's OK.
  if (!sheet || (result != IDOK && result != ID_WIZFINISH))
    return;
  // The event passes read the screed's offsets and the legs: the results go in between two of
  // them, and the file is saved from what they then hold.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (m_screed) {
    // The width first: the sheet measured the offsets from the edges of the screed as wide as
    // it measured it, and a screed with extensions keeps its sensors' offsets from its middle,
    // which a later width would move them by. A sheet that measured no edge has no width of its
    // own (the station sheet starts without one): the screed keeps its width rather than taking
    // the unset marker.
    if (sheet->m_width != GEO_UNSET)
      m_screed->SetWidth(sheet->m_width);
    const ImplementOffsets& first = sheet->m_offsets[implcal_LeftSensor];
    const ImplementOffsets& second = sheet->m_offsets[implcal_RightSensor];
    m_screed->DualCalibrationComplete(first.above, first.ahead, first.right, second.above, second.ahead,
                                      second.right);
  }
  CPropulsion* tracks = m_fourTrack ? static_cast<CPropulsion*>(m_fourTrack) : m_twoTrack;
  const size_t count = m_fourTrack ? kFourTrackLegs.size() : kTwoTrackLegs.size();
  std::vector<XMLOffset2D> measured;
  for (size_t i = 0; tracks && i < count; ++i) {
    const ImplementOffsets& pair = sheet->m_offsets[implcal_Track1Offset + static_cast<int>(i)];
    // An unmeasured track keeps the model's pair.
    if (pair.ahead == GEO_UNSET)
      continue;
    measured.push_back(
        XMLOffset2D{m_fourTrack ? kFourTrackLegs[i] : kTwoTrackLegs[i], pair.ahead, pair.right});
  }
  if (tracks && !measured.empty())
    LegsOf::Set(*tracks, measured);
  SaveXML(true);
}

bool CDualPaver::CollectTotalStations(std::vector<CTotalStation*>& stations)
{
  stations.clear();
  if (IsTervasc(PositionInput())) {
    for (const auto& [name, station] : m_lpsByName)
      if (station)
        stations.push_back(station);
  } else {
    for (CTotalStation* station : {m_leftTS, m_rightTS})
      if (station)
        stations.push_back(station);
    for (CTotalStation* station : {m_leftStandbyTS, m_rightStandbyTS})
      if (station && station->InUse())
        stations.push_back(station);
  }
  return !stations.empty();
}

void CDualPaver::DualCalibrationComplete(CCalibrateDualMachineDlg* dialog)
{
  if (!dialog || !m_screed)
    return;
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_screed->DualCalibrationComplete(dialog->m_leftAbove, dialog->m_leftAlong, dialog->m_leftAcross,
                                    dialog->m_rightAbove, dialog->m_rightAlong, dialog->m_rightAcross);
  if (ControlType() == kGuntertZimmerman && m_fourTrack)
    // Tracks 3 and 4 (the rear pair) are the elevation points, tracks 1 and 2 the other edges.
    m_screed->SetOverrideFrontRear(m_fourTrack->RearLeftLeg().ahead, m_fourTrack->RearRightLeg().ahead,
                                   m_fourTrack->FrontLeftLeg().ahead, m_fourTrack->FrontRightLeg().ahead);
}

// ---- The pages of the two sheets ----

DualCalibrationPictures CDualPaver::DualCalibrationPicturesFor(bool totalStation)
{
  const bool grey = IsGrey();
  const UINT gnssLeft = grey ? 13069 : 13066, gnssRight = grey ? 13073 : 13070;
  const UINT stationLeft = grey ? 13061 : 13058, stationRight = grey ? 13065 : 13062;
  DualCalibrationPictures pictures;
  if (m_fourTrack)
    pictures.tracks = grey ? 13056 : 13055;
  else
    pictures.tracks = grey ? 13052 : 13051;
  if (SensorInputIsTSPlusGPS()) {
    const bool stationOnLeft = m_sensorMount == SMP_IMPLEMENT_LEFT;
    pictures.left = stationOnLeft ? stationLeft : gnssLeft;
    pictures.right = stationOnLeft ? gnssRight : stationRight;
  } else if (SensorFamily() == CTotalStation::StaticIdentifier() || totalStation) {
    pictures.left = stationLeft;
    pictures.right = stationRight;
  } else {
    pictures.left = gnssLeft;
    pictures.right = gnssRight;
  }
  if (totalStation)
    pictures.heading = pictures.left;
  else
    pictures.heading =
        m_secondarySensor && m_secondarySensor->IsHeadingOnly() && m_sensorMount == SMP_IMPLEMENT_LEFT
            ? pictures.left
            : pictures.right;
  return pictures;
}

void CDualPaver::SetupDualCalibrateWizard(CWnd*)
{
  if (!m_dualCal || !m_dualCal->m_dualCalWizard)
    return;
  DualCalibration& cal = *m_dualCal;
  using Point = DualCalibration::Point;
  const DualCalibrationPictures pictures = DualCalibrationPicturesFor(false);
  cal.AddIntro();
  cal.AddTracks(Point::Typed, m_fourTrack ? 4 : 2, pictures.tracks);
  cal.AddPoint(Point::Typed, implpoint_LeftEdge, implcal_LeftEdge, pictures.left, false, true);
  cal.AddPoint(Point::Typed, implpoint_RightEdge, implcal_RightEdge, pictures.right, false, true);
  cal.AddPoint(Point::Heading, implpoint_HeadingReference2, implcal_HeadingReference, pictures.heading, true,
               true);
  cal.AddTrackResults(pictures.tracks, m_fourTrack != nullptr);
  cal.AddSideResults();
}

void CDualPaver::SetupDualCalibrateTSWizard(CWnd*)
{
  if (!m_dualCal || !m_dualCal->m_dualCalTSWizard)
    return;
  const DualCalibrationPictures pictures = DualCalibrationPicturesFor(true);
  AddStationSheetPages(pictures);
}

void CDualPaver::AddStationSheetPages(const DualCalibrationPictures& pictures)
{
  DualCalibration& cal = *m_dualCal;
  using Point = DualCalibration::Point;
  std::vector<CTotalStation*> stations;
  CollectTotalStations(stations);
  cal.AddChooseStation(stations, m_primaryLPSName, IsTervasc(PositionInput()));
  cal.AddTracks(Point::Station, m_fourTrack ? 4 : 2, pictures.tracks);
  cal.AddStationEdge(cal.m_leftEdgeTSPage, implpoint_LeftEdge, implcal_LeftEdge, pictures.left);
  cal.AddStationEdge(cal.m_rightEdgeTSPage, implpoint_RightEdge, implcal_RightEdge, pictures.right);
  cal.AddReadSensors(pictures.left, pictures.right);
  if (!ScreedRearIsAlwaysPerpendicular())
    cal.AddPoint(Point::Station, implpoint_HeadingReference2, implcal_HeadingReference, pictures.left, true,
                 true);
  cal.AddTrackResults(pictures.tracks, m_fourTrack != nullptr);
  cal.AddSideResults();
}
