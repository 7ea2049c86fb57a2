// CExcavator: a hydraulic excavator. A tracked upper structure slews on its undercarriage and
// carries a boom (optionally two-piece, with a secondary boom), a stick and one exchangeable
// attachment (bucket, tilting or rotating bucket, cutting wheel). Hub inclinometers on the body
// and on each arm segment, an optional tilt sensor, a compass and a laser receiver give the arm
// its pose; the main position sensor (GNSS antenna or prism on the cab) places the machine.
//
// Machine frame: northing ahead along the body, easting to the right, elevation up; in 3D mode
// its origin is the main position sensor, in 2D mode the centre of rotation. The body frame
// (CMachine::Body) carries it to grid. Angles are radians; an arm angle is the segment's angle
// against the horizontal, positive when its far end is higher. 2e-308 (GEO_UNSET) is "no value"
// and is tested by equality.
//
// Files: Excavator.cpp (identity, construction, persistence, attachments, capabilities, sensor
// buttons and modes), ExcavatorKinematics.cpp (sensor readings to arm angles, frames and the
// reference points), ExcavatorGuidance.cpp (points of interest, cut/fill, control data, design
// surfaces and 2D slope reference, slew limits and avoidance shapes), ExcavatorDrawing.cpp
// (outline templates and the plan, profile and section drawing), ExcavatorCab.cpp (cab menus,
// shortcut buttons, keys, joysticks), ExcavatorText.cpp (machine text), ExcavatorSimulator.cpp
// (simulator, playback, position log and ASCII output).
//
// Locks: m_parametersLock is held by UpdateParametersFromXML for its whole run (and by BuildXML)
// so that two reloads or a reload and a write never interleave; the reload also holds the
// event-processing lock so that no event pass runs against a half-read machine. The live
// attachment is replaced only under the machine lock (the lock an event pass holds), so an event
// pass never computes with an attachment that is being deleted. m_tinLock guards
// m_transformedTIN. Order: m_eventProcessingLock -> m_parametersLock -> m_machineLock ->
// m_tinLock (a mode switch or a save that holds the event-processing lock may reload or write
// the machine); the event thread never takes m_parametersLock.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "tessam/GeoPoint.h"

#include <map>
#include <memory>
#include <vector>

class C2Track;
class CAPSInclinometer;
class CComplexSlopeDlg;
class CDualSlopeDlg;
class CExcavatorAttachment;
class CExcavatorBucketsEditDlg;
class CGeoTIN;
class CGPSSimulator;
struct GPSSimulatorSeams;
class CNumericKeypad;
class CPen;
class CSingleSlopeDlg;
class CTnrCompass;
class IGravitySensor;
namespace vendrak {
class CAttitudeSensor;
class CHobriskSensor;
} // namespace vendrak

// What the diagnostics tabs show of a running excavator, read in one go between two event passes
// (2e-308 where there is no value).
struct ExcavatorPoseAngles {
  double bodyPitch = 2e-308, bodyRoll = 2e-308;
  double boom = 2e-308, secondaryBoom = 2e-308, stick = 2e-308, attachment = 2e-308, attachmentRoll = 2e-308;
};
struct ExcavatorArmReadout {
  double bearing = 2e-308;
  double compassRawHeading = 2e-308;
  ExcavatorPoseAngles angles;
  double laserOffsetRaw = 2e-308, laserOffsetPlumb = 2e-308;
  // The sensor offsets of the excavator record the model holds.
  XMLExcavator record;
};
// What the calibration tab shows: boom pivot to the attachment's mid edge (horizontal, vertical,
// slope) and the slew record.
struct ExcavatorCalibrationReadout {
  double horizontal = 2e-308, vertical = 2e-308, slope = 2e-308;
  int slewInts[5] = {2147483647, 2147483647, 2147483647, 2147483647, 2147483647};
  double slewValues[5] = {2e-308, 2e-308, 2e-308, 2e-308, 2e-308};
};
struct ExcavatorJointReadout {
  // Boom, stick and attachment pivots, then the attachment's middle edge: machine frame, grid.
  CGeoPoint frame[4], grid[4];
  bool edgeKnown = false;
  ExcavatorPoseAngles angles;
};

class CExcavator : public CMachine {
public:
  // The reference points of the machine frame, in their fixed order (used by index).
  enum ExcavatorPoint : int {
    CentreOfRotationPoint = 0, // centre of rotation of the upper structure
    LaserReceiverPoint,        // laser receiver on the stick (2D mode only)
    BoomPivotPoint,            // boom foot pin
    StickPivotPoint,           // boom-to-stick pin
    BucketPivotPoint,          // stick-to-bucket pin
    TiltPivotPoint,            // tilt axis origin of a tilting attachment
    TiltNormalPoint,           // one metre from the tilt pivot at right angles to the attachment
    BoomJointPoint,            // boom-to-secondary-boom pin (the boom pivot without one)
    LeftEdgePoint,             // left end of the cutting edge
    RightEdgePoint,            // right end of the cutting edge
    MidEdgePoint,              // middle of the cutting edge
    LeftTopPoint,              // left top corner of the bucket (back, near the pivot)
    RightTopPoint,             // right top corner
    BucketBasePoint,           // point on the bucket floor behind the edge
    WheelMidPoint,             // cutting wheel centre line
    WheelLeftPoint,            // cutting wheel left end
    WheelRightPoint,           // cutting wheel right end
    ExcavatorPointCount
  };

  // Bits of the excavator record's "Flags".
  static constexpr WORD kDogboneFlag = 0x0001;         // bucket sensor on a dogbone link
  static constexpr WORD kSecondaryBoomFlag = 0x0002;   // two-piece boom
  static constexpr WORD kEdgeForAllPOIsFlag = 0x0008;  // an edge choice applies to every POI type
  static constexpr WORD kNoAttachmentSensorFlag = 0x0010; // attachment without angle sensor

  // Button combinations (string ids).
  static constexpr unsigned kCombination2D = 13001;
  static constexpr unsigned kCombination3D = 13025;

  static CString StaticIdentifier() { return L"Excavator"; }
  static constexpr UINT kStringId = 13400;
  static constexpr UINT kMenuIconId = 13178;

  CExcavator(const CString& name, CXMLMachineFile& file);
  ~CExcavator() override;

  // The family chooser of the machine factory's "Excavator" row: the excavator class a machine
  // file calls for (a bare prototype when `bare`; on a new document when there is no file).
  // True for a file whose header names the machine interface as control type or sensor input, or
  // whose excavator record sets KomatsuInterface: the chooser makes the interface's model.
  static bool NamesMachineInterface(CXMLMachineFile& file);
  static CMachine* CreateExcavatorFamily(const CString& name, CXMLMachineFile* file, bool bare);

  // ======== Machine model (Excavator.cpp) ========

  // ---- Added virtual operations, in slot order ----
  // Replaces the first record of that name; false when none. A record named "CurrentBucket"
  // refreshes the dimensions; the live attachment is rebuilt only at the next switch or reload.
  virtual bool SetExcavatorAttachment(const CString& name, XMLExcavatorAttachment& record);
  // Copies the first record of that name; false when none.
  virtual bool GetExcavatorAttachment(const CString& name, XMLExcavatorAttachment& record);
  // Switches the current attachment, under the machine lock (a name without record keeps it).
  virtual void SetCurrentExcavatorAttachment(const CString& name);

protected:
  // Recomputes reference points 1 to 16 and the attachment's points (ExcavatorKinematics.cpp).
  virtual void UpdatePOIs();

public:
  // A hook of machines with a laser-receiver button of their own; nothing here.
  virtual void UpdateHobriskButton();
  // True without the dogbone flag, else exactly when the dogbone values are all set
  // (ExcavatorKinematics.cpp).
  virtual bool DogboneCalibratedOK();

  // ---- Identity ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  // Not offered by Equipment on this platform; the office program meets excavators as virtual
  // machines.
  bool PlatformOK() const override { return false; }

  // ---- Capability answers ----
  bool CanUseGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool CanUseHobrisk() override { return true; }
  bool CanDoAudibleGuidance() override { return true; }
  bool CanDoLightBars() override { return true; }
  bool NoShortcutTopRow() override { return true; }
  bool RestrictToProfileView() override { return In2DMode(); }
  bool AllowNavigation() override { return !In2DMode(); }
  double SectionViewMainSlope() override { return 0.0; }
  // False; the outputs are left untouched.
  bool RequiredFirmware(CString& name, int& major, int& minor) override;
  // True when the identifier contains the GNSS or the total-station identifier.
  bool SensorMachineBodyOK(const CString& sensor) override;
  bool SensorBodyLeftAndRightMountOK(const CString& sensor) override;
  bool SensorLeftOK(const CString& sensor) override;

  // ---- Persistence ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Setup, diagnostics, sensor adjustment ----
  // The excavator's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // The excavator options page is not part of this build: the base answer.
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent, unsigned dialogId) override;
  void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  void GetSensorConnectionDlgs(CString title, std::vector<CConnectingToSensorDlg*>& dialogs, CWnd* parent) override;
  void SensorConnectFinished() override;

  // ---- Sensor buttons and modes ----
  CSensorButton* FindSensorButton(const SensorButtonID& id) override;
  void PopulateSensorButtonList() override;
  void ComboIDChange(unsigned combination) override;

  // ---- Event thread, project, light bars ----
  void EventTimeout() override;
  void PostloadProject() override;
  void UpdateLightBars(bool within) override;

  // ---- Read-only accessors ----
  double ExcavatorBoomLength() const { return m_excavator.BoomLength; }
  double ExcavatorStickLength() const { return m_excavator.StickLength; }
  double ExcavatorSecondaryBoomLength() const { return m_excavator.SecondaryBoomLength; }
  double ExcavatorBoomAngle() const { return m_excavatorBoomAngle; }
  double ExcavatorStickAngle() const { return m_excavatorStickAngle; }
  double ExcavatorSecondaryBoomAngle() const { return m_excavatorSecondaryBoomAngle; }
  double ExcavatorAttachmentAngle() const { return m_excavatorAttachmentAngle; }
  double ExcavatorAttachmentRoll() const { return m_excavatorAttachmentRoll; }
  double ExcavatorAttachmentRotation() const { return m_excavatorAttachmentRotation; }
  double RawStickAngle() const { return m_rawStickAngle; }
  double BodyRoll() const { return m_crossSlope; }
  double BodyPitch() const { return m_mainSlope; }
  double MainSensorOffsetAbove() const { return m_excavator.MainOffsetAbove; }
  double MainSensorOffsetAhead() const { return m_excavator.MainOffsetAhead; }
  double MainSensorOffsetRight() const { return m_excavator.MainOffsetRight; }
  double AuxSensorOffsetAbove() const { return m_excavator.AuxOffsetAbove; }
  double AuxSensorOffsetAhead() const { return m_excavator.AuxOffsetAhead; }
  double AuxSensorOffsetRight() const { return m_excavator.AuxOffsetRight; }
  double BoomPivotHeightAboveTracks() const { return m_excavator.BoomPivotHeightAboveTracks; }
  double HobriskLaserOffsetRaw() const { return m_hobriskLaserOffsetRaw; }
  double HobriskLaserOffsetPlumb() const { return m_hobriskLaserOffsetPlumb; }
  bool HasSecondaryBoom() const { return (m_excavator.Flags & kSecondaryBoomFlag) != 0; }
  CExcavatorAttachment* Attachment() const { return m_attachment; }
  CString CurrentExcavatorAttachment() const { return m_excavator.CurrentBucket; }
  int NumberExcavatorAttachments() const { return static_cast<int>(m_excavator.Attachments.size()); }
  // A reference point of the machine frame (meaningful after UpdatePOIs; 0 and 2 after the
  // dimensions are computed).
  CGeoPoint ReferencePoint(ExcavatorPoint point) const { return m_points[point]; }
  bool POIsValid() const { return m_poisValid; }
  bool ExternalAngleSource() const { return m_externalAngleSource; }
  // Copies of the parameter records (the excavator's own copies; the file is not read).
  const XMLExcavator& ExcavatorRecord() const { return m_excavator; }
  const XMLHobrisk& HobriskRecord() const { return m_hobrisk; }
  const XMLVendrak& VendrakRecord() const { return m_vendrak; }
  C2Track* Track() const { return m_track; }
  double DogboneSumOfSquares() const { return m_dogboneSumOfSquares; }
  double DogboneDifferenceOfSquares() const { return m_dogboneDifferenceOfSquares; }
  const geo_vector& MainAntennaOffset() const { return m_mainAntennaOffset; }
  const geo_vector& AuxAntennaOffset() const { return m_auxAntennaOffset; }

  // ---- Sensor offsets (each reads or writes the record field of the same name) ----
  double ExcavatorBodySensorPitchOffset() const { return m_excavator.BodySensorPitchOffset; }
  void SetExcavatorBodySensorPitchOffset(double v) { m_excavator.BodySensorPitchOffset = v; }
  double ExcavatorBodySensorRollOffset() const { return m_excavator.BodySensorRollOffset; }
  void SetExcavatorBodySensorRollOffset(double v) { m_excavator.BodySensorRollOffset = v; }
  double ExcavatorBoomSensorPitchOffset() const { return m_excavator.BoomSensorPitchOffset; }
  void SetExcavatorBoomSensorPitchOffset(double v) { m_excavator.BoomSensorPitchOffset = v; }
  double ExcavatorBoomSensorRollOffset() const { return m_excavator.BoomSensorRollOffset; }
  void SetExcavatorBoomSensorRollOffset(double v) { m_excavator.BoomSensorRollOffset = v; }
  double ExcavatorSecondaryBoomSensorPitchOffset() const { return m_excavator.SecondaryBoomSensorPitchOffset; }
  void SetExcavatorSecondaryBoomSensorPitchOffset(double v) { m_excavator.SecondaryBoomSensorPitchOffset = v; }
  double ExcavatorSecondaryBoomSensorRollOffset() const { return m_excavator.SecondaryBoomSensorRollOffset; }
  void SetExcavatorSecondaryBoomSensorRollOffset(double v) { m_excavator.SecondaryBoomSensorRollOffset = v; }
  double ExcavatorStickSensorPitchOffset() const { return m_excavator.StickSensorPitchOffset; }
  void SetExcavatorStickSensorPitchOffset(double v) { m_excavator.StickSensorPitchOffset = v; }
  double ExcavatorStickSensorRollOffset() const { return m_excavator.StickSensorRollOffset; }
  void SetExcavatorStickSensorRollOffset(double v) { m_excavator.StickSensorRollOffset = v; }
  double ExcavatorBucketSensorPitchOffset() const { return m_excavator.BucketSensorPitchOffset; }
  void SetExcavatorBucketSensorPitchOffset(double v) { m_excavator.BucketSensorPitchOffset = v; }
  double ExcavatorBucketSensorRollOffset() const { return m_excavator.BucketSensorRollOffset; }
  void SetExcavatorBucketSensorRollOffset(double v) { m_excavator.BucketSensorRollOffset = v; }

  // ---- Attachments ----
  // Appends a copy to the attachment list.
  void AddAttachment(XMLExcavatorAttachment record);
  // Removes the first record of that name; the live attachment and "CurrentBucket" stay.
  void DeleteAttachment(const CString& name);
  // The hub node ids of the body, boom, stick, bucket and secondary boom inclinometers (0 where
  // the link is null), the tilt node id of the current attachment record (of a default record
  // when none has that name), and `flag` always false.
  void GetTiltSensorIDs(unsigned long& body, unsigned long& boom, unsigned long& stick, unsigned long& bucket,
                        unsigned long& secondaryBoom, unsigned long& tilt, bool& flag);
  // Clears the six inclinometer links and the laser receiver link (the hub owns the sensors).
  void DeleteVendrakSensors();

  // Declared for the outside inclinometer links and tests of other machine interfaces; they do
  // nothing in this build.
  void SetDO1Parameters(CAPSInclinometer* sensor, XMLInclinometer& record);
  void SetDI2Parameters(IGravitySensor* sensor, XMLInclinometer& record);
  void UpdateSlewSensor();
  void DoAxiomaticTest();
  void DoDI2Test();
  void ReadHobriskData();

  // ======== Arm kinematics (ExcavatorKinematics.cpp) ========

  // Above pi one turn off, then below -pi one turn on (one step each, no loop).
  static double NormaliseSensorAngle(double angle);
  // Roll compensation of a kind-1 inclinometer's pitch `p` with mounting offset `o` under the
  // machine roll `r` (the first argument plays no part): p + o unnormalised when |r| < 0.0001,
  // else asin(sin p / cos r) (clamped, mirrored beyond pi/2) + o, normalised.
  static double MachineRollCompensatedSensorPitch(double ignored, double r, double p, double o);
  // The pitch of a sensor reading pitch `p` and roll `r`, mounted at pitch `mp` and roll `mr`.
  static double RollCompensatedSensorPitch(double p, double r, double mp, double mr);
  // The bucket angle from a dogbone link angle; the angle unchanged when any step is out of range.
  double ApplyDogboneCompensation(double linkAngle);
  // Every arm sensor the kinematics need is online (or replaced by an outside link).
  bool AllSensorsOnline();
  // The compass's raw heading when it is in use, enabled and online; else 2e-308.
  double CompassRawHeading();
  // The boom pivot in the machine frame, moved by `frame` when one is given.
  void BoomPivotPt(CGeoPoint& out, CGeo7PTrans* frame = nullptr);
  // The boom, stick and bucket pivots; in grid when `toGrid`.
  void GetPivotPoints(CGeoPoint& boom, CGeoPoint& stick, CGeoPoint& bucket, bool toGrid);
  // The diagnostics tabs' values, read between two event passes (the event thread writes them).
  void ReadArmBetweenPasses(ExcavatorArmReadout& out);
  void ReadJointsBetweenPasses(ExcavatorJointReadout& out);
  // The slew record only when `slew`.
  void ReadCalibrationBetweenPasses(ExcavatorCalibrationReadout& out, bool slew);

private:
  // The body's and the arm's angles as they stand (the caller keeps the event passes out).
  ExcavatorPoseAngles ArmAngles() const;

public:
  // Boom pivot to the attachment's mid edge, both in grid: horizontal, vertical, slope distance.
  void CalculateBoomPivotToBucket(double& horizontal, double& vertical, double& slope);

  void CalcMainCrossSlope(CGeoPoint& position) override;
  // Stores the five angles as they are (playback, simulation, a mirrored machine).
  void UpdateArmAngles(double boom, double secondaryBoom, double stick, double attachment,
                       double attachmentRoll) override;
  // The base update with the attachment's slope values kept, the body attitude from `crossSlope`
  // (roll) and `mainSlope` (pitch), then the reference points.
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  void CalcHeading(double minimumMove) override;
  // The base record, then the attachment frame's attitude and the five arm angles.
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;

protected:
  // Reference-point reset, outline templates and dogbone precomputation (ExcavatorKinematics.cpp
  // runs the reset and the dogbone part; the outlines are ExcavatorDrawing.cpp's BuildOutlines).
  void CalcRawValues();
  // CalcRawValues under the machine lock.
  void UpdateDimensions();
  // The first step of CalcRawValues: points 0 and 2, the antenna offset copies.
  void ResetReferencePoints();
  // The last step of CalcRawValues: the dogbone sums of squares when their lengths are set.
  void PrecomputeDogbone();

public:
  // ======== Points of interest, cut/fill, control data (ExcavatorGuidance.cpp) ========
  using CMachine::GetPOINames;
  PointOfInterestName GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list) override;
  void SetLeftEdgeAsPrimary(PointOfInterestType type) override;
  void SetMidEdgeAsPrimary(PointOfInterestType type) override;
  void SetRightEdgeAsPrimary(PointOfInterestType type) override;
  void SetElevControlOffsetFromMidPoint(double offset) override;
  bool CanMoveElevationControlPoint() override;
  double LeftCutFill() override;
  double RightCutFill() override;
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                        bool grid) override;
  bool SlopeProfilesOnly() override;

  // ======== Design surfaces and 2D slope reference (ExcavatorGuidance.cpp) ========
  void SetElevationSurface(CGeoSurface* surface, bool extend) override;
  void SetSteeringSurface(CGeoRoad* road, bool extend) override;
  // A copy of the transformed design surface, under m_tinLock; false when there is none.
  bool GetTransformedTIN(CGeoTIN& out);

  // ======== Slew limits and avoidance shapes (ExcavatorGuidance.cpp) ========
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  void CreateAvoidancePoints(CGeoPointArray& points) override;
  // The stored slew record: five integers, then five doubles.
  void GetSlewData(int& i0, int& i1, int& i2, int& i3, int& i4, double& d0, double& d1, double& d2, double& d3,
                   double& d4);

protected:
  bool CalcControlData() override;
  // The laser strike's height from the hub's receiver; false without a valid reading.
  bool GetRawHobriskLaserHeight(double& height);
  // Cuts the triangles near the bucket out of `tin` into m_subSurfaceTIN.
  void GetSubSurface(CGeoTIN* tin);
  // Moves a 2D slope design so that it passes through the bucket.
  void ReferenceToBucket(CGeoRoad* road);
  // Moves the current 2D slope design through `reference` (and `second` for a complex profile).
  void Adjust2DSurfaceProfile(CGeoPoint reference, CGeoPoint second, bool complexProfile);
  // The slew angles at which the nearer bucket edge reaches the steering centreline.
  void CalcSlewLimits(double& limitA, double& limitB);

public:
  // ======== Outlines and drawing (ExcavatorDrawing.cpp) ========
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& primary) override;
  double SectionDrawingBearing() override;

protected:
  // Rebuilds the sixteen templates of the dimensions (the plan drawing makes the arm's plan
  // outlines itself); run by CalcRawValues between the reference-point reset and the dogbone precomputation.
  void BuildOutlines();
  // The tilting bucket in profile: two outlines of 20 screen points each (points 0-19 and
  // 20-39 of `outlines`), of which the first `bucketPoints` are the bucket outline's.
  void DrawProfileTiltBucketToDC(CDC* dc, CPen* pen, CBrush* brush, POINT* outlines, int bucketPoints);
  // What one drawing reads of the machine, copied under the machine lock (ExcavatorDrawing.cpp).
  struct DrawingPose;
  DrawingPose TakeDrawingPose();

public:
  // ======== Cab menus, shortcuts, keys and joysticks (ExcavatorCab.cpp) ========
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus) override;
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;
  int GetShortcutMenuIDs(VU21BitmapButton* button, int firstId, std::vector<MenuTree>& menus) override;
  // The attachment sub-menu under `parent`, ids from the control menu's base; N + id + 1.
  int AddBucketSubmenus(MenuTree& parent, int id);
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                               MachineShortcutAction& action) override;
  bool KeyPressed(unsigned char key) override;
  void Joy1Moved(JOYINFO& info) override;
  void Joy2Moved(JOYINFO& info) override;

protected:
  // Deletes the modeless dialogs the cab menus opened (the destructor's step).
  void DeleteCabDialogs();

public:

  // ======== Machine text (ExcavatorText.cpp) ========
  void DoMachineTextUpdate(bool failed) override;
  void GetMachineText(std::vector<CString*>& out, ContextSource source) override;

  // ======== Simulator, playback, logging, position input (ExcavatorSimulator.cpp) ========
  bool StartSimulator() override;
  void ChangePosition(CGeoPoint& position) override;
  void OnSimulatorPlaybackUpdate() override;
  void SetSimulatorHeightOffset(double offset) override;
  void OnDoMachineLogging(mblog_Position* record) override;
  void DoAsciiDataOutput() override;

protected:
  CPositionSensor* CreatePosition(CXMLMachineFile& file, SensorMountPoint mountPoint) override;

  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties: the same members and defaults on
  // the default machine base, without sensor, track, attachment or TIN.
  CExcavator();

  // ---- Members, in the order of the machine model ----
  CGeoPoint m_points[ExcavatorPointCount];
  // The slew record handed out by GetSlewData.
  int m_slewInts[5] = {};
  double m_slewDoubles[5] = {};
  CGeoPoint m_subSurfaceCentre;
  CGeoTIN* m_subSurfaceTIN = nullptr;   // owned, made on first use
  CGeoTIN* m_transformedTIN = nullptr;  // owned, under m_tinLock
  CString m_attachmentText;
  VU21BitmapButton* m_selectBucketButton = nullptr; // handed out by the shortcut manager
  VU21BitmapButton* m_bucketReferenceButton = nullptr;
  VU21BitmapButton* m_zeroToLaserButton = nullptr;
  VU21BitmapButton* m_zeroToBucketButton = nullptr;
  // Outline templates (machine frame or a segment's own frame).
  std::vector<CGeoPoint> m_planBodyOutline;
  std::vector<CGeoPoint> m_planCabOutline;
  std::vector<CGeoPoint> m_profileCabOutline;
  std::vector<CGeoPoint> m_profileUpperBodyOutline;
  std::vector<CGeoPoint> m_boomOutline;
  std::vector<CGeoPoint> m_secondaryBoomOutline;
  std::vector<CGeoPoint> m_stickOutline;
  std::vector<CGeoPoint> m_bucketOutline;
  std::vector<CGeoPoint> m_cuttingWheelOutline;
  std::vector<CGeoPoint> m_trackOutline;
  std::vector<CGeoPoint> m_sectionOpeningOutline;
  std::vector<CGeoPoint> m_sectionTopOutline;
  std::vector<CGeoPoint> m_sectionBackOutline;
  std::vector<CGeoPoint> m_sectionLeftOutline;
  std::vector<CGeoPoint> m_sectionRightOutline;
  std::vector<CGeoPoint> m_wheelSectionOutline;
  // Arm angles.
  double m_excavatorBoomAngle = 0.0;
  double m_rawStickAngle = 0.0;
  double m_excavatorStickAngle = 0.0;
  double m_excavatorAttachmentAngle = 0.0;
  double m_excavatorAttachmentRoll = 0.0;
  double m_excavatorAttachmentRotation = 0.0;
  double m_excavatorSecondaryBoomAngle = 0.0;
  double m_dogboneSumOfSquares = GEO_UNSET;
  double m_dogboneDifferenceOfSquares = GEO_UNSET;
  geo_vector m_mainAntennaOffset{};  // right, ahead, above
  geo_vector m_auxAntennaOffset{};
  // Menu state.
  int m_controlMenuFirstID = 0;
  int m_contextMenuFirstID = 0;
  int m_toolMenuFirstID = 0;
  int m_bucketAddEditMenuID = 0;
  // Components.
  CExcavatorAttachment* m_attachment = nullptr; // owned; the machine's implement
  C2Track* m_track = nullptr;                   // owned; the machine's propulsion
  CGeoRoad* m_lastSteeringSurface = nullptr;    // not owned
  // Sensor links (not owned, possibly null).
  vendrak::CAttitudeSensor* m_bodyInclinometer = nullptr;
  vendrak::CAttitudeSensor* m_boomInclinometer = nullptr;
  vendrak::CAttitudeSensor* m_secondaryBoomInclinometer = nullptr;
  vendrak::CAttitudeSensor* m_stickInclinometer = nullptr;
  vendrak::CAttitudeSensor* m_bucketInclinometer = nullptr;
  vendrak::CAttitudeSensor* m_tiltInclinometer = nullptr;
  vendrak::CHobriskSensor* m_hobriskSensor = nullptr;
  CTnrCompass* m_compass = nullptr; // owned by the sensor factory
  // Outside inclinometer links of the two kinds, per segment (body, boom, secondary boom, stick,
  // bucket); no interface of this build sets them.
  CAPSInclinometer* m_do1Inclinometers[5] = {};
  IGravitySensor* m_di2Sensors[5] = {};
  // Copies of the machine-file records.
  XMLMachine m_header;
  XMLTotalStation m_totalStation;
  XMLGPS m_gps;
  XMLExcavator m_excavator;
  XMLHobrisk m_hobrisk;
  XMLVendrak m_vendrak;
  XMLImuCompass m_imuCompass;
  // Menu command id -> attachment name.
  std::map<int, CString> m_bucketMenuNames;
  bool m_externalBodyOK = false;
  bool m_externalBoomOK = false;
  bool m_externalSecondaryBoomOK = false;
  bool m_externalStickOK = false;
  bool m_externalBucketOK = false;
  double m_hobriskLaserOffsetPlumb = 0.0;
  double m_hobriskLaserOffsetRaw = 0.0;
  bool m_poisValid = false;
  // The arm's angles come from an outside controller, absolute (set by the machine-interface
  // excavator only); the five flags above say which of them it currently gives.
  bool m_externalAngleSource = false;
  double m_simulatorPitchOffset = 0.0;
  CCriticalSection m_tinLock;
  CCriticalSection m_parametersLock;
  // Modeless dialogs of the cab menus (owned; at most one of each kind).
  CNumericKeypad* m_focusKeypad = nullptr;
  CSingleSlopeDlg* m_singleSlopeDlg = nullptr;
  CDualSlopeDlg* m_dualSlopeDlg = nullptr;
  CComplexSlopeDlg* m_complexSlopeDlg = nullptr;
  CExcavatorBucketsEditDlg* m_bucketsEditDlg = nullptr;

  // Deletes the live attachment and installs one made from `record` as the machine's implement
  // (the caller holds the machine lock).
  void InstallAttachment(const XMLExcavatorAttachment& record);
  // Reload steps (the caller holds the event-processing and parameters locks): the excavator and
  // laser-receiver records; the hub's and IMU compass's records (kept for the save, which writes
  // them back); the current attachment made from its record with its primary point; the
  // dual-antenna vector and the track outline from the dimensions.
  void ReadArmRecords(CXMLMachineFile& file);
  void ReadHubRecords(CXMLMachineFile& file);
  void InstallCurrentAttachment();
  void UpdateAntennaAndTrackGeometry();
  // The avoidance outline of CreateAvoidancePolygon, taken to grid by the body frame of the same
  // reading, or by that frame with its shifts (east, north, up) reduced by `shiftReduction`.
  void BuildAvoidancePolygon(CGeoPolyLine& polygon, const geo_vector* shiftReduction);

private:
  // Constructor steps shared by both constructors: the records' excavator defaults.
  void SetRecordDefaults();
  // The record the current attachment is made from ("CurrentBucket"), a default one when no
  // record has that name.
  XMLExcavatorAttachment CurrentAttachmentRecord();
  // One arm inclinometer's new angle (kind 1 roll-compensated, kind 2 plain); false when the
  // link is missing, offline or gives no pitch.
  bool ReadSegmentAngle(vendrak::CAttitudeSensor* sensor, double offset, double& angle);

  // ---- Other shares: their members go in sections of their own below ----

  // ---- drawing, cab, text and simulator work ----
public:
  // The seams of the GNSS simulator StartSimulator makes in 3D (its clock and noise), for tests;
  // the simulator's own defaults without.
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

protected:
  // The 3D simulator's first steps: the receivers closed, the machine written into a new file,
  // and a GNSS simulator at (0, 0, 0) of the receiver's name in the receiver's place (deleted);
  // not yet opened. The caller holds the event-processing lock.
  CGPSSimulator* SwapInGPSSimulator();
  // Shared so that its deleter is made where the type is known (the simulator file).
  std::shared_ptr<GPSSimulatorSeams> m_simulatorSeams;
  // The sensor button combinations "3D/2D control..." listed, in the list's order, at E+10 on.
  std::vector<unsigned> m_listedCombinations;
  // The context source of the last context menu (the base keeps its own copy privately).
  int m_excavatorContextSource = -1;

  // ---- 2D slope tools (ExcavatorSlopeTools.cpp) ----
public:
  // Tool command `d` (1 known slope, 2 known dual slope, 3 measure slope, 4 complex slope,
  // 5 reverse slope direction): the dialog handed out for 1 to 4; false for other commands.
  bool SlopeToolRequest(int d, CWnd** dialogOut, CWnd* parent);
  // The end of tool command `d`: a confirmed slope dialog's design becomes the project's current
  // alignment and the machine's surfaces; the dialog is deleted in any case.
  bool EndSlopeToolRequest(int d, int result);
  // The zero buttons of 2D mode: the sensor's elevation is set so that the bucket (or the laser
  // receiver) stands on the design's reference; false when a value they need is missing.
  bool ZeroToBucket();
  bool ZeroToLaser(CWnd* parent);

private:
  // Adds `road` to the project and makes it the machine's design (the control loop held).
  void UseSlopeAlignment(CGeoRoad* road, CQJ3File& project);
  // The reversed form of the current slope alignment; false without one.
  bool ReverseSlopeDirection(CQJ3File& project);
};
