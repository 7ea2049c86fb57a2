// CGNSSRadio: the correction link a GNSS receiver is fitted with (a UHF or spread-spectrum radio,
// a dial-up or network modem, a direct network connection, the long-range Bluetooth link, the
// UDP-to-serial relay, or none), as the machine file's radio record names it.
//
// A radio holds the user's choices (GNSS type at the far end, correction format, receiver port,
// baud rate, GSM and IP modem settings, base station index) and four ordered option lists that
// its type fills once in its constructor, each entry with the string-table id of its display
// text so that set-up pages can fill combo boxes. The setters refuse unlisted values; the
// constructor and the list builders take them unchecked, so a port of 8 read from a machine file
// stays the current port.
//
// Port 8 means the radio is on the controller's own Bluetooth serial port "COM8:": the Bluetooth
// redirection then runs a relay thread that reads that port at 38400 baud and hands the bytes to
// the receiver's correction tunnel. The thread stops cooperatively: CloseBTRedirection sets an
// atomic flag and joins the thread after it has seen it (the port's read time-outs bound each
// read to 1.5 s), so no thread is ever killed.
//
// PINs and passwords are held only to be passed to the receiver or the caster; this class never
// writes them to a log or a message.
#pragma once

#include "dovrel/comms/GPSNTRIPMountPoint.h"
#include "platform/base/String.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class CGPS;
class CDialog;
class CWnd;
class CProgressCtrl;
class CNetworkCorrectionsClient;
class CCMRClientSocket;
struct XMLGNSSRadio;
enum gps_CorrectionType : int;

// The kind of receiver at the far end of the link.
enum GNSSRAD_GNSSType : int {
  GNSSRAD_MACHINE_CONTROL_BOX = 0,
  GNSSRAD_TURVANE_BASE = 1,
  GNSSRAD_TURVANE_ROVER = 2,
  GNSSRAD_ASHTECH_Z12_BASE = 3,
  GNSSRAD_DREMO_ROVER = 4,
  GNSSRAD_BRASMUND_E_ROVER = 5,
  GNSSRAD_NONE = 6,
  GNSSRAD_ALL = 7, // only as the first argument of AddGNSSType
};

// The correction format numbers of the receiver interface as the radios use them.
namespace radio_correction {
inline constexpr int kCMR = 0;
inline constexpr int kRTCM21 = 1;
inline constexpr int kCMRPlus = 2;
inline constexpr int kRTCM30 = 3;
inline constexpr int kRTCMVRS = 4;
inline constexpr int kMSM3 = 6;
inline constexpr int kMSM4 = 7;
inline constexpr int kMSM5 = 8;
inline constexpr int kNone = 9;
inline constexpr int kAll = 10; // only as the first argument of AddCorrectionType
} // namespace radio_correction

// The restriction word a radio gives for a fitted antenna.
namespace radio_restriction {
inline constexpr WORD kPortFixed = 1;
inline constexpr WORD kBaudFixed = 2;
inline constexpr WORD kFormatFixed = 4;
inline constexpr WORD kNotUsable = 8;
} // namespace radio_restriction

// The radio's port on the controller's Bluetooth serial port rather than on the receiver.
inline constexpr int kRadioBluetoothComPort = 8;

// The server, APN, dial-up, NTRIP and mount-point settings of a network or dial-up radio.
struct IPModemSettings {
  CString ServerName;
  int ServerPort = 0;
  std::vector<std::pair<CString, int>> Servers;
  int SerialPort = 0;
  CString NetworkID;
  CString NetworkPassword;
  CString NetworkAPN;
  CString DialupNumber;
  bool NTRIPLogin = false; // both the NTRIP user name and password are non-empty
  int NetworkType = 0;
  CString NTRIPUsername;
  CString NTRIPPassword;
  CString CurrentMountPoint;
  std::vector<CGPSNTRIPMountPoint> MountPoints;
  CString SimPin;
};

class CGNSSRadio {
public:
  // How the relay thread reports a COM port it cannot open (a message box by default).
  using PortFailureReport = std::function<void()>;

  // Port -2 becomes 2 and baud 0 becomes 38400; the texts are looked up in the still empty
  // lists, so the base leaves correction type 9 and GNSS type 6 for the concrete type to set.
  explicit CGNSSRadio(const CString& correctionType = L"RTCM30", int port = 1, DWORD baudRate = 38400,
                      const CString& gnssType = L"Machine Control Box");
  // A copy takes every setting and list but no open handle: the relay thread, its COM port and
  // the receiver it feeds stay with the original, which alone closes them.
  CGNSSRadio(const CGNSSRadio& other);
  CGNSSRadio& operator=(const CGNSSRadio& other);
  virtual ~CGNSSRadio();

  // --- Correction stream hooks: no type provides them (7, nothing opened) ---
  virtual int OpenCMRComms(DWORD address, WORD port);
  virtual int OpenCMRComms(const CString& name, DWORD baudRate);
  virtual int OpenCMRComms(CGPS* receiver);
  virtual void CloseCMRComms() {}

  // --- The type's constant answers ---
  virtual CString Identifier() const = 0;
  virtual UINT StringID() const = 0;
  virtual CStringA GRIL_ID() const = 0;
  virtual CString TransportIdentifier() const = 0;
  virtual bool IsUDPSerial() const { return false; }
  virtual bool IsDialupModem() const { return false; }
  virtual bool IsNetworkModem() const { return false; }
  virtual bool IsBTTervascModem() const { return false; }
  virtual bool IsDrelvinModem() const { return false; }
  virtual bool IsBaseStation() const;
  virtual bool HasMultiBase() const;
  virtual bool IsConfigurable() const { return false; }
  virtual bool ShowAnyCombos() const { return true; }

  // --- Current choices ---
  virtual bool SetGNSSType(GNSSRAD_GNSSType type);
  // Never fails: the current type becomes 9 and then every listed entry with this text.
  virtual bool SetCorrectionType(const CString& text);
  virtual bool SetCorrectionType(gps_CorrectionType type);
  virtual bool SetGNSSPort(int port);
  virtual bool SetGNSSBaudRate(DWORD baudRate);
  GNSSRAD_GNSSType GNSSType() const { return m_gnssType; }
  gps_CorrectionType CorrectionType() const;
  int GNSSPort() const { return m_port; }
  DWORD GNSSBaudRate() const { return m_baudRate; }

  // Text to value by the fixed tables (6 or 9 for an unknown text); the lists are not consulted.
  static GNSSRAD_GNSSType GetGNSSType(const CString& text);
  static gps_CorrectionType GetCorrectionType(const CString& text);
  // The list's text of the current value, or "Machine Control Box" / "RTCM30".
  CString GNSSTypeIdentifier() const;
  CString CorrectionTypeIdentifier() const;
  // The receiver port name of ports 0 to 4, or null for any other port.
  static const char* ReceiverPortName(int port);

  // String ids for combos, in ascending key order; `current` is 0 when the value is not listed.
  void GNSSPortStringIDs(std::vector<UINT>& ids, UINT& current) const;
  void GNSSBaudRateStringIDs(std::vector<UINT>& ids, UINT& current) const;
  void CorrectionTypeStringIDs(std::vector<UINT>& ids, UINT& current, bool withMSM) const;
  const std::map<DWORD, UINT>& BaudTypes() const { return m_baudList; }
  const std::map<int, UINT>& PortTypes() const { return m_portList; }
  const std::map<int, std::pair<UINT, CString>>& CorrectionTypes() const { return m_correctionList; }
  const std::map<int, CString>& GNSSTypes() const { return m_gnssList; }

  void AllowNoRTKCorrectionType(bool allow) { m_bNoRTKCorrectionOK = allow; }
  bool NoCorrectionTypeOK() const { return m_bNoRTKCorrectionOK; }
  int BaseStationIndex() const { return m_baseStationIndex; }
  void SetBaseStationIndex(int index) { m_baseStationIndex = index; }

  // --- GSM and IP modem settings ---
  const CString& GSMModemNumber() const { return m_gsmNumber; }
  void SetGSMModemNumber(const CString& number) { m_gsmNumber = number; }
  const CString& GSMModemPIN() const { return m_gsmPin; }
  void SetGSMModemPIN(const CString& pin) { m_gsmPin = pin; }
  // The index-th further number; empty for an index out of range.
  CString GSMModemNumber(int index) const;
  void AddGSMModemNumber(const CString& number) { m_gsmNumbers.push_back(number); }
  const CString& ServerIP() const { return m_ipModem.ServerName; }
  void SetServerIP(const CString& server) { m_ipModem.ServerName = server; }
  int IPPort() const { return m_ipModem.ServerPort; }
  void SetIPPort(int port) { m_ipModem.ServerPort = port; }
  int IPSerialPort() const { return m_ipModem.SerialPort; }
  void SetIPSerialPort(int port) { m_ipModem.SerialPort = port; }
  // False (outputs untouched) for an index out of range.
  bool ServerIPAndPort(int index, CString& server, int& port) const;
  void AddServerIPAndPort(const CString& server, int port) { m_ipModem.Servers.emplace_back(server, port); }
  // Takes the block; with an NTRIP login and a listed current mount point, that mount point's
  // format becomes the only correction format.
  void SetIPModemData(const IPModemSettings& settings);
  const IPModemSettings& IPModemData() const { return m_ipModem; }

  // --- Catalogue and platform questions ---
  // True when the site parameters lift the platform restriction, else PlatformOK.
  bool CanBeUsedOnThisPlatform() const;
  // The restriction word for a receiver (antenna) identifier; fixed values go into `preferences`.
  virtual WORD Restrictions(const CString& receiverIdentifier, XMLGNSSRadio& preferences);
  // The type's configuration dialog, created but not shown; the caller owns it. Null: none.
  virtual CDialog* GetConfigurationDlg(CGPS* receiver, CWnd* parent, CProgressCtrl* progress, bool flag);
  virtual CNetworkCorrectionsClient* NetworkCorrectionsClient() { return nullptr; }

  // --- Receiver set-up ---
  // Prepares the receiver for this link as an RTK rover. `link` set: the caller carries on with
  // its link set-up; `portIndex` 0 to 15 names the receiver port the corrections arrive on,
  // -1 leaves the radio's own port.
  virtual bool SetupRTKRover(CGPS* receiver, bool& link, int& portIndex);
  virtual void ShutdownRTKRover(CGPS* receiver) { (void)receiver; }
  virtual bool SetupRTKBase(CGPS* receiver)
  {
    (void)receiver;
    return true;
  }

  // --- Bluetooth redirection of the controller's COM port into the receiver ---
  void OpenBTRedirection(int comPort, CGPS* receiver);
  void CloseBTRedirection();
  // A relay that ended by itself (its port would not open) leaves the redirection closed.
  bool BTRedirectionOpen() const { return m_relay.joinable() && !m_relayEnded.load(); }
  // The relay's read time-outs (ms per byte and ms per read), which bound how long a close
  // waits for the relay; set before OpenBTRedirection.
  void SetRelayReadTimeouts(DWORD perByte, DWORD perRead)
  {
    m_relayPerByte = perByte;
    m_relayPerRead = perRead;
  }
  // The relay's failure report; set before OpenBTRedirection.
  void SetPortFailureReport(PortFailureReport report) { m_portFailure = std::move(report); }
  // The relay has its COM port open and set, and reads it.
  bool RelayListening() const { return m_relayListening.load(); }
  // Bytes the relay has read from the COM port (for the diagnostics and tests).
  unsigned long long RelayedBytes() const { return m_relayed.load(); }

protected:
  virtual bool PlatformOK() const { return true; }
  // The UDP correction socket of the UDP-to-serial relay, made on first use and closed with the
  // radio; a copy has its own, closed.
  CCMRClientSocket& UDPSocket();

  // List builders for the constructors of concrete types (see the .cpp for the special values).
  void AddGNSSType(int value, int current);
  void AddCorrectionType(int value, int current);
  void AddPort(int port, int current);
  void AddBaudrate(DWORD baud, DWORD current);
  void ClearCorrectionTypes() { m_correctionList.clear(); }
  // The base's own restriction rules (types that override start from them).
  WORD BaseRestrictions(const CString& receiverIdentifier, XMLGNSSRadio& preferences);

private:
  void CopySettings(const CGNSSRadio& other);
  void RelayThread();

  GNSSRAD_GNSSType m_gnssType = GNSSRAD_NONE;
  // Set from the set-up and status dialogs while the receiver's read thread reads it.
  std::atomic<int> m_correctionType{radio_correction::kNone};
  int m_port = 2;
  DWORD m_baudRate = 38400;
  CString m_gsmNumber;
  CString m_gsmPin;
  std::vector<CString> m_gsmNumbers;
  IPModemSettings m_ipModem;
  bool m_bNoRTKCorrectionOK = false;
  int m_baseStationIndex = -1;
  std::map<int, CString> m_gnssList;
  std::map<int, std::pair<UINT, CString>> m_correctionList;
  std::map<int, UINT> m_portList;
  std::map<DWORD, UINT> m_baudList;

  std::unique_ptr<CCMRClientSocket> m_udpSocket;
  // The Bluetooth redirection: owned by the radio that opened it, never copied.
  CGPS* m_redirectReceiver = nullptr;
  std::thread m_relay;
  std::atomic<bool> m_stopRelay{false};
  std::atomic<unsigned long long> m_relayed{0};
  std::atomic<bool> m_relayListening{false};
  // Set by the relay thread as it ends, whatever ended it.
  std::atomic<bool> m_relayEnded{false};
  int m_redirectPort = 0;
  DWORD m_relayPerByte = 5;
  DWORD m_relayPerRead = 5;
  PortFailureReport m_portFailure;
};
