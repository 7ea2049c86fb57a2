#include "vesk/tests/support/SiteServer.h"

#include "vesk/protocol/Packet.h"
#include "vesk/tests/support/SitePeer.h"

#include <stdexcept>

namespace vesk_test {

using namespace qelv_vesk;

// Answers connect requests, then passes every call on to the recorder.
class SiteServer::Behavior : public IBehavior {
public:
  Behavior(ITransport& transport, RecordingBehavior& recorder) : m_transport(transport), m_recorder(recorder) {}
  void SetEngine(CProtocolEngine* engine) override
  {
    m_engine = engine;
    m_recorder.SetEngine(nullptr); // the server's own id is fixed
  }
  void OnWorkItemReport(CProtoWorkItem* item) override { m_recorder.OnWorkItemReport(item); }
  void OnTransportState(CProtoWorkItem* item, int reserved) override { m_recorder.OnTransportState(item, reserved); }
  void OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload, CPacket* packet) override
  {
    if ((type == 107 || type == 1) && packet->GetPeerId() == 0) {
      const std::uint32_t id = m_nextClient++;
      m_transport.AddUpdatePeer(static_cast<std::int32_t>(id), packet->GetPeerText());
      PeerItem response = ConnectResponseItem(id);
      auto* item = new TestItem(108, response.payload, static_cast<std::int32_t>(id), true);
      if (m_engine->QueueWorkItem(item) != 0)
        delete item;
    }
    m_recorder.OnWorkItem(type, length, payload, packet);
  }
  void OnTick() override { m_recorder.OnTick(); }
  void OnPacketReceived(std::int32_t peerId, std::uint32_t size) override { m_recorder.OnPacketReceived(peerId, size); }
  void OnPacketSent(std::int32_t peerId, std::uint32_t size) override { m_recorder.OnPacketSent(peerId, size); }

private:
  ITransport& m_transport;
  RecordingBehavior& m_recorder;
  CProtocolEngine* m_engine = nullptr;
  std::uint32_t m_nextClient = 100;
};

SiteServer::SiteServer(const std::function<std::uint64_t()>& clock)
{
  UdpTransportSettings settings;
  settings.basePort = FreeUdpPort();
  settings.pollInterval = 10;
  settings.clock = clock;
  m_transport = std::make_unique<CUdpIpv4>(settings);
  m_answering = std::make_unique<Behavior>(*m_transport, m_behavior);
  EngineTiming timing;
  timing.wakeInterval = 5;
  timing.clock = clock;
  m_engine = std::make_unique<CProtocolEngine>(m_transport.get(), m_answering.get(), timing);
  m_answering->SetEngine(m_engine.get());
  m_engine->SetOwnId(1); // datagrams from unregistered senders (id 0) are taken
  m_engine->Start();
  // The transport binds on the adapter towards its "server": the loopback.
  m_transport->Open({{"127.0.0.1", 9, 0}});
  if (!m_behavior.WaitFor([&] { return !m_behavior.states().empty() && m_behavior.states().back().up; }))
    throw std::runtime_error("the test server's transport did not open");
}

SiteServer::~SiteServer()
{
  m_engine->Stop();
  m_transport->Close();
}

} // namespace vesk_test
