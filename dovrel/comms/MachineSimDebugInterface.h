// MachineSimDebugInterface: sends fixed-size records of simulated machine data as UDP datagrams
// to a debugging or visualisation peer, either at a given IPv4 address or at the network address
// of a position sensor's own connection, on the debug port (1010 unless set otherwise). It never
// receives anything; sending happens on the caller's thread. Every diagnostic goes to the
// debugger output only (each line ending in CR LF), kept here too for the owner to read.
//
// The lock covers the socket as well as the open flag, so a close on one thread never pulls the
// socket from under a send on another.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CPositionSensor;

class MachineSimDebugInterface {
public:
  // The record sent byte for byte; its field layout belongs to the sender and its peer.
  struct DebugData {
    unsigned char Bytes[48]{};
  };
  static_assert(sizeof(DebugData) == 48);

  static constexpr WORD kDebugPort = 1010;
  // The newest lines of debugger output kept.
  static constexpr std::size_t kOutputLines = 64;

  // Closed; `port` is where every record goes (the debug port unless set otherwise).
  explicit MachineSimDebugInterface(WORD port = kDebugPort);
  // Closes.
  virtual ~MachineSimDebugInterface();
  MachineSimDebugInterface(const MachineSimDebugInterface&) = delete;
  MachineSimDebugInterface& operator=(const MachineSimDebugInterface&) = delete;

  // A new instance, opened; when the open fails the instance is still returned, closed (every
  // send then fails). The caller owns it.
  static MachineSimDebugInterface* CreateMachineSimDebugInterface(WORD port = kDebugPort);

  bool OpenComms();
  // Always true.
  bool CloseComms();
  // To `ip` (network byte order, as inet_addr gives it); 0 is the loopback address.
  bool SendDebugData(const DebugData& data, DWORD ip);
  // To the address of the sensor's connection: its TCP address for a "TCP…" port, its UDP
  // address for a "UDP…" port, the loopback address otherwise or without sensor or transport.
  bool SendDebugData(const DebugData& data, const CPositionSensor* sensor);

  bool IsOpen() const;
  WORD Port() const;
  // The debugger output written so far (the newest kOutputLines lines).
  std::vector<std::wstring> DebugOutput() const;
  // The address SendDebugData sends to for `sensor` (0: loopback).
  static DWORD SensorAddress(const CPositionSensor* sensor);

protected:
  bool Initialise();
  bool Init(WORD port);
  bool Write(const DebugData& data, DWORD ip);
  // The close result, or -1 when there was no socket.
  int Close();
  void Error();
  void Output(const std::wstring& line) const;

private:
  // Guards the open flag, the port and the socket.
  mutable std::mutex m_lock;
  bool m_open = false;
  const WORD m_configuredPort;
  WORD m_port = 0;
  int m_socket = -1; // the platform's SOCKET; -1 is INVALID_SOCKET
  mutable std::mutex m_outputLock;
  mutable std::deque<std::wstring> m_output;
};
