// CSnowGroomer: a snow groomer on tracks, a GNSS receiver on the body or one on each side of it.
// A blade hangs in front of the body on a boom pivoted on the body; both the blade ("Blade") and
// the body's footprint across the machine at the antenna ("Body") are snow ploughs with a left, a
// middle and a right point, and the snow height (the cut/fill against the design) is reported at
// the centre of whichever of the two is primary. Its as-built record follows the body (the body
// frame and the body's left and right points); it gives no elevation guidance and no steering set
// points, and can be anchored to a point (a winch anchor).
//
// Frames: the body frame has its origin at the antenna, north straight ahead, east to the right,
// elevation up (metres); the body transform carries it to grid. The blade frame has its origin at
// the boom tip and is rebuilt on every position from the boom and blade attitude.
//
// Attitude sensors: with the sensor input "Vendrak" the body, boom and blade sensors of the
// groomer record are looked up on the sensor hub by their node numbers; while one is present and
// online it replaces the body slopes (body sensor), the boom pitch (boom sensor) or the blade's
// pitch, roll and twist (blade sensor). Without them the boom and blade follow the body.
//
// Threads: the event thread runs the position passes (CalcMainCrossSlope, UpdatePOIs, the cut/fill)
// under the machine lock; the views read the frames and the points of interest from the UI thread
// under the same lock (the machine's drawing lock), as do the setup's UpdateParametersFromXML and
// the simulator start, which also hold the event-processing lock so that no pass runs meanwhile.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/machine/Machine.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class C2Track;
class CNumericKeypad;
class CGPSElevationControlButton;
class CRedUruvoformation;
class CSensorClock;
class CSnowPlough;
class CTopoUI;
struct GPSSimulatorSeams;

namespace vendrak {
class CAttitudeSensor;
}

class CSnowGroomer : public CMachine {
public:
  // `outputClock` (null: the system's) paces the data output's send thread and stamps its
  // records: the 60000 ms standstill period and the 0.5 m move run on it.
  CSnowGroomer(const CString& name, CXMLMachineFile& file, const CSensorClock* outputClock = nullptr);
  ~CSnowGroomer() override;

  static CString StaticIdentifier() { return L"SnowGroomer"; }
  static constexpr UINT kStringId = 14009;
  static constexpr UINT kMenuIconId = 13288;
  // The one sensor-button combination, "3D Elevation only".
  static constexpr unsigned kComboElevation = 13010;
  static constexpr const wchar_t* kBladeName = L"Blade";
  static constexpr const wchar_t* kBodyName = L"Body";

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  // The right antenna page; for the body's two sides the left antenna page; the precisions page;
  // the connection page without an options page or for the "Generic" position input; the radio
  // page. The wizard owns them.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  static constexpr UINT kAntennaPageTitle = 14208;
  static constexpr UINT kRightAntennaPicture = 13290;
  static constexpr UINT kLeftAntennaPicture = 14825;
  CMachineOptionsDlg* GetOptionsPage(const CString&, SensorMountPoint) override { return nullptr; }

  bool CanUseGPS() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  bool SensorBodyLeftAndRightMountOK(const CString&) override { return true; }
  // The machine's body frame.
  CGeo7PTrans* AsBuiltReferenceFrame() override { return &Body(); }
  bool AsBuiltEdgeLeft(CGeoPoint& point, bool grid) override { return BodyLeftPOI(point, grid); }
  bool AsBuiltEdgeRight(CGeoPoint& point, bool grid) override { return BodyRightPOI(point, grid); }
  bool CanDoElevationGuidance() override { return false; }
  bool CanDoSteeringSetpoints() override { return false; }
  bool CanDoLightBars() override { return true; }
  // An angle in radians brought into [-pi, pi] by at most one turn either way (the implement's
  // rule): above pi one turn is taken off, then below -pi one turn is added.
  static double NormaliseSensorAngle(double angle);

  // The body implement's left, right and middle points (false without a body implement: the
  // bare prototype has none).
  virtual bool BodyLeftPOI(CGeoPoint& point, bool grid);
  virtual bool BodyRightPOI(CGeoPoint& point, bool grid);
  virtual bool BodyCenterPOI(CGeoPoint& point, bool grid);

  // The elevation, steering, position-check or topo point becomes the body's or the blade's
  // middle point.
  void SetBodyCenterAsPrimary(PointOfInterestType type);
  void SetBladeCenterAsPrimary(PointOfInterestType type);
  // True while the simulator runs; otherwise no present attitude sensor is offline.
  bool AllSensorsOnline();

  void SetAnchorPoint(const CGeoPoint& point);
  // The anchor point holds a valid 2D grid position.
  bool IsAnchored();
  CGeoPoint AnchorPoint();

  // ---- Persistence and setup ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  const XMLSnowGroomer& GroomerRecord() const { return m_record; }
  double ToFront() const { return m_toFront; }

  // ---- Components ----
  CImplement* Implement(const CString& name) override;
  // The blade while its centre is primary, else the body.
  CImplement* Implement() override;
  CImplement* GetImplement(CPositionSensor*) override;
  CSnowPlough* Blade() const { return m_blade; }
  CSnowPlough* BodyImplement() const { return m_body; }
  bool BladeCenterPrimary() const { return m_bladeCenterPrimary; }
  CPositionSensor* GNSSSensor() const { return m_gnss; }

  // ---- Pose and points of interest ----
  CGeo7PTrans* GetTransForPOI(CString name) override;
  bool GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid) override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  using CMachine::GetPOINames;
  void GetPOINames(std::vector<PointOfInterestName>& list) override;
  PointOfInterestName GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list) override;
  bool PositionCheck(CGeoPoint& point, const CString& implement, const CString& name) override;
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  // The snow height at both ploughs is worked out against the primary sensor's design (the
  // ploughs drive nothing); false: the groomer sends no control data.
  bool CalcControlData() override;
  void UpdateCutFill() override;
  double LeftCutFill() override;
  double RightCutFill() override;
  void EventOccurred(HANDLE) override {}

  // The boom and blade attitude as the last pass left them (radians), and the boom's ends in the
  // body frame.
  struct Kinematics {
    double boomPitch = 0.0;
    double bladePitch = 0.0;
    double bladeRestPitch = 0.0;
    double bladeRoll = 0.0;
    double bladeTwist = 0.0;
    CGeoPoint boomPivot;
    CGeoPoint boomTip;
  };
  Kinematics GetKinematics();

  // ---- Drawing (SnowGroomerDrawing.cpp) ----
  // The sixteen outlines: plan outlines in the body frame, scaled from a 3.6 m wide reference
  // machine to the body width, the pivot distance and the antenna offsets; side outlines in the
  // body frame except the boom (boom frame: origin at the pivot, north along the boom) and the
  // blade side (blade frame).
  enum DrawingList : int {
    kRightTrack,
    kLeftTrack,
    kBodyOutline,
    kRearTiller,
    kBodyTop,
    kCab,
    kRightCabSide,
    kLeftCabSide,
    kUpperBody,
    kWindows,
    kLowerBody,
    kTrack,
    kBladeSide,
    kTillerArm,
    kBoom,
    kTiller,
    kDrawingListCount
  };
  void CreateDrawingPolys() override;
  // A copy of one outline, taken under the machine lock (empty for another index).
  std::vector<CGeoPoint> DrawingPoly(int list);
  // The views (UI thread) draw from copies of the frames and outlines taken under the machine
  // lock, which the position passes hold while they move them.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The body centre the plan view last drew the anchor cable from (grid).
  CGeoPoint BodyCenterDrawn();

  // ---- Menus and shortcut buttons (SnowGroomerMenus.cpp) ----
  // The machine's control menu, then "PowerGis Output" with "Center" (the control menu base B)
  // and "Left and Right Edge" (B + 1), the one of the record form in use checked; B + 2.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // B and B + 1 choose the record form (not saved); the context items g to g + 10 are the
  // groomer's; any other id is the machine's.
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  // After the machine's own, as far as free buttons go and only with a control type: the data
  // output, anchor and snow height buttons.
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  // Data output on/off (14327 / 14328), anchor set at the blade's left edge / released (14343 /
  // 14342), snow height at the body / the blade (14376 / 14377); true for the groomer's buttons.
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& message, bool& flag,
                               MachineShortcutAction& action) override;
  // The groomer's context menu alone: for the text areas (sources 0 to 9) "Display text" with the
  // snow height, elevation and cross-slope texts of the area, for the plan's text areas "Machine
  // image", and for the profile's and plan's areas and the plan view (12) the two focus items.
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;
  // "Focus body" hands back a keypad holding the focus distance; "Focus Blade" clears the
  // distance of the source's view and saves.
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  unsigned ControlMenuBase() const { return m_controlMenuBase; }
  // The focus keypad handed out and not yet ended (UI thread).
  CNumericKeypad* FocusKeypad() const { return m_focusKeypad; }
  static constexpr UINT kMsgOutputOn = 14327;
  static constexpr UINT kMsgOutputOff = 14328;
  static constexpr UINT kMsgAnchorReleased = 14342;
  static constexpr UINT kMsgAnchorSet = 14343;
  static constexpr UINT kMsgSnowHeightAtBody = 14376;
  static constexpr UINT kMsgSnowHeightAtBlade = 14377;

  // ---- Data output (SnowGroomerOutput.cpp) ----
  // One record per position pass while the output is on: the body centre, or the body's left
  // and right edges (two-edge output), with the snow height there, the fix quality, whether the
  // body is within the design and the correction link, to the ASCII output.
  void DoAsciiDataOutput() override;
  // The fix quality letter: 'F' fixed, 'I' float, 'S' differential, else 'N' (also without a
  // position).
  char QualityLetter();
  bool DataOutputOn() const { return m_dataOutputOn.load(); }
  bool TwoEdgeOutput() const { return m_twoEdgeOutput.load(); }
  static constexpr DWORD kDataOutputIdleMs = 60000;
  static constexpr double kDataOutputMove = 0.5;

  // ---- Survey, as-built and avoidance ----
  void SetupTopoUI(CTopoUI* ui) override;
  bool GetTopoPoints(std::vector<CGeoPoint>& points) override;
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag, bool grid) override;
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;

  // ---- Project, sensors and simulator ----
  void PreloadProject() override;
  void PostloadProject() override;
  void PopulateSensorButtonList() override;
  // The receiver becomes a GNSS simulator built from the machine's own file at the grid origin;
  // there is no way back within the machine's life.
  bool StartSimulator() override;
  // The clock and tick of the GNSS simulator that StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // The attitude sensors in use (null when absent).
  vendrak::CAttitudeSensor* BodyAttitudeSensor() const { return m_bodySensor; }
  vendrak::CAttitudeSensor* BoomAttitudeSensor() const { return m_boomSensor; }
  vendrak::CAttitudeSensor* BladeAttitudeSensor() const { return m_bladeSensor; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties: no sensor, implements or tracks.
  CSnowGroomer();

  // Clears the attitude sensors, looks them up on the hub for the sensor input "Vendrak", and
  // lets the blade's cross-slope sensor show the automatic state.
  virtual void SetupSlopeSensor(const CString& sensorInput, bool leftAndRight);
  // The boom sensor's pitch compensated by the roll of the body (the first value is not used).
  static double MachineRollCompensatedSensorPitch(double unused, double roll, double pitch);
  // Boom and blade attitude, the boom tip and both ploughs' frames from the body pose. The
  // caller holds the machine lock.
  void UpdatePOIs();

  CPositionSensor* m_gnss = nullptr;
  CSnowPlough* m_blade = nullptr;
  CSnowPlough* m_body = nullptr;
  C2Track* m_tracks = nullptr;
  vendrak::CAttitudeSensor* m_bodySensor = nullptr;
  vendrak::CAttitudeSensor* m_boomSensor = nullptr;
  vendrak::CAttitudeSensor* m_bladeSensor = nullptr;

  // ---- The record and the settings kept for the file ----
  XMLSnowGroomer m_record;
  XMLInclinometer m_inclinometer;
  double m_tiltPitch = 0.0;
  double m_tiltRoll = 0.0;
  double m_toFront = 3.3;
  bool m_bladeCenterPrimary = false;
  // Switched on the UI thread, read by the event thread's data output.
  std::atomic<bool> m_dataOutputOn{true};
  std::atomic<bool> m_twoEdgeOutput{false};
  unsigned m_controlMenuBase = 0;
  // The lent shortcut buttons, kept to recognise presses (not owned).
  VU21BitmapButton* m_dataOutputButton = nullptr;
  VU21BitmapButton* m_anchorButton = nullptr;
  VU21BitmapButton* m_snowHeightButton = nullptr;
  CNumericKeypad* m_focusKeypad = nullptr; // owned

  // ---- Kinematics (under m_machineLock) ----
  double m_boomPitch = 0.0;
  double m_bladePitch = 0.0;
  double m_bladeRestPitch = 0.0;
  double m_bladeRoll = 0.0;
  double m_bladeTwist = 0.0;
  CGeoPoint m_boomPivot{0.0, 0.0, 0.0};
  CGeoPoint m_boomTip{0.0, 0.0, 0.0};
  double m_boomTipGrid[3] = {0.0, 0.0, 0.0};

  // ---- Drawing ----
  CGeoPoint m_bodyCenter{0.0, 0.0, 0.0};
  std::array<std::vector<CGeoPoint>, kDrawingListCount> m_drawingPolys; // under m_machineLock

private:
  CGPSElevationControlButton* MakeGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);
  // The hub's attitude sensor on `node` (the record's node, 0xFFFFFFFF when none): null when
  // absent or not on the hub.
  static vendrak::CAttitudeSensor* HubAttitudeSensor(DWORD node);
  // The body attitude sensor's main and cross slope, when it is present and online.
  bool BodySensorSlopes(double& mainSlope, double& crossSlope);
  void ReleaseParts();
  // The focus distance of a context source's view (null for a source without one).
  double* FocusDistance(int source);
  // The ASCII output's sending rules and default record, and the record form its format asks.
  void PrepareDataOutput();
  // Whether an attitude sensor lets its part be drawn normally: the simulator runs, or the
  // sensor is absent or online.
  bool SensorDrawnNormally(vendrak::CAttitudeSensor* sensor);

  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  CGeoPoint m_anchor; // under m_positionLock
};
