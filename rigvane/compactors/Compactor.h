// CCompactor: a soil compactor, a wheeled machine with one drum at the front (a blade implement)
// positioned by one GNSS receiver. It guides the operator to the design surface with light bars,
// navigation and the drum's one cut/fill, shown on both sides; while simulated it takes its
// slopes from the design surface under two points behind the drum.
//
// Threads: the UI thread constructs, reads and writes the file, draws and destroys; the event
// thread runs the position steps (CalcMainCrossSlope, CalcControlData) as CMachine does. The
// outlines are rebuilt on the UI thread and read by the views and the avoidance worker under
// their own lock.
#pragma once

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class CCompactorBlade;
class CWheels;

class CCompactor : public CMachine {
public:
  CCompactor(const CString& name, CXMLMachineFile& file);
  ~CCompactor() override;

  static CString StaticIdentifier() { return L"Compactor"; }
  static constexpr UINT kStringId = 13260;   // "Compactor"
  static constexpr UINT kMenuIconId = 13047; // the machine list's bitmap
  static constexpr const wchar_t* kReceiverName = L"Implement Middle";
  static constexpr const wchar_t* kBladeName = L"Blade";
  static constexpr const wchar_t* kTiltSensorName = L"TiltSensor";
  // A machine file without dimensions: the body (m) and the drum's width.
  static constexpr double kDefaultLength = 5.0;
  static constexpr double kDefaultWidth = 3.6;
  static constexpr double kDefaultHeight = 3.0;
  static constexpr double kDrumWidth = 3.6;
  // The one sensor-button combination, "3D Elevation only".
  static constexpr unsigned kElevationOnlyCombination = 13010;

  // The drawing outlines in the machine frame: plan (drum strip, body, the four tyres) and
  // profile (drum, rear wheel, rear body with cab, front frame, cab window, blade).
  enum Outline {
    kPlanDrum,
    kPlanBody,
    kPlanLeftTyre,
    kPlanRightTyre,
    kPlanRearLeftTyre,
    kPlanRearRightTyre,
    kProfileDrum,
    kProfileRearWheel,
    kProfileRearBody,
    kProfileFrontFrame,
    kProfileCabWindow,
    kProfileBlade,
    kOutlineCount
  };

  // ---- CMachine overrides ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUseAugmentedGPS() override { return true; }
  bool CanUseCodeDifferentialGPS() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  bool AllowNavigation() override { return true; }
  bool CanDoLightBars() override { return true; }
  // No slope adjustment dialog.
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }

  // Persistence: the base's records, then the inclinometer and the "TiltSensor" offsets.
  void BuildXML(CXMLMachineFile& file) override;
  // The inclinometer and tilt offsets, the base's records, the hub's 3D mode when the hub is an
  // input, the wheels' track width from the drum and the outlines.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // The antenna page, the receiver's connection page (without an options page, or for the
  // "Generic" position input), its precisions page, and its radio page for the plain and
  // code-differential receivers.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // The compactor's options page (Compactor Options) with its choices; the caller owns it.
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  // One button for the receiver, combination 13010, which becomes the current one.
  void PopulateSensorButtonList() override;

  // All three are the primary point of interest in grid coordinates.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  // The drum has one cut/fill: both sides show it.
  double LeftCutFill() override;
  double RightCutFill() override;
  // The base's slopes; while simulated, those of the design under two points behind the drum
  // (a quarter and three quarters of the body length back).
  void CalcMainCrossSlope(CGeoPoint& point) override;
  // The base's update, then the given slopes stay the machine's.
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  // The body's rectangle behind the drum, closed, in grid coordinates (the distance is unused).
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  // The two tyre tracks behind the drum's edges, as two line shapes of two points each; in grid
  // with `flag`. Always true.
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                        bool flag) override;
  void CreateDrawingPolys() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The receiver becomes a GNSS simulator built from the machine's own file, starting at the
  // grid origin; true.
  bool StartSimulator() override;
  // The clock and tick of the simulator StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // ---- The compactor's own operation ----
  // The slope sensors stay as they are for every sensor input; the input is kept.
  virtual void SetupSlopeSensor(CString sensorInput);

  // ---- Read access, for the program and the tests ----
  CPositionSensor* Receiver() const { return m_receiver; }
  CWheels* Wheels() const { return m_wheels; }
  CCompactorBlade* Blade() const { return m_blade; }
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  double PitchOffset() const { return m_pitchOffset; }
  double RollOffset() const { return m_rollOffset; }
  const CString& SlopeSensorInput() const { return m_slopeSensorInput; }
  // A copy of one outline (empty for an index outside the list).
  std::vector<CGeoPoint> DrawingOutline(int index) const;

protected:
  friend class CMachineFactory;
  // The bare model: no receiver, wheels or drum; reads nothing.
  CCompactor();

  // The design-surface step of CalcMainCrossSlope, given the two points' slopes (front at a
  // quarter of the body length back, rear at three quarters) and the grade between their surface
  // points: the front's values, the rear joining in where both are set.
  static void SurfaceSlopes(double frontAlong, double frontAcross, double rearAlong, double rearAcross,
                            double gradeRearToFront, double& mainSlope, double& crossSlope);

private:
  void ReadDimensions(CXMLMachineFile& file);
  void ReleaseParts();
  std::array<std::vector<CGeoPoint>, kOutlineCount> Outlines() const;
  CGeo7PTrans BodyFrame();

  CPositionSensor* m_receiver = nullptr;
  CWheels* m_wheels = nullptr;
  CCompactorBlade* m_blade = nullptr;
  mutable std::mutex m_outlineLock;
  std::array<std::vector<CGeoPoint>, kOutlineCount> m_outlines;
  XMLInclinometer m_inclinometer;
  double m_pitchOffset = 0.0;
  double m_rollOffset = 0.0;
  CString m_slopeSensorInput;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
