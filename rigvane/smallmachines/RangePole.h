// CRangePole: a survey range pole carried by hand, with a GNSS receiver or a prism on top. It
// is offered only on the handheld that carries it (device model 16), stakes out points and is
// not drawn as a machine on screen.
//
// The pole has no propulsion and no working tool: a null propulsion and a null implement hold
// the pole height as the sensor offset, and the point that matters is the pole tip on the
// ground. The machine file's "Pole" position sensor decides the mode: one of the six GNSS
// receiver kinds, or a total station tracking the prism. A receiver that reports its own tilt
// lets the pole put the tip where the tilted pole stands instead of straight below the antenna.
#pragma once

#include "rigvane/machine/Machine.h"

#include <memory>

class CGPS;
struct GPSSimulatorSeams;
class CHavrettCompassSensor;
class CHavrettSlopeSensor;
class CRangePoleGPSDlg;
class CRangePolePrismConnectionDlg;
class CRangePolePrismDlg;
class CSetupTotalStationRangepoleDlg;
class CGNSSRadioDlg;
class CSorvikReceiverDlg;
class CXMLMachineFile;

class CRangePole : public CMachine {
public:
  CRangePole(const CString& name, CXMLMachineFile& file);
  ~CRangePole() override;

  static CString StaticIdentifier() { return L"Range Pole"; }
  static constexpr UINT kStringId = 13835;
  // "Survey": the label of the pole's control menu.
  static constexpr UINT kControlMenuLabelId = 14038;
  // The name of every sensor record the pole reads.
  static constexpr const wchar_t* kSensorName = L"Pole";
  // The slope-sensor record whose type "Havrett" puts the receiver's tilt sensors in.
  static constexpr const wchar_t* kTiltRecordName = L"Pole Tilt";
  // Survey menu entries the pole always offers besides its sensor's.
  static constexpr UINT kSurveyMenuBits = 0x200 | 0x800;
  // Tilts the compensation accepts: below 15 degrees on either horizontal axis, and a reported
  // magnitude of at most 90 degrees (or none reported).
  static constexpr double kMaxTiltAngle = 0.2617993877991494;
  static constexpr int kMaxTiltMagnitude = 90;
  static constexpr int kNoTiltMagnitude = 2147483647;
  // The shortest pole the plan view draws, metres; the fills of its antenna (or prism) and of
  // its controller box.
  static constexpr double kMinDrawnPole = 0.2;
  static constexpr COLORREF kAntennaColor = 0x0000AFF0;    // RGB(240, 175, 0)
  static constexpr COLORREF kControllerColor = 0x00505050; // RGB(80, 80, 80)

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override;
  // The pages of the sensor `identifier`: prism and prism connection for "TotalStation"; for a
  // receiver its page, then the radio page ("pzGPS", "GPS", "HalvexCodeDifferentialGPS") and the
  // laser-receiver page ("pzGPS"); none for any other. The wizard owns them.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& identifier, SensorMountPoint,
                     CMachineOptionsDlg*) override;
  // A simulator of the sensor's kind stands in for the real sensor, which is held aside the
  // first time (the base has set the simulator flags); true.
  bool StartSimulator() override;
  // The real sensor back in place of the simulator.
  void StopSimulator() override;
  // The clock and tick of the receiver simulators the pole starts (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // The handheld device model on which the range pole is offered.
  static constexpr int kRangePoleHandheld = 16;

  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool CanUseAugmentedGPS() override { return true; }
  bool CanUseBuiltInGPSSensor() override { return true; }
  bool CanUseCodeDifferentialGPS() override { return true; }
  bool CanUseGenericNMEAGPS() override { return false; }
  bool SensorTopOfPoleOK(const CString&) override { return true; }
  UINT ControlMenuLabelStringID() override { return kControlMenuLabelId; }
  // No control menu: nothing is added; -1.
  int GetControlMenuIDs(int, std::vector<MenuTree>&) override { return -1; }
  UINT GetSurveyMenuFlags() override;
  UINT GetSetupMenuFlags() override;
  bool CanStakeoutPoint() override { return true; }
  bool ShowMachineOnScreen() override { return false; }
  bool CalcControlConditionNotMet() override { return false; }

  // ---- Persistence and sensors ----
  void BuildXML(CXMLMachineFile& file) override;
  // Chooses the mode from the "Pole" position sensor, keeps or replaces the sensor, plugs the
  // tilt sensors in or out and sets the pole tip offset from the pole height.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // A new prism dialog for this pole and its total station, without a parent; the one made by
  // the previous call is deleted. The pole keeps the dialog until the next call or its end.
  virtual CSetupTotalStationRangepoleDlg* GetSetupTotalStationRangePoleDialog();
  // Stores the pole height (metres); the tip offset follows at the next reading of the file.
  virtual void SetPoleHeight(double height) { m_poleHeight = height; }
  // "Havrett" gives the implement the receiver's tilt sensors; any other identifier gives it back
  // its own.
  virtual void SetupSlopeSensor(const CString& identifier);
  // Deletes the machine's heading sensor.
  void SetupHeadingSensor(const CString& identifier);

  double PoleHeight() const { return m_poleHeight; }
  // The pole height is measured to the antenna's base (measure mode 1).
  bool MeasureToBase() const { return m_measureMode == 1; }
  // The path's bearing.
  double CompassHeading() const { return m_path.Bearing(); }

  CGPS* Receiver() const { return m_receiver; }
  CPositionSensor* TotalStation() const { return m_totalStation; }
  CHavrettSlopeSensor* CrossTiltSensor() const { return m_crossTilt; }
  CHavrettSlopeSensor* MainTiltSensor() const { return m_mainTilt; }

  // ---- Measurement, navigation and drawing ----
  // Reduced: the sensor's position lowered by the tip offset; else the tip in machine
  // coordinates, (0, 0, -offset).
  bool PrimaryPointOfInterest(CGeoPoint& point, bool reduced) override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  double VerticalOffset() override;
  CGeoPoint CalculatePOIPosition(const CString& implement, const CString& name) override;
  bool MakeObservation(SensorObservation& observation) override;
  bool GetTopoPoints(std::vector<CGeoPoint>& points) override;
  void CalcSteering(CGeoPoint& ignored) override;
  void CalcHeading(double time) override;
  // The cut/fill at the navigation's pole tip (the tilted pole's tip when the receiver reports
  // its tilt and a magnitude in range, else straight below the sensor); false (cut/fill 2e-308)
  // where there is no surface.
  bool CalcControlData() override;
  double LeftCutFill() override;
  double RightCutFill() override;
  // Runs CalcControlData and returns the implement's last cut/fill.
  double CalcSurfaceCutFill();
  void DoMachineTextUpdate(bool failed) override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;

  // The tip of a pole whose sensor reference point is at `antenna`, tilted by the rotations x,
  // y about the horizontal axes and z about the vertical (radians), `offset` metres above the
  // tip. A site rotation other than 2e-308 or 0 turns the tilt heading onto the site grid.
  static CGeoPoint CompensatedTip(CGeoPoint antenna, double x, double y, double z, double offset,
                                  double siteRotation);
  // Whether an observation or topo point at that tilt is accepted.
  static bool TiltAccepted(double x, double y, int magnitude);

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CRangePole();

  // The receiver's tilt, when the primary sensor is a receiver reporting all three angles.
  struct Tilt {
    double x, y, z;
    int magnitude;
  };
  bool ReadTilt(Tilt& tilt);
  // Moves the reduced tip `point` to where the tilted pole stands when the receiver reports all
  // three angles and a magnitude of at most 90 degrees (no 15 degree limit: it is shown, not
  // recorded).
  void FollowNavigationTilt(CGeoPoint& point);
  // The receiver the primary sensor is, else null.
  CGPS* PrimaryReceiver();
  // The site calibration's horizontal rotation, 2e-308 when none.
  virtual double SiteRotation();
  // The quality of the primary sensor into the front navigation data; `connectionTest` reports a
  // receiver that is not connected as having no fix.
  void UpdateReceiverQuality(bool connectionTest);

  // The sensor list holds only `sensor` (the null sensor when none), which becomes primary.
  void UseOnly(CPositionSensor* sensor);
  CGPS* CreateReceiver(const CString& type, CXMLMachineFile& file);

  CGPS* m_receiver = nullptr;
  CGPS* m_savedReceiver = nullptr;
  CPositionSensor* m_totalStation = nullptr;
  CPositionSensor* m_savedTotalStation = nullptr;
  int m_measureMode = 1;
  double m_poleHeight = 2.0;
  CHavrettSlopeSensor* m_crossTilt = nullptr;
  CHavrettSlopeSensor* m_mainTilt = nullptr;
  CHavrettCompassSensor* m_tiltCompass = nullptr;
  CImplement* m_poleImplement = nullptr;
  CPropulsion* m_polePropulsion = nullptr;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  // The pages made last (the wizard owns them) and the prism dialog made last (the pole's).
  CRangePoleGPSDlg* m_gpsPage = nullptr;
  CGNSSRadioDlg* m_radioPage = nullptr;
  CSorvikReceiverDlg* m_laserPage = nullptr;
  CRangePolePrismDlg* m_prismPage = nullptr;
  CRangePolePrismConnectionDlg* m_prismConnectionPage = nullptr;
  std::unique_ptr<CSetupTotalStationRangepoleDlg> m_setupDialog;
};
