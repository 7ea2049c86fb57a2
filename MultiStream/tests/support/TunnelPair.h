// A far end (accepting tunnel, server-role multiplexer) and a client (client tunnel, multiplexer)
// on 127.0.0.1, each on its own I/O thread, connected, with no packet taps: for benchmarks and
// long runs, where a tap's record of every packet would be most of the work.
#pragma once

#include "MultiStream/MultiStream.h"
#include "MultiStream/TunnelTcpClient.h"
#include "MultiStream/tests/support/TestSupport.h"

namespace multi_stream_test {

struct TunnelPair {
  explicit TunnelPair(multi_stream::MultiStreamOptions options = {})
  {
    server = new TunnelTcpServer(serverThread.io);
    serverMux = new multi_stream::MultiStream(server, options, multi_stream::MultiStream::kServerRole);
    serverThread.Run([this] {
      server->AcceptNext();
      return 0;
    });
    client = new multi_stream::tcp::TunnelTcpClient(clientThread.io, nullptr, 0, 0);
    clientMux = new multi_stream::MultiStream(client, options);
    client->TunnelUp(server->Endpoint());
  }
  ~TunnelPair()
  {
    client->Close();
    server->Close();
    clientMux.reset();
    serverMux.reset();
    client.reset();
    server.reset();
    clientThread.Stop();
    serverThread.Stop();
  }

  IoThread serverThread, clientThread;
  multi_stream::Ptr<TunnelTcpServer> server;
  multi_stream::Ptr<multi_stream::MultiStream> serverMux, clientMux;
  multi_stream::Ptr<multi_stream::tcp::TunnelTcpClient> client;
};

} // namespace multi_stream_test
