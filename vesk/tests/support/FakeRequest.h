// An in-memory request stream for the data logger's writers: writes are recorded and complete
// when the test's I/O service runs (with the error the test sets), Close is recorded. Nothing is
// read from it; the call operations are not used by the writers.
#pragma once

#include "RPC/Endpoint.h"

#include <boost/asio/post.hpp>

#include <vector>

namespace qelv_vesk::test {

class FakeRequest : public rpc::Request {
public:
  explicit FakeRequest(rpc::IoService& io) : m_io(io) {}

  rpc::IoService& GetIoService() override { return m_io; }
  void Close() override { ++closes; }
  void Write(const void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    auto* bytes = static_cast<const unsigned char*>(data);
    written.insert(written.end(), bytes, bytes + length);
    writeCalls.push_back(length);
    boost::asio::post(m_io, [handler = std::move(handler), length, e = writeError] { handler(e, e ? 0 : length); });
  }
  void WriteSome(const void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    Write(data, length, std::move(handler));
  }
  void Read(void*, std::uint32_t, rpc::IoHandler) override {}
  void ReadSome(void*, std::uint32_t, rpc::IoHandler) override {}
  void Connect(const std::string&, std::int32_t, rpc::ErrorHandler) override {}
  void WaitResponse(rpc::TextHandler) override {}

  std::vector<unsigned char> written;
  std::vector<std::uint32_t> writeCalls;
  boost::system::error_code writeError;
  int closes = 0;

private:
  rpc::IoService& m_io;
};

} // namespace qelv_vesk::test
