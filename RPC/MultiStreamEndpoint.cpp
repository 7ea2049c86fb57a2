#include "RPC/MultiStreamEndpoint.h"

namespace rpc_multi_stream {

Endpoint::Endpoint(multi_stream::Ptr<multi_stream::MultiStream> multiplexer) : m_multiplexer(std::move(multiplexer)) {}

Endpoint::~Endpoint() = default;

rpc::IoService& Endpoint::GetIoService()
{
  return m_multiplexer->GetIoService();
}

rpc::Ptr<rpc::Request> Endpoint::CreateRequest(std::uint32_t receiveWindow, std::uint32_t sendWindow)
{
  return new Request(new multi_stream::Stream(m_multiplexer, sendWindow, receiveWindow));
}

rpc::Ptr<rpc::Response> Endpoint::CreateResponse(std::uint32_t receiveWindow, std::uint32_t sendWindow)
{
  return new Response(new multi_stream::Stream(m_multiplexer, sendWindow, receiveWindow));
}

} // namespace rpc_multi_stream
