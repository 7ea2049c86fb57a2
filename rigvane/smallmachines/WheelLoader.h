// CWheelLoader: a wheel loader, its bucket on a boom, guided with a GNSS receiver on the body
// (an auxiliary receiver beside it) and light bars.
//
// The body carries a lift arm (the boom) pivoted on it, with a bucket on the boom tip. The
// bucket's cutting edge is the machine's implement (a CLoaderBucket); its left, middle and right
// ends are the points of interest. The attitude of the body and the angles of boom and bucket come
// from inclinometers on the sensor hub, looked up by the node numbers of the wheel loader record;
// a tilting bucket adds a fourth sensor for its roll.
//
// Frames: the body frame has its origin at the main antenna, north straight ahead, east to the
// right, elevation up (metres); the body transform carries it to grid.
//
// Threads: the position passes (UpdatePosition, CalcMainCrossSlope, UpdatePOIs) run on the event
// thread under the machine lock (the machine's drawing lock); the views, the accessors and the
// read-back of a save (UpdateParametersFromXML) take the same lock, so no reader sees the angles
// and the eight points half moved.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/machine/Machine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CLoaderBucket;
class CNumericKeypad;
class CWheels;
struct GPSSimulatorSeams;

namespace vendrak {
class CAttitudeSensor;
class CInclinometerSensor;
} // namespace vendrak

class CWheelLoader : public CMachine {
public:
  CWheelLoader(const CString& name, CXMLMachineFile& file);
  ~CWheelLoader() override;

  static CString StaticIdentifier() { return L"Wheel Loader"; }
  static constexpr UINT kStringId = 14280;
  static constexpr UINT kMenuIconId = 13228;
  static constexpr const wchar_t* kBodyName = L"Body";
  static constexpr const wchar_t* kBucketName = L"Loader Bucket";
  // The one sensor-button combination, "Elevation (3D) : Slope (3D)".
  static constexpr unsigned kComboElevationSlope = 13009;
  // The bucket width before any bucket record reaches it.
  static constexpr double kInitialBucketWidth = 3.2;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  // The main antenna's page, with "GPS+GPS" the auxiliary antenna's, the receiver's precisions
  // and radio pages, appended (the wizard owns them).
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& positionInput, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  static constexpr UINT kMainAntennaTitle = 14282;
  static constexpr UINT kAuxAntennaTitle = 14281;
  static constexpr UINT kMainAntennaPicture = 13226;
  static constexpr UINT kAuxAntennaPicture = 13227;
  CMachineOptionsDlg* GetOptionsPage(const CString&, SensorMountPoint) override { return nullptr; }

  bool CanUseGPS() override { return true; }
  bool CanUseGPSAux() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  double SectionViewMainSlope() override { return 0.0; }
  bool CanMoveElevationControlPoint() override { return true; }
  // Nothing is added at the control menu's end; the first id comes back.
  int GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>&) override { return firstId; }
  bool CanDoLightBars() override { return true; }
  void OnPositionSensorChange() override {}

  // An angle in radians brought into [-pi, pi] by at most one turn either way (the implement's
  // rule): above pi one turn is taken off, then below -pi one turn is added.
  static double NormaliseSensorAngle(double angle);

  // ---- Angles and dimensions (under the machine lock) ----
  double LoaderBucketRoll();
  double LoaderBoomAngle();
  double LoaderBoomPivotHeight();
  double LoaderBoomLength();
  virtual void SetLoaderBoomPivotHeight(double height);
  // The bucket's angle above the horizontal. Without the bucket: the bucket sensor's
  // compensated pitch less the record's offset. With it: the angle of the line from the bucket
  // pivot to the cutting edge, that is the current bucket's sensor rotation offset added (0 when
  // no bucket of the record's name exists). Both normalised.
  double LoaderBucketAngle(bool withBucket);

  // ---- Buckets ----
  // The current bucket's record (false and `record` untouched when no bucket has the name).
  bool GetCurrentBucket(XMLWheelLoaderBucket& record);
  // Makes `name` the current bucket: the implement takes its record, or the default record when
  // no bucket has that name, and the outlines are rebuilt. The caller saves when it wants it kept.
  void SetCurrentBucket(const CString& name);
  const XMLWheelLoader& LoaderRecord() const { return m_record; }
  const XMLVendrak& HubRecord() const { return m_hub; }
  CLoaderBucket* Bucket() const { return m_bucket; }
  CPositionSensor* GNSSSensor() const { return m_gnss; }

  // ---- Hub sensors ----
  // The hub node numbers of the body, boom, bucket and tilt sensors as the sensors report them;
  // 0 for an absent sensor.
  virtual void GetTiltSensorIDs(std::uint8_t& body, std::uint8_t& boom, std::uint8_t& bucket, std::uint8_t& tilt);
  // True in the simulator; else the body and boom inclinometers are present and online, the
  // bucket inclinometer is online (or absent beside a dual-axis tilt sensor) and a tilting
  // bucket's tilt sensor, when present, is online.
  bool AllSensorsOnline();
  // Forgets the four hub sensors (they belong to the hub's factory).
  void DeleteVendrakSensors();
  vendrak::CInclinometerSensor* BodyInclinometer() const { return m_bodyInclinometer; }
  vendrak::CInclinometerSensor* BoomInclinometer() const { return m_boomInclinometer; }
  vendrak::CInclinometerSensor* BucketInclinometer() const { return m_bucketInclinometer; }
  vendrak::CAttitudeSensor* TiltSensor() const { return m_tiltSensor; }

  // ---- Kinematics (WheelLoaderKinematics.cpp) ----
  // The first three body-frame points: boom pivot, boom tip (bucket pivot), tilt pivot.
  virtual void GetPoints(CGeoPoint& boomPivot, CGeoPoint& boomTip, CGeoPoint& tiltPivot);
  // Body pitch and roll, boom angle, bucket angle and bucket roll to 0.
  virtual void Reset();
  // The angles from the sensors, the eight body-frame points and the bucket's points of interest.
  virtual void UpdatePOIs();
  // The eight body-frame points, in order: boom pivot, boom tip, tilt pivot, cutting-edge
  // centre, left and right, bucket back left and right.
  enum BodyPoint : int {
    kBoomPivot,
    kBoomTip,
    kTiltPivot,
    kEdgeCentre,
    kEdgeLeft,
    kEdgeRight,
    kBackLeft,
    kBackRight,
    kBodyPointCount
  };
  CGeoPoint BodyFramePoint(BodyPoint which);
  // A boom or bucket sensor's pitch as it would read with the body level (roll `roll`), keeping
  // the quadrant of a sensor that points backwards.
  static double MachineRollCompensatedSensorPitch(double roll, double pitch);
  // The pitch of a sensor turned by m1 about the cross axis and by m2 about the long axis.
  static double RollCompensatedSensorPitch(double pitch, double roll, double m1, double m2);

  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  // Stores boom angle, bucket angle and bucket roll; the last two values are not the loader's.
  void UpdateArmAngles(double boom, double bucket, double roll, double, double) override;

  // ---- Drawing (WheelLoaderDrawing.cpp) ----
  // The thirteen outlines: plan lists in the body frame at the pivot's elevation; the profile
  // body and the four wheel circles in the body frame; the profile boom in the boom frame (origin
  // at the pivot, north along the boom) and the profile bucket in the bucket frame (origin at the
  // bucket pivot, north along the line to the cutting edge).
  enum DrawingList : int {
    kPlanBody,
    kPlanBoom,
    kFrontLeftWheel,
    kFrontRightWheel,
    kRearLeftWheel,
    kRearRightWheel,
    kProfileBody,
    kProfileBoom,
    kProfileBucket,
    kFrontTyre,
    kRearTyre,
    kFrontHub,
    kRearHub,
    kDrawingListCount
  };
  void CreateDrawingPolys() override;
  // A copy of one outline, taken under the machine lock (empty for another index).
  std::vector<CGeoPoint> DrawingPoly(int list);
  // The views (UI thread) draw from copies of the frames, points and outlines taken under the
  // machine lock, which the position passes hold while they move them. A part whose hub sensor
  // is present and offline is filled red, except in the simulator.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The wheel radius of the outlines: half the pivot height, 0.6 m when that is below 0.01 m.
  double WheelRadius();

  // ---- Simulator (WheelLoaderSimulator.cpp) ----
  // The receiver becomes a GNSS simulator built from the machine's own file at the grid origin;
  // there is no way back within the machine's life.
  bool StartSimulator() override;
  // The clock and tick of the GNSS simulator that StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  // In the simulator, after the machine's own keys: F2/F3 raise and lower boom and bucket by 5
  // degrees while the boom inclinometer is absent or offline, F6/F7 the bucket by 2 degrees and
  // F8/F9 its roll by 2 degrees while the bucket inclinometer is; true for these keys.
  bool KeyPressed(unsigned char key) override;
  // Puts the simulated machine on the surface at `point` (every position sensor at `point`
  // outside the simulator).
  void ChangePosition(CGeoPoint& position) override;
  static constexpr unsigned char kKeyBoomUp = 113, kKeyBoomDown = 114, kKeyBucketUp = 117, kKeyBucketDown = 118,
                                 kKeyRollUp = 119, kKeyRollDown = 120;

  // ---- Menus (WheelLoaderMenus.cpp) ----
  // The bucket's, "Steer indication..." (with a current alignment), "Lightbars...", the position
  // sensors' and the control interfaces' items, then "Elev. Reference" (c, c + 1, c + 2) and,
  // with buckets, "Attachment" (c + 7 + i); one past the last id.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // The machine's items (up to g), then for the profile and plan areas and the plan view
  // "Focus body (%s)" (g) and "Focus Attachment" (g + 1), for the section areas
  // "Attachment name" (g + 2).
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;
  // Chooses a bucket or an edge point, hands back the focus keypad, clears a focus distance or
  // flips the section area's bucket name; every change saved at once.
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  // The keypad's distance stored on OK; the keypad deleted.
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  unsigned ElevationMenuBase() const { return m_elevationBase; }
  unsigned ContextMenuBase() const { return m_contextBase; }
  // The focus keypad handed out and not yet ended (UI thread).
  CNumericKeypad* FocusKeypad() const { return m_focusKeypad; }
  static constexpr unsigned kFirstBucketItem = 7;

  // ---- Persistence ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Guidance answers ----
  bool CalcControlData() override;
  void KnobLeft(double step) override;
  void SetElevControlOffsetFromMidPoint(double offset) override;
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                        bool grid) override;
  void PopulateSensorButtonList() override;
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  void DoMachineTextUpdate(bool reset) override;
  // The machine's texts; for the section view's areas (0 to 2) with the "Attachment name"
  // switch (bit 24) the bucket's name.
  void GetMachineText(std::vector<CString*>& out, ContextSource source) override;
  CString BucketText();
  static constexpr DWORD kAttachmentNameBit = 0x1000000;

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties: no sensor, bucket or wheels.
  CWheelLoader();

  // The first bucket of the list named exactly `name` (false and `record` untouched for none).
  bool GetBucket(const CString& name, XMLWheelLoaderBucket& record);
  // The current bucket over a default record: what the kinematics and the drawing use.
  XMLWheelLoaderBucket CurrentBucketOrDefault();
  // The boom at rest on the ground under the body, for a machine without angle sensors.
  void RestingPose();
  // The hub sensors of the record, configured from it, for the hub's sensor input.
  void LookUpHubSensors();

  CPositionSensor* m_gnss = nullptr;
  CLoaderBucket* m_bucket = nullptr;
  CWheels* m_wheels = nullptr;
  vendrak::CInclinometerSensor* m_bodyInclinometer = nullptr;
  vendrak::CInclinometerSensor* m_boomInclinometer = nullptr;
  vendrak::CInclinometerSensor* m_bucketInclinometer = nullptr;
  vendrak::CAttitudeSensor* m_tiltSensor = nullptr;
  XMLWheelLoader m_record;
  XMLVendrak m_hub;

  // ---- Kinematics (under m_machineLock) ----
  double m_boomAngle = 0.0;
  double m_bucketAngle = 0.0;
  double m_bucketRoll = 0.0;
  CGeoPoint m_points[kBodyPointCount];
  CString m_bucketText; // under m_machineTextLock
  std::array<std::vector<CGeoPoint>, kDrawingListCount> m_drawingPolys; // under m_machineLock

private:
  void ReleaseParts();
  // The focus distance of a context source's view (null for a source without one).
  double* FocusDistance(int source);
  unsigned m_elevationBase = 0; // c
  unsigned m_contextBase = 0;   // g
  CNumericKeypad* m_focusKeypad = nullptr; // owned
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  // Whether a part is filled red: not in the simulator, its sensor present and offline.
  bool ShownOffline(vendrak::CAttitudeSensor* sensor);
};
