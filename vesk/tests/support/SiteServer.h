// A site server for tests, built from the library's own engine and transport: it listens on
// 127.0.0.1 (from a port the OS offers), answers every connect request with a connect response
// that gives the next client id (from 100) and registers the client under that id, and records
// every other item it receives. Its items to a client go out with QueueWorkItem.
#pragma once

#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/UdpIpv4.h"
#include "vesk/tests/support/EngineHarness.h"

#include <memory>

namespace vesk_test {

class SiteServer {
public:
  explicit SiteServer(const std::function<std::uint64_t()>& clock = qelv_vesk::SteadyMilliseconds);
  ~SiteServer();

  // The port the clients use as the server's.
  std::uint16_t Port() { return m_transport->GetBoundPort(); }
  qelv_vesk::CProtocolEngine& Engine() { return *m_engine; }
  // What the server received and the reports on what it sent.
  RecordingBehavior& Recorder() { return m_behavior; }

private:
  class Behavior;
  std::unique_ptr<qelv_vesk::CUdpIpv4> m_transport;
  RecordingBehavior m_behavior;
  std::unique_ptr<Behavior> m_answering;
  std::unique_ptr<qelv_vesk::CProtocolEngine> m_engine;
};

} // namespace vesk_test
