// CMastlessDozer: a crawler dozer without a blade mast. The body carries one or two antennas of a
// single GNSS receiver (CGPS, "Body" and "Body Rear"), the blade carries an inertial sensor, and
// the receiver works out the blade's attitude itself. The dozer hands the receiver and the blade
// (CMastlessBlade) the antenna geometry worked out from the installer's measurements, turns the
// receiver's two attitude reports into the blade angle, builds the body frame from the body
// antenna, keeps the blade-wear and calibration records (element "MastlessDozer"), and offers the
// cab menus of the maker's integrated grade control together with the calibration entries.
//
// Everything of CBullDozer not overridden here is inherited unchanged.
//
// Threads: as CBullDozer. UpdateBodyTrans and CalcMainCrossSlope run on the event thread; the
// file is read, the menus run and the drawing happens on the UI thread.
//
// Files: MastlessDozer.cpp (model, record, capability answers, site record, simulator start),
// MastlessDozerGeometry.cpp (antenna geometry, wear offsets, blade angle, body attitude, track
// footprint), MastlessDozerDrawing.cpp (outlines, views, as-built shapes), MastlessDozerMenus.cpp
// (cab menus, shortcut buttons, start-up dialogs, machine texts).
#pragma once

#include "rigvane/dozers/BullDozer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class CAppShortcutMgr;
class CMastlessBlade;
class CMastlessCalibrationWizard;
class CNoSlopeSensor;
class CYalbrinBladeWearBoltsDlg;
class CYalbrinBladeWearEntryDlg;
class CYalbrinCalibrationDlg;
class VU21BitmapButton;
struct XMLMastlessDozer;

class CMastlessDozer : public CBullDozer {
public:
  CMastlessDozer(const CString& name, CXMLMachineFile& file);
  ~CMastlessDozer() override;

  static CString StaticIdentifier() { return L"MastlessDozer"; }
  // The empty number of the machine file: a value not measured yet.
  static constexpr double kUnset = 2e-308;
  // The simulator height offset's step for the keys 'q' (up) and 'r' (down), metres.
  static constexpr double kSimulatorHeightStep = 0.05;
  // A rear-antenna height strictly between these is taken as the old default and becomes 0.
  static constexpr double kRearAboveLow = 1.999;
  static constexpr double kRearAboveHigh = 2.001;
  // The antenna geometry's constants: the slant measuring points lie this much inside the
  // track-to-track distance; the antenna's phase centre is this much above the measured point;
  // the antenna sits this much left of the measured side.
  static constexpr double kSlantBaseInset = 0.212;
  static constexpr double kAntennaHeight = 0.03;
  static constexpr double kAntennaSideInset = 0.106;
  // The tolerance of the body antenna's earth-centred to geographic conversion.
  static constexpr double kBodyAPCTolerance = 5e-11;
  // The sensor-button combination the dozer offers: "Elevation : Cross Slope (3D)".
  static constexpr unsigned kSensorCombination = 13005;
  // Offsets of the dozer's own control-menu entries from the control-menu base.
  enum ControlMenuEntry : int {
    kMenuCalibration = 0,
    kMenuMaterialType = 1,
    kMenuLoadLevel = 5,
    kMenuActivity = 9,
    kMenuGradualStart = 13,
    kMenuGravenor = 16,
    kMenuBladeWear = 17,
  };
  // The "Display text" entries' bits in the context-menu flags.
  static constexpr DWORD kSlopeErrorTextFlag = 0x1000000;
  static constexpr DWORD kBladeHeadingTextFlag = 0x2000000;

  // The maker's grade-control settings (activity, material type, load level, gradual start).
  struct DuvirAzaroState {
    int loadLevel = 0;
    int activity = 0;
    int surface = 0;
    bool gradualStart = false;
    bool operator==(const DuvirAzaroState&) const = default;
  };
  // One end's blade-wear measurements, metres; unset until measured.
  struct BladeWear {
    double actual = kUnset;
    double slant = kUnset;
    double above = kUnset;
    double behind = kUnset;
    bool applied = false;
    bool operator==(const BladeWear&) const = default;
  };
  // The wear offsets handed to the blade: along the blade's ahead axis (N) and vertical (Z).
  struct WearOffsets {
    double leftN = 0.0;
    double leftZ = 0.0;
    double rightN = 0.0;
    double rightZ = 0.0;
    bool operator==(const WearOffsets&) const = default;
  };
  // The indices of the six calibration times: Ebrisk+, blade sensor, blade rotation, pitch
  // compensation, body sensor, frame sensor.
  static constexpr int kCalibrationTimeCount = 6;

  // The reference heading offset of a maker's dozer model text ("<model> <width>" followed by the
  // inch sign): a quarter turn for the 650K and 700K models, a half turn for the 850L models,
  // else 0. Exact and case-sensitive, the inch sign included.
  static double GravenorHeadingOffset(const CString& model);

  // ---- Virtual operations the mastless dozer adds, in slot order ----
  // The corners of the track footprint in body coordinates, or in grid when `toGrid`; true.
  virtual bool AsBuiltFrontEdgeLeft(CGeoPoint& point, bool toGrid);
  virtual bool AsBuiltFrontEdgeRight(CGeoPoint& point, bool toGrid);
  virtual bool AsBuiltRearEdgeLeft(CGeoPoint& point, bool toGrid);
  virtual bool AsBuiltRearEdgeRight(CGeoPoint& point, bool toGrid);
  virtual void SetFrameMainfallOffset(double offset);
  virtual double FrameMainfallOffset();

  // ---- CMachine and CBullDozer overrides, in slot order ----
  bool OpenComms() override;
  // Clears the calibration request and the grade-control status, then the base's.
  bool CloseComms() override;
  // The base's keys first; then 'q' raises and 'r' lowers the simulator height offset.
  bool KeyPressed(unsigned char key) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  bool PlatformOK() const override { return true; }
  bool ShowInMachineList() override { return false; }
  bool Allow3DView() override { return false; }
  bool ShortcutsNoTopRow() override { return true; }
  // No sensor-adjust dialog: the out pointer is left as it is.
  bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent, unsigned dialogId) override;
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                               MachineShortcutAction& action) override;
  int GetShortcutMenuIDs(VU21BitmapButton* button, int firstId, std::vector<MenuTree>& menus) override;
  bool ShortcutsChanged() override;
  bool RaiseImplementViewPoint() override { return true; }
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  bool InitialDialogRequest(CWnd** dialogOut, CWnd* parent) override;
  bool EndInitialDialogRequest(int result) override;
  bool AfterStartupDialogRequest(CWnd** dialogOut, CWnd* parent) override;
  bool EndAfterStartupDialogRequest(int result) override;
  // Tells the receiver a calibration occurred (it reports so in its next diagnostics).
  void GeometryHasChanged() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void GetMachineText(std::vector<CString*>& out, ContextSource source) override;
  bool UpdateScreenTextOnIdle() override { return true; }
  // The body transform, always.
  CGeo7PTrans* AsBuiltReferenceFrame() override { return &m_bodyTrans; }
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag, bool toGrid) override;
  BYTE JDStatus() override { return m_gravenorStatus; }

protected:
  bool StartSimulator() override;

public:
  void CalcMainCrossSlope(CGeoPoint& point) override;
  // The base dozer's control step unchanged.
  bool CalcControlData() override;

protected:
  void UpdateBodyTrans(CGeoPoint& position) override;

public:
  // One combination, "Elevation : Cross Slope (3D)": the position sensor, then the blade's
  // cross slope; it becomes the current one.
  void PopulateSensorButtonList() override;
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override;
  void DoMachineTextUpdate(bool clear) override;
  void CreateDrawingPolys() override;
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }
  // The body transform, always.
  CGeo7PTrans& AttitudeReferenceFrame() override { return m_bodyTrans; }
  // The blade's yaw against the body from the receiver's two attitude reports; unset when the
  // primary sensor is not a receiver. The argument is not used.
  double CalculateBladeAngle(double angle) override;
  // The blade's slope sensors are never replaced; only the valve display is set.
  void SetupSlopeSensor(const CString& sensorInput) override;
  // Sends nothing: the mastless receiver takes no slope-system set points from here.
  bool CalcRazorivControlData(CGPS& gps) override;
  int GetCalibrateSubMenuIDs(int firstId, std::vector<MenuTree>& menus) override;

  // ---- Read access and setters (tests, pages, the calibration dialog) ----
  CMastlessBlade* MastlessBlade() const { return m_mastlessBlade; }
  CNoSlopeSensor* EmptySlopeSensor() const { return m_emptySlopeSensor; }
  double SimulatorHeightOffset() const { return m_simulatorHeightOffset.load(); }
  bool CalibrateRequested() const { return m_calibrateRequested; }
  void SetCalibrateRequested(bool requested) { m_calibrateRequested = requested; }
  BYTE GravenorStatus() const { return m_gravenorStatus; }
  const DuvirAzaroState& ShownState() const { return m_shownState; }
  const DuvirAzaroState& RequestedState() const { return m_requestedState; }
  unsigned LastGravenorChange() const { return m_lastGravenorChange; }
  int ControlMenuBase() const { return m_controlMenuBase; }
  int ContextMenuBase() const { return m_contextMenuBase; }
  int CalibrateSubMenuId() const { return m_calibrateSubMenuId; }
  const CString& SlopeErrorText() const { return m_slopeErrorText; }
  const CString& BladeAngleText() const { return m_bladeAngleText; }
  const BladeWear& LeftWear() const { return m_leftWear; }
  const BladeWear& RightWear() const { return m_rightWear; }
  void SetLeftWear(const BladeWear& wear) { m_leftWear = wear; }
  void SetRightWear(const BladeWear& wear) { m_rightWear = wear; }
  const WearOffsets& Wear() const { return m_wearOffsets; }
  double FrontTrackEdge() const { return m_frontTrackEdge; }
  double RearTrackEdge() const { return m_rearTrackEdge; }
  double BladeBoltDistance() const { return m_bladeBoltDistance; }
  double BladeBoltEdgeDistance() const { return m_bladeBoltEdgeDistance; }
  const std::array<std::int64_t, kCalibrationTimeCount>& CalibrationTimes() const { return m_calibrationTimes; }
  const std::array<std::int64_t, kCalibrationTimeCount>& ClearedTimes() const { return m_clearedTimes; }
  int DynamicPerformance() const { return m_dynamicPerformance; }
  // The machine-file record as the members stand ("CalibrateRequested" false), and the members
  // from a record (a rear height near 2 becomes 0; a calibration request is kept).
  XMLMastlessDozer RecordFromMembers() const;
  void MembersFromRecord(const XMLMastlessDozer& record);

  // The wear offsets of one end: along the blade (N) and vertical (Z) from the slant less the
  // actual value, turned by atan(behind / above); both 0 when the slant or the actual is unset.
  static void EndWearOffsets(const BladeWear& wear, double& n, double& z);

protected:
  friend class CMachineFactory;
  // An empty dozer for prototypes and virtual machines: no blade replacement, no empty slope
  // sensor.
  CMastlessDozer();

  // Antenna offsets to the blade and the receiver, the wear offsets into the members; `ahead`
  // gets the front antenna's ahead value.
  void CalcBladeOffsets(double& ahead);
  // The wear offsets recomputed from the wear members (both ends).
  void ComputeWearOffsets();
  // The wear offsets handed to the blade.
  void ApplyWearOffsetsToBlade();
  // The blade record's antenna mounts refreshed from the blade's offsets and written back.
  void RefreshAntennaMounts(CXMLMachineFile& file);
  // The dozer's position sensor as a receiver (null when it is not one).
  CGPS* Receiver() const;
  // The body reference point: the receiver's body antenna (when not simulating and it converts),
  // else the dozer's body point.
  CGeoPoint BodyReferencePoint();
  // The corner of the track footprint at `northing`, on the side `sign` (-1 left, +1 right).
  bool TrackFootprintCorner(CGeoPoint& point, double northing, double sign, bool toGrid);

  // ---- Cab work (menus, start-up dialogs, shortcut buttons, texts) ----
  // Shows a grade-control button's bitmap ("_G" appended while the status is 0); records the
  // time of the change when `recordTime`.
  void UpdateVAVOButton(VU21BitmapButton* button, const CString& bitmap, bool recordTime);
  // The calibration dialog, fresh; `fromMenu` hands it the frame sensor mainfall offset too.
  CYalbrinCalibrationDlg* OpenCalibrationDlg(bool fromMenu, CWnd* parent, UINT argument);
  // Takes the dialog's values back, deletes it, and (from the menu) asks the blade-wear question.
  void EndCalibrationDlg(bool fromMenu, CWnd* parent);
  // "Ensure that Blade Wear Measurements are current": true when "Blade Wear" was chosen.
  bool AskBladeWear(CWnd* parent);
  // The blade-wear wizard with its bolts, right and left pages, fresh.
  CMastlessCalibrationWizard* BuildBladeWearWizard();
  // The wear pages' values into the members (the wizard ended with OK); `receiverTest` is the
  // sensor whose being a receiver decides the wear offsets' recomputation.
  void ApplyBladeWearPages(CPositionSensor* receiverTest);
  // Deletes the wizard and the two wear pages.
  void ReleaseBladeWearWizard();
  // Deletes every dialog the cab menus hold (the destructor).
  void ReleaseCabDialogs();

  // ---- Members, in declaration order ----
  CYalbrinCalibrationDlg* m_calibrationDlg = nullptr;
  CMastlessCalibrationWizard* m_bladeWearWizard = nullptr;
  CYalbrinBladeWearEntryDlg* m_leftWearPage = nullptr;
  CYalbrinBladeWearEntryDlg* m_rightWearPage = nullptr;
  CYalbrinBladeWearBoltsDlg* m_boltsPage = nullptr;
  // The grade-control shortcut buttons, not owned.
  VU21BitmapButton* m_activityButton = nullptr;
  VU21BitmapButton* m_surfaceButton = nullptr;
  VU21BitmapButton* m_loadLevelButton = nullptr;
  VU21BitmapButton* m_gradualStartButton = nullptr;
  int m_controlMenuBase = 0;
  int m_contextMenuBase = 0;
  int m_calibrateSubMenuId = 0;
  DuvirAzaroState m_shownState;
  BYTE m_gravenorStatus = 0;
  DuvirAzaroState m_requestedState;
  unsigned m_lastGravenorChange = 0;
  bool m_shortcutsChanged = false;
  // Handed by address to the calibration dialog; the dozer does not read it.
  bool m_calibrationDlgFlag = false;
  CNoSlopeSensor* m_emptySlopeSensor = nullptr;
  CString m_slopeErrorText;
  CString m_bladeAngleText;
  // Slant and track dimensions.
  double m_leftSlantHeight = 0.0;
  double m_rightSlantHeight = 0.0;
  double m_trackHeightLeft = 0.0;
  double m_trackHeightRight = 0.0;
  double m_trackToTrack = 0.0;
  double m_leftBladeOffset = 0.0;
  double m_rightBladeOffset = 0.0;
  bool m_measureSlant = true;
  int m_dynamicPerformance = 0;
  // Front antenna above, ahead, right; rear antenna above, ahead, right relative to the front.
  double m_above = 0.0;
  double m_ahead = 0.0;
  double m_right = 0.0;
  double m_rearAbove = 0.0;
  double m_rearAhead = 0.0;
  double m_rearRight = 0.0;
  double m_frameMainfallOffset = kUnset;
  // The track edges ahead of the body reference (front, rear).
  double m_frontTrackEdge = 0.0;
  double m_rearTrackEdge = 0.0;
  // Set by the keys on the user-interface thread, read by the event thread's simulated body.
  std::atomic<double> m_simulatorHeightOffset{0.0};
  bool m_calibrateRequested = false;
  BladeWear m_leftWear;
  BladeWear m_rightWear;
  WearOffsets m_wearOffsets;
  double m_bladeBoltDistance = kUnset;
  double m_bladeBoltEdgeDistance = kUnset;
  // Which start-up dialog EndInitialDialogRequest ends: false the calibration dialog, true the
  // blade-wear wizard.
  bool m_afterStartup = false;
  std::array<std::int64_t, kCalibrationTimeCount> m_calibrationTimes{};
  std::array<std::int64_t, kCalibrationTimeCount> m_clearedTimes{};
  // The blade (also m_blade and m_implement; owned through m_blade).
  CMastlessBlade* m_mastlessBlade = nullptr;

  // ---- cab ----
  // The offset of a command id from the control-menu base when the id is one of the dozer's own
  // entries (0 to 17), else -1.
  int OwnMenuOffset(unsigned id) const;

public:
  // The tick count the grade-control choices record (the system's unless a test sets it).
  std::function<unsigned()> m_cabTickCount;
};
