// CBullDozer: a crawler dozer, a body on two tracks pushing a blade whose cutting edge is guided
// in elevation and cross slope. It owns one position sensor (a GNSS receiver on the blade mast or
// on the body, or a robotic total station's prism), optionally a second GNSS receiver named
// "ebrisk", the blade (CDozerBlade) and the tracks (C2Track). CMachine supplies the event thread,
// the views, the sensor buttons, logging and the machine-file plumbing; the dozer supplies which
// sensors feed the blade's slopes, the blade and body geometry of each position, the drawing,
// the cab menu and setup pages, the simulator start and its machine-file records.
//
// A total-station dozer whose position input is "Dostrel-SLR4" or "Hublen-SLR4" gets its position
// from the control box, not from a sensor of its own: it has no local position sensor
// (PositionSensor() is null, the machine's primary sensor stays the placeholder) and every step
// that would use one skips it.
//
// Threads: the UI thread constructs, reads the file, draws and destroys; the event thread runs
// the per-position steps (CalcMainCrossSlope, UpdateBodyTrans, CalcControlData, UpdateCutFill)
// under the machine's locks, as CMachine does. The drawing polygons are rebuilt only under the
// event-processing lock (between two passes) and read by the UI thread.
//
// Files: BullDozer.cpp (model, persistence, slope sources, capability answers), BullDozerGuidance.cpp
// (body attitude and control step), BullDozerDrawing.cpp (outlines, views, avoidance outline),
// BullDozerMenus.cpp (cab menu, options page, setup pages), BullDozerSimulator.cpp (simulator start).
#pragma once

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/machine/Machine.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class C2Track;
class CDozerBlade;
class CGPS;
class CWnd;
struct GPSSimulatorSeams;

class CBullDozer : public CMachine {
public:
  CBullDozer(const CString& name, CXMLMachineFile& file);
  ~CBullDozer() override;

  static CString StaticIdentifier() { return L"BullDozer"; }
  static constexpr UINT kStringId = 13195;   // "Bulldozer"
  static constexpr UINT kMenuIconId = 13143; // the machine list's bitmap
  // The second GNSS receiver's name, as a sensor and as its machine-file record.
  static constexpr const wchar_t* kSecondReceiverName = L"ebrisk";
  // The blade's name, as the implement and its machine-file record.
  static constexpr const wchar_t* kBladeName = L"Blade";
  // The blade width a new dozer starts with, in metres.
  static constexpr double kDefaultBladeWidth = 3.2;
  // The name of the tilt offsets' record.
  static constexpr const wchar_t* kTiltSensorName = L"TiltSensor";
  // The key the dozer takes whatever its state ('T').
  static constexpr unsigned char kTakenKey = 0x54;
  // The survey-menu flag the dozer adds to the base flags.
  static constexpr UINT kSurveyMenuFlag = 0x400;
  // The number of cab-menu dialogs the dozer can hold open.
  static constexpr int kCabMenuDialogCount = 14;
  // The number of outline polygons: five profile polygons, then four plan polygons.
  static constexpr int kDrawingPolygonCount = 9;

  // ---- Virtual operations the dozer adds, in slot order ----
  // Chooses which slope sensors feed the blade for the sensor input `sensorInput`; nothing for
  // a virtual machine.
  virtual void SetupSlopeSensor(const CString& sensorInput);
  // The vertical drawing unit of the profile and section views: the blade width / 3.
  virtual double ScaleY();
  // Blade set points of the outside maker's slope system on `gps`; the control step never calls
  // it, and the plain dozer produces none (false).
  virtual bool CalcRazorivControlData(CGPS& gps);
  // The John Deere setup pages (precisions, then radio) for the mount name and sensor.
  virtual void GetVAVOSetupPages(std::vector<CRigvanePage*>& pages, const CString& name, const CString& mountName,
                                 const CString& sensorId);
  // The calibration menu's sub-menu: the dozer adds nothing and returns `firstId`.
  virtual int GetCalibrateSubMenuIDs(int firstId, std::vector<MenuTree>& menus);

  // ---- CMachine overrides, in slot order ----
  bool OpenComms() override;
  bool CloseComms() override;
  // The base first; then the dozer takes 'T' (which switches nothing) and no other key.
  bool KeyPressed(unsigned char key) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return false; }
  bool CanUseAugmentedGPS() override { return true; }
  bool CanUseCodeDifferentialGPS() override { return true; }
  bool CanUsePrism() override { return false; }
  bool SensorMidMountOK(const CString&) override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return false; }
  // True for the plain GNSS receiver's identifier only (these three).
  bool SensorLeftAndRightMountOK(const CString& sensor) override;
  bool SensorBodyMastlessMountOK(const CString& sensor) override;
  bool SensorBodyFrontAndRearMountOK(const CString& sensor) override;
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  // No sensor-adjust dialog: the out pointer is left as it is.
  bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent, unsigned dialogId) override;
  void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog) override;
  // Adds no page.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  bool RaiseImplementViewPoint() override { return true; }
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  // The base flags with 0x400.
  UINT GetSurveyMenuFlags() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The blade's footprint behind its cutting edge, in grid coordinates; `distance` is not used.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  double LeftCutFill() override;
  double RightCutFill() override;
  bool UpdateScreenTextOnIdle() override { return false; }
  // "default", "Earthworks (cut)" (lower) and "Earthworks (fill)" (higher).
  void SetDefaultAsBuiltUpdateParameters(AsBuiltUpdateParameters& parameters) override;
  bool StartSimulator() override;
  void UpdateCutFill() override;
  void CalcHeading(double minimumMove) override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  bool CalcControlData() override;

protected:
  void UpdateBodyTrans(CGeoPoint& position) override;

public:
  // Does nothing.
  void EventOccurred(HANDLE event) override;
  // The base list without 13016, 13018, 13019 and 13006 (and 13013, 13015 on "Dostrel-SLR4");
  // the default combination becomes 13005.
  void PopulateSensorButtonList() override;
  // The base, then the slope sources again for the current sensor input.
  void ComboIDChange(unsigned combination) override;
  void CreateDrawingPolys() override;
  // No slope-adjust dialog: null.
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }
  // The body's transform with the receiver on the body, else the base frame.
  CGeo7PTrans& AttitudeReferenceFrame() override;
  bool CanDoLightBars() override { return true; }

  // ---- Read access ----
  // The dozer's own position sensor (a simulator once it runs); null for a control-box total
  // station and for a bare or virtual dozer.
  CPositionSensor* PositionSensor() const { return m_positionSensor; }
  CGPS* SecondReceiver() const { return m_secondReceiver; }
  CDozerBlade* Blade() const { return m_blade; }
  C2Track* Tracks() const { return m_tracks; }
  HANDLE SecondReceiverEvent() const { return m_secondReceiverEvent; }
  const XMLInclinometer& InclinometerRecord() const { return m_inclinometer; }
  double TiltPitchOffset() const { return m_tiltPitchOffset; }
  double TiltRollOffset() const { return m_tiltRollOffset; }
  void SetTiltOffsets(double pitch, double roll);
  CString JDModel() const { return m_jdModel; }
  void SetJDModel(const CString& model) { m_jdModel = model; }
  unsigned CabMenuBaseId() const { return m_cabMenuBaseId; }
  // One outline polygon in blade coordinates (index 0-4 profile, 5-8 plan); a copy taken under
  // the lock that guards their rebuild.
  std::vector<CGeoPoint> DrawingPolygon(int index);
  // The outline's set-back behind the middle edge, as the last CreateDrawingPolys computed it.
  double DrawingSetBack() const { return m_drawingSetBack; }
  // The body's slope angles (main, cross) as the rotations of its transform: the cross rotation
  // asin(sin cross * cos main), the main rotation asin(sin main / cos crossRotation) with the
  // quotient clamped to [-1, 1].
  static void BodyRotationsFromSlopes(double main, double cross, double& mainRotation, double& crossRotation);
  // The clock and tick of the simulators StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  const GPSSimulatorSeams& SimulatorSeams() const { return *m_simulatorSeams; }

protected:
  // The factory makes the prototypes and virtual dozers it asks.
  friend class CMachineFactory;
  // An empty dozer for subclasses, prototypes and virtual machines: no sensors, no blade, no
  // tracks; the second-receiver event is created.
  CBullDozer();

  // The sensor input stored as the machine's current one, after an older file's upgrade.
  static CString UpgradeLegacySensorInput(const CString& slopeSensorType);
  // The position sensor the current sensor type asks for, named by the mount point; null for a
  // control-box total station. Creates the second receiver too when the choices call for one.
  CPositionSensor* CreateDozerPositionSensor(CXMLMachineFile& file, SensorMountPoint mountPoint);
  // The position sensor's mount point is on the body.
  bool ReceiverOnBody();
  // Puts the machine's placeholders back and deletes the dozer's sensors, blade, tracks and
  // cab-menu dialogs (the destructor, and a constructor that failed part-way).
  void ReleaseDozerParts();
  // Copies of the body frame and the blade frame as the last position pass left them.
  void DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& blade);

  // ---- Members, in declaration order (owned pointers deleted by the destructor) ----
  CPositionSensor* m_positionSensor = nullptr;
  CGPS* m_secondReceiver = nullptr;
  CDozerBlade* m_blade = nullptr;
  C2Track* m_tracks = nullptr;
  unsigned m_cabMenuBaseId = 0;
  // The pages and wizards opened from the cab menu, owned, null when closed.
  std::array<std::unique_ptr<CWnd>, kCabMenuDialogCount> m_cabMenuDialogs;
  XMLInclinometer m_inclinometer;
  double m_tiltPitchOffset = 0.0;
  double m_tiltRollOffset = 0.0;
  CGeoPoint m_bodyPoint;
  HANDLE m_secondReceiverEvent = nullptr;
  CString m_jdModel;
  std::array<std::vector<CGeoPoint>, kDrawingPolygonCount> m_drawingPolys;
  double m_drawingSetBack = 0.0;
  // Guards the drawing polygons and the set-back (rebuilt on reading the file, read by the views).
  std::mutex m_drawingLock;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
