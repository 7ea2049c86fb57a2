// CHalvexRoboticTS: the maker's motorised (robotic) total station. It sets the station's search
// and tracking parameters ("ZSE" settings), turns the head, switches the station's automatic
// target tracking on and off, measures single observations with or without a prior lock on the
// prism, and feeds the machine with continuous positions while the station tracks (fast
// positioning); a machine can be handed over from one robotic station to another without a jump.
//
// Threads: the read thread takes the tracking messages ("DX", ExtractMeasurement) and signals
// the new-track event; the event thread turns each into a published position
// (NewTrackingPosition) and notices silence (EventTimeout); starting, stopping, settings and
// measurements run on the caller's thread through the request engine. The tracking flags are
// single atomics; the hand-over members move together under the transition lock.
#pragma once

#include "dovrel/totalstation/HalvexTS.h"

#include <atomic>
#include <mutex>

class CTurnArrowDlg;

class CHalvexRoboticTS : public CHalvexTS {
public:
  CHalvexRoboticTS(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CHalvexRoboticTS() override;
  CHalvexRoboticTS& operator=(const CHalvexRoboticTS& other);
  // The elevation adjust dialog with a CRoboticTSStatusDlg as its status page.
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;

  static CString StaticIdentifier() { return L"Halvex Robot"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return tsstrings::kHalvexRobotic; }

  // --- Overrides ---
  bool CloseComms() override;
  bool PositionDataValid(CString& message, bool flag) override;
  using CPositionSensor::PositionDataValid;
  void UpdateSiteClientActive(bool active) override;
  void UpdateSiteClientConnected(bool connected) override;
  void UpdateSiteClientMail(bool mail) override;
  UINT GetSurveyMenuFlags() override;
  UINT GetSetupMenuFlags() override;
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  bool IsRobotic() override { return true; }
  bool IsManual() override;
  bool MakeObservation(SensorObservation& observation) override;
  bool CanChangePrismConstant() override { return true; }
  bool AllowAutoTopo() override { return true; }
  bool AutoTopoDisabled() override { return ReflectorlessMode(); }
  bool CanRotate() override { return !FastPositioningActive(); }
  bool StopRotation() override;
  bool PrepareToUpdateStakoutTarget() override;
  bool AllowAudioReporter() override { return true; }
  bool IsTrackingResponse(const char* reply) override { return reply && (reply[0] == 'Q' || reply[0] == 'D'); }
  bool IsRotationResponse(const char* reply) override
  {
    return reply && reply[0] == 'T' && reply[1] == 'M' && reply[2] == 'S';
  }
  bool CanChooseSearchRC() override { return false; }
  bool CanSetSearchWaitTime() override { return true; }
  bool SetHorizontalCircle(double angle) override;
  bool IsQuickTopo() override { return m_bQuickTopo.load(); }
  void SetQuickTopo(bool on) override { m_bQuickTopo.store(on); }
  bool AutoLockOnMeasure() override { return m_bAutoLockMeasure.load(); }
  void SetAutoLockOnMeasure(bool on) override { m_bAutoLockMeasure.store(on); }
  void EndRotation() override { m_bHeadRotating.store(false); }
  bool IsHeadRotating() override { return m_bHeadRotating.load(); }
  bool SetEDMLevel(TS_EDMLevel level) override;
  bool SetEDMLevel(int n) override;
  bool CanTurnToTarget() override { return true; }
  bool DelayBeforeTurn() override { return false; }
  bool TurnFace() override;
  bool RotateHead(double horizontal, double vertical, bool absolute, bool flag) override;
  CTurnArrowDlg* GetTurnTotalStationDialog() override;
  bool StartRotating(bool horizontal, bool direction, int speed) override;
  bool StopRotating(bool) override { return StopRotation(); }
  bool SearchLimitsSymmetrical() override { return true; }
  bool SetAutoTrackOn() override { return SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0); }
  bool SetAutoTrackOff() override { return SetAutoTrackingMode(TS_AUTOTRACK_OFF, m_waits.AutoTrackOffWait); }
  bool IsSearching() override
  {
    return (m_bTrackingActive.load() && !m_bTargetLocked.load()) || m_bSearchRequested.load();
  }
  bool IsSearchSpiral() override { return m_bSearchSpiralGS.load(); }
  bool SetSearchWaitTime(int seconds) override;
  bool SetSearchWindow(double left, double right, double down, double up, bool spiral) override;
  bool SetTrackingSensitivity(int n) override;
  bool SetTrackingSpeed(int n) override;
  bool SetTrackingIndicator(bool on) override;
  double GetTransitionNorthingCorrection() override;
  double GetTransitionEastingCorrection() override;
  double GetTransitionElevationCorrection() override;
  void SetTransitionNorthingCorrection(double value) override;
  void SetTransitionEastingCorrection(double value) override;
  void SetTransitionElevationCorrection(double) override {}
  void EventOccurred(HANDLE event) override;
  void EventTimeout() override;
  bool ExtractMeasurement(const char* message, bool tracking) override;
  bool TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level) override;
  unsigned long GetSendCommandTimeout() override;
  bool ChangeToSingleMeasurement() override;

  // --- Operations this class adds ---
  virtual bool IsTracking() { return m_bTrackingActive.load() && m_bTargetLocked.load(); }
  virtual bool SetSearchPattern(TS_SearchMode mode);
  virtual bool SetSearchRange(TS_SearchMode mode, double vertical, double horizontal);
  virtual bool CanOnlyTrackFast() { return true; }
  virtual double SearchRangeH() { return 0.0; }
  virtual double SearchRangeV() { return 0.0; }
  virtual double HomeH() { return 0.0; }
  virtual double HomeV() { return 0.0; }
  virtual bool StartTracking() { return false; }
  virtual bool StopTracking() { return false; }
  virtual bool RotateToHomePosition() { return false; }
  virtual bool IsConnected() { return false; }
  virtual void SetHomePosition() {}
  virtual bool RotateToLastTrackPosition() { return false; }
  virtual bool SetTrackAndReadMeasurementMode() { return true; }
  virtual bool IsLastFaceDirect() { return Face() == 1; }
  virtual bool IsRadioConnection();
  // The instrument is reached through the maker's serial remote-control unit.
  virtual bool IsFervoConnection() { return PortString() == L"Serial Remote"; }
  virtual bool IsTarnelConnection() { return IsFervoConnection(); }
  virtual bool StartContinuousMeasurement();
  virtual int getHorizontalSmoothing() { return m_nHorizontalSmoothing; }
  virtual void setHorizontalSmoothing(int v) { m_nHorizontalSmoothing = v; }
  virtual int getVerticalSmoothing() { return m_nVerticalSmoothing; }
  virtual void setVerticalSmoothing(int v) { m_nVerticalSmoothing = v; }
  virtual bool LockOntoPrism() { return SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0); }
  virtual bool SetZeroVertical(TS_ZeroVertical z);
  virtual bool SetTilt(TS_TiltMode mode);
  virtual bool SetUnits(TS_DistUnits distance, TS_AngleUnits angle, TS_ZeroVertical zero);
  virtual bool SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs);
  virtual TS_AutoTrackMode AutoTrackingMode();
  virtual bool SetMeasurementOuputMode(bool) { return true; }
  virtual bool NewTrackingPosition(int timeoutMs);
  virtual bool IsConnectionComplete() { return CommsConnected() && m_bConnectionComplete.load(); }

  // The full settings command (sent without regard to the connection).
  bool SetAutoTrackStatus(bool firstSwitch, int edmLevel, bool signSwitch, TS_TiltMode tilt, int zeroVertical,
                          int speed, int waitSeconds, bool secondSwitch, bool spiral, double left, double right,
                          double down, double up, int sensitivity, int angleUnit);
  bool GetRotationStatus();

  // --- Hand-over ---
  void startTransition(CGeoPoint other, double distance);
  void cancelTransition();
  void applyCurrentTransitionOffset(CGeoPoint& position);
  void takeOverSensor(CHalvexRoboticTS* other, bool smooth, double distance);
  bool isTransitioning();
  geo_nee LastTransition();
  double CurrentTransitionDistance();

  // --- State, for the dialogs and tests ---
  bool TrackingActive() const { return m_bTrackingActive.load(); }
  bool TargetLocked() const { return m_bTargetLocked.load(); }
  bool SearchRequested() const { return m_bSearchRequested.load(); }
  bool Stopping() const { return m_bStopping.load(); }
  HANDLE NewTrackEvent() const { return ModelEvent1(); }

protected:
  bool OpenSensorComms(bool flag) override;
  // The command that switches the automatic tracking to `mode`; null for other modes.
  static const char* AutoTrackCommand(TS_AutoTrackMode mode);
  // The battery character of a reply into the battery status; listeners hear 0x8020 when the
  // status crosses 3 (or was unknown and is 3; with `unsetIsHigh`, unknown counts as 3 or more).
  void ApplyBattery(char battery, bool unsetIsHigh);
  // A settings command: false without sending while it is not the station's turn.
  bool Settings(const std::string& command, bool pause);
  bool Connected() { return GetCommsState() == COMMS_CONNECTED; }
  void ShowTracking(bool tracking);
  // Lock wait of a measurement without distance; false when the measurement fails.
  bool WaitForLock(TS_Measurement& m);
  // Reads a robotic measurement reply into `m`; false when it cannot be read.
  bool TakeRoboticReply(const std::string& reply, TS_Measurement& m, bool unsetIsHigh);

  std::atomic<DWORD> m_dwTrackingStart{0};
  std::atomic<DWORD> m_dwLastLockTime{0};
  // When the event thread had published the position of the last message with a distance.
  std::atomic<DWORD> m_dwLastMeasuredTick{0};
  std::atomic<DWORD> m_nCounter1{0};
  std::atomic<DWORD> m_nCounter2{0};
  std::atomic<bool> m_bSearchFlag{false};
  std::atomic<bool> m_bSearchingAfterLoss{false};
  std::atomic<bool> m_bTrackingActive{false};
  std::atomic<bool> m_bConnectionComplete{false};
  std::atomic<bool> m_bTargetLocked{false};
  std::atomic<bool> m_bLostWhileSearching{false};
  std::atomic<bool> m_bQuickTopo{true};
  std::atomic<bool> m_bStopping{false};
  std::atomic<bool> m_bSearchRequested{false};
  std::atomic<bool> m_bHeadRotating{false};
  double m_dSearchCentreH = GEO_UNSET;
  double m_dSearchCentreV = GEO_UNSET;
  bool m_bFlag = true;
  CTurnArrowDlg* m_pTurnDlg = nullptr;

  // Hand-over, under m_transitionLock.
  mutable std::mutex m_transitionLock;
  geo_nee m_lastOffset{0.0, 0.0, 0.0};
  double m_dCurrentElevationOffset = 0.0;
  double m_dTransitionDistance = 0.0;
  double m_dCorrectionN = 0.0;
  double m_dCorrectionE = 0.0;
  double m_dCorrectionZ = 0.0;
  CGeoPoint m_ptTransitionStart;
  bool m_bTransitioning = false;
  double m_dCurrentTransitionDistance = GEO_UNSET;
  int m_nHorizontalSmoothing = 0;
  int m_nVerticalSmoothing = 0;
};
