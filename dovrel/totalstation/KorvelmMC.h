// CKorvelmMC: the machine-control edition of the Korvelm total station on an external link. The
// instrument tracks the prism on the machine and sends its measurements over a dedicated radio
// whose modem sits on a serial port of the machine's computer ("Serial Radio", 38400 baud).
//
// Connecting finds the radio's baud rate (a radio found at another rate is set to its defaults at
// 38400 and reset), resets the radio, sets its channel, starts the event thread and pings the
// instrument; then it sends the search window and reads the station's set-up ("C93", "C94"). The
// instrument's tracking stream is a 33-character record (checksum digits included) that the read
// thread turns into the tracking measurement; the event thread turns each full measurement into a
// grid position and notices when the prism is lost.
//
// Threads: the read thread runs ExtractMeasurement (measurement lock); the event thread runs
// EventOccurred and EventTimeout; the connect thread runs OpenSensorComms under the event lock;
// everything else runs on the caller's thread. Every exchange holds the request lock, every radio
// exchange the main-port lock as well. Flags shared by threads are atomics.
//
// An earlier event thread that does not end within the join wait keeps the stop event set, and
// renews it from its handlers, so that it ends as soon as it gets back to its wait; the
// connection fails meanwhile: this sensor never runs two event threads.
#pragma once

#include "dovrel/totalstation/Korvelm.h"

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

class CKordel;
class CKorvelmDiagnosticsDlg;

// The waits of the machine-control station in milliseconds, defaulting to the system's values.
struct KorvelmMCWaits {
  DWORD ExchangeLimit = 5000; // one whole command exchange
  DWORD ExchangeWait = 1500;  // each wait for an answer in it
  DWORD NakPause = 200;       // before sending again after a NAK
  DWORD ChannelSettle = 500;  // the radio dialogs' pause after connecting to the radio
  DWORD WindowSettle = 3000;  // after the search-window command
  DWORD StationRetry = 1000;  // between station read-outs
  DWORD ModeLimit = 3000;     // repeating "C4A0"/"C4A1"
  DWORD ModeRepeat = 100;     // between two of them
  DWORD ModeOnSettle = 200;   // before the first "C4A1"
  DWORD StillStreaming = 200; // a measurement this recent means the stream still runs
  DWORD Streaming = 100;      // a measurement this recent means the stream started
  DWORD ModePoll = 100;       // polling the tracking mode
  DWORD TurnPoll = 500;       // polling the end of a turn
  DWORD TurnLimit = 7000;     // the longest turn
  DWORD Spacing = 80;         // measurements closer than this are ignored
  DWORD TrackLost = 2500;     // without a full measurement the prism counts as lost
  DWORD Rearm = 3000;         // the least time between two "T34"
  DWORD StopTrackingWait = 3000;
  // Each read time-out of the radio's port (between bytes, per byte and constant, as in
  // {10, 10, 10}); 0 keeps the port's own, which differ by platform.
  DWORD RadioRead = 0;
};

namespace korvelmmc {

// One tracking record: 33 characters, the header not interpreted.
struct Record {
  double distance = 0.0; // metres
  bool hasDistance = false;
  std::string first;  // 7 characters, the elevation angle above the horizon (DDDMMSS)
  std::string second; // 7 characters, the horizontal angle (DDDMMSS)
  char status = 0;    // '*', '?' or 't'; another character as received
  char mode = 0;      // the auto-tracking mode character
};
// False for a record of any other length. A distance field that is not a decimal number, or has
// '*' in its second character, gives no distance.
bool ReadRecord(std::string_view line, Record& out);
// The search-window command: "ZSE11+21*0000510", the vertical, horizontal, vertical and
// horizontal range in whole degrees (truncated toward zero) as "%04i", then "1d".
std::string SearchWindowCommand(double verticalRad, double horizontalRad);
// "C93": the part from the first 'Q' 41 characters, three 13-character fields / 10000 and the
// unit ('f': US survey feet); false otherwise.
bool ReadStation(const std::string& reply, double& north, double& east, double& elevation);
// "C94": the part from the first 'Q' 18 characters; the instrument height.
bool ReadHeight(const std::string& reply, double& height);
// The acknowledgement of a "C6" reply: the character 0x06 followed by "006".
std::string AckText();

} // namespace korvelmmc

class CKorvelmMC : public CKorvelmExtLink {
public:
  CKorvelmMC(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CKorvelmMC() override;
  // The elevation adjust dialog with a CLPSStatusDlg as its status page.
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;

  static UINT RadioConfigurationBitmapID() { return 15082; }

  void SetKorvelmWaits(const KorvelmMCWaits& waits) { m_mcWaits = waits; }
  const KorvelmMCWaits& KorvelmWaits() const { return m_mcWaits; }

  // --- Overrides ---
  bool CloseComms() override;
  // A new diagnostics tab (replacing an earlier one), kept by the station until EndDiagnostics.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;
  bool GetPosition(CGeoPoint& out) override;
  // PositionDataValid is the robotic station's: the record's mode character is the measurement's
  // status, so "Searching for prism..." comes while it is '2'.
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) override;
  void UpdateAuto(bool on) override;
  void UpdateDisplayAuto(bool on) override;
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  void UpdateSlope3DButton(CSlopeSensor* sensor) override;
  void Update2DElevation3DButton(C2DElevationSensor* sensor) override;
  void SetStatus(CImplementControlInterface* controller) override;
  int AllowableBaudRates(unsigned long rates[], int& count) override;
  // Nothing is sent: the instrument keeps its own set-up.
  bool SetStation(double, double, double) override { return true; }
  bool SetStation(geo_nee& station, double instrumentHeight) override;
  bool GetStationCoords() override;
  bool EstablishSerialConnection() override;
  bool ResetRadio(bool flag) override;
  bool RotateHead(double horizontal, double vertical, bool absolute, bool restart) override;
  bool RotateToPosition(const double& north, const double& east, const double& elevation,
                        bool restart) override;
  bool RecoverComms() override { return true; }
  bool SetTrackingSpeed(int speed) override;
  bool SetInstrumentHeight(double, double) override { return false; }
  void EventOccurred(HANDLE event) override;
  void EventTimeout() override;
  bool SendCommandAndCheck() override;
  bool ExtractMeasurement(const char* line, bool tracking) override;
  bool CheckRadioVersion() override;
  bool HasExtendedStationCoordCommand() override { return true; }
  bool SetSearchRange(TS_SearchMode mode, double vertical, double horizontal) override;
  double SearchRangeH() override { return m_dSearchRangeH.load(); }
  double SearchRangeV() override { return m_dSearchRangeV.load(); }
  double HomeH() override { return m_dHomeH.load(); }
  double HomeV() override { return m_dHomeV.load(); }
  bool StartTracking() override;
  bool StopTracking() override;
  bool RotateToHomePosition() override { return RotateToHomePosition(true); }
  bool RotateToHomePosition(bool restart);
  // Keeps the current direction of the instrument as the home direction.
  void SetHomePosition() override;
  void SetHomePosition(double horizontal, double vertical);
  bool RotateToLastTrackPosition() override;
  bool SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs) override;

  // --- Operations this class adds ---
  virtual void SetKordel(CKordel* box) { m_pKordel = box; }
  // Answers a "C6" reply with the acknowledgement; true for any other reply.
  virtual bool SendAck(const char* reply);
  // The control box's radio cannot be searched from here.
  virtual bool FindKordelRadioBaudRateAndReset() { return false; }
  virtual bool FindExternalRadioBaudRateAndReset();
  bool ReadAngles(double& horizontal, double& vertical);
  bool IsTurning();

  // The settings the radio dialogs keep: the radio's channel, the remote unit's channel and its
  // sensitivity (0 low, 1 high).
  void KeepRadioSettings(int channel, int unitChannel, int unitSensitivity)
  {
    m_nChannel.store(channel);
    m_nRCChannel.store(unitChannel);
    m_nRCSensitivity = unitSensitivity;
  }
  int StoredSensitivity() const { return m_nRCSensitivity; }

  // --- State, for the dialogs and tests ---
  bool RadioLinkGood() const { return m_bRadioLinkGood.load(); }
  char TrackMode() const { return m_cTrackMode.load(); }
  bool TrackingRequested() const { return m_bTrackingActive.load(); }
  BYTE RadioPort() const { return m_radioPort; }
  CKorvelmDiagnosticsDlg* DiagnosticsTab() const { return m_pDiagnostics; }

protected:
  bool OpenSensorComms(bool flag) override;
  // Starts the event thread anew; false (the stop event left set) while an earlier one runs.
  bool RestartEventThreadBounded();
  // The last-track time, counters and track-loss wait of a new tracking request.
  void PrepareTracking();
  void SendChecked(const char* command) { SendCommandStringWithChecksum(command); }
  bool Aborted() { return ConnectAborted(); }
  void SetRadioLinkGood(bool good);

  // Makes a serial radio transport on the radio port with `rates` (closed, owned by the caller);
  // a test gives its own.
  virtual CCommsAbstractionLayer* MakeRadioTransport(std::initializer_list<unsigned long> rates);

private:
  // Gives a radio port the read time-outs of the waits, when they name any.
  void ApplyRadioReadTimeOuts(CCommsAbstractionLayer* transport) const;
  // Swaps the sensor's transport under the port and transport locks; returns the previous one.
  CCommsAbstractionLayer* SwapTransport(CCommsAbstractionLayer* next);
  void LostTarget();
  // True (and the stop signal renewed) while an event thread that was told to stop still runs.
  bool Retiring();
  DWORD Now() { return StationClock().TickCount(); }

  KorvelmMCWaits m_mcWaits;
  std::recursive_mutex m_eventLock;
  std::atomic<DWORD> m_dwRearm{0};          // when "T34" was last sent
  std::atomic<DWORD> m_dwNewMeasurement{0}; // when the last measurement arrived
  std::atomic<DWORD> m_dwLastAccepted{0};   // the last measurement the event thread took
  std::atomic<DWORD> m_dwLastTrack{0};      // the last full measurement
  std::atomic<DWORD> m_dwLastValid{0};
  std::atomic<double> m_dSearchRangeV{0.0872664626};
  std::atomic<double> m_dSearchRangeH{0.5235987756};
  std::atomic<double> m_dHomeV{1.5707963268};
  std::atomic<double> m_dHomeH{0.0};
  BYTE m_radioPort = 1;
  CKordel* m_pKordel = nullptr;
  CKorvelmDiagnosticsDlg* m_pDiagnostics = nullptr;
  std::atomic<bool> m_bRadioLinkGood{true};
  std::atomic<char> m_cTrackMode{'0'};
  std::atomic<char> m_cStatus{0};
  std::atomic<bool> m_bTrackingHold{false};
  std::atomic<bool> m_bSuppressLost{false};
  std::atomic<bool> m_bRetireEventThread{false};
  std::atomic<DWORD> m_dwTrackLossWait{3000};
};
