// CMireloRoboticTS: the sister brand's motorised (robotic) total station. Beyond the conventional
// station it searches for the prism ("*TBON", "*SJ"), follows it with continuous measurement
// ("*ST3", one "*ST" line per measurement) and stops ("*ST0", then "*TBSP"); it sets the search
// window ("*/PA", "*PA"), the tracking light ("*GLON"/"*GLOFF"), turns the head ("*DHA", "*JH")
// and runs the quick lock.
//
// Tracking states: idle; searching (search active) until the instrument reports "OK" (then
// continuous measurement starts) or 'E' (idle); continuous, not locked; locked after a complete
// measurement; lost after a status '2' or '3', or 2500 ms without a line (0x801E); a status '0'
// after a loss stops tracking.
//
// Threads: the read thread takes the "*ST" lines (ExtractMeasurement) and the search results
// (ExtractSearchResponse) and signals the new-tracking and search-finished events; the event
// thread publishes the positions (NewTrackingPosition), starts continuous measurement after a
// search (SearchFinished) and notices silence (EventTimeout); the caller's thread runs the rest.
// Every exchange goes through the base's request engine, one at a time whatever thread asks, and
// every flag the threads share is an atomic.
#pragma once

#include "dovrel/totalstation/MireloTS.h"

#include <atomic>

class CTurnArrowDlg;

class CMireloRoboticTS : public CMireloTS {
public:
  // The elevation adjust dialog with a CRoboticTSStatusDlg as its status page.
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;
  CMireloRoboticTS(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CMireloRoboticTS() override;

  static CString StaticIdentifier() { return L"Mirelo Robot"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return mirelostrings::kMireloRobotic; }

  // --- Overrides ---
  bool CloseComms() override;
  UINT GetSurveyMenuFlags() override;
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  bool IsRobotic() override { return true; }
  bool IsManual() override { return !(IsConnected() && FastPositioningActive()); }
  bool MakeObservation(SensorObservation& observation) override;
  SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool remember) override;
  bool AllowAutoTopo() override { return true; }
  bool AutoTopoDisabled() override { return ReflectorlessMode(); }
  bool AllowAudioReporter() override { return true; }
  bool IsTrackingResponse(const char* line) override;
  bool IsRotationResponse(const char* line) override;
  bool IsSearchResponse(const char* line) override;
  bool UlmarOK() override { return true; }
  bool CanChooseSearchRC() override { return true; }
  bool CanChangeReflectorType() override { return true; }
  bool SetReflectorType(int type, double constant, bool remember) override;
  bool IsQuickTopo() override { return m_bQuickTopo.load(); }
  void SetQuickTopo(bool on) override { m_bQuickTopo.store(on); }
  bool AutoLockOnMeasure() override { return m_bAutoLockMeasure.load(); }
  void SetAutoLockOnMeasure(bool on) override { m_bAutoLockMeasure.store(on); }
  void EndRotation() override { m_bRotating.store(false); }
  bool IsHeadRotating() override { return m_bRotating.load(); }
  bool SetReflectorlessMode(bool on) override;
  bool ChangeEDMMode(int mode) override;
  bool CanTurnToTarget() override { return true; }
  bool TurnFace() override;
  bool RotateHead(double horizontal, double vertical, bool absolute, bool extra) override;
  CTurnArrowDlg* GetTurnTotalStationDialog() override;
  bool Quicklock(int) override;
  TS_QuickLockReturn GetQuicklockStatus() override;
  bool CancelQuicklock() override;
  bool StartRotating(bool horizontal, bool positive, int speed) override;
  bool StopRotating(bool) override;
  bool StopSearch() override;
  bool SearchLimitsSymmetrical() override { return true; }
  bool SetAutoTrackOn() override { return SetAutoTrackingMode('1', 0); }
  bool SetAutoTrackOff() override { return SetAutoTrackingMode('0', 0); }
  bool IsSearching() override { return (m_bRunning.load() && !m_bLocked.load()) || m_bSearchActive.load(); }
  bool IsSearchSpiral() override { return m_bSearchSpiralGS.load(); }
  bool SetSearchWindow(double left, double right, double down, double up, bool spiral) override;
  bool SetTrackingSensitivity(int s) override;
  bool SetTrackingSpeed(int s) override;
  bool SetSearchModeAutoPointing(bool on) override;
  bool SetTrackingIndicator(bool on) override;
  bool GetSearchModeAutoPointing() override { return m_bAutoPointingOn.load(); }
  void EventOccurred(HANDLE event) override;
  void EventTimeout() override;
  bool ExtractMeasurement(const char* line, bool tracking) override;
  bool ExtractSearchResponse(const char* line) override;
  bool TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level) override;
  bool PingConnection() override;
  unsigned long GetSendCommandTimeout() override;
  bool StopRepeatMeas() override;
  bool SetUnits(int distance, int angle, int zeroVertical) override;

  // --- Operations this class adds ---
  virtual bool GeneralSearch();
  virtual bool ForceQuickLock();
  virtual bool IsRadioConnection();
  virtual bool IsTracking() { return m_bRunning.load() && m_bLocked.load(); }
  virtual bool StartContinuousMeasurement();
  virtual bool NewTrackingPosition(int maxAge);
  virtual bool SearchFinished();
  virtual bool SetTrackingEDMLevel();
  // Mode '0' stops the instrument's own tracking ("*TBSP"), mode '1' searches and tracks
  // ("*TBON"); other modes are refused. The wait argument is not used by this family.
  virtual bool SetAutoTrackingMode(char mode, int waitMs);
  virtual bool SetMeasurementOuputMode(bool) { return true; }
  virtual bool GetSearchWindow();

  // --- State, for the dialogs and tests ---
  bool SearchActive() const { return m_bSearchActive.load(); }
  bool Locked() const { return m_bLocked.load(); }
  bool Running() const { return m_bRunning.load(); }
  bool Stopping() const { return m_bStopping.load(); }
  bool LostLock() const { return m_bLostLock.load(); }
  bool IgnoringMeasurements() const { return m_bIgnore.load(); }
  HANDLE NewTrackingEvent() const { return ModelEvent1(); }
  HANDLE SearchFinishedEvent() const { return ModelEvent2(); }

protected:
  bool OpenSensorComms(bool flag) override;
  // The button's displays: supposedly tracking and tracking.
  void ShowTracking(bool supposedly, bool tracking);
  // Starts continuous measurement and marks tracking as running; false when it was refused.
  bool BeginContinuous();
  // The tracking display off, position-valid cleared, "Not tracking target" logged.
  void LoseTarget();
  // Takes a requested "*ST2"/"*ST3" reply (longer than 12 characters) into `m` with the stored
  // angle code and the unit system's feet: angles, distance, flags, tracking status, time; the
  // battery level and whether an instrument error was a tilt error come back. False for a reply
  // that is no such line.
  bool TakeRequestedLine(const std::string& reply, TS_Measurement& m, int& battery, bool& tilt);
  // A search result taken by the read thread ends a general search under way: `result` becomes
  // the quick-lock status of a search still running. False when no general search was under way.
  bool EndGeneralSearch(TS_QuickLockReturn result);
  // The exchange of a '!'-busy-retried measurement command.
  bool MeasureWithRetry(const char* command, std::string& reply);

  std::atomic<bool> m_bSearchActive{false};
  std::atomic<bool> m_bGeneralSearch{false}; // the search under way is GeneralSearch's
  std::atomic<bool> m_bLocked{false};
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bQuickTopo{true};
  std::atomic<bool> m_bLostLock{false};
  std::atomic<int> m_nQuickLock{TS_QUICKLOCK_NONE};
  std::atomic<DWORD> m_dwLastPositionTime{0};
  // When the event thread had published the position of the last complete line.
  std::atomic<DWORD> m_dwLastMeasuredTick{0};
  std::atomic<bool> m_bStopping{false};
  std::atomic<bool> m_bRotating{false};
  std::atomic<bool> m_bIgnore{false};
  std::atomic<bool> m_bAutoPointingOn{false};
  CTurnArrowDlg* m_pTurnDlg = nullptr;
};
