// The Bluetooth transports. A paired device is reached either through the serial port the
// system's Bluetooth stack makes for it (CBluetoothComms: the serial transport with a few
// settings changed; on this platform the RFCOMM terminal /dev/rfcommN the COM mapping names) or
// over an RFCOMM stream socket to the device itself (CWindowsBluetoothComms: the TCP transport
// with its own open and read), whose device the user picks in the discovery dialog each time
// the transport opens. MakeBluetoothTransport chooses between them by the operating-system code.
#pragma once

#include "dovrel/comms/SerialComms.h"
#include "dovrel/comms/TCPComms.h"

#include <cstdint>
#include <mutex>
#include <vector>

class CBluetoothSearch;
class CSensorClock;
namespace platform::net {
class BluetoothSockets;
}

class CBluetoothComms : public CSerialComms {
public:
  // System error 55 (the device does not exist) on opening counts as the user's cancel.
  static constexpr DWORD kErrorDeviceNotExist = 55;

  explicit CBluetoothComms(const XMLComms& comms);

  static CString StaticIdentifier() { return L"Bluetooth"; }
  CString Identifier() const override { return StaticIdentifier(); }
  // A port text that names no serial link kind gives the Bluetooth kind.
  CommsType GetCommsType() override;
  int NumberOfConnectionAttempts() override { return 1; }
  bool AllowAutoBaudRateCycling() override { return false; }
  bool UserCancelled() override;

protected:
  DWORD QueueSize() override { return 32768; }
};

// Behaves exactly as CBluetoothComms; part of the library's interface, made by nothing in it.
class CBluetoothCommsIntegrated : public CBluetoothComms {
public:
  using CBluetoothComms::CBluetoothComms;
};

// How the socket transport learns which device to connect to: the address and the RFCOMM
// channels of its serial-port service, or false when the user cancelled.
class CBluetoothDeviceChooser {
public:
  virtual ~CBluetoothDeviceChooser() = default;
  virtual bool Choose(std::uint64_t& address, std::vector<int>& channels) = 0;
};

// The chooser of the product: the discovery dialog, run modally over the calling thread's main
// window, with the given device and service searches.
class CDiscoveryDialogChooser : public CBluetoothDeviceChooser {
public:
  explicit CDiscoveryDialogChooser(CBluetoothSearch& search);
  bool Choose(std::uint64_t& address, std::vector<int>& channels) override;

  static CDiscoveryDialogChooser& Default();

private:
  CBluetoothSearch& m_search;
};

class CWindowsBluetoothComms : public CTCPComms {
public:
  static constexpr DWORD kPollMs = 100;
  static constexpr int kEmptyPollLimit = 3;

  explicit CWindowsBluetoothComms(const XMLComms& comms);
  ~CWindowsBluetoothComms() override;

  static CString StaticIdentifier() { return L"Bluetooth"; }
  // The link kind of every socket form: Bluetooth.
  static bool RetrieveCommsType(const XMLComms& comms, CommsType& type);

  // Seams: the sockets (the kernel's by default), the device choice (the dialog), the clock of
  // the read time-out and the poll interval of a read.
  void SetSockets(platform::net::BluetoothSockets& sockets) { m_sockets = &sockets; }
  void SetDeviceChooser(CBluetoothDeviceChooser& chooser) { m_chooser = &chooser; }
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }
  void SetPollInterval(DWORD ms) { m_pollMs = ms; }

  CString Identifier() const override { return StaticIdentifier(); }
  CommsType GetCommsType() override { return BluetoothLink; }
  int GetComPortNumber() const { return 0; }
  bool UserCancelled() override { return Aborted(); }
  // Lets the user choose the device, then connects to its serial-port channels, the last found
  // first, each at most twice.
  bool CommsOpen() override;
  bool CommsClose() override;
  // Byte by byte: returns after `count` bytes, after four empty polls in a row, or once the
  // time-out has passed; false when the device closed the link (which is not reopened).
  // Every poll waits outside the read lock.
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  // As ReadBytes, but returns at the first poll that brought bytes, with all that were waiting.
  bool ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override;
  void PurgeTXRX() override {}
  void PurgeTX() override {}
  void PurgeRX() override {}
  int NumberOfConnectionAttempts() override { return CCommsAbstractionLayer::NumberOfConnectionAttempts(); }
  void SetCommTimeOuts(const COMMTIMEOUTS&) override {}

  // The polls the last read made (what its wait consisted of).
  int PollsOfLastRead() const { return m_lastReadPolls.load(); }

private:
  void CloseSocket();
  bool Read(unsigned char* buffer, DWORD count, DWORD* read, int timeOut, bool available);

  platform::net::BluetoothSockets* m_sockets;
  CBluetoothDeviceChooser* m_chooser;
  const CSensorClock* m_clock;
  DWORD m_pollMs = kPollMs;
  std::atomic<int> m_rfcommSocket{-1};
  std::atomic<int> m_lastReadPolls{0};
  std::mutex m_readLock;
  std::mutex m_writeLock;
};

// The Bluetooth transport for `comms`: the socket form from operating-system code 10 on, the
// serial form before.
CCommsAbstractionLayer* MakeBluetoothTransport(const XMLComms& comms, int operatingSystem);
