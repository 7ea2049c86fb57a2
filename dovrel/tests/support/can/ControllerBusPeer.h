// The far end of a CAN controller's link in the tests: the machine controller's side of the UDP
// CAN emulator's port pair, which reads the frames the system sends (each datagram checked and
// unpacked as the emulator describes it) and sends the frames a controller would.
#pragma once

#include "dovrel/can/EmulatorDatagram.h"
#include "dovrel/tests/support/CanEmulatorPeer.h"

#include <memory>
#include <optional>
#include <vector>

namespace dovreltest {

class ControllerBusPeer {
public:
  // Takes a free port base; Bound() tells whether the peer's port could be bound.
  ControllerBusPeer() : base_(CanEmulatorPeer::FreePortBase())
  {
    if (base_ != 0)
      peer_ = std::make_unique<CanEmulatorPeer>(static_cast<WORD>(base_ + 4), base_);
  }

  // The emulator port base the controller under test is given.
  WORD PortBase() const { return base_; }
  bool Bound() const { return peer_ && peer_->Bound(); }

  // The next frame the system sent, waiting up to `timeoutMs`; none on silence or a datagram
  // that is no valid frame.
  std::optional<tagCAN_PACKET> NextFrame(int timeoutMs = 5000)
  {
    const std::optional<std::vector<BYTE>> datagram = peer_->Receive(timeoutMs);
    if (!datagram)
      return std::nullopt;
    tagCAN_PACKET frame;
    if (halvex_can::ParseEmulatorDatagram(datagram->data(), datagram->size(), frame) !=
        halvex_can::EmulatorDatagramStatus::Frame)
      return std::nullopt;
    return frame;
  }
  // The frames sent until a quiet of `quietMs`.
  std::vector<tagCAN_PACKET> Drain(int quietMs = 100)
  {
    std::vector<tagCAN_PACKET> frames;
    while (std::optional<tagCAN_PACKET> frame = NextFrame(quietMs))
      frames.push_back(*frame);
    return frames;
  }
  bool Send(const tagCAN_PACKET& frame) { return peer_->Send(frame); }

private:
  WORD base_;
  std::unique_ptr<CanEmulatorPeer> peer_;
};

} // namespace dovreltest
