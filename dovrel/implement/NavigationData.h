// CNavigationData: where one navigated point of a machine lies against the design. A machine
// that only steers uses it as the store of its own station, cross-track and steering value
// (`Set` / `Get`); the propulsion models raise `m_filled` once they stored a set. It also keeps
// the navigation settings of the machine file's "Navigation" record: the target navigation and
// elevation modes, the target station, the steering feature's vertical offset, the user grade and
// the extend feature.
//
// Every operation takes the object's lock, so a display thread may read while the position
// thread stores. The object owns its lock and is neither copied nor assigned.
#pragma once

#include "dovrel/implement/NavigationDetails.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "tessam/GeoPoint.h"

#include <atomic>
#include <memory>

class CGeoRoad;
class CGeoRoadIterator;
class CGeoSurfaceIterator;
class CPropulsion;
class CXMLMachineFile;

// What a calculation navigates to: 0 the stationing road (station and offset, the surface's
// elevation), 1 the surface under the position, 2 a given point, 3 and 4 the road with steering
// line and target.
enum NAVIGATION_METHOD : int {
  NAVIGATION_METHOD_ROAD = 0,
  NAVIGATION_METHOD_SURFACE = 1,
  NAVIGATION_METHOD_POINT = 2,
  NAVIGATION_METHOD_STEERING = 3,
  NAVIGATION_METHOD_STEERING_TARGET = 4,
};

class CNavigationData {
public:
  static constexpr double kUnset = 2e-308;
  static constexpr int kFeatureNameLength = 34; // with the terminator

  // The road feature the extended grade is measured from (side 1 left, 2 right, 3 both; type 29
  // none, 25 named, 24 the template shoulder).
  struct RoadFeature {
    CString name = L"CL###";
    int index = -1;
    int side = 3;
    int type = 29;
  };

  CNavigationData();
  CNavigationData(const CNavigationData&) = delete;
  CNavigationData& operator=(const CNavigationData&) = delete;

  virtual ~CNavigationData();
  // The "Navigation" record from the persisted settings; an existing record is rewritten, else
  // every one is removed and one created.
  virtual void BuildXML(CXMLMachineFile& file);
  // Takes every persisted setting from the record, and builds the grade road for the user grade
  // read; without a record nothing changes.
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);

  // The caller store: station, cross-track and a third value (the steering angle of a track
  // model). Set marks it stored.
  void Set(double station, double crossTrack, double value);
  // The three values and the stored mark last set.
  void Get(double& station, double& crossTrack, double& value, bool& stored);
  // Empties the caller store (0 and not stored) and lowers `m_filled`.
  void Reset();

  void SetTargetNavigationMode(NAVIGATION_MODE mode);
  NAVIGATION_MODE GetTargetNavigationMode();
  void SetElevationMode(NAVIGATION_ELEVATION_MODE mode);
  NAVIGATION_ELEVATION_MODE GetElevationMode();
  void SetSteeringEqualsStationing(bool same);
  bool SteeringEqualsStationing();
  double GetTargetStation();
  void SetSteeringFeatureVerticalOffset(double offset);
  double SteeringFeatureVerticalOffset();
  // Stores the user grade and rebuilds the grade road: one template element of that grade on
  // the alignment of the last calculation's stationing road (`addToCL`) or steering road. A
  // calculation whose road differs from the one the grade road was built on (none before the
  // first calculation) builds it again on its own.
  void SetUserdefinedGrade(double grade, bool addToCL);
  double UserdefinedGrade();
  bool UserdefinedGradeAddedToCL();
  // The name keeps at most its first 33 characters.
  void SetExtendFeature(const RoadFeature& feature);
  RoadFeature ExtendFeature();
  void SetExtendFeatureOffset(double offset);
  double ExtendFeatureOffset();

  // Method 0 also returns the object to its idle look: no target texts, RMS values or quality
  // text, the quality count 2147483647, the position quality acceptable, no daylight offsets, the
  // daylight not the target and the target point as set unset. Other methods change nothing else.
  void SetNavigationMethod(NAVIGATION_METHOD method);
  NAVIGATION_METHOD GetNavigationMethod();
  // The point navigated to in method 2, and the three texts shown with it.
  void SetTargetPoint(CGeoPoint point, const CString& text1, const CString& text2, const CString& text3);
  geo_nee GetTargetPointAsSet();
  // The daylight point's horizontal and vertical offsets, and a third value kept for the caller.
  void SetDaylightPointOffsets(double horizontal, double vertical, double third);
  void GetDaylightPointOffsets(double& horizontal, double& vertical, double& third);
  void UseDaylightAsTargetPoint(bool use);
  bool UsesDaylightAsTargetPoint();
  void SetReferencePoint(geo_nee point);
  geo_nee GetReferencePoint();
  void SetTotalStationPoint(geo_nee point);
  geo_nee GetTotalStationPoint();

  // What the position's source reports, written into the current details.
  void SetRMSValues(double horizontal, double vertical);
  void SetAntennaHeight(double height);
  void SetAcceptablePositionQuality(bool acceptable);
  // The quality text of the receiver's fix flags (0xFFFF: none known, which also unsets the
  // position grid); `value` below 10 waits to initialize. The count is stored as given.
  void SetGPSQuality(unsigned short status, int value, int count);

  // Copies of the current details and of the last stored stake record.
  void GetNavigationDetails(CNavigationDetails& details);
  void GetLastStakeDeltas(CNavigationDetails& details);

  // The target station; for target modes 1, 3, 7 and 8 it is classified (the transition-point
  // type of the current details: 0 the road's start, 10 its end, 1-9 a join of two horizontal
  // elements, 11-13 a vertical key station), for other modes the type is 15.
  void SetTargetStation(double station);
  // The own iterators for evaluations away from the current station, on `road` with the
  // extrapolation beyond its ends as given and a calculation tolerance of 0.02.
  void SetStationingTargetSurfaceIterator(CGeoRoad* road, bool extrapolate);
  void SetSteeringTargetSurfaceIterator(CGeoRoad* road, bool extrapolate);
  CGeoRoadIterator* StationingTargetSurfaceIterator() { return m_stationingTarget.get(); }
  CGeoRoadIterator* SteeringTargetSurfaceIterator() { return m_steeringTarget.get(); }

  // Where `position` lies against the design of `propulsion` and the surface, into the current
  // details (filled whatever the result) and, with `storeStake`, the stake record. A position
  // with an unset coordinate is replaced by the last one. False without a propulsion model or
  // surface iterator: the details are then cleared and hold only the position, the target mode
  // and the surface's additional offset.
  bool CalculateNavigationVariables(CGeoPoint position, CPropulsion* propulsion, double heading,
                                    CGeoSurfaceIterator* elevationSurface, bool storeStake);
  // The daylight point at the target station of the last calculation.
  void GetDaylightPointTarget(CGeoPoint& point);
  // The surface elevation and cut/fill of the position, which a machine may supply itself.
  void SetSurfaceElevation(double elevation);
  double GetSurfaceElevation();
  void SetSurfaceCutFill(double cutFill);
  double GetSurfaceCutFill();
  // The target point of the last calculation.
  void GetTargetPoint(CGeoPoint& point);
  // The centre-line point, station and centre-line azimuth of the last calculation.
  bool GetCLDetails(CGeoPoint& clPoint, double& station, double& azimuth);
  // In the extended-grade mode with an extend offset: the extended-grade point at the current
  // station and the grade at the machine; otherwise false.
  bool GetExtendedGradePosition(CGeoPoint& point, double& grade);
  // 0 when the last heading ran with the alignment (within a quarter turn), 1 against it, unset
  // without a heading or a station.
  double HeadingDirectionMark();

  // Set by the propulsion models once they stored a set of values.
  std::atomic<bool> m_filled{false};

private:
  CCriticalSection m_lock;
  double m_station = 0.0;
  double m_crossTrack = 0.0;
  double m_value = 0.0;
  bool m_stored = false;
  NAVIGATION_MODE m_targetMode = NAVIGATION_MODE_RUNNING_STATION;
  NAVIGATION_ELEVATION_MODE m_elevationMode = NAVIGATION_ELEVATION_SURFACE;
  bool m_steeringEqualsStationing = true;
  double m_targetStation = kUnset;
  double m_featureVOffset = kUnset;
  double m_userGrade = 0.0;
  bool m_userGradeAddedToCL = true;
  RoadFeature m_extendFeature;
  double m_extendFeatureOffset = 0.1;

  NAVIGATION_METHOD m_method = NAVIGATION_METHOD_ROAD;
  geo_nee m_targetAsSet{kUnset, kUnset, kUnset};
  double m_daylightHorizontal = kUnset;
  double m_daylightVertical = kUnset;
  double m_daylightThird = kUnset;
  bool m_useDaylight = false;
  geo_nee m_referencePoint{kUnset, kUnset, kUnset};
  geo_nee m_totalStationPoint{kUnset, kUnset, kUnset};
  CNavigationDetails m_details;
  CNavigationDetails m_stake;

  // The four places the design is evaluated at: the position at the current station, the
  // cross-track point there, the target and the transition point.
  enum Place { kPosition = 0, kCrossTrack = 1, kTarget = 2, kTransition = 3, kPlaces = 4 };
  // The role of an evaluation, which chooses its road iterators: at the current station (the
  // position and the cross-track point) on the propulsion's, at any other station (the target,
  // the transition and every crossing station) on the own target iterators.
  enum class At { kCurrent, kAway };
  static At AtPlace(int place)
  {
    return place == kPosition || place == kCrossTrack ? At::kCurrent : At::kAway;
  }
  static constexpr int kElevationModes = 5;
  // The working values of one calculation, all unset at its start.
  struct Working {
    double station = kUnset, offset = kUnset, azimuth = kUnset, grade = kUnset, deltaZ = kUnset;
    double headingMark = kUnset;
    double transitionStation = kUnset, transitionDistance = kUnset, targetDistance = kUnset;
    // At the current, target and transition station (the order of the places after the first).
    double steerOffset[3] = {kUnset, kUnset, kUnset};
    double crossTrack[3] = {kUnset, kUnset, kUnset};
    // The steering road's stations where the stationing perpendicular crosses it.
    double crossingStation[3] = {kUnset, kUnset, kUnset};
    double targetAzimuth = kUnset, transitionAzimuth = kUnset;
    double elevation[kElevationModes][kPlaces];
    double placeGrade[kElevationModes][kPlaces];
    CGeoPoint clPoint, crossTrackPoint, targetPoint, transitionPoint, extendedPoint;
    CGeoPoint daylightCurrent, daylightTarget;
    Working();
  };

  // The steps of a calculation; each runs under the lock.
  void ResetWorking();
  bool CalcCLStation(CGeoPoint& position, double heading);
  void CalcOffRoad(CGeoPoint& position);
  double TransitionStation(double station);
  void DetermineTransitionPointType(double station, bool useCurrentElement);
  bool CalcXTrack(CGeoPoint& position);
  bool CalcTargetElevation(CGeoPoint& position);
  bool CalcTargetElevationToCurrentSurface(CGeoPoint point, double azimuth, double offset, double& elevation,
                                           double& grade);
  // The stationing and steering iterators of an evaluation in the role `at`.
  CGeoRoadIterator* StationingAt(At at);
  CGeoRoadIterator* SteeringAt(At at);
  // Where the stationing road's perpendicular at `station` crosses another steering road: the
  // steering offset along it (negative to the left) and the steering road's station there.
  bool CalcIntersectionPoint(double station, At at, double& steeringOffset, double& crossingStation,
                             CGeoPoint& position);
  void CalcFeatureElevations();
  bool CalcTargetElevationToCurrentFeature(double station, At at, double& elevation, double& grade);
  void CalcExtendedGradeElevations();
  void CalcUserGradeElevations();
  bool CalcTargetElevationToUserdefinedGrade(CGeoPoint point, double azimuth, double& elevation,
                                             double& grade);
  void CalcGradeBetweenElevations();
  bool CalcTargetElevationToGradeBetween(double station, At at, double offset, double crossing,
                                         double& elevation, double& grade);
  bool CalcTargetElevationToExtendedGrade(double station, At at, double offset, double& elevation,
                                          double& grade, CGeoPoint& point);
  // The road the grade road takes its alignment from: the propulsion's stationing road when the
  // grade is added to the centre line, else its steering road; none without either.
  CGeoRoad* GradeAlignment();
  // Empties the grade road and builds it anew: the user grade's template on the alignment of
  // `GradeAlignment`, which it remembers.
  void BuildGradeRoad();
  // The daylight point at `station`: where a level line from the position (raised by the
  // vertical daylight offset) meets the elevation surface's template, moved out by the horizontal
  // daylight offset; `offset` receives its offset from the centre line. The position's grid when
  // the search finds nothing (offset unchanged), unset without a place to start from.
  geo_nee CalcDaylightPointRunning(double station, At at, CGeoPoint& position, int side, double& offset);
  bool CalcPointDeltas(CGeoPoint& target, CGeoPoint& position);
  // Where the position lies and which target it has, by the navigation method; false when a
  // step the method needs failed.
  bool Place(CGeoPoint& position, double heading, CGeoPoint& target);
  void ChooseTarget(CGeoPoint& target);
  void FillDetails(CGeoPoint& position, CGeoPoint& target);
  // The part of the details every calculation fills, also one that cannot run.
  void FillPositionAndTarget(CGeoPoint& position, CGeoPoint& target);
  // The centre-line point at `station` and `offset` of the road of `iterator` (elevation 0 when
  // it has none) and the centre-line azimuth there; false without an iterator or a point.
  static bool CLPoint(CGeoRoadIterator* iterator, double station, double offset, CGeoPoint& point,
                      double& azimuth);

  std::unique_ptr<CGeoRoad> m_gradeRoad;
  std::unique_ptr<CGeoRoadIterator> m_gradeIterator;
  // What the grade road was built on: the road, its element counts and its extent, so that a
  // road replaced or edited since is told apart.
  struct GradeSource {
    const CGeoRoad* road = nullptr;
    int horizontal = 0, vertical = 0;
    double start = kUnset, end = kUnset;
    bool operator==(const GradeSource&) const = default;
  };
  static GradeSource SourceOf(const CGeoRoad* road);
  GradeSource m_gradeSource;
  std::unique_ptr<CGeoRoadIterator> m_stationingTarget;
  std::unique_ptr<CGeoRoadIterator> m_steeringTarget;
  CPropulsion* m_propulsion = nullptr;
  CGeoSurfaceIterator* m_surface = nullptr;
  double m_heading = kUnset;
  CGeoPoint m_lastPosition;
  CGeoPoint m_resultTarget;
  Working m_work;
};
