// CTowScraper: a wheeled tractor towing one or two scraper bowls in a row, "Scraper - Front" and
// optionally "Scraper - Rear". Each bowl (CScraper) is guided in elevation by its own position
// sensor: a GNSS receiver on each bowl, or for one bowl also a robotic total station. Instead of
// a rear receiver the front receiver may carry a second antenna on the same bowl (mount point 7).
// The front bowl sends its valve data on the controller's first channel, the rear bowl on the
// second. Not offered on this platform (PlatformOK false): the office meets it as a virtual
// machine.
//
// The selected bowl decides what the base operations see: Implement() and PrimarySensor() give
// the rear bowl and the rear receiver while the rear is selected; the base members m_implement
// and m_primarySensor always hold the front bowl and the front receiver.
//
// Threads: the UI thread constructs, reads the file, builds the menus and pages and destroys; the
// event thread runs the front cycle (CalcControlData, CalcHeading), the rear cycle
// (EventOccurred on the rear receiver's event) and the switch handling.
//
// Files: TowScraper.cpp (model, records, capability answers), TowScraperMenus.cpp (selected
// bowl, cab menu, machine text, points of interest, setup pages).
#pragma once

#include "dovrel/implement/PathCalc.h"
#include "rigvane/machine/Machine.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CScraper;
class CWheels;
struct GPSSimulatorSeams;

class CTowScraper : public CMachine {
public:
  CTowScraper(const CString& name, CXMLMachineFile& file);
  ~CTowScraper() override;

  static CString StaticIdentifier() { return L"TowScraper"; }
  static constexpr UINT kStringId = 14237;      // "Tow Scraper"
  static constexpr UINT kMenuIconId = 13022;    // the machine list's bitmap
  static constexpr UINT kFrontTextId = 13460;   // "Front"
  static constexpr UINT kRearTextId = 13839;    // "Rear"
  static constexpr UINT kScraperMenuId = 13887; // "Scraper", the cab sub-menu
  static constexpr UINT kScraperMenuImage = 13012;
  // The two bowls' names, as implements, sensors and machine-file records.
  static constexpr const wchar_t* kFrontName = L"Scraper - Front";
  static constexpr const wchar_t* kRearName = L"Scraper - Rear";
  // The front-to-rear antenna distance a machine starts with, in metres.
  static constexpr double kDefaultSeparation = 5.0;

  // ---- Virtual operation the tow scraper adds after the base's ----
  // Does nothing: the bowls keep the valve modes the controller has.
  virtual void ConfigValveControlModes() {}

  // ---- CMachine overrides ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return false; }
  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  // True for the plain GNSS receiver only: two antennas on one bowl.
  bool SensorLeftAndRightMountOK(const CString& sensor) override;
  // True for the plain and the precision GNSS receivers: one receiver on each bowl.
  bool SensorDualScraperOK(const CString& sensor) override;
  bool CanDoLightBars() override { return true; }
  // The valves stay as they are: false.
  bool DisableValveControls() override { return false; }
  bool EnableValveControls() override { return false; }
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // The receivers swapped for simulators (TowScraperSimulator.cpp): the front simulator carries
  // the rear one along; a total station on the front bowl is simulated alone.
  bool StartSimulator() override;

  // The selected bowl and its receiver (see the file comment).
  CImplement* Implement() override;
  using CMachine::Implement;
  CPositionSensor* PrimarySensor() override;

  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  // The base's lines; for the centre area (1) the selected bowl's text after them.
  void GetMachineText(std::vector<CString*>& out, ContextSource source) override;

  bool GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point,
                          bool grid) override;
  CGeoPoint CalculatePOIPosition(const CString& implement, const CString& name) override;
  CPositionSensor* GetPositionSensorForPOI(const CString& implement, const CString& point) override;
  CImplement* GetImplement(CPositionSensor* sensor) override;
  CString GetPrimaryPOIName() override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  PointOfInterestName GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list) override;
  using CMachine::GetPOINames;

  // ---- Guidance (TowScraperGuidance.cpp) ----
  // The front cycle: the front bowl's control data, sent only out of 2D mode with a valid front
  // position; the rear bowl is sent zero data when it has not been driven for 200 ms.
  bool CalcControlData() override;
  // The rear cycle, on the rear receiver's event (other events are not the tow scraper's).
  void EventOccurred(HANDLE event) override;
  void CalcHeading(double minimumMove) override;
  // The front bowl's cut/fill on the left, the rear bowl's on the right (one bowl: the base's).
  double LeftCutFill() override;
  double RightCutFill() override;
  double RightGradeElevationOffset() override;
  void KnobLeft(double delta) override;
  void KnobRight(double delta) override;
  void SetAuto(bool left, bool right) override;
  bool ElevationAuto() override;
  void PopulateSensorButtonList() override;
  void SetupLightBars() override;
  void UpdateLightBars(bool within) override;
  void TurnOffLightBars() override;
  void HandleSwitches() override;
  // The front or the rear bowl's preset change: the active slot keeps the offsets it leaves and
  // the slot `step` further on applies. Nothing without a rear bowl and receiver.
  void OffsetChange(bool front, int step);
  using CMachine::OffsetChange;
  // The bowls' elevations at the front mount point (unset without the bowl).
  double FrontCutFill();
  double RearCutFill();
  // The front-to-rear antenna distance and the two cycles' last ticks, under the drawing lock.
  double ScraperSeparation();
  void ControlTicks(DWORD& front, DWORD& rear);

  // ---- Drawing (TowScraperDrawing.cpp) ----
  void CreateDrawingPolys() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The selected bowl's section; its height is the front bowl's width / 3 for either bowl.
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // A copy of a profile circle (rear or front bowl, hub or wheel), taken under the drawing lock.
  std::vector<CGeoPoint> DrawingCircle(bool rear, bool hub);

  // ---- The tow scraper's own operations ----
  // Does nothing: the bowls' slope sensors are the ones their records name.
  void SetupSlopeSensor() {}
  // Neither bowl has an automatic mode of its own: false.
  bool FrontAuto() const { return false; }
  bool RearAuto() const { return false; }

  // ---- Read access ----
  CScraper* FrontScraper() const { return m_frontScraper; }
  CScraper* RearScraper() const { return m_rearScraper; }
  CPositionSensor* FrontSensor() const { return m_frontSensor; }
  CPositionSensor* RearSensor() const { return m_rearSensor; }
  CWheels* Wheels() const { return m_wheels; }
  bool RearSelected() const { return m_rearSelected.load(); }
  // A held press of the right momentary switch is under way.
  bool RearPresetHold() const { return m_rearPresetHold.load(); }
  const CString& SelectedScraperText() const { return m_selectedScraperText; }
  HANDLE RearSensorEvent() const { return m_rearSensorEvent; }
  unsigned FirstMenuID() const { return m_firstMenuId; }
  CPathCalc& RearPath() { return m_rearPath; }

  // The clock and tick of the simulators StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // The string `id` of the machine library, `fallback` when the table has none.
  static CString ResourceText(UINT id, const wchar_t* fallback);

protected:
  // The factory makes the prototypes and virtual machines it asks.
  friend class CMachineFactory;
  // A bare tow scraper, used to ask the type for its properties: no sensors, bowls or
  // propulsion; the rear receiver's event is created.
  CTowScraper();

  // Selects the front (false) or the rear (true) bowl, with its text.
  void SelectScraper(bool rear);
  // The wizard's communications defaults for new receiver records: UDP to the two receivers'
  // addresses of the machine network, the device password for the first.
  static void SetWizardCommsDefaults();
  // A copy of a bowl's frame as the last pass left it.
  CGeo7PTrans BowlFrame(CScraper& bowl);
  // The front position is not valid and a rear bowl exists: the front is drawn from the rear.
  bool FrontFromRear();
  // One side's cut/fill (right: the rear bowl's).
  double SideCutFill(bool right);
  // The side's receiver takes the offset that brings its bowl onto the design, and so do the
  // site's design-surface iterators.
  void ZeroSide(bool rear);

  // The switch handling's state, per machine (two tow scrapers do not share presses).
  struct ZeroHold {
    bool holding = false;
    DWORD start = 0;
    bool done = false;
  };
  struct TowSwitchState {
    DWORD lastPoll = 0;
    bool armed[2] = {true, true}; // front, rear preset change
    DWORD holdStart = 0;          // a held momentary switch, front or rear
    ZeroHold zero[2];             // front, rear zeroing
  };

  // Puts the machine's placeholders back and deletes the bowls, the wheels and the receivers
  // (the destructor, and a constructor that failed part-way).
  void ReleaseTowScraperParts();

  // ---- Members (owned pointers deleted by ReleaseTowScraperParts) ----
  CPositionSensor* m_frontSensor = nullptr;
  CPositionSensor* m_rearSensor = nullptr;
  CScraper* m_frontScraper = nullptr;
  CScraper* m_rearScraper = nullptr;
  CWheels* m_wheels = nullptr;
  bool m_rearWithinDesignArea = false;
  // Written by the switch handling, read by the views.
  std::atomic<bool> m_rearPresetHold{false};
  // Under m_machineTextLock (the machine text copies it).
  CString m_selectedScraperText;
  // Chosen on the UI thread, read by the event thread's passes.
  std::atomic<bool> m_rearSelected{false};
  unsigned m_firstMenuId = 0;
  DWORD m_frontControlTick = 0;
  DWORD m_rearControlTick = 0;
  double m_scraperSeparation = kDefaultSeparation;
  CPathCalc m_rearPath;
  HANDLE m_rearSensorEvent = nullptr;
  std::vector<CGeoPoint> m_frontWheelCircle;
  std::vector<CGeoPoint> m_rearWheelCircle;
  std::vector<CGeoPoint> m_frontHubCircle;
  std::vector<CGeoPoint> m_rearHubCircle;
  TowSwitchState m_towSwitchState; // under m_switchLock
  // Guards m_scraperSeparation and the two control ticks (written by the event thread, read by
  // the drawing).
  std::mutex m_drawingLock;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
