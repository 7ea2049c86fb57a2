// CTotalStation: the position sensor for total stations, an instrument that measures the
// horizontal angle, the zenith angle and the slope distance to the prism on the machine (or,
// reflectorless, to a surface) and whose measurements become grid positions of that prism.
// Instantiated by itself it is the generic manual total station; the maker's stations derive
// from it and override the table of model operations, whose base versions are safe defaults.
//
// It holds the instrument set-up (station, instrument height, prism, search and tracking
// settings, radio and remote-unit channels) and keeps it in the machine file's total-station
// record; it owns the link to the instrument (the read thread, the framing, the request engine);
// and it runs an event thread that turns instrument events into calls and notifications.
//
// Threads: the UI thread (dialogs, menus, accessors), the sensor's connect thread (opening), the
// read thread (the link's read loop) and the event thread (EventOccurred, EventTimeout); model
// classes send commands from any of them. Locks, never nested with one another but as said here:
//   - port locks, the read side then the write side when both are taken: the read thread holds
//     only the read side while it waits for a byte (a lock granted in turn, so an exchange that
//     waits for it is next), a command holds only the write side for its write; swapping or
//     reopening the transport, and an exchange that reads its own answer, hold both (PortHold);
//   - transport lock, taken last: a transport is replaced or deleted under it and both port locks
//     (TransportHold); a close from another thread (CloseComms) takes it alone, so that it never
//     closes a transport being deleted nor waits for a read or an exchange, which its close ends;
//   - remote-controller port locks (the second port of a station with a remote-controller unit),
//     each taken alone, never with another of these locks held inside them: the read thread holds
//     the read side (a lock granted in turn) while it reads that port, writes, purges and closes
//     hold the write side (a close wakes a read in progress), and the port object is replaced or
//     deleted only under both (PortHold), so no read or write meets one freed or half made;
//   - request lock: one whole request (command buffer, reply-expected flag, engine), so that
//     commands of two threads never share the buffers (held across the engine's waits, never
//     taken by the read thread);
//   - reply lock: the reply buffer, written by the read thread;
//   - measurement lock: the tracking measurement;
//   - target lock: the target HVD (the current position is the sensor's, under its own lock);
//   - event-list lock: the event handle list;
//   - button lock: every use of the elevation button.
// Flags read by more than one thread are atomics.
//
// Link events: a command arms them before it writes and disarms them when it returns; the read
// thread signals an armed event (which then waits for the command to take it) and drops an event
// while nothing is armed. A reply that lands between the write and the wait is so kept, and a
// message while no command is in flight wakes nobody.
//
// Threads stop cooperatively (the platform refuses to terminate one): a stopping thread is
// waited for StationWaits::ThreadJoin ms; one that has not ended is counted and reported in the
// position log, and its thread object and everything it uses are kept until it ends
// (ReapStuckThreads, or the destructor, waits for it).
//
// The owner closes a station (CloseComms) before deleting it: the read and event threads call the
// station's virtual operations, which must not run while its classes are being destroyed. The
// destructors close as a last resort.
#pragma once

#include "dovrel/comms/LinkLock.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/Prism.h"
#include "dovrel/totalstation/StationClock.h"
#include "dovrel/totalstation/TotalStationFormats.h"
#include "dovrel/totalstation/TotalStationTypes.h"
#include "pemrin/machinefile/XMLSensorRecords.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCommsAbstractionLayer;
class CConnectingToTSDlg;
class CDialog;
class CTSElevationControlButton;
class CSensorAdjustDlg;
class CSensorStatusDlg;
class CTSElevationAdjustDlg;
class CTotalstationStatusDlg;
class CTurnArrowDlg;
struct XMLTotalStation;
enum CommsType : int;

// String id of the generic station's display name and the identifier it is known by.
constexpr const wchar_t* kTotalStationIdentifier = L"TotalStation";

class CTotalStation : public CPositionSensor {
public:
  CTotalStation(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CTotalStation() override;
  // Copies the set-up, the link buffers and the tracking state (see the implementation); the copy
  // keeps its own events, threads, prism and transport.
  CTotalStation& operator=(const CTotalStation& other);

  static CString StaticIdentifier() { return kTotalStationIdentifier; }
  static CString StaticSubIdentifier() { return CString(); }
  // The comms kind of the machine file's record of that name; false without a record or for a
  // connection method that is not serial.
  static bool GetConnectionMethodFromXML(CString name, CXMLMachineFile* file, CommsType& type);

  // --- Seams: the clock, the waits and the message box ---
  void SetStationClock(const CStationClock* clock);
  const CStationClock& StationClock() const { return *m_stationClock.load(); }
  void SetWaits(const StationWaits& waits) { m_waits = waits; }
  const StationWaits& Waits() const { return m_waits; }
  // Threads that did not end within the join wait, counted since construction.
  int StuckThreads() const { return m_stuckThreads.load(); }
  // Waits up to `ms` for the threads that did not end in time and deletes those that ended; true
  // when none is left.
  bool ReapStuckThreads(DWORD ms);

  // --- Overrides of the position sensor ---
  bool CloseComms() override;
  CConnectingToSensorDlg* ConnectionDialog(CString name, CWnd* parent) override;
  void ReleaseConnectionDlg() override;
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  CSensorButton* LockButton() override;
  void DeleteButton() override;
  // The elevation adjust dialog on this station, owned by it; the dialog made by the last call
  // goes. The base's has no status page (its status dialog is no sensor status dialog). While it
  // is handed out (until EndSensorAdjust, which deletes it and its status page) the station is
  // said to have an adjust dialog open.
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void EndSensorAdjust() override;
  CDialog* GetCalibrateDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void EndSensorCalibrate() override;
  bool ExtrapolatePosition(DWORD aheadMs, double grade, CGeoPoint& out) override;
  void UpdateVeskLogFlags(UINT& flags) override;
  CString Identifier() const override;
  CString SubIdentifier() const override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) override;
  UINT StringID() const override;
  bool SetElevationOffset(double offset) override;
  void UpdateCut(double cut) override;
  void UpdateSlopeOffset(double offset) override;
  int GetControlMenuIDs(int first, std::vector<MenuTree>& tree) override;
  int GetToolMenuIDs(int first, std::vector<MenuTree>& tree) override;
  int GetSetupMenuIDs(int first, std::vector<MenuTree>& tree) override;
  bool MenuRequest(UINT id, CWnd** out, CWnd* parent, UINT dlgId, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& done) override;
  UINT GetSurveyMenuFlags() override;
  UINT GetSetupMenuFlags() override;
  void SetWithinDesignArea(bool within) override;
  void SetSecondarySensorsOnline(bool online) override;
  void SetDogboneCalibrated(bool calibrated) override;
  void SetControllerConnected(bool connected) override;
  bool IsManual() override;
  double MaxAllowableStaticHorzPrecisions() override;
  double MaxAllowableStaticVertPrecisions() override;
  double MaxAllowableMovingHorzPrecisions() override;
  double MaxAllowableMovingVertPrecisions() override;
  double MaxAllowableControlHorzPrecisions() override;
  double MaxAllowableControlVertPrecisions() override;
  bool IsLocalizationRequiredAndNotAvailable() override;
  bool MakeObservation(SensorObservation& observation) override;
  void ReduceObservation(CGeoPoint& point, double height) override;
  void ReduceObservation(SensorObservation& observation, double height) override;
  bool StationPos(CGeoPoint& station) override;
  double PosHorzRMS() override;
  double PosVertRMS() override;
  bool CanChangePrismConstant() override;
  SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool apply) override;
  bool HasStation() override;
  bool AllowAutoTopo() override;
  CString GetSensorType() override;
  bool StartTrackingOnConnect() override;
  bool ShowStakeoutTargetDeltasFromSensor() override;
  bool AllowAudioReporter() override;
  void LogSensorData() override;
  void UpdateLowPrecisions(bool low) override;

  // --- The model operations (base versions are the defaults) ---
  virtual bool IsMireloTS() { return false; }
  virtual bool ChangeUnits() { return false; }
  virtual bool IsExternalLink() { return false; }
  virtual bool IsUseRC() { return m_nRCChannel.load() != TS_INT_UNSET; }
  virtual bool IsTrackingResponse(const char*) { return false; }
  virtual bool IsAngleResponse(const char*) { return false; }
  virtual bool IsRotationResponse(const char*) { return false; }
  virtual bool IsSettingChangedNotification(const char*) { return false; }
  virtual bool IsSearchResponse(const char*) { return false; }
  virtual int AllowableBaudRates(unsigned long rates[], int& count);
  virtual bool EightDataBitsAllowed() { return true; }
  virtual bool SevenDataBitsAllowed() { return true; }
  virtual bool OneStopBitAllowed() { return true; }
  virtual bool TwoStopBitsAllowed() { return true; }
  virtual bool NoParityAllowed() { return true; }
  virtual bool OddParityAllowed() { return true; }
  virtual bool EvenParityAllowed() { return true; }
  virtual bool EightBitParitySelectionAllowed() { return true; }
  virtual bool SerialCableOK() { return true; }
  virtual bool SerialExternalOK() { return true; }
  virtual bool SerialModemOK() { return true; }
  virtual bool SerialRemoteOK() { return true; }
  virtual bool PenthalOK() { return false; }
  virtual bool UlmarOK() { return false; }
  virtual bool CanChooseSearchRC() { return false; }
  virtual bool CanSetSearchWaitTime() { return false; }
  virtual bool CanChangeReflectorType() { return false; }
  virtual bool SetReflectorType(int, double, bool) { return true; }
  virtual int ReflectorType() { return m_nReflectorType; }
  virtual bool GetReflectorType() { return true; }
  virtual bool SetStation(double northing, double easting, double elevation);
  virtual bool SetStation(geo_nee& station, double instrumentHeight);
  virtual bool GetUnits() { return false; }
  virtual bool GetStationCoords();
  virtual bool SetStakeoutData(double angle, double, geo_nee);
  virtual bool SetHorizontalCircle(double angle);
  virtual bool LockAndReadHVD(geo_hvd& hvd);
  virtual bool LockAndReadNEZ(geo_nee& p);
  virtual bool ReadHV(geo_hvd& hvd);
  virtual bool StopAnglesContinuously();
  virtual bool IsQuickTopo() { return false; }
  virtual void SetQuickTopo(bool) {}
  virtual bool AutoLockOnMeasure() { return false; }
  virtual void SetAutoLockOnMeasure(bool) {}
  virtual void EndRotation() {}
  virtual bool IsHeadRotating() { return false; }
  virtual double PrismConstant() { return m_prism.Constant(); }
  virtual bool IsEDMModeFine() { return false; }
  virtual bool IsEDMModeCoarse() { return false; }
  virtual bool IsSingleMeasurementMode() { return false; }
  virtual bool SetReflectorlessMode(bool) { return false; }
  virtual bool ChangeEDMMode(int) { return false; }
  virtual bool ChangeSingleRepeatMode() { return false; }
  virtual bool TakeReflectorlessMeasurement() { return false; }
  virtual bool SetEDMLevel(TS_EDMLevel) { return false; }
  virtual bool SetEDMLevel(int) { return false; }
  virtual TS_EDMLevel GetEDMLevel() { return static_cast<TS_EDMLevel>(m_nEDMLevel.load()); }
  virtual void GetDefaultConnectionSettings(unsigned long*, int&, unsigned char*, unsigned char*, unsigned char*,
                                            unsigned char*)
  {
  }
  virtual bool EstablishSerialConnection() { return false; }
  virtual bool GetRadioVersionInfo(wchar_t*, int) { return false; }
  virtual bool SetRadioRegistersToDefaults(unsigned long) { return false; }
  virtual bool SetRadioChannel(int) { return false; }
  virtual bool SetVesbrikChannel(int) { return false; }
  virtual bool SetVesbrikSensitivity(int) { return false; }
  virtual bool PressVesbrikButtons(int) { return false; }
  virtual bool GetRadioChannel(int&, bool) { return false; }
  virtual bool GetRadioAndVesbrikChannel(int&, int&, bool) { return false; }
  virtual bool GetVesbrikChannel(int&, bool) { return false; }
  virtual bool GetVesbrikBatteryStatus(int&, bool) { return false; }
  virtual bool GetVesbrikSensitivity(int&, bool) { return false; }
  virtual bool HasRadio() { return false; }
  virtual bool ResetRadio(bool) { return false; }
  virtual bool StartRadioConnectionTest() { return false; }
  virtual int GetRadioTestOutput(wchar_t*, int) { return 0; }
  virtual bool DisconnectFromRadio() { return false; }
  virtual bool IsConnectedToRadio() { return false; }
  virtual bool ConnectToRadio(wchar_t* const, unsigned long, bool) { return false; }
  virtual bool IsSameType(XMLTotalStation& record);
  virtual bool CanTurnToTarget() { return false; }
  virtual bool DelayBeforeTurn() { return false; }
  virtual bool TurnFace() { return false; }
  virtual bool RotateHead(double, double, bool, bool) { return false; }
  virtual bool RotateToPosition(const double& n, const double& e, const double& z, bool flag);
  virtual CTurnArrowDlg* GetTurnTotalStationDialog() { return nullptr; }
  virtual bool Quicklock(int) { return false; }
  virtual TS_QuickLockReturn GetQuicklockStatus() { return TS_QUICKLOCK_NONE; }
  virtual bool CancelQuicklock() { return false; }
  virtual void CloseRCComms() {}
  virtual bool StartRotating(bool, bool, int) { return false; }
  virtual bool StopRotating(bool) { return false; }
  virtual bool StopSearch() { return false; }
  virtual CDialog* GetRadioConfigurationDialog() { return nullptr; }
  virtual bool RecoverComms() { return true; }
  virtual unsigned char GetComPortNumber();
  virtual CommsType GetCommsType();
  virtual CString GetMACAddress();
  virtual CString GetPIN();
  virtual CTSElevationControlButton* getElevationButton();
  virtual void setButton(CTSElevationControlButton* button);
  virtual bool SearchLimitsSymmetrical() { return true; }
  virtual int TrackingSensitivity() { return m_nTrackingSensitivity.load(); }
  virtual int TrackingSpeed() { return m_nTrackingSpeed.load(); }
  virtual bool TrackingIndicator() { return m_bTrackingIndicator.load(); }
  virtual bool SetAutoTrackOn() { return false; }
  virtual bool SetAutoTrackOff() { return false; }
  virtual bool IsSearching() { return false; }
  virtual bool IsSearchSpiral() { return true; }
  virtual void SetSearchControlledByTS(bool on) { m_bUseTSSearchArea.store(on); }
  virtual bool SearchControlledByTS() { return m_bUseTSSearchArea.load(); }
  virtual int GetSearchWaitTime() { return m_nSearchWaitTime.load(); }
  virtual bool SetSearchWaitTime(int) { return false; }
  virtual bool SetSearchWindow(double, double, double, double, bool) { return false; }
  virtual bool SetTrackingSensitivity(int) { return false; }
  virtual bool SetTrackingSpeed(int) { return false; }
  virtual bool SetSearchModeAutoPointing(bool) { return false; }
  virtual bool SetTrackingIndicator(bool) { return false; }
  virtual bool GetSearchModeAutoPointing() { return false; }
  virtual int GetTSBatteryStatus() { return m_nBatteryStatus.load(); }
  virtual bool SetInstrumentHeight(double, double) { return false; }
  virtual bool InUse() { return m_bInUse; }
  virtual void SetInUse(bool inUse) { m_bInUse = inUse; }
  virtual double GetTransitionNorthingCorrection() { return 0.0; }
  virtual double GetTransitionEastingCorrection() { return 0.0; }
  virtual double GetTransitionElevationCorrection() { return 0.0; }
  virtual void SetTransitionNorthingCorrection(double) {}
  virtual void SetTransitionEastingCorrection(double) {}
  virtual void SetTransitionElevationCorrection(double) {}
  virtual bool OpenTotalStationComms();
  virtual void BatteryLow();
  virtual void Tilt();
  virtual void EventOccurred(HANDLE) {}
  virtual void EventTimeout() {}
  virtual char* FormatAngle(double angle, char* out, int precision, bool withSign);
  virtual char* CheckForDelim(char* text);
  virtual double ParseAngle(char* text, TS_AngleUnits units);
  virtual bool SendCommandStringWithChecksum(const char* text);
  virtual bool SendRCCommandStringWithChecksum(char*, bool) { return false; }
  virtual bool SendCommandAndCheck();
  virtual bool WriteString(const char* data, unsigned long length);
  virtual bool ExtractMeasurement(const char*, bool) { return false; }
  virtual bool ExtractAngleMeasurement(const char* message, bool tracking);
  virtual bool SettingChangedNotification(const char*) { return false; }
  virtual bool GetStationSetupData(double& n, double& e, double& z, double& angle, double& fifth, double& h1,
                                   double& h2);
  virtual bool GetPrismConstant(double*) { return false; }
  virtual bool ExtractSearchResponse(const char*) { return false; }
  virtual bool TrackAndReadHVD(TS_Measurement&, TS_EDMLevel) { return false; }
  virtual bool PingConnection();
  virtual bool ReadAngles(TS_Measurement& m);
  virtual void SendAckResponse();
  virtual bool ResponseStartOK(char) { return true; }
  virtual unsigned long GetSendCommandTimeout();
  virtual unsigned long GetSendCommandRetryTimeout();
  virtual void CompleteConnection();
  virtual bool CheckRadioVersion() { return false; }
  virtual bool HasExtendedStationCoordCommand() { return false; }

  // --- Accessors for other classes and dialogs ---
  bool GetTargetNEZ(geo_nee* out);
  bool GetTargetHVD(geo_hvd* out);
  void GetTrackHVD(TS_Measurement& out);
  void GetStation(geo_nee& out);
  double GetInstrumentHeight();
  DWORD GetLastMeasurementTime();
  double SearchLimitLeft() { return m_dSearchLimitL; }
  double SearchLimitRight() { return m_dSearchLimitR; }
  double SearchLimitUp() { return m_dSearchLimitU; }
  double SearchLimitDown() { return m_dSearchLimitD; }
  bool ReflectorlessMode() { return m_bReflectorless.load(); }
  CString GetMcComponentType();
  void SetProgressString(UINT id);
  void ProgressConnection(int step);
  void UpdateTracking(bool tracking);
  void UpdatePositionDataValid(bool valid);
  void UpdateRadioLink(bool link);
  void UpdateInstrumentIsLevel(bool level);
  int Channel() const { return m_nChannel.load(); }
  int RCChannel() const { return m_nRCChannel.load(); }
  int Face() const { return m_nFace.load(); }
  bool PositionValid() const { return m_bPositionValid.load(); }
  bool Measuring() const { return m_bMeasuring.load(); }
  const XMLComms& StoredComms() const { return m_comms; }
  // The status dialog of this station, made for `implement` under `parent` (the adjust dialog
  // that hosts it once that exists); owned by the station.
  CTotalstationStatusDlg* CreateStatusDialog(CImplement* implement, CWnd* parent);
  CTotalstationStatusDlg* StatusDialog() const { return m_pStatusDlg; }
  // Makes the adjust dialog with the status page `makeStatus` gives for it (none when it gives
  // null), in place of the previous ones.
  using StatusPageMaker = std::function<std::unique_ptr<CSensorStatusDlg>(CSensorAdjustDlg* adjust)>;
  CSensorAdjustDlg* MakeAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id, const StatusPageMaker& makeStatus);

  // The read thread's and the event thread's bodies (static thread procedures).
  static UINT ReadThreadProc(void* station);
  static UINT EventThreadProc(void* station);

  // One complete message as the read loop handles it (delimiter included); the read thread
  // calls it for every message.
  void HandleMessage(std::string message);
  // A copy of the reply buffer (what the last reply left).
  std::string ReplyText() const;
  // Clears the first character of the reply buffer.
  void ClearReply();

protected:
  bool OpenSensorComms(bool flag) override;
  // The cancel of an earlier run is cleared here, on the thread asking for the connect, so that
  // a cancel or a close given before the connect thread has started stands.
  CWinThread* BeginConnectThread() override;
  // The first step of a sequence that may be cancelled (a connect, a ping, the read loop):
  // clears the cancel flag, unless a connect asked for through OpenComms is under way. That
  // connect cleared it when it was asked for, and a cancel or a close given since stands, so
  // its sequence ends at its next look.
  void ClearCancelUnlessConnecting();
  // Closes the transport under the transport lock.
  bool CloseTransport() override;

  // --- For the model classes ---
  void AddEvent(HANDLE event);
  void GetEvents(std::vector<HANDLE>& out);
  HANDLE BatteryLowEvent() const { return m_hBatteryLowEvent; }
  HANDLE OverTiltedEvent() const { return m_hOverTiltedEvent; }
  HANDLE ModelEvent1() const { return m_hModelEvent1; }
  HANDLE ModelEvent2() const { return m_hModelEvent2; }
  void Reset();
  bool SendCommandString();
  char* FormatDist(double metres, int width, int scale, char* out);
  char AngleCharacter();
  char DistanceCharacter();
  int AngleCharToEnum(char c);
  // One request under the request lock: `text` into the command buffer, the reply-expected flag,
  // the engine; the reply buffer's text into `reply` when one was expected and came.
  bool Request(const std::string& text, bool replyExpected, std::string* reply = nullptr);
  // The delimiter string of incoming messages; a model class may change it before the read loop
  // starts its next message.
  std::string Delimiter() const;
  void SetDelimiter(const std::string& delimiter);
  // Reads the station set-up reply to "LR1" with the angle field divided by `angleScale`, and
  // learns the instrument's angle unit and feet flag from it; the outputs and units stay as they
  // were on failure.
  bool ReadStationSetup(double angleScale, double& n, double& e, double& z, double& angle, double& h1, double& h2);
  // Clears the reply, waits the drain and, when a reply of `kind` came meanwhile (the instrument
  // still sends), answers it with "ACK" and then "N".
  void DrainLateReply(char kind);
  // The face a reply reports: 'l' left (0), 'r' right (1); other characters keep it.
  void LearnFace(char face);
  // Publishes the motion path's position extrapolated by `aheadMs` (when it has one) and tells the
  // adjustment dialog.
  void PublishExtrapolated(DWORD aheadMs);
  // The text of the command in flight (or last sent), for GetSendCommandTimeout.
  std::string CommandText() const;
  // Shows a message box on string `id` (the application's message box).
  virtual int MessageBoxText(UINT id, UINT type);
  // Makes and starts a worker thread: suspended, not self-deleting, resumed.
  CWinThread* StartThread(UINT (*proc)(void*), int priority);
  // Takes a thread out of its slot (under the thread lock), so that it is stopped without the lock.
  CWinThread* TakeThread(CWinThread*& slot);
  // Waits for a thread bounded by the join wait; deletes it when it ended, otherwise counts and
  // reports it and keeps it in `m_stuck` (nothing it uses is freed).
  void StopThread(CWinThread* thread, const char* what);
  // Starts the event thread again (bounded stop of an earlier one, stop event reset).
  void RestartEventThread();
  // Reduces a measurement to grid with the station, the instrument height and the site's scale.
  bool ReduceToGrid(const geo_hvd& hvd, geo_nee& out);
  void SetTargetHVD(const geo_hvd& hvd);
  // The sensor's position as the target position, under the sensor's lock.
  void SetCurrentGrid(const geo_nee& grid);
  void SetTrackMeasurement(const TS_Measurement& m);
  // Connection-method text of the transport ("" without one).
  CString PortString();
  bool Cancelled() const { return m_bUserCancelled.load(); }
  bool AdjustDialogOpen() const { return m_bAdjustDialogOpen.load(); }
  // The elevation button under the button lock (may be null).
  template <class F> void WithButton(F f)
  {
    std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
    if (m_pButton)
      f(*m_pButton);
  }

  // Link.
  char m_szCommand[256] = {};
  std::atomic<bool> m_bReplyExpected{false};
  char m_szReply[1024] = {};
  std::string m_delimiter = std::string(1, tsformat::kETX); // under m_delimiterLock
  mutable std::mutex m_delimiterLock;
  std::atomic<WORD> m_wTerminators{0};
  std::atomic<int> m_nAckChecksum{6};
  std::atomic<int> m_nNakChecksum{21};
  std::atomic<int> m_nChecksumLength{3};
  std::atomic<DWORD> m_dwLastReceive{0};
  std::atomic<bool> m_bReadingPaused{false};
  // The remote-controller port: written under both of its locks (PortHold), used under one.
  CCommsAbstractionLayer* m_pRCComms = nullptr;
  // Whether the remote-controller port is the active one: the read thread leaves it alone while not.
  std::atomic<bool> m_bRCInUse{false};
  std::atomic<bool> m_bCommandInFlight{false};
  std::atomic<bool> m_bArmed{false};
  // A command was acknowledged but its reply did not come in time: the instrument answers in
  // order, so a reply before the next acknowledgement is that late one.
  std::atomic<bool> m_bLateReplyOwed{false};
  std::atomic<bool> m_bReadEnded{false};
  std::atomic<int> m_nProgress{0};
  // A port's two locks: the read side (a lock granted in turn), which the read thread holds while
  // it reads the port, and the write side, for writes, purges and closes. Both are held, the read
  // side first, only through PortHold.
  struct PortLocks {
    CLinkLock read;
    std::mutex write;
  };
  PortLocks m_mainPort; // the main port (m_pComms)
  // The main port's transport object: held, inside both port locks, while the pointer is written
  // or a transport deleted (TransportHold), and alone by a close from outside (CloseTransport).
  std::mutex m_transportLock;
  std::atomic<int> m_writesWaiting{0}; // writes on the main port begun and not yet done
  PortLocks m_rcPort;                  // the remote-controller port (m_pRCComms)
  std::recursive_mutex m_requestLock;
  mutable std::mutex m_replyLock;

  // Events.
  HANDLE m_hReplyEvent = nullptr;
  HANDLE m_hAckEvent = nullptr;
  HANDLE m_hNakEvent = nullptr;
  HANDLE m_hWaitEvent = nullptr;
  HANDLE m_hReadEndedEvent = nullptr;
  HANDLE m_hStopEvent = nullptr;
  HANDLE m_hListChangedEvent = nullptr;
  HANDLE m_hBatteryLowEvent = nullptr;
  HANDLE m_hOverTiltedEvent = nullptr;
  HANDLE m_hModelEvent1 = nullptr;
  HANDLE m_hModelEvent2 = nullptr;

  // Threads.
  CWinThread* m_pReadThread = nullptr;
  CWinThread* m_pEventThread = nullptr;
  std::vector<CWinThread*> m_stuck;
  std::vector<HANDLE> m_events;
  std::mutex m_eventListLock;
  std::atomic<int> m_stuckThreads{0};
  std::mutex m_threadLock; // the thread pointers and m_stuck, never held while a thread is waited for

  // Station set-up (under the target lock).
  geo_nee m_station{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double m_dInstrumentHeight = 0.0;
  geo_hvd m_targetHVD{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  mutable std::mutex m_targetLock;

  // Tracking.
  TS_Measurement m_trackMeasurement;
  mutable std::mutex m_measurementLock;
  std::atomic<bool> m_bTracking{false};
  std::atomic<int> m_nFace{1};
  std::atomic<int> m_nEDMLevel{4};
  std::atomic<bool> m_bReflectorless{false};
  std::atomic<int> m_nReflectorType{TS_INT_UNSET};
  CPrism m_prism{0.0};
  std::atomic<int> m_nBatteryStatus{TS_INT_UNSET};
  std::atomic<DWORD> m_dwLastTrackedTick{0xffffffff};
  std::atomic<DWORD> m_dwMeasurementDelay{0};

  // Search.
  std::atomic<int> m_nSearchWaitTime{5};
  std::atomic<double> m_dSearchLimitL{0.7853981633974483};
  std::atomic<double> m_dSearchLimitR{0.7853981633974483};
  std::atomic<double> m_dSearchLimitU{0.3490658503988659};
  std::atomic<double> m_dSearchLimitD{0.3490658503988659};
  std::atomic<bool> m_bSearchSpiralGS{true};
  bool m_bAutoPointing = false;
  std::atomic<bool> m_bAutoLockMeasure{true};
  std::atomic<bool> m_bUseTSSearchArea{true};
  std::atomic<int> m_nTrackingSensitivity{2};
  std::atomic<int> m_nTrackingSpeed{1};
  std::atomic<bool> m_bTrackingIndicator{true};

  // Radio and remote unit.
  std::atomic<int> m_nChannel{6};
  std::atomic<int> m_nRCChannel{1};
  int m_nRCSensitivity = 0;

  // Units.
  std::atomic<int> m_nCommandAngleUnit{0};
  std::atomic<int> m_nInstrumentAngleUnit{0};
  std::atomic<bool> m_bInstrumentFeet{false};
  int m_nDistanceUnitSetting = 0;
  std::atomic<int> m_nZeroVertical{0};
  std::atomic<int> m_nDisplayDistanceUnit{0};

  // Persisted values the base only stores.
  bool m_bInUse = true;
  int m_nMcComponentType = 0;
  double m_dMaxRovingHRMS = 100.0;
  double m_dMaxRovingVRMS = 100.0;
  XMLComms m_comms;

  // Sensor flags the station keeps.
  std::atomic<bool> m_bMeasuring{false};
  std::atomic<bool> m_bPositionValid{false};
  std::atomic<bool> m_bButtonLocked{false};
  std::atomic<bool> m_bReportHold{false};
  std::atomic<DWORD> m_dwSlowAnswer{0};

  // User interface.
  CConnectingToTSDlg* m_pConnectDlg = nullptr;
  CTSElevationControlButton* m_pButton = nullptr;
  std::recursive_mutex m_buttonLock;
  CTotalstationStatusDlg* m_pStatusDlg = nullptr;
  // The adjust dialog GetAdjustmentDlg made last and its status page (the page first to go).
  std::unique_ptr<CTSElevationAdjustDlg> m_pAdjustDlg;
  std::unique_ptr<CSensorStatusDlg> m_pAdjustStatusDlg;
  // Set while an adjust dialog is handed out (GetAdjustmentDlg until EndSensorAdjust); read by the
  // threads that publish positions.
  std::atomic<bool> m_bAdjustDialogOpen{false};
  // The control-box station's radio dialog the radio menu command made last, owned.
  CDialog* m_pRadioDlg = nullptr;
  void DeleteRadioDlg();
  UINT m_nRadioMenuCommand = 0;
  UINT m_nOtherMenuCommand = 0;

  // Both sides of a port for as long as it lives, the read side first: the read thread neither
  // reads from the port meanwhile nor finds it swapped, replaced or deleted under it, and no write
  // is using it then.
  class PortHold {
  public:
    explicit PortHold(PortLocks& port) : m_read(port.read), m_write(port.write) {}

  private:
    std::lock_guard<CLinkLock> m_read;
    std::lock_guard<std::mutex> m_write;
  };

  // The main port's locks and the transport lock: a transport is swapped, replaced or deleted
  // under it, so that a close on another thread never meets one being deleted.
  class TransportHold {
  public:
    explicit TransportHold(CTotalStation& station)
        : m_port(station.m_mainPort), m_transport(station.m_transportLock)
    {
    }

  private:
    PortHold m_port;
    std::lock_guard<std::mutex> m_transport;
  };

  // Closes the remote-controller port under its write side (which wakes a read in progress),
  // then deletes it under both once that read has left it.
  void DeleteRCPort();

  StationWaits m_waits;
  // The event thread's time-out set by a model class while it runs (0: the waits' own value).
  std::atomic<DWORD> m_dwEventTimeout{0};
  std::atomic<const CStationClock*> m_stationClock{&CStationClock::System()};

private:
  void CreateEvents();
  void ReadLoop();
  // One read of what has arrived on the main port, up to `size` bytes, waited for under the read
  // side of the port only; false once the port is gone or closed. Nothing is read while the
  // reading is paused. `broken` is set when the read failed while the port stays open (a link the
  // transport has connected again): what came before belongs to the link that broke.
  bool ReadMainBlock(unsigned char* into, DWORD size, DWORD& read, bool& broken);
  // One read of the remote-controller port, under its read side, while that port is the active
  // one and open; false (nothing read) otherwise, and the main port is read instead.
  bool ReadRCBlock(unsigned char* into, DWORD size, DWORD& read);
  void EventLoop();
  // Signals a link event while a command is armed.
  void SignalLink(HANDLE event);
  // The bytes that end a reply when one comes alone: the acknowledgement and refusal whose
  // pattern is the single byte (code 0).
  std::string LoneReplyEnds() const;
  void StoreReply(const std::string& text);
};
