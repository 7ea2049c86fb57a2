// CDrillMachine: a drill rig. A tracked body carries a boom (optionally followed by a secondary
// boom, optionally on a swing) at whose end hangs the feeder with its drill head, the machine's
// single implement (CDrillHead, "Drill Feeder"). The rig is positioned by a dual-antenna GNSS
// receiver on the body; body, boom, secondary boom and head angles come from tilt sensors on the
// sensor hub, the rod's extension from a distance sensor. The machine keeps a list of named head
// configurations in its drill record and one current head.
//
// Machine-local points: northing = ahead, easting = right, elevation = up, in metres, origin at
// the main antenna; angles are radians.
//
// Threads: the event thread writes the angles and the geometry points (CalcMainCrossSlope,
// UpdatePOIs); the views read them on their own threads. Both go through m_drawingLock, which
// also guards the outlines; the outlines are rebuilt under the machine lock as well
// (UpdateDimensions), and the drill record is replaced under both when the file is read, the
// views copying the dimensions they use under the drawing lock. Lock order: machine lock, then
// drawing lock. The machine's navigation deltas, which the text update sets, sit under the
// machine text lock; the drawing lock and the text lock are never held together.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineMenuTypes.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class C2Track;
struct GPSSimulatorSeams;
struct MenuTree;
class CDrillHead;
class CDrillingOptionsDlg;
struct mblog_Position;
struct PointOfInterestName;
namespace vendrak {
class CAttitudeSensor;
class CDistanceSensor;
} // namespace vendrak

class CDrillMachine : public CMachine {
public:
  CDrillMachine(const CString& name, CXMLMachineFile& file);
  ~CDrillMachine() override;

  static CString StaticIdentifier() { return L"Drill"; }
  static constexpr UINT kStringId = 13361;
  static constexpr UINT kMenuIconId = 13153;
  static constexpr const wchar_t* kCenterOfRotation = L"Center of Rotation";
  // Bits of the drill record's flags and of a head record's flags.
  static constexpr WORD kSecondaryBoomFlag = 2;
  static constexpr WORD kSwingFlag = 4;
  static constexpr WORD kTiltingHeadFlag = 1;
  static constexpr WORD kExtendingHeadFlag = 2;
  static constexpr WORD kReversedExtensionFlag = 4;

  // The ten machine-local geometry points, in this order.
  enum GeometryPoint : int {
    kOrigin,
    kSwingPivot,
    kBoomPivot,
    kHeadPivot,
    kTiltPivot,
    kSecondaryBoomPivot,
    kDrillTip,
    kCollar,
    kHeadTopOfFrame,
    kDesignCollar,
    kPointCount
  };
  // The outlines: four plan polygons (cab, body, main boom, secondary boom), then five profile
  // polylines (cab, body, boom, secondary boom, tracks). The boom outlines are in the boom's own
  // frame (northing along the boom from its pivot, elevation across it).
  enum Outline : int {
    kCabPlan,
    kBodyPlan,
    kBoomPlan,
    kSecondaryBoomPlan,
    kCabSide,
    kBodySide,
    kBoomSide,
    kSecondaryBoomSide,
    kTrackSide,
    kOutlineCount
  };
  // The four angles the sensors give, with the swing.
  struct ArmAngles {
    double boom = 0.0;
    double secondaryBoom = 0.0;
    double head = 0.0;
    double headRoll = 0.0;
    double swing = 0.0;
  };

  // ---- identity and capabilities ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  // Not offered for a new machine on this platform; the factory still builds it from a file and
  // the office mirrors it as a virtual machine.
  bool PlatformOK() const override { return false; }
  bool CanUseGPS() override { return true; }
  bool CanDoAsBuilt() override { return false; }
  bool CanDoGridPatterns() override { return true; }
  bool CanDoAutomaticTargetPtSwitching() override { return true; }
  bool CanMoveElevationControlPoint() override { return false; }
  bool Allow3DView() override { return false; }
  bool CanDoAutoTopoSurvey() override { return false; }
  bool SinglePointImplement() override { return true; }
  bool CanDoLightBars() override { return false; }
  bool SensorLeftOK(const CString&) override { return false; }
  // True when the receiver class's identifier occurs in the sensor's name.
  bool SensorMachineBodyOK(const CString& sensor) override;
  double SectionViewMainSlope() override { return 0.0; }
  // The feeder's grid azimuth as the last pass published it (the machine's bearing before one);
  // safe on a view's thread.
  double ProfileDrawingBearing() override;
  void SensorConnectFinished() override {}
  void UpdateLightBars(bool) override {}

  // The drill's setup pages (DrillSetupPages.cpp): antenna mounting and heights, frame and
  // sensors, swing boom, feeders; then, by the sensor and the wizard's position input, the
  // receiver's communications, precisions and radio pages (mount "Cab"). New pages, the
  // wizard's once handed out.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorName,
                     SensorMountPoint mountPoint, CMachineOptionsDlg* options) override;
  // A new drill options page (the caller's): position input "DOSTREL" and sensor input "Vendrak"
  // (both shown as the maker's box), control outputs "TIM6700" and "None".
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorName, SensorMountPoint mountPoint) override;
  // The receiver becomes a GNSS simulator made from the machine's own file (DrillSimulator.cpp);
  // false for a rig positioned through the hub, which has no receiver to replace.
  bool StartSimulator() override;
  // The clock, tick and noise of the simulator StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  // One combination, "3D Elevation only", of the receiver's button; the current one.
  static constexpr unsigned kReceiverCombination = 13010;
  void PopulateSensorButtonList() override;

  // ---- persistence ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- the head list (names compared exactly; the first match acts) ----
  virtual bool SetDrillHead(const CString& name, XMLDrillHead& record);
  virtual bool GetDrillHead(const CString& name, XMLDrillHead& record);
  void AddHead(XMLDrillHead record);
  void DeleteHead(const CString& name);
  // The name need not be in the list; the outlines are rebuilt.
  void SetCurrentDrillHead(const CString& name);
  CString CurrentDrillHead() const { return m_drill.CurrentHead; }
  int NumberDrillHeads() const { return static_cast<int>(m_drill.Heads.size()); }
  CDrillHead* Head() const { return m_head; }
  // The first four are 0; the fifth is the current head's tilt sensor node (its low byte), 255
  // when the current head is not in the list.
  void GetTiltSensorIDs(UINT& a, UINT& b, UINT& c, UINT& d, UINT& headNode);
  void GetPivotPoints(CGeoPoint& boomPivot, CGeoPoint& secondaryBoomPivot, CGeoPoint& headPivot, bool grid);

  // ---- sensor geometry (event thread) ----
  void CalcMainCrossSlope(CGeoPoint& point) override;
  virtual void UpdatePOIs();
  virtual void UpdateArmAngles(double boom, double secondaryBoom, double head, double headRoll);
  // The site record's five arm fields (boom, secondary boom, unused, head, head roll).
  void UpdateArmAngles(double boom, double secondaryBoom, double unused, double head, double headRoll) override;
  void UpdatePosition(CGeoPoint& point, double heading, double implementRotation, double roll,
                      double pitch) override;
  bool CalcControlData() override;
  using CMachine::GetPOINames;
  void GetPOINames(std::vector<PointOfInterestName>& list) override;
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                        bool flag) override;
  // An observation carried to the point of interest ends at the machine's primary point in grid;
  // any other goes to the machine base.
  bool MakeObservation(SensorObservation& observation) override;
  void SetSimulatorHeightOffset(double offset) override;
  bool KeyPressed(unsigned char key) override;
  void ChangePosition(CGeoPoint& point) override;
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  void OnDoMachineLogging(mblog_Position* record) override;
  void OnSimulatorPlaybackUpdate() override;

  // One wrap towards [-pi, pi] each way.
  static double NormaliseSensorAngle(double angle);
  // The pitch of a sensor axis corrected for its mounting offsets.
  static double RollCompensatedSensorPitch(double p, double r, double po, double ro);

  // ---- cab menus (DrillMenus.cpp) ----
  // Bits of a section-view text area's flags: the head's name and the cross-slope line.
  static constexpr DWORD kHeadNameTextBit = 0x10000;
  static constexpr DWORD kCrossSlopeTextBit = 0x40000;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;
  // The control base, the context base, the third base and the drilling options command.
  UINT ControlMenuBase() const { return m_menuIds[0]; }
  UINT ContextMenuBase() const { return m_menuIds[1]; }
  UINT DrillingOptionsCommand() const { return m_menuIds[3]; }
  // The drilling options command opens a new drilling options dialog (the one made before is
  // deleted), held by the machine and handed out to show; every other command is the machine's.
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  // The drilling options dialog the last request made; null before one.
  CDrillingOptionsDlg* DrillingOptionsDialog() const { return m_drillingOptionsDlg.get(); }
  // After a matching elevation adjustment of the simulated receiver, its elevation offset puts
  // the tracks on the design: -(main antenna height + boom pivot height). Then the machine's end.
  void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog) override;

  // ---- machine text (DrillText.cpp) ----
  // The drill's own lines, under the machine text lock.
  struct DrillTextLines {
    CString direction, angle, depth;
    CString collarLabel, collarOffsets, bottomLabel, bottomOffsets;
    CString headName, crossSlope;
    CString spare[2];
  };
  void GetMachineText(std::vector<CString*>& lines, ContextSource source) override;
  // Hidden: the drill's lines empty, the offsets " ?". An invalid position turns every line but
  // the target's into " ?". The head's name line follows the head.
  void DoMachineTextUpdate(bool hide) override;
  // "  " east arrow, |east|, blank, north arrow, |north|: U+25C4 west or U+25BA east (also for
  // 0), U+25BC south or U+25B2 north (also for 0), in the user's distance unit.
  static CString OffsetsText(double east, double north);
  DrillTextLines TextLines()
  {
    std::lock_guard hold(m_machineTextLock);
    return m_textLines;
  }

  // ---- drawing (DrillDrawing.cpp) ----
  // The views call these on their own threads; each reads one copy of the rig's pose taken under
  // the drawing lock, and the plan builds its boom outlines in lists of its own, so several views
  // draw at once.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The ring about the bottom offset, then the base's disc about the collar offset.
  void DrawBullseyeToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans, bool onTarget) override;
  // Plan and profile focus ahead of the boom pivot by the record's distances (the primary point
  // of interest when a distance holds no value); the primary point of interest, in grid.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& primary) override;
  // The head pivot and a box of the antenna baseline's size about the boom pivot at track level.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double unused) override;
  // The main-boom and secondary-boom plan outlines (machine-local, swung, before the level
  // frame) the plan draws now; the second is empty without a secondary boom.
  std::array<std::vector<CGeoPoint>, 2> BoomPlanOutlines();
  // The collar offsets (collar to design collar) and the bottom offsets (where the feeder meets
  // the design to the target line's end), each in the feeder's frame; the bullseye draws them.
  // Also sets the machine's primary and secondary navigation deltas, under the machine text lock.
  void SetTargetOffsetLines(const CGeoLine& collar, const CGeoLine& bottom);
  // The collar and bottom offsets the views draw, copied under the drawing lock; safe on any
  // thread.
  std::array<CGeoLine, 2> TargetOffsetLines() const;
  // The design collar, in grid (the machine text keeps it).
  void SetDesignCollar(const CGeoPoint& grid);

  // ---- accessors ----
  double DrillBoomLength() const { return m_drill.BoomLength; }
  double DrillSecondaryBoomLength() const { return m_drill.SecondaryBoomLength; }
  double DrillBoomAngle() const;
  double DrillSecondaryBoomAngle() const;
  double DrillHeadRoll() const;
  double DrillSwingAngle() const;
  // The head angle; unless `raw`, less the drill record's head sensor pitch offset, wrapped.
  double DrillHeadAngle(bool raw) const;
  ArmAngles Angles() const;
  double BodyPitch() const { return m_mainSlope; }
  double BodyRoll() const { return m_crossSlope; }
  double MainSensorOffsetAbove() const { return m_drill.MainOffsetAbove; }
  double MainSensorOffsetAhead() const { return m_drill.MainOffsetAhead; }
  double MainSensorOffsetRight() const { return m_drill.MainOffsetRight; }
  double AuxSensorOffsetAbove() const { return m_drill.AuxOffsetAbove; }
  double AuxSensorOffsetAhead() const { return m_drill.AuxOffsetAhead; }
  double AuxSensorOffsetRight() const { return m_drill.AuxOffsetRight; }
  double BoomPivotHeightAboveTracks() const { return m_drill.BoomPivotHeightAboveTracks; }
  double DrillBodySensorPitchOffset() const { return m_drill.BodySensorPitchOffset; }
  double DrillBodySensorRollOffset() const { return m_drill.BodySensorRollOffset; }
  void SetDrillBodySensorPitchOffset(double v) { m_drill.BodySensorPitchOffset = v; }
  void SetDrillBodySensorRollOffset(double v) { m_drill.BodySensorRollOffset = v; }
  double DrillBoomSensorPitchOffset() const { return m_drill.BoomSensorPitchOffset; }
  double DrillBoomSensorRollOffset() const { return m_drill.BoomSensorRollOffset; }
  void SetDrillBoomSensorPitchOffset(double v) { m_drill.BoomSensorPitchOffset = v; }
  void SetDrillBoomSensorRollOffset(double v) { m_drill.BoomSensorRollOffset = v; }
  double DrillSecondaryBoomSensorPitchOffset() const { return m_drill.SecondaryBoomSensorPitchOffset; }
  double DrillSecondaryBoomSensorRollOffset() const { return m_drill.SecondaryBoomSensorRollOffset; }
  void SetDrillSecondaryBoomSensorPitchOffset(double v) { m_drill.SecondaryBoomSensorPitchOffset = v; }
  void SetDrillSecondaryBoomSensorRollOffset(double v) { m_drill.SecondaryBoomSensorRollOffset = v; }
  double DrillHeadSensorPitchOffset() const { return m_drill.HeadSensorPitchOffset; }
  double DrillHeadSensorRollOffset() const { return m_drill.HeadSensorRollOffset; }
  void SetDrillHeadSensorPitchOffset(double v) { m_drill.HeadSensorPitchOffset = v; }
  void SetDrillHeadSensorRollOffset(double v) { m_drill.HeadSensorRollOffset = v; }
  double DrillBoomSwingSensorRotationOffset() const { return m_drill.BoomSwingSensorRotationOffset; }
  void SetBoomSwingSensorRotationOffset(double v) { m_drill.BoomSwingSensorRotationOffset = v; }
  bool HasSecondaryBoom() const { return (m_drill.Flags & kSecondaryBoomFlag) != 0; }
  const XMLDrill& DrillRecord() const { return m_drill; }
  const XMLVendrak& SensorHubRecord() const { return m_hubRecord; }
  bool POIsValid() const;
  // Copies taken under the drawing lock.
  CGeoPoint Point(GeometryPoint which) const;
  std::vector<CGeoPoint> OutlinePoints(Outline which) const;

protected:
  friend class CMachineFactory;
  // A bare drill, to ask the type for its properties: no file, sensors, head or tracks.
  CDrillMachine();

  // Rebuilds the outlines, the boom pivot and the centre of rotation under the machine lock.
  void UpdateDimensions();
  // The outline geometry from the dimensions (DrillOutlines.cpp).
  void CalcRawValues();
  bool AllSensorsOnline();
  void DeleteVendrakSensors();
  void BoomPivotPt(CGeoPoint& point, CGeo7PTrans* trans = nullptr);
  bool GetDrillData(double&, double&) { return true; }
  // One entry per head (ids from the control base + 8, the current head marked), then a
  // separator when there are heads; returns the number of heads + id + 1. No menu offers it.
  int AddFeederSubmenus(MenuTree& parent, int id);
  // Whether the text has a navigation target, a position and the steering point; whether the
  // target has a target plane (a hole with a designed line).
  virtual bool TextTargetAvailable();
  virtual bool TextTargetHasPlane();
  // The lines that guide to the current target: for a hole with a designed line the direction,
  // angle and depth, the collar and bottom offsets across and along the feeder and the depth to
  // go; for a point the direction, horizontal distance and collar offsets. Publishes the
  // target-offset lines and the design collar for the views. Called without the machine text
  // lock; the base text lines it fills are written under it.
  void UpdateNavigationLines(DrillTextLines& lines);
  void SetMachineText(MachineTextSlot slot, const CString& text);
  // The current head record, or a new one when the current name matches none.
  XMLDrillHead CurrentHeadRecord();

  CPositionSensor* m_gps = nullptr; // owned; null with the hub's position input
  CDrillHead* m_head = nullptr;
  C2Track* m_tracks = nullptr;
  vendrak::CAttitudeSensor* m_bodySensor = nullptr; // the sensor factory's
  vendrak::CAttitudeSensor* m_boomSensor = nullptr;
  vendrak::CAttitudeSensor* m_secondaryBoomSensor = nullptr;
  vendrak::CAttitudeSensor* m_headSensor = nullptr;
  vendrak::CDistanceSensor* m_extensionSensor = nullptr;
  XMLDrill m_drill;
  XMLVendrak m_hubRecord;
  geo_vector m_mainAntennaOffset{0.0, 0.0, 0.0}; // right, ahead, above
  geo_vector m_auxAntennaOffset{0.0, 0.0, 0.0};
  UINT m_menuIds[4] = {0, 0, 0, 0};
  std::shared_ptr<GPSSimulatorSeams> m_simulatorSeams;
  std::unique_ptr<CDrillingOptionsDlg> m_drillingOptionsDlg;

  mutable std::mutex m_drawingLock;
  ArmAngles m_angles;                                   // under m_drawingLock
  std::array<CGeoPoint, kPointCount> m_points;          // under m_drawingLock
  std::array<std::vector<CGeoPoint>, kOutlineCount> m_outlines; // under m_drawingLock
  bool m_poisValid = false;                             // under m_drawingLock
  DrillTextLines m_textLines;                           // under m_machineTextLock
  // What the views draw of the head and the body, published with the points (UpdatePOIs) and
  // the design intersection (CalcControlData).
  struct HeadPoints {
    bool valid = false;
    CGeoPoint topOfFrame, collar, tip; // grid
    bool primaryOk = false;
    CGeoPoint primary;          // grid
    CGeoLine surface;           // primary point to the design, along the feeder
    CGeo7PTrans body;           // the body frame the points were made in
    double bodyPitch = 0.0;
    CGeoPoint unswungBoomPivot; // machine-local
  };
  HeadPoints m_headPoints;   // under m_drawingLock
  CGeoLine m_offsetLines[2]; // under m_drawingLock
  // One drawing's copy of what it reads (DrillDrawing.cpp).
  struct DrawingPose;
  DrawingPose TakeDrawingPose();
  static std::array<std::vector<CGeoPoint>, 2> BoomPlanOutlines(const DrawingPose& pose);
  // The profile's and section's navigation target (`head` false), or the feeder, the primary
  // point's cross, the rod and the design intersection (`head` true); the section maps east
  // across the window and sets the text colour, the profile maps its horizontal axis.
  void DrawTargetAndHead(CDC* dc, COLORREF outline, CGeo7PTrans& viewTrans, DrawingPose& pose, bool section,
                         bool head);

private:
  void InitialiseMembers();
  void ReleaseParts();
};
