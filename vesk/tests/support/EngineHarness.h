// Test helpers around the protocol engine: a clock moved by hand, a behaviour that records
// every call and lets a test wait for the one it expects, and an item with a payload of the
// test's choice.
#pragma once

#include "vesk/protocol/Behavior.h"
#include "vesk/protocol/ProtoWorkItem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vesk_test {

// Milliseconds that move only when the test moves them.
class ManualClock {
public:
  std::uint64_t Now() const { return m_now; }
  void Advance(std::uint64_t ms) { m_now += ms; }
  std::function<std::uint64_t()> Function()
  {
    return [this] { return m_now.load(); };
  }

private:
  std::atomic<std::uint64_t> m_now{1000000};
};

// An item of any type with the given payload bytes (defined here, so fuzz targets use it too).
class TestItem : public qelv_vesk::CProtoWorkItem {
public:
  TestItem(std::uint16_t type, std::vector<std::uint8_t> payload, std::int32_t destination = -2,
           bool reliable = true)
      : CProtoWorkItem(nullptr, 0), m_type(type), m_bytes(std::move(payload))
  {
    SetDestination(destination);
    SetReliable(reliable ? 1 : 0);
  }
  TestItem(std::uint16_t type, std::size_t length, std::uint8_t fill, std::int32_t destination = -2,
           bool reliable = true)
      : TestItem(type, std::vector<std::uint8_t>(length, fill), destination, reliable)
  {
  }
  std::uint16_t GetType() const override { return m_type; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(m_bytes.size()); }
  const std::uint8_t* GetData() const override { return m_bytes.empty() ? nullptr : m_bytes.data(); }

private:
  std::uint16_t m_type;
  std::vector<std::uint8_t> m_bytes;
};

struct Report {
  std::uint16_t type;
  std::int32_t destination;
  std::uint32_t status;
  std::vector<std::uint8_t> payload;
};

struct Received {
  std::uint16_t type;
  std::int32_t peerId;
  std::vector<std::uint8_t> payload;
};

struct StateSeen {
  std::uint8_t up;
  std::string text;
  std::uint8_t code;
};

// Records the engine's calls. A received connect response sets the engine's own id, as the
// site client does.
class RecordingBehavior : public qelv_vesk::IBehavior {
public:
  void SetEngine(qelv_vesk::CProtocolEngine* engine) override { m_engine = engine; }
  void OnWorkItemReport(qelv_vesk::CProtoWorkItem* item) override;
  void OnTransportState(qelv_vesk::CProtoWorkItem* item, int reserved) override;
  void OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload,
                  qelv_vesk::CPacket* packet) override;
  void OnTick() override;
  void OnPacketReceived(std::int32_t peerId, std::uint32_t wireSize) override;
  void OnPacketSent(std::int32_t peerId, std::uint32_t wireSize) override;

  // Called on the engine's thread with each report as it is recorded, under the recorder's lock
  // (the hook may not call the recorder).
  void SetReportHook(std::function<void(const Report&)> hook);
  // Waits until `done` holds (checked under the recorder's lock after every call).
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
  // Waits for `cycles` more engine cycles to finish their tick.
  bool WaitCycles(unsigned cycles, int timeoutMs = 5000);

  std::vector<Report> Reports();
  std::vector<Received> ReceivedItems();
  std::vector<StateSeen> States();
  unsigned Ticks();
  unsigned PacketsSent();
  // Reports of one type.
  std::vector<Report> ReportsOf(std::uint16_t type);

  // Locked views for WaitFor predicates.
  const std::vector<Report>& reports() const { return m_reports; }
  const std::vector<Received>& received() const { return m_received; }
  const std::vector<StateSeen>& states() const { return m_states; }

private:
  void Notify();
  qelv_vesk::CProtocolEngine* m_engine = nullptr;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Report> m_reports;
  std::function<void(const Report&)> m_reportHook;
  std::vector<Received> m_received;
  std::vector<StateSeen> m_states;
  unsigned m_ticks = 0;
  unsigned m_sent = 0;
  unsigned m_packetsReceived = 0;
};

} // namespace vesk_test
