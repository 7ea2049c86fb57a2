/*
 * Keeps the settings, targets, position-quality values and last stored steering values of one
 * navigated point, and exchanges the settings with a machine file record. Setters and getters hold
 * the object's lock for their whole body and pass copies, so values stored by one call are read
 * back together. RMS, antenna and quality setters write into one details record, which
 * GetNavigationDetails hands out whole. Order matters in two places: the acceptable-quality flag
 * is read when the quality text is chosen, and choosing the road method wipes target and quality
 * values set before it.
 */
#include "dovrel/implement/NavigationData.h"

#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

namespace {

// Cuts a name to the record's limit, where the length constant counts the terminator: 34 leaves 33
// characters. A 40-character name keeps its first 33, and a name of exactly 33 passes unchanged.
CString FeatureName(const CString& name)
{
  const int most = CNavigationData::kFeatureNameLength - 1;
  return name.GetLength() > most ? name.Left(most) : name;
}

// Fix flags of the receiver's status word.
constexpr unsigned short kFixPosition = 0x02;
constexpr unsigned short kFixDifferential = 0x04;
// Tested before the differential flag, so a status with both, such as 0x0E, reads as initializing
// and not as DGPS.
constexpr unsigned short kFixCarrier = 0x08;
constexpr unsigned short kFixInitialized = 0x10;
// Only looked at together with the carrier flag; without that it does not change the text.
constexpr unsigned short kFixLaser = 0x20;

// The position-quality texts of the library's string table (all but the last two shared with the
// static GNSS observation).
enum : UINT {
  IDS_WAITING_FOR_CORRECTIONS = 15055,
  IDS_DGPS = 15245,
  IDS_INITIALIZED = 15307,
  IDS_INITIALIZED_PZ = 15308,
  IDS_INITIALIZING = 15310,
  IDS_INITIALIZING_PZ = 15311,
  IDS_WAITING_FOR_SATELLITES = 15610,
  IDS_WAITING_TO_INITIALIZE = 15315,
  IDS_AUTONOMOUS = 15316,
};

// Picks the text by the strongest fix, so the order of the tests decides. 0x1A (position, carrier,
// initialized) gives the initialized text and 0x3A its laser form; 0x06 gives DGPS. `acceptable`
// and `value` count only for a plain position fix: 0x02 gives autonomous when acceptable,
// otherwise value 9 waits to initialize and 10 waits for corrections.
UINT QualityTextId(unsigned short status, int value, bool acceptable)
{
  // Without a position the other flags are ignored, so 0x18 still waits for satellites.
  if (!(status & kFixPosition))
    return IDS_WAITING_FOR_SATELLITES;
  const bool laser = (status & kFixLaser) != 0;
  if (status & kFixCarrier) {
    if (status & kFixInitialized)
      return laser ? IDS_INITIALIZED_PZ : IDS_INITIALIZED;
    // The receiver status sheet's fix text shows "Initializing..." for every float fix; the
    // navigation record tells a laser-aided float fix apart, as it does a fixed one.
    return laser ? IDS_INITIALIZING_PZ : IDS_INITIALIZING;
  }
  if (status & kFixDifferential)
    return IDS_DGPS;
  if (acceptable)
    return IDS_AUTONOMOUS;
  return value < 10 ? IDS_WAITING_TO_INITIALIZE : IDS_WAITING_FOR_CORRECTIONS;
}

CString QualityText(unsigned short status, int value, bool acceptable)
{
  CString text;
  text.LoadString(QualityTextId(status, value, acceptable));
  return text;
}

} // namespace

CNavigationData::CNavigationData()
    : m_gradeRoad(std::make_unique<CGeoRoad>()), m_gradeIterator(std::make_unique<CGeoRoadIterator>()),
      m_stationingTarget(std::make_unique<CGeoRoadIterator>()),
      m_steeringTarget(std::make_unique<CGeoRoadIterator>())
{
  Reset();
  m_details.Clear();
  m_stake.Clear();
}

// Defined here because the unique_ptr members need the complete road types to delete them, and the
// header only forward-declares those types.
CNavigationData::~CNavigationData() = default;

void CNavigationData::BuildXML(CXMLMachineFile& file)
{
  XMLNavigation record;
  {
    // The lock covers just the copying: the settings in the record belong together, and the file
    // work below does not keep readers and setters waiting.
    CSingleLock lock(&m_lock, TRUE);
    record.Mode = m_targetMode;
    record.TargetStation = m_targetStation;
    record.SteeringEqualsStationing = m_steeringEqualsStationing;
    record.ElevationMode = m_elevationMode;
    record.FeatureVOffset = m_featureVOffset;
    record.UserdefinedGrade = m_userGrade;
    record.AddUserdefinedGradeToCL = m_userGradeAddedToCL;
    record.ExtendFeatureOffset = m_extendFeatureOffset;
    record.Feature.ApplysTo = CString();
    record.Feature.Name = m_extendFeature.name;
    record.Feature.Index = m_extendFeature.index;
    record.Feature.Side = m_extendFeature.side;
    record.Feature.Type = m_extendFeature.type;
  }
  if (!file.ModifyRecord(record, false, 0)) {
    // The loop ends when no record is left to remove, so the one created next does not stand
    // beside an old one.
    while (file.RemoveRecord(record, 0)) {
    }
    file.CreateRecord(record);
  }
}

void CNavigationData::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLNavigation record;
  // Leaves before the lock and before the first assignment, so a missing record cannot leave the
  // settings half replaced.
  if (!file.ExtractRecord(record, 0))
    return;
  CSingleLock lock(&m_lock, TRUE);
  m_targetMode = record.Mode;
  m_targetStation = record.TargetStation;
  m_steeringEqualsStationing = record.SteeringEqualsStationing;
  m_elevationMode = record.ElevationMode;
  m_featureVOffset = record.FeatureVOffset;
  m_userGrade = record.UserdefinedGrade;
  m_userGradeAddedToCL = record.AddUserdefinedGradeToCL;
  m_extendFeatureOffset = record.ExtendFeatureOffset;
  // A name from the file may be longer than the limit, so it is shortened here just as
  // SetExtendFeature does.
  m_extendFeature.name = FeatureName(record.Feature.Name);
  m_extendFeature.index = record.Feature.Index;
  m_extendFeature.side = record.Feature.Side;
  m_extendFeature.type = record.Feature.Type;
  // A grade read is a grade set: its road is built now, not left for the next setting.
  BuildGradeRoad();
}

void CNavigationData::Set(double station, double crossTrack, double value)
{
  CSingleLock lock(&m_lock, TRUE);
  m_station = station;
  m_crossTrack = crossTrack;
  m_value = value;
  m_stored = true;
}

void CNavigationData::Get(double& station, double& crossTrack, double& value, bool& stored)
{
  CSingleLock lock(&m_lock, TRUE);
  station = m_station;
  crossTrack = m_crossTrack;
  value = m_value;
  stored = m_stored;
}

// Clears only the caller store and the filled mark; the navigation settings, targets and details
// stay as they are. The constructor uses it too.
void CNavigationData::Reset()
{
  CSingleLock lock(&m_lock, TRUE);
  m_station = m_crossTrack = m_value = 0.0;
  m_stored = false;
  m_filled = false;
}

void CNavigationData::SetTargetNavigationMode(NAVIGATION_MODE mode)
{
  CSingleLock lock(&m_lock, TRUE);
  m_targetMode = mode;
}

NAVIGATION_MODE CNavigationData::GetTargetNavigationMode()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_targetMode;
}

void CNavigationData::SetElevationMode(NAVIGATION_ELEVATION_MODE mode)
{
  CSingleLock lock(&m_lock, TRUE);
  m_elevationMode = mode;
}

NAVIGATION_ELEVATION_MODE CNavigationData::GetElevationMode()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_elevationMode;
}

void CNavigationData::SetSteeringEqualsStationing(bool same)
{
  CSingleLock lock(&m_lock, TRUE);
  m_steeringEqualsStationing = same;
}

bool CNavigationData::SteeringEqualsStationing()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_steeringEqualsStationing;
}

// Gives kUnset until a station has been set or read from a record, so callers must check before
// calculating with it.
double CNavigationData::GetTargetStation()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_targetStation;
}

void CNavigationData::SetSteeringFeatureVerticalOffset(double offset)
{
  CSingleLock lock(&m_lock, TRUE);
  m_featureVOffset = offset;
}

double CNavigationData::SteeringFeatureVerticalOffset()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_featureVOffset;
}

double CNavigationData::UserdefinedGrade()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_userGrade;
}

bool CNavigationData::UserdefinedGradeAddedToCL()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_userGradeAddedToCL;
}

void CNavigationData::SetExtendFeature(const RoadFeature& feature)
{
  CSingleLock lock(&m_lock, TRUE);
  m_extendFeature = feature;
  // Overwrites the name copied by the line above with the shortened one; index, side and type stay
  // as given.
  m_extendFeature.name = FeatureName(feature.name);
}

CNavigationData::RoadFeature CNavigationData::ExtendFeature()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_extendFeature;
}

void CNavigationData::SetExtendFeatureOffset(double offset)
{
  CSingleLock lock(&m_lock, TRUE);
  m_extendFeatureOffset = offset;
}

double CNavigationData::ExtendFeatureOffset()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_extendFeatureOffset;
}

void CNavigationData::SetNavigationMethod(NAVIGATION_METHOD method)
{
  CSingleLock lock(&m_lock, TRUE);
  m_method = method;
  // The other methods only store the choice, so a target point and its texts survive a switch
  // between them.
  if (method != NAVIGATION_METHOD_ROAD)
    return;
  m_details.TargetText1.Empty();
  m_details.TargetText2.Empty();
  m_details.TargetText3.Empty();
  m_details.HorizontalRMS = m_details.VerticalRMS = kUnset;
  m_details.QualityText.Empty();
  m_details.QualityCount = CNavigationDetails::kNoCount;
  m_details.AcceptablePositionQuality = true;
  m_daylightHorizontal = m_daylightVertical = m_daylightThird = kUnset;
  m_useDaylight = false;
  // Both the target as given and the calculated target are unset, so neither getter can return a
  // point from the method used before. The reference point, total station point and stake record
  // are kept.
  m_targetAsSet = geo_nee{kUnset, kUnset, kUnset};
  m_resultTarget.SetGrid(kUnset, kUnset, kUnset);
}

NAVIGATION_METHOD CNavigationData::GetNavigationMethod()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_method;
}

// Stores the point and texts without changing the method. Call it after choosing the road method,
// not before, since that choice erases all four values.
void CNavigationData::SetTargetPoint(CGeoPoint point, const CString& text1, const CString& text2,
                                     const CString& text3)
{
  CSingleLock lock(&m_lock, TRUE);
  m_targetAsSet = geo_nee{point.Northing(), point.Easting(), point.Elevation()};
  m_details.TargetText1 = text1;
  m_details.TargetText2 = text2;
  m_details.TargetText3 = text3;
}

geo_nee CNavigationData::GetTargetPointAsSet()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_targetAsSet;
}

void CNavigationData::SetDaylightPointOffsets(double horizontal, double vertical, double third)
{
  CSingleLock lock(&m_lock, TRUE);
  m_daylightHorizontal = horizontal;
  m_daylightVertical = vertical;
  m_daylightThird = third;
}

void CNavigationData::GetDaylightPointOffsets(double& horizontal, double& vertical, double& third)
{
  CSingleLock lock(&m_lock, TRUE);
  horizontal = m_daylightHorizontal;
  vertical = m_daylightVertical;
  third = m_daylightThird;
}

void CNavigationData::UseDaylightAsTargetPoint(bool use)
{
  CSingleLock lock(&m_lock, TRUE);
  m_useDaylight = use;
}

bool CNavigationData::UsesDaylightAsTargetPoint()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_useDaylight;
}

void CNavigationData::SetReferencePoint(geo_nee point)
{
  CSingleLock lock(&m_lock, TRUE);
  m_referencePoint = point;
}

geo_nee CNavigationData::GetReferencePoint()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_referencePoint;
}

void CNavigationData::SetTotalStationPoint(geo_nee point)
{
  CSingleLock lock(&m_lock, TRUE);
  m_totalStationPoint = point;
}

geo_nee CNavigationData::GetTotalStationPoint()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_totalStationPoint;
}

void CNavigationData::SetRMSValues(double horizontal, double vertical)
{
  CSingleLock lock(&m_lock, TRUE);
  m_details.HorizontalRMS = horizontal;
  m_details.VerticalRMS = vertical;
}

void CNavigationData::SetAntennaHeight(double height)
{
  CSingleLock lock(&m_lock, TRUE);
  m_details.AntennaHeight = height;
}

// Stores the flag only; a quality text already chosen stays until the next SetGPSQuality, so set
// this first.
void CNavigationData::SetAcceptablePositionQuality(bool acceptable)
{
  CSingleLock lock(&m_lock, TRUE);
  m_details.AcceptablePositionQuality = acceptable;
}

void CNavigationData::SetGPSQuality(unsigned short status, int value, int count)
{
  CSingleLock lock(&m_lock, TRUE);
  // Must come before the flags are read: 0xFFFF has every bit set and would otherwise show as a
  // laser-aided initialized fix. `value` plays no part in this case.
  if (status == 0xFFFF) {
    m_details.QualityText.Empty();
    m_details.PositionGrid = geo_nee{kUnset, kUnset, kUnset};
  } else {
    m_details.QualityText = QualityText(status, value, m_details.AcceptablePositionQuality);
  }
  // Stored in both cases, so even an unknown status replaces the earlier count.
  m_details.QualityCount = count;
}

void CNavigationData::GetNavigationDetails(CNavigationDetails& details)
{
  CSingleLock lock(&m_lock, TRUE);
  details = m_details;
}

// Reads a record separate from the current details: the RMS, antenna and quality setters do not
// touch it.
void CNavigationData::GetLastStakeDeltas(CNavigationDetails& details)
{
  CSingleLock lock(&m_lock, TRUE);
  details = m_stake;
}
