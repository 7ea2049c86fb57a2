// CHalvexExtLinkTS: the maker's robotic total station on any link but the direct cable: a radio
// modem, the modem inside the remote-controller unit, the serial remote, the serial external
// link. On top of the robotic station it adds the link's timing (retry intervals, the pause
// after settings on slow modem links, the silence after which tracking counts as lost), the
// remote-controller frame and its acknowledgement, the modem's register protocol (translated
// into remote-controller commands where the modem sits in that unit), its own reading of the
// tracking record and of the measurements, the track-and-read sequence, and quick lock.
//
// It is the automatic-positioning station on these links: the search pattern, the tracking
// speed, the tilt, the prism constant and the station set-up are the automatic-positioning
// station's commands; the settings string, the search wait and range and the zero vertical are
// the robotic station's.
//
// Threads: ExtractMeasurement runs on the base's read thread; the other operations run on the
// caller's thread. Every exchange on the command and reply buffers holds the request lock (one
// exchange at a time, whatever thread starts it); every modem exchange holds the main-port lock
// so that the read thread does not take the modem's answer. Flags shared by threads are atomic.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/totalstation/ExtLinkFormats.h"
#include "dovrel/totalstation/HalvexZinvorel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The installation codes that change what the link does: the handheld model (0 = no handheld)
// and the language code.
struct ExtLinkSettings {
  int handheldModel = 0;
  int languageCode = 0;
};

// The waits of the link, in milliseconds, defaulting to the system's values.
struct ExtLinkWaits {
  DWORD RCAckLimit = 1000;   // how long a remote-controller frame is repeated for its acknowledgement
  DWORD RCRepeat = 150;      // the pause between two repeats
  DWORD ModemSettle = 100;   // after a setting on a modem link
  DWORD RegisterSettle = 400; // after "@REG02:"
  DWORD VersionSettle = 100; // after "@VER" and after 'K' commands
  DWORD ReadChunk = 100;     // time-out of one answer chunk (the port's read constant on a radio link)
  DWORD MeasurePause = 500;  // before "C12"
  DWORD ExternalPause = 1500; // further wait before "C12" on the serial external link
  DWORD ReflectorlessPause = 500;
  DWORD AnglesPause = 300;
  DWORD AnglesRepeat = 600;
  DWORD LockPause = 3000;
  DWORD TrackReadLimit = 30000; // bound of the whole track-and-read sequence
  DWORD QuicklockPoll = 500;
  DWORD RecordSpacing = 200;   // minimum spacing of accepted records on the slow handhelds
  DWORD TrackModePause = 200;   // before a tracking-mode command
  DWORD ContinuousPause = 300;  // between "ZB811" and the start of continuous measurement
  DWORD ReflectorSettle = 1000; // after a reflector type was taken
  DWORD PrismPause = 600;       // before "ZP2"
  DWORD PingAnswer = 300;      // connection test: the wait for an answer to a probe
  DWORD PingRetry = 1000;      // the pause after an unanswered "Kt"
  DWORD PingLockRetry = 2000;  // the pause after an "O" answer that is not yet locked
  DWORD StopSettle = 300;      // after an acknowledged "N" before the tracking mode goes off
  DWORD RemoteSensitivity = 2000; // after a sensitivity change on the serial remote
  DWORD IndicatorSettle = 200;  // after a tracking-indicator change
  DWORD LateAnglesDrain = 1000; // after "C31": a late answer is stopped with "N"
  DWORD LateAnglesStop = 100;
  DWORD ModemVersionPause = 200; // before "@VER" on the handheld of code 6
  DWORD ChannelLimit = 1000;   // the channel, battery and sensitivity queries repeat for this long
  DWORD RadioTestLimit = 500;  // the radio-connection test watches the modem's output this long
  DWORD RadioTestPoll = 50;
  DWORD ResetSettle = 100;     // after a successful reset
  DWORD RadioTestRead = 100;   // time-out of one read of the test output
};

class CHalvexExtLinkTS : public CHalvexZinvorel {
public:
  CHalvexExtLinkTS(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CHalvexExtLinkTS() override;
  // Copies the automatic-positioning station and this link's own state; the copy keeps its own
  // dialogs and ports.
  CHalvexExtLinkTS& operator=(const CHalvexExtLinkTS& other);

  void SetExtLinkWaits(const ExtLinkWaits& waits) { m_linkWaits = waits; }
  void SetExtLinkSettings(const ExtLinkSettings& settings) { m_settings = settings; }
  const ExtLinkSettings& Settings() const { return m_settings; }

  // The event thread's silence limit of a link: 4000 ms on the serial remote, 3000 ms on the
  // modem links, 1500 ms otherwise.
  static DWORD EventTimeoutFor(CommsType type);

  // --- Overrides ---
  unsigned long GetSendCommandRetryTimeout() override;
  bool SendRCCommandStringWithChecksum(char* text, bool wait) override;
  bool ExtractMeasurement(const char* record, bool tracking) override;
  bool TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level) override;
  bool ReadAngles(TS_Measurement& m) override;
  TS_AutoTrackMode AutoTrackingMode() override;
  bool SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs) override;
  bool StartContinuousMeasurement() override;
  bool ChangeToSingleMeasurement() override { return true; }
  bool IsConnected() override { return Connected(); }
  // The radio configuration dialog of the link, owned by the station and replaced on every call:
  // the remote-controller unit's on its modem, the radio's on every other link.
  CDialog* GetRadioConfigurationDialog() override;
  bool HasRadio() override { return true; }
  bool IsExternalLink() override { return true; }
  bool PingConnection() override;
  UINT GetSurveyMenuFlags() override;
  bool SetReflectorType(int type, double constant, bool save) override;
  bool GetReflectorType() override;
  bool GetPrismConstant(double* constant) override;
  bool SetReflectorlessMode(bool on) override;
  bool CloseComms() override;
  // A silent link counts as lost tracking, locked or not (the robotic station's rule): the
  // instrument's own mode answer is not asked while records should be arriving.
  void EventTimeout() override { CHalvexRoboticTS::EventTimeout(); }
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  bool SetSearchWaitTime(int seconds) override { return CHalvexRoboticTS::SetSearchWaitTime(seconds); }
  bool SetSearchWindow(double l1, double l2, double l3, double l4, bool single) override;
  bool SetSearchRange(TS_SearchMode mode, double vertical, double horizontal) override
  {
    return CHalvexRoboticTS::SetSearchRange(mode, vertical, horizontal);
  }
  bool SetZeroVertical(TS_ZeroVertical code) override { return CHalvexRoboticTS::SetZeroVertical(code); }
  bool SetTilt(TS_TiltMode mode) override;
  bool SetUnits(TS_DistUnits distance, TS_AngleUnits angle, TS_ZeroVertical zero) override;
  bool SetTrackingSensitivity(int n) override;
  bool SetTrackingSpeed(int n) override;
  bool SetTrackingIndicator(bool on) override;
  bool StartRotating(bool second, bool positive, int speed) override;
  bool StopRotating(bool second) override;

  // Radio modem and remote-controller unit.
  bool SetRadioRegistersToDefaults(unsigned long baud) override;
  bool SetRadioChannel(int channel) override;
  bool GetRadioVersionInfo(wchar_t* text, int size) override;
  bool CheckRadioVersion() override;
  bool ResetRadio(bool) override;
  bool StartRadioConnectionTest() override;
  int GetRadioTestOutput(wchar_t* text, int size) override;
  bool DisconnectFromRadio() override;
  bool IsConnectedToRadio() override;
  bool SetVesbrikSensitivity(int value) override;
  bool SetVesbrikChannel(int channel) override;
  bool GetRadioChannel(int& channel, bool purge) override;
  bool GetVesbrikChannel(int& channel, bool purge) override;
  bool GetVesbrikBatteryStatus(int& level, bool purge) override;
  bool GetVesbrikSensitivity(int& value, bool purge) override;
  bool GetRadioAndVesbrikChannel(int& radio, int& unit, bool purge) override;
  bool ConnectToRadio(wchar_t* const port, unsigned long rate, bool retry) override;
  bool EstablishSerialConnection() override;
  bool PressVesbrikButtons(int button) override;
  bool Quicklock(int port) override;
  TS_QuickLockReturn GetQuicklockStatus() override;
  bool CancelQuicklock() override;
  void CloseRCComms() override;

  // --- Operations this class adds ---
  // Sends ACK twice with the base frame; always true.
  virtual bool TryToRestartStream();
  // One answer line from the main port into `out` (see the implementation for the line ends).
  virtual bool ReadUntilLF(std::string& out, size_t capacity, bool skipFirst);
  // A modem command and, with `readAnswer`, its answer (cleaned on a remote-controller link).
  bool SendRadioCommand(const std::string& command, std::string* answer, bool readAnswer = true);
  // Opens (or reuses) the remote-controller port on `port`.
  bool OpenDaskoPort(int port);
  // Whether a remote-controller port object exists (open or not).
  bool RCPortPresent();
  // "@RON" / "@ROF": the modem's transmitter on or off; true when written.
  bool EnableRadioTransmission(bool on);
  // Runs the radio-connection test: true when the modem answered "P0" or reported a connection.
  virtual bool IsRadioInitialised();
  // Brings the modem on the handheld's internal radio port to the defaults and `channel` (1 to
  // 20); true when the modem answered at once.
  virtual bool InitialiseRadio(int channel);
  // The handheld's internal radio port: 2 on the handheld of code 6, 3 otherwise.
  int InternalRadioPort() const { return m_settings.handheldModel == 6 ? 2 : 3; }
  bool RadioTestMode() const { return m_bRadioTestMode.load(); }

  bool RadioLinkUp() const { return m_bRadioLinkUp.load(); }
  bool ContinuousOutputUnconfirmed() const { return m_bOutputUnconfirmed.load(); }
  // Switches the instrument's measurement output on ("ZB811") or off ("ZB800"), waiting for its
  // acknowledgement; until it comes every tracking record is acknowledged. True when it came.
  bool SwitchMeasurementOutput(bool on);

protected:
  bool OpenSensorComms(bool flag) override;
  // Frames on a remote-controller link: the modem in the remote-controller unit, or the sister
  // brand's instrument.
  bool IsRCLink();
  // Radio commands go to the unit on the modem inside it, or on the sister brand off a plain modem.
  bool IsRCRadioLink();
  bool IsQuillonModem() { return GetCommsType() == SerialQuillonModem; }
  // The remote-controller frame of `command` under the request lock.
  bool RCRequest(const std::string& command, bool wait);
  // Writes raw bytes on the main port; the caller holds the main-port lock.
  bool WriteMainLocked(const std::string& bytes);
  bool MainPortOpen();
  // The port number of the main port as it is open now (the radio set-up may have moved it).
  int MainPortNumber();
  // True while the whole track-and-read may go on: not cancelled, port open, within its bound.
  bool MayGoOn(DWORD start);
  // Stores a parsed reading into `m` (time stamp, angles, distance when valid, states, face).
  void StoreReading(const extlink::ExtLinkReading& r, TS_Measurement& m);
  // A text in the base frame without checksum, through the command buffer under the request lock.
  bool SendRaw(const std::string& text);
  bool OnModemLink() { const CommsType t = GetCommsType(); return t == SerialModem || t == SerialQuillonModem; }
  // One answer read under the main-port lock after `command` was written raw.
  bool RawExchange(const std::string& command, std::string& answer);
  // Version query used while a connection is made: the modem's version answered.
  bool QueryVersion();
  // The main port rebuilt from the stored parameters on `port` (negative: the stored port) and
  // opened.
  bool ReopenMainPort(int port);
  // `command` with its answer under the request lock, asked again (after purging the receive
  // queue when `purge` is set) while `again` says so and the channel limit allows; false when a
  // read fails or the port is closed.
  bool RepeatedRadioQuery(const std::string& command, bool purge,
                          const std::function<bool(const std::string&)>& again);
  // One query of the remote-controller unit: `command`, its answer read by `parse`, acknowledged
  // when found; `repeat` asks again for up to the channel limit. `value` stays unset without one.
  bool UnitQuery(const char* command, int& value, bool purge, bool repeat,
                 std::optional<int> (*parse)(std::string_view));
  // Reads the radio channel and corrects one outside 1 to 20 to `wanted` (or 1).
  void ReadAndCorrectChannel(int wanted, int& channel);
  // The pause after a setting on the two modem links.
  void ModemSettle();
  // Shows tracking off on the elevation button (supposedly tracking always, tracking unless an
  // observation is in progress).
  void ShowStopped();

private:
  std::atomic<bool> m_bOutputUnconfirmed{true};
  std::atomic<bool> m_bRadioLinkUp{true};
  std::atomic<bool> m_bQuicklockCancel{false};
  std::atomic<bool> m_bRadioTestMode{false};
  std::atomic<DWORD> m_dwLastRecord{0};
  std::atomic<bool> m_bRecordSeen{false};
  ExtLinkWaits m_linkWaits;
  ExtLinkSettings m_settings;
  std::unique_ptr<CDialog> m_pRadioConfigDlg;
};
