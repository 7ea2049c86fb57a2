// CDualPaver: the two-sided paver base model. A machine whose implement is a paver screed with a
// left and a right side, each side positioned by its own sensor (or both by one receiver with two
// antennas) and leveled or steered through an outside paver controller. The machine file chooses
// the sensors (by the header's sensor input, mount point and position input), the propulsion (two
// or four tracks) and the controller (by the header's control type).
//
// It is never made alone: a derived class makes its screed after this constructor and calls
// SetupScreed, which ties the screed to the sensors and the controller. The class is never
// registered with the machine factory.
//
// Ownership: the dual paver owns every sensor, the propulsion, the controller, the slope sensors
// and the evaluators it makes and deletes them in its destructor (the machine base keeps only
// pointers to them in its lists).
//
// The inserter points file (reader and writer of "Inserts.txt") is DualPaverInserterFile.cpp.
//
// Threads: the UI thread constructs, opens, sets modes and destroys; the machine's event thread
// runs the right-side event and the control step.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "tessam/GeoPoint.h"
#include "rigvane/handover/LPSHandoverEntry.h"
#include "rigvane/machine/Machine.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class C2DElevationControlInterface;
class CCalibrateDualMachineDlg;
class CCuttingHead;
class CImplementCalibrateWizard;
class CGNSSRadioDlg;
class CGPSCommsDlg;
class CDualPaverDiagnosticsDlg;
class CGPSStatusMainDlg;
class CQuolvernDiagnosticsDlg;
class CGPSImplementDlg;
class CGPSPrecisionsDlg;
class CLPSCommsDlg;
class CLPSStatusDlg;
class CPaverOptionsDlg;
class CPaverSlopeOptionsDlg;
class CPaverTrackDlg;
class CQuolvernSonicDlg;
class CSorvikReceiverDlg;
class C2DElevationSensor;
class C2Track;
class C4Track;
class CGeoRoadIterator;
class CGeoSurfaceIterator;
class CGPS;
class CImplementControlInterface;
class CKordel;
class CKorvelmMC;
class CpzGPS;
class CScreed;
class CSensorAdjustDlg;
class CSlopeControlInterface;
class CSlopeSensor;
class CSteeringControlInterface;
class CTotalStation;
class CPositionSensorSimulator;
struct GPSSimulatorSeams;
struct TervascSimulatorSeams;
class CValveControlInterface;
class CWorkingWindowsDlg;
class CLPSHandoverDlg;
class CLPSHandoverLRBtDlg;
struct DualCalibrationPictures;
struct MenuTree;
struct XMLOffset2D;
struct XMLTotalStation;
namespace mc {
class CLPS;
}

// One insert position: the station along the alignment (metres) and the code sent with the
// trigger (the insertion kind).
struct InserterPoint {
  double station = 0.0;
  std::uint8_t code = 0;
};

// One screed of the paver's screed list.
struct DualPaverScreed {
  CString name;
  double width = 0.0;
  double leftWidth = 2e-308;
};

// The averaging of one side's design elevation: up to 41 samples across the sensor's footprint.
struct DualPaverAverage {
  std::array<double, 41> values;
  int count = INT_MAX;
  int missing = INT_MAX;
  double average = 2e-308;
  DualPaverAverage() { values.fill(2e-308); }
};

// The interfaces a paver controller is used through (bits of DualPaverControllerRow::interfaces).
enum DualPaverInterface : unsigned {
  DPI_STEERING = 1u,
  DPI_SLOPE = 2u,
  DPI_VALVE = 4u,
  DPI_SWITCH = 8u,
  DPI_2D_ELEVATION = 16u, // only when the paver record's "Source2D" names the controller
};

// One row of the controller table: the control-type text, the interfaces taken from the
// controller and the extra settings of the row.
struct DualPaverControllerRow {
  const wchar_t* text;
  unsigned interfaces;
  bool leftLegAngleOnly;   // the propulsion steers by its left leg angle
  bool centreLegAngle;     // the propulsion steers by its centre leg angle
  bool rightPrimaryOnSide6; // the controller's right side is primary when the mount point is 6
  bool crossTrackOnly;     // the propulsion steers by cross-track only
};

// A network controller whose right side can be the primary side (made by the paver for the rows
// that say so).
class DualPaverPrimarySide {
public:
  virtual ~DualPaverPrimarySide() = default;
  virtual void SetRightPrimary(bool right) = 0;
  virtual bool RightPrimary() const = 0;
};

class CDualPaver : public CMachine {
public:
  // Files larger than this are read only up to it: a list of stations is far smaller.
  static constexpr std::size_t kMaxInserterFileBytes = 4u * 1024u * 1024u;

  // Sensor inputs and mount points.
  static constexpr const wchar_t* kQuolvern = L"Quolvern";
  static constexpr const wchar_t* kBladeCross = L"Blade Cross";
  static constexpr const wchar_t* kImplementLeft = L"Implement Left";
  static constexpr const wchar_t* kImplementRight = L"Implement Right";
  static constexpr const wchar_t* kImplementLeftSecondary = L"Implement Left Secondary";
  static constexpr const wchar_t* kImplementRightSecondary = L"Implement Right Secondary";
  static constexpr const wchar_t* kImplementLeftAndRight = L"Implement Left and Right";
  static constexpr UINT kSlopeControlBitmapId = 13055;

  // The controller table, in the order the control type is compared with it; the last row
  // ("anything else") has a null text.
  static const std::vector<DualPaverControllerRow>& ControllerTable();
  // The row the control-type text selects (the last row for a text not in the table).
  static const DualPaverControllerRow& ControllerRow(const CString& controlType);

  // A position input that makes every total station a Tervasc LPS.
  static bool IsTervasc(const CString& positionInput);

  CDualPaver(const CString& name, CXMLMachineFile& file);
  ~CDualPaver() override;

  // ---- Persistence ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Identity and capability answers ----
  bool PlatformOK() const override { return true; }
  bool KeyPressed(unsigned char key) override;
  bool CanUsepzGPS() override { return true; }
  bool SensorLeftAndRightMountOK(const CString& sensor) override;
  bool SensorDualOK(const CString& sensor) override;
  bool AllowPrismSearch() override;
  bool CanDisplayDistanceToTransmitter() override;
  bool CanDoThicknessControl() override;
  bool ExtendRoadBeyondExtents() override { return m_extendBeyondExtents; }
  CPositionSensor* PrimarySensor() override;
  // Not virtual: the controllers whose screed is drawn grey.
  bool IsGrey() const;

  // ---- Comms, events and sensor buttons ----
  bool OpenComms() override;
  bool CloseComms() override;
  void EventOccurred(HANDLE event) override;
  void EventTimeout() override;
  void EventFailedConditions() override;
  void ComboIDChange(unsigned combination) override;
  void PopulateSensorButtonList() override;
  void Send3DStatusToSlopeButton() override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  void CalcMainCrossSlope2D(CGeoPoint& point) override;
  bool CalcControlData() override;
  // The machine's steering, then the controller's own: radius, four-track, front-and-rear or the
  // Wirtgen SP run, stationing, the control point and the Gomaco G+ curvature and inserter.
  void CalcSteering(CGeoPoint& point) override;
  // The sides of the current control mode.
  bool ThicknessOnLeft() override;
  bool ThicknessOnRight() override;
  bool AverageOnLeft() override;
  bool AverageOnRight() override;
  // The cut/fill of each side: the machine's for a slope, 2D or thickness side; unset without a
  // valid position; else the screed's elevation error on that side.
  double LeftCutFill() override;
  double RightCutFill() override;
  // The right sensor's own elevation offset on a 3D elevation right side with a secondary
  // sensor (the machine's answer otherwise); its bump and survey likewise.
  double RightGradeElevationOffset() override;
  void RightElevationSetpointBump(int clicks) override;
  void RightElevationSurvey() override;
  // The plan view's centre between the screed's edges, the screed's primary point and the
  // machine's section point.
  void GetViewPoints(CGeoPoint& centre, CGeoPoint& poi, CGeoPoint& section) override;
  CGeo7PTrans* GetTransForPOI(CString name) override;
  // The screed's cross slope when it has one, else the machine's slope between the points.
  double ImplementSlope(CGeoPoint& from, CGeoPoint& to) override;
  // The right side's sensor for "Implement Right" (the right pzGPS, else the right station),
  // the primary sensor for any other point.
  CPositionSensor* GetPositionSensorForPOI(const CString& implement, const CString& point) override;
  // The machine's texts, then the paver's four: the design slope, the two sides' thickness
  // offsets and the distance to the next insert (all empty when clearing).
  void DoMachineTextUpdate(bool clear) override;
  // With a heading-only right receiver, the thickness sides' 2D sensors report to that
  // receiver's button; otherwise the machine's report.
  void Send3DStatusTo2DElevationButtons() override;
  // Main and standby total stations change places (the control loop is inhibited meanwhile).
  void SwapActivePositionSensors() override;
  // The machine's heading, then whether the machine runs backwards (sent to the steering).
  void CalcHeading(double minimumMove) override;
  // The design averaged around the sensor's point on the sensor's side (by its mount point).
  double AverageDesignElevation(C2DElevationSensor* sensor, CGeoPoint& point) override;
  // The same for the side given; 2e-308 when the side does not average or nothing was hit.
  double AverageDesignElevation(C2DElevationSensor* sensor, CGeoPoint& point, bool left);
  void SetElevationSurface(CGeoSurface* surface, bool extend) override;
  void SetSteeringSurface(CGeoRoad* road, bool extend) override;
  bool GetTopoPoints(std::vector<CGeoPoint>& points) override;
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }
  void EndSlopeAdjustDlg() override;

  // Ties the screed to the sensors and the controller; the derived class calls it after making
  // its screed (which the dual paver then owns).
  void SetupScreed();

  // ---- Added operations, in their slot order ----
  virtual bool CheckSensorPosition();
  virtual double GetSensorDistance();
  virtual double GetSensorOffset();
  virtual double GetSensorDistortion();
  virtual void SetElevation0WhenVelocity0(bool on);
  virtual bool Elevation0WhenVelocity0();
  virtual void ResetSecondaryLeftLPS();
  virtual void ResetSecondaryRightLPS();
  // True when the name is in the screed list: it becomes the current screed, whose widths follow.
  virtual bool SetCurrentScreed(const CString& name);
  virtual bool UsePaverValveControl();
  // The side's 41 sampled design elevations, its sample and miss counts and its mean.
  virtual void GetQuolvernDiagnosticsData(bool left, double values[41], int& count, int& missing, double& average);
  virtual void ConfigValveControlModes() {}
  virtual void SetupMachineConfiguration();
  virtual void CalcSteeringRadius(CGeoPoint& point);
  virtual void CalcSteering4Track(CGeoPoint& point);
  virtual void CalcSteeringWirtgenSP();
  virtual void CalcSteeringRadiusFrontRear(CGeoPoint& point);
  virtual void CalcStationingLeftRight();
  virtual void CalcExtraSteeringGPlus();
  virtual void UpdateBodyDimension();
  virtual CString GetErrorMessage();
  virtual bool PlanLeftTextAtTop();
  virtual void SetupSlopeSensor() {}
  virtual void SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans);
  virtual void SetupDualCalibrateWizard(CWnd* parent);
  virtual void SetupDualCalibrateTSWizard(CWnd* parent);
  virtual CString GetImplementName();
  virtual bool GetSimulatedSensorOffsetPoint(CGeoPoint& point);
  virtual bool ScreedRearIsAlwaysPerpendicular();
  virtual void SetupKordel_2DOnly(CXMLMachineFile&) {}
  virtual void ShowSlopeControlDlg(CWnd* parent);
  // The sensor's side's road design averaged along the road (2e-308 without a station).
  virtual double AverageRoadDesignElevation(C2DElevationSensor* sensor, CGeoPoint& point, bool left);
  virtual void DrawPlanErrorText(CDC* dc, MachineToWindowFn toWindow, void* view);
  virtual void DrawAverageLines(CDC* dc, MachineToWindowFn toWindow, void* view);
  // The station of insert point `index` corrected by its offset for the last paving direction.
  virtual double InserterStationing(int index);
  // Rebuilds the insert list for the inserter's alignment (another road's name changes
  // nothing): from "Inserts.txt" with the file option on, else from start to end by the interval.
  virtual void SetupInserterPoints(const CString& roadName);
  virtual UINT SlopeControlBitmapID() { return kSlopeControlBitmapId; }

  // ---- Cab menus and display texts (DualPaverMenus.cpp) ----
  // Each menu takes its ids from the first free id it is given and returns the next free one;
  // the id members below remember where this machine's own commands are in the menu built last
  // (0: not in it).
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus) override;
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  // The base's lines with the design slope first (source 1) and the thickness and insertion
  // texts after them, as the source's flag word asks.
  void GetMachineText(std::vector<CString*>& out, ContextSource source) override;
  int DualCalibrateMenuId() const { return m_dualCalibrateMenuId; }
  // The dual-calibration sheet while its command runs (null otherwise).
  CImplementCalibrateWizard* DualCalibrateWizard() const;
  int ControlMenuBase() const { return m_controlMenuBase; }
  int LPSHandoverMenuId() const { return m_lpsHandoverMenuId; }
  int ContextMenuBase() const { return m_contextMenuBase; }
  CWorkingWindowsDlg* WorkingWindowsDialog() const { return m_workingWindowsDlg.get(); }
  // The hand-over dialogs while the hand-over command runs (null otherwise).
  CLPSHandoverDlg* HandoverDialog() const;
  CLPSHandoverLRBtDlg* HandoverLRBtDialog() const;
  // The hand-overs of the long-range link the dialog logged, oldest first.
  const std::vector<LPSHandoverEntry>& HandoverLog() const { return m_lpsItems; }
  double LeftLPSTransitionRate() const { return m_leftLPSTransitionRate; }
  // The second side's position sensor (the diagnostics page's design slopes).
  CPositionSensor* SecondaryPositionSensor() const { return m_secondarySensor; }
  double RightLPSTransitionRate() const { return m_rightLPSTransitionRate; }

  // ---- Diagnostics, sensor adjustment and shortcuts (DualPaverDiagnostics.cpp) ----
  // The paver's tab, the averaging tabs of the sides that average, then the machine's tabs; the
  // paver keeps its own until EndDiagnostics, which also saves the machine file.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  // A 2D elevation or thickness dialog of a thickness-capable paver shows the status of the
  // receiver on the button's side.
  bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent, unsigned dialogId) override;
  void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog) override;
  // "3D/2D control..." on the first free button of a Quolvern paver: the control-mode dialog.
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                               MachineShortcutAction& action) override;
  void GetShortcutDialog(VU21BitmapButton* button, VU21GenericDlg** out) override;
  void EndShortcutDialog(VU21GenericDlg* dialog, unsigned result) override;
  CDualPaverDiagnosticsDlg* DiagnosticsPage() const;
  CQuolvernDiagnosticsDlg* AveragingPage(bool left) const;
  CGPSStatusMainDlg* AdjustStatusDialog() const;
  CLPSStatusDlg* RightLPSStatusDialog() const { return m_rightLPSStatusDlg.get(); }
  VU21BitmapButton* ModesShortcutButton() const { return m_2D3DShortcutButton; }

  // ---- Read-only views of the model (pages, diagnostics, tests) ----
  CScreed* Screed() const { return m_screed; }
  CpzGPS* PrimarypzGPS() const { return m_primarypzGPS; }
  CpzGPS* RightpzGPS() const { return m_rightpzGPS; }
  CGPS* PrimaryGPS() const { return m_primaryGPS; }
  CGPS* SecondaryGPS() const { return m_secondaryGPS; }
  CPositionSensor* PrimaryLPS() const { return m_primaryLPS; }
  CPositionSensor* SecondaryLPS() const { return m_secondaryLPS; }
  CTotalStation* LeftTS() const { return m_leftTS; }
  CTotalStation* RightTS() const { return m_rightTS; }
  CTotalStation* LeftStandbyTS() const { return m_leftStandbyTS; }
  CTotalStation* RightStandbyTS() const { return m_rightStandbyTS; }
  const std::map<CString, mc::CLPS*>& LPSByName() const { return m_lpsByName; }
  const std::vector<XMLTotalStation>& OtherTotalStations() const { return m_otherTotalStations; }
  C2Track* TwoTrack() const { return m_twoTrack; }
  C4Track* FourTrack() const { return m_fourTrack; }
  CImplementControlInterface* PaverController() const { return m_paverController; }
  CSteeringControlInterface* SteeringControl() const { return m_steeringControl; }
  CSlopeControlInterface* SlopeControl() const { return m_slopeControl; }
  CValveControlInterface* ValveControl() const { return m_valveControl; }
  C2DElevationControlInterface* ElevationControl2D() const { return m_2DElevationControl; }
  CSwitchControlInterface* SwitchControl() const { return m_switchStates; }
  CSlopeSensor* LeftBladeCrossSensor() const { return m_leftBladeCrossSensor; }
  CSlopeSensor* RightBladeCrossSensor() const { return m_rightBladeCrossSensor; }
  HANDLE RightPositionEvent() const { return m_rightPositionEvent; }
  SensorMountPoint SensorMount() const { return m_sensorMount; }
  double ScreedRearOffset() const { return m_screedRearOffset; }
  double ScreedFrontOffset() const { return m_screedFrontOffset; }
  const CString& PrimaryLPSName() const { return m_primaryLPSName; }
  const CString& SecondaryLPSName() const { return m_secondaryLPSName; }
  const CString& CurrentScreedName() const { return m_currentScreedName; }
  const std::map<CString, DualPaverScreed>& Screeds() const { return m_screeds; }
  // Copies of the stations' connection and disconnection times (the event thread writes them).
  std::map<CString, unsigned> LPSStateA();
  std::map<CString, unsigned> LPSStateB();
  // Copies of the sides' averaging records (the event thread rewrites them).
  DualPaverAverage LeftAverageRecord();
  DualPaverAverage RightAverageRecord();
  // A copy of the side's sampled points of the last averaging.
  std::vector<CGeoPoint> AveragePoints(bool left);
  // The standby flag the paver keeps for each of its total stations.
  bool IsStandby(const CPositionSensor* sensor) const;
  void SetStandby(CPositionSensor* sensor, bool standby);
  // The control-box slope channels of a network controller, by name.
  const std::map<CString, CSlopeSensor*>& ControllerSlopeChannels() const { return m_controllerSlopeChannels; }

  // ---- Inserter points file (DualPaverInserterFile.cpp) ----
  // Writes the list, in its order, to "Inserts.txt" in the data folder, replacing the file as one
  // step (the atomic write routine). True when the new file is in place.
  static bool WriteInserterPointsToInternalFile(const std::vector<InserterPoint>& points);
  // Reads the inserts of the file at `path` into `points`. False for an empty path or a file
  // that cannot be opened, the list then left as it was; otherwise the list is cleared, filled
  // from the file (at most kMaxInserterFileBytes of it, cut back to its last whole line) and
  // true comes back.
  static bool ReadInserterPointsFromFile(const CString& path, std::vector<InserterPoint>& points);
  // The inserts held by `bytes`, read as the file reader reads a file; the end of the bytes ends
  // the last line.
  static std::vector<InserterPoint> ParseInserterPoints(const char* bytes, std::size_t size);
  // The path of "Inserts.txt" in the data folder.
  static CString InternalInserterFilePath();

  // ---- Drawing (DualPaverDrawing.cpp) ----
  // The body outlines in the machine's frame from the screed's edges and the body length; the
  // propulsion's outlines from the screed's edges and length.
  void CreateDrawingPolys() override;
  // Plan: transmitters, averaging lines, error text, tracks, screed outline, steering points,
  // sensor crosses and the thickness sensors. Profile: the body and the tracks. Section: the
  // screed's body with its control point and edges.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // A copy of the outlines: [0] profile body, [1] profile dark parts, [4] profile second body
  // part, [6] plan body (the others empty unless a derived machine fills them).
  std::array<std::vector<CGeoPoint>, 8> DrawingPolys();
  // The body's fill is the machine's body colour, as the file and the options page set it.
  COLORREF BodyFillColour() const { return m_bodyColor; }
  void SetBodyFillColour(COLORREF colour) { SetBodyColor(colour); }

  // ---- Simulator (DualPaverSimulator.cpp) ----
  // Replaces the position sensors by the simulators of the real configuration (by sensor input
  // and mount point), placed at their offsets, linked to move as one body and wired into the
  // paver's sensor members; the replaced sensors are kept until the machine goes, the simulated
  // stations of an earlier start are deleted. Runs between two event passes.
  bool StartSimulator() override;
  // The machine moved by the user: a total station that is the primary sensor follows it.
  void ChangePosition(CGeoPoint& position) override;
  // A played-back pose: the screed placed from one sensor, the body's slopes as played.
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  // The clock, tick and noise of the GNSS simulators a later start makes.
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  // The clock and noise of the long-link station simulators a later start makes.
  void SetStationSimulatorSeams(const TervascSimulatorSeams& seams);
  // The receiver a total-station machine on the "Orvan Squared" slope system simulates beside
  // its stations (null before a start).
  CGPS* AuxiliaryGPS() const { return m_auxGPS; }
  // The sensors the simulator start put aside (deleted with the machine).
  const std::vector<CPositionSensor*>& OwnedObjects() const { return m_ownedObjects; }

  // The machine's sensor baseline angle from the two screed sensors' offsets (right r, ahead a)
  // and the screed width: pi/2 for equal right offsets, else atan((w + a1 - a2) / (r1 - r2))
  // taken into (0, pi]; turned by pi when the right side's receiver gives only the heading.
  static double SensorBaselineAngle(double r1, double a1, double r2, double a2, double width, bool headingOnlyOnRight);
  double SensorBaseline() const { return m_twinBaselineAngle; }

  // The waits of the paver's own event handling, in milliseconds of the machine's clock.
  struct Timing {
    DWORD StatusInterval = 150;     // least time between two 3D status reports of the right event
    DWORD StationingInterval = 90;  // a stationing sample needs more than this since the last one
    DWORD NoticeTime = 2000;        // a station's change to online or offline is shown this long
  };
  void SetDualTiming(const Timing& timing) { m_dualTiming = timing; }
  bool PrismSeparationError() const { return m_prismSeparationError; }
  // Copies of the paver's status texts (any thread).
  struct StatusTexts {
    CString designSlope, leftThickness, rightThickness, insertDistance;
  };
  StatusTexts PaverTexts();
  // Whether the travel diverges from the heading by more than a quarter turn (exactly a
  // quarter turn is not reversing).
  static bool IsReversingTravel(double heading, double travel);
  // The station of insert point `index` corrected by its code's offset: plus the offset when
  // the paver runs against the stationing, minus it otherwise; 2e-308 for no such point.
  double InserterStationingFor(int index, bool againstStationing) const;
  // One step of the dowel-bar inserter at `station`: the insert index follows the station, and
  // each insert passed after the first step sends its code once (`send`).
  void InserterStep(double station, bool againstStationing, const std::function<void(std::uint8_t)>& send);
  // A new list of inserts, whose walk starts over.
  void SetInsertPoints(const std::vector<InserterPoint>& points);
  const std::vector<InserterPoint>& InsertPoints() const { return m_insertPoints; }
  void SetInsertOffset(int code, double offset) { m_insertOffsets.at(code) = offset; }
  int InsertIndex() const { return m_inserter.index; }
  double DistanceToNextInsert() const { return m_inserter.distance; }

  // ---- Steering arithmetic (closed forms the steering runs use) ----
  // A side's radius offset: 0 on a straight (2e100), else radius - steerOffset - edge with the
  // sign of the radius.
  static double RadiusOffset(double radius, double steerOffset, double edge);
  // The front and rear radii of a front-and-rear steering from the two stations and radii read
  // along the road: the rear one when its station and the rear radius are set (else 0), the front
  // one when its station and the rear radius are set (else the front radius as read), each less
  // the steer offset, 0 on a straight, and both negated when the front station is past the rear.
  static void FrontRearRadii(double frontStation, double frontRadius, double rearStation, double rearRadius,
                             double steerOffset, double& front, double& rear);
  // The radius a curvature frame carries: a straight goes as -327.68.
  static double CurvatureRadius(double radius);

  // The travel speed the last control step gave the propulsion (unset before the first).
  double ControlSpeed() const { return m_controlSpeed; }
  const std::array<double, 4>& NetworkSlopes() const { return m_networkSlopes; }

  // ---- Setup pages ----
  // The options page and the pages behind it for this sensor and mount point: made anew on every
  // call (the pages go to the wizard, which owns them; the members below only name the last ones).
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  CPaverSlopeOptionsDlg* m_slopeOptionsPage = nullptr;
  CPaverTrackDlg* m_trackPage = nullptr;
  CQuolvernSonicDlg* m_quolvernSonicPage = nullptr;
  CGPSImplementDlg* m_firstSensorPage = nullptr;
  CGPSImplementDlg* m_secondSensorPage = nullptr;
  CGNSSRadioDlg* m_radioPage = nullptr;
  CGPSPrecisionsDlg* m_firstPrecisionsPage = nullptr;
  CGPSPrecisionsDlg* m_secondPrecisionsPage = nullptr;
  CGPSCommsDlg* m_firstCommsPage = nullptr;
  CGPSCommsDlg* m_secondCommsPage = nullptr;
  CSorvikReceiverDlg* m_firstSorvikPage = nullptr;
  CSorvikReceiverDlg* m_secondSorvikPage = nullptr;
  CLPSCommsDlg* m_firstLPSCommsPage = nullptr;
  CLPSCommsDlg* m_secondLPSCommsPage = nullptr;

protected:
  // A bare paver, for the factory's prototypes of the derived machines: no sensors, screed or
  // file access.
  CDualPaver();

  // ---- A paver on a cutting head in the plan view (CuttingHeadPlan.cpp) ----
  // The body outline and the two track strips behind a cutting head, in the machine frame
  // (northing ahead, easting right): the strips run 2 x `leftAhead` and 2 x `rightAhead` from
  // their start lines, the body `bodyLength` back and `bodyWidth` wide between them.
  struct CuttingHeadOutlines {
    std::vector<CGeoPoint> body, leftTrack, rightTrack;
  };
  static CuttingHeadOutlines MakeCuttingHeadOutlines(CCuttingHead& head, double bodyWidth, double bodyLength,
                                                     double leftAhead, double rightAhead);
  // The error text, the tracks and body, the head's outline, the steering points along a road,
  // the two sensors' crosses (both installed, not in 2D) and the cross-hairs (render bit 2).
  void DrawCuttingHeadPlan(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view, CCuttingHead& head,
                           CuttingHeadOutlines outlines);
  // The "Range Pole" (both position sensors) and "Totalstation" (both active stations) entries.
  int GetDualCalibrateSubMenus(int firstId, MenuTree& menu) override;
  // ---- Dual calibration (DualPaverCalibration.cpp) ----
  // The open calibration sheet and the pages the Setup virtuals gave it; freed, every page with
  // it, when the command ends whatever its result (DualPaverCalibration.h).
  struct DualCalibration;
  struct DualCalibrationDeleter {
    void operator()(DualCalibration* calibration) const;
  };
  std::unique_ptr<DualCalibration, DualCalibrationDeleter> m_dualCal;
  // The sheet of the entry ("Range Pole", or "Totalstation" when `totalStation`), preset from
  // the screed and the tracks and filled by its Setup virtual; null when the entry is not offered.
  CWnd* OpenDualCalibration(bool totalStation, CWnd* parent);
  // "Range Pole": both position sensors are the paver's own; "Totalstation": both sides have
  // an active station.
  bool DualCalibrationOffered(bool totalStation);
  // OK (IDOK or the sheet's Finish): the offsets and width to the screed, the measured tracks to
  // the track model, the file saved. Any result: the sheet and its pages freed.
  void EndDualCalibration(int result);
  // The stations the "Totalstation" sheet may measure with; true when there is one.
  bool CollectTotalStations(std::vector<CTotalStation*>& stations);
  // The dual-machine dialog's six results to the screed (and, for "Guntert and Zimmerman" on four
  // tracks, the tracks' ahead offsets as its front and rear override).
  virtual void DualCalibrationComplete(CCalibrateDualMachineDlg* dialog);
  using CMachine::DualCalibrationComplete;
  // The dual paver's pictures of the sheet's pages, by controller, sensors and mount point.
  DualCalibrationPictures DualCalibrationPicturesFor(bool totalStation);
  // The "Totalstation" sheet's pages with these pictures.
  void AddStationSheetPages(const DualCalibrationPictures& pictures);
  int m_dualCalibrateMenuId = 0;
  int m_controlMenuBase = 0;
  int m_lpsHandoverMenuId = 0;
  int m_contextMenuBase = 0;
  std::unique_ptr<CWorkingWindowsDlg> m_workingWindowsDlg;
  // The hand-over dialogs and the stations' status windows they show (DualPaverMenus.cpp).
  struct HandoverDialogs;
  struct HandoverDialogsDeleter {
    void operator()(HandoverDialogs* dialogs) const;
  };
  std::unique_ptr<HandoverDialogs, HandoverDialogsDeleter> m_handover;
  std::vector<LPSHandoverEntry> m_lpsItems;
  // The diagnostics tabs and the adjust dialog's status view (DualPaverDiagnostics.cpp).
  struct DiagnosticsDialogs;
  struct DiagnosticsDialogsDeleter {
    void operator()(DiagnosticsDialogs* dialogs) const;
  };
  std::unique_ptr<DiagnosticsDialogs, DiagnosticsDialogsDeleter> m_diagnostics;
  // The right station's status view inside an open sensor adjust dialog (a paver on a
  // receiver-and-station set shows it there); the paver owns it until the dialog ends.
  struct LPSStatusDlgDeleter {
    void operator()(CLPSStatusDlg* dialog) const;
  };
  std::unique_ptr<CLPSStatusDlg, LPSStatusDlgDeleter> m_rightLPSStatusDlg;
  VU21BitmapButton* m_2D3DShortcutButton = nullptr; // the cab's button, not owned
  void OpenHandover(CWnd* parent);
  void OpenTervascHandover(CWnd* parent);
  void EndHandover(int result);
  // Shown five times above the plan view's left texts when the paver puts them at the top.
  CString m_padText;

  // The paver options page filled for this sensor and mount point (the caller owns it).
  CPaverOptionsDlg* GetPaverOptionsPage(const CString& sensorId, SensorMountPoint mount);
  // The pictures of the two GNSS implement pages: a sensor on the right of the implement shows
  // `second` on the first page; otherwise the first page shows `first` and the second `second`.
  void SetPrimarySecondaryBitmaps(UINT first, UINT second, SensorMountPoint mount);
  // The left-mount and right-mount pictures of each sensor kind's antenna pages.
  struct AntennaPictures {
    UINT station[2];
    UINT pz[2];
    UINT gnss[2];
  };
  // The two GNSS implement pages' pictures for the sensor system: a total station, a pzGPS or
  // another system by SetPrimarySecondaryBitmaps; a total station or a pzGPS with a receiver
  // beside it shows its own picture for the mount on the first page and the receiver's (left on
  // a right mount) on the second.
  void SetAntennaPictures(const CString& sensorId, SensorMountPoint mount, const AntennaPictures& pictures);
  // False suppresses the slope page (the 2D control page may still come).
  virtual bool ShowSlopeControlDlg(const CString& sensorId, SensorMountPoint mount, CMachineOptionsDlg* options);
  CString PSMountedOn() { return GetImplementName(); }

  // The right side's screed frame placed at `point` moved east by the screed width.
  // Places the screed's right side the screed's width east of the point; `measured` says the
  // point is a sensor's position (a stand-in point, such as the site's default, leaves the right
  // side counted as not yet placed, so the next left-side pass places it from a fix).
  void PlaceRightFromPoint(CGeoPoint point, bool measured = true);
  // The current surface's default position, or (0, 0, 0) without one.
  CGeoPoint DefaultSitePoint();
  // The averaging over n samples `step` apart along the bearing, centred on `point` (which ends
  // one step past the last sample): of the road design when the left road has one and it gives a
  // value, else of the side's surface; the side's record and point list are rebuilt.
  double AverageDesign(int n, double step, CGeoPoint& point, bool left);
  double AverageRoad(int n, double step, CGeoPoint& point, bool left);
  double FinishAverage(DualPaverAverage& record, std::vector<CGeoPoint>& points, int n, int missing, double sum);
  // The speed and stopped state of the control step.
  void UpdateSpeed();
  // The elevation difference across the screed of a slope error.
  double SlopeDz(double target, double measured) const;
  // The cross-slope sensor's mode for a slope taken from this position sensor.
  void SetCrossSlopeSensorMode(CPositionSensor* sensor);
  // The screed's sides to a second controller, the 2D sensors' state to the paver controller,
  // the slope sensors' state to the position sensors and the Zuzizoru and CMI holds.
  void ReportAuxController(bool valid1, bool valid2);
  void Report2DSide(bool right);
  void ReportSecondarySensorsOnline();
  void ReportControllerHolds(bool valid1, bool valid2);
  // The two-prism separation check; false (controllers stopped, error raised) when it fails.
  bool CheckPrismSeparation(CGeoPoint& point, bool valid1, bool valid2);
  // Writes the paver's own records (the other stations, the standby stations, the paver and
  // Tervasc records); BuildXML writes them after the machine's own.
  void BuildPaverRecords(CXMLMachineFile& file);
  // Reads back what BuildXML writes of the paver and Tervasc records.
  void ReadPaverRecords(CXMLMachineFile& file);
  // Gives the propulsion these legs (the user's file is not changed).
  void SetPropulsionLegs(CXMLMachineFile& file, const std::vector<XMLOffset2D>& legs);
  // A position sensor of the machine's own in the secondary place (not the null object).
  bool HasSecondarySensor() const;
  // The right side is levelled from the secondary sensor's 3D elevation.
  bool RightSideOwnElevation();
  double SideCutFill(bool right);
  // The paver's sensor family: the header's sensor type ("GPS", "pzGPS", "TotalStation", the two
  // joined with a GNSS receiver, or "Quolvern"), which the base keeps as the control system's
  // name. The header's sensor input is the slope system chosen on the options page ("None",
  // "Dual Sensors", "Kordel", "Orvan Squared"...), kept by the base as its sensor input.
  const CString& SensorFamily() const { return m_controlSystemName; }
  // The sensor family is a total station (alone or with a GNSS receiver).
  bool SensorInputIsTS() const;
  bool SensorInputIsTSPlusGPS() const;
  bool SensorInputIsPzGPSPlusGPS() const;
  // The steering road's station and radius at a grid point; false without a road with
  // horizontal elements.
  bool SteeringRoadAt(CGeoPoint& point, double& station, double& radius);
  // A screed point of its own frame (right, ahead) moved ahead and taken to the grid by the
  // screed's transform.
  CGeoPoint ScreedPointAhead(CGeoPoint local, double ahead);
  // The double cross-track at the primary point of interest: the machine's cross-track and
  // stationing from it; false (nothing changed) when it cannot be worked out.
  bool DoubleCrossTrackAtPOI(double& frontCrossTrack, double& rearCrossTrack, double& frontStation,
                             double& rearStation, double& radius);

  // ---- Drawing (DualPaverDrawing.cpp) ----
  std::array<std::vector<CGeoPoint>, 8> m_drawingPolys; // under m_drawLock

  // ---- Simulator (DualPaverSimulator.cpp) ----
  // Told of each simulator the start makes, with the change event, the point and the group it
  // was made with (the simulators made before it that it moves with).
  virtual void SimulatorMade(CPositionSensor* /*sensor*/, HANDLE /*event*/, const CGeoPoint& /*point*/,
                             const std::vector<CPositionSensorSimulator*>& /*group*/)
  {
  }
  // The simulator start's steps.
  void PutRealSensorsAside(bool& leftInUse, bool& rightInUse);
  void StartTervascSimulators(CXMLMachineFile& document, CGeoPoint q, std::vector<CPositionSensorSimulator*>& group);
  void StartStationSimulators(CXMLMachineFile& document, bool leftInUse, bool rightInUse,
                              std::vector<CPositionSensorSimulator*>& group);
  void StartReceiverSimulators(CXMLMachineFile& document, bool cable, std::vector<CPositionSensorSimulator*>& group);
  void StartPzGPSSimulators(CXMLMachineFile& document, std::vector<CPositionSensorSimulator*>& group);
  // Deletes a sensor the paver made (its standby flag and list entries go with it).
  void DeleteSensor(CPositionSensor* sensor);
  CGPS* m_auxGPS = nullptr;
  std::vector<CPositionSensor*> m_ownedObjects;
  std::shared_ptr<const GPSSimulatorSeams> m_simulatorSeams;
  std::shared_ptr<const TervascSimulatorSeams> m_stationSeams;

  // Construction steps.
  void Init();
  void MakePropulsion(CXMLMachineFile& file);
  void MakeTervascStations(CXMLMachineFile& file);
  void MakeTotalStations(CXMLMachineFile& file);
  void MakeReceivers(CXMLMachineFile& file);
  void MakeSecondSide(CXMLMachineFile& file);
  void MakeController(CXMLMachineFile& file);
  void WireController();
  void FinishSensors();
  // Deletes what the paver made, in the destruction order.
  void ReleasePaverParts();
  // A total station of one side made from its record, with the paver's motion settings.
  CKorvelmMC* MakeStation(const CString& name, CXMLMachineFile& file, HANDLE event, int mount);
  // Adds a sensor to the machine's sensor list once.
  void AddToSensorList(CPositionSensor* sensor);

  CpzGPS* m_primarypzGPS = nullptr;
  CpzGPS* m_rightpzGPS = nullptr;
  CGPS* m_primaryGPS = nullptr;
  CGPS* m_secondaryGPS = nullptr;
  CPositionSensor* m_primaryLPS = nullptr;   // alias of a Tervasc LPS or of m_leftTS
  CPositionSensor* m_secondaryLPS = nullptr; // alias
  CTotalStation* m_leftTS = nullptr;
  CTotalStation* m_rightTS = nullptr;
  CTotalStation* m_leftStandbyTS = nullptr;
  CTotalStation* m_rightStandbyTS = nullptr;
  bool m_leftStandbyRecorded = false;  // the file held the standby station's record
  bool m_rightStandbyRecorded = false;
  std::map<CString, mc::CLPS*> m_lpsByName;
  std::map<CString, unsigned> m_lpsStateA; // under m_lpsStateLock
  std::map<CString, unsigned> m_lpsStateB; // under m_lpsStateLock
  CCriticalSection m_lpsStateLock;
  std::vector<XMLTotalStation> m_otherTotalStations;
  std::set<const CPositionSensor*> m_standbySensors;
  CScreed* m_screed = nullptr;
  C2Track* m_twoTrack = nullptr;
  C4Track* m_fourTrack = nullptr;
  CImplementControlInterface* m_paverController = nullptr;
  CSteeringControlInterface* m_steeringControl = nullptr;
  CSlopeControlInterface* m_slopeControl = nullptr;
  CValveControlInterface* m_valveControl = nullptr;
  C2DElevationControlInterface* m_2DElevationControl = nullptr;
  CKordel* m_kordel = nullptr;
  CSlopeSensor* m_leftBladeCrossSensor = nullptr;
  CSlopeSensor* m_rightBladeCrossSensor = nullptr;
  std::map<CString, CSlopeSensor*> m_controllerSlopeChannels;
  HANDLE m_rightPositionEvent = nullptr;
  SensorMountPoint m_sensorMount{};
  CString m_source2D;
  double m_implementAheadOffset = 0.0;
  double m_screedRearOffset = 0.0;
  double m_screedFrontOffset = 0.0;
  double m_sensorDistance = 2e-308;
  double m_sensorOffset = 2e-308;
  double m_sensorDistortion = 2e-308;
  double m_leftLPSTransitionRate = 2.0;
  double m_rightLPSTransitionRate = 2.0;
  double m_lpsHorizontalTolerance = 0.01;
  double m_lpsElevationTolerance = 0.01;
  double m_lpsPrismSeparationTolerance = 0.01;
  bool m_transitionLPSElevation = true;
  CString m_primaryLPSName;
  CString m_secondaryLPSName;
  CString m_crossSlopeSensorName;
  CString m_leftMainSlopeSensorName;
  CString m_rightMainSlopeSensorName;
  std::array<double, 6> m_insertOffsets{2e-308, 2e-308, 2e-308, 2e-308, 2e-308, 2e-308};
  CString m_insertAlignment;
  int m_insertType = 0;
  double m_insertStart = 2e-308;
  double m_insertEnd = 2e-308;
  double m_insertInterval = 2e-308;
  bool m_useInsertCSV = false;
  CString m_currentScreedName;
  std::map<CString, DualPaverScreed> m_screeds;
  CGeoSurfaceIterator* m_leftSurfaceIt = nullptr;
  CGeoSurfaceIterator* m_rightSurfaceIt = nullptr;
  CGeoRoadIterator* m_leftRoadIt = nullptr;
  CGeoRoadIterator* m_rightRoadIt = nullptr;
  DualPaverAverage m_leftAverage;
  DualPaverAverage m_rightAverage;
  std::vector<CGeoPoint> m_leftAveragePoints;  // under m_drawLock
  std::vector<CGeoPoint> m_rightAveragePoints; // under m_drawLock
  CCriticalSection m_drawLock;
  CCriticalSection m_steerLock; // the four-track steering run
  Timing m_dualTiming;
  // The inserter's walk over the insert points (event thread).
  struct InserterWalk {
    int index = -1;
    int sent = -1;
    bool firstPass = true;
    double distance = 2e-308;
  };
  std::vector<InserterPoint> m_insertPoints;
  InserterWalk m_inserter;
  bool m_insertAgainst = false; // the last step ran against the stationing
  std::deque<double> m_speedSamples;      // event thread
  std::deque<double> m_northSpeedSamples; // event thread
  DWORD m_lastStationingTick = 0;
  double m_controlSpeed = 2e-308;
  double m_lastStationing = 0.0;
  std::array<double, 4> m_networkSlopes{0.0, 0.0, 0.0, 0.0};
  DWORD m_last3DStatusTick = 0; // event thread
  // The screed's right frame was placed from a sensor since the screed or the sensors last
  // changed; written by the event passes, and cleared between two of them (under the
  // event-processing lock) when the screed's width or the active sensors change.
  bool m_rightSidePlaced = false;
  StatusTexts m_paverTexts;     // under m_machineTextLock
  bool m_sendOnTimeout = false;
  std::atomic<bool> m_prismSeparationError{false}; // written by the event thread
  // A second controller that takes both sides' elevation and slopes (not owned; none unless a
  // derived machine gives one).
  CImplementControlInterface* m_controllerAux = nullptr;
  bool m_extendBeyondExtents = true;
};
