// The far end of the UDP CAN emulator for the tests: a CAN controller on the emulator's side of
// the port pair, written from the datagram description (16 frame bytes as they are in memory,
// then the checksum), that can also send what a faulty peer would.
#pragma once

#include "dovrel/can/CanPacket.h"

#include <optional>
#include <vector>

class CanEmulatorPeer {
public:
  // Binds 127.0.0.1:localPort (with address reuse, as the link does) and sends to remotePort.
  CanEmulatorPeer(WORD localPort, WORD remotePort);
  ~CanEmulatorPeer();
  CanEmulatorPeer(const CanEmulatorPeer&) = delete;
  CanEmulatorPeer& operator=(const CanEmulatorPeer&) = delete;

  bool Bound() const { return socket_ >= 0; }
  // Sends one frame; `checksumError` is XORed into the checksum byte.
  bool Send(const tagCAN_PACKET& frame, BYTE checksumError = 0);
  bool SendRaw(const std::vector<BYTE>& datagram);
  // The next datagram, waiting up to `timeoutMs` for it.
  std::optional<std::vector<BYTE>> Receive(int timeoutMs);

  static BYTE Checksum(const BYTE* frameBytes);
  static std::vector<BYTE> Datagram(const tagCAN_PACKET& frame);
  // A port base whose two emulator ports (base and base + 4) are free on 127.0.0.1 now.
  static WORD FreePortBase();

private:
  int socket_ = -1;
  WORD remotePort_ = 0;
};
