#include "vesk/client/DataLoggerTunnel.h"

#include "MultiStream/TunnelTcpClient.h"
#include "RPC/MultiStreamEndpoint.h"

#include <thread>

namespace qelv_vesk {

void HackIoServiceFlush::IoServiceThread::Run(boost::asio::io_context& io)
{
  io.restart();
  count = io.run();
}

void HackIoServiceFlush::Flush()
{
  IoServiceThread tunnel;
  IoServiceThread publishing;
  for (;;) {
    tunnel.count = 0;
    publishing.count = 0;
    std::thread a([&] { tunnel.Run(m_tunnelIo); });
    std::thread b([&] { publishing.Run(m_publishingIo); });
    a.join();
    b.join();
    if (tunnel.count + publishing.count == 0)
      return;
  }
}

DataLoggerTunnel::DataLoggerTunnel(multi_stream::tcp::TunnelTiming timing, multi_stream::MultiStreamOptions options)
    : m_flush(m_tunnelIo, m_publishingIo)
{
  m_tunnelClient = new multi_stream::tcp::TunnelTcpClient(m_tunnelIo, nullptr, 0, 0, timing);
  m_multiStream = new multi_stream::MultiStream(m_tunnelClient, options);
  m_endpoint = new rpc_multi_stream::Endpoint(m_multiStream);
  m_tunnelWorker = std::make_unique<IoServiceWorker>(m_tunnelIo);
  m_publishingWorker = std::make_unique<IoServiceWorker>(m_publishingIo);
}

DataLoggerTunnel::~DataLoggerTunnel()
{
  // The owner shuts the tunnel client down first; doing it again is harmless and keeps the
  // tunnel's worker from waiting on a socket that nobody closes.
  m_tunnelClient->Close();
  m_publishingWorker.reset();
  m_tunnelWorker.reset();
  m_endpoint.reset();
  m_multiStream.reset();
  m_tunnelClient.reset();
  m_flush.Flush();
}

} // namespace qelv_vesk
