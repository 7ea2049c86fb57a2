#include "vesk/tests/support/EngineHarness.h"

#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/WorkItemFactory.h"

#include <memory>

namespace vesk_test {

using namespace qelv_vesk;

void RecordingBehavior::Notify()
{
  m_changed.notify_all();
}

void RecordingBehavior::OnWorkItemReport(CProtoWorkItem* item)
{
  std::unique_ptr<CProtoWorkItem> owned(item);
  std::lock_guard<std::mutex> guard(m_lock);
  Report r{item->GetType(), item->GetDestination(), item->GetStatus(), {}};
  if (item->GetData())
    r.payload.assign(item->GetData(), item->GetData() + item->GetLength());
  m_reports.push_back(std::move(r));
  if (m_reportHook)
    m_reportHook(m_reports.back());
  Notify();
}

void RecordingBehavior::SetReportHook(std::function<void(const Report&)> hook)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_reportHook = std::move(hook);
}

void RecordingBehavior::OnTransportState(CProtoWorkItem* item, int)
{
  auto* state = dynamic_cast<CWITransportState*>(item);
  if (!state)
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_states.push_back({state->GetTransportUp(), state->GetText(), state->GetStateCode()});
  Notify();
}

void RecordingBehavior::OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload,
                                   CPacket* packet)
{
  if (type == 108 || type == 2) {
    std::unique_ptr<CProtoWorkItem> item(CreateReceivedWorkItem(type, length, payload));
    if (auto* response = dynamic_cast<CWIConnectResponse*>(item.get()); response && m_engine)
      m_engine->SetOwnId(static_cast<std::int32_t>(response->GetClientId()));
  }
  std::lock_guard<std::mutex> guard(m_lock);
  m_received.push_back({type, packet->GetPeerId(), std::vector<std::uint8_t>(payload, payload + length)});
  Notify();
}

void RecordingBehavior::OnTick()
{
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_ticks;
  Notify();
}

void RecordingBehavior::OnPacketReceived(std::int32_t, std::uint32_t)
{
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_packetsReceived;
}

void RecordingBehavior::OnPacketSent(std::int32_t, std::uint32_t)
{
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_sent;
}

bool RecordingBehavior::WaitFor(const std::function<bool()>& done, int timeoutMs)
{
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), done);
}

bool RecordingBehavior::WaitCycles(unsigned cycles, int timeoutMs)
{
  std::unique_lock<std::mutex> guard(m_lock);
  const unsigned target = m_ticks + cycles;
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_ticks >= target; });
}

std::vector<Report> RecordingBehavior::Reports()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_reports;
}

std::vector<Report> RecordingBehavior::ReportsOf(std::uint16_t type)
{
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<Report> found;
  for (const Report& r : m_reports)
    if (r.type == type)
      found.push_back(r);
  return found;
}

std::vector<Received> RecordingBehavior::ReceivedItems()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_received;
}

std::vector<StateSeen> RecordingBehavior::States()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_states;
}

unsigned RecordingBehavior::Ticks()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_ticks;
}

unsigned RecordingBehavior::PacketsSent()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_sent;
}

} // namespace vesk_test
