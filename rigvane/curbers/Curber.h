// CCurber: the curb-and-gutter machine. Its implement is a curb mold; a hydraulic leg carries the
// body; three or four steerable tracks move it. The machine file chooses the position sensors
// (GNSS receivers, laser-augmented receivers, a control-box total station or a set of long-link
// stations), the tracks (the propulsion record's identifier) and one machine controller (the
// header's control type). Which parts exist is decided once, by the constructor; reading the file
// back re-selects only the active stations, the current mold and the values.
//
// Ownership: the curber owns every sensor, the tracks, the mold, the leg and the controller it
// makes and deletes them in its destructor, after the event thread has stopped (the machine base
// keeps only pointers to them in its lists).
//
// Threads: the UI thread constructs, reads, writes and destroys; the machine's event thread runs
// the station marks, heading, control data and steering. The track outlines and their angles are
// shared with the drawing code and guarded by the drawing lock.
#pragma once

#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class C3Track;
class C4Track;
class CCalibrateDualMachineDlg;
class CCurberDiagnosticsDlg;
class CImplementCalibrateWizard;
class CLPSHandoverLRBtDlg;
class CPropertyPage;
class CCurberMoldDlg;
class CCurberMoldsEditDlg;
class CGNSSRadioDlg;
class CGPSCommsDlg;
class CGPSImplementDlg;
class CGPSPrecisionsDlg;
class CLPSCommsDlg;
class CPaverTrackDlg;
class CSorvikReceiverDlg;
class CGPS;
class CHydraulicLeg;
class CImplementControlInterface;
class CMold;
class CpzGPS;
class CSteeringControlInterface;
class CTotalStation;
class CPositionSensorSimulator;
struct GPSSimulatorSeams;
struct TervascSimulatorSeams;
namespace mc {
class CLPS;
}

class CCurber : public CMachine {
public:
  static CString StaticIdentifier() { return L"Curber"; }
  static constexpr UINT kStringId = 13306;
  static constexpr UINT kMenuIconId = 13337;
  // The sensor-button combination "Elevation : Elevation (3D)".
  static constexpr unsigned kElevationCombination = 13007;
  // A spare station's coming online or going offline is reported for this long.
  static constexpr DWORD kStationReportMs = 2000;
  static constexpr UINT kNowOnlineText = 14002;
  static constexpr UINT kNowOfflineText = 14003;
  // The position input of the long-link station layout.
  static constexpr const wchar_t* kLongLinkInput = L"DOSTREL-SLR4";
  // The sensors must stand further apart than this for a heading (m).
  static constexpr double kMinimumSensorDistance = 0.01;
  // Station samples closer than this give no speed (ms).
  static constexpr DWORD kSampleIntervalMs = 90;
  // Below this the machine stands (m/s).
  static constexpr double kStandingSpeed = 0.01;

  CCurber(const CString& name, CXMLMachineFile& file);
  ~CCurber() override;

  // ---- Identity and capability answers ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool CanUseLPSAndGPS() override { return true; }
  bool CanUsepzGPSAndGPS() override { return true; }
  bool UsesSoftwand() override { return true; }
  bool SinglePointImplement() override { return true; }
  bool CanDoSteeringSetpoints() override { return true; }
  bool ShowTSInPlan() override { return false; }
  bool SensorCurberMountOK(const CString&) override { return true; }
  bool SensorMoldOK(const CString&) override { return false; }
  bool ExtendRoadBeyondExtents() override { return m_ExtendRoadBeyondExtents; }
  double HorizontalOffset() override;
  bool AllowPrismSearch() override;
  UINT GetSurveyMenuFlags() override;
  // ---- Setup pages (CurberPages.cpp) ----
  // A new options page with the controllers, configurations, position inputs and auxiliary
  // system of the curber (owned by the caller).
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  // The track page, the mold and body receiver pages with their own pages, and the mold page, as
  // the sensor type, the mount point and the options page's configuration ask; the wizard owns
  // every page listed, and pages made but not listed are deleted.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  // ---- Simulation (CurberSimulator.cpp) ----
  // The real position sensors close and go; simulators built from the machine's own records take
  // their places (a mold and a body receiver, or a set of long-link stations).
  bool StartSimulator() override;
  // The clocks and draws the receiver and long-link simulators use (tests set them).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  void SetStationSimulatorSeams(const TervascSimulatorSeams& seams);

  // ---- Persistence ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Parts ----
  // The steering road is also the stationing road of the tracks.
  void SetSteeringSurface(CGeoRoad* road, bool extend) override;
  // The leg for a sensor mounted on it ("Body"), the mold otherwise.
  CImplement* GetImplement(CPositionSensor* sensor) override;
  // The dialog gives each sensor's results as ahead, right, above; the offsets take above, ahead,
  // right.
  void DualCalibrationComplete(CCalibrateDualMachineDlg* dialog);
  using CMachine::DualCalibrationComplete;

  // ---- Configuration, stations and molds (CurberConfiguration.cpp) ----
  bool OpenComms() override;
  void SwapActivePositionSensors() override;
  // Every long-link station in name order with the long-link input, else the front station.
  bool CollectTotalStations(std::vector<CTotalStation*>& stations);
  // View 6 begins with five entries of the machine text; the base's texts follow.
  void GetMachineText(std::vector<CString*>& out, ContextSource source) override;

  // ---- Cab menus (CurberMenus.cpp) ----
  // The "Mold" submenu (the molds, "Add/Edit..." and the two stand-still switches); the next id
  // is one past the largest the submenu holds.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // "LPS Handover..." on a long-link curber with two stations ("Dual Curber").
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  int GetDualCalibrateSubMenus(int firstId, MenuTree& menu) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  // The dialogs the last commands opened (null when none is open).
  CCurberMoldsEditDlg* MoldsEditDialog() const;
  CLPSHandoverLRBtDlg* HandoverDialog() const;
  CImplementCalibrateWizard* CalibrationWizard() const;
  // The wizard's pages, in their order (empty without a wizard).
  std::vector<CPropertyPage*> CalibrationPages() const;
  int ControlMenuBase() const { return m_ControlMenuBase; }
  int HandoverMenuID() const { return m_HandoverMenuID; }
  int DualCalibrateMenuBase() const { return m_DualCalibrateMenuBase; }
  int AddEditMenuID() const { return m_AddEditMenuID; }

  // ---- Diagnostics (CurberDiagnosticsDlg.cpp) ----
  // The curber's tab replaces one made before; EndDiagnostics lets it go and saves the machine.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  CCurberDiagnosticsDlg* DiagnosticsPage() const { return m_DiagnosticsDlg.get(); }

  // ---- Event thread (CurberControl.cpp) ----
  // The machine's slopes, then the stations' online and offline marks and the status of mold and
  // leg.
  void CalcMainCrossSlope(CGeoPoint& point) override;
  // The heading from the line between the two sensors less the sensor baseline, and whether the
  // machine runs against its direction of travel; the argument goes to the path as the base's.
  void CalcHeading(double minimumMove) override;
  // The mold's control data, the travel speed and the stop decisions, then the mold sends.
  bool CalcControlData() override;
  // The body side (the curber's own event only): the leg follows the secondary sensor and the
  // design under the mold.
  void EventOccurred(HANDLE event) override;
  // The curb mold has one cut/fill for both sides.
  double LeftCutFill() override;
  double RightCutFill() override;

  // ---- Drawing (CurberDrawing.cpp) ----
  // Plan: the transmitters, the spare stations' message, the tracks, the mold outline, the
  // propulsion's steering points and the two sensors' crosses, under the drawing lock.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  // Section: a marker at the mold with the design cross slope beside it.
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The initial track outlines (no leg turned), under the drawing lock.
  void CreateDrawingPolys() override;

  // ---- Steering (CurberSteering.cpp) ----
  // With both sensors valid: the machine's steering, the procedure of the control type, the
  // stationing and control point; the tracks send their control data in every case.
  void CalcSteering(CGeoPoint& point) override;

  // ---- Added operations, in their slot order ----
  virtual double BodyMainSlope();
  virtual double BodyCrossSlope();
  virtual double GetDesignMainSlope();
  virtual double GetDesignCrossSlope();
  virtual CPropulsion* GetPropulsion();
  virtual double GetCurrentRadius() { return m_CurrentRadius; }
  virtual double GetFrontElevation();
  virtual double GetRearElevation();
  virtual void SetElevation0WhenVelocity0(bool on) { m_Elevation0WhenVelocity0 = on; }
  virtual bool Elevation0WhenVelocity0() { return m_Elevation0WhenVelocity0; }
  virtual void SetSteering0WhenVelocity0(bool on) { m_Steering0WhenVelocity0 = on; }
  virtual bool Steering0WhenVelocity0() { return m_Steering0WhenVelocity0; }
  // True when the name is a stored mold: it becomes current and its dimensions go to the mold,
  // the leg and the tracks; otherwise the mold gets neutral dimensions and false comes back.
  virtual bool SetCurrentMold(const CString& name);
  virtual void CalcHeading2(double time);
  virtual void CalcSteering3Track(CGeoPoint& point);
  virtual void CalcSteering4Track(CGeoPoint& point);
  virtual void CalcSteeringMillerFormless(CGeoPoint& point);
  virtual void CalcSteeringWirtgenSP();
  virtual void CalcExtraSteeringGPlus();

protected:
  // Spare stations that came online or went offline less than kStationReportMs ago; empty when
  // there is nothing to report.
  virtual CString GetErrorMessage();
  virtual CGeoPoint RightControlOffset();
  virtual void UpdateTrackConfigurationData();
  virtual void SetupMachineConfiguration();
  void PopulateSensorButtonList() override;
  // The stored molds (ids base + 2 on), then "Add/Edit..."; the molds' count plus base plus 1.
  int AddMoldSubmenus(MenuTree& parent, int base);
  void SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans);
  // Each simulator the start makes, with the event it wakes, its offset point and the simulators
  // it moves with (a hook for tests; nothing by default).
  virtual void SimulatorMade(CPositionSensor* /*sensor*/, HANDLE /*event*/, const CGeoPoint& /*point*/,
                             const std::vector<CPositionSensorSimulator*>& /*group*/)
  {
  }

public:
  // ---- Read-only views (pages, drawing, tests) ----
  CMold* Mold() const { return m_Mold; }
  CHydraulicLeg* Leg() const { return m_Leg; }
  C3Track* ThreeTrack() const { return m_ThreeTrack; }
  C4Track* FourTrack() const { return m_FourTrack; }
  bool HasFourTracks() const { return m_HasFourTracks; }
  CSteeringControlInterface* SteeringInterface() const { return m_SteeringInterface; }
  CImplementControlInterface* Controller() const { return m_Controller; }
  CpzGPS* MoldpzGPS() const { return m_MoldpzGPS; }
  CpzGPS* BodypzGPS() const { return m_BodypzGPS; }
  CGPS* ImplementGPS() const { return m_ImplementGPS; }
  CGPS* BodyGPS() const { return m_BodyGPS; }
  // The body-side sensor of the machine (the base's secondary position sensor).
  CPositionSensor* SecondaryPositionSensor() const { return m_secondarySensor; }
  CTotalStation* FrontStation() const { return m_FrontStation; }
  mc::CLPS* RearStation() const { return m_RearStation; }
  const std::map<CString, mc::CLPS*>& Stations() const { return m_Stations; }
  bool IsStandby(const CPositionSensor* sensor) const { return m_StandbyStations.count(sensor) > 0; }
  void SetStandby(CPositionSensor* sensor, bool standby);
  HANDLE CurberEvent() const { return m_CurberEvent; }
  const CString& CurrentMold() const { return m_CurrentMold; }
  const std::map<CString, XMLMold>& Molds() const { return m_Molds; }
  const CString& PrimaryStationName() const { return m_PrimaryStationName; }
  const CString& SecondaryStationName() const { return m_SecondaryStationName; }
  double LeftTransitionRate() const { return m_LeftTransitionRate; }
  double RightTransitionRate() const { return m_RightTransitionRate; }
  const std::vector<XMLTransitionError>& TransitionErrors() const { return m_TransitionErrors; }
  double SensorBaselineAngle() const { return m_twinBaselineAngle; }
  bool SingleSideSteering() const { return m_SingleSideSteering; }
  double CurrentSpeed() const { return m_CurrentSpeed; }
  // Copies of the station marks (the event thread writes them).
  std::map<CString, DWORD> StationOnlineTicks();
  std::map<CString, DWORD> StationOfflineTicks();
  // Copies of the track outlines of a three-track machine (slot 1 front left, 2 rear left, 3 right)
  // and their angles, taken under the drawing lock.
  std::vector<CGeoPoint> TrackPolygon(int slot);
  double TrackAngle(int slot);
  // The station message, for the cab (GetErrorMessage is the machine's own hook).
  CString StationMessage() { return GetErrorMessage(); }

protected:
  // An empty curber for identity and capability questions: no parts, no flags.
  CCurber();
  friend class CMachineFactory;

private:
  void MakeTracks(CXMLMachineFile& file);
  void MakeLongLinkStations(CXMLMachineFile& file);
  void MakeFrontSensors(CXMLMachineFile& file, const CString& recordName, const CString& recordType);
  void MakeBodySensors(CXMLMachineFile& file, const CString& recordType);
  void MakeController(CXMLMachineFile& file);
  void WireController();
  void SendTrackPositions();
  void SelectStations();
  void ReleaseParts();
  // Closes and deletes the real sensors the simulators replace (CurberSimulator.cpp).
  void DeleteRealSensors(bool longLink);
  void StartLongLinkSimulators(CXMLMachineFile& document, CGeoPoint offset,
                               std::vector<CPositionSensorSimulator*>& group);
  void AddToSensorList(CPositionSensor* sensor);
  bool ImplementReceiverOnSerial() const;
  bool IsTotalStationType() const;
  bool IsTotalStationPlusGPS() const;
  bool IsPzGPSPlusGPS() const;
  // The ahead and right offsets of the named leg of whichever track model the machine has.
  bool LegOffset(const wchar_t* leg, double& ahead, double& right) const;
  bool BothSensorsValid();
  // Heading from the two sensors; false (nothing changed) without positions or when they stand
  // too close. `primary` is the primary sensor's position.
  bool HeadingFromSensors(CGeoPoint& primary, bool updatePath, double minimumMove);
  // The receiver the speed comes from (the mold's laser-augmented receiver, else the implement
  // receiver), or null: the speed then comes from the stationing.
  CGPS* SpeedReceiver() const;
  // The body leg's elevation from the mold's main slope (locked, or carried ahead against the
  // design under the speed receiver), sent to the controller and kept as the leg's difference.
  void LegElevationFromMoldSlope(CGPS& receiver);
  // The body position's 3D sensor, receiver-fix and satellite status for the controllers that
  // take it (Gomaco G+, Wirtgen slipform, S-Net), then the body side's elevation frame.
  void Send3DStatus(CGPS& receiver);
  // The mold's primary point moved in the machine frame, in grid coordinates.
  CGeoPoint MoldPointAhead(double northShift, double eastShift);
  // The four-track procedure, or the three-track one on a machine without four tracks.
  void CalcSteeringPlainTracks(CGeoPoint& point);
  // Rebuilds a track outline when its leg angle changed (under the drawing lock).
  void RebuildTrackPolygon(std::vector<CGeoPoint>& polygon, double& cachedAngle, double angle,
                           const CGeoPoint& centre);

  CMold* m_Mold = nullptr;
  CHydraulicLeg* m_Leg = nullptr;
  CImplementControlInterface* m_Controller = nullptr;
  CSteeringControlInterface* m_SteeringInterface = nullptr;
  C3Track* m_ThreeTrack = nullptr;
  C4Track* m_FourTrack = nullptr;
  bool m_HasFourTracks = false;
  bool m_SingleSideSteering = false;
  bool m_ExtendRoadBeyondExtents = true;
  double m_CurrentRadius = 0.0;
  // The cab's menu and diagnostics tab switch them; the event thread's control data reads them.
  std::atomic<bool> m_Elevation0WhenVelocity0{true};
  std::atomic<bool> m_Steering0WhenVelocity0{true};
  CString m_PrimaryStationName;
  CString m_SecondaryStationName;
  // Guards the track outlines and angles between the drawing and the steering code.
  CCriticalSection m_DrawingLock;
  std::vector<CGeoPoint> m_TrackPolygon1, m_TrackPolygon2, m_TrackPolygon3;
  double m_TrackAngle1 = 0.0, m_TrackAngle2 = 0.0, m_TrackAngle3 = 0.0;
  HANDLE m_CurberEvent = nullptr;
  CpzGPS* m_MoldpzGPS = nullptr;
  CpzGPS* m_BodypzGPS = nullptr;
  CGPS* m_ImplementGPS = nullptr;
  CGPS* m_BodyGPS = nullptr;
  // A "Body Right" receiver that the "Body" receiver displaced as the body receiver.
  CGPS* m_DisplacedBodyGPS = nullptr;
  CTotalStation* m_FrontStation = nullptr;
  // The control-box station, when that is the front station (not one of m_Stations).
  CTotalStation* m_ControlBoxStation = nullptr;
  mc::CLPS* m_RearStation = nullptr;
  std::map<CString, mc::CLPS*> m_Stations;
  std::set<const CPositionSensor*> m_StandbyStations;
  // Written on the event thread, read by the cab and the diagnostics: under m_StationMarkLock.
  std::mutex m_StationMarkLock;
  std::map<CString, DWORD> m_StationOnlineTicks;
  std::map<CString, DWORD> m_StationOfflineTicks;
  std::deque<double> m_SampleWindow1, m_SampleWindow2;
  DWORD m_LastSampleTick = 0;
  double m_LastSampleValue = 0.0;
  // The last speed the control data worked out (m/s).
  double m_CurrentSpeed = 0.0;
  double m_LeftTransitionRate = 2.0;
  double m_RightTransitionRate = 2.0;
  std::vector<XMLTransitionError> m_TransitionErrors;
  CString m_CurrentMold;
  std::map<CString, XMLMold> m_Molds;
  CString m_MachineText;
  // The cab menus' ids (0 until the menu that sets them is built) and the mold entries' offsets
  // from the control menu's base.
  int m_ControlMenuBase = 0;
  int m_HandoverMenuID = 0;
  int m_DualCalibrateMenuBase = 0;
  int m_AddEditMenuID = 0;
  std::map<int, CString> m_MoldMenuNames;
  // The dialogs the cab commands open (CurberMenus.cpp), at most one of each kind.
  struct CabDialogs;
  struct CabDialogsDeleter {
    void operator()(CabDialogs* dialogs) const;
  };
  std::unique_ptr<CabDialogs, CabDialogsDeleter> m_cabDialogs;
  void DeleteCalibrationWizard();
  void OpenCalibrationWizard();
  void EndCalibrationWizard(int result);
  void OpenHandover(CWnd* parent);
  void EndHandover(int result);
  struct DiagnosticsDeleter {
    void operator()(CCurberDiagnosticsDlg* tab) const;
  };
  std::unique_ptr<CCurberDiagnosticsDlg, DiagnosticsDeleter> m_DiagnosticsDlg;
  // The pages of the last GetSetupPages (owned by the wizard; null when not listed).
  CPaverTrackDlg* m_TrackPage = nullptr;
  CGPSImplementDlg* m_MoldReceiverPage = nullptr;
  CGPSImplementDlg* m_BodyReceiverPage = nullptr;
  CGPSPrecisionsDlg* m_MoldPrecisionsPage = nullptr;
  CGPSPrecisionsDlg* m_BodyPrecisionsPage = nullptr;
  CGPSCommsDlg* m_MoldCommsPage = nullptr;
  CGPSCommsDlg* m_BodyCommsPage = nullptr;
  CGNSSRadioDlg* m_MoldRadioPage = nullptr;
  CSorvikReceiverDlg* m_MoldSorvikPage = nullptr;
  CSorvikReceiverDlg* m_BodySorvikPage = nullptr;
  CLPSCommsDlg* m_LPSCommsPage = nullptr;
  CCurberMoldDlg* m_MoldPage = nullptr;
  std::shared_ptr<const GPSSimulatorSeams> m_simulatorSeams;
  std::shared_ptr<const TervascSimulatorSeams> m_stationSeams;
};
