// What the RPC layer sees of the network: a factory of streams, a byte stream with whole and
// partial reads and writes, the calling side of a stream (connect with a request text, wait for
// the response text) and the called side (accept, send the response text).
#pragma once

#include "MultiStream/RefCount.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace rpc {

using multi_stream::Ptr;
using multi_stream::RefCount;

using IoService = boost::asio::io_context;
using ErrorHandler = std::function<void(const boost::system::error_code&)>;
using IoHandler = std::function<void(const boost::system::error_code&, std::size_t)>;
using TextHandler = std::function<void(const boost::system::error_code&, const std::string&)>;

class Request;
class Response;

class Stream : public RefCount {
public:
  virtual IoService& GetIoService() = 0;
  virtual void Close() = 0;
  virtual void Write(const void* data, std::uint32_t length, IoHandler handler) = 0;
  virtual void WriteSome(const void* data, std::uint32_t length, IoHandler handler) = 0;
  virtual void Read(void* data, std::uint32_t length, IoHandler handler) = 0;
  virtual void ReadSome(void* data, std::uint32_t length, IoHandler handler) = 0;
  // Runs body later on the stream's I/O service, in order with the stream's own operations.
  virtual void Defer(std::function<void()> body) { boost::asio::post(GetIoService(), std::move(body)); }
};

class Request : public Stream {
public:
  // timeoutMs -1 waits for the tunnel without limit.
  virtual void Connect(const std::string& request, std::int32_t timeoutMs, ErrorHandler handler) = 0;
  virtual void WaitResponse(TextHandler handler) = 0;
};

class Response : public Stream {
public:
  virtual void Accept(TextHandler handler) = 0;
  // Sends the response text (a member cannot carry its class's name, hence Respond).
  virtual void Respond(const std::string& response) = 0;
};

class Endpoint : public RefCount {
public:
  virtual IoService& GetIoService() = 0;
  virtual Ptr<Request> CreateRequest(std::uint32_t receiveWindow, std::uint32_t sendWindow) = 0;
  virtual Ptr<rpc::Response> CreateResponse(std::uint32_t receiveWindow, std::uint32_t sendWindow) = 0;
};

} // namespace rpc
