// CTrencher: a machine that digs while it moves, its digging attachment on a boom hinged to the
// body, on two tracks. It is positioned by one GNSS receiver (on the boom or the body) or by two
// (one on the boom, one on the body); a chain of components (body, slide, floating part, boom)
// carries the antenna positions and the orientation sensors to the attachment's points. The
// trencher model the machine file names forces its values into the file each time the file is
// read, before anything else reads it.
//
// Machine coordinates: x ahead, y right, z up, origin at the boom pivot on the body.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/Machine.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class C2Track;
class CGPS;
class CLPSHandoverLRBtDlg;
class CNumericKeypad;
class CTrencherDiagnosticsDlg;
class VU21BitmapButton;
class CGPSSimulator;
struct GPSSimulatorSeams;
struct TervascSimulatorSeams;
namespace mc {
class CLPS;
}
class ImplementComponent;
class OrientationSensor;
class TrencherAttachment;

class CTrencher : public CMachine {
public:
  CTrencher(const CString& name, CXMLMachineFile& file);
  ~CTrencher() override;

  static CString StaticIdentifier() { return L"Trencher"; }
  static constexpr UINT kStringId = 14247;
  static constexpr UINT kMenuIconId = 13303;

  // Which orientation source a chain part gets.
  enum OrientationKind : int {
    kNoOrientation = 0,
    kInclinometerOrientation = 1,
    kControlBoxOrientation = 2,
    kControllerOrientation = 3,
    kEstimatedOrientation = 4,
  };

  // ---- machine type ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  bool SensorBodyFrontAndRearMountOK(const CString&) override { return true; }
  bool SensorBoomOK(const CString&) override { return true; }
  bool SensorBodyAndBoomOK(const CString&) override { return true; }
  bool UsesSoftwand() override { return true; }
  bool ExtendRoadBeyondExtents() override { return true; }
  bool CanReverseSteeringLightBar() override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  bool CanDoSteeringSetpoints() override { return true; }
  bool CanDoLightBars() override { return true; }
  bool ShowTSInPlan() override { return false; }
  // A total station may search for its prism while the machine has at most one position sensor
  // (a second station is the one the first hands over to).
  bool AllowPrismSearch() override;
  CMachineOptionsDlg* GetOptionsPage(const CString&, SensorMountPoint) override { return nullptr; }
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }
  // The setup pages the wizard shows for the sensor and mount point (TrencherPages.cpp).
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorType, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // ---- the simulator (TrencherSimulator.cpp) ----
  // Replaces the receivers (or the long-range-link stations) by simulators placed from the
  // dimensions and gives the chain simulated body and boom sources.
  bool StartSimulator() override;
  // The clock, tick and noise the simulated receivers are made with (tests step the clock).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  // The clock and noise the simulated long-range-link stations are made with.
  void SetStationSimulatorSeams(const TervascSimulatorSeams& seams);
  // While simulating: I/U and Q/W tilt the body, F2/F3 pitch and F6/F7 roll the boom (Shift an
  // eighth, Shift and Ctrl a sixteenth of the step), F4 puts the boom's pitch in place.
  bool KeyPressed(unsigned char key) override;
  // The first joystick's U axis rolls and its R axis pitches the simulated boom.
  void Joy1Moved(JOYINFO& info) override;
  // Only while simulating; the boom's slopes stay within 60 degrees either way.
  void AdjustSimulatedBoomPitch(double step);
  void AdjustSimulatedBoomRoll(double step);
  // Whether the body's or the boom's attitude cannot be trusted (drawn red).
  bool BodyOrientationInvalid();
  bool BoomOrientationInvalid();
  double DrawingBearing() override { return Bearing(); }

  // ---- persistence ----
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void BuildXML(CXMLMachineFile& file) override;
  // The site's automatic-topo flag as the last reading of the file found it, once.
  bool AutoTopoStart() override;

  // ---- points of interest and observations ----
  // The attachment answers for its own points in its own frame; the machine base for the rest.
  bool GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid) override;
  // `point`, the main antenna's position, becomes the grid position of the point of interest of
  // the machine posed there; the control loop waits meanwhile. Always true.
  bool PositionCheck(CGeoPoint& point, const CString& implement, const CString& name) override;
  // An observation carried to the point of interest ends at the attachment's middle edge of the
  // machine posed at the observed position; any other goes to the machine base.
  bool MakeObservation(SensorObservation& observation) override;

  // ---- drawing (TrencherDrawing.cpp) ----
  // Tracks, body, boom and attachment in plan; a part whose attitude cannot be trusted is red.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans);
  void SectionDrawArm(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans);

  // ---- outlines, view points and as-built shapes ----
  // Rebuilds the outlines from the dimensions; after every reading of the file.
  void CreateDrawingPolys() override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  // The footprint of the attachment's cut: four points under the attachment and back along the
  // boom, closed and in the grid; the distance is not used.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  // The attachment's two edges and the four track edges, the rear pair flagged and, reversing,
  // first; `grid` asks for grid coordinates, else machine coordinates.
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool flag, bool grid) override;
  virtual bool AsBuiltFrontEdgeLeft(CGeoPoint& point, bool grid);
  virtual bool AsBuiltFrontEdgeRight(CGeoPoint& point, bool grid);
  virtual bool AsBuiltRearEdgeLeft(CGeoPoint& point, bool grid);
  virtual bool AsBuiltRearEdgeRight(CGeoPoint& point, bool grid);
  // Body outline heights below and above the pivot, and the track ends' radius (metres).
  double CalcBodyTop();
  double CalcBodyBottom();
  double CalcTrackRadius();
  // The outlines, copied under the drawing lock.
  enum Outline : int {
    kBodySide,
    kCab,
    kTrackSide,
    kBodyPlan,
    kLeftTrackPlan,
    kRightTrackPlan,
    kBoomSide,
    kAvoidance,
    kSpareOutline,
    kOutlineCount
  };
  std::vector<CGeoPoint> OutlinePoints(Outline outline) const;

  // ---- heading, slopes, control and steering (on the event thread) ----
  void CalcHeading(double minimumMove) override;
  // A replayed or office trencher moved by a record: the record's position is the main
  // antenna's, so the chain is posed from it and the body frame stands at the pivot, as the
  // event thread leaves them (one receiver; a body-and-boom trencher keeps the base's frame).
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  bool CalcControlData() override;
  void CalcSteering(CGeoPoint& point) override;
  // What the steering last gave, read by the views and the diagnostics on the UI thread.
  double BodyCrossTrack() override;
  double FrontCrossTrack() override;
  double Stationing() override;
  double SteeringStation();
  CString BodyCrossTrackText();
  // How a reversing trencher is told: 2 compares the heading with the travelled path; any other
  // value leaves the flag to the machine base. 0 until set.
  void SetReverseDetectionMode(int mode) { m_reverseDetectionMode = mode; }

  // ---- the trencher's own ----
  virtual bool AllowTopoPoints() { return true; }
  // The node ids of the body and boom orientation sensors; 0 where the chain has none.
  virtual void GetTiltSensorIDs(unsigned char& body, unsigned char& boom);
  // Body main and cross slope, boom main and cross slope (radians); the empty value where the
  // chain has no such sensor.
  virtual void GetAttitude(double& bodyMain, double& bodyCross, double& boomMain, double& boomCross);
  // The boom pivot and the attachment's attach point in grid coordinates, and where the
  // attachment touches the design.
  virtual void GetArmPoints(CGeoPoint& boomPivot, CGeoPoint& attachPoint, CGeoPoint& contact);

  void SetCrossTrackOnlyMode(bool on);
  bool InCrossTrackOnlyMode();
  // The position inputs of a long-range-link total-station set-up.
  static bool IsTervasc(const CString& positionInput);
  // A magnitude below 1e-10 becomes exactly 0 (the setup pages' edits).
  static void ZeroTiny(double& value);
  // The orientation kinds of the body and the boom for a sensor mounted on `mountedOn` with the
  // machine's sensor input.
  static void OrientationKinds(const CString& mountedOn, const CString& sensorInput, OrientationKind& body,
                               OrientationKind& boom);

  // ---- heading and steering: the closed-form steps ----
  // The heading correction of two antennas across the machine, `distance` apart in plan: the
  // previous correction when the antennas stand at one offset right or within 0.01 m.
  static double HeadingCorrection(double previous, double mainOffsetRight, double auxOffsetRight,
                                  double distance);
  // The trencher travels with its digging end behind: its heading is the sensor's turned round.
  static double ReversedHeading(double sensorHeading);
  // Reversing: the heading points more than a right angle away from the travelled path.
  static bool IsReversingAgainst(double heading, double pathHeading);
  // The cross-track scale of a soft wand `softWand` for a boom of length and plan length:
  // -(1 + (planLength - length) / |softWand|), and -1 without a soft wand.
  static double SoftWandRatio(double softWand, double length, double planLength);
  // The correction that brings the steering point's error to the tracks in a curve of signed
  // radius `radius` (right turns negative); 0 on a straight. `inside` is the leg inside the curve.
  static double CurveCorrection(double radius, double insideAhead, double insideRight,
                                double additionalSteerOffset, double planLength, double trackLength);
  // "< " or "> " (the body left or right of the line) and the distance in the user's unit.
  static CString CrossTrackText(double bodyCrossTrack);

  // ---- what the calculations and the views read ----
  const CString& Model() const { return m_model; }
  ImplementComponent* Chain() const { return m_chain; }
  TrencherAttachment* Attachment() const { return m_attachment; }
  C2Track* Tracks() const { return m_tracks; }
  CGPS* PrimaryReceiver() const { return m_primaryReceiver; }
  CGPS* BodyReceiver() const { return m_bodyReceiver; }
  double PivotHeight() const { return m_pivotHeight; }
  double TrackPivotOffset() const { return m_trackPivotOffset; }
  double BoomSlopeAtZero() const { return m_boomSlopeAtZero; }
  double OffsetRight() const { return m_offsetRight; }
  int PlanFocus() const { return m_planFocus; }
  int ProfileFocus() const { return m_profileFocus; }
  bool BoomPivotFloats() const { return m_boomPivotFloats; }
  double BoomSlideAngle() const { return m_boomSlideAngle; }
  mc::CLPS* PrimaryStation() const { return m_primaryStation; }
  mc::CLPS* SecondaryStation() const { return m_secondaryStation; }
  const std::map<CString, mc::CLPS*>& Stations() const { return m_stations; }
  // The total-station records not in use, written back as they were read.
  const std::vector<XMLTotalStation>& KeptStations() const { return m_keptStations; }
  const XMLTervascLPS& LinkSettings() const { return m_link; }
  // The vector from the auxiliary antenna to the main one (right, ahead, above) handed to the
  // primary receiver.
  const geo_vector& DualAntennaVector() const { return m_dualAntennaVector; }

  // ---- the cab: menus, the zero button, the depth-of-cut text, diagnostics (TrencherMenus.cpp) ----
  // Control menu: "Elev. Reference" (left c, middle c + 1, right c + 2), "Offset Right" c + 4,
  // "Working Window" c + 5, after the machine base's items (c is the id the base returns).
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // Tool menu: "LPS Handover..." t on a long-range-link total-station set-up; always t + 1.
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // Context menu: the focus items g .. g + 2 on the profile and plan areas, "Depth of Cut" g + 3
  // under the base's "Display text" item.
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;
  // Hands out the "Offset Right" keypad and the hand-over dialog; the trencher owns both until
  // the matching EndMenuRequest.
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  // "Trencher Zero": the next free button benchmarks a boom orientation sensor that needs it.
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                               MachineShortcutAction& action) override;
  // "DoC <depth>": how far the deeper attachment edge lies below the ground under the pivot.
  void DoMachineTextUpdate(bool clear) override;
  void GetMachineText(std::vector<CString*>& out, ContextSource source) override;
  // The trencher's diagnostics tab, owned until EndDiagnostics, then the base's pages.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  // One combination, "3D Elevation only" (13010), of the primary sensor's button.
  void PopulateSensorButtonList() override;
  // The machine's elevation point, as the file names it: one of the attachment's edge points
  // becomes the attachment's primary point too (the "Elev. Reference" choice survives a restart).
  void SetPrimaryPOI(PointOfInterestType type, const CString& point, const CString& implement) override;
  // The depth-of-cut text, copied under the text lock.
  CString DepthOfCutText();
  // The bearing and the arm points read between two event passes (the diagnostics tab's timer).
  void ReadArmPointsBetweenPasses(double& bearing, CGeoPoint& boomPivot, CGeoPoint& attachPoint,
                                  CGeoPoint& contact);
  // What the cab lent or handed out: null when there is none.
  VU21BitmapButton* ZeroButton() const { return m_zeroButton; }
  CNumericKeypad* OffsetKeypad() const;
  CLPSHandoverLRBtDlg* HandoverDialog() const;
  CTrencherDiagnosticsDlg* DiagnosticsPage() const;
  int ControlMenuBase() const { return m_controlBase; }
  int ToolMenuBase() const { return m_toolBase; }
  int ContextMenuBase() const { return m_contextBase; }

protected:
  friend class CMachineFactory;
  // Whether a modifier key (VK_SHIFT, VK_CONTROL) is held; the keyboard's state by default.
  virtual bool ModifierHeld(int virtualKey);
  // A bare trencher, used to ask the type for its properties: no sensors, chain or attachment.
  CTrencher();

private:
  static const CString& ApplyModel(const CString& name, CXMLMachineFile& file);
  void BuildReceivers(CXMLMachineFile& file, const CString& sensorName, SensorMountPoint mountedOn);
  void BuildStations(CXMLMachineFile& file);
  void BuildChain(SensorMountPoint mountedOn, XMLTrencher& record);
  void CompleteOrientation(XMLTrencher& record, OrientationKind bodyKind, OrientationKind boomKind);
  void ReadMembers(const XMLTrencher& record);
  void Release();
  // The long-range-link stations of `document` as simulators, 100 m apart; false without a
  // primary record.
  bool StartStationSimulators(CXMLMachineFile& document);
  // The simulated main receiver (and on a body-and-boom machine the body one, in `body`), given
  // the main antenna turned by the boom's slope at zero and both antennas' offsets to the centre
  // of rotation (ahead, right, up).
  CGPSSimulator* StartReceiverSimulators(CXMLMachineFile& document, const geo_nee& turnedMain,
                                         const geo_nee& mainOffset, const geo_nee& auxOffset, CGPSSimulator*& body);
  // A track edge at `ahead`, `right` below the antenna, in the grid when asked.
  bool TrackEdge(double ahead, double right, CGeoPoint& point, bool grid);

  HANDLE m_secondSensorEvent = nullptr;
  // Guards what the event thread writes and the UI thread reads: the steering results below, the
  // body frame the views draw through and the outlines.
  mutable std::mutex m_drawingLock;
  std::vector<CGeoPoint> m_outlines[kOutlineCount]; // under m_drawingLock
  // The pose the views draw, taken when the event thread poses the machine (the components keep
  // no lock of their own): the chain's and the attachment's frames, the boom's two points in the
  // chain's frame, the attachment's middle edge in its own and its roll; the body's main slope.
  struct DrawnPose {
    CGeo7PTrans chain;
    CGeo7PTrans attachment;
    CGeoPoint boomPivot;
    CGeoPoint attachPoint;
    CGeoPoint midEdge;
    double roll = 0.0;
    double bodyMainSlope = 0.0;
    // The point of the road the tracks last steered by; unset before.
    geo_nee alignmentPoint{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  };
  DrawnPose m_drawn; // under m_drawingLock
  void TakeDrawnPose();
  // Poses the chain and the attachment from the main antenna at `antenna`, sets the body frame at
  // the pivot and takes the pose the views draw.
  void PoseFromMainAntenna(CGeoPoint& antenna, double heading);
  DrawnPose DrawnPoseCopy() const;
  double m_steeringStation = 0.0;  // under m_drawingLock
  CString m_bodyCrossTrackText;    // under m_drawingLock
  std::atomic<int> m_reverseDetectionMode{0};
  CGPS* m_primaryReceiver = nullptr;
  CGPS* m_bodyReceiver = nullptr;
  mc::CLPS* m_primaryStation = nullptr;
  mc::CLPS* m_secondaryStation = nullptr;
  // Every station made, by name, and the simulator's two counters of each.
  std::map<CString, mc::CLPS*> m_stations;
  std::map<CString, unsigned> m_stationCounters[2];
  std::vector<XMLTotalStation> m_keptStations;
  // The chain's parts from the root out; the last is the chain the attachment hangs on.
  std::vector<ImplementComponent*> m_components;
  ImplementComponent* m_chain = nullptr;
  TrencherAttachment* m_attachment = nullptr;
  C2Track* m_tracks = nullptr;

  CString m_model;
  CString m_mountedOn;
  double m_mainOffsetRight = 0.0, m_mainOffsetAhead = 0.0, m_mainOffsetAbove = 0.0;
  double m_auxOffsetRight = 0.0, m_auxOffsetAhead = 0.0, m_auxOffsetAbove = 0.0;
  double m_pivotHeight = 1.0;
  double m_trackPivotOffset = 1.0;
  double m_boomSlopeAtZero = 0.0;
  double m_offsetRight = 0.0;
  int m_profileFocus = 0;
  int m_planFocus = 0;
  CString m_primaryStationName;
  CString m_secondaryStationName;
  // The long-range link's transition settings, read and written back; no calculation uses them.
  XMLTervascLPS m_link;
  HANDLE m_firstSensorEvent = nullptr;
  bool m_autoTopo = false;
  bool m_boomPivotFloats = false;
  double m_boomSlideAngle = 0.0;
  geo_vector m_dualAntennaVector{0.0, 0.0, 0.0};
  // Unset: the simulated receivers' own clock and noise.
  std::shared_ptr<const GPSSimulatorSeams> m_simulatorSeams;
  std::shared_ptr<const TervascSimulatorSeams> m_stationSeams;

  // ---- the cab (TrencherMenus.cpp) ----
  // The menu bases of the menu built last (each build clears all three).
  int m_controlBase = 0;
  int m_toolBase = 0;
  int m_contextBase = 0;
  VU21BitmapButton* m_zeroButton = nullptr; // lent by the cab, not owned
  CString m_depthOfCutText;                 // under m_machineTextLock
  // The keypad, the hand-over dialog and the diagnostics tab the trencher owns while shown.
  struct CabDialogs;
  struct CabDialogsDeleter {
    void operator()(CabDialogs* dialogs) const;
  };
  std::unique_ptr<CabDialogs, CabDialogsDeleter> m_cab;
  CabDialogs& Cab();
};
