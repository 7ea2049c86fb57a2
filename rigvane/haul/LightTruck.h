// CLightTruck: a light site vehicle with a cab and a load bed, positioned by one GNSS receiver on
// its cab. It follows the vehicle on the site, reports the height difference between the design
// surface and its reference point, draws itself in plan, profile and section from outlines of a
// reference vehicle fitted to its body and its front right bumper, gives its plan outline for the
// avoidance zones, and brings its own setup pages (reference point, dimensions, options).
//
// Threads: the UI thread constructs, reads and writes the file, draws and destroys; the event
// thread runs the position steps (CalcMainCrossSlope, CalcControlData) as CMachine does. The truck
// has no thread or lock of its own.
#pragma once

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <memory>
#include <vector>

class CWheels;

class CLightTruck : public CMachine {
public:
  CLightTruck(const CString& name, CXMLMachineFile& file);
  ~CLightTruck() override;

  static CString StaticIdentifier() { return L"Light Truck"; }
  static constexpr UINT kStringId = 13590;   // "Light Truck"
  static constexpr UINT kMenuIconId = 13312; // the machine list's bitmap
  static constexpr const wchar_t* kCabName = L"Cab";
  static constexpr const wchar_t* kTiltSensorName = L"TiltSensor";
  // The one sensor-button combination, "3D Elevation only".
  static constexpr unsigned kElevationOnlyCombination = 13010;
  // The body's colour (RGB 200, 0, 0) and the wheels' (RGB 50, 50, 50).
  static constexpr COLORREF kBodyColor = 200;
  static constexpr COLORREF kPropulsionColor = 0x323232;
  // A new truck's body (m) and bumper point seen from the antenna: ahead, right, above.
  static constexpr double kDefaultLength = 5.044;
  static constexpr double kDefaultWidth = 1.644;
  static constexpr double kDefaultHeight = 1.69;
  static constexpr double kInitialBumperAhead = 0.8;
  static constexpr double kInitialBumperRight = 2.1;
  static constexpr double kInitialBumperAbove = 1.69;
  // A new truck's antenna seen from its implement point: above, ahead, right.
  static constexpr double kInitialSensorAbove = 1.69;
  static constexpr double kInitialSensorAhead = 2.1;
  static constexpr double kInitialSensorRight = 0.8;

  // The drawing outlines, in this order (plan L1-L5, profile P1-P7, section S1-S7).
  enum Outline {
    kPlanBody,
    kPlanLoadBed,
    kPlanBonnet,
    kPlanRightStrip,
    kPlanLeftStrip,
    kProfileCab,
    kProfileLoadBed,
    kProfileWindow,
    kProfileDoorLine,
    kProfileQuarterWindow,
    kProfileFrontWheel,
    kProfileRearWheel,
    kSectionFront,
    kSectionWindscreen,
    kSectionRightTyre,
    kSectionLeftTyre,
    kSectionBonnetLine,
    kSectionShoulderLine,
    kSectionBumperLine,
    kOutlineCount
  };

  // ---- CMachine overrides, in slot order ----
  // With the simulator requested the negated bumper point, taken through the attitude at the
  // design under `point`, becomes the receiver's simulated place; else every sensor moves there.
  void ChangePosition(CGeoPoint& point) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUseAugmentedGPS() override { return true; }
  bool CanUseGenericNMEAGPS() override { return false; }
  bool CanUseCodeDifferentialGPS() override { return true; }
  bool SensorOnCabOK(const CString&) override { return true; }
  // Reference point, dimensions, precisions; communications unless the receiver is the generic
  // NMEA one (made only with no options page or the "Generic" position input); radio for the plain
  // and code-differential receivers.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  // All three are the primary point of interest in grid coordinates.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  bool AllowNavigation() override { return true; }
  // The plan body outline, closed, grown by `margin` when it is positive, in grid coordinates.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double margin) override;
  bool SinglePointImplement() override { return true; }
  // Both sides show the implement's last height difference.
  double LeftCutFill() override;
  double RightCutFill() override;
  // The body's points of interest (no owner), in map order; the answer is the base's.
  using CMachine::GetPOINames;
  PointOfInterestName GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list) override;
  PointOfInterestName DefaultPOIName() override;
  // Replaces the receiver by the simulator of its kind, made from the truck's own file; true.
  bool StartSimulator() override;
  // The clock and tick the plain and generic NMEA simulators run on (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // ---- The truck's own operation ----
  // The front right bumper seen from the antenna: north = ahead, east = right, elev = above.
  geo_nee GetSensorOffsetFromFRB() const;

  // ---- Read access, for the program and the tests ----
  CPositionSensor* GnssSensor() const { return m_gnss; }
  CWheels* Wheels() const { return m_wheels; }
  double ElevationDifference() const { return m_elevationDifference; }
  double PitchOffset() const { return m_pitchOffset; }
  double RollOffset() const { return m_rollOffset; }
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  const std::vector<CRigvanePage*>& SetupPages() const { return m_setupPages; }
  // A copy of one outline in the machine frame (empty for an index outside the list).
  std::vector<CGeoPoint> DrawingOutline(int index) const;

  // The position steps, run by the event thread (reachable from tests).
  // The slopes of the design under the reference point become the machine's, then the base's
  // implement and body transformations follow.
  void CalcMainCrossSlope(CGeoPoint& point) override;
  // Design minus reference-point elevation into the implement; false (and the unset value) with
  // no design under the point.
  bool CalcControlData() override;
  void PopulateSensorButtonList() override;
  // Rebuilds every outline from the reference vehicle, scaled to the body and placed by the
  // bumper point.
  void CreateDrawingPolys() override;

protected:
  friend class CMachineFactory;
  // A truck without a file: the record defaults, no sensors and no propulsion.
  CLightTruck();

private:
  void ReadDimensions(CXMLMachineFile& file);
  void ReleaseTruckParts();

  CPositionSensor* m_gnss = nullptr;
  CWheels* m_wheels = nullptr;
  // The front right bumper: northing ahead, easting right, elevation above.
  CGeoPoint m_bumper{kInitialBumperAhead, kInitialBumperRight, kInitialBumperAbove};
  std::vector<CRigvanePage*> m_setupPages;
  // The outlines: rebuilt on the UI thread, read by the avoidance worker too.
  mutable CCriticalSection m_outlineLock;
  std::array<std::vector<CGeoPoint>, kOutlineCount> m_outlines;
  double m_elevationDifference = 0.0;
  XMLInclinometer m_inclinometer;
  double m_pitchOffset = 0.0;
  double m_rollOffset = 0.0;
  double m_bodyMainSlope = 0.0;
  double m_bodyCrossSlope = 0.0;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
