// CPositionSensor: the abstract base of every device that gives a machine its position -- GNSS
// receivers, total stations, local positioning systems and their simulators. It owns what they
// share: the transport and the connect thread that opens it, the comms state, the current position
// with its time stamp and elevation bias, the path estimator, the surface iterators at the
// sensor's point, up to ten windows that receive its notification messages, the machine's change
// event, the machine attitude, the link to the valve controller and the process-wide position log.
//
// Threads: the UI thread attaches windows, opens and closes; the machine's event thread reads
// positions and extrapolates; one connect thread per OpenComms runs OpenSensorComms; each derived
// class's read thread calls NewPosition and NotifyAll and changes the comms state. m_csOpen
// serialises OpenComms and the connect-thread bookkeeping of CloseComms; m_csData guards the
// position, its time stamp, the bias, the valve-controller pointer, the path estimator and every
// write of the comms state. Flags read across threads are atomics. No operation holds both locks.
//
// CloseComms waits for the connect thread without a time-out; it first raises the closing flag,
// which every connect sequence checks (ConnectAborted) together with the cancel flag, so the wait
// ends as soon as the sequence reaches its next check. A derived close says whether it waits
// (CloseSensorComms); a close on the connect thread itself never waits, whatever it says. The
// connect thread runs the derived class's OpenSensorComms, so a derived class closes (CloseComms)
// in its own destructor; the base destructor then only reaps a thread that already ended.
#pragma once

#include "dovrel/implement/PathCalc.h"
#include "dovrel/sensor/CommsState.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <mutex>
#include <vector>

class C2DElevationSensor;
class CCommsAbstractionLayer;
class CConnectingToSensorDlg;
class CDialog;
class CGeoSurface;
class CGPS;
class CImplement;
class CImplementControlInterface;
class CLogFile;
class CSensorAdjustDlg;
class CSensorButton;
class CSensorClock;
class CSlopeSensor;
class CValveControlInterface;
class CWinThread;
class CWnd;
class CXMLMachineFile;
class VU21GenericDlg;
class VU21TabDialog;
struct MenuTree;
struct SensorObservation;

// Messages the sensors post to their attached windows (wParam and lParam 0).
enum PositionSensorMessage : UINT {
  PSM_TRACKING_LOST = 0x801E,
  PSM_TRACKING_GAINED = 0x801F,
  PSM_BATTERY_STATE = 0x8020,
  PSM_TILT = 0x8021,
  PSM_START_UP = 0x8022,
  PSM_CONNECTED = 0x8023,
  PSM_FAST_POSITIONING_STOPPED = 0x8024,
  PSM_RADIO_LINK_STATE = 0x8025,
  PSM_NEW_POSITION = 0x8026,
  PSM_NO_POSITION = 0x8027,
  PSM_COMMS_STATE_CHANGED = 0x8400,
  PSM_COMMS_CLOSED = 0x8401,
  PSM_NEW_POSITION_FAST = 0x8402,
  PSM_NEW_POSITION_SLOW = 0x8403,
  PSM_SATELLITE_PLANNING = 0x8404,
  PSM_SATELLITES_UPDATED = 0x8406,
  PSM_UNDEFINED_FAST_POSITION = 0x8407,
  PSM_ATTITUDE_UPDATED = 0x8408,
  PSM_RADIO_LINK_MESSAGE = 0x8409,
  PSM_GNSS_NO_POSITION = 0x840A,
};

// Results of SetPrismConstant.
enum SENSOR_SETPRISMCONSTANT_Error : int {
  SENSOR_PRISM_CONSTANT_SET = 0,
  SENSOR_PRISM_CONSTANT_OUT_OF_RANGE = 1,
  SENSOR_PRISM_CONSTANT_FAILED = 2,
};

class CPositionSensor {
public:
  static constexpr int kMaxAttachedWindows = 10;

  CPositionSensor();
  CPositionSensor(const CString& name, CXMLMachineFile& file, void* changeEvent);
  CPositionSensor(const CString& name, void* changeEvent);
  CPositionSensor(const CPositionSensor&) = delete;
  CPositionSensor& operator=(const CPositionSensor&) = delete;
  virtual ~CPositionSensor();

  // --- Communications ---
  // Starts the connect thread unless the sensor is connecting, connected or virtual.
  void OpenComms(bool flag);
  virtual bool CloseComms();
  virtual CommsState GetCommsState();
  virtual bool CommsConnected();
  virtual void CancelComms();
  virtual int ConnectionProgress();
  virtual void SetChangeEvent(void* changeEvent);
  virtual CConnectingToSensorDlg* ConnectionDialog(CString text, CWnd* parent) = 0;
  virtual void ReleaseConnectionDlg() = 0;
  virtual CSensorButton* GetButton(CWnd* parent, UINT id) = 0;
  virtual CSensorButton* LockButton() = 0;
  virtual void DeleteButton() = 0;
  virtual CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id);
  virtual void EndSensorAdjust();
  virtual CDialog* GetCalibrateDlg(CImplement* implement, CWnd* parent, UINT id);
  virtual void EndSensorCalibrate();
  virtual void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet);
  virtual void EndDiagnostics();

  // --- Position ---
  virtual bool GetPosition(CGeoPoint& out);
  virtual bool ExtrapolatePosition(DWORD aheadMs, double grade, CGeoPoint& out);
  virtual void NewPosition(const CGeoPoint& position);
  virtual CGeoSurfaceIterator& ElevationIterator();
  virtual void SetElevationSurface(CGeoSurface* surface, bool extrapolate);
  virtual double AdditionalElevationOffset();
  virtual CGeoSurfaceIterator& ExistingGroundIterator();
  virtual void SetExistingGroundSurface(CGeoSurface* surface);
  virtual double EstimatedHeading();
  virtual bool PositionDataValid(CString& reason, bool flag);
  virtual bool PositionDataValid(bool flag);
  virtual void UpdateVeskLogFlags(UINT& flags);
  virtual CGPS* GetAuxiliaryGPS();
  virtual void SetDualAntennaVector(geo_vector& vector);
  virtual void SetKomatsuExcavatorConnected(bool connected);
  virtual bool GPSTime(WORD& week, DWORD& ms);
  virtual bool GetHeading(double& heading);
  virtual bool GetSecondaryHeading(double& heading);
  virtual void SetInitialHeading(double heading);
  virtual bool GetCrossSlope(double& slope);
  virtual bool GetMainSlope(double& slope);
  virtual bool GetRotation(double& rotation);
  virtual bool TwinSensors();
  virtual bool Simulator();
  virtual bool KeyPressed(BYTE key);
  virtual void SetSimulatorVelocity(double velocity);
  virtual double AdjustSimulatorSpeed(double delta);
  virtual void AdjustSimulatorHeading(double delta);
  virtual void AdjustSimulatorPitch(double delta);
  virtual void AdjustSimulatorRoll(double delta);
  // Sets the position only while all three grid coordinates are undefined.
  virtual void ChangeSimulatorPos(CGeoPoint& position);
  virtual void SetSimPosition(CGeoPoint& position);
  virtual void SetSimulatorHeightOffset(double offset);
  virtual void EnhanceCutFill(double value, double& cut, double& fill);
  virtual CString Identifier() const;
  virtual CString SubIdentifier() const;
  virtual void BuildXML(CXMLMachineFile& file) = 0;
  virtual void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) = 0;
  virtual UINT StringID() const = 0;
  virtual CString MountedOn();
  virtual bool SetElevationOffset(double offset);
  virtual void UpdateCut(double cut);
  virtual void UpdateAuto(bool on);
  virtual void UpdateDisplayAuto(bool on);
  virtual void UpdateSiteClientActive(bool active);
  virtual void UpdateSiteClientConnected(bool connected);
  virtual void UpdateSiteClientMail(bool mail);
  virtual void UpdateSlopeOffset(double offset);
  virtual void UpdateHaulCounts(int counts);
  virtual void UpdateCustomFloatValue(UINT key, double value);
  virtual int GetControlMenuIDs(int next, std::vector<MenuTree>& menus);
  virtual int GetToolMenuIDs(int next, std::vector<MenuTree>& menus);
  virtual int GetSetupMenuIDs(int next, std::vector<MenuTree>& menus);
  virtual bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result);
  virtual bool EndMenuRequest(UINT id, int result, bool& changed);
  virtual UINT GetSurveyMenuFlags();
  virtual UINT GetSetupMenuFlags();
  virtual void SetWithinDesignArea(bool within);
  virtual void SetSecondarySensorsOnline(bool online);
  virtual void SetDogboneCalibrated(bool calibrated);
  virtual void SetControllerConnected(bool connected);
  virtual bool StartFastPositioning();
  virtual bool StopFastPositioning();
  virtual bool FastPositioningActive();
  virtual bool IsRobotic();
  virtual bool IsManual();

  // --- Valve settings, routed to the machine's valve controller ---
  virtual void SetValveControlInterface(CValveControlInterface* valves);
  virtual bool HasElevationValveControl();
  virtual bool HasSlopeValveControl();
  virtual bool ValveRaiseLowerIsFrontRear();
  virtual bool ValveRaiseLowerIsLeftRight();
  virtual bool SetElevationLowerValveOffset(UINT offset);
  virtual int ElevationLowerValveOffset();
  virtual bool SetElevationRaiseValveOffset(UINT offset);
  virtual int ElevationRaiseValveOffset();
  virtual bool SetElevationLowerValveGain(WORD gain);
  virtual WORD ElevationLowerValveGain();
  virtual bool SetElevationRaiseValveGain(WORD gain);
  virtual WORD ElevationRaiseValveGain();
  virtual bool SetRightElevationLowerValveGain(WORD gain);
  virtual WORD RightElevationLowerValveGain();
  virtual bool SetRightElevationRaiseValveGain(WORD gain);
  virtual WORD RightElevationRaiseValveGain();
  virtual WORD ElevationValveDeadband();
  virtual bool SetElevationValveDeadband(WORD deadband);
  virtual void SetElevationAtMax(bool atMax);
  virtual void SetElevationAtMin(bool atMin);
  virtual bool ElevationAtMax();
  virtual bool ElevationAtMin();
  virtual bool MastMovable();

  // --- Position quality ---
  virtual double MaxAllowableStaticHorzPrecisions() = 0;
  virtual double MaxAllowableStaticVertPrecisions() = 0;
  virtual double MaxAllowableMovingHorzPrecisions() = 0;
  virtual double MaxAllowableMovingVertPrecisions() = 0;
  virtual double MaxAllowableControlHorzPrecisions() = 0;
  virtual double MaxAllowableControlVertPrecisions() = 0;
  virtual bool IsLocalizationRequiredAndNotAvailable() = 0;
  virtual bool IsOutputLocalized() const;
  virtual void SetMaxAllowableControlHorzPrecisions(double precision);
  virtual void SetMaxAllowableControlVertPrecisions(double precision);
  virtual int RequiredStaticMeasurementCount();
  virtual int RequiredControlMeasurementCount();
  virtual void SetRequiredControlMeasurementCount(int count);
  virtual bool HorzPrecisionWithinTolerance();
  virtual bool VertPrecisionWithinTolerance();
  virtual bool CheckAcceptablePositionQuality();
  virtual bool IsSorvikSensor();
  virtual bool MakeObservation(SensorObservation& observation);
  virtual void ReduceObservation(CGeoPoint& point, double value);
  virtual void ReduceObservation(SensorObservation& observation, double value);
  // Takes ownership of the transport (a previous one is not deleted).
  virtual void SetComms(CCommsAbstractionLayer* comms);
  virtual DWORD LastCommsError();
  virtual void SetMachineAttitude(double heading, double pitch, double roll);
  virtual bool StationPos(CGeoPoint& station);
  virtual double Velocity();
  virtual bool PosHorzVel_Dir(double& speed, double& direction, bool flag);
  virtual double PosHorzRMS() = 0;
  virtual double PosVertRMS() = 0;
  virtual void GoVirtual();
  virtual void LeaveVirtual();
  virtual void ProjectChanged();
  virtual void WaitForProjectChangeFinish();
  virtual bool CanChangePrismConstant();
  virtual SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool flag);
  virtual bool CanMeasureControlPoint();
  virtual bool HasStation();
  virtual bool HasBaseStation();
  virtual bool HasCalibration();
  virtual bool CanReflectorless();
  virtual bool AllowAutoTopo();
  virtual bool AutoTopoDisabled();
  virtual double BaseHeightToActual(double height);
  virtual double SlopeHeightToActual(double height);

  // --- Windows ---
  virtual void NotifyAll(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Attach(CWnd* window);
  virtual void Detach(CWnd* window);

  virtual void SetElevationBias(double bias);
  virtual bool CanRotate();
  virtual bool StopRotation();
  virtual CString GetSensorType();
  virtual bool PrepareToUpdateStakoutTarget();
  virtual bool StartTrackingOnConnect();
  virtual double MaxAutoZoomFactor();
  virtual bool ShowStakeoutTargetDeltasFromSensor();
  virtual bool AllowAudioReporter();
  virtual bool SimHeading(double& heading);
  virtual void SetSimHeading(double heading);
  virtual bool SimReversing();
  virtual bool IsVirtual();
  virtual bool IsBluetoothConnection();
  virtual bool IsWindowsBluetoothConnection();
  virtual bool CanConnectViaRadio();
  virtual bool InitialiseRadio(int channel);
  virtual bool Connecting();
  virtual void GetMachineAttitude(double& heading, double& pitch, double& roll);
  virtual void GetMachineAttitudeInGPSFrameLegacy(double& heading, double& pitch, double& roll);
  virtual void GetMachineAttitudeInGPSFrameNew(double& heading, double& pitch, double& roll);
  virtual void UpdateSlope3DButton(CSlopeSensor* sensor);
  virtual void Update2DElevation3DButton(C2DElevationSensor* sensor);
  virtual bool Installed();
  virtual void UpdateRelativePositionValid(bool valid);
  virtual bool GetRelativePositionValid();
  virtual bool CanDetermineReversing();
  virtual bool Reversing();
  virtual bool NeedAPreciseFixForHeadingCalcs();
  virtual void SetStatus(CImplementControlInterface* controller);
  virtual bool ReconnectEvenIfUserCancelled();
  // Writes one record of the current position to the position log.
  virtual void LogSensorData() = 0;
  virtual void UpdateLowPrecisions(bool low);
  virtual void SetIsHeadingOnly(bool headingOnly);
  virtual bool IsHeadingOnly();
  virtual void PowerOffRequested();

  // --- Non-virtual ---
  bool UserCancelled() const { return m_bUserCancelled.load(); }
  // Waits for a running connect thread (not when called on it); always true.
  bool WaitForConnectThread();
  CCommsAbstractionLayer* Comms() const { return m_pComms; }
  ULONGLONG GetPositionJavaTime() const { return m_nPositionJavaTime.load(); }
  // The path estimator; read it through the sensor's accessors while a read thread feeds it.
  CPathCalc& SensorPath() { return m_path; }
  void SetHeadingEstimator(CPathCalc* estimator);
  void SetMotionParameters(double maxHorizontalSpeed, double maxVerticalSpeed, DWORD expectedUpdateMs,
                           int maxRegressionCount, double minPositionTolerance);
  void SetMotionMinRegression(int count);
  double ElevationBias();
  void StartLogging(CLogFile* log) { m_pLog.store(log); }
  void StopLogging() { m_pLog.store(nullptr); }
  void SetUseNewAttitudeCommand(bool on) { m_bUseNewAttitudeCommand.store(on); }
  bool UseNewAttitudeCommand() const { return m_bUseNewAttitudeCommand.load(); }
  const CString& Name() const { return m_strName; }
  void SetNoChangeEvent(bool on) { m_bNoChangeEvent.store(on); }
  // The event a new position signals, and whether it is kept quiet.
  void* ChangeEvent() const { return m_hChangeEvent.load(); }
  bool NoChangeEvent() const { return m_bNoChangeEvent.load(); }

  bool MountedOnRight() const { return m_nMountPosition == 2 || m_nMountPosition == 6; }
  bool MountedOnLeft() const { return m_nMountPosition == 1 || m_nMountPosition == 5; }
  bool MountedInMiddle() const { return m_nMountPosition == 0 || m_nMountPosition == 4; }
  bool MountedOnBody() const
  {
    return m_nMountPosition == 0 || m_nMountPosition == 1 || m_nMountPosition == 2 || m_nMountPosition == 9;
  }
  bool MountedOnImplement() const
  {
    return m_nMountPosition == 4 || m_nMountPosition == 5 || m_nMountPosition == 6;
  }
  void SetMountPosition(int mount) { m_nMountPosition = mount; }
  int MountPosition() const { return m_nMountPosition; }

  // The clock this sensor and its path estimator read (null: the system's).
  void SetClock(const CSensorClock* clock);
  const CSensorClock& Clock() const { return *m_clock; }

  // --- The process-wide position log ---
  // Opens a new log named after the local time in the data root's LOGS folder.
  static void EnableFileLogging(const CSensorClock* clock = nullptr);
  // The file EnableFileLogging opens at local time `time`.
  static CString PositionSensorLogPath(const SYSTEMTIME& time);
  static void OpenAsciiLogFile(const wchar_t* path);
  // Opens a recorded log for playback and enters playback mode.
  static void OpenAsciiLogFileForReading(const wchar_t* path);
  // Ends playback: closes the recorded log and leaves playback mode.
  static void CloseAsciiLogFileForReading();
  static void CloseAsciiLogFile();
  static void EnableAsciiLogging(bool on) { m_sbEnableFileLogging.store(on); }
  static bool IsAsciiLogging() { return m_sbEnableFileLogging.load(); }
  static void SetStartTickCount(DWORD tick) { m_dwStartTickCount.store(tick); }
  static bool PlaybackMode() { return m_playbackmode.load(); }

  static std::atomic<CLogFile*> m_PosSensorLogFile;
  static std::atomic<bool> m_sbEnableFileLogging;
  static std::atomic<bool> m_playbackmode;
  static std::atomic<DWORD> m_dwStartTickCount;

protected:
  // The connect-thread body: the base opens the transport.
  virtual bool OpenSensorComms(bool flag);
  virtual void SetupCommsLogin(CString portText);
  virtual void CalculatePositionJavaTime();
  // Starts the connect thread suspended; null when it cannot be made.
  virtual CWinThread* BeginConnectThread();

  // The body of CloseComms: closes the transport and marks the sensor disconnected, waiting for
  // (and reaping) the connect thread only when asked and when not called on that thread.
  bool CloseSensorComms(bool waitForConnectThread);
  // Closes the transport for CloseSensorComms (false without one). A sensor whose threads swap
  // or delete the transport while it runs closes it under the locks they hold for that, never
  // while waiting for them to end.
  virtual bool CloseTransport();
  // True on this sensor's connect thread, while it runs OpenSensorComms.
  bool OnConnectThread() const;
  // Writes the comms state under m_csData.
  void SetCommsState(CommsState state);
  // True once the user cancelled or CloseComms is closing: a connect sequence stops here.
  bool ConnectAborted() const { return m_bUserCancelled.load() || m_bClosing.load(); }
  // The opens asked for so far (OpenComms calls, counted whether or not they started a connect),
  // the closes made so far, and whether an open was asked for since the last close (or since the
  // sensor was made).
  unsigned OpensAsked() const { return m_nOpensAsked.load(); }
  unsigned ClosesMade() const { return m_nCloses.load(); }
  bool OpenedSinceClose() const { return m_bOpenedSinceClose.load(); }
  // Feeds the path estimator under m_csData.
  void UpdatePath(CGeoPoint& position, double tolerance);
  // Heading correction of both attitude forms for the site calibration's rotation.
  static double SiteCorrectedHeading(double heading);

  std::atomic<bool> m_bConnecting{false};
  std::atomic<void*> m_hChangeEvent{nullptr};
  CString m_strName;
  int m_nMountPosition = 5;
  double m_dPositionPrecision = 0.01;
  bool m_bDataValid = true;
  std::atomic<bool> m_bFastPositioning{false};
  std::atomic<bool> m_bNoChangeEvent{false};
  std::atomic<bool> m_bUserCancelled{false};
  CWinThread* m_pConnectThread = nullptr; // under m_csOpen
  std::atomic<HWND> m_hAttachedWindows[kMaxAttachedWindows];
  CGeoSurfaceIterator m_itElevation;
  CGeoSurfaceIterator m_itExistingGround;
  std::atomic<CLogFile*> m_pLog{nullptr};
  CPathCalc m_path;
  CPathCalc* m_pHeadingEstimator = nullptr;
  std::atomic<CommsState> m_eCommsState{COMMS_DISCONNECTED};
  CGeoPoint m_ptCurrent;
  std::atomic<ULONGLONG> m_nPositionJavaTime{0};
  CCommsAbstractionLayer* m_pComms = nullptr;
  CValveControlInterface* m_pValveControl = nullptr;
  CString m_strMountedOn;
  bool m_bOpenFlag = false;
  std::atomic<bool> m_bRelativePositionValid{false};
  std::atomic<bool> m_bUseNewAttitudeCommand{false};
  double m_dAttitudeHeading = GEO_UNSET; // the three under m_attitudeLock
  double m_dAttitudePitch = GEO_UNSET;
  double m_dAttitudeRoll = GEO_UNSET;
  std::atomic<int> m_nConnectionProgress{0};
  bool m_bDisplayAuto = false;
  std::atomic<bool> m_bVirtual{false};
  double m_dElevationBias = 0.0;
  bool m_bHeadingOnly = false;
  std::atomic<bool> m_bPowerOffRequested{false};
  // Raised by CloseComms while it closes, for the connect sequence to stop at its next check.
  std::atomic<bool> m_bClosing{false};
  // Every OpenComms call, whether one came since the last close, and every close.
  std::atomic<unsigned> m_nOpensAsked{0};
  std::atomic<bool> m_bOpenedSinceClose{false};
  std::atomic<unsigned> m_nCloses{0};
  CCriticalSection m_csOpen;
  CRITICAL_SECTION m_csData;
  std::mutex m_attachLock;   // orders Attach and Detach among themselves
  std::mutex m_attitudeLock; // keeps the three attitude angles together

private:
  void Setup();
  void CloseTransportAndThread();
  static UINT ConnectProc(void* param);

  const CSensorClock* m_clock;
};
