// CMachine: the model of one construction machine and the base of every machine family. It owns
// the machine's body geometry and pose, the implement it carries, its propulsion, its position,
// slope and 2D elevation sensors, the machine controller's interfaces and switches, its light
// bars and guidance state, and the event thread that turns sensor events into guidance passes
// and window messages.
//
// The active component pointers (implement, body slope sensors, propulsion, primary and secondary
// position sensor) never hold null: the constructor points each at one of the machine's own null
// objects, and a machine class replaces it with a real component that the class owns and deletes
// in its own destructor.
//
// Threads: the UI thread constructs, opens, closes, attaches windows, sets modes and destroys;
// the event thread (started by OpenComms) runs the position and 2D passes, the switch handling
// and the hooks of added events; sensor threads only signal the machine's events. Lock order on
// the event thread: m_eventThreadLock (its whole life) -> m_eventProcessingLock (one wake-up) ->
// m_machineLock (one pass) or m_switchLock (switch handling); m_eventsLock and m_windowsLock are
// taken alone. Mode flags that the UI thread sets while the event thread reads them are atomics.
// The event thread calls the machine class's overrides: a class that overrides a hook the thread
// calls shuts the thread down (ShutDownEventThread) first thing in its own destructor.
//
// The persistence operations (BuildXML, UpdateParametersFromXML, SaveXML, PrepareXMLForTarvello,
// GetNameFromFile) are defined in MachinePersistence.cpp.
#pragma once

#include "dovrel/implement/PathCalc.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"
#include "rigvane/machine/GuidanceWorker.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "vesk/data/VeskMachinePosition.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class AsBuiltUpdateParameters;
class C2DElevationControlInterface;
class C2DElevationSensor;
class CAppShortcutMgr;
class CAsciiIO;
class CAutoTopoSurvey;
class CBrush;
class CConnectingToSensorDlg;
class CControlInterface;
class CDC;
class CDensityOverviewRenderer;
class CDrillHole;
class CDrillPattern;
class CFont;
class CGeoNavIterator;
class CGeoPlane;
class CGeoPointArray;
class CGeoPolyLine;
class CGeoRoad;
class CGeoRoadIterator;
class CGeoSurface;
class CGeoSurfaceIterator;
class CGPSSimulator;
class CHeadingSensor;
class CImplement;
class CMachineDrawing;
class CMachineOptionsDlg;
class CMachinePlayback;
class CMachinePlaybackLog;
class CMachinePositionLog;
class CNavigationData;
class CNoImplement;
class CNoPositionSensor;
class CNoPropulsion;
class CNoSlopeSensor;
class CPositionSensor;
class CPropulsion;
class CQJ3File;
class CReverseSwitch;
class CRigvanePage;
class CSensorAdjustDlg;
class CSensorButton;
class CSensorButtonList;
class CSensorClock;
class CSlopeSensor;
class CSwitchControlInterface;
class CTopoPointDetailsDlg;
class CTopoUI;
class CWinThread;
class CWnd;
class CXMLMachineFile;
class ILightBar;
class CDOTSObserver;
class VU21BitmapButton;
class VU21GenericDlg;
class VU21TabDialog;
class VeskMachinePositionSubscriber;
struct GPSSimulatorSeams;
struct JOYINFO;
struct MenuTree;
struct PointOfInterestName;
struct SensorButtonID;
struct SensorObservation;
struct XMLDesignTransitions;
struct mblog_Position;
enum ContextSource : int;
enum FirmwareStatus : int;
enum MachineShortcutAction : int;
enum PointOfInterestType : int;
enum SensorMountPoint : int;

// Messages a machine posts to its attached windows, all with wParam 0 and lParam 0; a window
// reads what changed from the machine itself.
enum MachineMessage : UINT {
  MM_GUIDANCE_UPDATED = 0x8029,        // every position and 2D pass
  MM_OFFSET_CHANGE = 0x802A,           // a set-point offset change is pending or done
  MM_SENSORS_CHANGED = 0x802B,         // the sensor configuration changed
  MM_EXCAVATOR_MODE = 0x802C,          // excavator-specific mode change
  MM_DOZER_CROSS_SLOPE = 0x802D,       // dozer-specific cross-slope change
  MM_SURFACE_TRANSITION = 0x802E,      // a design-surface transition is proposed
  MM_TARGET_POINT_TRANSITION = 0x802F, // a target-point transition is proposed
};

// One set-point preset of the operator's three.
struct PresetSetPoint {
  unsigned combination = 0; // sensor-button combination id
  double leftElevationOffset = 0.0;
  double rightElevationOffset = 0.0;
  double additionalElevationOffset = 0.0;
  double lockedCrossSlope = 0.0; // 2e-308 when the cross slope was not locked
};

// One configured light bar with the settings that say what it shows.
struct LightBarEntry {
  ILightBar* lightBar = nullptr;
  XMLLightBar settings;
};

// The waits and rate limits of the event thread and the switch handling, in milliseconds; the
// defaults are the system's.
struct MachineEventTiming {
  DWORD IdleTimeout = 1000;      // wait with nothing to do
  DWORD SimulatorTimeout = 150;  // wait while the simulator runs
  DWORD FastTimeout = 110;       // wait of machines that ask for the fast time-out
  DWORD Min2DPassInterval = 100; // least time between two 2D passes
  DWORD PositionQuietTime = 150; // a 3D machine's 2D event acts only this long after a position pass
  DWORD SwitchInterval = 100;    // least time between two switch handlings
  DWORD SwitchHoldTime = 1000;   // a held switch acts after more than this
  DWORD StopWarningTime = 5000;  // a thread slower than this to stop is logged
  int ReconnectPassCount = 16;   // every this many passes, dropped controllers are reopened
};

// A plan view's world-to-window mapping: it applies `trans` to the point when one is given (the
// machine's body frame for machine-frame points, none for grid points) and maps the resulting
// grid point to the view's window pixels.
using MachineToWindowFn = void (*)(void* view, const CGeoPoint& point, CGeo7PTrans* trans, POINT& window);

// A component a machine class hands to the machine to own (the machine deletes it last).
class CMachineComponent {
public:
  virtual ~CMachineComponent() = default;
};

class CMachine {
  // The outside simulator link writes the bearing and feeds the body slope sensors directly.
  friend class CDOTS;

public:
  CMachine(const CString& name, CXMLMachineFile& file);
  CMachine(const CMachine&) = delete;
  CMachine& operator=(const CMachine&) = delete;

  // ---- 1. Life and comms ----
  virtual ~CMachine();
  // Opens every communication and starts the event thread; true when every controller opened.
  virtual bool OpenComms();
  // Closes every position sensor, then every controller; stops the simulator when it runs.
  virtual bool CloseComms();
  virtual void GetSensorConnectionDlgs(CString title, std::vector<CConnectingToSensorDlg*>& dialogs, CWnd* parent);
  virtual void SensorConnectFinished();
  virtual double GetPositionAndBearing(CGeoPoint& position, double& bearing);

  // ---- 2. Simulator hooks ----
  virtual bool SimulatorActive();
  virtual void StartExternalSimulator(CDOTSObserver* observer);
  virtual bool CanDoExternalSimulator();
  virtual bool ExternalSimulatorMode();
  virtual void RequestExternalSurface();
  virtual void ChangePosition(CGeoPoint& position);
  virtual bool KeyPressed(unsigned char key);

  // ---- 3. Persistence (MachinePersistence.cpp) ----
  virtual void BuildXML(CXMLMachineFile& file);
  virtual void PrepareXMLForTarvello(CXMLMachineFile& file);
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);

  // ---- 4. Type properties ----
  virtual CString Identifier() const = 0;
  virtual UINT StringID() const = 0;
  virtual UINT MenuIconID() const = 0;
  virtual bool PlatformOK() const = 0;

  // ---- 5. Capabilities ----
  virtual bool CanUseGPS();
  virtual bool CanUseGPSAux();
  virtual bool CanUsepzGPS();
  virtual bool CanUseAugmentedGPS();
  virtual bool CanUseGenericNMEAGPS();
  virtual bool CanUseBuiltInGPSSensor();
  virtual bool CanUseCodeDifferentialGPS();
  virtual bool CanUsePrism();
  virtual bool CanUseHobrisk();
  virtual bool CanUsepzGPSAndLPS();
  virtual bool CanUseLPSAndGPS();
  virtual bool CanUsepzGPSAndGPS();
  virtual bool CanUseQuolvern();
  virtual bool CanUsePrismAndHobrisk();
  virtual bool CanDoVolumeCalculations();
  virtual bool CanDoAudibleGuidance();
  virtual bool CanDoAsBuilt();
  virtual bool SensorMidMountOK(const CString& sensor);
  virtual bool SensorMachineBodyOK(const CString& sensor);
  virtual bool SensorLeftMountOK(const CString& sensor);
  virtual bool SensorRightMountOK(const CString& sensor);
  virtual bool SensorLeftAndRightMountOK(const CString& sensor);
  virtual bool SensorBodyMastlessMountOK(const CString& sensor);
  virtual bool SensorBodyFrontAndRearMountOK(const CString& sensor);
  virtual bool SensorBodyLeftAndRightMountOK(const CString& sensor);
  virtual bool SensorTopOfPoleOK(const CString& sensor);
  virtual bool SensorOnCabOK(const CString& sensor);
  virtual bool SensorMoldOK(const CString& sensor);
  virtual bool SensorLeftOK(const CString& sensor);
  virtual bool SensorCurberMountOK(const CString& sensor);
  virtual bool SensorDualOK(const CString& sensor);
  virtual bool SensorDualScraperOK(const CString& sensor);
  virtual bool SensorBoomOK(const CString& sensor);
  virtual bool SensorBodyAndBoomOK(const CString& sensor);
  virtual bool AllowAdvancedSetup(const CString& name);
  virtual bool UsesSoftwand();
  virtual bool RestrictToProfileView();
  virtual bool IsAgMachine();
  virtual bool IsExclusive();
  virtual bool ShowInMachineList();
  virtual bool ExtendRoadBeyondExtents();
  virtual bool CanReverseSteeringLightBar();
  virtual bool Allow3DView();
  virtual bool ShowTSInPlan();
  virtual bool AllowPrismSearch();
  virtual bool AllowGradeArrows();
  virtual bool ShortcutsNoTopRow();

  // ---- 6. Setup ----
  virtual void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint, CMachineOptionsDlg* options) = 0;
  virtual CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint);

  // ---- 7. Sensor buttons and adjustment ----
  virtual void GetSensorButtons(std::vector<CSensorButton*>& out);
  virtual void DeleteSensorButtons();
  virtual void AddButtonTemplate(CWnd* parent, std::vector<unsigned>& templateIds, bool populate);
  virtual void AddButtonTemplate(CWnd* parent, unsigned templateId);
  virtual bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent, unsigned dialogId);
  virtual void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog);

  // ---- 8. Diagnostics and shortcuts ----
  virtual void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent);
  virtual void EndDiagnostics();
  virtual void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next);
  virtual bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                       MachineShortcutAction& action);
  virtual void GetShortcutDialog(VU21BitmapButton* button, VU21GenericDlg** out);
  virtual void EndShortcutDialog(VU21GenericDlg* dialog, unsigned result);
  virtual int GetShortcutMenuIDs(VU21BitmapButton* button, int firstId, std::vector<MenuTree>& menus);
  virtual bool ShortcutsChanged();
  virtual bool GetTopoPointDetailsDialog(CTopoPointDetailsDlg** out, CWnd* parent, unsigned id);
  virtual void EndTopoPointDetailsDialog(CTopoPointDetailsDlg* dialog, unsigned result);
  virtual bool SorvikUsed();
  virtual bool RaiseImplementViewPoint();
  virtual bool ShowCompass();
  virtual bool HasCompass();

  // ---- 9. Menus ----
  virtual UINT ControlMenuLabelStringID();
  virtual bool GetControlMenuFont(CFont& font);
  virtual int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual int GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus);
  virtual int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus);
  virtual int GetSetupMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result);
  virtual bool EndMenuRequest(unsigned id, int result, bool& save);
  virtual bool InitialDialogRequest(CWnd** dialogOut, CWnd* parent);
  virtual bool EndInitialDialogRequest(int result);
  virtual bool AfterStartupDialogRequest(CWnd** dialogOut, CWnd* parent);
  virtual bool EndAfterStartupDialogRequest(int result);
  virtual void GeometryHasChanged();
  virtual void WaitMessage(CString& text, DWORD& timeout, int& result);
  virtual UINT GetSurveyMenuFlags();
  virtual UINT GetSetupMenuFlags();

  // ---- 10. Pose and points of interest ----
  virtual double Bearing();
  virtual CGeo7PTrans* GetTransForPOI(CString name);
  virtual double DrawingBearing();
  virtual double SectionDrawingBearing();
  virtual double ProfileDrawingBearing();
  virtual bool PrimaryPointOfInterest(CGeoPoint& point, bool grid);
  virtual bool PrimaryPointOfInterest(PointOfInterestType type, CGeoPoint& point, bool grid);
  virtual bool GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid);
  virtual bool GetLatestCutFill(double& cutFill, double& enhanced);
  virtual CNavigationData* GetNavigationDataFront();

  // ---- 11. Valves and design data ----
  virtual bool DisableValveControls();
  virtual bool EnableValveControls();
  virtual void SetAdditionalSteerOffset(double offset);
  virtual double AdditionalSteerOffset();
  virtual void SetElevationSurface(CGeoSurface* surface, bool extend);
  virtual void SetDesignSurfaces(std::vector<CGeoSurface*>& surfaces);
  virtual void SetDesignPattern(CDrillPattern* pattern);
  virtual void SetSteeringSurface(CGeoRoad* road, bool extend);
  virtual void SetExistingGroundSurface(CGeoSurface* surface, bool extend);
  virtual void SetAvoidanceData(CQJ3File* project);
  virtual CGeoSurfaceIterator* PrimaryElevationIterator();
  virtual CGeoRoadIterator* PrimarySteeringIterator();
  virtual CGeoNavIterator* PrimaryNavigationIterator();

  // ---- 12. Views and body ----
  virtual void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section);
  virtual void GetProfileViewPoint(CGeoPoint& point);
  virtual void GetSectionViewPoint(CGeoPoint& point);
  virtual double BodyLength();
  virtual double BodyWidth();
  virtual double BodyHeight();
  virtual bool GetBroadcastBasePosition(geo_llh& llh);
  virtual bool OverrideBroadcastBasePosition(bool flag, geo_llh& llh);
  virtual CGeoPlane* SteerGrid();
  virtual void SetSteerGrid(CGeoPlane* grid);
  virtual double BodyCrossTrack();
  virtual double FrontCrossTrack();
  virtual double Stationing();
  virtual double LeftDesignXSlope();
  virtual double RightDesignXSlope();
  virtual double SelectedImplementCrossSlope();
  virtual double SelectedImplementDZ();

  // ---- 13. Project and inputs ----
  // Stops the avoidance and design-transition workers; remembers whether the survey ran.
  virtual void PreloadProject();
  // Resets the path estimators at a calibrated localization's origin; restarts the workers.
  virtual void PostloadProject();
  virtual void Joy1Moved(JOYINFO& info);
  virtual void Joy2Moved(JOYINFO& info);
  virtual void SetNEZMode(bool on);

  // ---- 14. Components ----
  virtual CImplement* Implement(const CString& name);
  virtual CImplement* Implement();
  virtual CPositionSensor* PrimarySensor();
  virtual CPropulsion* Propulsion();
  virtual CPositionSensor* GetPositionSensorForPOI(const CString& implement, const CString& point);

  // ---- 15. Drawing ----
  virtual void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view);
  virtual void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans);
  virtual void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans);
  virtual void DrawBullseyeToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans, bool onTarget);
  virtual double SectionViewMainSlope();

  // ---- 16. Survey and motion ----
  virtual void SelectSurveySensor(int index);
  virtual CPositionSensor* SurveySensor();
  virtual double Velocity();
  virtual double HorizontalOffset();
  virtual double VerticalOffset();
  virtual bool CanStakeoutPoint();
  virtual void KnobLeft(double delta);
  virtual void KnobRight(double delta);
  virtual void BumpSteering(bool right);
  virtual void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                              double mainSlope);
  virtual void UpdateArmAngles(double a1, double a2, double a3, double a4, double a5);
  virtual bool MakeObservation(SensorObservation& observation);
  virtual bool GetStationCoordinates(CGeoPoint& station);
  virtual bool StartFastPositioning();
  virtual bool StopFastPositioning();
  virtual bool FastPositioningActive();

  // ---- 17. ----
  // Tells every position sensor, then waits for each to finish (two passes, in sensor order).
  virtual void ProjectChanged();
  virtual bool HasStation();
  virtual bool HasBaseStation();
  virtual bool SaveXML(bool reapply);

  // ---- 18. Topographic survey ----
  virtual bool CanDoAutoTopoSurvey();
  virtual bool CanDoStaticTopoSurvey();
  virtual bool AutoTopoDisabled();
  virtual bool AutoTopoStart();
  virtual bool AllowNavigation();
  virtual void SetupTopoUI(CTopoUI* ui);
  virtual void TopoUIFinished(CTopoUI* ui);
  virtual bool GetTopoPoints(std::vector<CGeoPoint>& points);
  virtual void SetTopoPOI(CString name, CString implement);
  virtual void GetTopoPOI(CString& name, CString& implement);

  // Topographic survey (MachineTopo.cpp): the points the operator may pick to measure with, the
  // pick taken and saved, and one more topo point requested for the next site record.
  struct TopoChoice {
    CString implement; // empty for a body point and the two edge pairs
    CString name;
    bool selected = false;
  };
  // The choices in the order the operator is offered them; at most one is selected.
  void GetTopoChoices(std::vector<TopoChoice>& out);
  // The operator's pick becomes the topo point of interest and the machine file is saved.
  void TakeTopoChoice(const CString& name, const CString& implement);
  // Called by the automatic survey's storage thread and the UI; the site record consumes it.
  void SendTopoPoint();
  // Topo points requested and not yet sent with a machine position.
  int PendingTopoPoints();
  // One step of the automatic survey, as the event thread takes it after a valid position.
  void StepAutoTopoSurvey();

  // ---- 19. Volumes ----
  virtual void CalculateCumulativeVolume();
  virtual void SetMaterialThickness(double thickness);
  virtual double GetMaterialThickness();
  virtual void StartStopVolumeCalcs(bool start);
  virtual bool VolumeCalcsInProgress();
  virtual void ResetVolumeCalcs();
  virtual double GetCumulativeVolume();

  // ---- 20. Avoidance and transitions ----
  virtual bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance);
  virtual void CreateAvoidancePoints(CGeoPointArray& points);
  virtual void DoAvoidanceProximityCheck();
  virtual bool IsInsideAvoidanceArea();
  virtual ULONGLONG EntryTimeIntoAvoidanceArea();
  virtual void DoDesignSurfaceTransitionCheck();
  virtual void DoDesignTargetPtTransitionCheck();
  virtual bool AsBuiltSurfaceUpdatesActive();
  virtual void SetAsBuiltSurfaceUpdatesActive(bool active);

  // ---- 21. Cut/fill and guidance capabilities ----
  virtual bool SinglePointImplement();
  virtual double LeftCutFill();
  virtual double RightCutFill();
  virtual double LeftGradeElevationOffset();
  virtual double RightGradeElevationOffset();
  virtual bool CanDoElevationGuidance();
  virtual bool CanDoSteeringSetpoints();
  virtual bool SlopeProfilesOnly();
  virtual bool CanDoGridPatterns();

  // ---- 22. Firmware and text ----
  virtual CString FirmwareVersion();
  virtual bool RequiredFirmware(CString& name, int& major, int& minor);
  virtual FirmwareStatus CheckFirmware();
  virtual bool UpgradeFirmware(bool ask, CWnd* parent, unsigned id);
  virtual bool ShowMachineOnScreen();
  virtual void GetMachineText(std::vector<CString*>& out, ContextSource source);
  virtual bool UpdateScreenTextOnIdle();

  // Machine texts (MachineText.cpp): the slot of m_machineTexts that holds each text, and copies
  // taken under the text lock. The event thread rewrites the texts after every position while a
  // view reads them on the user-interface thread: a view that must not race it copies them here
  // instead of reading through the pointers GetMachineText gives.
  enum MachineTextSlot : int {
    TEXT_ELEV_LEFT,
    TEXT_ELEV_MID,
    TEXT_ELEV_RIGHT,
    TEXT_POI_ELEVATION,
    TEXT_POSITION,
    TEXT_CUT,
    TEXT_FRONT_OFFSET,
    TEXT_OFFSET,
    TEXT_STEER_OFFSET,
    TEXT_STATION,
    TEXT_CUT_FILL_LEFT,
    TEXT_CUT_FILL_MID,
    TEXT_CUT_FILL_RIGHT,
    TEXT_LEFT_TO_TX,
    TEXT_RIGHT_TO_TX,
    TEXT_CROSS_SLOPE,
    TEXT_SURFACE,
    TEXT_OPERATOR,
    TEXT_NAV_TARGET,
    TEXT_NAV_BEARING,
    TEXT_NAV_HDIST,
    TEXT_NAV_VDIST,
    TEXT_NAV_GRADIENT,
    TEXT_SLOT_COUNT
  };
  CString MachineTextCopy(MachineTextSlot slot);
  // The texts GetMachineText lists for `source`, copied in the same order.
  void GetMachineTextCopies(std::vector<CString>& out, ContextSource source);

protected:
  // Guards m_machineTexts: held while DoMachineTextUpdate writes them and while copies are
  // taken.
  std::recursive_mutex m_machineTextLock;

public:
  // ---- 23. Points of interest ----
  virtual CString GetPOINames(std::vector<CString>& names);
  virtual CString GetPOINames(const CString& implement, std::vector<CString>& names);
  virtual CString GetPrimaryPOIName();
  virtual CGeoPoint CalculatePOIPosition(const CString& implement, const CString& name);
  virtual void SetPrimaryPOI(PointOfInterestType type, const CString& point, const CString& implement);
  virtual void SetLeftEdgeAsPrimary(PointOfInterestType type);
  virtual void SetMidEdgeAsPrimary(PointOfInterestType type);
  virtual void SetRightEdgeAsPrimary(PointOfInterestType type);
  virtual bool PositionCheck(CGeoPoint& point, const CString& implement, const CString& name);

  // Pose, steering, points of interest, cut/fill and stations: the operations besides the slots.
  virtual void GetPOINames(std::vector<PointOfInterestName>& list);
  virtual PointOfInterestName GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list);
  virtual PointOfInterestName DefaultPOIName();
  bool GetNavigationDataFront(double& station, double& crossTrack, double& value, bool& flag);
  bool GetNavigationDataRear(double& station, double& crossTrack, double& value, bool& flag);

protected:
  virtual bool POICheck(PointOfInterestType type, const CString& implementName, const CString& poiName);
  double Perp2TrueSlope(double perpendicularSlope, double mainSlope, double rotation);
  double True2PerpSlope(double trueSlope, double mainSlope, double rotation);
  virtual void MatchPSElevationOffsetsOnImplement(CPositionSensor* sensor, double offset);
  void SendPindlowLocalisation(const char* text);
  // The observed point moved to the primary point of interest, in grid coordinates.
  void MoveObservationToPrimaryPOI(CGeoPoint& observed);

private:
  void SelectImplementEdge(PointOfInterestType type, const wchar_t* edge, double offsetInWidths);
  C2DElevationSensor* First2DElevationSensorOn(bool right);
  double SideCutFill(bool right);
  double SideGradeElevationOffset(bool right);

public:

  // ---- 24. Implement control ----
  virtual bool BladeControlInUse();
  virtual bool CanMoveElevationControlPoint();
  virtual void SetElevControlOffsetFromMidPoint(double offset);
  virtual bool CanDoThicknessControl();
  virtual bool ThicknessOnLeft();
  virtual bool ThicknessOnRight();
  virtual bool AverageOnLeft();
  virtual bool AverageOnRight();
  virtual bool CanDoAutomaticSurfaceSwitching();
  virtual bool CanDoAutomaticTargetPtSwitching();
  virtual bool CanDisplaySurfaceIn2D();
  virtual bool NoCalibrateMenu();
  virtual CString DefaultPOIName(PointOfInterestType type);

  // ---- 25. As-built and site records ----
  virtual CGeo7PTrans* AsBuiltReferenceFrame();
  virtual bool AsBuiltEdgeLeft(CGeoPoint& point, bool grid);
  virtual bool AsBuiltEdgeRight(CGeoPoint& point, bool grid);
  virtual bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag, bool flag);
  virtual void ForceVeskLogging();
  virtual bool CanUseDensitySensors();
  virtual void SetDensityIndicatorButton(CSensorButton* button);
  virtual CDensityOverviewRenderer* GetDensityOverviewRenderer();
  virtual void EncodeLogAngles(mblog_Position* record, WORD values[5]);
  virtual void DecodeLogAngles(mblog_Position* record, const WORD values[5]);
  virtual void SwapActivePositionSensors();
  virtual bool NoShortcutTopRow();
  virtual BYTE JDStatus();
  virtual CString& PositionInput();
  virtual CString& ControlType();

protected:
  // Creates the primary position sensor the machine's settings call for, makes it the primary
  // sensor and appends it to the position sensors. The machine class owns it.
  virtual CPositionSensor* CreatePosition(CXMLMachineFile& file, SensorMountPoint mountPoint);

  // The plain GNSS receiver of a machine class that carries one of its own, named `name`: its
  // record of any type is written back as it was read (a file without one stays without), and the
  // receiver made from the file becomes the primary sensor and the only position sensor. The
  // class owns it.
  CPositionSensor* CreateOwnReceiver(CXMLMachineFile& file, const CString& name);

  // The simulator start of the machine classes that carry one receiver of their own: deletes
  // `receiver` (closed by the caller) and puts a GNSS simulator named `name`, made from
  // `document`, in its place as the receiver, the primary sensor and the only position sensor.
  // The caller holds the event-processing lock, so the swap falls between two passes, and
  // prepares and opens the simulator as its class wants before releasing the lock.
  // `playback`: the simulator follows the machine's log playback and runs no motion of its own.
  CGPSSimulator* ReplaceReceiverWithSimulator(CPositionSensor*& receiver, const CString& name, CXMLMachineFile& document,
                                              const GPSSimulatorSeams& seams, bool playback = false);
  // The whole simulator start of such a class: closes `receiver`'s link, writes the machine into
  // a new document (BuildXML), and between two event passes puts the simulator named as the
  // receiver (`fallbackName` without one) in its place and opens its link.
  CGPSSimulator* StartReceiverSimulator(CPositionSensor*& receiver, const CString& fallbackName,
                                        const GPSSimulatorSeams& seams, bool playback);

public:
  virtual void SetDefaultAsBuiltUpdateParameters(AsBuiltUpdateParameters& parameters);

  // ---- 26. Simulator ----
  virtual bool StartSimulator() = 0;
  virtual void StopSimulator();
  virtual void OnSimulatorPlaybackUpdate();
  virtual void SetSimulatorHeightOffset(double offset);

  // ---- Simulator requests and position-log playback (MachineSimulator.cpp, MachinePlayback.cpp) ----
  // Puts the machine into simulation: the position sensors close, the machine class builds its
  // simulated sensors (StartSimulator, while no event pass runs) and the slope sensors follow.
  void SimulatorRequested();
  // The position log to play back, the offset into it at which playback starts (taken modulo the
  // log's duration) and the absolute log time to start at instead (0: use the offset). Playback
  // mode is on while a path is set; an empty path turns it off.
  void SetSimulatorPlaybackFile(const CString& path, ULONGLONG offset, ULONGLONG startTime);
  // Opens the playback file as a position log and plays it at the pace it was recorded; false
  // (and playback ended) when it cannot be opened or holds no record. Nothing happens, false,
  // while a playback thread runs.
  bool BeginSimulatorPlayback();
  // Plays an opened log through the machine: the playback thread applies each record under the
  // event-processing lock, waiting the recorded time between two records on the event clock.
  // False (and playback ended) when the log has no first or last record.
  bool BeginSimulatorPlayback(std::unique_ptr<CMachinePlaybackLog> log);
  // Asks the playback thread to stop, waits for it and drops the log; playback mode ends. A
  // machine class whose sensors the played records reach ends playback first in its destructor.
  void EndSimulatorPlayback();
  bool SimulatorInPlaybackMode() const { return m_playbackMode.load(); }
  // A playback thread runs (it ends by itself at the end of a log it cannot loop).
  bool PlaybackThreadRunning() const;
  // The lock one event pass or one played record holds: code outside the machine's own threads
  // (the office simulation tick) takes it to move the machine between two of them.
  CCriticalSection& EventProcessingLock() { return m_eventProcessingLock; }

protected:
  // One step of the playback thread: the next wait in milliseconds, 0xFFFFFFFF to end.
  DWORD SimulatorPlaybackUpdate(bool restart);
  // The record the playback applies next (OnSimulatorPlaybackUpdate of a machine family reads
  // its booms and drums from it); only the playback thread reads it while playback runs.
  const mblog_Position& PlaybackRecord() const;
  // m_simulatorActive when the simulator was last requested: families that swap sensors keep
  // the real ones only the first time.
  bool m_simulatorWasActive = false;
  std::atomic<bool> m_playbackMode{false};
  // The playback's log, record and thread; made by the first playback, owned through
  // m_ownedComponents (its destruction stops a thread still running).
  CMachinePlayback* m_playback = nullptr;

private:
  static UINT PlaybackThreadProc(void* machine);
  void RunPlaybackThread();

public:

  // ---- 27. Guidance computation ----
  virtual void UpdateCutFill();
  virtual void SetupLightBars();
  virtual void DualCalibrationComplete();
  virtual void CalcHeading(double minimumMove);
  virtual void CalcMainCrossSlope(CGeoPoint& point);
  virtual void CalcMainCrossSlope2D(CGeoPoint& point);
  virtual bool CalcControlData();
  virtual void CalcSteering(CGeoPoint& point);

protected:
  virtual void UpdateBodyTrans(CGeoPoint& position);

public:
  // Set-point bumps, surveys and the auto switches from the machine controller's switch box.
  virtual void HandleSwitches();
  virtual void SlopeSetpointBump(int count);
  virtual void LeftElevationSetpointBump(int count);
  virtual void RightElevationSetpointBump(int count);
  virtual void StoreInstantaneousDataToXML();
  virtual void RetrieveInstantaneousDataFromXML();

  // ---- 28. Event hooks (called on the event thread) ----
  virtual void OnPositionSensorChange();
  // An event added with AddEvent was signalled.
  virtual void EventOccurred(HANDLE event);
  // Nothing arrived within the time-out: a pass of the current mode runs anyway.
  virtual void EventTimeout();
  virtual void EventFailedConditions();
  virtual CSensorButton* FindSensorButton(const SensorButtonID& id);
  virtual void PopulateSensorButtonList();
  virtual void ComboIDChange(unsigned combination);

  // ---- 29. Site records and logging ----
  virtual bool CheckVeskLoggingConditions(const qelv_vesk::VeskMachinePosition& current, const qelv_vesk::VeskMachinePosition& last,
                                          bool& storeAsLast);
  virtual void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record);
  virtual void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record);
  virtual void DoVeskLogging();
  virtual void OnDoMachineLogging(mblog_Position* record);
  virtual void DoAsciiDataOutput();
  virtual void DoMachineTextUpdate(bool failed);
  virtual void SetInsideAvoidanceArea(bool inside);

  // ---- 30. Drawing support ----
  virtual DWORD* RenderFlags();
  virtual void SetBodyColor(COLORREF color);
  virtual COLORREF GetBodyColor();
  virtual void SetPropulsionColor(COLORREF color);
  virtual COLORREF GetPropulsionColor();
  virtual CBrush* GetBodyBrush(CBrush* brush);
  virtual CBrush* GetPropulsionBrush(CBrush* brush);
  virtual double PlanViewPixelsPerMeter(CDC* dc, MachineToWindowFn toWindow, void* view, CGeo7PTrans& trans);
  virtual void DrawPlanViewPolyline(CDC* dc, MachineToWindowFn toWindow, void* view, std::vector<CGeoPoint>& points,
                                    CGeo7PTrans& trans);
  virtual void DrawPlanViewThickDottedLine(CDC* dc, MachineToWindowFn toWindow, void* view, CGeoPoint& from,
                                           CGeoPoint& to, CGeo7PTrans& trans);
  virtual void DrawPlanViewCrossHairsAtPPOI(CDC* dc, MachineToWindowFn toWindow, void* view, CGeo7PTrans& trans);
  virtual void DrawPlanViewPolygon(CDC* dc, MachineToWindowFn toWindow, void* view, std::vector<CGeoPoint>& points,
                                   CGeo7PTrans& trans);
  virtual void DrawPlanViewTransmitters(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view);
  virtual void DrawProfileViewPolyline(CDC* dc, std::vector<CGeoPoint>& points, CGeo7PTrans& bodyTrans,
                                       CGeo7PTrans& viewTrans);
  virtual void DrawProfileViewPolygon(CDC* dc, std::vector<CGeoPoint>& points, CGeo7PTrans& bodyTrans,
                                      CGeo7PTrans& viewTrans);
  virtual void DrawSectionViewText(CDC* dc, CGeoPoint& a, CGeoPoint& b);
  virtual void CreateDrawingPolys();

  // ---- 31. Control conditions and sides ----
protected:
  virtual bool CalcControlConditionNotMet();

public:
  virtual void CheckErrorCondition();
  virtual CSensorAdjustDlg* GetSlopeAdjustDlg();
  virtual void EndSlopeAdjustDlg();
  virtual CImplement* GetImplement(CPositionSensor* sensor);
  virtual bool IsWithinDesignArea();
  virtual void SetAuto(bool left, bool right);
  virtual bool ElevationAuto();
  virtual std::set<ILightBar*> Update2DLightBars();
  virtual void UpdateLightBars(bool within);
  virtual void TurnOffLightBars();
  virtual void LeftElevationSurvey();
  virtual void RightElevationSurvey();
  virtual void SlopeSurvey();
  virtual bool SlopeOnLeft();
  virtual bool SlopeOnRight();
  virtual bool Slope3DOnLeft();
  virtual bool Slope3DOnRight();
  virtual bool Slope2DOnLeft();
  virtual bool Slope2DOnRight();
  virtual bool Elevation2DOnLeft();
  virtual bool Elevation2DOnRight();
  virtual bool Elevation3DOnLeft();
  virtual bool Elevation3DOnRight();
  virtual bool Has3DSlope();
  virtual bool ComboSwapSides();

  // ---- 32. Remaining ----
  virtual bool ThicknessIsDepth();
  virtual int GetDualCalibrateSubMenus(int firstId, MenuTree& menu);
  virtual bool CanDisplayDistanceToTransmitter();
  virtual bool ShowDualCalibrations();
  virtual void Send3DStatusToSlopeButton();
  virtual void Send3DStatusTo2DElevationButtons();
  virtual CGeo7PTrans& AttitudeReferenceFrame();

protected:
  virtual bool BodyHeading(double& heading);

public:
  virtual bool AllowSlopeButton();
  virtual double CalculateBladeAngle(double angle);
  virtual DWORD* GetContextMenuFlags(ContextSource source);
  virtual double ThicknessPercentage();
  virtual double SensorLagFactor();
  virtual double AverageDesignElevation(C2DElevationSensor* sensor, CGeoPoint& point);

protected:
  virtual double ImplementSlope(CGeoPoint& from, CGeoPoint& to);

public:
  virtual bool CanDoLightBars();

  // ---- Non-virtual interface ----
  CString Name() const { return m_name; }
  void ChangeName(CString name) { m_name = name; }
  bool IsVirtualMachine() const { return m_isVirtual; }
  // SaveXML then writes nothing.
  void DontSaveXML() { m_dontSaveXML = true; }
  // Sets m_machineFilePath to `path`, then SaveXML(reapply).
  bool SaveXML(const CString& path, bool reapply);
  // The name of the first machine in the machine file at `path`.
  static bool GetNameFromFile(CString path, CString& name);

  // While set, position and 2D passes only keep the heading, the site record and the texts up
  // to date.
  void InhibitControlLoop(bool inhibit);
  bool ControlLoopInhibited() const { return m_controlLoopInhibited.load(); }
  bool ProjectChangedAfterRequest() { return m_projectChangedRequest.exchange(false); }
  bool ViewLayoutChangedAfterRequest() { return m_viewLayoutChangedRequest.exchange(false); }

  // Event thread and windows. An added event resets itself: each signal wakes one pass.
  void AddEvent(HANDLE event);
  void GetEvents(std::vector<HANDLE>& out);
  // Stops the event thread (saving first when asked); nothing without a thread. False when
  // there was no thread to stop.
  bool ShutDownEventThread(bool saveFirst);
  bool EventThreadRunning() const { return m_eventThread.load() != nullptr; }
  void Attach(CWnd* window);
  void Detach(CWnd* window);
  void NotifyAll(UINT message, WPARAM wParam, LPARAM lParam);
  HANDLE PositionEvent() const { return m_positionEvent; }
  HANDLE Change2DEvent() const { return m_2DChangeEvent; }
  HANDLE SwitchEvent() const { return m_switchEvent; }
  // The waits and the clock of the event thread and the switch handling (null: the system's).
  // The timing is set while no event thread runs (before OpenComms or after the shutdown).
  void SetEventTiming(const MachineEventTiming& timing);
  const MachineEventTiming& EventTiming() const { return m_timing; }
  void SetEventClock(const CSensorClock* clock);

  // Accessors of members.
  void SetSimulatorPlaybackFile(const CString& file, DWORD a, DWORD b, DWORD c, DWORD d);
  void SetPlaybackfile(const CString& file);
  int ActivePresetSetPoint() const { return m_activePresetSetPoint; }
  CGeo7PTrans& Body() { return m_bodyTrans; }
  // The arm frames of a machine with an articulated arm (see m_componentFrames and
  // m_attachmentFrame); the event thread writes them in its passes.
  std::vector<CGeo7PTrans>& SegmentFrames() { return m_componentFrames; }
  CGeo7PTrans& AttachmentFrame() { return m_attachmentFrame; }
  ULONGLONG GetTimeOfSurfaceTransition() const { return m_timeOfSurfaceTransition; }
  ULONGLONG GetTimeOfTargetPtTransition() const { return m_timeOfTargetPtTransition; }
  CAutoTopoSurvey* GetAutoTopoSurvey() { return m_autoTopoSurvey; }
  double SteeringSetPointOffset() const { return m_steeringSetPointOffset; }
  double SteeringExtents() const { return m_steeringExtents; }
  double SteeringZone1() const { return m_steeringZone1; }
  double SteeringZone2() const { return m_steeringZone2; }
  WORD SteeringFlags() const { return m_steeringFlags; }
  double LeftGradeLateralOffset() const { return m_leftGradeLateralOffset; }
  double RightGradeLateralOffset() const { return m_rightGradeLateralOffset; }
  double GradeIndicatorExtents() const { return m_gradeIndicatorExtents; }
  double GradeIndicatorDeadband() const { return m_gradeIndicatorDeadband; }
  bool GradeIndicatorInverted() const { return m_gradeIndicatorInverted; }
  int GradeIndicatorArrowStyle() const { return m_gradeIndicatorArrowStyle; }
  double GradeSetPointIncrement() const { return m_gradeSetPointIncrement; }
  bool GradeSetPointArrowsLeftEnabled() const { return m_gradeSetPointArrowsLeftEnabled; }
  bool GradeSetPointArrowsRightEnabled() const { return m_gradeSetPointArrowsRightEnabled; }
  bool SteeringSetPointArrowsEnabled() const { return m_steeringSetPointArrowsEnabled; }
  double SteeringSetPointIncrement() const { return m_steeringSetPointIncrement; }
  // Light bars and the grade and steering indicators (MachineLightBars.cpp): each setter stores
  // its value and saves the machine file (with reapply) when the value changed; the lateral
  // offsets are refused by a single-point implement and otherwise saved on every call.
  void SetLeftGradeLateralOffset(double offset);
  void SetRightGradeLateralOffset(double offset);
  void SetGradeIndicatorExtents(double extents);
  void SetGradeIndicatorDeadband(double deadband);
  void SetGradeIndicatorInverted(bool inverted);
  void SetGradeIndicatorArrowStyle(bool arrows);
  void SetGradeSetPointIncrement(double increment);
  void EnableGradeSetPointArrowsLeft(bool enable);
  void EnableGradeSetPointArrowsRight(bool enable);
  void EnableSteeringSetPointArrows(bool enable);
  void SetSteeringSetPointIncrement(double increment);
  void SetSteeringSetPointOffset(double offset);
  void SetSteeringExtents(double extents);
  void SetSteeringZone1(double zone);
  void SetSteeringZone2(double zone);
  void SetSteeringFlags(WORD flags);

protected:
  // The light bars' brightness follows the machine's; the base has none to set.
  void SetLightBarBrightness();
  // One side's elevation bump, elevation survey and knob turn (MachineSetPoints.cpp): the left
  // and right operations differ only in which sensors and combinations a side has.
  void SideElevationSetpointBump(bool right, int steps);
  void SideElevationSurvey(bool right);
  void SideKnob(bool right, double delta);

public:
  bool In2DMode() const { return m_in2DMode.load(); }
  bool DisplaySurfaceIn2D() const { return m_displaySurfaceIn2D.load(); }
  void SetDisplaySurfaceIn2D(bool on) { m_displaySurfaceIn2D.store(on); }
  bool Is3DSensorActive() const { return m_3DSensorActive.load(); }
  bool MachineLoggingEnabled() const { return m_positionLog != nullptr; }
  bool IsReversing() const { return m_reversing; }
  // Overwrites the machine's last position (a virtual machine's simulation step stores the
  // position its wrapped machine's sensor reports).
  void StorePosition(const CGeoPoint& position);
  void SetDirection(bool reversing) { m_reversing = reversing; }
  CGeoLine& PrimaryNavTargetDeltas() { return m_primaryNavTargetDeltas; }
  CGeoLine& SecondaryNavTargetDeltas() { return m_secondaryNavTargetDeltas; }
  const CString& SensorInput() const { return m_sensorInput; }
  const CString& ControlSystemName() const { return m_controlSystemName; }
  SensorMountPoint CurrentMountPoint() const { return m_currentMountPoint; }
  const CString& MachineFilePath() const { return m_machineFilePath; }
  // Every controller interface, the ASCII output first.
  const std::vector<CControlInterface*>& ControlInterfaces() const { return m_controlInterfaces; }
  const std::vector<CPositionSensor*>& PositionSensors() const { return m_positionSensors; }

  // Design surfaces, automatic design transitions and avoidance areas (MachineTransitions.cpp,
  // MachineAvoidance.cpp).
  // Stop the transition worker, set or clear the switching flag, start the worker again.
  void EnableDesignSurfaceSwitching(bool enable);
  void EnableDesignTargetPtSwitching(bool enable);
  bool AutoDesignSurfaceSwitchingEnabled();
  bool AutoDesignTargetPtSwitchingEnabled();
  // The surface or hole last proposed (null when none), read after 0x802E or 0x802F.
  CGeoSurface* GetTransitionSurface();
  CDrillHole* GetTransitionTargetPt();
  // True when the command line holds `option` as one whole argument, regardless of case.
  static bool CommandLineHasOption(const wchar_t* commandLine, const wchar_t* option);
  // The waits of the two workers (the system's by default).
  void SetGuidanceWorkerTiming(const GuidanceWorkerTiming& timing);
  bool DesignTransitionThreadRunning() { return m_designTransitionWorker.Running(); }
  bool AvoidanceThreadRunning() { return m_avoidanceWorker.Running(); }
  unsigned long DesignTransitionChecksRun() const { return m_designTransitionWorker.Checks(); }
  unsigned long AvoidanceChecksRun() const { return m_avoidanceWorker.Checks(); }

protected:
  // The prototype constructor: the same members and null objects over an empty machine file,
  // no ASCII output, no header read and no events for a thread to wait on.
  CMachine();

  // The two passes, run on the event thread.
  void PositionChangeEventOccurred();
  void Change2DEventOccurred();
  // Replaces the 2D sensors whose controller now hands out other sensor objects.
  void Hotswap2DSensors(C2DElevationControlInterface* controller);
  // Sets the mode flags that decide which pass a wake-up runs (the UI thread's setters).
  void Set2DMode(bool in2D, bool sensor3DActive);
  void SetSimulatorActive(bool active) { m_simulatorActive.store(active); }
  void SetFastEventTimeout(bool fast) { m_fastEventTimeout.store(fast); }
  void SetSensorAdjustOpen(bool open) { m_sensorAdjustOpen.store(open); }
  bool OffsetChangePending() const { return m_offsetChangePending.load(); }
  void SetOffsetChangePending(bool pending) { m_offsetChangePending.store(pending); }
  // The set-point offset change the momentary right switch asks for (MachineSetPoints.cpp):
  // true steps to the next of the three presets, false applies the active one again.
  virtual void OffsetChange(bool apply);
  DWORD Now() const;
  // ShutDownEventThread has asked the thread to stop.
  bool StopRequested() const { return m_stopRequested.load(); }

  // The design-transition and avoidance workers (MachineTransitions.cpp, MachineAvoidance.cpp);
  // JavaNow is the machine clock's milliseconds since 1970.
  void StartDesignTransitionThread();
  void StopDesignTransitionThread();
  void StartAvoidanceThread();
  void StopAvoidanceThread();
  ULONGLONG JavaNow() const;

  // ---- Identity and files ----
  CString m_name;
  CString m_machineFilePath;
  bool m_isVirtual = false;
  bool m_dontSaveXML = false;
  CString m_controlSystemName;
  SensorMountPoint m_currentMountPoint{};
  CString m_positionInput;
  CString m_controlInterfaceName;
  CString m_sensorInput;

  // ---- Body, pose and geometry ----
  CGeo7PTrans m_bodyTrans;
  // The segment frames of a machine with an articulated arm (boom, secondary boom, stick, ...):
  // each segment's rotation from its pivot. The ASCII output reports them as the arm attitude;
  // empty on a machine without an arm.
  std::vector<CGeo7PTrans> m_componentFrames;
  // The rotation of the tool at the end of an arm (the identity on a machine without one).
  CGeo7PTrans m_attachmentFrame;
  CGeo7PTrans m_implementTrans;
  CGeoLine m_primaryNavTargetDeltas;
  CGeoLine m_secondaryNavTargetDeltas;
  CGeoPoint m_lastPosition; // under m_positionLock
  CPathCalc m_path;
  double m_heading = GEO_UNSET; // under m_positionLock
  double m_twinBaselineAngle = 1.5707963267948966;
  double m_mainSlope = 0.0;
  double m_crossSlope = 0.0;
  bool m_reversing = false;
  geo_nee m_origin{};
  double m_bodyLength = 5.0;
  double m_bodyWidth = 2.5;
  double m_bodyHeight = 3.0;
  double m_station = 0.0;
  double m_bodyCrossTrack = GEO_UNSET;
  double m_frontCrossTrack = GEO_UNSET;
  double m_rearCrossTrack = GEO_UNSET;
  // Pose and cut/fill: the raw body slopes last handed to the implement (it keeps no reader of
  // them), and where along the blade each side's 3D cut/fill is taken (2e-308: the implement's
  // own deviation, 0: the edge's distance to the surface, else this slope distance inwards).
  double m_implementRawBodyCrossSlope = GEO_UNSET;
  double m_implementRawBodyMainSlope = GEO_UNSET;
  double m_leftCutFillOffset = GEO_UNSET;
  double m_rightCutFillOffset = GEO_UNSET;
  double m_leftDesignXSlope = GEO_UNSET;
  double m_rightDesignXSlope = GEO_UNSET;
  std::unique_ptr<CNavigationData> m_navigationDataFront;
  std::unique_ptr<CNavigationData> m_navigationDataRear;
  double m_averageSpeed = 0.0;
  double m_lastDeltaPos = 0.0;
  double m_speedRing[10] = {};
  double m_deltaPosRing[10] = {};
  CMachineDrawing* m_drawings[2] = {nullptr, nullptr};
  COLORREF m_bodyColor = 45040;
  COLORREF m_propulsionColor = 5263440;
  DWORD m_renderFlags = 0;

  // ---- Machine drawing (MachineDrawingOps.cpp): frame-to-window helpers, the outlines, the
  // plan view's station-path switch and the scratch points of DrawPlanViewPolygon ----
public:
  // A machine-frame point through the body frame: x = truncated easting, y = truncated northing.
  void WorldToWindow(const geo_nee& point, POINT& window);
  // The same with x = truncated elevation, y = truncated northing (profile views).
  void ProfileWorldToWindow(const geo_nee& point, POINT& window);
  // Twelve points, every 30 degrees, of the circle of `radius` about (north, elevation) in the
  // vertical plane at `east`, from the bottom towards larger northing; replaces `points`.
  void CreateProfileViewCircle(double north, double elevation, double radius, std::vector<CGeoPoint>& points,
                               double east);
  // The machine's two outline drawings (index 0 or 1; null otherwise).
  CMachineDrawing* Drawing(int index) { return index == 0 || index == 1 ? m_drawings[index] : nullptr; }
  void SetShowTotalStationPath(bool show) { m_showTotalStationPath = show; }
  bool ShowTotalStationPath() const { return m_showTotalStationPath; }

protected:
  // The placeholder outline of a machine without a picture of its own: a red square of 10 m
  // with a white outline in the first drawing, its yellow-green outline in the second.
  void SetPlaceholderOutline();
  bool m_showTotalStationPath = false;

private:
  // The point the profile and section views follow: the implement's mid edge moved by the
  // elevation control offset, or the primary sensor's position.
  void DrawingViewPoint(CGeoPoint& point);

protected:

  // ---- Components ----
  CImplement* m_implement = nullptr;
  CSlopeSensor* m_bodyCrossSlopeSensor = nullptr;
  CSlopeSensor* m_bodyMainSlopeSensor = nullptr;
  CPropulsion* m_propulsion = nullptr;
  CPositionSensor* m_primarySensor = nullptr;
  CPositionSensor* m_secondarySensor = nullptr;
  CHeadingSensor* m_headingSensor = nullptr;
  CSwitchControlInterface* m_switchStates = nullptr;
  CNoImplement* m_noImplement = nullptr;
  CNoSlopeSensor* m_noCrossSlopeSensor = nullptr;
  CNoSlopeSensor* m_noMainSlopeSensor = nullptr;
  CNoPropulsion* m_noPropulsion = nullptr;
  CNoPositionSensor* m_noPositionSensor = nullptr;
  CAsciiIO* m_asciiIO = nullptr;
  CReverseSwitch* m_reverseSwitch = nullptr;
  std::vector<CControlInterface*> m_controlInterfaces;
  std::vector<CPositionSensor*> m_positionSensors;
  std::vector<C2DElevationSensor*> m_2DElevationSensors;
  // Components the machine owns, filled by machine classes; the destructor deletes each.
  std::vector<std::unique_ptr<CMachineComponent>> m_ownedComponents;
  std::map<CString, CGeoPoint> m_bodyPOIs;
  std::vector<LightBarEntry> m_lightBars; // under m_lightBarLock
  CSensorButtonList* m_sensorButtonList = nullptr;
  CAutoTopoSurvey* m_autoTopoSurvey = nullptr;
  CMachinePositionLog* m_positionLog = nullptr;
  AsBuiltUpdateParameters* m_asBuiltParameters = nullptr; // under m_asBuiltLock
  XMLDesignTransitions* m_transitionSettings = nullptr;   // under m_asBuiltLock

  // ---- Points of interest, sensor combination, texts ----
  CString m_poiName[4];
  CString m_poiImplement[4];
  unsigned m_currentCombination = 0;
  unsigned m_defaultCombination = 0;
  std::atomic<bool> m_in2DMode{false};
  std::atomic<bool> m_displaySurfaceIn2D{true};
  std::atomic<bool> m_3DSensorActive{true};
  std::atomic<bool> m_sensorAdjustOpen{false};
  int m_activePresetSetPoint = 0;
  PresetSetPoint m_presetSetPoints[3];
  // ---- Sensor buttons (MachineSensorButtons.cpp): whether the combinations are populated, the
  // owner that deletes m_sensorButtonList with the machine, and the projection side ----
  bool m_buttonsPopulated = false;
  struct SensorButtonListOwner {
    CSensorButtonList** list;
    ~SensorButtonListOwner();
  };
  SensorButtonListOwner m_sensorButtonListOwner{&m_sensorButtonList};
  // The primary sensor's IsLocalizationRequiredAndNotAvailable().
  bool ProjectFromRight();
  DWORD m_contextMenuFlags[10] = {};
  CString m_machineTexts[36];
  int m_menuIds[8] = {};
  // ---- Menus and shortcuts (MachineMenus.cpp, MachineShortcuts.cpp): the command ids the base
  // gave its own items in the menu built last (0 when the item is absent), the text area of the
  // last context menu and the shortcut button taken for audible guidance ----
  int m_alignmentCalibrateId = 0;  // "Alignment" of the calibrate submenu
  int m_controlMenuEndBaseId = 0;  // first id of the control menu's end; "3D/2D control..." is this + 2
  int m_positionCheckId = 0;       // "Position check..."; the firmware item is this + 100
  int m_contextBaseId = 0;         // first id of the context menu; its items have fixed offsets
  int m_steerIndicationId = 0;     // "Steer indication..."
  int m_surfaceControlId = 0;      // "Surface control..."
  int m_lightBarsId = 0;           // "Lightbars..."
  ContextSource m_contextSource{}; // source of the last context menu
  VU21BitmapButton* m_audibleGuidanceButton = nullptr;
  // Forgets the calibrate, control-end, position-check and context ids of the menu built before.
  void ForgetMenuIds();
  // The position sensors take part in the menus: not in 2D mode without thickness control.
  bool SensorsInMenus();
  // The "Operator name" text has a source (a connected machine-side site client).
  bool OperatorNameAvailable();

  // ---- Guidance settings ----
  double m_steeringSetPointOffset = 0.0;
  double m_steeringExtents = 3.0;
  double m_steeringZone1 = 1.0;
  double m_steeringZone2 = 2.0;
  WORD m_steeringFlags = 1;
  double m_leftGradeLateralOffset = GEO_UNSET;
  double m_rightGradeLateralOffset = GEO_UNSET;
  double m_gradeIndicatorExtents = 0.9144;
  double m_gradeIndicatorDeadband = 0.06096;
  double m_gradeSetPointIncrement = 0.01524;
  bool m_gradeIndicatorInverted = false;
  int m_gradeIndicatorArrowStyle = 0;
  bool m_gradeSetPointArrowsLeftEnabled = false;
  bool m_gradeSetPointArrowsRightEnabled = false;
  bool m_steeringSetPointArrowsEnabled = false;
  double m_steeringSetPointIncrement = 0.01;

  // ---- Flags and requests ----
  std::atomic<bool> m_offsetChangePending{false};
  std::atomic<bool> m_controlLoopInhibited{false}; // written under m_machineLock
  std::atomic<bool> m_projectChangedRequest{false};
  std::atomic<bool> m_viewLayoutChangedRequest{false};
  std::atomic<bool> m_simulatorActive{false};
  CString m_simulatorPlaybackFile;
  DWORD m_simulatorPlaybackParameters[4] = {};
  CString m_positionLogPlaybackFile;
  bool m_asBuiltSurfaceUpdatesActive = false;
  bool m_autoTopoWasRunning = false;
  std::atomic<bool> m_fastEventTimeout{false};
  std::atomic<bool> m_insideAvoidanceArea{false};    // written by the avoidance worker
  std::atomic<ULONGLONG> m_avoidanceEntryTime{0};     // written by the avoidance worker
  std::atomic<ULONGLONG> m_timeOfSurfaceTransition{0};  // written by the transition worker
  std::atomic<ULONGLONG> m_timeOfTargetPtTransition{0}; // written by the transition worker

  // ---- Design transitions and avoidance ----
  // The lists and the pattern change only while the workers are stopped; the proposed surface
  // and hole are read by the UI thread under m_transitionLock; the start points are the worker's.
  std::vector<CGeoSurfaceIterator> m_designSurfaceIterators;
  CGeoSurface* m_transitionSurface = nullptr; // under m_transitionLock
  CGeoPoint m_surfaceTransitionStart;
  CDrillPattern* m_designPattern = nullptr;
  CDrillHole* m_transitionTargetPt = nullptr; // under m_transitionLock
  CGeoPoint m_targetPtTransitionStart;
  std::mutex m_transitionLock;
  CQJ3File* m_avoidanceProject = nullptr;
  std::vector<CGeoSurfaceIterator> m_avoidanceSurfaceIterators;
  // Open avoidance polylines as road centre lines, key polyline * 65536 + layer; the machine owns
  // each iterator and its road.
  std::map<std::uint32_t, CGeoRoadIterator*> m_avoidanceRoads;
  CGuidanceWorker m_designTransitionWorker{"design transition"};
  CGuidanceWorker m_avoidanceWorker{"avoidance"};

  // ---- Event thread, windows and locks ----
  HANDLE m_stopEvent = nullptr;
  HANDLE m_eventsChangedEvent = nullptr;
  HANDLE m_positionEvent = nullptr;
  HANDLE m_2DChangeEvent = nullptr;
  HANDLE m_switchEvent = nullptr;
  std::vector<HANDLE> m_events; // under m_eventsLock
  std::atomic<CWinThread*> m_eventThread{nullptr};
  std::list<HWND> m_attachedWindows; // under m_windowsLock
  std::atomic<DWORD> m_lastPositionEventTick{0};
  std::atomic<DWORD> m_last2DEventTick{0};
  CCriticalSection m_positionLock;
  CCriticalSection m_eventsLock;
  CCriticalSection m_eventProcessingLock;
  CCriticalSection m_lightBarLock;
  CCriticalSection m_switchLock;
  CCriticalSection m_eventThreadLock;
  CCriticalSection m_topoSideLock;
  CCriticalSection m_machineLock;
  std::mutex m_asBuiltLock;
  CCriticalSection m_subscribersLock;
  std::mutex m_windowsLock;
  // Set by ShutDownEventThread; the thread ends at its next wake-up.
  std::atomic<bool> m_stopRequested{false};
  MachineEventTiming m_timing;
  std::atomic<const CSensorClock*> m_clock{nullptr};

  // ---- Site-connectivity and logging state ----
  qelv_vesk::VeskMachinePosition m_lastLoggedRecord{};
  ULONGLONG m_lastSentTime = 0;
  double m_tarvelloDistance = -1.0;
  int m_tarvelloInterval = -1;
  double m_veskLogDistance = 1.0;
  DWORD m_veskLogInterval = 10000;
  int m_topoSideCount = 0; // under m_topoSideLock
  std::vector<VeskMachinePositionSubscriber*> m_positionSubscribers; // under m_subscribersLock

  // ---- Site record, position subscribers, as-built settings and position log output
  // (MachineSiteRecord.cpp, MachinePositionLog.cpp) ----
public:
  // Subscribers receive every record the machine sends, in the order they were added; the
  // machine never deletes them. A subscriber added twice is held once.
  void AddVeskMachinePositionSubscriber(VeskMachinePositionSubscriber* subscriber);
  void RemoveVeskMachinePositionSubscriber(VeskMachinePositionSubscriber* subscriber);
  // The points of interest of the two records lie more than the log distance apart.
  bool CheckVeskLogging_Distance(const qelv_vesk::VeskMachinePosition& current,
                                 const qelv_vesk::VeskMachinePosition& last);
  // The log interval has passed since the last record sent.
  bool CheckVeskLogging_Time(const qelv_vesk::VeskMachinePosition& current, const qelv_vesk::VeskMachinePosition& last);
  // Metres per second over the last ten speed samples; 0 before the first.
  double GetAverageSpeed();
  // The east, north and elevation differences of the last speed sample.
  geo_nee GetLastDeltaPos();
  // Copies of the machine's as-built configurations and selected name (under m_asBuiltLock).
  void GetAsBuiltUpdateParameters(AsBuiltUpdateParameters& out);
  void SetAsBuiltUpdateParameters(const AsBuiltUpdateParameters& in);
  // Opens (true) or closes the position log; true when closing or when a log is open. The log
  // records into "\Logs" under the data root, one position per 100 ms at most, in files of the
  // default sizes.
  bool EnableMachineLogging(bool enable);
  // Writes one record to the open position log; nothing without a log.
  void DoMachineLogging();
  // The position-log record of the machine's state now, as DoMachineLogging writes it.
  void BuildMachineLogRecord(mblog_Position& record);

protected:
  // The speed history of the site records, under m_speedHistoryLock: the last differences, the
  // previous position (once one is known) and the next slot of the rings (m_deltaPosRing holds
  // the distances, m_speedRing the durations in seconds; m_lastDeltaPos the last distance).
  geo_nee m_lastDeltaPosition{};
  geo_nee m_previousVeskPosition{};
  bool m_previousVeskPositionKnown = false;
  int m_speedRingIndex = 0;
  std::mutex m_speedHistoryLock;

private:
  struct SideHold {
    DWORD start = 0;
    bool timing = false;
    bool done = false;
  };
  // State of the switch handling, under m_switchLock (per machine).
  struct SwitchState {
    DWORD lastHandled = 0;
    bool handledOnce = false;
    SideHold survey[2];
    SideHold momentaryLeft;
    DWORD momentaryRightStart = 0;
    bool momentaryRightArmed = true;
    bool momentaryRightOn = false;
  };

  void CreateOwnedObjects(CXMLMachineFile& file, bool withAsciiOutput);
  void CreateEvents();
  // Frees what the machine owns (the destructor, and a constructor that failed part-way).
  void ReleaseOwnedObjects();
  void ReadLegacyControlType(CXMLMachineFile& file);
  static UINT EventThreadProc(void* machine);
  void RunEventThread();
  void ReconnectCheck(std::atomic<int>& counter, bool askRetry);
  void SurveySide(int side, bool slope);
  void BodySlopesToImplement();
  void MomentaryLeftAction();
  // Called on every position pass: wake the workers on every tenth / third pass of all machines.
  void TriggerDesignTransitionCalculation();
  void TriggerAvoidanceCalculation();
  void ReleaseAvoidanceData();
  // One avoidance check's outcome: true when the machine is inside an avoidance area.
  bool AvoidanceHit();
  // A copy of the transition settings, and one flag set or cleared, under m_asBuiltLock.
  XMLDesignTransitions TransitionSettings();
  void SetTransitionFlag(DWORD flag, bool on);

  SwitchState m_switchState;
  std::atomic<int> m_positionPassCount{0};
  std::atomic<int> m_2DPassCount{0};
};

