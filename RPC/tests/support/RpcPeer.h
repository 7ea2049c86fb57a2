// The far end of calls for tests: over a server-role multiplexer it accepts a stream, answers a
// response text, reads the request list and writes the given response lists, then closes.
#pragma once

#include "MultiStream/tests/TunnelFixture.h"
#include "RPC/MessageIo.h"
#include "RPC/MultiStreamEndpoint.h"
#include "RPC/tests/support/FakeStream.h"

#include <atomic>

namespace rpc_test {

using multi_stream_test::Signal;

class RpcPeer {
public:
  explicit RpcPeer(multi_stream_test::PeerSide& peer)
      : endpoint(new rpc_multi_stream::Endpoint(peer.mux)), m_io(peer.thread.io)
  {
  }

  // Serves one call.
  void Serve(std::vector<std::vector<Bytes>> responses, std::string responseText = "status=200",
             std::uint32_t window = 65536)
  {
    rpc::Ptr<rpc::Response> response = endpoint->CreateResponse(window, window);
    response->Accept([this, response, responses, responseText](const boost::system::error_code& e,
                                                               const std::string& request) {
      requests.Set(request);
      if (e)
        return;
      response->Respond(responseText);
      rpc::Ptr<rpc::MessageSlotRead> reader(new rpc::MessageSlotRead(response, m_io, 4096));
      reader->Read([this, reader, response, responses](const boost::system::error_code& e, serial::MessageList& list) {
        received.Set(ReadList(list));
        if (!e)
          WriteNext(response, responses, 0);
      });
    });
  }

  rpc::Ptr<rpc::Endpoint> endpoint;
  Signal<std::string> requests;
  Signal<std::vector<Bytes>> received;
  // Index of each response list once the stream has taken it.
  Signal<std::size_t> written;
  std::atomic<bool> lastWrittenEarly{false};
  std::atomic<bool> consumerStarted{false};

private:
  void WriteNext(rpc::Ptr<rpc::Response> response, const std::vector<std::vector<Bytes>>& responses, std::size_t i)
  {
    if (i == responses.size()) {
      response->Close();
      return;
    }
    rpc::Ptr<rpc::MessageSlotWrite> writer(new rpc::MessageSlotWrite(response, m_io, 4096));
    serial::MessageList list = MakeList(responses[i]);
    writer->Write(list, [this, writer, response, responses, i](const boost::system::error_code& e) {
      if (i + 1 == responses.size() && !consumerStarted)
        lastWrittenEarly = true;
      written.Set(i);
      if (!e)
        WriteNext(response, responses, i + 1);
    });
  }

  rpc::IoService& m_io;
};

} // namespace rpc_test
