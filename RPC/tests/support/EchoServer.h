// A far end of calls for tests and benchmarks: over a server-role multiplexer it accepts calls one
// after another, answers "status=200", reads the request list and answers with that same list,
// then closes. The next acceptor is armed as soon as a call is accepted, or only once the caller
// has ended the stream of the last call. Its handlers hold it, so it lives until the far end's
// tunnel has ended them all.
#pragma once

#include "RPC/MessageIo.h"
#include "RPC/MultiStreamEndpoint.h"

#include <boost/asio/error.hpp>

#include <memory>

namespace rpc_test {

class EchoServer : public std::enable_shared_from_this<EchoServer> {
public:
  enum NextCall { kOnAccept, kOnStreamEnd };

  EchoServer(multi_stream::Ptr<multi_stream::MultiStream> mux, rpc::IoService& io, NextCall next = kOnAccept,
             std::uint32_t window = 4096)
      : m_endpoint(new rpc_multi_stream::Endpoint(std::move(mux))), m_io(io), m_next(next), m_window(window)
  {
  }
  virtual ~EchoServer() = default;

  void Arm()
  {
    rpc::Ptr<rpc::Response> response = m_endpoint->CreateResponse(m_window, m_window);
    response->Accept(
        [self = shared_from_this(), response](const boost::system::error_code& e, const std::string& text) {
          if (e)
            return;
          if (self->m_next == kOnAccept)
            self->Arm();
          response->Respond("status=200");
          rpc::Ptr<rpc::MessageSlotRead> reader(new rpc::MessageSlotRead(response, self->m_io, 4096));
          reader->Read(
              [self, response, reader, text](const boost::system::error_code& e, serial::MessageList& list) {
                if (!e)
                  self->Answer(response, text, list);
              });
        });
  }

protected:
  // Answers a call whose request list has come: echoes it.
  virtual void Answer(const rpc::Ptr<rpc::Response>& response, const std::string& /*text*/,
                      serial::MessageList& list)
  {
    serial::MessageList echo;
    echo.swap(list);
    rpc::Ptr<rpc::MessageSlotWrite> writer(new rpc::MessageSlotWrite(response, m_io, 4096));
    writer->Write(echo, [self = shared_from_this(), response, writer](const boost::system::error_code& e) {
      if (!e)
        self->Answered(response);
    });
  }

  // The response is out: close, or wait for the caller to end the stream and take the next call.
  void Answered(const rpc::Ptr<rpc::Response>& response)
  {
    if (m_next == kOnAccept)
      return response->Close();
    auto byte = std::make_shared<unsigned char>();
    response->ReadSome(
        byte.get(), 1,
        [self = shared_from_this(), response, byte](const boost::system::error_code& e, std::size_t) {
          if (e != boost::asio::error::network_down && e != boost::asio::error::network_reset)
            self->Arm();
        });
  }

  rpc::Ptr<rpc::Endpoint> m_endpoint;
  rpc::IoService& m_io;
  const NextCall m_next;
  const std::uint32_t m_window;
};

} // namespace rpc_test
