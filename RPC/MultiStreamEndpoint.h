// The RPC interfaces over the stream multiplexer: thin adapters that make multiplexed streams and
// forward every operation to them.
#pragma once

#include "MultiStream/Stream.h"
#include "RPC/Endpoint.h"

namespace rpc_multi_stream {

class Endpoint : public rpc::Endpoint {
public:
  explicit Endpoint(multi_stream::Ptr<multi_stream::MultiStream> multiplexer);
  ~Endpoint() override;

  rpc::IoService& GetIoService() override;
  // Throws the stream's error for a receive window under 4096 bytes.
  rpc::Ptr<rpc::Request> CreateRequest(std::uint32_t receiveWindow, std::uint32_t sendWindow) override;
  rpc::Ptr<rpc::Response> CreateResponse(std::uint32_t receiveWindow, std::uint32_t sendWindow) override;

private:
  multi_stream::Ptr<multi_stream::MultiStream> m_multiplexer;
};

// The rpc::Stream operations shared by requests and responses.
template <typename Interface>
class StreamAdapter : public Interface {
public:
  explicit StreamAdapter(multi_stream::Ptr<multi_stream::Stream> stream) : m_stream(std::move(stream)) {}

  rpc::IoService& GetIoService() override { return m_stream->GetIoService(); }
  void Close() override { m_stream->Close(); }
  void Write(const void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    m_stream->Write(data, length, std::move(handler));
  }
  void WriteSome(const void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    m_stream->WriteSome(data, length, std::move(handler));
  }
  void Read(void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    m_stream->Read(data, length, std::move(handler));
  }
  void ReadSome(void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    m_stream->ReadSome(data, length, std::move(handler));
  }
  void Defer(std::function<void()> body) override { m_stream->Defer(std::move(body)); }

  const multi_stream::Ptr<multi_stream::Stream>& UnderlyingStream() const { return m_stream; }

protected:
  multi_stream::Ptr<multi_stream::Stream> m_stream;
};

class Request : public StreamAdapter<rpc::Request> {
public:
  using StreamAdapter::StreamAdapter;
  void Connect(const std::string& request, std::int32_t timeoutMs, rpc::ErrorHandler handler) override
  {
    m_stream->Connect(request, timeoutMs, std::move(handler));
  }
  void WaitResponse(rpc::TextHandler handler) override { m_stream->WaitResponse(std::move(handler)); }
};

class Response : public StreamAdapter<rpc::Response> {
public:
  using StreamAdapter::StreamAdapter;
  void Accept(rpc::TextHandler handler) override { m_stream->Accept(std::move(handler)); }
  void Respond(const std::string& response) override { m_stream->Response(response); }
};

} // namespace rpc_multi_stream
