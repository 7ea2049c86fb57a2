// The S-Net network's end of its RS-232 line in the tests: a device on the master side of a
// pseudo-terminal pair that listens at 9600 baud, reads the system's 28-byte serial frames with
// the frame reader, and keeps each one for the test to wait for and look at.
#pragma once

#include "dovrel/can/SNetSerialFrame.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace dovreltest {

class SNetSerialPeer {
public:
  explicit SNetSerialPeer(testsupport::PtyLine& line)
      : m_peer(line, testsupport::LineSettings{9600, 8, NOPARITY, ONESTOPBIT}, [this](std::string& heard) {
          std::lock_guard hold(m_lock);
          m_reader.Feed(reinterpret_cast<const BYTE*>(heard.data()), heard.size(), m_frames);
          heard.clear();
          return std::string();
        })
  {
  }

  std::vector<snet_serial::Packets> Frames() const
  {
    std::lock_guard hold(m_lock);
    return m_frames;
  }
  // Waits until at least `count` frames came.
  bool AwaitFrames(size_t count, std::chrono::milliseconds patience = std::chrono::seconds(10)) const
  {
    return testsupport::WaitForQuickly([&] { return Frames().size() >= count; }, patience,
                                       std::chrono::milliseconds(1));
  }
  size_t Dropped() const
  {
    std::lock_guard hold(m_lock);
    return m_reader.Dropped();
  }
  size_t Noise() const { return m_peer.Noise(); }

private:
  mutable std::mutex m_lock;
  snet_serial::SNetSerialFrameReader m_reader;
  std::vector<snet_serial::Packets> m_frames;
  testsupport::PtyPeer m_peer; // last: its thread stops before the members above go
};

} // namespace dovreltest
