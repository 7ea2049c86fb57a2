// CGPS: the driver of one machine-control GNSS receiver. A machine (or the sensor factory) makes
// one per receiver record of its machine file; the driver owns the receiver's link and read
// thread, its antennas, its status button and dialogs, and every value decoded from the
// receiver's messages. It is a position sensor, so the machine reads positions from it and the
// attached windows receive its messages, and a slope control interface, through which it hands
// out the slope sensors computed from two antennas or from the blade-sensor system.
//
// A second receiver of a dual-receiver machine is itself a CGPS: the auxiliary receiver, reached
// over a link of its own, or the wrapped receiver, whose messages arrive inside this receiver's
// stream.
//
// Threads: the connect thread of the base runs OpenSensorComms (which holds m_csOpenGPS, but for
// the pause between open attempts, which a close ends) and the configuration; the read thread
// reads, frames and decodes the stream and calls the position notification; command senders on any
// thread run one exchange at a time under m_csCommand and write the link under m_csSend; the UI
// thread asks for buttons, dialogs and menus. Decoded values sit under m_csPosition, the status
// button under m_csButton, the observer under m_csObserver.
// Lock order: m_csCommand before the answer lock and m_csSend; the base's data lock before
// m_csPosition (never the other way round: the comms state is read from its atomic while
// m_csPosition is held).
//
// The parts of the receiver that other subsystems build (the correction radio, the blade-sensor
// system, the receiver's pipes and tunnels, its on-board logging, the dialogs of the receiver
// screens) are left out until they exist; the operations that need them refuse.
#pragma once

#include "dovrel/gnss/AttitudeSentences.h"
#include "dovrel/gnss/GPSBladeValues.h"
#include "dovrel/gnss/GPSWaits.h"
#include "dovrel/gnss/JCommandParameters.h"
#include "dovrel/gnss/JCommandTable.h"
#include "dovrel/gnss/JDiscoveryMessages.h"
#include "dovrel/gnss/JMessageStream.h"
#include "dovrel/gnss/JNavigationMessages.h"
#include "dovrel/comms/LinkLock.h"
#include "dovrel/gnss/SatelliteData.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "project/Almanac.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CConnectingToGPSDlg;
class CDialog;
class CProgressCtrl;
class CRadioTypeDlg;
class CWnd;
class CGNSSAntenna;
class CGNSSRadio;
class CGPSElevationControlButton;
class CGPSObserver;
class CRedUruvoformation;
class CSensorAdjustDlg;
class CSensorStatusDlg;
class CSlopeSensor;
class CLorquinAlignmentDlg;
class CRazorivSlopeSensor;
class CRazorivDiagnosticsDlg;
class CRazorivBodyDiagnosticsDlg;
class CRazorivFrameDiagnosticsDlg;
class CTCPComms;
class VU21MessageBox;

// String-table texts of the receiver.
constexpr UINT IDS_GPS_GNSS = 15335;               // "GNSS"
constexpr UINT IDS_GPS_NOT_RESPONDING = 15710;     // "Receiver is not responding ..."
constexpr UINT IDS_SETTING_UP_PZGPS = 15185;       // "Setting up pzGPS..."
constexpr UINT IDS_GPS_NO_LOCALIZATION = 15212;    // "Control file has no GPS localization ! ..."
constexpr UINT IDS_GPS_FIX = 15306;                // "Fix"
constexpr UINT IDS_GPS_CONFIGURE_RADIOS = 15182;   // "Configure radios..."
constexpr UINT IDS_GPS_ANTENNA_ALIGNMENT = 15517;  // "Antenna alignment..."
constexpr UINT IDS_GPS_VALVE_OFFSETS = 15141;      // "Valve offsets..."
constexpr UINT IDS_GPS_SETUP_SLOPE_SYSTEM = 15183; // "Setting up Orvan²..."
constexpr UINT IDS_GPS_SETUP_RECEIVER = 15184;     // "Setting up receiver..."
constexpr UINT IDS_GPS_SETUP_RADIO_LINK = 15186;   // "Setting up radio link..."
constexpr UINT IDS_GPS_SETUP_MASTLESS = 16108;     // "Setting up Vandrel™..."
constexpr UINT IDS_GPS_AUTO_DISENGAGED = 15059;    // "Auto Control Disengaged!"
// The second maker's cylinder-resetting requests ("Cylinder Sensor Reset Request!" and what to move).
constexpr UINT IDS_GPS_RESET_LIFT = 15473;
constexpr UINT IDS_GPS_RESET_TILT = 15878;
constexpr UINT IDS_GPS_RESET_ANGLE = 15041;
constexpr UINT IDS_GPS_RESET_TILT_LEFT = 15880;
constexpr UINT IDS_GPS_RESET_TILT_RIGHT = 15881;
constexpr UINT IDS_GPS_RESET_LIFT_UP = 15472;

// Messages the receiver posts to its attached windows beyond the sensors' own.
constexpr UINT PSM_PPP_STATE_CHANGED = 0x840D;
constexpr UINT PSM_PPP_CONNECTED = 0x840E;
constexpr UINT PSM_BT_DISCOVERY_ENDED = 0x8410;

// Correction formats (the radios use the same numbers).
enum gps_CorrectionType : int {
  GPS_CORRECTION_CMR = 0,
  GPS_CORRECTION_RTCM21 = 1,
  GPS_CORRECTION_CMR_PLUS = 2,
  GPS_CORRECTION_RTCM30 = 3,
  GPS_CORRECTION_RTCM_VRS = 4,
  GPS_CORRECTION_TUNNELLED = 5,
  GPS_CORRECTION_RTCM32_MSM3 = 6,
  GPS_CORRECTION_RTCM32_MSM4 = 7,
  GPS_CORRECTION_RTCM32_MSM5 = 8,
  GPS_CORRECTION_NONE = 9,
};

enum gps_AntennaInput : int { GPS_ANTENNA_INTERNAL = 0, GPS_ANTENNA_EXTERNAL = 1, GPS_ANTENNA_AUTO = 2 };
// The receiver's PPP link as it reports it.
enum gps_PPPStatus : int { GPS_PPP_NOT_CONNECTED = 0, GPS_PPP_CONNECTING = 2, GPS_PPP_CONNECTED = 4 };

// Answer types beyond the message index (JGPS_ResponseType).
inline constexpr DWORD JGPS_ErrorResponse = 1;
inline constexpr DWORD JGPS_AcceptedResponse = 36;
inline constexpr DWORD JGPS_NoResponse = 37;

// Where the receiver's UTC time may set the computer's clock. Off by default; when on, the
// driver calls the setter (the platform's by default) until it accepts a time once.
struct GPSClockSetting {
  bool Enabled = false;
  std::function<bool(const SYSTEMTIME&)> Setter;
};

// The receiver's settings that the system keeps outside the machine file.
struct GPSSettings {
  // The address a receiver answers on as it leaves the factory, compared as text when the
  // auxiliary receiver's link is derived from the primary's.
  CString FactoryTCPAddress = L"192.168.0.1";
  // The folder of the script files sent during configuration (empty: the program's folder).
  CString ScriptFolder;
  // The port of the receiver's second network link.
  WORD SecondLinkPort = 8002;
};

// One file of the receiver's own log folder.
struct GPSLogFile {
  CString Name;
  unsigned Size = 0;
  unsigned Time = 0;
};

// Values the receiver's answers bring back for the machine-integration, Bluetooth, logging and
// levelling commands, kept by the driver for the operations that read them.
struct GPSAnswerValues {
  // Blade slope, pitch and yaw offsets, then the body's and the frame's.
  double Offsets[9] = {};
  int ValveOffsets[4] = {};
  double BladeAngleCorrection[9] = {};
  struct ValveModel {
    bool Upper = false;
    bool Lower = false;
    int State = 0;
    int Result[4] = {};
    std::map<int, std::array<double, 6>> FOPDT;
  };
  ValveModel Elevation, Slope;
  CString BTAddress, BTPort, BTName, BTPin, BTClientAddress, BTClientPin, BTComment;
  bool BTModeBcsp = false, BTFilterSr = false, BTClientSvc = false, BTClientServiceSb = false;
  int BTInquiryTimeout = 0, BTResults = 0, BTState = 1, BTServiceType = 0, BTServiceId = 0;
  bool LogRotation = false;
  int LogRotationCount = 0;
  int IMURevisions[6] = {};
  bool ELCMode = false;
  int ELCCalibrationMode = 3;
  int ELCRunTime = 0;
  CString ELCDates[3];
  bool ELCNeeded[3] = {};
  std::vector<GPSLogFile> LogFiles;
};

// The receiver type code of a model answer (the first 29 characters are searched).
int JGPSReceiverTypeOfModel(std::string_view answer);
// The full GPS week of a week number the receiver reports modulo 1024.
int JGPSFullWeek(int receivedWeek);

class CGPS : public CPositionSensor, public CSlopeControlInterface {
public:
  using ButtonFactory = std::function<CGPSElevationControlButton*(CRedUruvoformation*, CWnd*, UINT)>;
  using AdjustmentDlgFactory = std::function<CSensorAdjustDlg*(CGPS*, CGPS*, CImplement*, CWnd*, UINT)>;

  CGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory = {},
       AdjustmentDlgFactory adjustmentFactory = {}, const GPSSettings& settings = {})
      : CGPS(name, file, changeEvent, std::move(buttonFactory), std::move(adjustmentFactory), settings, true)
  {
  }
  ~CGPS() override;
  CGPS(const CGPS&) = delete;
  CGPS& operator=(const CGPS&) = delete;

  static CString StaticIdentifier() { return L"GPS"; }

  // --- Observer, receivers, settings ---
  void SetObserver(CGPSObserver* observer);
  CGPSObserver* Observer() const;
  CGPS* GetAuxiliaryGPS() override { return m_pAuxiliaryGPS; }
  bool IsAnAuxiliaryGPS() const { return m_bIsAuxiliary; }
  bool IsAnAuxiliaryOstrevelSlave() const { return m_bIsAuxiliary && m_bIsSlave; }
  bool IsSharingCorrectionsWithPrimaryGPS() const { return m_bSharesCorrections; }
  bool IsNotConnectable() const { return m_bNotConnectable; }
  bool IsWrapped() const { return m_bIsAuxiliary && m_bIsSlave && m_bNotConnectable; }
  virtual void SetAuxiliaryGPS(CGPS* auxiliary, bool slave, bool sharesCorrections, bool forwardsFix,
                               bool notConnectable);
  virtual void SetWrappedGPS(CGPS* wrapped);
  void SetCombinedFix(bool combined) { m_bCombinedFix = combined; }
  const GPSSettings& Settings() const { return m_settings; }
  // Replaces the waits; the answer time-out becomes theirs.
  void SetWaits(const GPSWaits& waits);
  const GPSWaits& Waits() const { return m_waits; }
  void SetClockSetting(const GPSClockSetting& setting);
  // The receiver port the program talks to.
  std::string Port() const;
  // Also hands every trace line of this receiver to `sink` (the debugger output has no reader
  // here; a test or a diagnostics page may want them). Null stops it.
  void SetTraceSink(std::function<void(const CString&)> sink);
  // The reads of the link the read thread has made since the driver was made: the stream is read
  // in blocks, so a test can tell how many reads a stream of sentences took.
  unsigned StreamReads() const { return m_nStreamReads.load(); }

  // --- Control interface ---
  using CPositionSensor::OpenComms;
  using CPositionSensor::UpdateParametersFromXML;
  bool OpenComms() override { return true; }
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  CString SubIdentifier() const override { return CString(); }
  UINT StringID() const override { return IDS_GPS_GNSS; }
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  CString FirmwareVersion() override;
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor*, double offset) override { m_dDualSlopeOffset = offset; }
  double GetSlopeOffset(CSlopeSensor*, bool) override { return m_dDualSlopeOffset; }

  // --- Connection (the connect thread, the UI thread) ---
  // The connecting dialog, reset for the connect it is handed out for; handed out before that
  // connect is asked for, it starts the next open's connect as far as a cancel goes
  // (BeginConnectThread).
  CConnectingToSensorDlg* ConnectionDialog(CString title, CWnd* parent) override;
  void ReleaseConnectionDlg() override {}
  virtual bool GPSNotResponding();

  // --- Settings in the machine file ---
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) override;
  void GetRadioData(XMLGNSSRadio& radio) const { radio = m_radioRecord; }
  void SetRadioData(const XMLGNSSRadio& radio) { m_radioRecord = radio; }

  // --- UI hooks (UI thread) ---
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  CSensorButton* LockButton() override;
  void DeleteButton() override;
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void EndSensorAdjust() override;
  // The calibration dialog that measures a point with this receiver, owned and replaced per call.
  CDialog* GetCalibrateDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void EndSensorCalibrate() override;
  // One static observation through the static observation dialog, fast positioning paused.
  bool MakeObservation(SensorObservation& observation) override;
  bool ObservationInProgress() const { return m_bObservationInProgress.load(); }
  // The adjust dialog, its status pages and the diagnostics pages this receiver made.
  void DestroyReceiverDialogs();

protected:
  // The adjust dialog (the machine's when it makes one) for `receiver` and `auxiliary`, with the
  // status pages of `statusOf` and `auxStatusOf` where they are given, owned by this receiver.
  CSensorAdjustDlg* MakeAdjustmentDlg(CGPS* receiver, CGPS* auxiliary, CGPS* statusOf, CGPS* auxStatusOf,
                                      CImplement* implement, CWnd* parent, UINT id);

public:
  // The user's cancel, as the connecting dialog raises the cancel flag: the connect gives up at
  // its next step, no exchange is begun, and one waiting for its answer ends at once instead of
  // at its time-out (a forced exchange waits on). The flag is lowered by the next open.
  void Cancel();
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;
  // The Razoriv system's pages, each replacing the one made before: the first in Razoriv mode
  // only, the body and frame pages in mastless mode only (null otherwise). The receiver keeps
  // them until EndRazorivDiagnostics (or EndDiagnostics) deletes them.
  CRazorivDiagnosticsDlg* GetRazorivDiagnosticsDlg(VU21GenericDlg* sheet);
  CRazorivBodyDiagnosticsDlg* GetRazorivBodyDiagnosticsDlg(VU21GenericDlg* sheet);
  CRazorivFrameDiagnosticsDlg* GetRazorivFrameDiagnosticsDlg(VU21GenericDlg* sheet);
  void EndRazorivDiagnostics();
  int GetControlMenuIDs(int first, std::vector<MenuTree>& menus) override;
  int GetToolMenuIDs(int first, std::vector<MenuTree>& menus) override;
  int GetSetupMenuIDs(int first, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  // Lets the control menu's alignment dialog or its no-localization box go.
  void EndAlignment();
  UINT GetSurveyMenuFlags() override;
  UINT GetSetupMenuFlags() override;
  UINT ValveOffsetMenuID() const { return m_nControlMenuFirst + 1; }
  void SetWithinDesignArea(bool within) override;
  void SetSecondarySensorsOnline(bool online) override;
  void SetDogboneCalibrated(bool calibrated) override;
  void SetControllerConnected(bool connected) override;
  void SetKomatsuExcavatorConnected(bool connected) override;
  virtual void SetLiebherrConnected(bool connected);
  void UpdateAuto(bool on) override;
  virtual void UpdateAutoBad(bool bad);
  void UpdateDisplayAuto(bool on) override;
  void UpdateSiteClientActive(bool active) override;
  void UpdateSiteClientConnected(bool connected) override;
  void UpdateSiteClientMail(bool mail) override;
  void UpdateSlopeOffset(double offset) override;
  void UpdateHaulCounts(int counts) override;
  virtual void UpdateImplementAttitude(double a, double b, double c, double d);
  void UpdateCustomFloatValue(UINT key, double value) override;
  void UpdateLowPrecisions(bool low) override;
  void UpdateCut(double cut) override;
  virtual void UpdateNEZ(double elevationOffset);
  virtual bool EnableSlopeControl() { return true; }
  bool SetElevationOffset(double offset) override;
  void SetInitialHeading(double heading) override;
  double BaseHeightToActual(double height) override;
  double SlopeHeightToActual(double height) override;
  virtual void SetEbriskOffsets(double orientation, double pitch);
  bool CanMeasureControlPoint() override;
  void UpdateAPCToBladeCorner(double x, double y, double z);
  bool HasElevationValveControl() override;
  bool IsLocalizationRequiredAndNotAvailable() override;
  bool CanDetermineReversing() override;
  bool Reversing() override;
  CString GetSensorType() override { return L"GPS"; }
  bool TwinSensors() override { return DualAntenna(); }
  bool HasBaseStation() override { return false; }
  bool HasCalibration() override { return false; }

  // --- Positions, fixes and notification ---
  virtual void Notify10HzPosition(const geo_llh& position, WORD fix, DWORD msecsOfWeek);
  virtual void PositionChange10Hz();
  virtual void PositionChange1Hz();
  virtual void NotifyUI_NoPosition();
  virtual void NotifyUI_NewPosition(bool lowRate);
  virtual void SetPosFix(WORD fix);
  virtual void SetPosRMS(double horizontal, double vertical);
  virtual void RadioLinkMessage();
  bool PositionDataValid(CString& text, bool fixedSolution) override;
  using CPositionSensor::PositionDataValid;
  void UpdateVeskLogFlags(UINT& flags) override;
  void SetStatus(CImplementControlInterface* controller) override;
  void ReduceObservation(CGeoPoint& point, double height) override;
  void ReduceObservation(SensorObservation& observation, double height) override;
  void GoVirtual() override;
  void LeaveVirtual() override;
  void LogSensorData() override;

  // --- Position data ---
  virtual void GetWGS84(geo_llh& out);
  virtual bool GetUTCTime(SYSTEMTIME& out);
  virtual double PosLatitude();
  virtual double PosLongitude();
  virtual double PosHeight();
  // The square root of the sum of the squares of the horizontal and vertical RMS.
  virtual double PosRMS();
  virtual double PosPDOP();
  virtual int PosNumberOfSVs();
  virtual int PosNumberOfGPSSVs();
  virtual int PosNumberOfGLOSVs();
  virtual int PosNumberOfSBASSVs();
  virtual int PosNumberOfGalileoSVs();
  virtual int PosNumberOfBeidouSVs();
  virtual int PosNumberOfQZSSSVs();
  virtual DWORD PosMsecsOfWeek();
  virtual int PosElevationMask() { return m_nElevationMask.load(); }
  virtual double PosVelocityN();
  virtual double PosVelocityE();
  virtual double PosVelocityU();
  double PosVelocitySEP();
  virtual WORD PosFix();
  virtual double PosDistanceToBase();
  virtual bool UsesDifferentialCorrections();
  virtual bool UsesSatelliteBasedDifferentialCorrections();
  virtual bool PosIsMoving();
  double PosHorzRMS() override;
  double PosVertRMS() override;
  bool PosHorzVel_Dir(double& speed, double& direction, bool withDirection) override;
  void GetPosCovariance(double& xx, double& yy, double& zz, double& xy, double& yz, double& xz);
  bool GPSTime(WORD& week, DWORD& ms) override;
  bool GetHeading(double& heading) override;
  bool GetSecondaryHeading(double& heading) override;
  bool CheckAcceptablePositionQuality() override;
  bool HorzPrecisionWithinTolerance() override;
  bool VertPrecisionWithinTolerance() override;
  virtual bool DualAntenna();
  bool IsOstrevelLeftRight() const { return m_pSecondAntenna != nullptr; }
  geo_vector DualAntennaVector() const { return Locked(m_dualAntennaVector); }
  virtual double AntennaOrientation() { return m_dAntennaOrientation.load(); }
  virtual double AntennaPitch() { return m_dAntennaPitch.load(); }
  virtual double EbriskPitchOffset();
  virtual double EbriskOrientationOffset();
  virtual int LinkCorrectionAge();
  virtual double LinkQuality();
  virtual int LinkCorrectionType();
  void GetBaseStationPosition(geo_llh& out);
  CString ReceiverId() const;
  int ReceiverType() const { return m_nReceiverType.load(); }
  double FirmwareVersionNumber() const { return m_dFirmwareVersion.load(); }
  int InterruptionCount() const { return m_nCommsInterrupted.load(); }
  bool StreamInterrupted() const { return m_bStreamInterrupted.load(); }
  // Satellites of each system in the last satellite list.
  virtual int TrackNumberOfGPSSVs();
  virtual int TrackNumberOfGLOSVs();
  virtual int TrackNumberOfGalileoSVs();
  virtual int TrackNumberOfSBASSVs();
  virtual int TrackNumberOfQZSSSVs();
  virtual int TrackNumberOfBeidouSVs();
  // A copy of the GPS almanac the receiver sent (at most 37 satellites); always true.
  bool Almanac(gps_Almanac& out);
  // Gives the almanac to the site's project.
  virtual void SetAlmanac();
  // The first two values of the last event-marker message whose state byte was 0.
  void GetEventMarker(std::uint32_t& first, std::uint32_t& second) const;
  void ClearEventMarker();

  // --- Long-range Bluetooth discovery ---
  // Empties `out`, then appends a copy of every device and service found, in order; true.
  bool GetBTDiscoveryResult(std::vector<gps_BTServiceDiscovery>& out);
  // Empties the list and starts a search for long-link bases; 1 when the search started. The end
  // of the search is posted to the attached windows (PSM_BT_DISCOVERY_ENDED).
  virtual int BTTervascStartDeviceDiscovery();
  // Connects the rover to the base at `address` (empty: the first found) with the stored client
  // PIN; 1 when connected, the address then being the connected base's.
  virtual int BTTervascStartConnection(const CString& address);
  // Disconnects the rover; 1 when the receiver accepted, which forgets the connected base.
  virtual int BTTervascStopConnection();
  // The device is still searching (asks the receiver).
  bool IsBTDiscoveryInProgress();
  // Prepares the rover's side of the link on "/dev/btc/a" and takes the configured base PIN as
  // the client PIN; 1 when the port was taken.
  virtual int BTTervascSetupRover();
  // Offers the base's service (the text is not used); always 1.
  virtual int BTTervascStartBaseService(const CString& text, int service);
  // Keeps the base's service comment and sends it, cut to 32 bytes.
  bool SetBTTervascBaseComment(const CString& comment);
  CString BTTervascBaseComment() const;
  int BTTervascBaseService() const { return m_nBTBaseService.load(); }
  // The connected partner's address ("" when none).
  std::string BTConnectedAddress() const;

  // --- Machine-integration values ---
  GPSBladeValues BladeValues() const;
  // The body antenna phase centre (earth-centred) of the last body record or machine-data record
  // that carried one, copied under the data lock; every component 2e-308 before the first.
  void GetBodyAPC(geo_vector& out) const;
  // Blade fall, cross slope and heading, body fall, cross slope and heading.
  void GetMastlessParameters(double& bladeFall, double& bladeCross, double& bladeHeading, double& bodyFall,
                             double& bodyCross, double& bodyHeading);
  // The last blade record, copied under the data lock: its time tag, system status, six floats
  // (cross slope, fall, heading and three more), vector and solution type, and the blade IMU's
  // status word. Before any record the status is 0, never the ready 2.
  void GetRazorivRaw(unsigned& time, gps_DozerStatus& status, float& a1, float& a2, float& a3, float& a4, float& a5,
                     float& a6, geo_vector& position, unsigned char& solution, unsigned short& statusWord) const;
  // The last body record likewise: time tag, controller status, six floats, vector, body status
  // and the three frame floats.
  void GetRazorivBodyRaw(unsigned& time, gps_DozerControllerStatus& status, float& a1, float& a2, float& a3,
                         float& a4, float& a5, float& a6, geo_vector& position, unsigned char& bodyStatus,
                         float& a7, float& a8, float& a9) const;
  // The frame IMU's view of them: the body record's time tag, the blade record's status and the
  // body record's three frame floats.
  void GetRazorivFrameRaw(unsigned& time, gps_DozerStatus& status, float& f1, float& f2, float& f3) const;
  // The blade calibration value of `index` from the machine information; false when none.
  bool GetVodozoriBladeCalibrationData(int index, double& value) const;
  // The second maker's machine data: the left and right cutting-edge ends (earth-centred), the
  // automatic, step-up and step-down flags, the machine information's flag and a fifth flag that
  // no message sets (false).
  void GetVodozoriData(geo_vector& left, geo_vector& right, bool& automatic, bool& stepUp, bool& stepDown,
                       bool& infoFlag, bool& fifth) const;
  // The maker's body geometry as last reported: idler left and right, sprocket left and right,
  // then idler-to-ground left and right, sprocket-to-ground left and right and track shoe width.
  void GetVodozoriBodyData(geo_vector& idlerLeft, geo_vector& idlerRight, geo_vector& sprocketLeft,
                           geo_vector& sprocketRight, double& idlerGroundLeft, double& idlerGroundRight,
                           double& sprocketGroundLeft, double& sprocketGroundRight, double& shoeWidth) const;
  // The machine information's error code, cylinder-resetting code and alarm signal.
  void GetVodozoriErrorStatus(int& errorCode, int& cylinderResetting, int& alarmSignal) const;
  // The controller's defaults, 2e-308 while it has not reported them: cutting-edge length and
  // track-roller linkage height from the machine information; the pitching-rod length, which
  // the machine information does not carry, is unset once one arrived.
  void GetVodozoriCuttingEdgeDefaultLength(double& length) const;
  void GetVodozoriTrackRollerLinkageDefaultHeight(double& height) const;
  void GetVodozoriPitchingRodDefaultLength(double& length) const;
  void GetVodozoriAlarmSignal(std::uint8_t& alarm) const;
  // "Auto Control Disengaged!" with the beep flag (the blade record's status is 11) while the
  // controller reports an error, the delayed automatic flag is set under status 11, or the alarm's
  // bit 1 is set; else an empty text and false.
  void GetVodozoriSystemError(CString& text, bool& beep) const;
  // The operator's request for the cylinder-resetting code (lift, tilt or angle to its stroke end,
  // the blade to its left or right end, lifted to its stroke end); empty for other codes and
  // whenever the blade record's status is 11.
  void GetVodozoriCylinderResetting(CString& text) const;
  // A copy of the whole blade calibration map.
  void GetVodozoriBladeCalibration(std::map<int, double>& values) const;
  // False until a hydraulics message arrived; then bytes 0, 7, 1, 2, 3, byte 4 as a flag, 5, 6,
  // 8 and 9.
  bool GetVAVOData(int& b0, int& b7, int& b1, int& b2, int& b3, bool& b4, int& b5, int& b6, int& b8, int& b9) const;
  // The level and compass's state in one number, derived from its latest item: 1 a calibration
  // is needed, else 2 tilted by 15 degrees or more about x or y, else 4 a magnitude of at least
  // 91, 3 one above 60, else 0 (also while no item came). It is not the item's raw status byte
  // (GetELCTiltFlags), whose top three bits are the calibrations needed.
  virtual int GetELCTiltStatus() const;
  virtual bool ELCIsTiltCalibrationNeeded() const;
  virtual void JGPS_TiltStatusHandler(std::uint8_t status, double a, double b, double c, std::uint16_t value);

  // --- Attitude sentences and the second receiver's baseline (the read thread) ---
  // Reads one sentence after its '$' into `buffer` (at most `limit` bytes and a terminating
  // zero, so `limit` + 1 bytes of room) from the read thread's stream, which is read in blocks,
  // and decodes it; false when there is no transport or a read brings nothing.
  bool ReadAndDecodeNMEA(char* buffer, std::size_t limit);
  // Decodes a sentence already read (terminated by a zero where its line feed was).
  void DecodeNMEASentence(const char* sentence, std::size_t limit);
  // Decodes a baseline message and solves the antenna attitude; true for a float or fixed
  // baseline.
  bool ReadAndDecodeAttitude(const std::uint8_t* text, std::size_t length);
  void GetVisorData(gps_VisorData& out) const;
  WORD AttitudeFix() const { return m_wAttitudeFix.load(); }
  double BaselineRMS() const { return m_dBaselineRMS.load(); }

  // --- Query accessors: a print command, then the value its answer left ---
  // Blade, body and frame offsets (radians); `refresh` asks the receiver first (5 tries).
  bool GetSlopeOffset(double& out, bool refresh);
  bool GetPitchOffset(double& out, bool refresh);
  bool GetYawOffset(double& out, bool refresh);
  bool GetBodySlopeOffset(double& out, bool refresh);
  bool GetBodyPitchOffset(double& out, bool refresh);
  bool GetBodyYawOffset(double& out, bool refresh);
  bool GetFrameSlopeOffset(double& out, bool refresh);
  bool GetFramePitchOffset(double& out, bool refresh);
  bool GetFrameYawOffset(double& out, bool refresh);
  bool SlopeOffsetUpdated();
  bool PitchOffsetUpdated();
  bool BodySlopeOffsetUpdated() { return false; }
  bool BodyPitchOffsetUpdated() { return false; }
  bool FrameSlopeOffsetUpdated() { return false; }
  // Firmware and board revisions of the blade, body and frame IMUs (the stored value whatever
  // the command's result).
  int GetIMUFirmwareVersion();
  int GetIMUPCBVersion();
  int GetBodyIMUFirmwareVersion();
  int GetBodyIMUPCBVersion();
  int GetFrameIMUFirmwareVersion();
  int GetFrameIMUPCBVersion();
  bool GetLastCalibrationMaxBladeOffsets();
  bool GetRazorivHeadingCalibrationRound(int& round);
  bool GetRazorivHeadingCalibrationOffsets(double& minimum, double& maximum);
  bool CheckElevationValveCalibrationUpper(bool& flag);
  bool CheckElevationValveCalibrationLower(bool& flag);
  bool CheckSlopeValveCalibrationUpper(bool& flag);
  bool CheckSlopeValveCalibrationLower(bool& flag);
  bool GetElevationValveCalibrationState(int& state);
  bool GetSlopeValveCalibrationState(int& state);
  bool GetElevationValveCalibrationResult(int& r1, int& r2, int& r3, int& r4);
  bool GetSlopeValveCalibrationResult(int& r1, int& r2, int& r3, int& r4);
  bool GetElevationFOPDT(int index, std::array<double, 6>& values);
  bool GetSlopeFOPDT(int index, std::array<double, 6>& values);
  // Indices 1, 2, 3 ... of each model while the receiver knows them.
  bool GetAllFOPDT(std::map<int, std::array<double, 6>>& elevation, std::map<int, std::array<double, 6>>& slope);
  virtual bool GetELCMode();
  virtual bool GetELCCurrCalibrationStatus(int& mode);
  virtual bool GetELCCurrCalibrationTime(int& seconds);
  virtual CString GetELCLevelCalibrationTime();
  virtual CString GetELCCompassCalibrationTime();
  virtual CString GetELCCompassACalibrationTime();
  virtual bool IsELCLevelCalibrationNeeded();
  virtual bool IsELCCompassCalibrationNeeded();
  virtual bool IsELCCompassACalibrationNeeded();

  // --- Limits of precision ---
  double MaxAllowableStaticHorzPrecisions() override { return m_dMaxStaticHRMS; }
  double MaxAllowableStaticVertPrecisions() override { return m_dMaxStaticVRMS; }
  double MaxAllowableMovingHorzPrecisions() override { return m_dMaxRovingHRMS; }
  double MaxAllowableMovingVertPrecisions() override { return m_dMaxRovingVRMS; }
  double MaxAllowableControlHorzPrecisions() override { return m_dMaxControlHRMS; }
  double MaxAllowableControlVertPrecisions() override { return m_dMaxControlVRMS; }
  void SetMaxAllowableControlHorzPrecisions(double v) override { m_dMaxControlHRMS = v; }
  void SetMaxAllowableControlVertPrecisions(double v) override { m_dMaxControlVRMS = v; }
  virtual void SetMaxAllowableStaticHorzPrecisions(double v) { m_dMaxStaticHRMS = v; }
  virtual void SetMaxAllowableStaticVertPrecisions(double v) { m_dMaxStaticVRMS = v; }
  virtual void SetMaxAllowableMovingHorzPrecisions(double v) { m_dMaxRovingHRMS = v; }
  virtual void SetMaxAllowableMovingVertPrecisions(double v) { m_dMaxRovingVRMS = v; }
  int RequiredStaticMeasurementCount() override { return m_nReqStaticCount; }
  int RequiredControlMeasurementCount() override { return m_nReqControlCount; }
  void SetRequiredControlMeasurementCount(int n) override { m_nReqControlCount = n; }
  virtual void SetRequiredStaticMeasurementCount(int n) { m_nReqStaticCount = n; }

  // --- Configuration and positioning modes ---
  virtual bool SetRTKRover(int portIndex, int baudRate, int correctionType, int baseStationId, int flag);
  bool GetRTKRover(int& portIndex, int& baudRate, int& correctionType);
  // Whether the receiver holds rover correction settings: its rover set-up ran (and no base
  // set-up since), so GetRTKRover reads where its corrections come in.
  bool RoverSettingsStored() const { return m_bUseCorrections.load(); }
  bool SetRTKBase(int portIndex, int baudRate, int correctionType, bool modem, const CString& pin, int spare,
                  bool average);
  virtual bool SetBaseOutput(int portIndex, int baudRate, int correctionType, bool modem, const CString& pin);
  virtual bool SetBasePosition(const geo_llh& position);
  virtual bool GetBroadcastBasePosition(geo_llh& position);
  virtual bool OverrideBroadcastBasePosition(bool override, const geo_llh* position);
  virtual bool SetReferenceStationManufacturer(const CString& maker);
  // The receiver's GLONASS setting and base-receiver maker as kept in its record, read and kept
  // without a command to the receiver (a sensor made of several receivers hands them on).
  bool RoverGlonass() const { return m_bRoverGlonass; }
  void KeepRoverGlonass(bool on) { m_bRoverGlonass = on; }
  // The other tracking switches of the record, which configuration sends to the receiver: read and
  // kept without a command (the status sheet shows them and keeps what the operator switched).
  bool RoverCoopTracking() const { return m_bRoverCoopTracking; }
  void KeepRoverCoopTracking(bool on) { m_bRoverCoopTracking = on; }
  bool RoverMultipath() const { return m_bRoverMultipath; }
  void KeepRoverMultipath(bool on) { m_bRoverMultipath = on; }
  bool RoverGalileo() const { return m_bRoverGalileo; }
  void KeepRoverGalileo(bool on) { m_bRoverGalileo = on; }
  bool RoverQZSS() const { return m_bRoverQZSS; }
  void KeepRoverQZSS(bool on) { m_bRoverQZSS = on; }
  bool RoverBeidou() const { return m_bRoverBeidou; }
  void KeepRoverBeidou(bool on) { m_bRoverBeidou = on; }
  const CString& ReferenceStationManufacturer() const { return m_strReferenceStationManufacturer; }
  void KeepReferenceStationManufacturer(const CString& maker) { m_strReferenceStationManufacturer = maker; }
  virtual bool SetOstrevelRover(int portIndex, int linkPortIndex, double separation);
  // Sets up the receiver's NTRIP client on the best virtual corrections port (reported in
  // `virtualPort`); an empty mount point only prepares the caster's table.
  virtual bool SetNTRIPConnection(const CString& caster, int port, const CString& user, const CString& password,
                                  const CString& mountPoint, int& virtualPort, int spare, bool sendGGA,
                                  int networkRTK);
  bool GetNTRIPMountPoints(std::vector<CGPSNTRIPMountPoint>& points);

  // --- Data logging (GPSLogging.cpp): the receiver's own log files, its dozer recording, and the
  // raw copy of its messages into a file of the data folder ---
  bool OpenLogFile(const CString& name);
  bool EnableLogging(float intervalSeconds);
  bool SetLogFileElevationMask(int degrees);
  void CloseLogFile();
  bool IsLogging();
  bool RefreshLogFileList();
  bool GetAFRMMode();
  int GetAFRMRunningCounter();
  bool StartRazorivLogging();
  bool StopRazorivLogging();
  // Switches the raw copy on or off; the new state.
  bool LogFromGPS(bool on);
  // Chooses the next raw-copy file of today; false without a data folder.
  bool SetGPSLogFilename();
  CString GPSLogFilename() const;
  // The folder of the raw-copy files ("D:\" by default, mapped as every drive path is).
  void SetRawCopyFolder(const CString& folder);
  // Reads one message off the second network link (one byte at a time, `readByte` false when
  // no byte came) and hands it to the raw copy; false when the bytes read formed none.
  bool ReadSecondLinkMessage(const std::function<bool(std::uint8_t&)>& readByte);

  // --- Machine-integration commands (GPSMachineCommands.cpp): the blade system's geometry,
  // valves and calibration, and the streams of blade set-points and controller values ---
  bool SetTrackLength(double length);
  bool SetIMU2TrackDistance(double distance);
  bool SetBlade2TrackDistance(double distance);
  // Offsets from the blade corner: x and y go out as magnitudes.
  bool SetAPC2BladeCorner(double x, double y, double z);
  bool SetIMU2BladeCorner(double x, double y, double z);
  bool SetCOR2BladeCorner(double x, double y, double z);
  bool SetPivot2BladeCorner(double x, double y, double z);
  bool SetBodyAPC2BladeCorner(double x, double y, double z);
  bool SetBodyIMU2BladeCorner(double x, double y, double z);
  bool SetFrameIMU2BladeCorner(double x, double y, double z);
  geo_vector IMU2BladeCorner() const;
  // The valve offsets in the order slope raise, slope lower, elevation raise, elevation lower.
  bool SetInitialValveOffsets(int slopeRaise, int slopeLower, int elevationRaise, int elevationLower);
  bool SetValveOffsets(int slopeRaise, int slopeLower, int elevationRaise, int elevationLower);
  bool SetValveGains(int elevationLower, int elevationRaise, int slope);
  void GetValveGains(int& elevationLower, int& elevationRaise, int& slope) const;
  // Nine blade-angle correction values, those beyond `count` as 0; without values the stored ones.
  bool SetMaxBladeOffsets(const double* values, int count);
  bool SetMaxBladeOffsets();
  bool SetRazorivWorkingWindow(double window);
  // One control cycle's blade target: the point's earth-centred position (zero without a 3D grid
  // position), the two blade values and the bearing; the position is returned. Skipped (true)
  // while configuration runs or a pipe pair is open.
  bool SetBladeControlSetPoints(CGeoPoint& point, double a, double b, double bearing, double& x, double& y,
                                double& z);
  // The other maker's blade system: streamed without answers, refused (false) while configuration
  // runs or a pipe pair is open.
  bool SetVodozoriBladeZPitch(double z, double pitch);
  bool SetVodozoriCuttingEdgeLength(double length);
  bool SetVodozoriTrackRollerLinkageHeight(double height);
  bool SetVodozoriPitchingRodLength(double length);
  bool SetVodozoriCalibration(int index, double value, bool clear);
  bool SetVodozoriModes(int a, int b, int c, int d);
  bool SetVodozoriAntennaHeightAdjustment(double height);
  bool SetVAVOData(int a, int b, int c, bool flag);
  // Calibration offsets of the blade, body and frame sensors; the blade's slope and pitch offsets
  // are limited to -1..1. Each is kept whatever the receiver answered.
  bool SetSlopeOffset(double offset);
  bool SetPitchOffset(double offset);
  bool SetYawOffset(double offset);
  bool SetBodySlopeOffset(double offset);
  bool SetBodyPitchOffset(double offset);
  bool SetBodyYawOffset(double offset);
  bool SetFrameSlopeOffset(double offset);
  bool SetFramePitchOffset(double offset);
  bool SetFrameYawOffset(double offset);
  double BladeSlopeOffset() const;
  double BladePitchOffset() const;
  // The sensors' current angles.
  bool SetBladeSlope(double value) { return RetryOn(0x135, 5, {value}); }
  bool SetBladePitch(double value) { return RetryOn(0x13B, 5, {value}); }
  bool SetBodySlope(double value) { return RetryOn(0x140, 5, {value}); }
  // Blade sensor calibration on the receiver.
  bool StartSlopeCalibration();
  bool StopSlopeCalibration();
  bool CancelSlopeCalibration();
  bool StartPitchCalibration();
  bool StopPitchCalibration();
  bool CancelPitchCalibration();
  // Modes of the blade control.
  bool SetAutoManualControlStatus(bool automatic);
  bool SetKFNewModel(bool on);
  // Kept for the next configuration and sent at once while connected (true while not).
  bool SetDozerSystem(int system);
  int DozerSystem() const { return m_nDozerSystem.load(); }
  bool SetBladeType(int type);
  // The receiver's inertial levelling and compass.
  virtual bool SetELCModeOn();
  virtual bool SetELCModeOff();
  bool StopELCCalibration();
  virtual bool StartELCLevelCalibration();
  virtual bool StartELCCompassCalibration();
  virtual bool StartELCCompassACalibration();
  // On-board recording with file rotation.
  bool EnableAFRMMode();
  bool DisableAFRMMode();
  bool SetAFRMPeriod(int n);
  bool SetAFRMPhase(int n);
  bool SetAFRMCounter(int n);
  bool EnableAFRMAutoRemoveOldFiles();
  bool DisableAFRMAutoRemoveOldFiles();
  bool ForceAFRMRotation();

  // --- The blade-sensor system's switches, valves and calibrations (GPSBladeSystem.cpp) ---
  // Turns the slope system on and pushes the kept geometry and calibration (nothing is sent
  // while disconnected: the next configuration does it), or off; either restarts the position
  // output so that its message set follows.
  bool EnableRazoriv();
  bool DisableRazoriv();
  // Marks this receiver, and every auxiliary receiver down its chain, as mounted without a mast;
  // sends nothing.
  void SetMastlessMode(bool on);
  // Mastless mode only (false otherwise).
  bool EnableMastlessOstrevelMode(bool on);
  bool Enable3IMUMode(bool on);
  bool SetUse3IMU(bool on);
  bool SetMastlessOstrevelHeadingOffset(double offset);
  bool SetMastlessOstrevelPitchOffset(double offset);
  bool SetMastlessBladeDynamicGain(double gain);
  bool SetMastlessDynamicGainSpeed(double a, double b, double c, double d);
  bool SetMastlessElevationErrorMin(double error);
  // The track length of the machine file's propulsion record, or as last set.
  double TrackLength() const;
  // The blade's end stops for the rotation corrections.
  bool SetMaxBladeIsAtZero();
  bool SetMaxBladeIsFullyCW();
  bool SetMaxBladeIsFullyCCW();
  // One valve value replaced; the elevation ones (and the gains) belong to the machine's own
  // valve controller while the slope system is off.
  bool SetSlopeRaiseValveOffset(int offset);
  bool SetSlopeLowerValveOffset(int offset);
  bool SetElevationRaiseValveOffset(UINT offset) override;
  bool SetElevationLowerValveOffset(UINT offset) override;
  int ElevationRaiseValveOffset() override;
  int ElevationLowerValveOffset() override;
  int SlopeRaiseValveOffset() const;
  int SlopeLowerValveOffset() const;
  bool SetElevationLowerValveGain(WORD gain) override;
  bool SetElevationRaiseValveGain(WORD gain) override;
  bool SetSlopeValveGain(WORD gain);
  WORD ElevationLowerValveGain() override;
  WORD ElevationRaiseValveGain() override;
  WORD SlopeValveGain() const;
  // The receiver's valve model calibration.
  virtual bool StartElevationValveCalibrationUpper() { return SendJCommand(0x18A); }
  virtual bool StartElevationValveCalibrationLower() { return SendJCommand(0x18B); }
  virtual bool StartElevationValveCalibration() { return SendJCommand(0x18C); }
  virtual bool StopElevationValveCalibration() { return SendJCommand(0x18D); }
  virtual bool StartSlopeValveCalibrationUpper() { return SendJCommand(0x18E); }
  virtual bool StartSlopeValveCalibrationLower() { return SendJCommand(0x18F); }
  virtual bool StartSlopeValveCalibration() { return SendJCommand(0x190); }
  virtual bool StopSlopeValveCalibration() { return SendJCommand(0x191); }
  // The valves' dead-band measurement: a start suspends the set-point stream until its stop (or
  // its own refusal).
  bool StartValveOffsetMode();
  bool StopValveOffsetMode();
  bool StartMeasureElevationValveRaiseOffset();
  bool StopMeasureElevationValveRaiseOffset();
  bool StartMeasureElevationValveLowerOffset();
  bool StopMeasureElevationValveLowerOffset();
  bool StartMeasureSlopeValveLowerOffset();
  bool StopMeasureSlopeValveLowerOffset();
  bool StartMeasureSlopeValveRaiseOffset();
  bool StopMeasureSlopeValveRaiseOffset();
  // The valve controller's diagnostics line (mode, site calibrated, calibration occurred,
  // satellites used, correction age); streamed, refused while configuration runs or a pipe pair
  // is open.
  bool SetVAVOEnhancedDiagnostics();
  // The slope system's heading calibration and its three records.
  bool StartRazorivHeadingCalibration() { return SendJCommand(0x154); }
  bool SetRazorivHeadingCalibrationRound(int round);
  bool SetRazorivHeadingCalibrationYaw(double yaw);
  bool SetRazorivHeadingCalibrationOffsets(double minimum, double maximum);
  bool StopRazorivHeadingCalibration();
  bool ResetRazorivHeadingCalibration();
  std::vector<CString> RazorivHeadingCalibration() const;
  // Calibration clean-up.
  bool ResetMaxBladeOffsets1to4();
  bool ClearBladeRotationCalibration();
  bool ClearPitchCompensationCalibration() { return ResetMaxBladeOffsets1to4(); }
  bool ClearBladeSensorAlignmentCalibration() { return SetYawOffset(0.0); }
  bool ClearBodySensorAlignmentCalibration(double yaw);
  bool ClearEbriskPlusSensorsCalibration();
  // The body's and frame's own calibrations are not the receiver's: nothing is sent.
  bool StartBodySlopeCalibration() { return false; }
  bool StopBodySlopeCalibration() { return false; }
  bool CancelBodySlopeCalibration() { return false; }
  bool StartBodyPitchCalibration() { return false; }
  bool StopBodyPitchCalibration() { return false; }
  bool CancelBodyPitchCalibration() { return false; }
  bool StartFrameSlopeCalibration() { return false; }
  bool StopFrameSlopeCalibration() { return false; }
  bool CancelFrameSlopeCalibration() { return false; }
  bool StartFramePitchCalibration() { return false; }
  bool StopFramePitchCalibration() { return false; }
  bool CancelFramePitchCalibration() { return false; }
  bool SetBodyPitch(double) { return false; }
  bool SetFramePitch(double) { return false; }
  bool SetFrameSlope(double) { return false; }
  bool SetValveType(int) { return false; }

  // --- Correction links (GPSCorrectionLinks.cpp) ---
  bool SetTCPIPConnection(int& virtualPort, int spare, const CString& address, int port, int spare2);
  // Cellular links of a modem on receiver port `portIndex` (0 to 4); a modem text containing
  // "profile" uses the receiver's own modem profile.
  virtual bool EnablePPPOverGPRS(int portIndex, int baudRate, const CString& dial, const CString& pin,
                                 const CString& apn, const CString& user, const CString& password,
                                 const CString& modem);
  virtual bool EnablePPPOverCDMA(int portIndex, int baudRate, const CString& dial, const CString& pin,
                                 const CString& apn, const CString& user, const CString& password,
                                 const CString& modem);
  virtual bool EnablePPPOverGSM(int portIndex, const CString& dial, const CString& pin, const CString& modem);
  bool ClosePPPConnection();
  int PPPModemPort() const { return m_nPPPPort.load(); }
  bool ModemProfileEnabled() const { return m_bPPPProfile.load(); }
  // The receiver's report of its PPP link (0 not connected, 2 connecting, 4 connected).
  void SetPPPStatus(int status) { m_nPPPState.store(status); }
  // The PPP state and, without a modem profile, the link speed the receiver reports.
  bool GetPPPConnectionStatus(int& status, int& speed);
  int GetVirtualCorrectionsPortFromProfile();
  int GetBestVirtualCorrectionsPort();
  // The path of virtual corrections port 0 to 15 ("" outside).
  static const char* VirtualPortPath(int index);
  // A radio on receiver port `portIndex` (0 to 4) woken through a pair of pipes by its kind
  // (identification text); 1 success, 0 failure.
  int EnableStandardRadio(int portIndex, int baudRate, const CString& radioId);
  virtual bool EnableCorrectionDataTunnelling(int virtualPort, int baudRate, int correctionType);
  virtual bool EnableGenericDataTunnelling(int virtualPort, int baudRate);
  // Wraps the data in ">>" messages of at most 128 data bytes each and writes them at once.
  virtual bool SendDataThroughTunnel(int virtualPort, const std::uint8_t* bytes, int length);
  virtual bool SendCorrectionDataThroughTunnel(const std::uint8_t* bytes, int length);
  virtual bool DisableDataTunnelling(int virtualPort);
  // The ">>" messages of one tunnelled write; empty when the data does not fit one write.
  static std::string WrapTunnelData(char portLetter, const std::uint8_t* bytes, std::size_t length);
  static constexpr std::size_t kTunnelChunk = 128;
  static constexpr std::size_t kTunnelBufferSize = 8192;
  // Pipes: the receiver echoes between two of its ports. Handles 0 to 4, -1 for none.
  virtual int PipeOpen(const char* source, const char* target, unsigned long rate, unsigned char parity,
                       unsigned char dataBits, unsigned char stopBits);
  virtual void PipeClose(int& handle);
  // The input mode command that closing the pipe sends for its source port.
  void SetPipeRestore(int handle, jgps_CommandType mode);
  virtual void PipeSend(int handle, const unsigned char* bytes, int length);
  virtual int PipeReceive(int handle, unsigned char* buffer, int length, DWORD timeoutMs);
  virtual int PipeSendAndReceive(int sendHandle, int receiveHandle, const unsigned char* bytes, int length,
                                 unsigned char* answer, int answerLength, DWORD timeoutMs);
  int PipePurgeComms();
  // A test's word that the far end of the link is silent: while `silent` holds, whatever the far
  // end was to answer has reached this end and nothing more comes until this end writes again.
  // A pipe read then ends at its first look that finds nothing instead of waiting its whole
  // time-out, which it does in looks of a millisecond while the switch is set. Unset (the
  // system's way), a read waits its time-out in one wait. Set before the pipes are used.
  void SetFarEndSilent(std::function<bool()> silent) { m_farEndSilent = std::move(silent); }
  virtual void CloseAllPipes();
  bool PipePairOpen() const { return m_nPipeOpen.load() != 0; }
  void SetPipeTrafficBlocked(bool blocked) { m_bPipeBlocked.store(blocked); }
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  virtual bool SetPositionOutput(bool output);
  virtual bool SetMotionStatic();
  virtual bool SetMotionRoving();
  virtual bool SetHighDynamics();
  virtual void SetPosElevationMask(int mask);
  virtual void SetSatelliteSystem(bool gps, bool glonass);
  virtual bool SetGlonass(bool on);
  virtual bool SetBeidou(bool on);
  virtual bool SetGalileo(bool on);
  virtual bool SetQZSS(bool on);
  virtual bool SetCoopTracking(bool on);
  virtual bool SetMPReduction(bool on);
  virtual bool SetAntennaInputMode(gps_AntennaInput mode);
  virtual bool GetAntennaInputMode(gps_AntennaInput& mode);
  virtual bool SetVisorMode();
  virtual bool SetHeadingSourceVisor();
  virtual bool SetHeadingSourceRTK();
  virtual bool SetVisorInitializationAuto();
  virtual bool SetVisorAntennaDistance(float distance);
  virtual bool EnableVisor();
  virtual bool SetVisorDistanceModeOff();
  virtual bool SetAdaptiveSmoothingOff();
  virtual bool SetVisorL2On();
  virtual bool SetVisorDCableOn();
  virtual bool ResetVisor();
  virtual bool EnableVisorNMEA();
  bool SetGGAOutput(int portIndex, double periodSeconds);
  bool SetMaxSvsInCMR(int count);
  bool SetGlonassOffset(int offset);
  bool SetHP2Switch(int value);
  virtual bool EnableDremoRadio();
  virtual bool ResetReceiver();
  virtual bool ClearNVRam();
  virtual bool ResetRTKEngine();
  virtual bool ReceiverHasInternalBatteries();
  virtual int BatteryPercentageRemaining();
  void SetDualAntennaVector(geo_vector& vector) override;
  void RemoveSecondAntenna();
  bool ReceiverSupportsFormat(int correctionType);
  virtual int CorrectionType();
  virtual int GNSSPort();
  virtual int GNSSBaudRate();
  // A battery's percentage from its voltage.
  static int BatteryPercentage(double volts);

  // --- Commands ---
  virtual bool SendScriptFile(const CString& path);
  virtual bool SendString(const char* text);
  // The record the caller fills before SendJCommand and reads back after it.
  JCommandParameters& Parameters() { return *m_pParams; }
  // Public for the machine's screens and tests; the receiver's own operations use them too.
  virtual bool SendJCommand(jgps_CommandType number, bool force = false);
  bool RetryJCommand(jgps_CommandType number, int tries);
  virtual bool SendGenericCommand(const char* text, char* answer, WORD answerLength, DWORD timeout);
  bool SendBytes(const void* bytes, DWORD length);
  virtual jgps_CommandType BinaryMessagingCommand();
  virtual bool SendPowerDownCommand();
  DWORD CommandsSent() const { return m_dwCommandsSent.load(); }
  void SetCommandTimeout(DWORD ms) { m_dwCommandTimeout.store(ms); }
  // How long an exchange of this command waits for its answer on the current transport.
  DWORD AnswerTimeout(jgps_CommandType number);
  DWORD CommandTimeout() const { return m_dwCommandTimeout.load(); }

  // --- Message stream (the read thread, and the carrying receiver for a wrapped one) ---
  // Identifies and dispatches one message: `message` points to its identifier, `end` one past
  // the last body byte received (a terminating zero is written there), `length` is the
  // header's body length.
  void ParseJGPSData(std::uint8_t* message, std::uint8_t* end, std::size_t length);
  static bool ResponseCharacterInRange(std::uint8_t c);
  static bool ResponseCharacterIsHex(std::uint8_t c);
  virtual void JGPS_WrappedDataHandler(char port, const std::uint8_t* data, std::size_t capacity,
                                       std::size_t length);
  virtual void JGPS_PositionStatsHandler(jgps_SVStatus status, bool laserAided);
  virtual void JGPS_XPositionStatsHandler(jgps_SVStatusExt status, bool laserAided);
  virtual void JGPS_GPSTimeHandler(const geo_llh&, const std::uint8_t*) {}
  virtual void JGPS_SorvikAiding(bool) {}
  virtual void JGPS_CornerOfTx(bool) {}
  virtual void JGPS_GetSorvikConservatismHandler(int) {}
  virtual void JGPS_GetSorvikTCORHandler(float) {}
  virtual void JGPS_GetEncryptionKeyHandler(const char*) {}
  // Applied to every scrambled command row before it goes out: `text` holds `length` characters
  // and room for two more and a terminating zero, which an override may use.
  virtual void EncryptPacket(char*, std::size_t) {}
  // The receiver's scrambler, in place, with the first 16 bytes of `key` and the installation's
  // tables.
  static void gps_encrypt(char* text, int length, const char* key);
  virtual bool DataTunnellingInUse();

  // --- Read thread ---
  virtual void ReInitialiseReadThread();
  virtual void CommsStreamInterrupted();
  virtual void ResetCommsDueToYalbrin();
  virtual void IncrementCommsInterrupted();
  virtual void LogCommsEvent(const CString&) {}
  // Called after each device, service and link event of a discovery while connected, and at
  // the end of a search (`ended`), when it tells the attached windows.
  virtual void BTTervascDiscoveryMessage(bool ended);
  bool ReadThreadRunning() const;
  // Ends a pause of the read thread (while a pipe pair was open): it reads the link again at once.
  void ResumeReadThread();

  // --- Answer values ---
  CString CurrentTerminal() const;
  double BatteryVoltage(int battery) const;
  gps_AntennaInput AntennaInputMode() const { return static_cast<gps_AntennaInput>(m_nAntennaInput.load()); }
  int PPPState() const { return m_nPPPState.load(); }
  gps_PPPStatus PPPConnectionStatus() const { return static_cast<gps_PPPStatus>(m_nPPPState.load()); }
  // The correction radio the receiver drives and owns; null while it drives none. The radio is
  // set and set up on the user-interface thread; other threads reach its values only through
  // CorrectionType, GNSSPort and GNSSBaudRate, which read them under the radio lock that also
  // covers a change of radio, so a radio is never destroyed while one of those reads it.
  CGNSSRadio* Radio() const { return m_pRadio; }
  CGNSSRadio* GetRadio() const { return m_pRadio; }
  // Stops the current radio, attaches `radio` (owned from now on) with a copy of its record and
  // sets the rover up with the radio's port, rate, format and base station; an auxiliary
  // receiver that shares the corrections gets `second` (owned by it, or destroyed here when
  // there is none) the same way. The rover set-up's result.
  virtual bool StartRadio(CGNSSRadio* radio, CGNSSRadio* second, const XMLGNSSRadio& record);
  // Shuts the radio's rover side down and destroys it, and stops the radio of an auxiliary that
  // shares the corrections.
  virtual void StopRadio();
  // Shuts down and destroys the current radio, then attaches `radio` (which may be null).
  void SetRadio(CGNSSRadio* radio);
  virtual bool RadioIsConfigurable();
  // The radio's configuration dialog, created but not shown (the caller owns it); null without
  // a radio or a dialog.
  virtual CDialog* GetRadioConfigurationDialog(CGPS* receiver, CWnd* parent, CProgressCtrl* progress, bool flag);
  virtual bool SetRadioGNSSType(const CString& text);
  // The radio set-up dialog for this receiver, created anew (a previous one is destroyed) and
  // kept by the receiver until EndRadioSetup or its destruction; the caller runs it.
  CRadioTypeDlg* GetRadioSetupDlg(CWnd* parent, UINT controlId);
  void EndRadioSetup();
  // The address of the long-link base the receiver is connected to, empty when none.
  CString GetBTBaseAdress() const { return CString(BTConnectedAddress().c_str()); }
  // The electronic level and compass: rotations in radians (2e-308 when not reported), the
  // magnitude and the status flags (2147483647 when not reported).
  virtual double GetELCTiltRotX() const { return TiltValue(0); }
  virtual double GetELCTiltRotY() const { return TiltValue(1); }
  virtual double GetELCTiltRotZ() const { return TiltValue(2); }
  virtual int GetELCTiltMagnitude() const { return TiltStatusValue(1); }
  virtual int GetELCTiltFlags() const { return TiltStatusValue(0); }
  // A reading of the level and compass belongs to the epoch whose messages carried it: an epoch
  // without one (the moving message sets carry none) leaves all of the above unset. What a
  // static observation measured with is kept apart, since fast positioning resumes before the
  // caller reduces the point: the reading of its last epoch (unset when it had none).
  struct TiltReading {
    double x = JGPS_UnsetDouble, y = JGPS_UnsetDouble, z = JGPS_UnsetDouble;
    int magnitude = JGPS_UnsetInt;
  };
  virtual TiltReading ObservationTilt() const;
  void GetFileInitStatus(int& current, int& total) const;
  bool GetFileInitStatus();
  CString CurrentLogFileName() const;
  GPSAnswerValues AnswerValues() const;
  CString BaseAntennaId() const;

protected:
  // Clears the last close and cancel before the connect thread starts, on the thread that asks
  // for the connect (the cancel already when its dialog was handed out first): a close, a delete
  // or a cancel that comes after that and before the new thread runs then stops it, while a
  // cancel left over from an earlier connect does not stop this one.
  CWinThread* BeginConnectThread() override;
  // Ends the threads that call into this receiver: raises the cancel flag, closes the receiver
  // (CGPS::CloseComms) and its second link, and waits for the connect and read threads. Every
  // receiver class whose own functions or members those threads reach calls it first in its
  // destructor (after its own close, where it has one), before any member of its own goes: the
  // connect thread would otherwise run this class's overrides, or the base's in their stead,
  // while the class is destroyed. Repeating it costs nothing (the base's destructor does).
  void StopThreads();
  // The first step of a receiver's destructor where the class being destroyed closes as such:
  // closes the receiver (called from a destructor, CloseComms is that class's own, or the nearest
  // base's where it has none), then ends the connect and read threads (StopThreads).
  void CloseAndEndThreads()
  {
    CloseComms();
    StopThreads();
  }
  // True once on the thread of a connect asked for through OpenComms: its cancel was cleared when
  // it was asked for, and one given since is this connect's. False for an open called otherwise,
  // which starts uncancelled by clearing the cancel itself.
  bool TakeConnectAsked() { return OnConnectThread() && m_bConnectAsked.exchange(false); }
  // True while a close has come since the last connect was asked for through OpenComms (the
  // close puts the cancel back as it found it, so only this tells a connect asked before it that
  // it was closed).
  bool ClosedSinceConnectAsked() const;
  // The first step of a connect sequence: `asked` tells whether it runs for a connect asked for
  // through OpenComms (TakeConnectAsked); one called otherwise starts uncancelled and unclosed.
  // False when a close came since the connect was asked for: the sequence ends there.
  bool BeginConnectSequence(bool& asked);
  bool OpenSensorComms(bool configure) override;
  void SetupCommsLogin(CString linkType) override;
  void CalculatePositionJavaTime() override;
  virtual bool ConfigureGPS(bool flag);
  virtual bool SetRoverMode();
  virtual bool SetOstrevelMode();
  bool SetOstrevelSlave(int portIndex, int intervalMs, double separation);
  // The first receiver's side of the heading pair on the link port: heading data for the second
  // through a pipe to the command port; true when the heading messages were accepted.
  bool SetMovingBase(const std::string& link, const std::string& command);
  bool SetupWrappedGPS();
  virtual bool SerialPortInUse(int index);
  // Modem profiles of receiver firmware 3.5 and later (false on older firmware).
  bool SetModemProfile(const char* name, int portIndex);
  bool SetModemProfileVariable(int portIndex, const char* name, const std::string& value);
  bool SetModemProfileParameters(int portIndex, const CString& dial, const CString& pin, const CString& apn,
                                 const CString& user, const CString& password);
  bool EnableModemProfile(int portIndex, bool enable);
  // Ends a modem set-up: the port and a fresh state when it succeeded, none when it failed.
  bool FinishPPPSetUp(int portIndex, bool ok);
  // The common start of the GPRS and CDMA set-ups: `proceed` false ends one with the result.
  bool StartPPPSetUp(int portIndex, bool& proceed);
  // An external modem's dial-up link.
  bool DialUp(char letter, const CString& dial, const CString& user, const CString& password);
  // Appends one message to the raw-copy file while the raw copy is on.
  virtual void LogGPSMessage(const std::uint8_t* bytes, std::size_t length);
  // One calibration offset, kept in `stored` and sent.
  bool SetCalibrationOffset(jgps_CommandType command, double offset, double& stored);
  // A heading offset the receiver accepted is also the value its getter holds (without asking),
  // so a caller that reads the held value and sends it again keeps what it set last.
  bool SetHeldCalibrationOffset(jgps_CommandType command, double offset, double& stored, int answerIndex);
  // One blade-corner offset (x and y as magnitudes), kept in `stored` when accepted.
  bool SetCornerOffset(jgps_CommandType command, double x, double y, double z, geo_vector* stored);
  // The slope system is on and drives the receiver's valves (not slope-only).
  bool RazorivDrivesValves() const;
  // The kept geometry, valve values and calibration the slope system's set-up sends, copied
  // under the machine lock so that none is held while the commands go out.
  struct SlopeSystemSetup;
  SlopeSystemSetup CopySlopeSystemSetup() const;
  // The mastless system's geometry and calibration; `secondAntennaSwitch` also switches its
  // second-antenna mode as kept. Results ignored.
  void PushMastlessGeometry(const SlopeSystemSetup& setup, bool secondAntennaSwitch);
  // The position output restarted with the message set of the current modes: true when the
  // receiver took it, also when fast positioning was already off.
  bool RestartPositionOutput();
  // Sends the slow message set; false when refused.
  bool StopPositionOutput();
  // The slope system's geometry and calibration as configuration pushes them after a
  // connection; false at the first refused step or a cancel.
  bool ConfigureSlopeSystem();
  // The mastless system's part of that push; results ignored.
  void ConfigureMastless();
  // The three heading calibration records, written back with indexes 1 to 3; true when all
  // three were accepted.
  bool WriteRazorivHeadingCalibration();
  // One step of the valves' dead-band measurement under `name` (traced on entry and exit).
  bool ValveMeasurement(const char* name, jgps_CommandType command, bool start);
  // Zeroes the first `count` kept blade-angle corrections between two checks of the receiver's.
  bool ResetMaxBladeOffsets(int count);
  // Sends a command of the table with its fills, or retries it up to `tries` times.
  bool SendOn(jgps_CommandType number, std::initializer_list<JFill> fills, bool force = false);
  bool RetryOn(jgps_CommandType number, int tries, std::initializer_list<JFill> fills);
  // Sends a text as it stands (the generic command); true when accepted. False, nothing sent,
  // for a text longer than the generic command holds (255 characters).
  bool SendText(const std::string& text);
  // Nulls the position and its three precisions, which a new message set starts without.
  void NullPositionValues();
  // Leaves the two-receiver heading mode (a plain rover from now on).
  void LeaveDualReceiverMode() { m_bOstrevel = false; }
  // A pause of `ms` on the driver's clock, ended early when the driver is told to stop.
  void PauseFor(DWORD ms) { Clock().Wait(m_hPauseEvent, ms); }
  // Lowers the cancel flag and the event Cancel set with it (an open starts uncancelled).
  void ClearCancel();
  // The manual-reset event set while the driver closes, for a wait that must also end on another.
  HANDLE PauseEvent() const { return m_hPauseEvent; }
  // The connecting dialog's status line.
  void ReportStatus(UINT stringId);
  // A GetAlinco2BuffSize answer: 1024, 512 or 0.
  int GetAlinco2BuffSize(int portIndex, int baudRate);

  // The comms state and its mirror in the control interface, written together.
  void SetGPSCommsState(CommsState state);
  // The state read without the base's lock (safe under m_csPosition).
  CommsState State() const { return m_eCommsState.load(); }
  bool Connected() const { return State() == COMMS_CONNECTED; }
  DWORD Now() const;
  void Trace(const char* text) const;
  void ReportProgress(int progress);
  void ReportError(UINT stringId, DWORD error);
  // Reads `answer` as the answer to `command`, as when that command's exchange waits for it
  // (the fuzz target and the answer tests take this way in; senders never do).
  void InterpretAnswerFor(jgps_CommandType command, const JGPSMessage& answer);
  // The same in two halves, for answers that come in several messages.
  void BeginAnswerFor(jgps_CommandType command);
  void EndAnswer();

  // The PPP connection over a receiver modem port, set up by the correction links: whether one
  // runs, whether it runs through a modem profile, and the profile's port letter.
  std::atomic<bool> m_bPPPOverModem{false};
  std::atomic<bool> m_bPPPProfile{false};
  std::atomic<char> m_cPPPPort{'a'};

private:
  // `mayHaveAuxiliary` is false for the auxiliary receiver a receiver makes for itself: its copy
  // of the record may describe two antennas again, and it must not make an auxiliary in turn.
  CGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory,
       AdjustmentDlgFactory adjustmentFactory, const GPSSettings& settings, bool mayHaveAuxiliary);
  static UINT ReadThreadProc(void* param);
  UINT ReadThread();
  // One pipe read of the link of up to `length` bytes within `timeoutMs` (see SetFarEndSilent);
  // false when the link failed. `endedSilent` tells that it ended on the far end's silence.
  bool ReadPiped(unsigned char* buffer, DWORD length, DWORD* read, DWORD timeoutMs, bool& endedSilent);
  // One read of up to `count` bytes with the read time-out and the per-read tests of the loop
  // (the clock is read once for them); it takes what has arrived without waiting for `count`
  // bytes. The count read, 0 when nothing came, -1 when the link failed.
  int ReadForStream(std::uint8_t* into, int count);
  void SilenceTests(DWORD now);
  void ResetConnectionState();
  void ResetPositionData();
  // Joins the read thread within `limit`; true when it ended (the object is then deleted).
  bool JoinReadThread(DWORD limit);

  // Message handlers.
  void HandleMessage(const JGPSMessage& m, std::uint8_t* message);
  void HandleAnswer(const JGPSMessage& m);
  void HandlePollAnswers(const std::string& text, bool& handled, const JGPSMessage& m);
  void HandleCommandAnswer(const std::string& text, const JGPSMessage& m);
  void HandleGeodeticPosition(const JGPSMessage& m);
  void HandleSorvikPosition(const JGPSMessage& m);
  void HandleGPSTime(const JGPSMessage& m);
  void HandleReceiverTime(const JGPSMessage& m);
  void HandleUTCParameters(const JGPSMessage& m);
  void HandleDataLink(const JGPSMessage& m);
  // Sky, discovery and machine-integration handlers; true when the message was accepted.
  bool HandleSkyMessage(const JGPSMessage& m);
  bool HandleDiscoveryMessage(const JGPSMessage& m);
  bool HandleMachineMessage(const JGPSMessage& m);
  void HandleBladeNav(const JGPSMessage& m);
  // Passes the epoch's stored position on at the high rate (Notify10HzPosition). A position that
  // came in no new record since the last is passed on again but is no new position: its age
  // still counts from when the receiver gave it, so that the heartbeat drops it once the
  // receiver gives none. The drop unsets the stored record, so a dropped position is not passed
  // on again as the epoch's.
  void PassOnEpochPosition(const geo_llh& stored, WORD fix, DWORD msecsOfWeek, bool newPosition);
  void HandleBodyNav(const JGPSMessage& m);
  void AntennaSlope(double crossSlope, bool withPitchOffset, bool validate);
  void SolveAttitude(const geo_vector& baseline);
  // Reads one sentence (as ReadAndDecodeNMEA) without decoding it; `lastRead` is the result of
  // the last read (negative when the link failed).
  bool ReadSentence(char* buffer, std::size_t limit, int& lastRead);
  void RefreshButtonComms();
  void PPPCountUp();
  void PPPCountDown();
  void SignalAnswer(DWORD id, DWORD type);
  // Clears what the answers of `command`'s exchange fill afresh.
  void StartAnswerValues(jgps_CommandType command);

  // Positions.
  // A copy of a value of the position data, taken under its lock.
  template <class T> T Locked(const T& value) const
  {
    std::lock_guard lock(m_csPosition);
    return value;
  }
  bool BuildGridPoint(CGeoPoint& point);
  bool CombinedFix(WORD& fix, bool& quality);
  void SetBodyTicks(DWORD now);

  // Configuration steps.
  bool Cancelled() const { return m_bUserCancelled.load(); }
  bool SlopeSystemInUse() const { return m_bRazorivMode || m_bVodozoriMode || m_bMastlessMode; }
  std::string PortPath(int index) const;
  // The base output command of a correction type on `port`, every `period` seconds; false for a
  // type that has none.
  bool SendBaseOutput(const std::string& port, int correctionType, double period);
  // The base's modem on: the modem, its PIN and its slave mode, all accepted.
  bool SendBaseModem(const CString& pin);
  bool SendTextNoTag(const char* text);
  bool Exchange(jgps_CommandType number, const std::vector<JFill>& fills, bool force);
  CString ScriptPath(const wchar_t* name) const;

  // Queries.
  bool QueryOffset(jgps_CommandType number, int index, bool refresh, double& out);
  bool QueryValveFlag(jgps_CommandType number, bool elevation, bool upper, bool& flag);
  bool QueryFOPDT(jgps_CommandType number, bool elevation, int index, std::array<double, 6>& values);
  CString QueryDate(jgps_CommandType number, int index);
  bool QueryNeeded(jgps_CommandType number, int index);
  int QueryRevision(jgps_CommandType number);

  // Settings.
  void ReadImplementVector(CXMLMachineFile& file, const XMLGPS& record);
  void ReadRazoriv(CXMLMachineFile& file);
  void WriteRazoriv(CXMLMachineFile& file);
  void CreateAuxiliaryFromRecord(const XMLGPS& record);

  // Buttons.
  void WithButton(const std::function<void(CGPSElevationControlButton&)>& call);

  const GPSSettings m_settings;
  GPSWaits m_waits;
  std::function<bool()> m_farEndSilent;
  ButtonFactory m_buttonFactory;
  AdjustmentDlgFactory m_adjustmentFactory;

  // Receiver settings.
  bool m_bRoverCoopTracking = false;
  bool m_bRoverMultipath = true;
  bool m_bRoverGlonass = true;
  bool m_bRoverBeidou = false;
  bool m_bRoverGalileo = false;
  bool m_bRoverQZSS = false;
  bool m_bHighDynamics = false;
  CString m_strReferenceStationManufacturer;
  CString m_strTervascBasePin;

  // Last decoded position records.
  jgps_GeodeticPosition m_geodetic{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble, 0.0f, 0};
  std::uint8_t m_sorvikRecord[49] = {};
  std::uint8_t m_lastND[49] = {};
  int m_nLastNDLength = 0;
  bool m_bLastNDGood = false;
  double m_dSorvikHeightB = JGPS_UnsetDouble;
  double m_dSorvikBeamAngle = JGPS_UnsetDouble;

  // Port and stream.
  mutable std::mutex m_portLock; // guards m_szPort and the current terminal text
  char m_szPort[31] = "/cur/term";
  std::string m_strCurrentTerminal;
  std::atomic<bool> m_bAccessDenied{true};
  std::atomic<bool> m_bAccessDenied2{false};
  std::atomic<int> m_nCommsInterrupted{0};
  std::atomic<DWORD> m_dwLastByteTick{0};
  std::atomic<DWORD> m_dwBodyTick{0};
  std::atomic<DWORD> m_dwFrameTick{0};
  std::atomic<DWORD> m_dwLastSilenceAction{0};
  std::atomic<bool> m_bPaused{false};
  std::atomic<bool> m_bStreamInterrupted{false};
  std::atomic<bool> m_bStreamHealthy{true};
  std::atomic<bool> m_bSilenceSuppressed{false};
  std::atomic<bool> m_bConfigureFlag{false};
  std::atomic<bool> m_bNVRamCleared{false};
  std::atomic<bool> m_bSetClock{false};
  GPSClockSetting m_clockSetting;
  std::mutex m_clockLock;

  // Dialogs and parts (UI thread).
  VU21MessageBox* m_pNoLocalizationBox = nullptr;
  // The twin antenna's alignment dialog of the control menu; made anew for each request.
  CLorquinAlignmentDlg* m_pAlignmentDlg = nullptr;
  // The elevation adjust dialog with this receiver's and the auxiliary receiver's status pages,
  // and the diagnostics pages; each replaced when asked for again.
  CSensorAdjustDlg* m_pAdjustDlg = nullptr;
  CDialog* m_pCalibrateDlg = nullptr;
  CSensorStatusDlg* m_pStatusPage = nullptr;
  CSensorStatusDlg* m_pAuxStatusPage = nullptr;
  VU21TabDialog* m_pReceiverDiagnosticsPage = nullptr;
  VU21TabDialog* m_pOstrevelDiagnosticsPage = nullptr;
  CRazorivDiagnosticsDlg* m_pRazorivDiagnosticsPage = nullptr;
  CRazorivBodyDiagnosticsDlg* m_pRazorivBodyDiagnosticsPage = nullptr;
  CRazorivFrameDiagnosticsDlg* m_pRazorivFrameDiagnosticsPage = nullptr;
  // Set while a static observation runs.
  std::atomic<bool> m_bObservationInProgress{false};
  std::unique_ptr<CConnectingToGPSDlg> m_pConnectingDlg;
  // Replaced when the machine file changes while the receiver's or the simulator's thread reads
  // them: replaced, and read off the user-interface thread, under m_csAntenna (the Antenna*
  // helpers below).
  CGNSSAntenna* m_pPrimaryAntenna = nullptr;
  CGNSSAntenna* m_pSecondAntenna = nullptr;
  mutable std::mutex m_csAntenna;
  bool PrimaryAntennaIsDual() const;
  double PrimaryAntennaBaseline() const;
  bool PrimaryAntennaHasTilt() const;
  bool PrimaryAntennaHasOneBattery() const;
  CGPSElevationControlButton* m_pButton = nullptr; // under m_csButton

  // Receivers.
  bool m_bCombinedFix = false;
  CGPS* m_pAuxiliaryGPS = nullptr;
  CGPS* m_pWrappedGPS = nullptr;
  bool m_bIsAuxiliary = false;
  bool m_bForwardsFix = false;
  bool m_bSharesCorrections = false;
  bool m_bIsSlave = false;
  int m_nSlaveInterval = 100;
  double m_dSlaveOffset = 0.0;
  bool m_bOwnsAuxiliary = false;
  bool m_bNotConnectable = false;
  // The link is the primary's, lent when this receiver was wrapped into the primary's stream.
  bool m_bBorrowsLink = false;
  CJReassemblyBuffer m_reassembly; // this receiver's, when it is carried wrapped

  // Radio and antenna records.
  XMLGNSSRadio m_radioRecord;
  CGNSSRadio* m_pRadio = nullptr; // changed under m_csRadio, on the user-interface thread
  mutable std::mutex m_csRadio;
  CRadioTypeDlg* m_pRadioSetupDlg = nullptr;
  // The port the rover takes its corrections on, read by the read thread.
  std::string CorrectionsPort() const;
  void SetCorrectionsPort(const std::string& port);
  mutable std::mutex m_csCorrectionsPort;
  bool m_bRadioRecordTaken = false;
  XMLGNSSAntenna m_primaryAntennaRecord;
  XMLGNSSAntenna m_secondAntennaRecord;

  // Slope sensors: five of the blade-sensor system and the one computed from two antennas.
  std::array<std::unique_ptr<CRazorivSlopeSensor>, 5> m_bladeSlopeSensors;
  std::unique_ptr<CSlopeSensor> m_pDualSlopeSensor;

  // Identity, batteries (answers).
  std::atomic<int> m_nReceiverType{0};
  mutable std::mutex m_answerValueLock; // the answer texts and values below
  CString m_strReceiverId, m_strFirmware, m_strModel, m_strSerial;
  CString m_strCurrentLogFile;
  CString m_strBaseAntennaId, m_strBaseAntennaOffsets;
  double m_dBattery[2] = {0.0, 0.0};
  int m_nFileInit[2] = {0, 0};
  std::atomic<double> m_dFirmwareVersion{0.0};
  std::atomic<int> m_nAntennaInput{GPS_ANTENNA_AUTO};
  GPSAnswerValues m_answers; // under m_answerValueLock

  // Link status (under m_csPosition).
  int m_nCorrectionAge = 999;
  double m_dLinkQuality = 0.0;
  int m_nCorrectionType = GPS_CORRECTION_NONE;
  std::atomic<int> m_nPPPState{0};
  std::atomic<int> m_nPPPCounter{0};
  int m_nVirtualCorrectionsPort = -1;
  bool m_bModemBusy = false;
  std::atomic<int> m_nPipeOpen{0}; // the two open pipes form a bidirectional pair
  std::atomic<bool> m_bPipeBlocked{false};
  struct GPSPipe {
    std::string Source, Target;
    jgps_CommandType Restore = 0x015;
    bool Open = false;
  };
  std::mutex m_pipeLock; // the pipe table
  GPSPipe m_pipes[5];
  std::atomic<int> m_nPipesClosed{0};
  std::atomic<int> m_nLastPurge{0};
  std::array<std::atomic<bool>, 16> m_tunnelled{};
  std::atomic<int> m_nPPPPort{-1};

  // Command exchange.
  std::unique_ptr<JCommandParameters> m_pParams;
  std::recursive_mutex m_csCommand;
  char m_szCommand[1024] = {};
  std::mutex m_csSend;
  std::mutex m_answerLock; // the command in flight, the waiting flag and the caller's slots
  jgps_CommandType m_dwCommandID = 0; // under m_answerLock
  bool m_bAwaitingAnswer = false;     // under m_answerLock
  // The last answer: the number its tag echoed (0xFFFFFFFF without a tag) in the upper half and
  // its type in the lower, written together so a sender never pairs one answer's number with
  // another's type.
  std::atomic<std::uint64_t> m_response{(std::uint64_t{0xFFFFFFFF} << 32) | JGPS_UnknownResponse};
  std::atomic<DWORD> m_dwCommandTimeout{200};
  std::atomic<DWORD> m_dwCommandsSent{0};
  std::atomic<DWORD> m_dwWaitStartTick{0};
  std::atomic<bool> m_bConfiguring{false};
  std::atomic<bool> m_bRawRecordsAccepted{false};
  HANDLE m_hResponseEvent = nullptr;
  HANDLE m_hReadThreadExitEvent = nullptr;
  HANDLE m_hMountPointEvent = nullptr;
  HANDLE m_hPort8002Event = nullptr;
  // Manual-reset, set while closing: every pause of the driver waits on it and ends early.
  HANDLE m_hPauseEvent = nullptr;
  // Auto-reset, set when a pause of the read thread ends, which the paused thread waits on.
  HANDLE m_hResumeEvent = nullptr;
  // Manual-reset, set by Cancel while the cancel flag is up: an exchange's wait for its answer
  // ends on it.
  HANDLE m_hCancelEvent = nullptr;
  // Manual-reset, set by every close and cleared when an open begins: the pause between open
  // attempts, which waits outside the open lock, ends on it and the attempts stop.
  HANDLE m_hClosedEvent = nullptr;
  // Raised when a connect is asked for, with the cancel cleared then; the connect thread lowers
  // it as it starts, instead of clearing the cancel again (which would lose one given since).
  std::atomic<bool> m_bConnectAsked{false};
  // The open the connecting dialog prepared (0: none): the one asked for next after the dialog
  // was handed out to a receiver neither connected nor connecting (the cancel cleared then).
  // Only that open's connect keeps a cancel given in between; any other open (one that started
  // nothing included) leaves the mark behind. A dialog asked for after an open and before a close
  // may be that open's own (asked for once its connect had ended): a close then ends the mark,
  // which holds only while the closes made are those counted here. A dialog handed out with no
  // open since the last close is the next open's, and so is a close given after it
  // (kAnyClose).
  static constexpr unsigned kAnyClose = ~0u;
  std::atomic<unsigned> m_nConnectPreparedOpen{0};
  std::atomic<unsigned> m_nConnectPreparedCloses{kAnyClose};

  // Position data (under m_csPosition).
  mutable std::recursive_mutex m_csPosition;
  geo_llh m_position{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  DWORD m_dwMsecsOfWeek = 0;
  DWORD m_dwDecoderMsecs = 0;
  WORD m_wFixAtPosition = 0;
  DWORD m_dwPreviousMsecs = 0;
  WORD m_wPreviousFix = 0;
  geo_llh m_previousPosition{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  DWORD m_dwLastPositionTick = 0;
  DWORD m_dwLastHighRateEpoch = 0xFFFFFFFF;
  std::uint32_t m_dwTimeOfWeek = 0;
  WORD m_wWeek = 0xFFFF;
  int m_nSVs = 0, m_nGPSSVs = 0, m_nGLOSVs = 0, m_nSBASSVs = 0, m_nGalileoSVs = 0, m_nBeidouSVs = 0,
      m_nQZSSSVs = 0;
  double m_dPDOP = JGPS_UnsetDouble;
  double m_dHRMS = JGPS_UnsetDouble, m_dVRMS = JGPS_UnsetDouble, m_d3DRMS = JGPS_UnsetDouble;
  WORD m_wFix = 0;
  double m_dVelN = JGPS_UnsetDouble, m_dVelE = JGPS_UnsetDouble, m_dVelU = JGPS_UnsetDouble,
         m_dVelSEP = JGPS_UnsetDouble;
  double m_covariance[6] = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble,
                            JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  jgps_UTCParameters m_utc;
  bool m_bUTCReceived = false;
  geo_llh m_basePosition{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  double m_tilt[3] = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  int m_tiltStatus[2] = {JGPS_UnsetInt, JGPS_UnsetInt};
  bool m_bTiltThisEpoch = false;   // a level-compass item came since the last epoch's time
  bool m_bPositionThisEpoch = false; // a position record came since the last epoch's time
  TiltReading m_observationTilt;   // the reading the last static observation ended with
  void ClearTiltLocked();          // the reading unset; m_csPosition held
  double TiltValue(int index) const;       // m_tilt[index] under m_csPosition
  int TiltStatusValue(int index) const;    // m_tiltStatus[index] under m_csPosition
  std::vector<double> m_directionHistory;
  double m_dLastDirection = 0.0;
  std::atomic<int> m_nElevationMask{13};
  std::atomic<double> m_dAntennaPitch{0.0};
  std::atomic<double> m_dAntennaOrientation{0.0};
  // Attitude sentences and baseline (written by the read thread, read anywhere).
  gps_VisorData m_visor;           // under m_csPosition
  geo_nee m_antennaGridVector{0.0, 0.0, 0.0}; // under m_csPosition
  std::atomic<WORD> m_wAttitudeFix{0};
  std::atomic<double> m_dBaselineRMS{0.0};
  // Sky.
  gps_Almanac m_almanac; // under m_csPosition
  int m_trackCounts[6] = {0, 0, 0, 0, 0, 0}; // GPS, GLONASS, Galileo, SBAS, QZSS, BeiDou; under m_csPosition
  std::uint32_t m_eventMarker[2] = {0, 0};   // under m_csPosition
  // Bluetooth discovery (under m_csPosition).
  std::vector<gps_BTServiceDiscovery> m_discovery;
  std::string m_strBTConnectedAddress;
  CString m_strBTTervascBaseComment; // under m_answerValueLock
  std::atomic<int> m_nBTBaseService{0};
  // Machine-integration values (under m_csPosition) and the last blade-sensor status logged.
  GPSBladeValues m_blade;
  int m_nLoggedRazorivStatus = 2;
  geo_vector m_dualAntennaVector{0.0, 0.0, 0.0};
  std::atomic<DWORD> m_dwLastGoodSecondReceiver{0};

  // Precision limits.
  double m_dMaxRovingHRMS = 0.06096, m_dMaxRovingVRMS = 0.09144;
  double m_dMaxStaticHRMS = 0.03048, m_dMaxStaticVRMS = 0.06096;
  double m_dMaxControlHRMS = 0.0305, m_dMaxControlVRMS = 0.0457;
  int m_nReqStaticCount = 3, m_nReqControlCount = 10;
  int m_nAcceptablePrecision = 0;

  // Blade-sensor system.
  // Read by the read thread while the settings may be reloaded.
  std::atomic<bool> m_bRazorivMode{false};
  std::atomic<bool> m_bVodozoriMode{false};
  std::atomic<bool> m_bMastlessMode{false};
  std::atomic<bool> m_bMastlessOstrevel{false};
  bool m_bMG2Mode = false;
  bool m_bThreeIMU = false;
  int m_valveGains[3] = {0, 0, 0};
  int m_valveOffsets[4] = {0, 0, 0, 0};
  int m_nValveType = 1;
  int m_nBladeType = 1;
  int m_nBodyIMUOrientation = 0, m_nIMUOrientation = 0;
  double m_dIMUTrackDistance = 0.2;
  double m_razorivOffsets[9] = {};
  double m_dCrossSlopeOffset = 0.0, m_dMainSlopeOffset = 0.0;
  double m_dWorkingWindow = 0.12;
  double m_dBladeMinEdge = JGPS_UnsetDouble, m_dBladeMaxEdge = JGPS_UnsetDouble;
  double m_maxBladeOffsets[9] = {};
  std::vector<CString> m_headingCalibration;
  std::array<XMLOffset3D, 5> m_razorivPoints{};
  std::vector<FOPDTEntry> m_elevationFOPDT, m_slopeFOPDT;
  geo_vector m_apcToBladeCorner{0.0, 0.0, 0.0};
  // The blade corner's offsets to the blade IMU, the centre of rotation, the pivot, the body and
  // frame IMUs, as last accepted (under m_machineLock with the valve values and the set-up
  // values below).
  geo_vector m_imuToBladeCorner{0.0, 0.0, 0.0}, m_corToBladeCorner{0.0, 0.0, 0.0},
      m_pivotToBladeCorner{0.0, 0.0, 0.0}, m_bodyIMUToBladeCorner{0.0, 0.0, 0.0},
      m_frameIMUToBladeCorner{0.0, 0.0, 0.0};
  double m_dBladeTrackDistance = 0.0;
  mutable std::mutex m_machineLock;
  std::atomic<int> m_nDozerSystem{0};
  mutable std::mutex m_rawCopyLock;
  CString m_strRawCopyFolder = L"D:\\"; // under m_rawCopyLock with the name
  CString m_strGPSLogFile;
  double m_dImplementWidth = 2.0;
  double m_dTrackLength = 1.5;
  std::atomic<float> m_fBladeHeading{7.0f};
  std::atomic<float> m_fBodyHeading{7.0f};
  std::atomic<bool> m_bHeadingInvalid{false};
  std::atomic<int> m_nRazorivStatus{0};

  // Vodozori data.
  bool m_vodozoriValid[4] = {false, false, false, false};
  double m_vodozoriRecord[20] = {2.2,    0.94, -2.549, 2.2,  -0.94, -2.549, -0.545, 0.94, -2.471, -0.545,
                                 -0.94, -2.471, -0.45, -0.45, -0.5,  -0.5,   2e-308, 2e-308, 2e-308, 0.5};

  // Dual-receiver system and slope.
  int m_nOstrevelPort = 3;
  bool m_bNeedsSlaveSetup = false;
  std::atomic<bool> m_bOstrevel{false};
  std::atomic<char> m_cOstrevelPort{'d'};
  std::atomic<double> m_dDualSlopeOffset{0.0};
  std::atomic<bool> m_bUseCorrections{false};
  std::string m_strCorrectionsPort;

  // Long-range Bluetooth link and tilt sensor.
  int m_nBTCounters[2] = {JGPS_UnsetInt, JGPS_UnsetInt};
  int m_nBTState = 3;
  int m_nTiltCalibrationStatus = 3;

  // Menus.
  UINT m_nControlMenuFirst = 0;
  UINT m_nToolMenuFirst = 0;
  UINT m_nToolMenuEntry = 0;

  // Locks, threads and links.
  // Around the link's reads; the read thread takes it through ForReader.
  CLinkLock m_csRead;
  // The read thread's framing of the stream and the block it read last (only the read thread
  // uses it); made with the driver, reset when a read thread starts.
  CJMessageFramer m_streamFramer{[this](std::uint8_t* into, int count) { return ReadForStream(into, count); },
                                 [this] { return Cancelled(); }};
  std::atomic<unsigned> m_nStreamReads{0};
  std::mutex m_csOpenGPS;
  std::recursive_mutex m_csButton;
  std::mutex m_csReadThread;
  mutable std::mutex m_csObserver;
  CGPSObserver* m_pObserver = nullptr; // under m_csObserver
  mutable std::mutex m_readThreadObjectLock;
  CWinThread* m_pReadThread = nullptr; // under m_readThreadObjectLock
  std::atomic<bool> m_bReadThreadRunning{false};
  CTCPComms* m_pEthernetComms = nullptr;
  mutable std::mutex m_traceLock;
  std::function<void(const CString&)> m_traceSink; // under m_traceLock

  // --- Receiver state that the receiver variants, the simulators and the built-in sensor read
  // and write (defined in GPSReceiverState.cpp) ---
public:
  // Satellites tracked in the last satellite list.
  int Tracking() const { return m_nSatelliteCount.load(); }
  int SatelliteCount() const { return m_nSatelliteCount.load(); }
  CString ReceiverID() const { return ReceiverId(); }
  CString ReceiverFirmware() const;
  // The receiver's option bits while it is connected, else 0.
  virtual DWORD OptionsEnabled();
  // Copies record `index` of the last satellite list; false when out of range.
  virtual bool GetNthSatelliteData(int index, gps_SatelliteData& out);
  CGNSSAntenna* PrimaryAntenna() const { return m_pPrimaryAntenna; }
  CGNSSAntenna* SecondAntenna() const { return m_pSecondAntenna; }
  geo_nee GetBaselineOffset() const;
  geo_vector GetDualAntennaVector() const { return DualAntennaVector(); }
  bool VodozoriMode() const { return m_bVodozoriMode.load(); }
  bool MG2Mode() const { return m_bMG2Mode; }
  bool MastlessMode() const { return m_bMastlessMode.load(); }
  // The receiver takes the raw-record variants of the message sets ("RR").
  bool RawRecordsAccepted() const { return m_bRawRecordsAccepted.load(); }
  bool InDualReceiverMode() const { return m_bOstrevel.load(); }
  bool MastlessOstrevelMode() const { return m_bMastlessOstrevel; }
  void SetMastlessOstrevelMode() { m_bMastlessOstrevel = true; }
  bool Using3IMU() const { return m_bThreeIMU; }
  int BladeType() const { return m_nBladeType; }
  double RazorivWorkingWindow() const { return m_dWorkingWindow; }
  int GetOstrevelPort() const { return m_nOstrevelPort; }
  int DozerStatus() const { return m_nDozerStatus.load(); }
  int GetVodozoriBladeType() const;
  // The controller-status values of the valve controller behind the receiver.
  void GetVAVOData(int& first, int& second, int& third, int& fourth, int& fifth, bool& flag) const;
  int VAVOCalibrationState() const { return m_nVAVOCalibrationState.load(); }
  void SetVAVOCalibrationOccurred() { m_nVAVOCalibrationState.store(2); }
  void SetTestModeOperation(bool active, int maxTimeToInit);
  bool InitializationTestActive() const { return m_bInitializationTest.load(); }
  int MaxTimeToInit() const { return m_nMaxTimeToInit.load(); }
  CString GetBTTervascClientPincode() const;
  bool SetBTTervascClientPincode(CString pin);
  // The raw dual-antenna vector's direction and gradient, the antenna orientation, the antenna
  // pitch as pitch (slope sensor on the main axis) or as roll (otherwise; the other one is not
  // written) and the convergence count.
  virtual void GetDualAntennaCalcs(double& rawHeading, double& rawPitch, double& calcHeading, double& calcPitch,
                                   double& calcRoll, int& iterations);
  double MaxAutoZoomFactor() override { return 400.0; }
  bool CommsError(int*, int) { return true; }
  virtual void SynchroniseClockToEventMarker(bool) {}
  static CString StaticSubIdentifier() { return CString(); }
  bool EnableSlopeControl(bool) { return true; }
  bool IsCorrectioSourceConfigurable() { return true; }
  // Modes and values the machine screens set and the receiver keeps.
  void SetRazorivMode(bool on) { m_bRazorivMode.store(on); }
  bool RazorivMode() const { return m_bRazorivMode.load(); }
  void SetRazoriv2DMode(bool on) { m_bRazoriv2D.store(on); }
  bool Razoriv2DMode() const { return m_bRazoriv2D.load(); }
  void SetRazorivSlopeOnly(bool on) { m_bRazorivSlopeOnly.store(on); }
  bool RazorivSlopeOnly() const { return m_bRazorivSlopeOnly.load(); }
  void SetVodozoriMode(bool on) { m_bVodozoriMode.store(on); }
  void SetMG2Mode(bool on) { m_bMG2Mode = on; }
  void SetVAVOInDiagnosticsMode(bool on) { m_bVAVOInDiagnostics.store(on); }
  bool VAVOInDiagnosticsMode() const { return m_bVAVOInDiagnostics.load(); }
  void SetVAVOInSlopeElevCalMode(bool on) { m_bVAVOInSlopeElevCal.store(on); }
  bool VAVOInSlopeElevCalMode() const { return m_bVAVOInSlopeElevCal.load(); }
  void SetMastlessDynamicPerformance(int performance) { m_nMastlessPerformance.store(performance); }
  int MastlessDynamicPerfomance() const { return m_nMastlessPerformance.load(); }
  // Two counters of the blade-sensor system's messages; nothing here counts them yet.
  int GetDNCount() const { return m_nDNCount.load(); }
  int GetDnCount() const { return m_nDnCount.load(); }
  bool LoggingFromGPS() const { return m_bLoggingFromGPS.load(); }
  bool IsRazorivLogging() const { return m_bRazorivLogging.load(); }
  bool AutoStatus() const { return m_bAutoStatus.load(); }
  bool KFNewModel() const { return m_bKFNewModel.load(); }

protected:
  std::recursive_mutex& PositionLock() const { return m_csPosition; }
  // The blade-sensor system's cross-slope sensor (there in every mode).
  CRazorivSlopeSensor* BladeCrossSlopeSensor() const { return m_bladeSlopeSensors[1].get(); }
  // Held while the receiver opens and configures.
  std::mutex& OpenConfigureLock() { return m_csOpenGPS; }
  // Held around reads of the transport.
  CLinkLock& TransportLock() { return m_csRead; }
  // One pass of the read thread's loop on the calling thread: frames the next message or
  // sentence of the link's stream and hands it to its handler (`sentence` holds NmeaLimit + 1
  // bytes). For a driver whose read thread does not run (a bench); the read thread's own passes
  // take this way too.
  enum class StreamPass { Going, Failed, Closing };
  StreamPass ReadStreamPass(std::vector<char>& sentence);
  std::recursive_mutex& ButtonLock() { return m_csButton; }
  // The last position-with-beam message as received: its bytes, length and checksum state.
  void LastSorvikMessage(std::uint8_t (&bytes)[49], int& length, bool& good) const
  {
    std::lock_guard lock(m_csPosition);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = m_lastND[i];
    length = m_nLastNDLength;
    good = m_bLastNDGood;
  }
  // The path of receiver port 0 to 4 ("/dev/ser/a" .. "/dev/modem/a").
  std::string ReceiverPortPath(int index) const { return PortPath(index); }
  // Whether data passed through from `port` belongs to a wrapped receiver or to the second
  // receiver's attitude; other data is the caller's.
  bool BaseTakesPortData(char port) const { return m_pWrappedGPS || (m_bOstrevel && port == m_cOstrevelPort); }
  // The status button and its factory; the button under ButtonLock.
  CGPSElevationControlButton* StatusButton() const { return m_pButton; }
  void SetStatusButton(CGPSElevationControlButton* button) { m_pButton = button; }
  const ButtonFactory& StatusButtonFactory() const { return m_buttonFactory; }
  void WithStatusButton(const std::function<void(CGPSElevationControlButton&)>& call) { WithButton(call); }
  CConnectingToSensorDlg* ConnectingDialog() const;
  void StoreReceiverIdentity(const CString& id, const CString& firmware);
  void StoreReceiverType(int type) { m_nReceiverType.store(type); }
  void StoreSatelliteCount(int count) { m_nSatelliteCount.store(count); }
  void StoreOptions(DWORD mask) { m_dwOptions.store(mask); }
  DWORD StoredOptions() const { return m_dwOptions.load(); }
  void StoreSatellites(std::vector<gps_SatelliteData> satellites);
  void StoreElevationMask(int mask) { m_nElevationMask.store(mask); }
  // The antenna orientation, written and read under the position lock.
  void StoreAntennaOrientation(double orientation);
  double StoredAntennaOrientation() const;
  void StoreLinkValues(int age, double quality, int type);
  // A WGS84 position with the counts of the satellites used, under the position lock.
  void StoreWGS84(const geo_llh& position, int svs, int gpsSVs, int gloSVs);
  // The six covariance terms become unset.
  void ResetCovariance();
  // The start of a receiver mode's own rover set-up: corrections in use, no two-receiver heading,
  // no broadcast base position yet.
  void BeginRoverSetUp()
  {
    m_bUseCorrections = true;
    LeaveDualReceiverMode();
    std::lock_guard lock(m_csPosition);
    m_basePosition = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  }
  // The receiver port a rover's corrections arrive on, for the modes that set it themselves.
  void SetRoverCorrectionsPort(const std::string& port) { SetCorrectionsPort(port); }
  std::string RoverCorrectionsPort() const { return CorrectionsPort(); }
  void StoreBaselineOffset(const geo_nee& offset);
  void StoreDozerStatus(int status) { m_nDozerStatus.store(status); }
  void StoreAntennaPitch(double pitch);
  void StoreConvergenceIterations(int iterations) { m_nConvergenceIterations.store(iterations); }
  void StoreVodozoriBladeType(int type);
  // Value 0..4 of the controller status, and its flag.
  void StoreVAVOValue(int index, int value);
  void StoreVAVOFlag(bool flag);
  // For receivers whose values another source delivers instead of this driver's link (the
  // control box's runtime): the satellites used and tracked per system, in the order GPS,
  // GLONASS, Galileo, SBAS, QZSS, BeiDou (the total used is their sum); the almanac table; the
  // flag that the receiver's UTC time arrived; both fix words cleared; this receiver marked as
  // an auxiliary one; the auxiliary pointer set without touching the auxiliary's own flags; the
  // precisions.
  void StoreSkyCounts(const int (&used)[6], const int (&tracked)[6]);
  void StoreAlmanac(const gps_Almanac& almanac);
  void SetUTCReceived(bool received);
  bool UTCReceived() const;
  void ClearFixWords();
  void MarkAsAuxiliary() { m_bIsAuxiliary = true; }
  void AttachAuxiliary(CGPS* auxiliary);
  // The two precisions and their root sum of squares, under the position lock (SetPosRMS also
  // tells the button whether they are within the tolerances).
  void StorePrecisions(double horizontal, double vertical);
  // The blade-sensor system's own slope sensors of an axis, while that system is in use.
  CSlopeSensor* BuiltInSlopeSensor(SlopeSensorAxis axis) const;
  // The slope sensor the receiver computes from two antennas.
  CSlopeSensor* DualSlopeSensor() const { return m_pDualSlopeSensor.get(); }

private:
  std::vector<gps_SatelliteData> m_satellites; // under m_csPosition
  std::atomic<int> m_nSatelliteCount{0};
  std::atomic<DWORD> m_dwOptions{0};
  geo_nee m_baselineOffset{0.0, 0.0, 0.0}; // under m_csPosition
  std::atomic<int> m_nDozerStatus{0};
  std::atomic<int> m_nConvergenceIterations{0};
  int m_nVodozoriBladeType = 0;   // under m_csPosition
  int m_vavo[5] = {0, 0, 0, 0, 0}; // under m_csPosition
  bool m_bVAVOFlag = false;        // under m_csPosition
  std::atomic<int> m_nVAVOCalibrationState{0};
  std::atomic<bool> m_bInitializationTest{false};
  std::atomic<int> m_nMaxTimeToInit{0};
  CString m_strBTTervascClientPin; // under m_answerValueLock
  std::atomic<bool> m_bRazoriv2D{false};
  std::atomic<bool> m_bRazorivSlopeOnly{false};
  std::atomic<bool> m_bVAVOInDiagnostics{false};
  std::atomic<bool> m_bVAVOInSlopeElevCal{false};
  std::atomic<int> m_nMastlessPerformance{0};
  std::atomic<int> m_nDNCount{0};
  std::atomic<int> m_nDnCount{0};
  std::atomic<bool> m_bLoggingFromGPS{false};
  std::atomic<bool> m_bRazorivLogging{false};
  std::atomic<bool> m_bAutoStatus{false};
  std::atomic<bool> m_bKFNewModel{false};
};
