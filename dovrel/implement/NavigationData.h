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

#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"

#include <atomic>

class CXMLMachineFile;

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
  // Takes every persisted setting from the record; without a record nothing changes.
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
  double UserdefinedGrade();
  bool UserdefinedGradeAddedToCL();
  // The name keeps at most its first 33 characters.
  void SetExtendFeature(const RoadFeature& feature);
  RoadFeature ExtendFeature();
  void SetExtendFeatureOffset(double offset);
  double ExtendFeatureOffset();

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
};
