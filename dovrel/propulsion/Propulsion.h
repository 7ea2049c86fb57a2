// CPropulsion: the part of a machine that moves it (tracks, wheels or nothing) and steers it along
// a road design. Every machine owns one, made in its constructor from the machine file, and calls
// it on each position update: the steering of generic machines (`StationAndCrossTrack`), the
// heading override (`OverrideHeading`), the results sent to the outside steering controller
// (`SendControlData`), and the "Propulsion" record of the machine file.
//
// Lengths, offsets and stations are metres; azimuths are grid bearings in [0, 2*pi). 2e-308 is the
// unset value and 2e+100 the radius of a straight element.
//
// Threads: positions arrive on the machine's event thread while the operator changes the three
// offsets from the user-interface thread; those offsets and the controller pointer sit under the
// offsets lock, and the steering calculations read the offsets under it too (one snapshot per
// calculation), so a change from the user-interface thread is never read half-written.
#pragma once

#include "dovrel/propulsion/LegGeometry.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "tessam/GeoPoint.h"

#include <vector>

class CGeoPlane;
class CGeoRoad;
class CGeoRoadIterator;
class CGeoSurface;
class CGeoSurfaceIterator;
class CSteeringControlInterface;
class CXMLMachineFile;
class ILightBar;
struct XMLOffset2D;

class CPropulsion {
public:
  static constexpr double kUnset = 2e-308;
  static constexpr double kStraight = legs::kStraight;
  // The road feature a fresh propulsion steers to: the centre line.
  static constexpr const wchar_t* kCentreLineName = L"CL###";
  static constexpr int kCentreLineType = 29;
  static constexpr int kFeatureNameLength = 34; // with the terminator
  // Controller positions of the front and the rear steering point.
  static constexpr int kFrontPosition = 4;
  static constexpr int kRearPosition = 5;

  struct RoadFeature {
    CString name;
    int index = -1;
    int side = 3;
    int type = kCentreLineType;
  };

  explicit CPropulsion(CXMLMachineFile& file);
  CPropulsion(const CPropulsion&) = delete;
  CPropulsion& operator=(const CPropulsion&) = delete;

  virtual ~CPropulsion();
  virtual void SetControlInterface(CSteeringControlInterface* controller);
  // Station and signed cross-track error of a point against the steering line; false, with both
  // 0, without a usable road.
  virtual bool StationAndCrossTrack(CGeoPoint& point, double heading, double& station, double& crossTrack);
  // DoubleCrossTrack in single mode (rear scales 1): the rear error and station come back as the
  // reference error and station.
  virtual bool CrossTrack(CGeoPoint& point, double heading, double& frontError, double& referenceError,
                          double& frontStation, double& referenceStation, double& radius, double frontScale,
                          double frontRadiusScale);
  // Cross-track errors and stations at the soft-wand points ahead of and behind the control point
  // and at the control point itself (the middle outputs only in front-and-rear mode), with the
  // radius of the steering line there; false, all zero, without a usable road or station.
  virtual bool DoubleCrossTrack(CGeoPoint& point, double heading, double& frontError, double& middleError,
                                double& rearError, double& frontStation, double& middleStation,
                                double& rearStation, double& radius, double frontScale, double frontRadiusScale,
                                double rearScale, double rearRadiusScale, bool frontAndRear);
  // The angle a leg needs to follow a turning radius; the base has no legs.
  virtual bool LegAngle(CString leg, double radius, double& angle, double lateral, double ahead);
  virtual void SendControlData();
  virtual bool ChangeXTrackLegAngles(double frontError, double frontAngle, double rearError,
                                     double rearAngle);
  virtual bool ChangeXTrackRadii(double frontError, double leftRadius, double rearError, double rightRadius);
  virtual bool SetSteerRadius(double radius);
  virtual bool SetVelocity(double velocity);
  virtual void BuildXML(CXMLMachineFile& file);
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);
  virtual CString Identifier() const = 0;
  virtual UINT StringID() const = 0;
  // The steering line's offset at a station: the road feature's offset plus the additional steer
  // offset. The flag is not used.
  virtual double SteeringFeatureOffset(double station, bool flag = false);
  virtual CGeoPlane* SteerGrid();
  // Takes ownership; the plane held before is deleted.
  virtual void SetSteerGrid(CGeoPlane* plane);
  // A road other than the last steering road of the process resets the road feature to the
  // centre line; the same road again keeps it (see ForgetLastSteeringRoad).
  virtual void SetSteeringSurface(CGeoRoad* road, bool extrapolate);
  virtual void SetStationingSurface(CGeoRoad* road, bool extrapolate);
  virtual void SetElevationSurface(CGeoSurface* surface, bool extrapolate);
  virtual double SoftWandDefault();
  virtual double RearSoftWandDefault();
  virtual double AzimuthCL();
  virtual double StationCL();
  virtual void SetCrossTrackOnly(bool on);
  virtual bool IsCrossTrackOnly();
  // What a leg angle gains near a curve boundary so that it ramps into (square law over the entry
  // length) and out of (logarithmic law over the exit length) the curve's angle; 0 elsewhere.
  virtual double RadiusLegAngleCorrectionScaled(CString leg, double radius, double lateral, double ahead);
  // Distances from the station at the soft wand to the end and from the start of the current
  // element, in the direction of travel; nothing written without a road.
  virtual void CalcElementDistances(double& toEnd, double& fromStart);
  virtual void CreateDrawingPolys(CGeoPoint& left, CGeoPoint& right, double size);
  virtual int NumberOfPlanParts();
  virtual int NumberOfProfileParts();
  virtual int NumberOfSectionParts();
  virtual bool PlanPart(int index, std::vector<CGeoPoint>& part);
  virtual bool ProfilePart(int index, std::vector<CGeoPoint>& part);
  virtual bool SectionPart(int index, std::vector<CGeoPoint>& part);
  // Light bars are not driven by any propulsion: these four do nothing.
  virtual void RemoveLightBars();
  virtual void AddSteeringLightBar(ILightBar* bar);
  virtual void UpdateLightBars();
  virtual void TurnOffLightBars();
  // Blends a look-ahead length between its straight and its curve value near element boundaries.
  virtual void SmoothSoftWandTransistion(double& length, double zoneStart, double zoneLength, double nominal,
                                         double inRadius, CGeoPoint& point, double station, double radius);
  // Limits how far the control point is moved ahead near curves; the zone length is not used.
  virtual void SmoothControlPointTransistion(double& move, double zoneStart, double zoneLength, double nominal,
                                             CGeoPoint& point);
  virtual void SetAllowAlignmentSteering(bool allow);
  virtual bool AllowAlignmentSteering();
  // Also turns a heading override of None into FixedAzimuth.
  virtual void SetEnforceFixedAzimuth(bool enforce);
  virtual bool EnforceFixedAzimuth();
  virtual void SetIgnoreOffsetAheadForLegAngle(bool ignore);
  // Stores the curber mold's additional offsets and rebuilds the outlines.
  virtual void SetAdditionalOffsets(double ahead, double lateral, CGeoPoint& left, CGeoPoint& right,
                                    double size);
  virtual void SetStopped(bool stopped);
  virtual void SetControlPointStart(double start);
  virtual void SetControlPointLength(double length);
  virtual bool AzimuthAtCrossTrackPoint();
  // The radius at the point (negated against stationing) and the distance to the end of its
  // element in the direction of travel; nothing written without a road.
  virtual void RadiusDistanceToTransition(CGeoPoint& point, double& radius, double& distance);

  // Shortens the transition lengths to what the coming radius change needs (only when auto
  // adjust is enabled); a leg at the steer offset ahead leaves them as they were.
  void AutoAdjustTransitionLengths(double radius, double legAhead);
  // Each sets the maximum and the current length to the same value.
  void SetTransitionEntryMaxLength(double length);
  void SetTransitionExitMaxLength(double length);
  void SetTransitionEntryRatio(double ratio) { m_entryRatio = ratio; }
  void SetTransitionExitRatio(double ratio) { m_exitRatio = ratio; }
  void SetTransitionEntryMaxError(double error) { m_entryMaxError = error; }
  void SetTransitionExitMaxError(double error) { m_exitMaxError = error; }
  bool InTransition() const { return m_inTransition; }
  double TransitionFactor() const { return m_transitionFactor; }
  int CurrentHorizontalElement() const { return m_currentElement; }
  double StationAtSoftwand() const { return m_stationAtSoftwand; }
  double FrontRadius() const { return m_frontRadius; }
  double FrontAzimuth() const { return m_frontAzimuth; }
  double RearRadius() const { return m_rearRadius; }
  double RearAzimuth() const { return m_rearAzimuth; }
  // Forgets the steering road shared by every propulsion of the process, as when the program
  // drops all its designs: the next steering road set is then a change for every propulsion.
  static void ForgetLastSteeringRoad();

  // The heading the machine must take instead of its measured one: the alignment azimuth at the
  // point (plus pi running down the stationing) or the fixed azimuth. False leaves it alone.
  bool OverrideHeading(CGeoPoint& point, double& heading);
  // The controller's state, 0 without a controller.
  int GetCommsState();
  // Clears the soft wands for good and steers by cross-track only.
  void PermanentlyDisableSoftwand();
  bool SoftWandEnabled() const { return m_softWandEnabled; }
  // Switches the smoothing of soft-wand transitions alone (the soft-wand lengths and the
  // cross-track mode stay as they are).
  void SetSoftWandEnabled(bool enabled) { m_softWandEnabled = enabled; }

  void SetSteeringSkew(double skew);
  double SteeringSkew();
  void SetAdditionalSteerOffset(double offset);
  double AdditionalSteerOffset();
  void SetSteerOffsetAhead(double offset);
  double SteerOffsetAhead();

  void SetHeadingOverride(MachineHeadingOverride kind, double azimuth);
  void GetHeadingOverride(MachineHeadingOverride& kind, double& azimuth) const;
  // True after the last cross-track calculation found the heading more than 90 degrees from the
  // alignment azimuth.
  bool TravellingAgainstStationing() const { return m_againstStationing; }
  RoadFeature GetRoadFeature() const { return m_feature; }
  void SetRoadFeature(const RoadFeature& feature);
  // The steering line's point at the machine's station (written by StationAndCrossTrack).
  geo_nee SteeringPointOnRoad() const { return m_steeringPoint; }
  const CGeoPoint& FrontSoftWandPoint() const { return m_frontSoftWandPoint; }
  const CGeoPoint& RearSoftWandPoint() const { return m_rearSoftWandPoint; }
  const CGeoPoint& ControlPoint() const { return m_controlPoint; }
  // The cross-track control point the plan view marks, for a machine whose steering finds it
  // itself; the next cross-track calculation writes its own again.
  void SetControlPoint(const CGeoPoint& point) { m_controlPoint = point; }
  // The target of the design navigation, written at the end of each of its calculations (unset
  // before the first), for the machine's steering to read.
  geo_nee NavigationTarget() const { return m_navigationTarget; }
  void SetNavigationTarget(const geo_nee& target) { m_navigationTarget = target; }
  const CGeoPoint& SteerPoint() const { return m_steerPoint; }

  CGeoRoadIterator* SteeringSurfaceIterator() { return m_steeringIterator; }
  CGeoRoadIterator* FrontSteeringSurfaceIterator() { return m_frontSteeringIterator; }
  CGeoRoadIterator* StationingSurfaceIterator() { return m_stationingIterator; }
  CGeoSurfaceIterator* ElevationSurfaceIterator() { return m_elevationIterator; }
  CSteeringControlInterface* SteeringControlInterface();

  double SoftWand() const { return m_softWand; }
  double SoftWandInRadius() const { return m_softWandInRadius; }
  double RearSoftWand() const { return m_rearSoftWand; }
  double RearSoftWandInRadius() const { return m_rearSoftWandInRadius; }
  void SetSoftWand(double v) { m_softWand = v; }
  void SetSoftWandInRadius(double v) { m_softWandInRadius = v; }
  void SetRearSoftWand(double v) { m_rearSoftWand = v; }
  void SetRearSoftWandInRadius(double v) { m_rearSoftWandInRadius = v; }
  bool UsesRearSoftwand() const { return m_usesRearSoftwand; }
  void SetUseRearSoftwand(bool on) { m_usesRearSoftwand = on; }
  double TrackLength() const { return m_trackLength; }
  void SetTrackLength(double v) { m_trackLength = v; }
  double TrackWidth() const { return m_trackWidth; }
  void SetTrackWidth(double v) { m_trackWidth = v; }
  double FrontAxleAhead() const { return m_frontAxleAhead; }
  void SetFrontAxleAhead(double v) { m_frontAxleAhead = v; }
  bool ImplementAtFront() const { return m_implementAtFront; }
  void SetImplementAtFront(bool on) { m_implementAtFront = on; }
  bool RadiusSteering() const { return m_radiusSteering; }
  void SetRadiusSteering(bool on) { m_radiusSteering = on; }
  void SetMoveControlPoint(double move) { m_moveControlPoint = move; }
  double MoveControlPoint() const { return m_moveControlPoint; }
  void SetUseLeftLegAngleOnly(bool on) { m_useLeftLegAngleOnly = on; }
  bool UseLeftLegAngleOnly() const { return m_useLeftLegAngleOnly; }
  void SetUseCentreLegAngle(bool on) { m_useCentreLegAngle = on; }
  bool UseCentreLegAngle() const { return m_useCentreLegAngle; }
  double ControlPointStart() const { return m_controlPointStart; }
  double ControlPointLength() const { return m_controlPointLength; }
  double RadiusAtSoftwand() const { return m_radiusAtSoftwand; }
  double RadiusAtTransition() const { return m_radiusAtTransition; }
  double TransitionEntryMaxLength() const { return m_entryMaxLength; }
  double TransitionExitMaxLength() const { return m_exitMaxLength; }
  double TransitionEntryCurrentLength() const { return m_entryCurrentLength; }
  double TransitionExitCurrentLength() const { return m_exitCurrentLength; }
  double TransitionEntryRatio() const { return m_entryRatio; }
  double TransitionExitRatio() const { return m_exitRatio; }
  double TransitionEntryMaxError() const { return m_entryMaxError; }
  double TransitionExitMaxError() const { return m_exitMaxError; }
  bool IsTransitionAutoAdjustEnabled() const { return m_autoAdjust; }
  void SetTransitionAutoAdjustEnabled(bool on) { m_autoAdjust = on; }
  bool AllowTransitionAutoAdjust() const { return m_allowAutoAdjust; }
  void SetAllowTransitionAutoAdjust(bool on) { m_allowAutoAdjust = on; }
  bool IgnoreOffsetAheadForLegAngle() const { return m_ignoreOffsetAhead; }
  double AdditionalAheadOffset() const { return m_additionalAhead; }
  double AdditionalLateralOffset() const { return m_additionalLateral; }
  bool ExtrapolateBeyondRoad() const { return m_extrapolate; }

protected:
  void InitRoadFeature();
  // RadiusAtTransition: the radius just past the nearer boundary of the straight the point is on
  // (negated against stationing), straight when the point is in a curve.
  virtual void calculateRadiusAtTransition(CGeoPoint& point);
  // The three operator offsets, read together under the offsets lock.
  struct OperatorOffsets {
    double skew = 0.0;
    double additional = 0.0;
    double ahead = 0.0;
  };
  OperatorOffsets ReadOffsets();
  // The road feature's offset at a station, without the additional steer offset.
  double FeatureOffset(double station);
  // The radius 1e-5 past the start of an element, or straight for an index outside the road.
  double ElementRadius(int element);
  static double ElementRadius(CGeoRoadIterator& iterator, int element);
  // The element of the steering road nearest to the point, or -1.
  int ElementAt(CGeoPoint& point);
  // The element holding a point, with the radii just beyond it ahead and behind in the direction
  // of travel.
  struct ElementSpan {
    bool found = false;
    double start = 0.0;
    double end = 0.0;
    double radiusAhead = kStraight;
    double radiusBehind = kStraight;
    double ToEnd(double station, bool against) const;
    double FromStart(double station, bool against) const;
  };
  ElementSpan SpanAt(CGeoPoint& point);
  // The look-ahead smoothing within the element span the caller found at the point.
  void SmoothSoftWandWithin(const ElementSpan& span, double& length, double zoneStart, double zoneLength,
                            double nominal, double inRadius, double station, double radius);
  // A look-ahead line of DoubleCrossTrack and what the road answers at its end.
  struct LookAhead {
    double length;
    CGeoPoint point;
    double radius = 0.0;
    double azimuth = 0.0;
  };
  // What the road answers at the end of a look-ahead line: its station and offset, with the
  // radius and azimuth kept in the line.
  void LookAheadDeltas(LookAhead& look, double& station, double& offset);
  double LineAzimuth(double from, double to, double additional);
  bool FailCrossTrack(CGeoPoint& point, double heading, double& frontError, double& middleError, double& rearError,
                      double& frontStation, double& middleStation, double& rearStation, double& radius,
                      double frontScale, double rearScale, bool frontAndRear);
  double MeasuredError(LookAhead& look, double& station, const OperatorOffsets& offsets, double sign);
  void BendAzimuthToFeature(double station, double f, double lineOffset, double additional);
  double GeometricError(LookAhead& look, double e0, double relative, double skew, double& station);
  void RecordRadiusAtSoftwand(double station, double additional);
  double CompoundCorrection(CString leg, double ra, double rb, bool nearEnd, double te, double ts, double lateral,
                            double ahead);
  // The leg offsets of the "Propulsion" record: copied into the legs by name, and written one
  // record per leg. The base has no legs.
  virtual void ExtractOffsetData(const std::vector<XMLOffset2D>& offsets);
  virtual void BuildOffsetData(std::vector<XMLOffset2D>& offsets);
  // The steering road with horizontal elements, or null.
  CGeoRoad* UsableSteeringRoad();

  double m_skew = 0.0;             // under m_offsetsLock
  double m_additionalSteer = 0.0;  // under m_offsetsLock
  double m_steerOffsetAhead = 0.0; // under m_offsetsLock
  geo_nee m_steeringPoint{kUnset, kUnset, kUnset};
  geo_nee m_navigationTarget{kUnset, kUnset, kUnset};
  RoadFeature m_feature;
  CGeoPoint m_frontSoftWandPoint;
  CGeoPoint m_controlPoint;
  CGeoPoint m_rearSoftWandPoint;
  CGeoPoint m_steerPoint;
  bool m_implementAtFront = false;
  bool m_radiusSteering = false;
  bool m_softWandEnabled = true;
  bool m_againstStationing = false;
  double m_frontAxleAhead = 0.0;
  double m_trackLength = 1.5;
  double m_trackWidth = 0.5;
  CGeoPlane* m_steerGrid = nullptr;
  double m_softWand = kUnset;
  double m_softWandInRadius = kUnset;
  double m_rearSoftWand = kUnset;
  double m_rearSoftWandInRadius = kUnset;
  bool m_usesRearSoftwand = false;
  double m_moveControlPoint = kUnset;
  bool m_crossTrackOnly = false;
  bool m_crossTrackOnlySetByMachine = false;
  bool m_useLeftLegAngleOnly = false;
  bool m_useCentreLegAngle = false;
  double m_azimuthCL = kUnset;
  double m_stationCL = kUnset;
  double m_radiusAtSoftwand = kStraight;
  double m_radiusAtTransition = kStraight;
  double m_controlPointStart = 0.0;
  double m_controlPointLength = 0.0;
  bool m_allowAlignmentSteering = true;
  bool m_enforceFixedAzimuth = false;
  MachineHeadingOverride m_headingOverride = HEADING_OVERRIDE_NONE;
  double m_overrideAzimuth = 0.0;
  CGeoRoadIterator* m_steeringIterator = nullptr;
  CGeoRoadIterator* m_frontSteeringIterator = nullptr;
  CGeoRoadIterator* m_stationingIterator = nullptr;
  CGeoSurfaceIterator* m_elevationIterator = nullptr;
  CSteeringControlInterface* m_controller = nullptr; // under m_offsetsLock
  CCriticalSection m_offsetsLock;
  CCriticalSection m_drawingLock;
  double m_entryMaxLength = 2.0;
  double m_exitMaxLength = 2.0;
  double m_entryCurrentLength = 2.0;
  double m_exitCurrentLength = 2.0;
  double m_entryRatio = 1.0;
  double m_exitRatio = 1.0;
  double m_entryMaxError = 0.05;
  double m_exitMaxError = 0.05;
  bool m_autoAdjust = false;
  bool m_allowAutoAdjust = false;
  double m_additionalAhead = 0.0;
  double m_additionalLateral = 0.0;
  bool m_ignoreOffsetAhead = false;
  bool m_extrapolate = false;
  bool m_inTransition = false;
  double m_transitionFactor = 0.0;
  int m_currentElement = -1;
  double m_stationAtSoftwand = kUnset;
  double m_frontRadius = 0.0;
  double m_frontAzimuth = 0.0;
  double m_rearRadius = 0.0;
  double m_rearAzimuth = 0.0;
};
