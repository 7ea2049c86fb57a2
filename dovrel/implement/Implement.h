// CImplement: the working tool of a machine (a blade, bucket, drum, screed, drill head or leg).
// It keeps the tool's geometry, its named points of interest in its own frame and the
// seven-parameter transformation that places that frame on the grid; from a design surface it
// works out the design cross and main slope and the elevation error of its control point, and
// sends them to the machine's implement controller. It holds the current cross-slope,
// main-slope and rotation sensors and substitutes its own "None" sensors where the machine has
// none, so that no operation checks them for null.
//
// Frames: in the implement's own frame northing points forward along the implement heading,
// easting to the right and elevation up. Slopes are radians, positive rising; headings are grid
// bearings. 2e-308 marks a value that is not set.
//
// Threads: the machine's event thread runs UpdateTrans, CalcControlData and SendControlData; the
// user-interface thread swaps the controller and sets the control choices (control offset, best
// fit, intersection mode, blade control, the automatic controls, send mode), which are atomics.
// The data lock guards the controller pointer, the perpendicular slope and the elevation error;
// every sending operation takes its own copy of the controller pointer under it, so a controller
// swapped on the UI thread is never seen half-way. The sensor lock guards the rotation sensor
// pointer; the points of interest lock themselves. Geometry and sensors are set while the event
// thread does not run.
#pragma once

#include "dovrel/implement/ImplementOffsetControl.h"
#include "dovrel/sensor/CommsState.h"
#include "dovrel/implement/PointsOfInterest.h"
#include "morvath/Geo7PTrans.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CGeoNavIterator;
class CGeoSurfaceIterator;
class CImplementControlInterface;
class CNoRotationSensor;
class CNoSlopeSensor;
class CPositionSensor;
class CRotationSensor;
class CSlopeSensor;
class CWnd;
class CXMLMachineFile;
class ILightBar;
class VU21GenericDlg;
class VU21TabDialog;
struct MenuTree;
struct XMLOffset3D;
struct XMLRoadFeature;
enum geosurf_IntersectionType : std::int32_t;
enum SensorMountPoint : int;

// What a point of interest is chosen for; the edge selectors act on kinds 0, 1 and 4.
enum PointOfInterestType : int {
  POI_TYPE_CONTROL = 0,
  POI_TYPE_GUIDANCE = 1,
  POI_TYPE_DISPLAY = 2,
  POI_TYPE_LOG = 3,
  POI_TYPE_VIEW = 4,
};

// A sensor pointer that the user-interface thread replaces (attaching or detaching a sensor)
// while the machine's event thread works through it: each read and each write is one atomic
// access. A calculation that asks one sensor several things reads the pointer once. The sensor
// itself belongs to the machine.
template <class Sensor>
class SharedSensorPointer {
public:
  SharedSensorPointer() = default;
  SharedSensorPointer(const SharedSensorPointer&) = delete;
  SharedSensorPointer& operator=(const SharedSensorPointer&) = delete;
  SharedSensorPointer& operator=(Sensor* sensor)
  {
    m_sensor.store(sensor);
    return *this;
  }
  operator Sensor*() const { return m_sensor.load(); }
  Sensor* operator->() const { return m_sensor.load(); }

private:
  std::atomic<Sensor*> m_sensor{nullptr};
};

class CImplement {
public:
  // Names and display-string ids of the three edge points.
  static constexpr const wchar_t* kLeft = L"Implement Left";
  static constexpr const wchar_t* kMiddle = L"Implement Middle";
  static constexpr const wchar_t* kRight = L"Implement Right";
  static constexpr UINT kLeftStringId = 15467;
  static constexpr UINT kMiddleStringId = 15526;
  static constexpr UINT kRightStringId = 15727;
  // Two slopes closer than this count as the same.
  static constexpr double kSlopeTolerance = 0.001;

  CImplement(CString name, CXMLMachineFile& file);
  CImplement(const CImplement&) = delete;
  CImplement& operator=(const CImplement&) = delete;

  // 0-9
  virtual ~CImplement();
  virtual UINT BitmapID() const;
  virtual void SetControlInterface(CImplementControlInterface* controller);
  virtual void Calc2DMainCrossSlope(double crossIn, double mainIn);
  virtual bool CalcControlData(CGeoSurfaceIterator* iterator);
  virtual bool CalcDepthControlData(CGeoPoint& point, CGeoSurfaceIterator* surface, CGeoSurfaceIterator* reference,
                                    double factor);
  virtual void CalcHeading(double heading);
  virtual void SetHeading(double heading);
  virtual bool GetHeading(double& heading);
  virtual void SetStatus(CPositionSensor* sensor, bool left);
  // 10-19
  virtual bool SendControlData();
  virtual bool Rotates();
  virtual bool GetRotation(double& rotation);
  virtual void NewPerpSlope(double slope);
  virtual bool GetPerpSlope(double& slope);
  virtual double GetDesignXSlopePrimaryPOI(CGeoSurfaceIterator* iterator);
  virtual bool GetLeftDesignSlopes(CGeoSurfaceIterator* iterator, double& cross, double& main);
  virtual bool GetRightDesignSlopes(CGeoSurfaceIterator* iterator, double& cross, double& main);
  virtual bool GetCrossSlope(double& slope);
  virtual bool SetCrossSlope(double target);
  // 20-29
  virtual double GetFixedCrossSlope(bool convert);
  virtual void SetFixedCrossSlope(double slope);
  virtual bool FixedCrossSlopeInUse();
  virtual void SetUseFixedCrossSlope(bool on);
  virtual void Set2DMode(bool in2D, bool second, bool third, bool fourth);
  virtual void SetSendSlopeOnly();
  virtual void SetSendElevationOnly(bool a, bool b);
  virtual void SetSendAll();
  virtual bool GetMainSlope(double& slope);
  virtual bool SetMainSlope(double target);
  // 30-39
  virtual void NewSensorData();
  virtual bool SetElevation(double error);
  virtual bool SetElevationLeft(double error);
  virtual bool SetElevationRight(double error);
  virtual void SetSlopeAuto(bool on);
  virtual void SetElevationAuto(bool on);
  virtual bool SlopeAuto();
  virtual bool ElevationAuto();
  virtual void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet);
  virtual void EndDiagnostics();
  // 40-49
  virtual CString Identifier() const = 0;
  virtual void BuildXML(CXMLMachineFile& file);
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);
  virtual int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual int GetSetupMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra);
  virtual bool EndMenuRequest(UINT id, int result, bool& changed);
  virtual double GetLastCalcDz();
  virtual bool SlopeFixed() = 0;
  // 50-59
  virtual bool Edge(CGeoLine& line, bool transform);
  virtual bool MidEdge(CGeoPoint& point, bool transform);
  virtual bool LeftEdge(CGeoPoint& point, bool transform, bool fromOther);
  virtual bool LeftSonicEdge(CGeoPoint& point, bool transform);
  virtual bool LeftEdgeFromRight(CGeoPoint& point, bool transform);
  virtual bool RightEdge(CGeoPoint& point, bool transform, bool fromOther);
  virtual bool RightSonicEdge(CGeoPoint& point, bool transform);
  virtual bool RightEdgeFromLeft(CGeoPoint& point, bool transform);
  virtual bool GetPrimaryPOI(CGeoPoint& point, bool transform);
  virtual bool SetPrimaryPOI(CString name);
  // 60-69
  virtual bool GetPOI(CString name, CGeoPoint& point, bool transform);
  virtual bool GetPOIandID(CString name, UINT& id, CGeoPoint& point, bool transform);
  virtual void AddPOI(CString name, CGeoPoint& point, bool listed);
  virtual void RemovePOI(CString name);
  virtual CString GetPOINames(std::vector<CString>& names);
  virtual CString GetPrimaryPOIName();
  virtual UINT GetPrimaryPOIStringID();
  virtual CString ProcessPOIName(PointOfInterestType type, CString name);
  virtual bool SingleEdge();
  virtual void SetLorquinOffsets(double ahead, double right);
  // 70-79
  virtual double DesignMainfall();
  virtual void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag,
                           double c, double d);
  virtual CGeo7PTrans* GetTransForPOI(CString name);
  virtual double Width() const;
  virtual double Length() const;
  virtual double SensorOffsetAbove() const;
  virtual double SensorOffsetAhead() const;
  virtual double SensorOffsetRight() const;
  virtual double AuxSensorOffsetAbove() const;
  virtual double AuxSensorOffsetAhead() const;
  // 80-89
  virtual double AuxSensorOffsetRight() const;
  virtual void ChangeSensorOffset(double above, double ahead, double right);
  virtual void GetSensorOffset(double& above, double& ahead, double& right);
  virtual void SetWidth(double width);
  virtual void SetLength(double length);
  virtual double CrossfallOffset();
  virtual bool SetCrossfallOffset(double offset);
  virtual double MainfallOffset();
  virtual bool SetMainfallOffset(double offset);
  virtual double RotationOffset();
  // 90-99
  virtual bool SetRotationOffset(double offset);
  virtual double ElevControlOffsetFromMidPoint();
  virtual void SetElevControlOffsetFromMidPoint(double offset);
  virtual double SteerControlOffsetFromMidPoint();
  virtual void SetSteerControlOffsetFromMidPoint(double offset);
  virtual void CalcReferencePoint();
  virtual void SetCrossSlopeSensor(CSlopeSensor* sensor);
  virtual void SetMainSlopeSensor(CSlopeSensor* sensor);
  virtual void RemoveLightBars();
  virtual void AddCutFillLightBar(ILightBar* bar);
  // 100-109
  virtual void AddLeftLightBar(ILightBar* bar);
  virtual void AddRightLightBar(ILightBar* bar);
  virtual void AddSlopeLightBar(ILightBar* bar);
  virtual void AddHeadingLightBar(ILightBar* bar);
  virtual void AddMainfallLightBar(ILightBar* bar);
  virtual void UpdateElevationLightBars(CGeoSurfaceIterator* iterator, std::set<ILightBar*> bars, double a,
                                        double b);
  virtual void UpdateSlopeLightBars(std::set<ILightBar*> bars, bool flag);
  virtual void UpdateMainfallLightBars(std::set<ILightBar*> bars);
  virtual void UpdateHeadingLightBars(std::set<ILightBar*> bars);
  virtual void TurnOffElevationLightBars();
  // 110-119
  virtual void TurnOffSlopeLightBars();
  virtual void TurnOffMainfallLightBars();
  virtual void TurnOffHeadingLightBars();
  virtual CString PrimaryAntennaName();
  virtual bool BladeControlEnabled();
  virtual void EnableBladeControl(bool on);
  virtual bool CanDoBladeControl();
  virtual void SetCanDoBladeControl(bool can);
  virtual bool IsBestFitElevationControl();
  virtual void EnableBestFitElevationControl(bool on);
  // 120-129
  virtual void SetStopped(bool stopped);
  virtual CGeoNavIterator* NavigationIterator();
  virtual double GetElevation(SensorMountPoint mountPoint);
  virtual CGeoLine& GetSurfaceIntersectAtLeftEdge();
  virtual CGeoLine& GetSurfaceIntersectAtMidEdge();
  virtual CGeoLine& GetSurfaceIntersectAtRightEdge();
  virtual CGeoLine& GetSurfaceIntersectAtPPOI();
  virtual bool IllustrationLRSwap();
  virtual void SetLeftEdgeAsPrimary(PointOfInterestType type);
  virtual void SetMidEdgeAsPrimary(PointOfInterestType type);
  // 130-139
  virtual void SetRightEdgeAsPrimary(PointOfInterestType type);
  virtual void SetBodyMainSlope(double slope);
  virtual void NegateDeltaSlope(bool negate);
  virtual bool GetNegateDeltaSlope();
  virtual void SetVerevedodTeskar(bool on);
  virtual CGeoPoint RightControlOffset();
  virtual double ApplySlopeWearAdjustment(double slope);
  virtual bool IsElevationControlNormalToSurface();
  virtual void SetElevationControlNormalToSurface(bool on);
  virtual geosurf_IntersectionType SurfaceIntersectionMode();
  // 140-149
  virtual void SetSurfaceIntersectionMode(geosurf_IntersectionType mode);
  virtual double MachineHeading();
  virtual bool BladeControlAtFront();
  virtual int MountedOn();
  virtual void UpdateMainSlopeValid();
  virtual void GetBestFitPointOffset(CGeoPoint& point, double& offset);
  virtual double ThicknessPercentage();
  virtual void SetSensorLagFactor(double factor);
  virtual double SensorLagFactor();
  virtual void SetAdvancedSlopePageActive(bool on);
  // 150-160
  virtual bool AdvancedSlopePageActive();
  virtual void SetMainslopeSetpointSource(bool fromMiddle);
  virtual void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets);
  virtual void SetupPOIs();
  virtual bool CalcMainFallSlopeElev(CGeoSurfaceIterator* iterator);
  virtual void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets);
  virtual void SetRoadFeatures(std::vector<XMLRoadFeature>& features);
  virtual void GetRoadFeatures(std::vector<XMLRoadFeature>& features);
  virtual bool MakeDefaultSlopesZero();
  virtual bool IsRightSidePrimary(CString name);
  virtual bool AutoSlopeFromDesign();

  // Non-virtual members.
  CommsState GetCommsState();
  CGeo7PTrans& Trans() { return m_trans; }
  bool RightSidePrimary() const { return m_rightSidePrimary; }
  void SetUseVirtualAntenna(bool on) { m_useVirtualAntenna = on; }
  bool VirtualAntenna() const { return m_useVirtualAntenna; }
  bool IsWithinDesignArea() const { return m_withinDesignArea; }
  CImplementOffsetControl& GetCrossOffsetControl() { return m_crossOffset; }
  CImplementOffsetControl& GetMainOffsetControl() { return m_mainOffset; }
  CImplementOffsetControl& GetSecondaryMainOffsetControl() { return m_secondaryMainOffset; }
  void SetWearAdjustment(double wear) { m_wearAdjustment = wear; }
  double GetWearAdjustment() const { return m_wearAdjustment; }
  bool AdvancedWearSet() const { return !m_advancedWear.empty(); }
  void SetIllustrationLightTruck() { m_bitmapId = 15061; }
  void SetIllustrationDumpTruck() { m_bitmapId = 15016; }
  bool LockElevationOffsets() const { return m_lockElevationOffsets; }
  void SetLockElevationOffsets(bool on) { m_lockElevationOffsets = on; }
  // Whether the position sensors on this implement share one elevation offset, so that an offset
  // given to one of them is given to the others on the same mount as well. Set unless an
  // implement clears it; the machine reads it from its event thread and its user interface.
  bool SharesElevationOffset() const { return m_sharesElevationOffset; }
  void SetSharesElevationOffset(bool shared) { m_sharesElevationOffset = shared; }
  bool In2DMode() const { return m_in2D; }
  CString Name() const { return m_name; }
  HANDLE ChangeEvent() const { return m_changeEvent; }
  CSlopeSensor* CrossSlopeSensor() const { return m_crossSensor; }
  CSlopeSensor* MainSlopeSensor() const { return m_mainSensor; }
  // The "None" main-slope sensor that stands in while the machine gives none.
  CSlopeSensor* StandbyMainSlopeSensor() const;
  double DesignCrossSlope() const { return m_designCrossSlope; }
  double DesignMainSlope() const { return m_designMainSlope; }
  // The design slopes it reports while its slope sensors give none (a machine levels them when
  // it goes 2D, where no design gives them).
  void SetDesignSlopes(double mainSlope, double crossSlope)
  {
    m_designMainSlope = mainSlope;
    m_designCrossSlope = crossSlope;
  }
  double ElevationError();
  // Sets the elevation difference GetLastCalcDz and GetElevation answer, for a machine that works
  // the difference out itself (from a slope instead of a design); nothing goes to a controller.
  void SetLastCalcDz(double dz) { StoreElevationError(dz); }
  int SendMode() const { return m_sendMode; }
  void SetDepthControlActive(bool on) { m_depthControlActive = on; }
  bool DepthControlActive() const { return m_depthControlActive; }
  double DepthElevationError() const { return m_depthElevationError; }

  // Slope along the direction `rotation` off the heading of a plane with main slope `main` along
  // the heading and `perpendicular` square to it, and the reverse. Exactly 0 rotation returns the
  // first argument; a rotation that leaves no plane (+-pi/2 for True2PerpSlope) gives 2e-308.
  static double Perp2TrueSlope(double perpendicular, double main, double rotation);
  static double True2PerpSlope(double trueSlope, double main, double rotation);
  static double NormaliseSensorAngle(double angle);

  // The edge-point operations of the implements with a left, middle and right cutting-edge
  // point: each makes that point primary with the elevation control offset of its side (and the
  // steering offset where EdgeSelectionSteers says so), or tells whether it is primary.
  void SetLeftAsPrimaryPOI();
  void SetMiddleAsPrimaryPOI();
  void SetRightAsPrimaryPOI();
  bool LeftIsPrimaryPOI();
  bool MiddleIsPrimaryPOI();
  bool RightIsPrimaryPOI();
  // The three cutting-edge points in the implement's frame, none of them made primary.
  void UpdatePOI(const CGeoPoint& left, const CGeoPoint& middle, const CGeoPoint& right);
  // The advanced wear data: per name seven values by default.
  bool AdvancedWearDataExists(const CString& name) const;
  std::vector<CString> AdvancedWearDataNames() const;
  std::vector<double> AdvancedWearData(const CString& name);
  void SetAdvanceWearData(const CString& name, std::vector<double> values);

protected:
  // Whether choosing an edge point moves the steering offset with the elevation one; false here.
  virtual bool EdgeSelectionSteers() const;
  // SetElevControlOffsetFromMidPoint of those implements: exactly -width/2 makes the left edge
  // primary, +width/2 the right one, anything else the middle.
  void SelectEdgeOfOffset(double offset);
  // SetLeft/Mid/RightEdgeAsPrimary of those implements for `side` (-1, 0, +1): the control point
  // selects the edge point, guidance moves the steering offset alone; other types do nothing.
  void SetEdgeAsPrimary(int side, PointOfInterestType type);
  // The middle cutting-edge point at (`ahead`, 0, `up`), primary when there is none yet, and the
  // left and right ones half the width to either side.
  void SetEdgePOIsAround(double ahead, double up);

  // The controller when one is set and connected, taken under the data lock; else null.
  CImplementControlInterface* ConnectedController();
  CImplementControlInterface* Controller();
  void StoreElevationError(double error);
  // A value a controller can act on: neither the no-value marker nor a NaN or infinity. The
  // setters send nothing else and report false.
  static bool Sendable(double value);
  // The primary-side position: 1 when the right side is primary, else 0.
  int PrimarySide() const;
  // The base registration of the three edge points.
  void RegisterEdgePoints();
  // The signed slope distance from `x` to its surface point `s`: negative when s lies lower.
  static double SignedDistance(CGeoPoint& x, CGeoPoint& s);
  // Reads the primary antenna and right-side-primary flag from the position-sensor records.
  void ReadPrimaryAntenna(CXMLMachineFile& file, bool throughOverride);
  void BaseSetAntennaOffsets(std::vector<XMLOffset3D>& offsets);
  // The cab menu's blade-control entry (string `labelId`) and its dialog, shared by the blades and
  // the cutting head: the entry is added only when blade control is possible (or `always`) and the
  // implement is not in two-dimensional mode.
  void AddBladeControlEntry(int firstId, std::vector<MenuTree>& menus, UINT labelId, bool needsBladeControl);
  // Deletes a dialog still open and opens the blade control dialog in `mode`; the caller may set
  // its options before it is shown.
  class CBladeControlDlg* OpenBladeControlDialog(CWnd* parent, UINT style, int mode);
  // Deletes the open dialog; `changed` is set when the result is OK.
  void CloseBladeControlDialog(int result, bool& changed);
  void DeleteControlMenuDialog();
  // The blade-control menu request and its end, for implements whose one menu entry opens the
  // blade control dialog in `mode`.
  bool BladeMenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, int mode);
  bool BladeEndMenuRequest(UINT id, int result, bool& changed);
  // Makes the left (side -1), middle (0) or right (+1) edge point primary and sets the elevation
  // control offset, and with `steerToo` the steering one, to side x width / 2.
  void SelectEdgePoint(int side, bool steerToo);
  // The side whose edge an offset from the middle names: exactly -width/2 the left (-1), exactly
  // +width/2 the right (+1), any other value the middle (0).
  int EdgeOfOffset(double offset) const;
  void SetPrimaryOffset(const XMLOffset3D& offset);
  void SetAuxiliaryOffset(const XMLOffset3D& offset);
  // The antenna lists of the machines that name their antennas: no element clears the primary
  // antenna name and puts the sensor 0.5 above the point; one element is the primary antenna
  // and clears the auxiliary offset. False, nothing changed, for two or more.
  bool SetNoneOrOneAntenna(std::vector<XMLOffset3D>& offsets);
  // The list of a machine that names its two antennas: none or one as SetNoneOrOneAntenna; of
  // two or more, the element named `primary` gives the primary offset, `auxiliary` the other.
  void SetNamedAntennaOffsets(std::vector<XMLOffset3D>& offsets, const wchar_t* primary, const wchar_t* auxiliary);
  // The base list, its two records (when both antennas are set) under the given names.
  void GetNamedAntennaOffsets(std::vector<XMLOffset3D>& offsets, const wchar_t* primary, const wchar_t* auxiliary);
  // The frame straight from a machine's pose: rotations (-main, second, c), shift to position.
  void SetPoseTrans(CGeoPoint& position, double mainSlope, double secondSlope, double c);
  // The grade along bearing `c` of the plane through the origin and the points 100 m along
  // bearings `a` and `b` at slopes `slopeA` and `slopeB`; 2e-308 when the three points leave no
  // plane that a vertical meets once.
  static double PlaneGrade(double a, double slopeA, double b, double slopeB, double c);
  // The design slopes below one edge point (grid), by the short intersection along the heading.
  bool EdgeDesignSlopes(CGeoSurfaceIterator* iterator, CGeoPoint& edge, double& cross, double& main);

  SharedSensorPointer<CSlopeSensor> m_crossSensor;
  SharedSensorPointer<CSlopeSensor> m_mainSensor;
  CRotationSensor* m_rotationSensor = nullptr; // under m_sensorLock
  CNoSlopeSensor* m_noCrossSensor = nullptr;
  CNoSlopeSensor* m_noMainSensor = nullptr;
  CNoRotationSensor* m_noRotationSensor = nullptr;
  geo_nee m_origin{0.0, 0.0, 0.0};
  CString m_name;
  std::atomic<bool> m_sharesElevationOffset{true};
  bool m_crossSlopeAsSetpoint = true;
  bool m_mainSlopeSendFlag = true;
  bool m_elevationSendFlag = true;
  std::atomic<bool> m_bestFit{false};
  std::atomic<geosurf_IntersectionType> m_intersectionMode{};
  std::atomic<bool> m_lockElevationOffsets{false};
  double m_designMainSlope = 0.0;
  double m_designCrossSlope = 0.0;
  double m_elevationError = 0.0; // under m_dataLock
  HANDLE m_changeEvent = nullptr;
  double m_additionalOffsetLeft = 0.0;
  double m_additionalOffsetRight = 0.0;
  UINT m_bitmapId = 15014;
  CGeo7PTrans m_trans;
  double m_depthElevationError = 0.0;
  std::atomic<bool> m_depthControlActive{false};
  std::atomic<bool> m_slopeAuto{false};
  std::atomic<bool> m_elevationAuto{false};
  std::atomic<bool> m_third2DFlag{false};
  std::atomic<bool> m_fourth2DFlag{false};
  std::atomic<bool> m_in2D{false};
  std::atomic<bool> m_second2DFlag{false};
  bool m_savedFixedCrossSlope = false;
  CGeoLine m_leftLine;
  CGeoLine m_rightLine;
  CGeoLine m_midLine;
  CGeoLine m_primaryLine;
  CGeoNavIterator* m_navIterator = nullptr;
  CGeoPoint m_bestFitPoint;
  double m_bestFitOffset = 0.0;
  bool m_withinDesignArea = false;
  double m_width = 2.0;
  double m_length = 0.01;
  double m_sensorAbove = 0.5;
  double m_sensorAhead = 0.0;
  double m_sensorRight = 0.0;
  double m_wearAdjustment = 0.0;
  struct WearEntry {
    CString text;
    std::vector<double> values;
  };
  struct NameLess {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
  };
  std::map<CString, WearEntry, NameLess> m_advancedWear;
  double m_auxAbove = 2e-308;
  double m_auxAhead = 2e-308;
  double m_auxRight = 2e-308;
  std::atomic<double> m_elevControlOffset{0.0};
  std::atomic<double> m_steerControlOffset{0.0};
  double m_heading = 0.0;
  double m_machineHeading = 0.0;
  double m_perpSlope = 2e-308; // under m_dataLock
  bool m_useVirtualAntenna = false;
  bool m_rightSidePrimary = false;
  CString m_primaryAntennaName = kMiddle;
  double m_spareValue = 0.0;
  int m_mountedOn = 0;
  int m_controlMenuId = 0;
  CWnd* m_controlMenuDialog = nullptr;
  CPointsOfInterest m_pois;
  std::vector<CString> m_poiNames;
  std::vector<ILightBar*> m_cutFillBars, m_leftBars, m_rightBars, m_slopeBars, m_headingBars, m_mainfallBars;
  std::atomic<bool> m_bladeControlEnabled{true};
  std::atomic<bool> m_canDoBladeControl{true};
  CImplementOffsetControl m_crossOffset;
  CImplementOffsetControl m_mainOffset;
  CImplementOffsetControl m_secondaryMainOffset;
  bool m_advancedSlopePageActive = false;
  std::atomic<bool> m_negateDeltaSlope{false};
  double m_machineMainSlope = 0.0;
  double m_secondSlope = 0.0;
  CWnd* m_slopeControlDialog = nullptr;
  std::atomic<int> m_sendMode{0};
  CImplementControlInterface* m_controller = nullptr; // under m_dataLock
  bool m_bladeControlAtFront = false;
  double m_thicknessPercentage = 0.0;
  double m_sensorLagFactor = 0.0;
  bool m_mainSlopeFromMiddle = false;
  CCriticalSection m_dataLock;
  CCriticalSection m_lightBarLock;
  CCriticalSection m_sensorLock;
  std::atomic<bool> m_slopeSensorMode{false};
};
