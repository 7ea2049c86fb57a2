// What the guidance tests of the machine share: an implement, a position sensor and a propulsion
// whose answers a test scripts, and a machine that opens the guidance operations and puts the
// scripted components in place.
#pragma once

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/NoReverseSwitch.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <optional>

namespace rigvanetest {

// The null implement with a name, the three edge points, a width and scripted slopes, rotation
// and side deviations; it records the headings and the elevation control offset it is given.
class GuidanceImplement : public CNoImplement {
public:
  // With a width of 4, the second coordinate of the edge points comes out as -2 for left, 0 for
  // middle and 2 for right. All three are handed the address of this implement's m_trans.
  GuidanceImplement(CXMLMachineFile& file, double width) : CNoImplement(file)
  {
    m_name = L"Blade";
    SetWidth(width);
    CGeoPoint left(0.0, -width / 2, 0.0), middle(0.0, 0.0, 0.0), right(0.0, width / 2, 0.0);
    m_pois.Set(CImplement::kLeft, CImplement::kLeftStringId, left, &m_trans, false, true);
    m_pois.Set(CImplement::kMiddle, CImplement::kMiddleStringId, middle, &m_trans, false, true);
    m_pois.Set(CImplement::kRight, CImplement::kRightStringId, right, &m_trans, false, true);
  }
  // An empty optional makes the call return false and leaves the output untouched, so a slope of
  // 0.0 stays distinct from having no slope at all. The main slope and the rotation follow the
  // same rule.
  bool GetCrossSlope(double& slope) override
  {
    if (!crossSlope)
      return false;
    slope = *crossSlope;
    return true;
  }
  bool GetMainSlope(double& slope) override
  {
    if (!mainSlope)
      return false;
    slope = *mainSlope;
    return true;
  }
  bool Rotates() override { return rotates; }
  bool GetRotation(double& value) override
  {
    if (!rotation)
      return false;
    value = *rotation;
    return true;
  }
  bool FixedCrossSlopeInUse() override { return fixedInUse; }
  double GetFixedCrossSlope(bool) override { return fixedCrossSlope; }
  // Only the mount whose value is 6 gets the right deviation; every other mount falls to the left
  // one.
  double GetElevation(SensorMountPoint mount) override { return static_cast<int>(mount) == 6 ? rightDeviation : leftDeviation; }
  // The heading is recorded first and then passed on, so the base class still acts on it.
  // CalcHeading does the same with a list of its own, which lets a test tell a heading that was
  // set from one that was calculated.
  void SetHeading(double heading) override
  {
    setHeadings.push_back(heading);
    CNoImplement::SetHeading(heading);
  }
  void CalcHeading(double heading) override
  {
    calcHeadings.push_back(heading);
    CNoImplement::CalcHeading(heading);
  }
  void SetElevControlOffsetFromMidPoint(double offset) override { elevControlOffset = offset; }
  // Hands out the member itself by reference, so a test can fill the line beforehand or look at
  // what a caller left in it.
  CGeoLine& GetSurfaceIntersectAtLeftEdge() override { return leftToSurface; }
  // The call is counted even when `computes` is false, so a test can check that a failing
  // calculation was attempted. The surface iterator is ignored.
  bool CalcControlData(CGeoSurfaceIterator*) override
  {
    ++computed;
    return computes;
  }
  bool SendControlData() override
  {
    ++sent;
    return true;
  }
  bool computes = true;
  int computed = 0, sent = 0;

  std::optional<double> crossSlope, mainSlope, rotation;
  bool rotates = false;
  bool fixedInUse = false;
  double fixedCrossSlope = 0.0;
  double leftDeviation = 0.0, rightDeviation = 0.0;
  // Starts unset rather than at 0.0, so an offset of zero handed over by the machine can be told
  // from no call at all.
  double elevControlOffset = GEO_UNSET;
  CGeoLine leftToSurface;
  std::vector<double> setHeadings, calcHeadings;
};

// A position sensor whose position, validity, headings and reversing a test sets.
class ScriptedPositionSensor : public CNoPositionSensor {
public:
  explicit ScriptedPositionSensor(int mount = 0) { SetMountPosition(mount); }
  // Only the presence of `position` decides the result. `valid` is answered separately by
  // PositionDataValid, so a test can script a position that is present but not valid.
  bool GetPosition(CGeoPoint& out) override
  {
    if (!position)
      return false;
    out = *position;
    return true;
  }
  // No extrapolation takes place: the time and the second argument are ignored and the scripted
  // position comes back as it is.
  bool ExtrapolatePosition(DWORD, double, CGeoPoint& out) override { return GetPosition(out); }
  bool PositionDataValid(CString&, bool) override { return valid; }
  bool GetHeading(double& value) override
  {
    if (!heading)
      return false;
    value = *heading;
    return true;
  }
  bool Installed() override { return installed; }
  bool CanDetermineReversing() override { return determinesReversing; }
  bool Reversing() override { return reversing; }
  // Only records the point; `position` keeps the value the test gave it.
  void NewPosition(const CGeoPoint& p) override { newPositions.push_back(p); }
  bool StationPos(CGeoPoint& out) override
  {
    if (!station)
      return false;
    out = *station;
    return true;
  }
  // Derived from the same optional as StationPos, so the two agree; HasBaseStation has an
  // independent flag.
  bool HasStation() override { return station.has_value(); }
  bool HasBaseStation() override { return baseStation; }
  // Counts the start without changing `fastActive`, which the test must set itself if the sensor
  // is to report the mode as running.
  bool StartFastPositioning() override
  {
    ++fastStarts;
    return true;
  }
  bool FastPositioningActive() override { return fastActive; }
  double AdditionalElevationOffset() override { return additionalOffset; }
  // Fills in only the point; the observation's other fields stay as the caller passed them.
  bool MakeObservation(SensorObservation& observation) override
  {
    if (!observed)
      return false;
    observation.point = *observed;
    return true;
  }

  std::optional<CGeoPoint> position, station, observed;
  std::optional<double> heading;
  bool valid = true;
  bool installed = true;
  bool determinesReversing = false;
  bool reversing = false;
  bool baseStation = false;
  bool fastActive = false;
  int fastStarts = 0;
  double additionalOffset = 0.0;
  std::vector<CGeoPoint> newPositions;
};

// The null propulsion with a scripted alignment: station, cross-track and azimuth, or none.
class ScriptedPropulsion : public CNoPropulsion {
public:
  explicit ScriptedPropulsion(CXMLMachineFile& file) : CNoPropulsion(file) {}
  // The station is fixed at 12.0 and only the cross-track is scripted: an alignment of -0.5 yields
  // station 12.0 and cross-track -0.5. With no alignment both outputs stay untouched.
  bool StationAndCrossTrack(CGeoPoint&, double, double& station, double& crossTrack) override
  {
    if (!alignment)
      return false;
    station = 12.0;
    crossTrack = *alignment;
    return true;
  }
  double AzimuthCL() override { return azimuth; }
  std::optional<double> alignment; // the cross-track the alignment gives
  double azimuth = 0.0;
};

// A 2D elevation sensor on one side whose reading and validity a test sets.
class ScriptedElevationSensor : public C2DElevationSensor {
public:
  explicit ScriptedElevationSensor(SensorMountPoint mount) : C2DElevationSensor(L"Scripted", mount) {}
  bool PositionIsValid() override { return valid; }
  // Answers with the reading even when `valid` is false, so it is up to the caller to ask
  // PositionIsValid.
  double GetElevation() override { return elevation; }
  double DisplayElevationOffset() override { return displayOffset; }
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  CString Identifier() const override { return L"Scripted"; }
  void BuildXML(CXMLMachineFile&) override {}
  UINT StringID() const override { return 0; }
  bool valid = true;
  double elevation = 0.25;
  double displayOffset = 0.07;
};

// A reverse switch whose presence and position a test sets.
class ScriptedReverseSwitch : public CNoReverseSwitch {
public:
  explicit ScriptedReverseSwitch(CXMLMachineFile& file) : CNoReverseSwitch(file) {}
  // The switch counts as installed whatever the test sets; `engaged` drives only the enabled
  // state.
  bool ReverseSwitchInstalled() override { return true; }
  bool ReverseSwitchEnabled() override { return engaged; }
  bool engaged = false;
};

// The recording machine with the scripted components in place and the guidance opened.
class GuidanceMachine : public RecordingMachine {
public:
  GuidanceMachine(const CString& name, CXMLMachineFile& file) : RecordingMachine(name, file) {}
  // Runs before the base destructors, so these members no longer point at the test's scripted
  // components when CMachine is torn down.
  ~GuidanceMachine() override
  {
    m_primarySensor = m_noPositionSensor;
    m_secondarySensor = m_noPositionSensor;
    m_propulsion = m_noPropulsion;
    // Needed only if SetReverse was called; otherwise the machine still holds its own switch.
    if (m_ownReverse)
      m_reverseSwitch = *m_ownReverse;
    m_positionSensors.clear();
    m_2DElevationSensors.clear();
  }
  using CMachine::CalcHeading;
  using CMachine::CalcMainCrossSlope;
  using CMachine::CalcSteering;
  using CMachine::MatchPSElevationOffsetsOnImplement;
  using CMachine::MoveObservationToPrimaryPOI;
  using CMachine::Perp2TrueSlope;
  using CMachine::POICheck;
  using CMachine::True2PerpSlope;
  void CalcMainCrossSlope(CGeoPoint& p) override { CMachine::CalcMainCrossSlope(p); }
  void CalcMainCrossSlope2D(CGeoPoint& p) override { CMachine::CalcMainCrossSlope2D(p); }

  // The base's control-data step (the recording machine counts its own).
  bool BaseCalcControlData() { return CMachine::CalcControlData(); }
  void SetControlSystem(const CString& name) { m_controlSystemName = name; }
  // Stores the bare pointer, and the destructor swaps it out without deleting it, so the sensor
  // stays the test's to own and must live as long as the machine may use it.
  void SetPrimary(CPositionSensor* s) { m_primarySensor = s; }
  void SetSecondary(CPositionSensor* s) { m_secondarySensor = s; }
  void SetPropulsion(CPropulsion* p) { m_propulsion = p; }
  // The machine's own switch comes back before the machine goes.
  void SetReverse(CReverseSwitch* s)
  {
    // Only the first call saves the switch. After SetReverse(a) and SetReverse(b) the saved one is
    // still the machine's own, not a.
    if (!m_ownReverse)
      m_ownReverse = m_reverseSwitch;
    m_reverseSwitch = s;
  }
  void AddBodyPOI(const CString& name, const CGeoPoint& p) { m_bodyPOIs[name] = p; }
  void SetSelection(int slot, const CString& implement, const CString& name)
  {
    m_poiImplement[slot] = implement;
    m_poiName[slot] = name;
  }
  PointOfInterestName Selection(int slot) const { return {m_poiImplement[slot], m_poiName[slot]}; }
  void SetCombination(unsigned combination) { m_currentCombination = combination; }
  void SetCutFillOffset(double left) { m_leftCutFillOffset = left; }
  void SetTwinBaselineAngle(double a) { m_twinBaselineAngle = a; }
  void SetHeadingValue(double h) { m_heading = h; }
  // Writes the three values straight into the machine, with no calculation run.
  void SetBodyPose(double heading, double main, double cross)
  {
    m_heading = heading;
    m_mainSlope = main;
    m_crossSlope = cross;
  }
  double MainSlope() const { return m_mainSlope; }
  double CrossSlope() const { return m_crossSlope; }
  CPathCalc& Path() { return m_path; }
  CNavigationData& FrontNavigation() { return *m_navigationDataFront; }
  double RearCrossTrack() const { return m_rearCrossTrack; }

  // Empty means no switch was replaced, which differs from holding a null pointer.
  std::optional<CReverseSwitch*> m_ownReverse;
  bool slope3DLeft = false, slope2DLeft = false, elevation2DLeft = false;
  bool Slope3DOnLeft() override { return slope3DLeft; }
  // Shares the left side's flag, so setting slope3DLeft turns on both sides.
  bool Slope3DOnRight() override { return slope3DLeft; }
  bool Slope2DOnLeft() override { return slope2DLeft; }
  bool Elevation2DOnLeft() override { return elevation2DLeft; }
};

} // namespace rigvanetest
