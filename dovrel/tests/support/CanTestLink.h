// A CAN link for the tests: CHalvexCAN with its settings reachable and every frame that reaches
// HandlePacket kept, so a test can wait for frames and look at them.
#pragma once

#include "dovrel/can/HalvexCAN.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

inline tagCAN_PACKET CanFrame(DWORD id, WORD flags, WORD dlc, std::initializer_list<BYTE> data)
{
  tagCAN_PACKET frame;
  frame.id = id;
  frame.flags = flags;
  frame.dlc = dlc;
  std::copy(data.begin(), data.end(), frame.data);
  return frame;
}

inline bool SameFrame(const tagCAN_PACKET& a, const tagCAN_PACKET& b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class CanTestLink : public CHalvexCAN {
public:
  // A close waits milliseconds for the emulator's or the IXXAT library's read, and a polled
  // library is read every 2 ms instead of every 50.
  CanTestLink()
  {
    m_emulatorReadWaitMs = 10;
    m_ixxatReadWaitMs = 10;
    m_polledWaitMs = 2;
  }
  ~CanTestLink() override { CloseComms(); }

  using CHalvexCAN::WriteCANPacket;

  void SetBitRate(int index) { m_bitRate = index; }
  void SetChannel(BYTE channel) { m_channel = channel; }
  void SetExtendedIds(bool extended) { m_extendedIds = extended; }
  void SetAcceptanceFilters(DWORD first, DWORD second)
  {
    m_acceptanceFilter1 = first;
    m_acceptanceFilter2 = second;
  }
  void SetEmulatorSide(bool programSide) { m_emulatorProgramSide = programSide; }
  void SetEmulatorPortBase(WORD base) { m_emulatorPortBase = base; }
  void SetAdapterLibraryFolder(const CString& folder) { m_adapterLibraryFolder = folder; }
  void SetStopWait(DWORD ms) { m_stopWaitMs = ms; }
  WORD EmulatorLocalPort() const { return m_emulatorLocalPort; }
  WORD EmulatorRemotePort() const { return m_emulatorRemotePort; }
  bool Running() const { return m_running.load(); }

  // Runs on the receive thread before a frame is kept (it may block there).
  void OnPacket(std::function<void(const tagCAN_PACKET&)> hook) { hook_ = std::move(hook); }

  std::vector<tagCAN_PACKET> Received()
  {
    EnterCriticalSection(&m_lock);
    std::vector<tagCAN_PACKET> copy = received_;
    LeaveCriticalSection(&m_lock);
    return copy;
  }
  size_t ReceivedCount() { return Received().size(); }

protected:
  void HandlePacket(tagCAN_PACKET& packet) override
  {
    if (hook_)
      hook_(packet);
    EnterCriticalSection(&m_lock);
    received_.push_back(packet);
    LeaveCriticalSection(&m_lock);
  }

private:
  std::function<void(const tagCAN_PACKET&)> hook_;
  std::vector<tagCAN_PACKET> received_;
};
