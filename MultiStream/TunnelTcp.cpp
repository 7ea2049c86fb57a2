/*
 * Builds the current socket, TLS if a context was given and plain otherwise, and points the
 * tunnel's read and write functions at it.
 */
#include "MultiStream/TunnelTcp.h"

namespace multi_stream::tcp {

TunnelTcp::TunnelTcp(IoService& io, std::int32_t sendBufferSize, std::int32_t receiveBufferSize,
                     std::shared_ptr<TlsContext> tlsContext, TunnelTiming timing)
    : Tunnel(io), m_tlsContext(std::move(tlsContext)), m_sendBufferSize(sendBufferSize),
      m_receiveBufferSize(receiveBufferSize), m_timing(timing)
{
  CreateSocket();
}

TunnelTcp::~TunnelTcp()
{
  m_socket.reset();
  m_tlsContext.reset();
  readFunction = nullptr;
  writeFunction = nullptr;
}

void TunnelTcp::CreateSocket()
{
  if (m_socket)
    m_socket->Close();
  if (m_tlsContext)
    m_socket = new TcpSocketSsl(*ioService, m_tlsContext, m_sendBufferSize, m_receiveBufferSize,
                                m_timing.handshakeTimeout);
  else
    m_socket = new TcpSocketPlain(*ioService, m_sendBufferSize, m_receiveBufferSize);
  // Both functions hold only a raw pointer to their socket, so they must be replaced together with
  // m_socket; transfers already started keep the old one alive.
  readFunction = m_socket->GetReadFunction();
  writeFunction = m_socket->GetWriteFunction();
}

} // namespace multi_stream::tcp
