// The relay of correction frames that arrive from the site network as UDP datagrams: each
// datagram carries a sequence number, the length of the frame and one CMR frame (STX, status,
// type 0x93, data length, data, checksum, ETX). A newer, well-formed frame is passed on to a
// serial port (a radio or the receiver's port) or into the receiver through its correction data
// tunnel; anything else is dropped.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class CGPS;

enum cmrsock_Error {
  cmrsock_OK = 0,
  cmrsock_PortInUse = 4,      // the serial port is held by another (access denied)
  cmrsock_PortFailed = 5,     // the serial port could not be opened for another reason
  cmrsock_ReceiverFailed = 6, // the receiver is not connected or refused the tunnel
};

// How long the reader waits for a datagram before it looks at its stop flag again, and its pause
// after a failed wait or a socket error.
struct CMRRelayWaits {
  DWORD Readable = 1000;
  DWORD ErrorPause = 1;
};

class CCMRClientSocket {
public:
  CCMRClientSocket();
  virtual ~CCMRClientSocket();
  CCMRClientSocket(const CCMRClientSocket&) = delete;
  CCMRClientSocket& operator=(const CCMRClientSocket&) = delete;

  // Relays to the serial port `portName` ("COM3") at the settings given.
  cmrsock_Error Open(std::uint16_t udpPort, const CString& portName, DWORD baudRate, BYTE parity, BYTE dataBits,
                     BYTE stopBits);
  // Relays into `receiver` through its correction data tunnel on virtual port `receiverPort`.
  cmrsock_Error Open(std::uint16_t udpPort, CGPS* receiver, int receiverPort);
  // Ends the reader and closes the socket and the serial port.
  void Close();
  // Non-zero while the socket is valid.
  int IsOpen() const;
  // The local port the socket is bound to (the one the system chose for port 0).
  std::uint16_t BoundPort() const { return m_boundPort.load(); }

  // Checks one datagram and relays its frame: 0 relayed, 1 dropped.
  int ProcessCMR(const std::uint8_t* datagram, std::size_t length);
  std::uint64_t LastSequence() const { return m_lastSequence.load(); }

  void SetWaits(const CMRRelayWaits& waits) { m_waits = waits; }

protected:
  // Called after each relayed frame.
  virtual void OnProcessCMR() {}

private:
  void BindSocket();
  void Start();
  void Run();
  bool Relay(const std::uint8_t* frame, std::size_t length);

  CMRRelayWaits m_waits;
  std::atomic<std::uint16_t> m_udpPort{0};
  std::atomic<std::uint16_t> m_boundPort{0};
  int m_nReceiverPort = -1;
  HANDLE m_hSerial = INVALID_HANDLE_VALUE;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bRebind{false};
  std::atomic<int> m_socket{-1};
  int m_wake = -1; // written by Close, so that the reader's wait ends at once
  std::atomic<std::uint64_t> m_lastSequence{0};
  bool m_bTunnel = false;
  CGPS* m_pGPS = nullptr;
  std::mutex m_sendLock; // one relayed frame at a time to the serial port
  std::thread m_reader;
};
