// The connection side of a client's data logger: two I/O services with one worker thread each
// (the tunnel's socket and stream work; the publishers' work), the tunnel client over plain TCP,
// the stream multiplexer over it and the RPC endpoint from which the publishers make their
// request streams. The tunnel must outlive every publisher made over it: its destructor stops
// both workers and then runs whatever the publishers left queued, so that no handler outlives the
// I/O services.
#pragma once

#include "vesk/client/IoServiceWorker.h"

#include "MultiStream/MultiStream.h"
#include "MultiStream/TunnelTcp.h"
#include "RPC/Endpoint.h"

#include <memory>

namespace multi_stream::tcp {
class TunnelTcpClient;
}

namespace qelv_vesk {

// Runs what is still queued on the two services after their workers have stopped, until a pass
// runs nothing.
class HackIoServiceFlush {
public:
  class IoServiceThread {
  public:
    // Resets the service and runs it until it has no more work; counts the handlers run.
    void Run(boost::asio::io_context& io);
    std::size_t count = 0;
  };

  HackIoServiceFlush(boost::asio::io_context& tunnelIo, boost::asio::io_context& publishingIo)
      : m_tunnelIo(tunnelIo), m_publishingIo(publishingIo)
  {
  }
  void Flush();

private:
  boost::asio::io_context& m_tunnelIo;
  boost::asio::io_context& m_publishingIo;
};

class DataLoggerTunnel {
public:
  // The defaults are the system's; tests pass short pauses.
  explicit DataLoggerTunnel(multi_stream::tcp::TunnelTiming timing = {}, multi_stream::MultiStreamOptions options = {});
  ~DataLoggerTunnel();
  DataLoggerTunnel(const DataLoggerTunnel&) = delete;
  DataLoggerTunnel& operator=(const DataLoggerTunnel&) = delete;

  boost::asio::io_context& TunnelIo() { return m_tunnelIo; }
  boost::asio::io_context& PublishingIo() { return m_publishingIo; }
  multi_stream::tcp::TunnelTcpClient& TunnelClient() { return *m_tunnelClient; }
  const rpc::Ptr<rpc::Endpoint>& Endpoint() const { return m_endpoint; }

private:
  boost::asio::io_context m_tunnelIo;
  boost::asio::io_context m_publishingIo;
  HackIoServiceFlush m_flush;
  multi_stream::Ptr<multi_stream::tcp::TunnelTcpClient> m_tunnelClient;
  multi_stream::Ptr<multi_stream::MultiStream> m_multiStream;
  rpc::Ptr<rpc::Endpoint> m_endpoint;
  std::unique_ptr<IoServiceWorker> m_tunnelWorker;
  std::unique_ptr<IoServiceWorker> m_publishingWorker;
};

} // namespace qelv_vesk
