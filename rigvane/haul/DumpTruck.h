// CDumpTruck: a haul truck positioned by one GNSS receiver on its cab. It has no implement to
// control (a CNoImplement stands in), follows the truck on the site, shows the cut or fill under
// its reference point and keeps the load and dump state from which its hauls are counted. The
// office program meets it as a virtual machine only: PlatformOK is false, so the setup wizard
// neither lists it nor asks its pages here.
//
// Threads: the UI thread constructs, reads and writes the file and destroys; the event thread
// runs the position steps under the machine's locks, as CMachine does. The detection and haul
// state sits under a lock of its own (m_haulLock), because the haul dialogs read it on the UI
// thread while the logging hook changes it on the event thread.
#pragma once

#include "platform/base/WinTime.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoPolyLine.h"

#include <array>
#include <functional>
#include <mutex>
#include <memory>
#include <vector>

class CDumpTruckHaulDlg;
class CDumpTruckHaulSettingsDlg;
class CGPSImplementDlg;
struct GPSSimulatorSeams;
class CQJ3File;
class CWheels;
namespace qelv_vesk {
struct VeskGuid_t;
}

class CDumpTruck : public CMachine {
public:
  CDumpTruck(const CString& name, CXMLMachineFile& file);
  ~CDumpTruck() override;

  static CString StaticIdentifier() { return L"Dump Truck"; }
  static constexpr UINT kStringId = 13375;           // "Dump Truck"
  static constexpr UINT kMenuIconId = 13160;         // the machine list's bitmap
  static constexpr UINT kControlMenuLabelId = 13493; // "Haul"
  // The receiver's name when the file names none.
  static constexpr const wchar_t* kCabName = L"Cab";
  // The unset time: 2^32 - 1 held in the 64-bit field.
  static constexpr ULONGLONG kUnsetTime = 4294967295ull;
  static constexpr DWORD kUnsetCycle = 4294967295u;
  // The colour of the body (RGB 200, 0, 0).
  static constexpr COLORREF kBodyColor = 200;
  // The site-client logging distance (m) and interval (ms) of a truck.
  static constexpr double kLogDistance = 50.0;
  static constexpr DWORD kLogInterval = 10000;
  // The bumper point a new truck starts with: ahead, right, above (m).
  static constexpr double kBumperAhead = -1.5;
  static constexpr double kBumperRight = -1.0;
  static constexpr double kBumperAbove = 3.0;
  // The survey and setup menu bits the truck clears and sets.
  static constexpr UINT kSurveyMenuCleared = 0x2000;
  static constexpr UINT kSurveyMenuSet = 0x8000000;
  static constexpr UINT kSetupMenuCleared = 0x8000;

  // ---- The truck's own virtual operations, in slot order ----
  virtual void SetLoadAreaTolerance(double metres);
  virtual void SetStoppingTolerance(double metres);
  virtual void SetStoppingTimeTolerance(unsigned ms);
  virtual double GetLoadAreaTolerance();
  virtual double GetStoppingTolerance();
  virtual unsigned GetStoppingTimeTolerance();
  // Clears the count, the times, cycles and distances of the hauls (and the haul list when
  // `clearList`), and marks the next position logged as a new haul start.
  virtual void ResetLoadCount(bool clearList);
  virtual int GetLoadCount();
  virtual ULONGLONG GetLastLoadTime();
  virtual ULONGLONG GetLastDumpTime();
  virtual DWORD GetLastLoadDumpCycle();
  virtual DWORD GetLastDumpLoadCycle();
  virtual ULONGLONG GetLastLoadLoadCycle();
  virtual ULONGLONG GetLastDumpDumpCycle();
  virtual double GetLastLoadDumpDistance();
  virtual double GetLastDumpLoadDistance();

  // ---- CMachine overrides, in slot order ----
  bool OpenComms() override;
  bool CloseComms() override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return false; }
  bool CanUseGPS() override { return true; }
  bool CanUseAugmentedGPS() override { return true; }
  bool CanUseGenericNMEAGPS() override { return false; }
  bool CanUseCodeDifferentialGPS() override { return true; }
  bool SensorOnCabOK(const CString&) override { return true; }
  // The antenna page; then, unless the receiver is the generic NMEA one, precisions and
  // communications; then the radio for the plain and code-differential receivers.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  UINT ControlMenuLabelStringID() override { return kControlMenuLabelId; }
  // The control-set menu face at 22 points (44 at a large font size); true.
  bool GetControlMenuFont(CFont& font) override;
  // The material entry (command base + 1, its children base + 1 for none and base + 2 on, one
  // per site material in list order) and the Load or Dump command (base); the highest id + 1.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // The base first; the Load or Dump command records the opposite event; a material entry
  // selects that material (false without a site client or for an id past the list).
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  UINT GetSurveyMenuFlags() override;
  UINT GetSetupMenuFlags() override;
  // All three are the primary point of interest in grid coordinates.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  bool AllowNavigation() override { return false; }
  // The receiver's additional elevation offset plus the cut/fill.
  double LeftCutFill() override;
  double RightCutFill() override;
  // The one combination 13010 ("3D Elevation only") of the cab receiver's button, made current.
  void PopulateSensorButtonList() override;
  static constexpr unsigned kElevationOnlyCombination = 13010;
  // "Primary", with no owner.
  PointOfInterestName DefaultPOIName() override;
  // The cab receiver's points of interest: the truck's body points only, with the base's
  // current choice for the type (no owner).
  using CMachine::GetPOINames;
  PointOfInterestName GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list) override;
  // Closes the receiver and puts a simulator of its kind in its place, made from the truck's own
  // file: the only sensor, the primary one, opened. False for a truck without a receiver.
  bool StartSimulator() override;
  // The cut/fill at the primary point on the receiver's surface, whose slopes become the truck's,
  // and the body frame at the last position; false (cut/fill 2e-308, level) off the surface.
  bool CalcControlData() override;
  // The implement's frame at `point` and the body frame there.
  void CalcMainCrossSlope(CGeoPoint& point) override;
  // The navigation data's position quality, and for a GNSS receiver its precisions and fix.
  void DoMachineTextUpdate(bool failed) override;
  // A simulated truck moved by hand: the antenna placed from the implement's sensor offsets over
  // the surface point at `point`; a real one tells each sensor.
  void ChangePosition(CGeoPoint& point) override;
  // Wheels and cab in the propulsion colour, the body in the body colour, the cross hairs with
  // render bit 0x2, and a white square around the antenna. Nothing in profile and section.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The body outline, closed, grown by a positive margin, in grid coordinates.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double margin) override;
  // The six outlines from their templates, fitted to the body and the antenna offsets.
  void CreateDrawingPolys() override;

  // ---- Outlines, in the machine frame (northing ahead, easting right) ----
  enum OutlineIndex : int {
    kCabOutline,
    kBodyOutline,
    kWheelFrontRightOutline,
    kWheelRearRightOutline,
    kWheelFrontLeftOutline,
    kWheelRearLeftOutline,
    kOutlineCount
  };
  std::vector<CGeoPoint> DrawingOutline(int index);
  // The clock, tick and noise of the simulators StartSimulator makes (the plain and the generic
  // NMEA one take them); set before the simulator starts.
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // ---- The host program's dialogs ----
  // Each deletes the dialog of its kind handed out last and makes a new one for this truck with
  // no parent; the truck keeps it.
  CDumpTruckHaulDlg* GetHaulCountDialog();
  CDumpTruckHaulSettingsDlg* GetHaulSettingsDialog();

  // ---- Read access and the host program's setters ----
  CPositionSensor* GnssSensor() const { return m_gnss; }
  CWheels* Wheels() const { return m_wheels; }
  // The front right bumper point in the machine frame: northing ahead, easting right,
  // elevation above.
  CGeoPoint FrontRightBumper() const { return m_frontRightBumper; }
  void SetFrontRightBumper(double ahead, double right, double above);
  double CutFill() const { return m_cutFill; }
  // The pages the last GetSetupPages made (owned by its caller).
  const std::vector<CRigvanePage*>& SetupPages() const { return m_setupPages; }

  bool IsLoaded();
  double GetTotalHaulDistance();
  double GetCurrHaulDistance();
  void SetCurrHaulDistance(double metres);
  CString GetCurrPLLayer();
  void SetCurrPLLayer(const CString& layer);
  CString GetPrevPLLayer();
  void SetPrevPLLayer(const CString& layer);
  bool IsNewPositionLogged();
  void SetNewPositionLogged(bool on);
  bool IsNewHaulStart();
  void SetNewHaulStart(bool on);
  bool CheckForStandStill();
  void SetCheckForStandStill(bool on);
  bool CheckForSameArea();
  void SetCheckForSameArea(bool on);
  bool CheckForPolygon();
  void SetCheckForPolygon(bool on);
  bool CheckForAutoHaulCount();
  void SetCheckForAutoHaulCount(bool on);
  bool IsSaveHaulTracks();
  void SetSaveHaulTracks(bool on);
  bool IsSaveDumpLoadSpots();
  void SetSaveDumpLoadSpots(bool on);
  bool IsShowAllHaulTracks();
  void SetShowAllHaulTracks(bool on);
  void SetLastLoggedPosition(const geo_nee& position);
  double GetMinimumHaulTrackDistance();
  unsigned GetMinimumHaulTrackDuration();
  double GetMinimumLoadDumpSpotSeparation();
  CGeoPoint LastLoadPosition();
  CGeoPoint LastDumpPosition();
  CGeoPoint StandStillPosition();
  CGeoPoint LastLoggedPosition();
  ULONGLONG GetFirstLoadTime();

  // One haul of the list the truck keeps of its last hauls (at most kHaulListLength).
  struct HaulItem {
    bool full = false; // driven loaded
    CString name;
    CString material;
    double distance = 0.0;
    DWORD duration = 0; // ms
    bool visible = false;
  };
  static constexpr size_t kHaulListLength = 20;
  // A copy of the haul list, oldest first.
  std::vector<HaulItem> HaulList();
  // Copies the haul list into `out` (emptied first); true.
  bool GetHaulList(std::vector<HaulItem>& out);
  // Appends a haul track of that name and distance (full unless the name begins with "DUMP_"),
  // hiding the last one unless every track is shown, and drops the oldest beyond
  // kHaulListLength; true.
  bool AddToHaulList(const CString& name, double distance);
  // Shows or hides one item; an index outside the list does nothing.
  void SetHaulListVisibility(int index, bool visible);

  // The load and dump zones: the closed polylines of more than two vertices of the design
  // file's "LOAD" and "DUMP" layers. False for no file (nothing changes) and for a file with
  // neither layer (both lists end empty).
  bool SetLoadDumpPolygon(CQJ3File* file);
  std::vector<CGeoPolyLine> LoadZones();
  std::vector<CGeoPolyLine> DumpZones();

  // An event at `p` now may be recorded: a connected primary sensor, and far enough in space,
  // time and haul distance from the last event of the other kind.
  bool CheckForDuplicatedEvent(CGeoPoint* p);
  // Record a load or a dump at the primary sensor's position (`automatic` tells who asked and
  // changes nothing; `force` skips the duplicate rule). False when nothing was recorded.
  bool SendEventLoadOn(bool automatic, bool force);
  bool SendEventLoadOff(bool automatic, bool force);
  // The length of the leg under way, and of the hauls since the first load (unset when unknown).
  ULONGLONG GetCurrHaulDuration();
  ULONGLONG GetTotalHaulDuration();
  // Adds a finished leg's length to the leg of the state the truck is in and to the total; true.
  bool UpdateTravelledDistances(double distance);

  // The text of a string of the machine library, or `fallback` when the resources lack it.
  static CString ResourceText(UINT id, const wchar_t* fallback);

  // The question asked before an automatic event: "You are about to log a load/dump event..."
  static CString ConfirmLoadDumpMsg();
  // The message-box style of the question (Yes and No, question icon) and its default close
  // time-out.
  static constexpr UINT kQuestionStyle = 0x24;
  static constexpr DWORD kQuestionTimeout = 5000;
  // How the question reaches the user-interface thread: `post` runs a task there later (the
  // program gives its UI thread's queue); `ask` shows the question (text, style, close
  // time-out in ms) and answers IDYES, IDNO or, closed by its time-out, IDOK. With no poster
  // the logging hook asks nothing. Set while no event thread runs.
  // Hands a task to the UI thread; false when it was not taken (the window gone).
  using UiPoster = std::function<bool(std::function<void()>)>;
  using Asker = std::function<int(const CString& text, UINT style, DWORD timeout)>;
  void SetQuestionSeams(UiPoster post, Asker ask, DWORD timeout = kQuestionTimeout);
  // Copies of the seams set last.
  UiPoster QuestionPoster();
  Asker QuestionAsker();
  DWORD QuestionTimeout();
  // The system's question: the platform's message box owned by the main window.
  static int AskOnMainWindow(const CString& text, UINT style, DWORD timeout);
  // A question is out and its answer not yet taken.
  bool ConfirmationOpen();

  // The site events of a recorded load and dump.
  static const qelv_vesk::VeskGuid_t kLoadEventId;
  static const qelv_vesk::VeskGuid_t kDumpEventId;

  // The conversions of a time between milliseconds since 1970 and the file's two halves: a
  // time before the year 2000 reads back unset.
  static void JavaTimeToFileTime(ULONGLONG ms, FILETIME& out);
  static ULONGLONG FileTimeToJavaTime(const FILETIME& time);

protected:
  friend class CMachineFactory;
  // A truck without a file: the detection defaults, no sensors, propulsion or implement.
  CDumpTruck();

  // The detection and haul state (initial values as a new truck has them).
  struct HaulState {
    bool loaded = false;
    bool eventJustRecorded = false;
    bool confirmationOpen = false;
    CGeoPoint lastLoadPosition;
    CGeoPoint lastDumpPosition;
    CGeoPoint standStillPosition;
    ULONGLONG standStillTime = kUnsetTime;
    CGeoPoint lastLoggedPosition;
    ULONGLONG lastLoadTime = kUnsetTime;
    ULONGLONG lastDumpTime = kUnsetTime;
    ULONGLONG firstLoadTime = kUnsetTime;
    // The last event this run recorded, its time and the tick count then: the duplicate rule
    // measures the time since it on the tick counter, which setting the clock does not move.
    ULONGLONG lastEventTime = kUnsetTime;
    DWORD lastEventTick = 0;
    int loadCount = 0;
    DWORD lastLoadDumpCycle = kUnsetCycle;
    DWORD lastDumpLoadCycle = kUnsetCycle;
    ULONGLONG lastLoadLoadCycle = kUnsetTime;
    ULONGLONG lastDumpDumpCycle = kUnsetTime;
    double lastLoadDumpDistance = GEO_UNSET;
    double lastDumpLoadDistance = GEO_UNSET;
    double totalHaulDistance = GEO_UNSET;
    double currentHaulDistance = GEO_UNSET;
    double stoppingTolerance = 10.0;
    DWORD stoppingTimeTolerance = 60000;
    double loadAreaTolerance = 10.0;
    double minimumHaulTrackDistance = 100.0;
    DWORD minimumHaulTrackDuration = 30000;
    double minimumLoadDumpSpotSeparation = 15.0;
    bool checkForStandStill = false;
    bool checkForSameArea = false;
    bool checkForPolygon = false;
    bool checkForAutoHaulCount = false;
    bool saveHaulTracks = false;
    bool showAllHaulTracks = false;
    bool saveDumpLoadSpots = false;
    bool newPositionLogged = false;
    bool newHaulStart = false;
    CString currentLayer;
    CString previousLayer;
  };

  // Sets the four detection positions to unset (a constructed CGeoPoint's grid is unset already;
  // this is the explicit step of the constructor).
  void UnsetDetectionPositions();
  // The detection tests at position `p` (Algorithms of the automatic check).
  bool CheckIfTruckStandsStill(CGeoPoint* p);
  bool CheckIfTruckInSameArea(CGeoPoint* p);
  bool DoLoadDumpZoneCheck(CGeoPoint* p);
  // Records the event of `load` at the primary sensor's position.
  bool RecordEvent(bool load, bool force);
  // The automatic check: a valid position of the primary sensor at which the truck has stood
  // still, is in the expected area and in a zone, with automatic counting on. The stand-still
  // test always runs, so the reference follows the truck whatever the answer.
  virtual bool CheckAutomatedLoadDumpConditions();
  // The logging hook, on the event thread inside the machine lock: runs the automatic check and
  // hands the question to the UI thread (never waiting for it there); the answer, or the
  // time-out, is taken on the next pass. Logs at once after an event.
  bool CheckVeskLoggingConditions(const qelv_vesk::VeskMachinePosition& current,
                                  const qelv_vesk::VeskMachinePosition& last, bool& storeAsLast) override;

  // The body's length, width and height from the "Dimensions" record, 5.0 x 3.0 x 3.0 m without one.
  void ReadTruckDimensions(CXMLMachineFile& file);
  // Deletes the receiver, the wheels and the implement and puts the placeholders back.
  void ReleaseTruckParts();
  // Milliseconds since 1970 on the machine's clock seam.
  ULONGLONG JavaNow() const;
  // The body frame at `at` with the truck's slopes and heading.
  void SetBodyFrame(CGeoPoint at);
  // Copies of the body and implement frames, taken under the machine lock.
  void DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& implement);
  // The machine's clock seam (the system's without one).
  const CSensorClock& EventClock() const;

  CPositionSensor* m_gnss = nullptr;
  CWheels* m_wheels = nullptr;
  CImplement* m_truckImplement = nullptr;
  CGeoPoint m_frontRightBumper{kBumperAhead, kBumperRight, kBumperAbove};
  double m_cutFill = 0.0;
  unsigned m_menuBaseId = 0;

public:
  unsigned MenuBaseId() const { return m_menuBaseId; }

protected:
  std::vector<CRigvanePage*> m_setupPages;
  // Guards m_haul.
  std::recursive_mutex m_haulLock;
  HaulState m_haul;
  std::vector<HaulItem> m_haulList;
  std::vector<CGeoPolyLine> m_loadZones;
  std::vector<CGeoPolyLine> m_dumpZones;
  // The question's seams and the answer the UI thread left (0: none yet), under m_haulLock.
  UiPoster m_postToUi;
  Asker m_ask = &CDumpTruck::AskOnMainWindow;
  DWORD m_questionTimeout = kQuestionTimeout;
  int m_pendingAnswer = 0;
  // Held while the truck lives: a question still queued for the UI thread, or open there when the
  // truck goes, leaves its answer nowhere (both run on the UI thread).
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  // Guards m_outlines: built on the UI thread, drawn by the views' drawing threads.
  std::mutex m_outlineLock;
  std::array<std::vector<CGeoPoint>, kOutlineCount> m_outlines;
  std::shared_ptr<GPSSimulatorSeams> m_simulatorSeams;
  CDumpTruckHaulDlg* m_haulDialog = nullptr;
  CDumpTruckHaulSettingsDlg* m_haulSettingsDialog = nullptr;
};
