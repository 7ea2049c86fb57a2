// CKordel: the driver of the Kordel control box. It talks to the box over one byte-stream
// transport (serial, UDP or TCP) with the packet layer of KordelPackets.h, opens the link on a
// connect thread, reads the box's packets on a read thread, and presents the box to the machine
// model through the control interfaces it implements: implement (elevation and slope corrections),
// steering, slope and rotation sensors, switches, 2D elevation sensors (sonic and laser), LEDs and
// valves. Every box parameter is kept in the machine file's XMLKordel record and reconciled with
// the box at each opening (SetupParameters).
//
// Threads: the owner's threads call the operations; the connect thread runs the opening
// handshake; the read thread decodes packets. Writes are serialised by the write lock, commands
// issued while connecting wait in the pending queue (at most 51), the acknowledgement record is
// guarded by its own lock, the switch records and the timed-switch state by the switch lock.
#pragma once

#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/LEDControlInterface.h"
#include "dovrel/implement/RotationControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/kordel/KordelPackets.h"
#include "dovrel/kordel/KordelTiming.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "platform/base/Sync.h"

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class CCommsAbstractionLayer;
class CImplement;
class CKordelDiagnosticsDlg;
class CKordelRotationSensor;
class CKordelSlopeSensor;
class CLaserReceiver;
class CSonicSensor;
class CValveAdvancedMoreDlg;
class CVerevedodAdvancedMoreDlg;

class CKordel : public CImplementControlInterface,
                public CSteeringControlInterface,
                public CSlopeControlInterface,
                public CRotationControlInterface,
                public CSwitchControlInterface,
                public C2DElevationControlInterface,
                public CLEDControlInterface,
                public CValveControlInterface {
public:
  // The value a 16-bit setting reads when the box gives none.
  static constexpr unsigned short kNoValue = 0xFFFF;
  static constexpr DWORD kLocalPort = 422;
  static constexpr DWORD kBoxPort = 422;
  static constexpr DWORD kLoopbackPort = 8005;
  static constexpr std::size_t kMaxPending = 50; // the queue takes a 51st entry, no more

  // Without a file: the default record (UDP transport to the box).
  CKordel();
  explicit CKordel(CXMLMachineFile& file);
  CKordel(CXMLMachineFile* file, const KordelTiming& timing);
  ~CKordel() override;
  CKordel(const CKordel&) = delete;
  // Closes an open connection, copies the parameters record and the comms state's defaults.
  CKordel& operator=(const CKordel& other);

  // The waits (set before the first OpenComms).
  void SetTiming(const KordelTiming& timing);
  const KordelTiming& Timing() const { return m_timing; }

  // --- CControlInterface
  bool OpenComms() override;
  bool CloseComms() override;
  bool CommsDisconnected() override;
  bool ShouldRetryCommsOpen() override;
  static CString StaticIdentifier();
  CString Identifier() const override;
  UINT StringID() const override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  // Hands out no page until the diagnostics page is bound to this driver.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;
  CString FirmwareVersion() override;

  // --- CImplementControlInterface
  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) override;
  void SetNopzTimeout(DWORD) override {}
  DWORD NopzTimeout() override { return 0; }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition, bool) override {}
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double metres) override;
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override;
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override {}
  void SendElevationStopPacket() override {}
  void Send2DSetpoint() override;
  void StartCalibrationIMUAlign();
  void StopCalibrationIMUAlign();
  bool SetSlopeDiffGain(unsigned short gain);
  short SlopeDiffGain();
  bool GetAdvancedDozerData(kordel_AdvDozerData& out);
  void UseReverseSwitch(bool use);

  // --- CSteeringControlInterface
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition, double) override {}
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  void SetSteeringStopped(bool) override {}
  void SetReversing(bool) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override {}
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

  // --- CSlopeControlInterface
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;

  // --- CRotationControlInterface
  CRotationSensor* GetRotationSensor(CString identifier) override;
  void ReleaseRotationSensor(CString) override {}
  void GetRotationSensors(std::vector<CRotationSensor*>& sensors) override;

  // --- CSwitchControlInterface (each query copies the record and clears its count)
  SwitchData ReverseSwitch() override;
  SwitchData AutoLeftSwitch() override;
  SwitchData AutoRightSwitch() override;
  SwitchData AutoSideShiftSwitch() override;
  SwitchData RaiseLeftSwitch() override;
  SwitchData RaiseRightSwitch() override;
  SwitchData LowerLeftSwitch() override;
  SwitchData LowerRightSwitch() override;
  SwitchData MomentaryLeftSwitch() override;
  SwitchData MomentaryRightSwitch() override;
  SwitchData SurveyLeftSwitch() override;
  SwitchData SurveyRightSwitch() override;
  bool SetSwitchConfiguration(SwitchConfiguration configuration) override;
  ULONG GetSwitchConfiguration() override;
  void SetSimpleSwitchTypeDual(bool dual) override;
  bool SimpleSwitchTypeDual() const { return m_simpleSwitchTypeDual.load(); }
  void SetSwitchChangeEvent(HANDLE event) override;
  bool SwitchDataIsValid() override;
  // Whether the box's own switches drive the machine (set by the CAN controller beside it).
  void SetUseOwnSwitches(bool use) { m_useOwnSwitches.store(use); }
  bool UseOwnSwitches() const { return m_useOwnSwitches.load(); }

  // --- C2DElevationControlInterface
  C2DElevationSensor* GetElevationSensor(SensorMountPoint mount) override;
  void ReleaseElevationSensor(C2DElevationSensor*) override {}
  void GetElevationSensors(std::vector<C2DElevationSensor*>& sensors) override;
  bool SetElevationOffset(SensorMountPoint mount, double elevation, bool apply) override;
  double ElevationOffset(SensorMountPoint mount) override;
  bool SetElevationOffsetDirect(SensorMountPoint mount, double setPoint) override;
  bool SetLaserElevation(SensorMountPoint mount, double elevation) override;
  double ElevationSetpoint(SensorMountPoint mount) override;
  double SetElevationOnGrade(SensorMountPoint mount, double elevation) override;
  bool DoMatch(SensorMountPoint mount) override;
  bool OffsetSetPoint(SensorMountPoint mount, double delta) override;

  // --- CLEDControlInterface
  bool SetLeftLED(unsigned long pattern) override;
  bool ClearLeftLED() override;
  bool SetRightLED(unsigned long pattern) override;
  bool ClearRightLED() override;
  unsigned short LEDRange() override;
  bool SetLEDRange(unsigned short range) override;

  // --- CValveControlInterface
  bool SeparateOffsetRaiseAndLower() override { return true; }
  bool SetElevationValveOffset(ValveLocation, WORD) override { return false; }
  WORD ElevationValveOffset(ValveLocation) override { return 0; }
  bool SetRaiseElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD RaiseElevationValveOffset(ValveLocation location) override;
  bool SetLowerElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD LowerElevationValveOffset(ValveLocation location) override;
  bool SetSideShiftValveOffset(ValveLocation location, WORD offset) override;
  WORD SideShiftValveOffset(ValveLocation location) override;
  bool SetSlopeValveGain(WORD gain) override;
  WORD SlopeValveGain() override;
  bool SeparateGainRaiseAndLower() override { return false; }
  bool SetElevationValveGain(WORD gain) override { return SetRaiseElevationValveGain(gain); }
  WORD ElevationValveGain() override { return RaiseElevationValveGain(); }
  bool SetRaiseElevationValveGain(WORD gain) override;
  WORD RaiseElevationValveGain() override;
  bool SetLowerElevationValveGain(WORD gain) override;
  WORD LowerElevationValveGain() override;
  bool SetSideShiftValveGain(ValveLocation location, WORD gain) override;
  WORD SideShiftValveGain(ValveLocation location) override;
  bool SetElevationDeadband(WORD deadband) override;
  WORD ElevationDeadband() override;
  bool SetSideShiftDeadband(WORD) override { return false; }
  WORD SideShiftDeadband() override { return 0; }
  bool SetValveSettings(ValveLocation location, const ValveSettings& settings) override;
  bool GetValveSettings(ValveLocation location, ValveSettings& settings, bool query) override;
  void EnableValveControlMode(bool enable, bool remember) override;
  void StartCalibration() override;
  void StartCalibrationRaise(ValveLocation location) override;
  void StartCalibrationLower(ValveLocation location) override;
  void StartCalibrationSideShift(ValveLocation location) override;
  void StopCalibration() override;
  void DisableValveControl() override;
  bool SetJoystickElevNull(WORD percent) override;
  WORD JoystickElevNull() override;
  bool SetJoystickTiltNull(WORD percent) override;
  WORD JoystickTiltNull() override;
  CValveOffsetsDlg* GetValveDialog() override;
  void FinishedValveDialog() override;
  bool ShowBoost() override;
  bool AllBoost() override;
  bool CanDoSideShift() override;
  bool ToggleSideShiftAuto() override;
  bool GetSideShiftAuto() override;
  bool SetSideShiftAuto(bool on);

  // --- The box's own parameters (setters store then send; getters ask the box, else the record)
  virtual bool ResetEEPROM();
  virtual bool SetSmartLink(unsigned short value);
  virtual bool SetBladeTimeConstant(unsigned short value);
  virtual bool SetMainfallCutOut(unsigned short value);
  virtual unsigned short SmartLink();
  virtual unsigned short BladeTimeConstant();
  virtual unsigned short MainfallCutOut();
  virtual bool SetValveBoostDuration(unsigned short value);
  virtual bool SetValveBoostAmplitude(unsigned short value);
  virtual bool SetValveBoostDurationSlope(unsigned short value);
  virtual bool SetValveBoostAmplitudeSlope(unsigned short value);
  virtual unsigned short ValveBoostDuration();
  virtual unsigned short ValveBoostAmplitude();
  virtual unsigned short ValveBoostDurationSlope();
  virtual unsigned short ValveBoostAmplitudeSlope();
  virtual bool SetBoostRaiseOnly(unsigned short value);
  virtual unsigned short BoostRaiseOnly();
  // Averaging per side; `query` false gives the record value without asking the box.
  virtual bool SetLeftAverage(unsigned short value);
  virtual bool SetRightAverage(unsigned short value);
  virtual unsigned short LeftAverage(bool query);
  virtual unsigned short RightAverage(bool query);
  // Sensor offsets in radians, stored only when the box accepts; `query` asks the box (0.0 when
  // it does not answer), else the record value.
  virtual bool SetCrossfallSensorOffset(double radians);
  virtual bool SetMainfallSensorOffset(double radians);
  virtual bool SetBladeMainfallSensorOffset(double radians);
  virtual bool SetRotationSensorOffset(double radians);
  virtual double CrossfallSensorOffset(bool query);
  virtual double MainfallSensorOffset(bool query);
  virtual double BladeMainfallSensorOffset(bool query);
  virtual double RotationSensorOffset(bool query);
  bool SetIMUAlignmentOffset(double offset);
  double IMUAlignmentOffset() const;
  bool SetOptions(DWORD options);
  bool GetOptions(DWORD& options);
  bool SetValveControlMode(DWORD mode);
  DWORD ValveControlMode() const { return m_valveControlMode.load(); }

  // --- Zodivo pipe and serial port one
  bool OpenZodivoPipe(unsigned long baud);
  bool CloseZodivoPipe();
  bool ChangeSerialOneBaud(unsigned long baud);
  void SetZodivoMode(bool on);
  bool IsZodivoPipeOpen() const { return m_zodivoPipeOpen.load(); }

  // --- Packet layer (Part of the driver so the read thread and callers share one state)
  // Sends the command of that index with the table's number of data bytes from `data` and waits
  // for the box's acknowledgement: true when accepted (or queued while connecting).
  bool SendAndReceive(int command, const void* data);
  static unsigned long RepackageCommand(unsigned char* packet, unsigned long capacity);
  // Checks, unstuffs and handles one packet (STX .. ETX at `etx`); its identifier, or 0.
  unsigned char DecodePacket(const unsigned char* packet, unsigned long etx);
  void SendControlDataA(double elevation, double slope, double crossTrack);
  void SendControlDataB(double elevation, double slope, double crossTrack);
  void SendControlDataA2ndGPS(double elevation, double slope, double crossTrack);
  void SendSteerControlDataA(double a, double b, double c, double d, double e);
  void SendPositionData(double a, double b, double c);
  void SendRotationData(unsigned short a, unsigned short b, unsigned short c, unsigned short d);
  void SendAttitudeData(const short values[10]);
  void SendBladeAttitudeData(long a, short b);
  void EnableSensorDataStream(bool on);
  static double True2PerpSlope(double cross, double main, double rotation);
  static double Perp2TrueSlope(double cross, double main, double rotation);

  // --- What the rest of the suite reads
  bool CommsIsOpen() const { return ControlCommsState() == COMMS_CONNECTED; }
  void GetSensorData(kordel_SensorData& out);
  unsigned short GetFirmwareVersion() const { return m_firmwareVersion.load(); }
  DWORD BoardSerialNumber() const { return m_boardSerial.load(); }
  DWORD AssemblySerialNumber() const { return m_assemblySerial.load(); }
  bool ElevationMastLeftAtMin();
  bool ElevationMastLeftAtMax();
  bool ElevationMastRightAtMin();
  bool ElevationMastRightAtMax();
  void EnableAutomatics(bool elevation, bool slope);
  void SetImplement(CImplement* implement);
  void SetSensorChangeEvent(HANDLE event);
  void InhibitSensorDataStream(bool inhibit) { m_inhibitStream.store(inhibit); }
  void InhibitSwitches(bool inhibit) { m_inhibitSwitches.store(inhibit); }
  bool UsingIMUAugmentation() const { return m_imuAugmentation.load(); }
  short LastSentCrossSlope() const { return m_lastSentSlope.load(); }
  void SetShowValveOffsetMenu(bool show) { m_showValveOffsetsMenu.store(show); }
  void SetDefaultValveType(int type) { m_defaultValveType.store(type); }
  void SetDefaultSwitchConfiguration(int configuration) { m_defaultSwitchConfiguration.store(configuration); }
  void SetRazorivMode(bool on) { m_razorivMode.store(on); }
  bool RazorivMode() const { return m_razorivMode.load(); }
  bool ZodivoMode() const { return m_zodivoMode.load(); }
  bool ParametersModified();
  void Attach(HWND window);
  void Detach(HWND window);
  bool GetMachineOptions(int& a, int& b, int& c);
  UINT ValveOffsetMenuID() const { return m_menuId.load(); }
  int CommsInterruptedCount() const { return m_commsInterrupted.load(); }
  // Reads of the link the read thread made, each of a block of what had arrived. A read counted
  // follows the packets of the blocks before it: they are counted in PacketsRead by then.
  unsigned ReadThreadReads() const { return m_readThreadReads.load(std::memory_order_acquire); }
  // Packets the read thread framed and decoded.
  unsigned PacketsRead() const { return m_packetsRead.load(std::memory_order_relaxed); }
  void IncrementCommsInterrupted() { m_commsInterrupted.fetch_add(1); }
  int FailedOpens() const { return m_failedOpens.load(); }
  static DWORD GetFlags();
  // Whether the averaging option of the valve dialogs is offered for this box.
  bool Averaging() const { return CValveControlInterface::Averaging(); }
  // A copy of the parameters record.
  XMLKordel Parameters() const;
  void SetParameters(const XMLKordel& record);
  void SetupParameters();

  // The diagnostics page this driver's threads report to (set and cleared under its lock; the
  // page is owned by its maker).
  void SetDiagnosticsPage(CKordelDiagnosticsDlg* page);
  CKordelDiagnosticsDlg* DiagnosticsPage();

  // The driver's trace lines (debug output), the latest 64.
  std::vector<std::string> Traces() const;

private:
  struct Acknowledgement {
    std::uint8_t id = 0;
    bool accepted = false;
    std::uint16_t value = 0;
  };
  struct Pending {
    int command;
    std::array<std::uint8_t, kordel::kPacketCapacity> packet;
    bool acknowledged = true; // false: a stream switch, which the box does not answer
  };
  struct TimedSwitch {
    DWORD pressTime = 0;
    bool pressNoted = false;
    bool done = false;
    bool previous = false;
  };
  enum SwitchIndex : int {
    SW_REVERSE, SW_AUTO_LEFT, SW_AUTO_RIGHT, SW_AUTO_SIDESHIFT, SW_RAISE_LEFT, SW_RAISE_RIGHT,
    SW_LOWER_LEFT, SW_LOWER_RIGHT, SW_MOMENTARY_LEFT, SW_MOMENTARY_RIGHT, SW_SURVEY_LEFT,
    SW_SURVEY_RIGHT, SW_COUNT
  };

  void Construct(CXMLMachineFile* file);
  const CSensorClock& Clock() const;
  DWORD Now() const;
  void Pause(DWORD ms) const;
  bool OpenCommsInternal();
  // Reads the answer to the opening's firmware query into `reply`; false when none came in time.
  bool AwaitOpenReply(std::uint8_t* reply, DWORD capacity, DWORD& got);
  void CommsClose();
  bool JoinBounded(std::thread& thread, const char* name);
  void ConnectThread();
  void ReadThread();
  bool WritePacket(const std::uint8_t* bytes, std::size_t count);
  enum class Route { Refused, Queued, Direct };
  // Where a request goes now: into the queue (connecting, or a replay ahead of it), straight out,
  // or nowhere (disconnected, the queue full).
  Route QueueWhileDue(const Pending& entry);
  bool SendStreamRequest(bool on); // unqueued, unacknowledged
  bool SendFireAndForget(int command, const std::vector<std::uint8_t>& data);
  bool Exchange(int command, const std::uint8_t* data, std::uint16_t* value);
  bool QueryWord(int command, std::vector<std::uint8_t> prefix, std::uint16_t& value);
  bool SetWord(int command, std::vector<std::uint8_t> prefix, std::uint16_t value);
  void SendControlData(int command, std::uint16_t slopeWord, double elevation, double crossTrack);
  void HandlePacket(const kordel::Packet& packet);
  void HandleSensorData(const kordel_SensorData& raw);
  void HandleIMUData(const std::vector<std::uint8_t>& data);
  void HandleLPSPosition(const std::vector<std::uint8_t>& data);
  void HandleLPSControl(const std::vector<std::uint8_t>& data);
  void SetAcknowledgement(std::uint8_t id, bool accepted, std::uint16_t value);
  Acknowledgement LastAcknowledgement() const;
  // An answer decoded (by the read thread, or by the opening's own read): recorded as the last
  // acknowledgement and handed to the request waiting for its identifier, unless it is one
  // still owed to an earlier request.
  void Answer(std::uint8_t id, bool accepted, std::uint16_t value);
  // The waiting request's side of the hand-over: it starts waiting for `id` (no answer yet),
  // takes the answer handed to it, and ends, leaving `owed` answers of its attempts to come.
  void AwaitAnswer(std::uint8_t id);
  std::optional<Acknowledgement> TakeAnswer();
  void EndAwait(std::uint8_t id, int owed);
  void FilterSensorData(const kordel_SensorData& raw);
  void UpdateSwitches(DWORD flags, DWORD previous);
  void UpdateTimedSwitch(int index, bool pressed, int shortRecord, int longRecord, DWORD now);
  void UpdatePlainSwitch(int record, DWORD flags, DWORD previous, DWORD bit);
  SwitchData TakeSwitch(int index);
  void InvalidateSensors();
  int SideOf(SensorMountPoint mount) const; // 0 left, 1 right, -1 refused
  bool QuerySetpoint(int side, double& metres);
  bool SendSetpoint(int side, double metres);
  bool TimedSwitchMode() const;
  void ApplyRecordDefaults(XMLKordel& record) const;
  static void DefaultComms(XMLComms& comms);
  bool ReplayPending();
  void Replay(const Pending& entry);
  void ClearPending();
  void ClearPendingLocked(); // ClearPending's work, under m_queueLock held by the caller
  void Trace(const char* text) const;
  void NotifyPageOfSend(std::uint16_t elevationWord, std::uint16_t slopeWord);
  void NotifyPageOfData(const kordel_SensorData& data);
  bool SetParameterWord(int command, WORD XMLKordel::*field, WORD value, std::vector<std::uint8_t> selector = {});
  WORD GetParameterWord(int command, WORD XMLKordel::*field, std::vector<std::uint8_t> selector = {});
  bool SetSensorOffset(int command, double XMLKordel::*field, double radians, bool degrees);
  double GetSensorOffset(int command, double XMLKordel::*field, bool query, bool degrees);
  void SendMode(DWORD mode);

  KordelTiming m_timing;
  std::unique_ptr<CCommsAbstractionLayer> m_transport;
  std::thread m_connectThread;
  std::thread m_readThread;
  std::deque<Pending> m_pending;           // under m_queueLock
  // From an open until the connect thread has replayed the queue, every other caller's request
  // joins the queue, so none overtakes what was asked before the link came up (under m_queueLock).
  bool m_replayDue = false;
  // The replay's closing step: the connect thread holds the exchange lock and sends the queue's
  // rest; a request that waits for its answer goes direct and waits for that lock, a stream switch
  // (which takes no such lock) joins the queue again, sent after the rest (under m_queueLock).
  bool m_replayClosing = false;
  std::thread::id m_connectThreadId; // the running connect thread's (under m_queueLock)
  std::atomic<bool> m_zodivoPipeOpen{false};
  std::atomic<UINT> m_menuId{0};
  CValveOffsetsDlg* m_valveOffsetsDlg = nullptr;
  CValveAdvancedMoreDlg* m_valveAdvancedDlg = nullptr;
  CVerevedodAdvancedMoreDlg* m_valveMoreAdvancedDlg = nullptr;
  std::atomic<DWORD> m_valveControlMode{0};
  std::atomic<DWORD> m_savedMode{0};
  std::atomic<bool> m_useSlopeControl{true};
  std::atomic<bool> m_useElevationControl{true};
  CKordelDiagnosticsDlg* m_page = nullptr; // under m_pageLock
  std::uint16_t m_lpsStatus = 0;           // the local-positioning records under m_dataLock
  std::array<double, 3> m_lpsPosition{};
  std::array<int, 3> m_lpsPositionMisses{};
  std::uint16_t m_lpsControlStatus = 0;
  std::array<double, 5> m_lpsControl{};
  std::array<int, 4> m_lpsControlMisses{};
  kordel_SensorData m_sensorData;          // under m_dataLock
  kordel_AdvDozerData m_advDozer;          // under m_dataLock
  std::atomic<bool> m_streamEnabled{false};
  std::atomic<bool> m_sensorDataReceived{false};
  std::atomic<DWORD> m_optionByte{0};
  HANDLE m_responseEvent = nullptr;
  HANDLE m_readExitEvent = nullptr;
  std::array<HWND, 10> m_attached{};       // under m_dataLock
  std::atomic<unsigned short> m_firmwareVersion{0xFFFF};
  std::atomic<DWORD> m_boardSerial{0};
  std::atomic<DWORD> m_assemblySerial{0};
  std::array<int, 2> m_elevationMisses{100, 100}; // under m_dataLock
  std::array<double, 2> m_elevationOffset{kordel::kUnset, kordel::kUnset}; // under m_setpointLock
  std::array<double, 2> m_setpoint{kordel::kUnset, kordel::kUnset};        // under m_setpointLock
  // The last acknowledgement decoded: what the opening reads of the one reply it reads itself
  // (under m_ackLock).
  Acknowledgement m_ack;
  // The answer of the one waiting request, kept for it until it looks: later packets and answers
  // for other identifiers leave it alone (under m_ackLock).
  struct Awaited {
    std::uint8_t id = 0;
    bool waiting = false;
    std::optional<Acknowledgement> answer;
  } m_awaited;
  // Answers the last request's timed-out attempts may still get: the box answers each command
  // it receives, late or not, and with no sequence number in the answer a late one would pass
  // for the answer of the next request of the same identifier. Dropped as they come, until
  // kOwedAnswerWindows request windows after that request ended (under m_ackLock).
  struct Owed {
    std::uint8_t id = 0;
    int count = 0;
    DWORD since = 0;
  } m_owed;
  static constexpr DWORD kOwedAnswerWindows = 2;
  mutable CCriticalSection m_ackLock;
  CCriticalSection m_writeLock;
  // One request at a time waits for an acknowledgement: the response event and the record are
  // shared, so two waiting callers would take each other's answers.
  CCriticalSection m_exchangeLock;
  CCriticalSection m_selectionLock;
  CCriticalSection m_openLock;
  mutable CCriticalSection m_switchLock;
  CCriticalSection m_queueLock;
  mutable CCriticalSection m_dataLock;
  mutable CCriticalSection m_recordLock;
  CCriticalSection m_setpointLock;
  CCriticalSection m_pageLock;
  CCriticalSection m_transportLock;
  std::atomic<HANDLE> m_sensorChangeEvent{nullptr};
  std::atomic<HANDLE> m_switchChangeEvent{nullptr};
  DWORD m_lastSelectionFlags = 0;          // read thread only
  DWORD m_previousFlags = 0;               // read thread only
  XMLKordel m_record;                      // under m_recordLock
  std::atomic<bool> m_simpleSwitchTypeDual{false};
  std::array<SwitchData, SW_COUNT> m_switches{};  // under m_switchLock
  std::array<TimedSwitch, 4> m_timedSwitches{};   // under m_switchLock, per object
  std::unique_ptr<CKordelSlopeSensor> m_crossSlope;
  std::unique_ptr<CKordelSlopeSensor> m_mainSlope;
  std::unique_ptr<CKordelSlopeSensor> m_implementMainSlope;
  std::unique_ptr<CKordelRotationSensor> m_rotation;
  std::unique_ptr<CSonicSensor> m_leftSonic;
  std::unique_ptr<CSonicSensor> m_rightSonic;
  std::unique_ptr<CLaserReceiver> m_leftLaser;
  std::unique_ptr<CLaserReceiver> m_rightLaser;
  C2DElevationSensor* m_currentLeft = nullptr;  // under m_selectionLock
  C2DElevationSensor* m_currentRight = nullptr; // under m_selectionLock
  std::atomic<CImplement*> m_implement{nullptr};
  std::atomic<double> m_implementCrossSlope{kordel::kUnset};
  std::atomic<double> m_crossTrackError{kordel::kUnset};
  std::atomic<bool> m_crossSlopeGiven{false};
  std::atomic<int> m_commsInterrupted{0};
  std::atomic<unsigned> m_readThreadReads{0};
  std::atomic<unsigned> m_packetsRead{0};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_parametersModified{false};
  std::atomic<bool> m_inhibitStream{false};
  std::atomic<bool> m_inhibitSwitches{false};
  std::atomic<int> m_failedOpens{0};
  std::atomic<bool> m_imuAugmentation{false};
  std::atomic<bool> m_showValveOffsetsMenu{true};
  std::atomic<short> m_lastSentSlope{-1};
  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_primary3DOK{true};
  std::atomic<bool> m_secondary3DOK{true};
  std::atomic<int> m_defaultValveType{INT_MAX};
  std::atomic<int> m_defaultSwitchConfiguration{-1};
  std::atomic<HANDLE> m_machineOptionsEvent{nullptr};
  std::array<std::uint8_t, 8> m_machineOptions{255, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0}; // under m_dataLock
  std::atomic<bool> m_zodivoMode{false};
  std::atomic<bool> m_razorivMode{false};
  std::atomic<bool> m_useOwnSwitches{false};
  std::atomic<double> m_imuAlignmentOffset{0.0};
  std::atomic<DWORD> m_lastControlSend{0};
  HANDLE m_wakeEvent = nullptr; // manual-reset, set while closing: pauses end at once
  HANDLE m_connectDone = nullptr;
  HANDLE m_readDone = nullptr;
  mutable CCriticalSection m_traceLock;
  mutable std::deque<std::string> m_traces;
};
