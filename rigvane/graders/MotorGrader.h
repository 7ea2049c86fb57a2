// CMotorGrader: a wheeled machine carrying one blade that turns about the machine's vertical axis,
// positioned by one sensor chosen in the machine file: a GNSS receiver (plain, on the sensor hub,
// or the laser-augmented pzGPS receiver) or a robotic total station. CMachine supplies the event
// thread, the views, the sensor buttons, logging and the machine-file plumbing; the grader
// supplies its sensor, blade and wheels, the setup pages, the cab menu, the blade keys of the
// simulator, the control step, the body transform, and what it adds to the position log and the
// site record.
//
// A file whose position input is "Dostrel-SLR4" (a GNSS grader) or "Dostrel-SLR4" / "Hublen-SLR4"
// (a total-station grader) gets its position from the control box, not from a sensor of its own:
// the grader has no local position sensor (PositionSensor() is null, the machine's primary sensor
// stays the placeholder) and every step that would use one skips it.
//
// The blade's rotation comes from a rotation sensor the grader owns; a controller writes it on a
// real machine, the simulator's blade keys write it while the simulator runs.
//
// Threads: the UI thread constructs, reads the file, builds pages and menus, draws and destroys;
// the event thread runs the per-position steps (UpdateBodyTrans, CalcControlData, CalcSteering)
// under the machine's locks, as CMachine does.
//
// Files: MotorGrader.cpp (model, persistence, answers, sensor buttons, keys, per-position steps,
// logging), MotorGraderMenus.cpp (cab menu and setup pages), MotorGraderDrawing.cpp (views and
// avoidance outline), MotorGraderSimulator.cpp (simulator start).
#pragma once

#include "rigvane/machine/Machine.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class CGPSCommsDlg;
class CGPSImplementDlg;
class CGPSPrecisionsDlg;
class CGNSSRadioDlg;
class CGraderBlade;
class CGraderDiagnosticsDlg;
class CLPSCommsDlg;
class CRotationSensor;
class CSorvikReceiverDlg;
class CWheels;
struct GPSSimulatorSeams;
struct XMLOffset3D;

class CMotorGrader : public CMachine {
public:
  CMotorGrader(const CString& name, CXMLMachineFile& file);
  ~CMotorGrader() override;

  static CString StaticIdentifier() { return L"Motor Grader"; }
  static constexpr UINT kStringId = 13675;   // "Motor grader"
  static constexpr UINT kMenuIconId = 13190; // the machine list's bitmap
  // The blade's name, as the implement and its machine-file record.
  static constexpr const wchar_t* kBladeName = L"Blade";
  // The blade width a grader starts with, in metres.
  static constexpr double kDefaultBladeWidth = 3.658;
  // The survey-menu flag the grader adds to the base flags.
  static constexpr UINT kSurveyMenuFlag = 0x400;
  // The simulator's blade keys: 'O' and F12 turn it one way, F11 the other.
  static constexpr unsigned char kKeyTurnLeft = 0x4F;  // 'O'
  static constexpr unsigned char kKeyTurnLeftF12 = 123; // F12
  static constexpr unsigned char kKeyTurnRight = 122;  // F11
  // Where the site record carries the blade's rotation: its first machine-specific angle, the
  // value after the heading.
  static constexpr int kSiteBladeRotation = 4;
  // Joystick buttons 4 and 5.
  static constexpr UINT kJoystickButton4 = 0x08;
  static constexpr UINT kJoystickButton5 = 0x10;
  // The number of profile-view wheel circles: three wheels, then their three hubs.
  static constexpr int kWheelCircleCount = 6;

  // ---- Virtual operations the grader adds, in slot order ----
  // Chooses the blade's slope sensors for the sensor input; the grader does nothing here.
  virtual void SetupSlopeSensor(const CString& sensorInput);
  // The control type is one of the blade-control interfaces "Cat CAN", "HBM", "Plus1", "Farnook CAT".
  virtual bool InterfaceIsVerevedod();
  // As InterfaceIsVerevedod without "Plus1", which controls no elevation.
  virtual bool ElevationInterfaceIsVerevedod();

  // ---- CMachine overrides ----
  // While the simulator runs, 'O'/F12 and F11 turn the blade within +-80 degrees in 5-degree steps
  // before the base sees the key; a key at a limit is taken without reaching the base.
  bool KeyPressed(unsigned char key) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  // Two receivers (left and right) for the plain GNSS receiver only.
  bool SensorLeftAndRightMountOK(const CString& sensor) override;
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // No options page.
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  bool RaiseImplementViewPoint() override { return true; }
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  UINT GetSurveyMenuFlags() override;
  void Joy1Moved(JOYINFO& info) override;
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  void UpdateArmAngles(double a1, double a2, double a3, double a4, double a5) override;
  // "default", "Earthworks (cut)" (lower) and "Earthworks (fill)" (higher).
  void SetDefaultAsBuiltUpdateParameters(AsBuiltUpdateParameters& parameters) override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The blade's reach in machine coordinates: 1.25 blade widths behind the middle edge to 0.75
  // ahead, the half-width narrowed by the cosine of a valid rotation; `distance` is not used.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  bool StartSimulator() override;
  void OnSimulatorPlaybackUpdate() override;
  bool CalcControlData() override;
  void CalcSteering(CGeoPoint& point) override;

protected:
  void UpdateBodyTrans(CGeoPoint& position) override;

public:
  void HandleSwitches() override {}
  void EventOccurred(HANDLE) override {}
  // The base list; the sensor's side picks the default (13006 right, 13005 left) and drops the
  // other side's combinations; then "Elevation (2D) : Slope (3D)" and "Slope (3D) : Elevation (2D)".
  void PopulateSensorButtonList() override;
  void ComboIDChange(unsigned combination) override;
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  void OnDoMachineLogging(mblog_Position* record) override;
  // The six profile-view circles: wheels at 2.5 ahead, 2.5 and 4 behind, then their hubs, each
  // offset right by the smaller of 0.5 and a third of the blade width.
  void CreateDrawingPolys() override;
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }
  void EndSlopeAdjustDlg() override;
  void SetAuto(bool, bool) override {}
  bool CanDoLightBars() override { return true; }

  // ---- Read access ----
  // The grader's own position sensor (a simulator once it runs); null for a control-box sensor
  // and for a bare or virtual grader.
  CPositionSensor* PositionSensor() const { return m_positionSensor; }
  CGraderBlade* Blade() const { return m_blade; }
  CWheels* Wheels() const { return m_wheels; }
  CRotationSensor* BladeRotationSensor() const { return m_rotationSensor.get(); }
  // The diagnostics page the last GetDiagnosticPages made (the grader owns it); null before.
  CGraderDiagnosticsDlg* DiagnosticsPage() const { return m_diagnosticsPage.get(); }
  unsigned FirstMenuId() const { return m_firstMenuId; }
  // A copy of one wheel circle (0-2 wheels, 3-5 hubs), taken under the lock of their rebuild.
  std::vector<CGeoPoint> WheelCircle(int index);
  // The clock and tick of the GNSS simulators StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

protected:
  // The factory makes the prototypes and virtual graders it asks.
  friend class CMachineFactory;
  // An empty grader for subclasses, prototypes and virtual machines: no sensor, no blade, and
  // the base's placeholders for the propulsion and the slope sensors.
  CMotorGrader();

  // The position sensor the current sensor type and position input ask for; null for a
  // control-box sensor.
  CPositionSensor* CreateGraderPositionSensor(CXMLMachineFile& file);
  // Puts the machine's placeholders back and deletes the grader's sensor, blade and wheels.
  void ReleaseGraderParts();
  // Turns the blade by one key step: the result says whether the key was taken at a limit
  // (true, the base does not see it) or the blade turned (false, the base sees it).
  bool TurnBladeByKey(unsigned char key);
  // Copies of the body frame and the blade frame as the last position pass left them.
  void DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& blade);

  // ---- Members (owned pointers deleted by the destructor) ----
  CPositionSensor* m_positionSensor = nullptr;
  CGraderBlade* m_blade = nullptr;
  CWheels* m_wheels = nullptr;
  std::unique_ptr<CRotationSensor> m_rotationSensor;
  unsigned m_firstMenuId = 0;
  bool m_menuBuilt = false;
  // The setup pages of the last GetSetupPages, owned by the wizard that took them.
  CGPSImplementDlg* m_implementPage = nullptr;
  CGPSImplementDlg* m_secondImplementPage = nullptr;
  CGPSPrecisionsDlg* m_precisionsPage = nullptr;
  CGPSCommsDlg* m_gpsCommsPage = nullptr;
  CLPSCommsDlg* m_lpsCommsPage = nullptr;
  CSorvikReceiverDlg* m_beamReceiverPage = nullptr;
  CGNSSRadioDlg* m_radioPage = nullptr;
  std::array<std::vector<CGeoPoint>, kWheelCircleCount> m_wheelCircles;
  // Guards the wheel circles (rebuilt on reading the file, read by the views).
  std::mutex m_drawingLock;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  std::unique_ptr<CGraderDiagnosticsDlg> m_diagnosticsPage;
};

// The simulated antenna line's turn for a blade carried by two points of interest: pi/2 less the
// azimuth from the first point to the second moved right by the blade width, in [0, 2 pi).
double MotorGraderAntennaOrientation(const XMLOffset3D& first, const XMLOffset3D& second, double bladeWidth);
