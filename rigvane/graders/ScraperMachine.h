// CScraperMachine: a tractor pulling one or two agricultural land-levelling scraper bowls under
// 3D GNSS elevation control through the control box, steered along the lines of a fixed steer
// grid. Each bowl (CAgScraper) has its own receiver over it: "GPS - Front" signals the machine's
// position event, "GPS - Rear" the scraper event; the rear bowl is in use only in dual mode (two
// bowls in the machine file's bowl record). An agricultural machine: the factory lists it only
// in agricultural mode.
//
// Threads: the UI thread constructs, reads and writes the file, builds the pages and draws; the
// event thread runs the front cycle (CalcControlData, CalcSteering) and the rear cycle
// (EventOccurred on the scraper event).
#pragma once

#include "rigvane/machine/Machine.h"

#include <atomic>
#include <memory>

class CAgScraper;
class CGeoRoad;
class CGPS;
class CKordel;
class CWheels;
struct GPSSimulatorSeams;

class CScraperMachine : public CMachine {
public:
  // `live`: the receivers are live-simulation receivers (the live simulator); the plain machine
  // passes false.
  CScraperMachine(const CString& name, CXMLMachineFile& file, bool live = false);
  ~CScraperMachine() override;

  static CString StaticIdentifier() { return L"ScraperMachine"; }
  static constexpr UINT kStringId = 13885; // "Scraper Machine"
  static constexpr const wchar_t* kFrontReceiverName = L"GPS - Front";
  static constexpr const wchar_t* kRearReceiverName = L"GPS - Rear";
  static constexpr const wchar_t* kFrontScraperName = L"Scraper - Front";
  static constexpr const wchar_t* kRearScraperName = L"Scraper - Rear";
  // The control box's valve control mode and options once configured.
  static constexpr DWORD kValveControlMode = 0x5004D;
  static constexpr DWORD kControlBoxOptions = 1;
  // The steer grid's interval, metres (20 ft).
  static constexpr double kSteerGridInterval = 6.096;

  // ---- Virtual operations it adds ----
  // The road goes to the propulsion's steering (not extended).
  virtual void SetSteeringSurface(CGeoRoad* road);
  using CMachine::SetSteeringSurface;
  // The valve control mode, the options and the switch configuration sent to the control box.
  virtual void ConfigValveControlModes();

  // ---- CMachine overrides ----
  bool OpenComms() override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool IsAgMachine() override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  bool SensorLeftAndRightMountOK(const CString& sensor) override;
  bool Allow3DView() override { return false; }
  // Six pages: the scraper system, the front antenna, comms and radio, the rear antenna and comms.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // 13011 the front receiver's button, 13012 the rear's, 13007 both; default 13011, current 13007
  // in dual mode.
  void PopulateSensorButtonList() override;
  // Tyres, tractor and the bowls in use; a bowl the other receiver surveys alone is hollow.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  // Both receivers replaced by simulators, the rear one 3 m south of the front one and carried
  // by it; in single mode the rear one stays out of the sensor list.
  bool StartSimulator() override;
  // The clock and tick of the simulators (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  CPositionSensor* SurveySensor() override { return m_surveySensor.load(); }
  // `which` 0: the front receiver, else the rear; in dual mode the combination follows.
  void SelectSurveySensor(int which, bool single);
  void SelectSurveySensor(int which) override { SelectSurveySensor(which, false); }
  bool DisableValveControls() override;
  bool EnableValveControls() override;
  void SetElevationSurface(CGeoSurface* surface, bool extend) override;
  void SetNEZMode(bool on) override;
  void SetNEZElevation(double elevation);
  void KnobLeft(double delta) override;
  void KnobRight(double delta) override;
  // The primary point of the bowl under the survey receiver.
  bool PrimaryPointOfInterest(CGeoPoint& point, bool grid) override;
  using CMachine::PrimaryPointOfInterest;
  // Only the plan point: the survey bowl's primary point on the grid.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  // Only with a differential front solution: the front receiver's base position.
  bool GetBroadcastBasePosition(geo_llh& llh) override;
  // To the front receiver and, in dual mode, the rear one; true when every call made succeeds.
  bool OverrideBroadcastBasePosition(bool flag, geo_llh& llh) override;
  // The survey receiver observes; the point is lowered by the height of that receiver over its
  // bowl, or carried to the bowl's primary point, as the observation asks.
  bool MakeObservation(SensorObservation& observation) override;
  // Each receiver's button opens that receiver's dialog on the bowl under it; no other button
  // opens one.
  bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent,
                             unsigned dialogId) override;
  // The receiver whose button it was ends its dialog (the rear one also in single mode).
  void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog) override;
  bool CalcControlData() override;
  void CalcSteering(CGeoPoint& point) override;
  void EventOccurred(HANDLE event) override;
  bool CalcControlConditionNotMet() override;

  // ---- Own operations ----
  bool DualScraperMode() const { return m_dualMode; }
  double FrontCutFill();
  double RearCutFill();
  bool FrontAuto();
  bool RearAuto();

  // ---- Read access ----
  CGPS* FrontReceiver() const { return m_frontReceiver; }
  CGPS* RearReceiver() const { return m_rearReceiver; }
  CAgScraper* FrontScraper() const { return m_frontScraper; }
  CAgScraper* RearScraper() const { return m_rearScraper; }
  CKordel* ControlBox() const { return m_controlBox; }
  CWheels* Wheels() const { return m_wheels; }
  HANDLE ScraperEvent() const { return m_scraperEvent; }
  DWORD ValveControlMode() const { return m_valveControlMode; }
  DWORD ControlBoxOptions() const { return m_controlBoxOptions; }
  int SwitchConfiguration() const { return m_switchConfiguration; }
  double NEZElevation() const { return m_nezElevation.load(); }

  // The offset onto the nearest steer-grid line of `point` for a grid through `origin` with
  // orientation `theta` and interval `interval`, travelling on `bearing`: unset when the point
  // lies half an interval or more from every line.
  static double SteerGridOffset(const CGeoPoint& point, const geo_nee& origin, double theta, double interval,
                                double bearing);

protected:
  friend class CMachineFactory;
  // An empty shell for the factory's questions: no receivers, bowls or control box.
  CScraperMachine();

  // The record of receiver `name`, created with the machine network's defaults when missing.
  static void EnsureReceiverRecord(CXMLMachineFile& file, const wchar_t* name, bool front);
  void ReadSwitchConfiguration(CXMLMachineFile& file);
  void ReleaseScraperParts();
  // Deletes both receivers (closed first with `close`) and empties the sensor list.
  void DropReceivers(bool close);
  // Simulated receivers from `file` in place of the (dropped) real ones; `switched`: a running
  // machine switched to simulation, with its finer motion limits.
  void UseSimulatedReceivers(CXMLMachineFile& file, bool playback, bool switched);
  static bool Fixed(CGPS* receiver);
  // The bowl under the survey receiver.
  CAgScraper* SurveyScraper() const;

  CGPS* m_frontReceiver = nullptr;
  CGPS* m_rearReceiver = nullptr;
  // Chosen on the UI thread, read by the event thread's passes.
  std::atomic<CPositionSensor*> m_surveySensor{nullptr};
  CAgScraper* m_frontScraper = nullptr;
  CAgScraper* m_rearScraper = nullptr;
  CWheels* m_wheels = nullptr;
  CKordel* m_controlBox = nullptr;
  std::atomic<double> m_nezElevation{2e-308};
  bool m_dualMode = false;
  DWORD m_valveControlMode = 0;
  DWORD m_controlBoxOptions = 0;
  HANDLE m_scraperEvent = nullptr;
  int m_switchConfiguration = 1;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
